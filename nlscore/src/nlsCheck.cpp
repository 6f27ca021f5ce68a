// nlscore/src/nlsCheck.cpp: the one check of an NLS data object image, made when
// the object is first loaded. After it passes, lxu's readers walk the tables with
// no range checks of their own, so every offset, count, node and index they can
// reach from a well-formed character key is proven here to stay inside the
// object; the check itself reads nothing outside the image it is given. It
// decodes through the same readers as lxu and the core's lookups
// (layout/charDataReader.h, layout/breakDataReader.h), so the two cannot disagree
// about the format.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "layout/breakDataReader.h"
#include "layout/charDataReader.h"
#include "layout/multiByteReader.h"
#include "nlsInternal.h"

namespace nls {
namespace {

namespace cd = layout::chardata;
namespace bd = layout::breakdata;
namespace mb = layout::multibyte;

class Checker {
public:
  Checker(const unsigned char *image, std::uint32_t imageBytes, char *message, std::uint32_t messageBytes) noexcept
      : image_(image), imageBytes_(imageBytes), message_(message), messageBytes_(messageBytes) {}

  [[nodiscard]] bool header(const catalogue::EmbeddedObject &entry) noexcept;
  [[nodiscard]] bool characterData() noexcept;
  [[nodiscard]] bool byteCharset() noexcept;
  [[nodiscard]] bool breakData() noexcept;

private:
  // Records the first failure and returns false.
  bool fail(const char *format, ...) noexcept __attribute__((format(printf, 2, 3)));

  // A header field; positions below kDataArea are in the image once header() passed.
  template <class T>
  [[nodiscard]] T field(layout::Field<T> f) const noexcept {
    return layout::load(image_, f);
  }
  // True when [offset, offset + bytes) of the data area lies inside it.
  [[nodiscard]] bool inData(std::uint64_t offset, std::uint64_t bytes) const noexcept {
    return offset <= dataBytes_ && bytes <= dataBytes_ - offset;
  }
  [[nodiscard]] const unsigned char *data(std::uint32_t offset) const noexcept {
    return image_ + cd::kDataArea + offset;
  }

  [[nodiscard]] bool valueTrie(const char *name, const cd::ValueTrie &trie) noexcept;
  [[nodiscard]] bool leafNode(const char *name, std::uint32_t trieBytes, std::uint32_t offset, const char *where,
                              std::uint32_t node) noexcept;
  [[nodiscard]] bool pairTable(const char *name, std::uint32_t offset, std::uint64_t entries) noexcept;
  [[nodiscard]] bool countedTable(const char *name, const cd::CountedPairs &pairs) noexcept;
  [[nodiscard]] bool boundedTable(const char *name, const cd::BoundedPairs &pairs) noexcept;
  [[nodiscard]] bool asciiCase() noexcept;
  [[nodiscard]] bool decompositionArea() noexcept;
  [[nodiscard]] bool entryBlock(std::uint32_t block, std::uint32_t page) noexcept;
  [[nodiscard]] bool levelBlock(std::uint32_t block, int level, std::uint32_t prefix) noexcept;
  [[nodiscard]] bool sequence(std::uint32_t poolIndex, std::uint32_t key) noexcept;
  [[nodiscard]] bool compositionTrie() noexcept;
  [[nodiscard]] bool combiningCategories() noexcept;
  [[nodiscard]] bool multiByteTables(std::uint16_t id) noexcept;
  [[nodiscard]] bool decodedValue(const char *table, std::uint32_t index, std::uint32_t value) noexcept;
  [[nodiscard]] bool encodeEntry(const char *table, std::uint32_t index, std::uint32_t entry, std::uint32_t width,
                                 bool gb18030) noexcept;

  // The index block at word offset block (from D[259]) lies among the index
  // blocks, before the pool (whose position is checked to lie inside the area).
  [[nodiscard]] bool blockInside(std::int32_t block) const noexcept {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(block)) + cd::kDecompBlockEntries <= blockWords_;
  }

  const unsigned char *image_;
  std::uint32_t imageBytes_;
  char *message_;
  std::uint32_t messageBytes_;
  std::uint32_t dataBytes_ = 0;
  // The decomposition area, once its bounds are known.
  cd::DecompositionArea area_ = cd::DecompositionArea::atWords(nullptr);
  std::uint32_t wordCount_ = 0;
  std::uint16_t regionSplit_ = 0;
  std::uint32_t blockWords_ = 0; // words of index blocks: the pool position
};

bool Checker::fail(const char *format, ...) noexcept {
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message_, messageBytes_, format, arguments);
  va_end(arguments);
  return false;
}

