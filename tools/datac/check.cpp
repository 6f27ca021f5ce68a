// tools/datac/check.cpp: re-reads a built object with bounds-checked lookups of its
// own (not the builder's code) and compares every table, for every code point, with
// values derived afresh from the Unicode files (full decompositions by repeated
// substitution rather than the builder's recursion). It takes only the positions
// of fields from the layout header; how tries, entries and sequences decode it says
// itself, as an oracle independent of the readers. The composition trie is
// compared key by key with the composites derived from the Unicode files.
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>

#include "datac.h"
#include "layout/breakData.h"
#include "layout/charData.h"
#include "layout/multiByte.h"
#include "nls.h"

namespace datac {
namespace cd = layout::chardata;
namespace mb = layout::multibyte;

namespace {

// Holds what the checks share: the image, the list of faults, and reads that cannot leave the
// image. The image is kept by reference, so it must outlive the Checker.
class Checker {
public:
  Checker(const std::vector<unsigned char> &image, std::size_t maxFaults) : image_(image), maxFaults_(maxFaults) {}

  std::vector<std::string> faults;

  // Text is kept for the first maxFaults_ faults, but later ones are still counted. The long loops
  // test full() and stop early, so a badly damaged table doesn't produce a message for each code
  // point.
  void fault(const std::string &text) {
    if (faults.size() < maxFaults_) faults.push_back(text);
    ++faultCount_;
  }
  [[nodiscard]] bool full() const { return faultCount_ >= maxFaults_; }

  // A field of the image; a read outside it is a fault and yields 0.
  template <class T>
  T at(std::uint64_t offset) {
    // The sum is made in 64 bits, so an offset read from a damaged field can't wrap round into the
    // image: 0xFFFFFFFF + 4 gives 0x100000003, which fails the test.
    if (offset + sizeof(T) > image_.size()) {
      // Just the first read beyond the image is reported; the latch is not reset, and later ones
      // quietly give 0. One wrong offset would otherwise fill the fault list with copies of the
      // same message.
      if (!outOfRange_) fault("read at byte " + std::to_string(offset) + " beyond the object");
      outOfRange_ = true;
      return 0;
    }
    return layout::load<T>(image_.data(), static_cast<std::uint32_t>(offset));
  }
  template <class T>
  T at(layout::Field<T> field) {
    return at<T>(field.at);
  }
  template <class T, std::uint32_t Count>
  T at(layout::Array<T, Count> array, std::uint32_t index) {
    return at<T>(array.offsetOf(index));
  }

  // A zero-padded text field, up to its first zero byte.
  template <std::uint32_t Count>
  [[nodiscard]] std::string text(layout::Array<char, Count> field) const {
    // The field must lie within the image, because this indexes image_ directly and not through
    // at(). checkObject calls it for header fields, after testing that the image has at least
    // kDataArea bytes. A field with no zero byte gives all Count characters.
    std::string s;
    for (std::uint32_t i = 0; i < Count && image_[field.at + i] != 0; ++i) s += static_cast<char>(image_[field.at + i]);
    return s;
  }

private:
  const std::vector<unsigned char> &image_;
  std::size_t maxFaults_;
  std::size_t faultCount_ = 0;
  bool outOfRange_ = false;
};

std::string hex(std::uint32_t v) {
  char t[16];
  std::snprintf(t, sizeof t, "0x%X", static_cast<unsigned>(v));
  return t;
}

// ---- Expected values ------------------------------------------------------------------

// The full decomposition by repeated substitution until nothing changes.
std::vector<std::uint32_t> expectedCodePoints(const UnicodeData &ucd, std::uint32_t cp, bool compatibility) {
  const CodePointData &d = ucd.points[cp];
  // An empty result means "no decomposition of this sort". It is given for a character that has
  // just a compatibility mapping when the canonical one is asked for, and for a Hangul syllable,
  // which is decomposed by arithmetic and so must have no entry in the object.
  if (layout::hangul::isSyllable(cp) || d.mapping.empty() || (d.compatibilityMapping && !compatibility)) return {};
  std::vector<std::uint32_t> text = d.mapping;
  // Each pass replaces every code point once, and a pass that replaces nothing ends the loop.
  // U+01D5 becomes 00DC 0304, then 0055 0308 0304, and the third pass finds nothing more. This
  // relies on the mappings having no cycle.
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<std::uint32_t> next;
    for (std::uint32_t c : text) {
      const CodePointData &m = ucd.points[c];
      // A syllable can still turn up inside another character's mapping, as U+AC00 does in that of
      // U+320E, and has to be split here. For U+AC01 s is 1, so the leading and vowel parts are at
      // offset 0 and the trailing part at offset 1: 1100 1161 11A8. A remainder of 0 means there
      // is no trailing consonant.
      if (layout::hangul::isSyllable(c)) {
        namespace h = layout::hangul;
        const std::uint32_t s = c - h::kSyllableBase;
        next.push_back(h::kLeadingBase + s / (h::kVowelCount * h::kTrailingCount));
        next.push_back(h::kVowelBase + (s / h::kTrailingCount) % h::kVowelCount);
        if (s % h::kTrailingCount != 0) next.push_back(h::kTrailingBase + s % h::kTrailingCount);
        changed = true;
      } else if (!m.mapping.empty() && (compatibility || !m.compatibilityMapping)) {
        // In canonical mode a compatibility mapping met on the way is left alone. U+1E9B thus
        // gives 017F 0307 canonically but 0073 0307 for compatibility, and such a character needs
        // two stored sequences.
        next.insert(next.end(), m.mapping.begin(), m.mapping.end());
        changed = true;
      } else {
        next.push_back(c);
      }
    }
    text = std::move(next);
  }
  return text;
}

// The units come in the order substitution leaves them, with no reordering by combining class.
// checkCodePoint compares them with the stored sequences as they are; the reordering needed for
// composition keys is done in expectedKey.
std::vector<std::uint16_t> expectedDecomposition(const UnicodeData &ucd, std::uint32_t cp, bool compatibility) {
  std::vector<std::uint16_t> units;
  for (std::uint32_t c : expectedCodePoints(ucd, cp, compatibility)) appendUtf16(units, c);
  return units;
}

std::uint16_t expectedProperty(const CodePointData &d, std::uint32_t cp) {
  // Surrogates are expected to be 0 because trieValue answers 0 for them without reading the trie.
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  // The category sits in the low six bits and the width class above it: category 14 with width
  // class 1 gives 14 + 64 = 0x4E.
  return static_cast<std::uint16_t>(static_cast<unsigned>(d.category) | d.widthClass << 6);
}

std::uint16_t expectedCaseFlags(const CodePointData &d, std::uint32_t cp) {
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  const auto c = static_cast<unsigned>(d.category);
  std::uint16_t flags = 0;
  // The bits add up over the three tests. An upper-case or title-case letter ends with 0x824, a
  // lower-case one with 0x828, and a category outside the tested ranges with 0.
  if (c == 14 || c == 16) flags |= 0x4 | 0x800;       // Lu, Lt
  if (c == 15) flags |= 0x8 | 0x800;                  // Ll
  if ((c >= 14 && c <= 18) || (c >= 1 && c <= 6)) flags |= 0x20; // L*, M*, N*
  return flags;
}

// ---- Character data object --------------------------------------------------------------

class CharDataCheck {
public:
  CharDataCheck(Checker &c, const UnicodeData &ucd) : c_(c), ucd_(ucd) {}

  // The order matters. The trie positions and the pair tables must be recorded before
  // checkCodePoint searches them, and checkDecompositionFrame sets split_, pool_ and trie_, on
  // which entry(), sequence() and the composition trie depend. The pair tables must be checked in
  // the order of the enum, since their place in tables_ is their number.
  void run() {
    const std::uint32_t dataBytes = c_.at(cd::kDataAreaBytes);
    propertyTrie_ = {c_.at(cd::kPropertyTrieOffset), c_.at(cd::kPropertyTrieBytes)};
    caseTrie_ = {c_.at(cd::kCaseTrieOffset), c_.at(cd::kCaseTrieBytes)};
    checkTrieNodes(propertyTrie_, "property trie", dataBytes);
    checkTrieNodes(caseTrie_, "case trie", dataBytes);
    checkPairTable("upper-case", c_.at(cd::kUpperOffset), c_.at(cd::kUpperCount), dataBytes);
    checkPairTable("lower-case", c_.at(cd::kLowerOffset), c_.at(cd::kLowerCount), dataBytes);
    checkPairTable("title-case", c_.at(cd::kTitleOffset), c_.at(cd::kTitleCount), dataBytes);
    checkBounded("combining-class", cd::kCombiningStart, cd::kCombiningEnd, dataBytes);
    checkBounded("numeric-value", cd::kNumericStart, cd::kNumericEnd, dataBytes);
    decomposition_ = c_.at(cd::kDecompositionOffset);
    decompositionWords_ = c_.at(cd::kDecompositionWords);
    if (decomposition_ + std::uint64_t{decompositionWords_} * 2 > dataBytes) c_.fault("decomposition area beyond the data area");
    checkDecompositionFrame();
    if (c_.at(cd::kCharsetId) != NLS_CHARSET_UTF16) c_.fault("character data object without id 2000");
    if (c_.at(cd::kCharsetFlags) != cd::kFlagUtf16BigEndian) c_.fault("charsetFlags is not UTF-16 big-endian");

    // Structure has been checked by now; from here on contents are compared, one code point at a
    // time, surrogates included.
    for (std::uint32_t cp = 0; cp < layout::kCodePoints && !c_.full(); ++cp) checkCodePoint(cp);
    if (!c_.full()) checkCompositionTrie();
  }

private:
  struct Trie {
    std::uint32_t offset, bytes;
  };

  std::uint64_t dataOffset(std::uint32_t offset) const { return std::uint64_t{cd::kDataArea} + offset; }

  // Every node reachable from the root: leaf offsets within the trie, table
  // offsets non-zero and within it.
  void checkTrieNodes(const Trie &t, const std::string &name, std::uint32_t dataBytes) {
    // A trie must at least hold its root table of 256 nodes. When it doesn't fit, the nodes are
    // not walked, as their offsets would mean nothing.
    if (std::uint64_t{t.offset} + t.bytes > dataBytes || t.bytes < cd::kNodeTableBytes) {
      c_.fault(name + ": outside the data area");
      return;
    }
    auto leafOk = [&](std::uint32_t offset) {
      // Offset 0 is the root table's own place, so it can't be a leaf and serves as "no leaf";
      // trieValue answers 0 for it.
      if (offset != 0 && std::uint64_t{offset} + cd::kLeafBytes > t.bytes) c_.fault(name + ": leaf " + hex(offset) + " out of range");
    };
    for (std::uint32_t r = 0; r < 256; ++r) {
      const std::uint64_t node = dataOffset(t.offset) + r * cd::kNodeBytes;
      const std::uint32_t offset = c_.at<std::uint32_t>(node);
      const bool leaf = c_.at<std::uint8_t>(node + cd::kNodeLeafFlag) != 0;
      // The root is indexed by the top byte of the key. For a BMP character that is the high byte
      // of its unit, for a supplementary one the high byte of its high surrogate, so only 0xD8 to
      // 0xDB may lead to further tables. Any other root node is taken as a leaf whatever its flag
      // says, just as trieValue does.
      if (r < 0xD8 || r > 0xDB || leaf) {
        leafOk(offset);
        continue;
      }
      walkTable(t, name, offset, 2, leafOk);
    }
  }

  template <class LeafOk>
  void walkTable(const Trie &t, const std::string &name, std::uint32_t table, int level, LeafOk &leafOk) {
    // Table offset 0 would be the root again, so here, unlike for leaves, it is a fault.
    if (table == 0 || std::uint64_t{table} + cd::kNodeTableBytes > t.bytes) {
      c_.fault(name + ": node table " + hex(table) + " out of range");
      return;
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
      if (level == 3 && (i < 0xDC || i > 0xDF)) continue; // only low-surrogate bytes are read
      const std::uint64_t node = dataOffset(t.offset) + table + i * cd::kNodeBytes;
      const std::uint32_t offset = c_.at<std::uint32_t>(node);
      const bool leaf = c_.at<std::uint8_t>(node + cd::kNodeLeafFlag) != 0;
      // The third table ends the walk whatever its flag, because trieValue doesn't look at the
      // flag there. This also bounds the recursion: a table whose offset points back to itself is
      // entered at levels 2 and 3 and no deeper.
      if (leaf || level == 3)
        leafOk(offset);
      else
        walkTable(t, name, offset, level + 1, leafOk);
    }
  }

  std::uint16_t trieValue(const Trie &t, layout::Array<std::uint16_t, 256> latin1, std::uint32_t key) {
    // The first 256 characters have an array of their own in the header, so their values do not
    // come from the trie, and a wrong leaf for page 0 does not show here.
    if (key < 0x100) return c_.at(latin1, key);
    const std::uint64_t base = dataOffset(t.offset);
    auto node = [&](std::uint64_t table, std::uint32_t index) {
      const std::uint64_t n = base + table + index * cd::kNodeBytes;
      return std::pair<std::uint32_t, bool>{c_.at<std::uint32_t>(n), c_.at<std::uint8_t>(n + cd::kNodeLeafFlag) != 0};
    };
    std::pair<std::uint32_t, bool> n;
    if (key <= 0xFFFF) {
      // A lone surrogate must be answered before the root is read, because the root nodes 0xD8 to
      // 0xDB lead to tables for supplementary characters and not to leaves of values.
      if (key >= 0xD800 && key <= 0xDFFF) return 0;
      n = node(0, key >> 8);
    } else {
      // A supplementary key is its surrogate pair, high unit on top. U+1F600 is D83D DE00, so the
      // path is root node 0xD8, second table 0x3D, third table 0xDE, then value 0x00 of the leaf.
      // A node flagged as a leaf ends the path sooner.
      n = node(0, key >> 24);
      if (!n.second) {
        n = node(n.first, (key >> 16) & 0xFF);
        if (!n.second) n = node(n.first, (key >> 8) & 0xFF);
      }
    }
    return n.first == 0 ? 0 : c_.at<std::uint16_t>(base + n.first + (key & 0xFF) * 2);
  }