// Identification, size, checksum and the data-area size: what every object has.
bool Checker::header(const catalogue::EmbeddedObject &entry) noexcept {
  // The break data object has no data area: its own header and fixed tables
  // come first, and breakData() checks its size against them.
  const bool breaks = entry.kind == bd::kObjectKind;
  const std::uint32_t headerBytes = breaks ? bd::kStage2 : cd::kDataArea;
  if (image_ == nullptr || imageBytes_ < headerBytes)
    return fail("truncated: %u bytes, less than the 0x%X-byte header", imageBytes_, headerBytes);
  if (std::memcmp(image_ + layout::kMagic.at, layout::kMagicBytes, sizeof layout::kMagicBytes) != 0)
    return fail("bad magic: not an NLS data object");
  const auto format = field(layout::kFormatVersion);
  if (format != layout::kCurrentFormat)
    return fail("format version %u, this library reads %u", format, layout::kCurrentFormat);
  const auto kind = field(layout::kObjectKind);
  if (kind != entry.kind) return fail("object kind %u, the catalogue expects %u", kind, entry.kind);
  const auto objectBytes = field(layout::kObjectBytes);
  if (objectBytes > imageBytes_)
    return fail("truncated: the header gives %u bytes, the image has %u", objectBytes, imageBytes_);
  if (objectBytes != imageBytes_)
    return fail("size mismatch: the header gives %u bytes, the image has %u", objectBytes, imageBytes_);
  const auto stored = field(layout::kChecksum);
  const std::uint32_t computed = layout::checksum(image_, imageBytes_);
  if (stored != computed) return fail("bad checksum: stored 0x%08X, computed 0x%08X", stored, computed);
  if (breaks) return true;
  dataBytes_ = field(cd::kDataAreaBytes);
  if (dataBytes_ != imageBytes_ - cd::kDataArea)
    return fail("data area of %u bytes given, the object has %u after its header", dataBytes_,
                imageBytes_ - cd::kDataArea);
  if (kind == NLS_KIND_CHARSET) {
    const auto id = field(cd::kCharsetId);
    if (id != entry.id) return fail("character-set id %u, the catalogue expects %u", id, entry.id);
  }
  return true;
}

// ---- Character data object ------------------------------------------------------

bool Checker::characterData() noexcept {
  return valueTrie("property trie", cd::kPropertyTrie) && valueTrie("case trie", cd::kCaseTrie) &&
         countedTable("upper-case", cd::kUpperPairs) && countedTable("lower-case", cd::kLowerPairs) &&
         countedTable("title-case", cd::kTitlePairs) && boundedTable("combining-class", cd::kCombiningPairs) &&
         boundedTable("numeric-value", cd::kNumericPairs) && combiningCategories() && asciiCase() &&
         decompositionArea();
}

// Below U+0080 the case arrays change only A-Z and a-z, each into the other: the
// case-insensitive character search lets every other unit there pass unexamined.
bool Checker::asciiCase() noexcept {
  for (std::uint32_t c = 0; c < 0x80; ++c) {
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    const std::uint32_t expectedLower = upper ? c + 0x20 : c;
    const std::uint32_t expectedUpper = lower ? c - 0x20 : c;
    const std::uint32_t lowerOf = layout::load(image_, cd::kLowerLatin1, c);
    const std::uint32_t upperOf = layout::load(image_, cd::kUpperLatin1, c);
    if (lowerOf != expectedLower || upperOf != expectedUpper)
      return fail("case arrays: U+%04X maps to lower U+%04X and upper U+%04X; below U+0080 only A-Z and a-z may "
                  "change case",
                  c, lowerOf, upperOf);
  }
  return true;
}

// A node that leads to a leaf: offset 0 (all zeros) or a whole leaf inside the trie.
bool Checker::leafNode(const char *name, std::uint32_t trieBytes, std::uint32_t offset, const char *where,
                       std::uint32_t node) noexcept {
  if (offset == 0) return true; // a leaf of zeros
  if (static_cast<std::uint64_t>(offset) + cd::kLeafBytes > trieBytes)
    return fail("%s: %s node 0x%02X: leaf offset 0x%X out of range (trie has %u bytes)", name, where, node, offset,
                trieBytes);
  return true;
}