  void checkPairTable(const std::string &name, std::uint32_t offset, std::uint32_t count, std::uint32_t dataBytes) {
    // pairSearch keeps its upper index in a signed 16-bit number. With 40000 entries, 39999 would
    // turn into -25537 and the search would end before its first step, so too large a table finds
    // nothing at all.
    if (count > cd::kMaxPairEntries) c_.fault(name + ": " + std::to_string(count) + " entries, more than the search reaches");
    if (std::uint64_t{offset} + std::uint64_t{count} * 8 > dataBytes) c_.fault(name + ": beyond the data area");
    // Binary search needs ascending keys, and strictness also rules out two entries for one key.
    // Each entry is eight bytes, the key and then its value.
    for (std::uint32_t i = 1; i < count; ++i)
      if (c_.at<std::uint32_t>(dataOffset(offset) + i * 8) <= c_.at<std::uint32_t>(dataOffset(offset) + (i - 1) * 8))
        c_.fault(name + ": keys not strictly ascending at entry " + std::to_string(i));
    // The table is recorded even after a fault. Leaving one out would shift the numbers of those
    // after it, and expectPair would search the wrong tables.
    tables_.push_back({name, offset, count});
  }

  // These two tables give their bounds as byte offsets in the data area and not as an offset and a
  // count: start 0x100 and end 0x140 mean 0x40 / 8 = 8 entries.
  void checkBounded(const std::string &name, layout::Field<std::uint32_t> startField, layout::Field<std::uint32_t> endField,
                    std::uint32_t dataBytes) {
    const std::uint32_t start = c_.at(startField), end = c_.at(endField);
    if (end < start || (end - start) % 8 != 0) c_.fault(name + ": bad start/end");
    checkPairTable(name, start, (end - start) / 8, dataBytes);
  }

  // The search the runtime performs: lo = 0, hi = count - 1 as a signed 16-bit number.
  bool pairSearch(std::size_t table, std::uint32_t key, std::uint32_t &value) {
    const std::uint32_t offset = tables_[table].offset, count = tables_[table].count;
    // An empty table gives hi = -1, so the loop is not entered and nothing is found.
    std::int32_t lo = 0, hi = static_cast<std::int16_t>(count - 1);
    while (lo <= hi) {
      const std::int32_t mid = (lo + hi) >> 1;
      const std::uint32_t k = c_.at<std::uint32_t>(dataOffset(offset) + mid * 8u);
      if (k == key) {
        value = c_.at<std::uint32_t>(dataOffset(offset) + mid * 8u + 4);
        return true;
      }
      if (k < key)
        lo = mid + 1;
      else
        hi = mid - 1;
    }
    return false;
  }

  std::int16_t word(std::uint32_t index) {
    // The index is held against the decomposition area itself, which is narrower than the image
    // bound in at(). The answer -1 reads as "no block" or "no entry" in the callers, so a lookup
    // that went astray ends there.
    if (index >= decompositionWords_) {
      c_.fault("decomposition word " + std::to_string(index) + " beyond the area");
      return -1;
    }
    return c_.at<std::int16_t>(dataOffset(decomposition_) + index * 2);
  }

  void checkDecompositionFrame() {
    // The pool follows the blocks, and its position is counted in words from kDecompBlocks. Blocks
    // are 256 words each, so the position must be a multiple of 256, and a root block must end at
    // or before it.
    const auto poolPosition = static_cast<std::int32_t>(word(cd::kDecompPoolPosition));
    if (poolPosition < 0 || poolPosition % 256 != 0) c_.fault("pool position " + std::to_string(poolPosition) + " is not a block boundary");
    // entry() falls back to the page of the low surrogate when the high surrogate's page has no
    // block. A block at 0xDC to 0xDF would then be read for supplementary characters that have no
    // decomposition, U+1F600 through page 0xDE for one.
    for (std::uint32_t page = 0xDC; page <= 0xDF; ++page)
      if (word(cd::kDecompRoot + page) >= 0) c_.fault("low-surrogate page " + hex(page) + " has a decomposition block");
    for (std::uint32_t page = 0; page < 256; ++page) {
      const std::int16_t r = word(cd::kDecompRoot + page);
      if (r >= 0 && (r % 256 != 0 || r + 256 > poolPosition)) c_.fault("root block of page " + hex(page) + " is no block");
    }
    // The distance is stored in a signed word but read as unsigned, so it may go beyond 32767. The
    // room asked for is one word for the limit of the inner cells and two words for each of the
    // root's 256 cells.
    const std::uint32_t trie = static_cast<std::uint16_t>(word(cd::kDecompTrieDistance));
    if (trie + 1 + 2 * 256 > decompositionWords_) c_.fault("composition trie at word " + std::to_string(trie) + " has no room for its root");
    trie_ = trie;
    split_ = static_cast<std::uint16_t>(word(cd::kDecompRegionSplit));
    pool_ = cd::kDecompBlocks + static_cast<std::uint32_t>(poolPosition);
  }

  std::int16_t blockEntry(std::int16_t block, std::uint32_t byte) {
    // A negative block is passed on as -1, so entry() can chain its steps without testing each
    // one.
    return block < 0 ? -1 : word(cd::kDecompBlocks + static_cast<std::uint32_t>(block) + byte);
  }

  std::int16_t entry(std::uint32_t key) {
    if (key <= 0xFFFF) return blockEntry(word(cd::kDecompRoot + (key >> 8)), key & 0xFF);
    const std::int16_t r1 = word(cd::kDecompRoot + (key >> 24));
    // With no block for the high surrogate's top byte, the low surrogate's page is looked up in
    // its place. checkDecompositionFrame demands that those pages be empty, so the result is -1,
    // "no decomposition".
    if (r1 < 0) return blockEntry(word(cd::kDecompRoot + ((key >> 8) & 0xFF)), key & 0xFF);
    const std::int16_t r2 = blockEntry(r1, (key >> 16) & 0xFF);
    const std::int16_t r3 = blockEntry(r2, (key >> 8) & 0xFF);
    return blockEntry(r3, key & 0xFF);
  }

  std::vector<std::uint16_t> sequence(std::uint32_t index) {
    index &= 0xFFFF; // pool indices are computed in 16 bits
    // A sequence is a length word followed by that many UTF-16 units. An overlong length is
    // reported and the reading cut at the limit, so a damaged word can't start a read of up to
    // 65535 units.
    const auto n = static_cast<std::uint16_t>(word(pool_ + index));
    if (n > cd::kMaxSequenceUnits) c_.fault("pool sequence at " + std::to_string(index) + " longer than 20 units");
    std::vector<std::uint16_t> units;
    for (std::uint32_t i = 0; i < n && i < cd::kMaxSequenceUnits; ++i)
      units.push_back(static_cast<std::uint16_t>(word(pool_ + index + 1 + i)));
    return units;
  }

  void expectPair(std::size_t table, std::uint32_t cp, std::uint32_t key, bool present, std::uint32_t value) {
    std::uint32_t found = 0;
    const bool hit = pairSearch(table, key, found);
    // Both directions are tested: an entry that should not be there is as much a fault as a
    // missing one. The values are compared only when something was found, so value means nothing
    // when present is false.
    if (hit != present || (hit && found != value))
      c_.fault(codePointName(cp) + ": " + tables_[table].name + " table gives " + (hit ? hex(found) : "nothing") + ", expected " +
               (present ? hex(value) : "nothing"));
  }

  void checkCodePoint(std::uint32_t cp) {
    const CodePointData &d = ucd_.points[cp];
    const std::uint32_t key = layout::packedKey(cp);

    const std::uint16_t property = trieValue(propertyTrie_, cd::kPropertiesLatin1, key);
    if (property != expectedProperty(d, cp))
      c_.fault(codePointName(cp) + ": property " + hex(property) + ", expected " + hex(expectedProperty(d, cp)));
    const std::uint16_t flags = trieValue(caseTrie_, cd::kCaseTrieLatin1, key);
    if (flags != expectedCaseFlags(d, cp))
      c_.fault(codePointName(cp) + ": case flags " + hex(flags) + ", expected " + hex(expectedCaseFlags(d, cp)));

    if (cp < 0x100) {
      const std::uint16_t upper = c_.at(cd::kUpperLatin1, cp);
      const std::uint16_t lower = c_.at(cd::kLowerLatin1, cp);
      // These arrays hold the character itself where it has no case mapping, while the pair tables
      // below have no entry in that case.
      if (upper != (d.upper ? d.upper : cp) || lower != (d.lower ? d.lower : cp))
        c_.fault(codePointName(cp) + ": Latin-1 case arrays disagree with UnicodeData.txt");
    }
    // Values are stored in the same packed form as keys, so a supplementary counterpart appears as
    // its surrogate pair. A mapping of a character to itself counts as none.
    expectPair(kUpper, cp, key, d.upper != 0 && d.upper != cp, layout::packedKey(d.upper));
    expectPair(kLower, cp, key, d.lower != 0 && d.lower != cp, layout::packedKey(d.lower));
    expectPair(kTitle, cp, key, d.title != 0 && d.title != cp, layout::packedKey(d.title));
    expectPair(kCombining, cp, key, d.combiningClass != 0, d.combiningClass);
    expectPair(kNumeric, cp, key, d.hasNumericValue, static_cast<std::uint32_t>(d.numericValue));

    if (cp >= 0xD800 && cp <= 0xDFFF) return; // lone units are answered before any lookup
    const std::vector<std::uint16_t> canonical = expectedDecomposition(ucd_, cp, false);
    const std::vector<std::uint16_t> compatibility = expectedDecomposition(ucd_, cp, true);
    const std::int16_t e = entry(key);
    const std::string name = codePointName(cp) + ": decomposition entry " + std::to_string(e);
    if (canonical.empty() && compatibility.empty()) {
      // The entry's sign and size tell the cases apart: -1 is no decomposition, 0 up to split_ - 1
      // a compatibility-only sequence, split_ and above one sequence that serves both forms, and
      // -2 or less a pair of sequences.
      if (e != -1) c_.fault(name + ", expected none");
    } else if (canonical.empty()) {
      if (e < 0 || static_cast<std::uint32_t>(e) >= split_) c_.fault(name + ", expected a compatibility-only entry");
      else if (sequence(e) != compatibility) c_.fault(name + ": wrong compatibility sequence");
    } else if (canonical == compatibility) {
      // U+00C5 belongs here: both forms are 0041 030A, so one sequence is enough, and its place at
      // or after split_ marks it as canonical too.
      if (e < 0 || static_cast<std::uint32_t>(e) < split_) c_.fault(name + ", expected a canonical entry");
      else if (sequence(e) != canonical) c_.fault(name + ": wrong canonical sequence");
    } else {
      // The negated entry is the place of the compatibility sequence, and the canonical one lies
      // split_ words further on. With e = -300 and split_ = 4000 they are at 300 and 4300. As -1
      // is taken for "none", -2 is the first value possible here.
      if (e > -2) c_.fault(name + ", expected an entry for both decompositions");
      else if (sequence(-e) != compatibility || sequence(-e + split_) != canonical)
        c_.fault(name + ": wrong sequences");
    }
  }

  // ---- Composition trie ----

  // The composites canonical composition produces, derived afresh: a pair (L, C)
  // not excluded (listed, singleton, or a non-starter decomposition), L without
  // canonical mapping or itself composable; Hangul syllables are left to arithmetic.
  std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> expectedPairs() {
    auto canonicalMapping = [&](std::uint32_t cp) -> const std::vector<std::uint32_t> * {
      const CodePointData &d = ucd_.points[cp];
      return d.mapping.empty() || d.compatibilityMapping ? nullptr : &d.mapping;
    };
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> pairs; // X -> (L, C)
    std::set<std::uint32_t> candidates;
    for (std::uint32_t cp = 0; cp < layout::kCodePoints; ++cp) {
      const std::vector<std::uint32_t> *m = canonicalMapping(cp);
      // Mappings of one character are left out because composition joins two.
      if (m == nullptr || m->size() != 2 || layout::hangul::isSyllable(cp)) continue;
      const CodePointData &d = ucd_.points[cp];
      if (d.compositionExclusion || d.combiningClass != 0 || ucd_.points[(*m)[0]].combiningClass != 0) continue;
      candidates.insert(cp);
    }
    // One pass in code point order is not enough, since a composite's first character can have the
    // higher number. U+01E0 is 0226 0304 and is passed over until U+0226 has been accepted, so it
    // enters in the second pass.
    for (bool grew = true; grew;) {
      grew = false;
      for (std::uint32_t cp : candidates) {
        if (pairs.count(cp) != 0) continue;
        const std::uint32_t first = ucd_.points[cp].mapping[0];
        // A first character that has a canonical mapping but is no pair itself never results from
        // composition, so nothing built on it can be reached, and it stays out.
        const bool plainStarter = canonicalMapping(first) == nullptr && !layout::hangul::isSyllable(first);
        if (plainStarter || pairs.count(first) != 0) {
          pairs.emplace(cp, std::pair{first, ucd_.points[cp].mapping[1]});
          grew = true;
        }
      }
    }
    return pairs;
  }