// The trie's bounds, then every node a BMP code point or packed key can reach:
// each root node as a leaf (the BMP rule, which a lone surrogate unit may take
// in the case trie), root nodes 0xD8..0xDB by the supplementary rule through all
// 256 nodes of every table below them.
bool Checker::valueTrie(const char *name, const cd::ValueTrie &valueTrie) noexcept {
  const auto offset = field(valueTrie.offset);
  const auto trieBytes = field(valueTrie.bytes);
  if (!inData(offset, trieBytes))
    return fail("%s: offset 0x%X and size %u out of range (data area has %u bytes)", name, offset, trieBytes,
                dataBytes_);
  if (trieBytes < cd::kNodeTableBytes) return fail("%s: %u bytes, less than its root node table", name, trieBytes);
  const unsigned char *trie = data(offset);
  // A node table at tableOffset: the 2048 bytes lie inside the trie.
  auto tableInside = [&](std::uint32_t tableOffset) {
    return static_cast<std::uint64_t>(tableOffset) + cd::kNodeTableBytes <= trieBytes;
  };

  for (std::uint32_t r = 0; r < 256; ++r) {
    const cd::TrieNode root = cd::trieNode(trie, r);
    if (!leafNode(name, trieBytes, root.offset, "root", r)) return false;
    if (r < 0xD8 || r > 0xDB || root.leaf) continue;
    if (root.offset == 0 || !tableInside(root.offset))
      return fail("%s: root node 0x%02X: node table offset 0x%X out of range (trie has %u bytes)", name, r, root.offset,
                  trieBytes);
    for (std::uint32_t s = 0; s < 256; ++s) {
      const cd::TrieNode second = cd::trieNode(trie + root.offset, s);
      if (second.leaf) {
        if (!leafNode(name, trieBytes, second.offset, "second-level", s)) return false;
        continue;
      }
      if (second.offset == 0 || !tableInside(second.offset))
        return fail("%s: second-level node 0x%02X under root 0x%02X: node table offset 0x%X out of range", name, s, r,
                    second.offset);
      for (std::uint32_t t = 0; t < 256; ++t) {
        // The third level always leads to a leaf, whatever its flag says.
        const cd::TrieNode third = cd::trieNode(trie + second.offset, t);
        if (!leafNode(name, trieBytes, third.offset, "third-level", t)) return false;
      }
    }
  }
  return true;
}

// Entries inside the data area, keys in strictly ascending unsigned order.
bool Checker::pairTable(const char *name, std::uint32_t offset, std::uint64_t entries) noexcept {
  if (entries > cd::kMaxPairEntries)
    return fail("%s pair table: %llu entries, more than %u", name, static_cast<unsigned long long>(entries),
                cd::kMaxPairEntries);
  if (!inData(offset, entries * cd::kPairEntryBytes))
    return fail("%s pair table: offset 0x%X with %llu entries out of range (data area has %u bytes)", name, offset,
                static_cast<unsigned long long>(entries), dataBytes_);
  const cd::PairTable table{data(offset), static_cast<std::int32_t>(entries) - 1};
  for (std::uint32_t i = 1; i < entries; ++i) {
    const std::uint32_t previous = table.key(i - 1);
    const std::uint32_t key = table.key(i);
    if (key <= previous)
      return fail("%s pair table: key 0x%08X at entry %llu does not follow 0x%08X", name, key,
                  static_cast<unsigned long long>(i), previous);
  }
  return true;
}

bool Checker::countedTable(const char *name, const cd::CountedPairs &pairs) noexcept {
  return pairTable(name, field(pairs.offset), field(pairs.count));
}

bool Checker::boundedTable(const char *name, const cd::BoundedPairs &pairs) noexcept {
  const auto start = field(pairs.start);
  const auto end = field(pairs.end);
  if (end < start) return fail("%s pair table: end 0x%X before start 0x%X", name, end, start);
  if ((end - start) % cd::kPairEntryBytes != 0)
    return fail("%s pair table: %u bytes, not a whole number of entries", name, end - start);
  return pairTable(name, start, (end - start) / cd::kPairEntryBytes);
}

// A pool sequence: its length word and units inside the area, at most 20 units.
bool Checker::sequence(std::uint32_t poolIndex, std::uint32_t key) noexcept {
  const std::uint32_t at = area_.poolWord(poolIndex);
  if (at >= wordCount_)
    return fail("decomposition of key 0x%X: pool index %u out of range (area has %u words)", key, poolIndex,
                wordCount_);
  const std::uint32_t units = area_.sequence(poolIndex).units;
  if (units > cd::kMaxSequenceUnits)
    return fail("decomposition of key 0x%X: sequence of %u units at pool index %u, more than %u", key, units,
                poolIndex, cd::kMaxSequenceUnits);
  if (static_cast<std::uint64_t>(at) + 1 + units > wordCount_)
    return fail("decomposition of key 0x%X: sequence at pool index %u runs past the area", key, poolIndex);
  return true;
}

// An index block of decomposition entries for the characters prefix << 8 .. + 0xFF:
// every pool index an entry names, decoded as the readers decode it.
bool Checker::entryBlock(std::uint32_t block, std::uint32_t prefix) noexcept {
  for (std::uint32_t i = 0; i < cd::kDecompBlockEntries; ++i) {
    const std::uint32_t key = (prefix << 8) | i;
    const cd::PoolIndices at = cd::decodeEntry(area_.blockEntry(static_cast<std::int16_t>(block), i), regionSplit_);
    if (at.compatibility >= 0 && !sequence(static_cast<std::uint32_t>(at.compatibility), key)) return false;
    if (at.canonical >= 0 && at.canonical != at.compatibility &&
        !sequence(static_cast<std::uint32_t>(at.canonical), key))
      return false;
  }
  return true;
}

// A block of block offsets, level 1 (by bits 16-23 of a packed key) or 2 (bits
// 8-15); the blocks it leads to are checked in turn. Every entry is a block
// offset or negative: a key whose low surrogate is malformed reaches all 256.
bool Checker::levelBlock(std::uint32_t block, int level, std::uint32_t prefix) noexcept {
  for (std::uint32_t i = 0; i < cd::kDecompBlockEntries; ++i) {
    const std::int16_t next = area_.blockEntry(static_cast<std::int16_t>(block), i);
    if (next < 0) continue;
    if (!blockInside(next))
      return fail("decomposition index: level-%d block entry 0x%X (prefix 0x%X) points outside the index blocks", level, i,
                  prefix);
    const std::uint32_t nextPrefix = (prefix << 8) | i;
    if (level == 1 ? !levelBlock(static_cast<std::uint32_t>(next), 2, nextPrefix)
                   : !entryBlock(static_cast<std::uint32_t>(next), nextPrefix))
      return false;
  }
  return true;
}

bool Checker::decompositionArea() noexcept {
  const auto offset = field(cd::kDecompositionOffset);
  const auto words = field(cd::kDecompositionWords);
  if (!inData(offset, static_cast<std::uint64_t>(words) * 2))
    return fail("decomposition area: offset 0x%X with %u words out of range (data area has %u bytes)", offset, words,
                dataBytes_);
  if (words < cd::kDecompBlocks)
    return fail("decomposition area: %u words, less than its %u-word header", words, cd::kDecompBlocks);
  area_ = cd::DecompositionArea::atWords(data(offset));
  wordCount_ = words;
  const std::int16_t poolPosition = area_.poolPosition();
  if (poolPosition < 0 || cd::kDecompBlocks + static_cast<std::uint32_t>(poolPosition) > words)
    return fail("decomposition area: pool position %d out of range (area has %u words)", poolPosition, words);
  blockWords_ = static_cast<std::uint32_t>(poolPosition);
  regionSplit_ = area_.regionSplit();

  for (std::uint32_t page = 0; page < 256; ++page) {
    const std::int16_t root = area_.rootEntry(page);
    if (root < 0) continue;
    if (!blockInside(root))
      return fail("decomposition index: root entry of page 0x%02X (%d) points outside the index blocks", page, root);
    const bool supplementary = page >= 0xD8 && page <= 0xDB;
    if (supplementary ? !levelBlock(static_cast<std::uint32_t>(root), 1, page)
                      : !entryBlock(static_cast<std::uint32_t>(root), page))
      return false;
  }
  return compositionTrie();
}

// Where a state of the composition trie sits in the key bytes, which decides what
// a transition from it may lead to. Keys are whole characters, each UTF-16 unit
// high byte first.
enum class KeyPosition : std::uint8_t {
  Unseen,
  CharacterBoundary,  // the next byte is the high byte of a character's first unit
  AfterHighByte,      // the next byte completes a character
  AfterSurrogateHigh, // the next byte completes a high surrogate
  MidPair,            // the next byte is the high byte of the low surrogate of a pair
};