  // Key bytes: the full canonical decomposition, reordered by exchanging adjacent
  // non-starters out of combining-class order, each unit high byte first.
  std::string expectedKey(std::uint32_t cp) {
    std::vector<std::uint32_t> cps = expectedCodePoints(ucd_, cp, false);
    auto ccc = [&](std::uint32_t c) { return ucd_.points[c].combiningClass; };
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (std::size_t i = 1; i < cps.size(); ++i)
        if (ccc(cps[i]) != 0 && ccc(cps[i - 1]) > ccc(cps[i])) {
          std::swap(cps[i - 1], cps[i]);
          swapped = true;
        }
    }
    return bytesOf(cps);
  }
  static std::string bytesOf(const std::vector<std::uint32_t> &cps) {
    std::vector<std::uint16_t> units;
    for (std::uint32_t c : cps) appendUtf16(units, c);
    std::string bytes;
    for (std::uint16_t u : units) {
      // The fixed byte order makes a key the same on any machine: U+00C0 decomposes to 0041 0300
      // and has the key 00 41 03 00. Keys therefore have an even length, which the walk in
      // checkCompositionTrie relies on.
      bytes += static_cast<char>(u >> 8);
      bytes += static_cast<char>(u & 0xFF);
    }
    return bytes;
  }
  static std::string keyName(const std::string &bytes) {
    std::string text;
    // A key that stops in the middle of a unit is printed without its odd last byte.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      char t[8];
      std::snprintf(t, sizeof t, "%s%02X%02X", i == 0 ? "" : " ", static_cast<unsigned char>(bytes[i]),
                    static_cast<unsigned char>(bytes[i + 1]));
      text += t;
    }
    return text.empty() ? "(empty)" : text;
  }

  std::uint16_t trieWord(std::uint32_t index) { return static_cast<std::uint16_t>(word(trie_ + index)); }
  // A cell is two words, its value and its check, and the cells start after the trie's first word:
  // cell 3 is words 7 and 8. The value is the next state or the number of a final record; the
  // check names the state the cell belongs to.
  std::uint16_t cellValue(std::uint32_t cell) { return trieWord(1 + 2 * cell); }
  std::uint16_t cellCheck(std::uint32_t cell) { return trieWord(2 + 2 * cell); }

  // What a walk of the trie found at the end of a key.
  struct Found {
    std::uint32_t composite = 0;    // the code point of the final record
    std::uint32_t continuation = 0; // its continuation state
  };

  // The composite of the final record at cell, its low surrogate taken from the
  // cell after the record or after the continuation state.
  std::uint32_t recordComposite(std::uint32_t cell) {
    // In a final record the value is the composite and the check its continuation state, 0 for
    // none. A BMP composite fits in the value; otherwise the value is a high surrogate and the low
    // one is fetched from a neighbouring cell.
    const std::uint16_t first = cellValue(cell);
    if (first < 0xD800 || first > 0xDBFF) return first;
    const std::uint16_t continuation = cellCheck(cell);
    const std::uint16_t low = cellValue((continuation != 0 ? continuation : cell) + 1);
    if (low < 0xDC00 || low > 0xDFFF) {
      c_.fault("composition trie: final record " + std::to_string(cell) + " has high surrogate " + hex(first) +
               " and no low surrogate after it");
      return first;
    }
    // For U+1109A the units are D804 and DC9A: 0x10000 + (4 << 10) + 0x9A = 0x1109A.
    return 0x10000 + ((first - 0xD800u) << 10) + (low - 0xDC00u);
  }

  // Every key the trie holds, found by trying all 256 bytes in every state
  // reachable from the root: key bytes -> composite and continuation. Faults on a
  // state outside the trie or reached twice, on a final record inside a state's
  // cells, and on keys longer than any decomposition.
  std::map<std::string, Found> trieKeys(std::uint32_t innerLimit, std::uint32_t cells) {
    std::map<std::string, Found> keys;
    // The root counts as reached from the start, so a cell or continuation that leads back to it
    // is reported and not followed round again.
    std::set<std::uint32_t> seen{0};
    std::vector<std::pair<std::uint32_t, std::string>> pending{{0, ""}};
    while (!pending.empty() && !c_.full()) {
      const auto [state, prefix] = pending.back();
      pending.pop_back();
      // This keeps all 256 probes of a state within the inner cells. Cells from innerLimit on are
      // final records, whose check is a continuation and not an owner, so probing them would find
      // false transitions.
      if (state + 256 > innerLimit || state + 256 > cells) {
        c_.fault("composition trie: state " + std::to_string(state) + " (after " + keyName(prefix) +
                 ") has cells beyond N or the trie");
        continue;
      }
      if (prefix.size() >= 2 * cd::kMaxSequenceUnits) {
        c_.fault("composition trie: keys go on past " + keyName(prefix));
        continue;
      }
      for (std::uint32_t b = 0; b < 256; ++b) {
        const std::uint32_t cell = state + b;
        const std::uint16_t value = cellValue(cell), check = cellCheck(cell);
        // States share the cell array, and a cell is a transition of this state only if its check
        // names it. The root is state 0, so an empty cell, both words 0, would pass as one of its
        // transitions without the first test.
        if ((value == 0 && check == 0) || check != state) continue;
        const std::string key = prefix + static_cast<char>(b);
        std::uint32_t next = value;
        if (value >= innerLimit) {
          // Room is needed for the record and for the cell after it, where recordComposite may
          // look for a low surrogate.
          if (value + 2u > cells) {
            c_.fault("composition trie: final record " + std::to_string(value) + " of " + keyName(key) +
                     " has no room for the cell after it");
            continue;
          }
          keys[key] = {recordComposite(value), cellCheck(value)};
          // A record with a continuation ends one key and is also the way to longer ones, so the
          // search goes on from that state with the same prefix.
          next = cellCheck(value);
          if (next == 0) continue;
          if (next >= innerLimit) {
            c_.fault("composition trie: " + keyName(key) + " continues at " + std::to_string(next) + ", not a state");
            continue;
          }
        }
        // Because a state may be entered once, the reachable part is a tree, and the work is
        // bounded by the number of states even in a damaged trie.
        if (!seen.insert(next).second) {
          c_.fault("composition trie: state " + std::to_string(next) + " reached again by " + keyName(key));
          continue;
        }
        pending.emplace_back(next, key);
      }
    }
    return keys;
  }

  // The trie's keys are exactly the composites' keys, each with a continuation
  // exactly when a longer key extends it; and walking it a character at a time,
  // as composition does, takes every composite L and every starter L that begins
  // a pair on the next character C to the composite of (L, C).
  void checkCompositionTrie() {
    const std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> pairs = expectedPairs();
    std::map<std::string, std::uint32_t> expected; // key -> composite
    // The map is ordered by key bytes, which the test for longer keys below depends on.
    for (const auto &[x, lc] : pairs) expected.emplace(expectedKey(x), x);
    const std::uint32_t innerLimit = trieWord(cd::kTrieInnerLimit);
    // One word is taken by the limit and the rest are pairs: 1025 words from the trie's start to
    // the end of the area make 512 cells.
    const std::uint32_t cells = (decompositionWords_ - trie_ - 1) / 2;
    if (cells > 0x10000) c_.fault("composition trie: " + std::to_string(cells) + " cells, beyond 16-bit cell numbers");
    const std::map<std::string, Found> found = trieKeys(innerLimit, cells);
    for (const auto &[key, x] : expected) {
      const auto it = found.find(key);
      if (it == found.end()) {
        c_.fault(codePointName(x) + ": its key " + keyName(key) + " is not in the composition trie");
        continue;
      }
      if (it->second.composite != x)
        c_.fault(codePointName(x) + ": its key " + keyName(key) + " composes to " + codePointName(it->second.composite));
      // In sorted order the keys that begin with this one follow it directly, so looking at the
      // next key is enough. The key of U+00C2, 0041 0302, is extended by that of U+1EA6, 0041 0302
      // 0300, so its record must have a continuation.
      const auto after = expected.upper_bound(key);
      const bool extended = after != expected.end() && after->first.compare(0, key.size(), key) == 0;
      if ((it->second.continuation != 0) != extended)
        c_.fault(codePointName(x) + ": continuation " + std::to_string(it->second.continuation) + ", expected " +
                 (extended ? "one" : "none"));
    }
    // The other direction: an extra key in the trie would make composition produce a character
    // where there should be none.
    for (const auto &[key, f] : found)
      if (expected.count(key) == 0)
        c_.fault("composition trie: " + keyName(key) + " composes to " + codePointName(f.composite) +
                 ", which no composite's key is");

    // The walk of bytes from state: true when it ends in a state or a final
    // record (left in record), passing the records of shorter keys through their
    // continuations.
    auto walk = [&](std::uint32_t state, const std::string &bytes, std::uint32_t &record) {
      record = 0;
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint32_t cell = state + static_cast<unsigned char>(bytes[i]);
        if (cell >= cells) return false;
        const std::uint16_t value = cellValue(cell), check = cellCheck(cell);
        if ((value == 0 && check == 0) || check != state) return false;
        if (value >= innerLimit) {
          if (i + 1 == bytes.size()) {
            record = value;
            return true;
          }
          // Going on past a record is allowed just after the second byte of a unit, at an odd
          // index, and when the record has a continuation.
          if (i % 2 == 0 || cellCheck(value) == 0) return false;
          state = cellCheck(value);
          continue;
        }
        state = value;
      }
      // The bytes ended in an inner state and not in a final record. Callers tell the two apart by
      // comparing the result with innerLimit.
      record = state;
      return true;
    };
    for (const auto &[x, lc] : pairs) {
      const auto [first, second] = lc;
      std::uint32_t state = 0, record = 0;
      // A first character that is a composite ends in a final record, and its pairs go on from the
      // continuation. For U+1EA6 the walk takes 00 41 03 02 to the record of U+00C2, then 03 00
      // from its continuation. A plain starter is no key itself and must end in an inner state.
      if (pairs.count(first) != 0) {
        if (!walk(0, expectedKey(first), record) || record < innerLimit || cellCheck(record) == 0) {
          c_.fault(codePointName(first) + ": its key leads to no continuation, so " + codePointName(x) + " cannot compose");
          continue;
        }
        state = cellCheck(record);
      } else if (!walk(0, bytesOf({first}), state) || state >= innerLimit) {
        c_.fault(codePointName(first) + ": starter leads to no state, so " + codePointName(x) + " cannot compose");
        continue;
      }
      if (!walk(state, bytesOf({second}), record) || record < innerLimit || recordComposite(record) != x)
        c_.fault(codePointName(first) + " + " + codePointName(second) + " does not compose to " + codePointName(x));
    }
  }

  Checker &c_;
  const UnicodeData &ucd_;
  Trie propertyTrie_{}, caseTrie_{};
  // The pair tables in the order run() checks them.
  enum : std::size_t { kUpper, kLower, kTitle, kCombining, kNumeric };
  // A pair table as checkPairTable found it: offset in bytes from the start of the data area,
  // count in entries of eight bytes.
  struct PairTable {
    std::string name;
    std::uint32_t offset, count;
  };
  std::vector<PairTable> tables_;
  // The units differ: decomposition_ is a byte offset in the data area, pool_ and trie_ are word
  // indexes from the start of the decomposition area, and split_ is a word index within the pool.
  std::uint32_t decomposition_ = 0, decompositionWords_ = 0, split_ = 0, pool_ = 0, trie_ = 0;
};