// The composition trie at D + D[0]: every state reachable from the root has its
// 256 cells inside the trie, every final record (and the cell after it, which may
// hold a low surrogate) too, and every continuation state is an inner state.
// Final records are reached only on a byte that completes a character, and hold a
// composite's first unit: no low surrogate, and a high surrogate only with a low
// surrogate in its low cell. Each state is reached at one key position only.
bool Checker::compositionTrie() noexcept {
  const std::uint32_t distance = area_.trieDistance();
  if (distance < cd::kDecompBlocks || distance >= wordCount_)
    return fail("composition trie: distance %u out of range (area has %u words)", distance, wordCount_);
  const cd::CompositionTrie trie = area_.compositionTrie();
  const std::uint32_t cells = (wordCount_ - distance - cd::kTrieCells) / cd::kCellWords;
  const std::uint32_t inner = trie.innerLimit();
  if (inner == 0) return fail("composition trie: no inner states (N = 0)");

  auto *position = static_cast<KeyPosition *>(std::calloc(inner, sizeof(KeyPosition)));
  auto *queue = static_cast<std::uint16_t *>(std::malloc(inner * sizeof(std::uint16_t)));
  bool ok = position != nullptr && queue != nullptr;
  if (!ok) fail("composition trie: no memory to check %u states", inner);
  std::uint32_t head = 0, tail = 0;
  // Records next as reached at where; refuses a state already reached elsewhere.
  auto reach = [&](std::uint32_t next, KeyPosition where, std::uint32_t state, std::uint32_t b) {
    if (position[next] == where) return true;
    if (position[next] != KeyPosition::Unseen)
      return fail("composition trie: state %u (from state %u, byte 0x%02X) is reached at two key positions", next,
                  state, b);
    position[next] = where;
    queue[tail++] = static_cast<std::uint16_t>(next);
    return true;
  };
  if (ok) {
    position[0] = KeyPosition::CharacterBoundary;
    queue[tail++] = 0;
  }
  while (ok && head < tail) {
    const std::uint32_t state = queue[head++];
    const KeyPosition at = position[state];
    if (state + cd::kStateCells > cells) {
      ok = fail("composition trie: state %u has cells past the trie's %u", state, cells);
      break;
    }
    for (std::uint32_t b = 0; b < cd::kStateCells && ok; ++b) {
      const cd::CompositionTrie::Step step = trie.step(state, static_cast<std::uint8_t>(b));
      if (step.kind == cd::CompositionTrie::StepKind::None) continue;
      if (state != 0 && at == KeyPosition::CharacterBoundary && b < (cd::kFirstFollowingUnit >> 8)) {
        ok = fail("composition trie: state %u continues a key on byte 0x%02X, a unit below U+%04X", state, b,
                  cd::kFirstFollowingUnit);
        break;
      }
      if (step.kind == cd::CompositionTrie::StepKind::Inner) {
        KeyPosition where = KeyPosition::CharacterBoundary;
        if (at == KeyPosition::CharacterBoundary)
          where = layout::isHighSurrogate(b << 8) ? KeyPosition::AfterSurrogateHigh : KeyPosition::AfterHighByte;
        else if (at == KeyPosition::AfterSurrogateHigh)
          where = KeyPosition::MidPair;
        else if (at == KeyPosition::MidPair)
          where = KeyPosition::AfterHighByte;
        ok = reach(step.target, where, state, b);
        continue;
      }
      if (at != KeyPosition::AfterHighByte) {
        ok = fail("composition trie: final record %u reached from state %u on byte 0x%02X, %s", step.target, state, b,
                  at == KeyPosition::AfterSurrogateHigh ? "after the high surrogate of a pair" : "on a high byte");
        break;
      }
      if (step.target + 2 > cells) {
        ok = fail("composition trie: final record %u (state %u, byte 0x%02X) past the trie's %u cells", step.target,
                  state, b, cells);
        break;
      }
      // The continuation is checked before composite() may read the cell after it.
      const std::uint32_t next = trie.check(step.target);
      if (next >= inner) {
        ok = fail("composition trie: final record %u continues at %u, not an inner state", step.target, next);
        break;
      }
      const std::uint16_t first = trie.value(step.target);
      if (layout::isLowSurrogate(first)) {
        ok = fail("composition trie: final record %u begins with low surrogate 0x%04X", step.target, first);
        break;
      }
      if (layout::isHighSurrogate(first)) {
        const std::uint32_t lowCell = (next != 0 ? next : step.target) + 1;
        if (lowCell >= cells || !layout::isLowSurrogate(trie.composite(step.target).low)) {
          ok = fail("composition trie: final record %u begins with high surrogate 0x%04X and cell %u holds no low "
                    "surrogate",
                    step.target, first, lowCell);
          break;
        }
      }
      if (next != 0) ok = reach(next, KeyPosition::CharacterBoundary, state, b);
    }
  }
  std::free(position);
  std::free(queue);
  return ok;
}

// Every key of the combining-class table is a character of category Mn or Mc:
// lxu asks the property trie first and searches the table only for those.
bool Checker::combiningCategories() noexcept {
  const cd::PairTable classes = cd::pairTable(image_, cd::kCombiningPairs);
  for (std::int32_t i = 0; i <= classes.last; ++i) {
    const std::uint32_t key = classes.key(static_cast<std::uint32_t>(i));
    if (key <= 0xFFFF ? layout::isSurrogate(key) : !layout::isPacked(key))
      return fail("combining-class pair table: key 0x%08X is no character", key);
    const std::uint32_t category = cd::categoryOf(cd::propertyValue(image_, key));
    if (category != static_cast<std::uint32_t>(cd::Category::Mn) &&
        category != static_cast<std::uint32_t>(cd::Category::Mc)) {
      const std::string_view name = category < cd::kCategoryCount ? cd::kCategoryNames[category] : "?";
      return fail("combining-class pair table: key 0x%08X has category %.*s, not Mn or Mc", key,
                  static_cast<int>(name.size()), name.data());
    }
  }
  return true;
}

// ---- Byte-oriented character set ------------------------------------------------

// A single-byte set has its UTF-16 -> byte table; a UTF set (by id or the
// four-byte Unicode flag) no tables, its converter being code; any other set the
// tables of layout/multiByte.h.
bool Checker::byteCharset() noexcept {
  const std::uint8_t width = field(cd::kMaxCharWidth);
  if (width < 1 || width > 6) return fail("maximum character width %u, not 1 to 6", width);
  for (std::uint32_t b = 0; b < 256; ++b) {
    const auto lead = layout::load(image_, cd::kLeadByteTable, b);
    if ((lead & 3u) + 1 > width)
      return fail("lead byte 0x%02X: character of %u bytes, longer than the maximum %u", b, (lead & 3u) + 1, width);
  }
  const auto id = field(cd::kCharsetId);
  const auto flags = field(cd::kCharsetFlags);
  const bool shifted = (flags & cd::kFlagShiftSensitive) != 0;
  if (shifted && (width != 2 || field(cd::kShiftInByte) == field(cd::kShiftOutByte)))
    return fail("shift-sensitive set: width %u, not 2, or one byte for both shifts", width);
  if (width > 1 || shifted) {
    if (id == 871 || id == 872 || id == 873 || id == NLS_CHARSET_UTF16LE || (flags & cd::kFlagFourByteUnicode) != 0)
      return true;
    return multiByteTables(id);
  }
  const auto offset = field(cd::kFromUnicodeOffset);
  const auto tableBytes = field(cd::kFromUnicodeBytes);
  if (!inData(offset, tableBytes))
    return fail("UTF-16 -> byte table: offset 0x%X and size %u out of range (data area has %u bytes)", offset,
                tableBytes, dataBytes_);
  if (tableBytes < cd::kFromUnicodeNodes * cd::kNodeBytes)
    return fail("UTF-16 -> byte table: %u bytes, less than its %u nodes", tableBytes, cd::kFromUnicodeNodes);
  const unsigned char *table = data(offset);
  for (std::uint32_t high = 0; high < cd::kFromUnicodeNodes; ++high) {
    const auto leaf = layout::load<std::uint32_t>(table, high * cd::kNodeBytes + cd::kNodeOffset);
    if (static_cast<std::uint64_t>(leaf) + cd::kFromUnicodeLeafBytes > tableBytes)
      return fail("UTF-16 -> byte table: node 0x%02X: leaf offset 0x%X out of range (table has %u bytes)", high, leaf,
                  tableBytes);
  }
  return true;
}