// ---- Byte character sets --------------------------------------------------------------------

void checkByteCharset(Checker &c, const CharsetDefinition &charset) {
  if (c.at(cd::kMaxCharWidth) != 1 || c.at(cd::kCharsetFlags) != 0)
    c.fault("a single-byte set needs maxCharWidth 1 and no flags");
  std::array<std::uint16_t, 256> toUnicode;
  // Bytes the definition does not map must decode to U+FFFD.
  toUnicode.fill(0xFFFD);
  std::map<std::uint16_t, std::uint8_t> fromUnicode;
  for (const ByteMapping &m : charset.mapping) {
    toUnicode[m.byte] = m.unit;
    // When several bytes decode to the same unit, the first in the mapping is the one that encodes
    // it, so the order of charset.mapping matters.
    fromUnicode.try_emplace(m.unit, m.byte);
  }
  for (std::uint32_t b = 0; b < 256; ++b) {
    // The low two bits hold the character's length less one, so 0 stands for one byte.
    if ((c.at(cd::kLeadByteTable, b) & 3) != 0) c.fault("byte " + hex(b) + " is not one byte long");
    if (c.at(cd::kToUnicodeTable, b) != toUnicode[b]) c.fault("byte " + hex(b) + " decodes wrongly");
  }
  const std::uint64_t table = std::uint64_t{cd::kDataArea} + c.at(cd::kFromUnicodeOffset);
  const std::uint32_t bytes = c.at(cd::kFromUnicodeBytes);
  for (std::uint32_t unit = 0; unit <= 0xFFFF && !c.full(); ++unit) {
    // The encoding table has a node for each high byte, with the leaf's offset counted from the
    // table's start, and a leaf has one byte for each low byte. Units without a mapping must read
    // as the substitute byte, so pages with no mapped unit need a readable leaf too.
    const std::uint32_t leaf = c.at<std::uint32_t>(table + (unit >> 8) * cd::kNodeBytes);
    if (std::uint64_t{leaf} + 256 > bytes) {
      c.fault("UTF-16 -> byte node " + hex(unit >> 8) + " points outside its table");
      continue;
    }
    const auto found = fromUnicode.find(static_cast<std::uint16_t>(unit));
    const std::uint8_t expected = found == fromUnicode.end() ? charset.substitute : found->second;
    if (c.at<std::uint8_t>(table + leaf + (unit & 0xFF)) != expected) c.fault("unit " + hex(unit) + " encodes wrongly");
  }
}

// ---- UTF sets ----------------------------------------------------------------------------