// A decoded value is a BMP unit that is not a surrogate, or a packed pair.
bool Checker::decodedValue(const char *table, std::uint32_t index, std::uint32_t value) noexcept {
  if (value <= 0xFFFF ? layout::isSurrogate(value) : !layout::isPacked(value))
    return fail("%s %u: value 0x%X is no character", table, index, value);
  return true;
}

// An encode entry writes 1 to width bytes; four only in GB18030, as a linear index.
bool Checker::encodeEntry(const char *table, std::uint32_t index, std::uint32_t entry, std::uint32_t width,
                          bool gb18030) noexcept {
  const std::uint32_t n = mb::entryLength(entry);
  if (entry == 0) return true;
  if (n == 0 || n > width || (n == 4 && !gb18030) || (n < 3 && (mb::entryBytes(entry) >> (8 * n)) != 0) ||
      (n == 4 && mb::entryBytes(entry) >= mb::kGb18030Codes))
    return fail("%s 0x%X: entry 0x%08X writes no valid code", table, index, entry);
  return true;
}

// Every row names values or rows inside their tables, every decoded value is a
// character, every encode node a whole leaf, every entry a code of at most the
// set's width; the pair and range tables lie inside the data area, in order.
bool Checker::multiByteTables(std::uint16_t id) noexcept {
  const bool gb18030 = id == 854;
  const std::uint32_t width = field(cd::kMaxCharWidth);
  const auto rowCount = field(mb::kRowCount), valueCount = field(mb::kValueCount);
  if (rowCount < mb::kRootRows || !inData(field(mb::kRowsOffset), std::uint64_t{rowCount} * mb::kRowBytes))
    return fail("multi-byte rows: %u rows at 0x%X out of range or fewer than %u", rowCount, field(mb::kRowsOffset),
                mb::kRootRows);
  if (!inData(field(mb::kValuesOffset), std::uint64_t{valueCount} * mb::kValueBytes))
    return fail("multi-byte values: %u values at 0x%X out of range", valueCount, field(mb::kValuesOffset));
  for (std::uint32_t i = 0; i < rowCount; ++i) {
    const mb::Row r = mb::row(image_, i);
    if (r.kind == mb::kRowNone) continue;
    const std::uint64_t end = std::uint64_t{r.index} + (r.last - r.first) + 1;
    if (r.kind > mb::kRowRows || r.first > r.last || end > (r.kind == mb::kRowValues ? valueCount : rowCount))
      return fail("multi-byte row %u: kind %u, bytes 0x%02X..0x%02X, index %u out of range", i, r.kind, r.first,
                  r.last, r.index);
  }
  for (std::uint32_t i = 0; i < valueCount; ++i)
    if (!decodedValue("multi-byte value", i, mb::value(image_, i))) return false;
  const auto encodeBytes = field(mb::kEncodeBytes);
  if (!inData(field(mb::kEncodeOffset), encodeBytes) || encodeBytes < mb::kEncodeNodes * mb::kEncodeNodeBytes)
    return fail("UTF-16 -> bytes table: offset 0x%X and size %u out of range", field(mb::kEncodeOffset), encodeBytes);
  const unsigned char *encode = data(field(mb::kEncodeOffset));
  for (std::uint32_t high = 0; high < mb::kEncodeNodes; ++high) {
    const auto leaf = layout::load<std::uint32_t>(encode, high * mb::kEncodeNodeBytes);
    if (std::uint64_t{leaf} + mb::kEncodeLeafBytes > encodeBytes)
      return fail("UTF-16 -> bytes table: node 0x%02X: leaf 0x%X out of range (table has %u bytes)", high, leaf,
                  encodeBytes);
  }
  for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit)
    if (!encodeEntry("UTF-16 -> bytes unit", unit, mb::bmpEntry(image_, unit), width, gb18030)) return false;
  const auto pairs = field(mb::kSupplementCount);
  if (!inData(field(mb::kSupplementOffset), std::uint64_t{pairs} * mb::kPairBytes))
    return fail("supplementary pairs: %u entries at 0x%X out of range", pairs, field(mb::kSupplementOffset));
  const unsigned char *pair = data(field(mb::kSupplementOffset));
  for (std::uint32_t i = 0; i < pairs; ++i) {
    const auto key = layout::load<std::uint32_t>(pair, i * mb::kPairBytes);
    if (!layout::isPacked(key) || (i > 0 && key <= layout::load<std::uint32_t>(pair, (i - 1) * mb::kPairBytes)))
      return fail("supplementary pairs: entry %u: key 0x%08X not packed or out of order", i, key);
    if (!encodeEntry("supplementary pair", i, layout::load<std::uint32_t>(pair, i * mb::kPairBytes + 4), width,
                     gb18030))
      return false;
  }
  const auto substitute = field(mb::kSubstitute);
  if (substitute == 0 || !encodeEntry("substitute", 0, substitute, width, gb18030)) return fail("no substitute");
  const auto ranges = field(mb::kRangeCount);
  if (!inData(field(mb::kRangesOffset), std::uint64_t{ranges} * mb::kPairBytes))
    return fail("four-byte runs: %u entries at 0x%X out of range", ranges, field(mb::kRangesOffset));
  const unsigned char *run = data(field(mb::kRangesOffset));
  for (std::uint32_t i = 0; i < ranges; ++i) {
    const auto first = layout::load<std::uint32_t>(run, i * mb::kPairBytes);
    const auto cp = layout::load<std::uint32_t>(run, i * mb::kPairBytes + 4);
    const std::uint32_t end = i + 1 < ranges ? layout::load<std::uint32_t>(run, (i + 1) * mb::kPairBytes)
                                             : mb::kGb18030BmpCodes;
    if ((i == 0 && first != 0) || end <= first || end > mb::kGb18030BmpCodes)
      return fail("four-byte runs: run %u from %u to %u out of order or range", i, first, end);
    // A run of BMP characters that passes no surrogate.
    if (cp != mb::kUnmappedRun &&
        (std::uint64_t{cp} + (end - first) > 0x10000 || (cp < 0xE000 && cp + (end - first) > 0xD800)))
      return fail("four-byte runs: run %u of U+%04X holds no BMP characters", i, cp);
  }
  return true;
}