// The header of a UTF set: its flags, width and the single bytes that are ASCII
// (UTF-8, CESU-8) or U+0000..U+009F where the EBCDIC map puts them (UTF-EBCDIC).
void checkUtf(Checker &c, const CharsetDefinition &charset) {
  const std::string &form = charset.form;
  const std::uint32_t flags = form == "utf-32be" ? cd::kFlagFourByteUnicode : 0;
  const std::uint32_t width = form == "cesu-8" ? 6 : form == "utf-ebcdic" ? 5 : 4;
  if (c.at(cd::kCharsetFlags) != flags) c.fault("charsetFlags is not " + hex(flags));
  if (c.at(cd::kMaxCharWidth) != width) c.fault("maxCharWidth is not " + std::to_string(width));
  if (form == "utf-8" || form == "cesu-8") {
    for (std::uint32_t b = 0; b < 256; ++b) {
      // C0, C1 and F5 upwards start no well-formed UTF-8 sequence and count as single bytes. In
      // CESU-8 so do F0 to F4, since a supplementary character is written there as two three-byte
      // surrogates, which is also why its width is 6.
      const std::uint32_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                              : b >= 0xF0 && b <= 0xF4 && form == "utf-8" ? 4 : 1;
      if ((c.at(cd::kLeadByteTable, b) & 3) + 1u != n) c.fault("lead byte " + hex(b) + " is not " + std::to_string(n));
      if (c.at(cd::kToUnicodeTable, b) != (b < 0x80 ? b : 0xFFFD)) c.fault("byte " + hex(b) + " decodes wrongly");
    }
  } else if (form == "utf-ebcdic") {
    // IBM1047's places of U+0000..U+009F, with LF (0x25 there) and NEL (0x15) exchanged.
    for (const CharmapCode &m : charset.codes) {
      const std::uint32_t cp = m.cp == 0x0A ? 0x85 : m.cp == 0x85 ? 0x0A : m.cp;
      // The whole lead-byte entry must be 0 here, not just its two length bits. Codes of more than
      // one byte and characters from U+00A0 on are passed over.
      if (m.length == 1 && cp < 0xA0 && (c.at(cd::kToUnicodeTable, m.bytes) != cp || c.at(cd::kLeadByteTable, m.bytes) != 0))
        c.fault("byte " + hex(m.bytes) + " is not the single character " + codePointName(cp));
    }
  } else {
    // In UTF-16LE the first byte is the low half of a unit and can't show whether a surrogate pair
    // begins, so each byte value is given the length of one unit.
    const std::uint32_t n = form == "utf-16le" ? 2 : 4;
    for (std::uint32_t b = 0; b < 256; ++b)
      if ((c.at(cd::kLeadByteTable, b) & 3) + 1u != n) c.fault("lead byte " + hex(b) + " is not " + std::to_string(n));
  }
}

// ---- Table-driven sets -----------------------------------------------------------------

// Decodes length bytes (first byte most significant in bytes) through the rows,
// every read bounded by the image.
std::uint32_t decodeRows(Checker &c, std::uint32_t bytes, std::uint32_t length) {
  const std::uint64_t rows = std::uint64_t{cd::kDataArea} + c.at(mb::kRowsOffset);
  const std::uint64_t values = std::uint64_t{cd::kDataArea} + c.at(mb::kValuesOffset);
  // The first byte picks its row directly. Each further byte either moves to another row or, at a
  // row of values, gives the result. A length of 1 skips the loop and is unmapped, since single
  // bytes are decoded by kToUnicodeTable.
  std::uint64_t row = rows + (bytes >> (8 * (length - 1))) * mb::kRowBytes;
  for (std::uint32_t i = length - 1; i-- > 0;) {
    const std::uint32_t t = bytes >> (8 * i) & 0xFF;
    const std::uint32_t first = c.at<std::uint8_t>(row + mb::kRowFirst), last = c.at<std::uint8_t>(row + mb::kRowLast);
    const std::uint32_t kind = c.at<std::uint8_t>(row + mb::kRowKind), index = c.at<std::uint32_t>(row + mb::kRowIndex);
    if (kind == mb::kRowNone || t < first || t > last) return mb::kUnmapped;
    // The trail bytes allowed form a bit map, lowest bit first: 0x81 is bit 1 of byte 16. A byte
    // can lie within the row's range and still be refused here.
    if ((c.at<std::uint8_t>(mb::kTrailBytes.at + (t >> 3)) >> (t & 7) & 1) == 0) return mb::kUnmapped;
    // A row of values is right only for the last byte; met sooner, the code is longer than the
    // table knows and is unmapped.
    if (kind == mb::kRowValues) return i == 0 ? c.at<std::uint32_t>(values + (index + t - first) * 4ull) : mb::kUnmapped;
    row = rows + std::uint64_t{index + t - first} * mb::kRowBytes;
  }
  return mb::kUnmapped;
}

// Returns the entry for a UTF-16 unit, 0 when it has no code. The leaf offset counts from the
// table's start, and the entries are four bytes wide.
std::uint32_t encodeEntry(Checker &c, std::uint32_t unit) {
  const std::uint64_t table = std::uint64_t{cd::kDataArea} + c.at(mb::kEncodeOffset);
  const std::uint32_t leaf = c.at<std::uint32_t>(table + (unit >> 8) * 4);
  return c.at<std::uint32_t>(table + leaf + (unit & 0xFF) * 4ull);
}