// ---- Break data object -------------------------------------------------------------

// The size matches the block count, every stage-1 entry names a block, every
// stage-2 byte a used value and every value a pair-table class and a segment
// class: the lookup of layout/breakDataReader.h then stays inside the object for
// every code point.
bool Checker::breakData() noexcept {
  const auto blockCount = field(bd::kBlockCount);
  const auto valueCount = field(bd::kValueCount);
  if (blockCount == 0 || bd::objectBytes(blockCount) != imageBytes_)
    return fail("break data: %u blocks do not make the object's %u bytes", blockCount, imageBytes_);
  if (valueCount == 0 || valueCount > bd::kValues.kCount)
    return fail("break data: %u values, not 1..%u", valueCount, bd::kValues.kCount);
  for (std::uint32_t i = 0; i < valueCount; ++i) {
    const auto value = layout::load(image_, bd::kValues, i);
    if (bd::lineClassOf(value) >= bd::kLineClasses || bd::segmentClassOf(value) > bd::kMaxSegmentClass)
      return fail("break data: value %u (0x%04X) has a class out of range", i, value);
  }
  for (std::uint32_t i = 0; i < bd::kStage1.kCount; ++i)
    if (bd::blockOf(image_, i << bd::kBlockShift) >= blockCount)
      return fail("break data: stage 1 entry 0x%X names block %u of %u", i, bd::blockOf(image_, i << bd::kBlockShift),
                  blockCount);
  for (std::uint32_t block = 0; block < blockCount; ++block)
    for (std::uint32_t offset = 0; offset < bd::kBlockUnits; ++offset)
      if (bd::valueIndex(image_, block, offset) >= valueCount)
        return fail("break data: block %u, offset 0x%02X: value %u of %u", block, offset,
                    bd::valueIndex(image_, block, offset), valueCount);
  return true;
}

} // namespace

bool checkObject(const unsigned char *image, std::uint32_t imageBytes, const catalogue::EmbeddedObject &entry,
                 char *message, std::uint32_t messageBytes) noexcept {
  Checker checker(image, imageBytes, message, messageBytes);
  if (!checker.header(entry)) return false;
  if (entry.kind == bd::kObjectKind) return checker.breakData();
  // Other kinds have no tables read in place yet: their header is all there is to check.
  if (entry.kind != NLS_KIND_CHARSET) return true;
  // Character set 2000 carries the Unicode tables; every other set is byte-oriented.
  return entry.id == NLS_CHARSET_UTF16 ? checker.characterData() : checker.byteCharset();
}

} // namespace nls