// Every code of the map decodes to its character and the first code of each
// character encodes it (in GB18030 a two-byte code before a four-byte one), but
// that an encode-only code of a character encodes it instead; no other BMP unit
// encodes, no other code of the rows decodes, no other four-byte index maps.
void checkTables(Checker &c, const CharsetDefinition &charset) {
  const bool gb18030 = charset.kind == "gb18030", shifted = charset.kind == "shift-sensitive";
  if (c.at(cd::kCharsetFlags) != (shifted ? cd::kFlagShiftSensitive : 0)) c.fault("wrong charsetFlags");
  if (shifted && (c.at(cd::kShiftInByte) != charset.shiftIn || c.at(cd::kShiftOutByte) != charset.shiftOut))
    c.fault("wrong shift bytes");
  if (c.at(mb::kSubstitute) != mb::encodeEntry(1, charset.substitute)) c.fault("wrong substitute");
  std::map<std::uint32_t, std::uint32_t> preferred, oneWay; // key -> entry
  std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
  std::map<std::uint32_t, std::uint32_t> fourByte;
  std::size_t rowCodes = 0;
  std::array<std::uint16_t, 256> toUnicode;
  toUnicode.fill(0xFFFD);
  for (const CharmapCode &m : charset.codes) {
    // A supplementary character is keyed by its surrogate pair, so U+20000 becomes 0xD840DC00.
    // Such keys are above 0xFFFF, which separates them from BMP units later on.
    const std::uint32_t key = m.cp <= 0xFFFF ? m.cp : ((m.cp - 0x10000) >> 10 | 0xD800) << 16 | ((m.cp & 0x3FF) | 0xDC00);
    // The length goes in the top byte and the code below it, so the two-byte code 0x8140 is
    // 0x02008140. Four-byte GB18030 codes would overlap the length and are replaced by their index
    // further down.
    std::uint32_t entry = m.length << 24 | m.bytes;
    if (m.encodeOnly) {
      // An encode-only code takes no part in the decoding checks or in rowCodes, as it may decode
      // to another character. Of several for one character the first is kept.
      oneWay.emplace(key, entry);
      continue;
    }
    // A code listed more than once is judged by its first line. The length belongs to the key
    // because the same number can be written with different numbers of bytes.
    if (!seen.insert({m.bytes, m.length}).second || c.full()) continue;
    const std::string code = "code " + hex(m.bytes);
    if (m.length == 1) {
      toUnicode[m.bytes] = static_cast<std::uint16_t>(m.cp);
    } else if (gb18030 && m.length == 4) {
      const std::uint32_t b0 = m.bytes >> 24, b1 = m.bytes >> 16 & 0xFF, b2 = m.bytes >> 8 & 0xFF, b3 = m.bytes & 0xFF;
      // The four bytes act as digits with 126, 10, 126 and 10 values, so 0x81308130 is index 0 and
      // 0x81308230 is 10. The code 0x90308130 gives 15 * 10 * 126 * 10 = 189000, the place of
      // U+10000, from which supplementary characters follow in order.
      const std::uint32_t index = (((b0 - 0x81) * 10 + b1 - 0x30) * 126 + b2 - 0x81) * 10 + b3 - 0x30;
      entry = 4u << 24 | index;
      if (m.cp <= 0xFFFF) fourByte[index] = m.cp;
      else if (index != 189000 + m.cp - 0x10000) c.fault(code + " is not at its supplementary place");
    } else {
      ++rowCodes;
      if (decodeRows(c, m.bytes, m.length) != key) c.fault(code + " does not decode to " + codePointName(m.cp));
      // In a shift-sensitive set the shift state gives the length, not the lead byte, so the test
      // applies to the other sets only.
      if (!shifted && (c.at(cd::kLeadByteTable, m.bytes >> (8 * (m.length - 1))) & 3) + 1u != m.length)
        c.fault(code + ": its lead byte gives another length");
    }
    const auto known = preferred.find(key);
    if (m.decodeOnly) continue;
    // The first code that may encode a character wins, except that in GB18030 a two-byte code
    // takes the place of a four-byte one seen earlier.
    if (known == preferred.end() || (gb18030 && known->second >> 24 == 4 && m.length == 2)) preferred[key] = entry;
  }
  // This must come after the loop, so that an encode-only code wins wherever it stands in the map.
  for (const auto &[key, entry] : oneWay) preferred[key] = entry;
  for (std::uint32_t b = 0; b < 256; ++b)
    if (c.at(cd::kToUnicodeTable, b) != toUnicode[b]) c.fault("byte " + hex(b) + " decodes wrongly");
  for (std::uint32_t unit = 0; unit <= 0xFFFF && !c.full(); ++unit) {
    const auto found = preferred.find(unit);
    if (encodeEntry(c, unit) != (found == preferred.end() ? 0 : found->second))
      c.fault("unit " + hex(unit) + " encodes wrongly");
  }
  // Supplementary characters: the pair table holds exactly those a code other
  // than their GB18030 four-byte place encodes.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  for (const auto &[key, entry] : preferred)
    if (key > 0xFFFF && !(gb18030 && entry >> 24 == 4)) pairs.push_back({key, entry});
  if (c.at(mb::kSupplementCount) != pairs.size()) c.fault("supplementary pair table has the wrong size");
  const std::uint64_t pairTable = std::uint64_t{cd::kDataArea} + c.at(mb::kSupplementOffset);
  for (std::size_t i = 0; i < pairs.size() && i < c.at(mb::kSupplementCount); ++i)
    if (c.at<std::uint32_t>(pairTable + i * 8) != pairs[i].first || c.at<std::uint32_t>(pairTable + i * 8 + 4) != pairs[i].second)
      c.fault("supplementary pair " + std::to_string(i) + " is wrong");
  // Values that decode: as many as the codes of the rows.
  std::size_t mapped = 0;
  const std::uint64_t values = std::uint64_t{cd::kDataArea} + c.at(mb::kValuesOffset);
  // Each code of the map has been decoded above, so if the number of mapped values equals the
  // number of those codes, the rows hold no code that the map lacks.
  for (std::uint32_t i = 0; i < c.at(mb::kValueCount); ++i) mapped += c.at<std::uint32_t>(values + i * 4ull) != mb::kUnmapped;
  if (mapped != rowCodes) c.fault("the rows decode " + std::to_string(mapped) + " codes, the map has " + std::to_string(rowCodes));
  if (!gb18030) {
    if (c.at(mb::kRangeCount) != 0) c.fault("four-byte runs outside GB18030");
    return;
  }
  // Every BMP four-byte index against the map, through the runs read linearly.
  const std::uint64_t runs = std::uint64_t{cd::kDataArea} + c.at(mb::kRangesOffset);
  const std::uint32_t runCount = c.at(mb::kRangeCount);
  // A run is a first index and a code point, and it lasts until the next run begins: a run at
  // index 100 with U+0200 gives U+0203 for index 103. As index only grows, r moves forward and
  // never has to start again.
  std::uint32_t r = 0;
  for (std::uint32_t index = 0; index < mb::kGb18030BmpCodes && !c.full() && runCount > 0; ++index) {
    while (r + 1 < runCount && c.at<std::uint32_t>(runs + (r + 1) * 8ull) <= index) ++r;
    const std::uint32_t first = c.at<std::uint32_t>(runs + r * 8ull), cp = c.at<std::uint32_t>(runs + r * 8ull + 4);
    const std::uint32_t got = cp == mb::kUnmappedRun ? mb::kUnmapped : cp + (index - first);
    const auto found = fourByte.find(index);
    if (got != (found == fourByte.end() ? mb::kUnmapped : found->second))
      c.fault("four-byte index " + std::to_string(index) + " decodes wrongly");
  }
}

} // namespace

std::vector<std::string> checkObject(const std::vector<unsigned char> &image, const UnicodeData &ucd,
                                     const Definitions &definitions, std::size_t maxFaults) {
  Checker c(image, maxFaults);
  // The size is tested first because the magic bytes are compared directly in the image; a file
  // shorter than the header must not get that far. Other header faults are noted and the check
  // goes on, but without the magic nothing after it would mean anything.
  if (image.size() < cd::kDataArea ||
      !std::equal(std::begin(layout::kMagicBytes), std::end(layout::kMagicBytes), image.begin() + layout::kMagic.at)) {
    c.fault("not an NLS object (no magic or shorter than its header)");
    return c.faults;
  }
  if (c.at(layout::kFormatVersion) != layout::kCurrentFormat) c.fault("unknown format version");
  // A break object has another layout, so it must branch off before the character-set fields are
  // read. Its checks add to the same fault list with the same limit.
  if (c.at(layout::kObjectKind) == layout::breakdata::kObjectKind) {
    checkBreakObject(image, ucd, c.faults, maxFaults);
    return c.faults;
  }
  if (c.at(layout::kObjectKind) != NLS_KIND_CHARSET) c.fault("not a character-set object");
  if (c.at(layout::kObjectBytes) != image.size()) c.fault("objectBytes differs from the file size");
  if (c.at(cd::kDataAreaBytes) != image.size() - cd::kDataArea) c.fault("data-area size differs from the object");
  if (c.at(layout::kChecksum) != layout::checksum(image.data(), static_cast<std::uint32_t>(image.size())))
    c.fault("checksum does not match");
  if (c.text(layout::kUnicodeVersion) != ucd.version) c.fault("Unicode version is not " + ucd.version);
  const std::uint16_t id = c.at(cd::kCharsetId);
  const auto charset = std::find_if(definitions.charsets.begin(), definitions.charsets.end(),
                                    [&](const CharsetDefinition &d) { return d.id == id; });
  // The definition says what the object should contain, so with an unknown id there is nothing to
  // compare and the check ends here.
  if (charset == definitions.charsets.end()) {
    c.fault("character-set id " + std::to_string(id) + " is not in charsets.txt");
    return c.faults;
  }
  if (c.text(layout::kObjectName) != charset->name) c.fault("name is not " + charset->name);
  if (charset->kind == "unicode")
    CharDataCheck(c, ucd).run();
  else if (charset->kind == "single-byte")
    checkByteCharset(c, *charset);
  else if (charset->kind == "utf")
    checkUtf(c, *charset);
  else
    checkTables(c, *charset);
  return c.faults;
}

} // namespace datac
