// tools/datac/charData.cpp: builds the character data object of the UTF-16 set:
// Latin-1 arrays, property and case tries, the case, combining-class and numeric
// pair tables, and the decomposition area with room for the composition trie.
// Every limit of the layout (nlsCharData.h) is checked and a broken one stops the build.
#include <algorithm>
#include <map>

#include "datac.h"
#include "nls.h"
#include "nlsCharData.h"

namespace datac {
namespace cd = nls::chardata;

namespace {

// ---- Values per code point ----------------------------------------------------------

bool isSurrogate(std::uint32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// Property value: general category code in bits 0-5, width class in bits 6-7.
// Surrogate code units have value 0 (the readers never look them up).
std::uint16_t propertyValue(const CodePointData &d, std::uint32_t cp) {
  if (isSurrogate(cp)) return 0;
  return static_cast<std::uint16_t>(d.category | (d.widthClass << cd::kWidthShift));
}

// Case trie flags: cased letters by category, and word continuation on every
// letter, mark and number.
std::uint16_t caseFlags(const CodePointData &d, std::uint32_t cp) {
  if (isSurrogate(cp)) return 0;
  using C = cd::Category;
  const auto cat = static_cast<C>(d.category);
  std::uint16_t flags = 0;
  if (cat == C::Lu || cat == C::Lt) flags |= cd::kCaseUpperLetter | cd::kCaseLinguisticLetter;
  if (cat == C::Ll) flags |= cd::kCaseLowerLetter | cd::kCaseLinguisticLetter;
  switch (cat) {
  case C::Lu: case C::Ll: case C::Lt: case C::Lm: case C::Lo:
  case C::Mn: case C::Mc: case C::Me:
  case C::Nd: case C::Nl: case C::No:
    flags |= cd::kCaseWordContinues;
    break;
  default:
    break;
  }
  return flags;
}

// ---- Value tries ------------------------------------------------------------------------

// Builds a value trie over values[0..0x10FFFF]. The root node table lies at
// offset 0; leaves and node tables follow, each stored once however many nodes
// point to it. A leaf of zeros is not stored (its nodes have offset 0). A
// supplementary range whose leaves are all the same is reached through a leaf
// node one or two levels up instead of a node table.
class TrieBuilder {
public:
  explicit TrieBuilder(const std::vector<std::uint16_t> &values) : values_(values) {}

  std::vector<unsigned char> build() {
    bytes_.assign(cd::kNodeTableBytes, 0);
    std::vector<Node> root(256);
    for (std::uint32_t page = 0; page < 256; ++page) {
      if (page >= 0xD8 && page <= 0xDF) continue;
      root[page] = {leaf(page << 8), true};
    }
    for (std::uint32_t high = 0xD8; high <= 0xDB; ++high) {
      std::vector<Node> second(256);
      for (std::uint32_t low = 0; low < 256; ++low) second[low] = surrogateBlock((high << 8) | low);
      const bool uniform = std::all_of(second.begin(), second.end(), [&](const Node &n) {
        return n.leaf && n.offset == second[0].offset;
      });
      root[high] = uniform ? second[0] : Node{table(second), false};
    }
    for (std::uint32_t page = 0xDC; page <= 0xDF; ++page) root[page] = {0, true};
    writeNodes(0, root);
    return bytes_;
  }

  [[nodiscard]] std::size_t leafCount() const { return leaves_.size(); }
  [[nodiscard]] std::size_t tableCount() const { return tables_.size() + 1; }

private:
  struct Node {
    std::uint32_t offset = 0;
    bool leaf = true;
  };
  using Leaf = std::array<std::uint16_t, 256>;

  // The offset of the leaf for the 256 code points from first on.
  std::uint32_t leaf(std::uint32_t first) {
    Leaf l;
    std::copy_n(values_.begin() + first, 256, l.begin());
    if (std::all_of(l.begin(), l.end(), [](std::uint16_t v) { return v == 0; })) return 0;
    const auto found = leaves_.find(l);
    if (found != leaves_.end()) return found->second;
    const auto offset = static_cast<std::uint32_t>(bytes_.size());
    for (std::uint32_t i = 0; i < 256; ++i) store(bytes_, offset + i * 2, l[i]);
    leaves_.emplace(l, offset);
    return offset;
  }

  // The second-level node for high surrogate hs: 1024 code points, four leaves
  // selected by the high byte of the low surrogate (0xDC..0xDF).
  Node surrogateBlock(std::uint32_t hs) {
    const std::uint32_t base = 0x10000 + ((hs - 0xD800) << 10);
    std::vector<Node> third(256);
    for (std::uint32_t i = 0; i < 4; ++i) third[0xDC + i] = {leaf(base + i * 256), true};
    if (third[0xDC].offset == third[0xDD].offset && third[0xDC].offset == third[0xDE].offset &&
        third[0xDC].offset == third[0xDF].offset)
      return third[0xDC];
    return {table(third), false};
  }

  std::uint32_t table(const std::vector<Node> &nodes) {
    std::vector<unsigned char> image(cd::kNodeTableBytes, 0);
    for (std::uint32_t i = 0; i < 256; ++i) {
      store(image, i * cd::kNodeBytes, nodes[i].offset);
      image[i * cd::kNodeBytes + cd::kNodeLeafFlag] = nodes[i].leaf ? 1 : 0;
    }
    const auto found = tables_.find(image);
    if (found != tables_.end()) return found->second;
    const auto offset = static_cast<std::uint32_t>(bytes_.size());
    bytes_.insert(bytes_.end(), image.begin(), image.end());
    tables_.emplace(std::move(image), offset);
    return offset;
  }

  void writeNodes(std::uint32_t offset, const std::vector<Node> &nodes) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      store(bytes_, offset + i * cd::kNodeBytes, nodes[i].offset);
      bytes_[offset + i * cd::kNodeBytes + cd::kNodeLeafFlag] = nodes[i].leaf ? 1 : 0;
    }
  }

  const std::vector<std::uint16_t> &values_;
  std::vector<unsigned char> bytes_;
  std::map<Leaf, std::uint32_t> leaves_;
  std::map<std::vector<unsigned char>, std::uint32_t> tables_;
};

// ---- Pair tables ---------------------------------------------------------------------------

using PairTable = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Sorts by key as an unsigned number and checks the limits the search relies on.
void finishPairTable(PairTable &table, const std::string &name) {
  std::sort(table.begin(), table.end());
  for (std::size_t i = 1; i < table.size(); ++i)
    if (table[i].first == table[i - 1].first) fail(name + " pair table: key " + std::to_string(table[i].first) + " twice");
  if (table.size() > cd::kMaxPairEntries)
    fail(name + " pair table has " + std::to_string(table.size()) + " entries; the limit is " +
         std::to_string(cd::kMaxPairEntries) + " (the search takes count - 1 as a signed 16-bit number)");
}

std::vector<unsigned char> pairBytes(const PairTable &table) {
  std::vector<unsigned char> bytes;
  bytes.reserve(table.size() * cd::kPairEntryBytes);
  for (std::size_t i = 0; i < table.size(); ++i) {
    store(bytes, i * cd::kPairEntryBytes, table[i].first);
    store(bytes, i * cd::kPairEntryBytes + 4, table[i].second);
  }
  return bytes;
}

// ---- Decomposition area ----------------------------------------------------------------------

// The words of the decomposition area and what the listing reports about them.
struct DecompositionArea {
  std::vector<std::uint16_t> words;
  std::uint32_t blockWords = 0;
  std::uint32_t poolWords = 0;
  std::uint32_t regionSplit = 0;
  std::uint32_t trieDistance = 0;
  std::size_t canonicalOnly = 0, compatibilityOnly = 0, both = 0, blocks = 0;
};

std::vector<std::uint16_t> sequenceUnits(const std::vector<std::uint32_t> &cps, std::uint32_t cp, const char *kind) {
  std::vector<std::uint16_t> units;
  for (std::uint32_t c : cps) appendUtf16(units, c);
  if (units.size() > cd::kMaxSequenceUnits)
    fail(codePointName(cp) + ": full " + kind + " decomposition has " + std::to_string(units.size()) +
         " UTF-16 units; the limit is " + std::to_string(cd::kMaxSequenceUnits) + " units per sequence");
  return units;
}

// One region of the pool: sequences stored once each.
class PoolRegion {
public:
  std::vector<std::uint16_t> words;

  std::uint32_t add(const std::vector<std::uint16_t> &units) {
    const auto found = index_.find(units);
    if (found != index_.end()) return found->second;
    const auto at = static_cast<std::uint32_t>(words.size());
    put(at, units);
    return at;
  }
  // Places units at index at (beyond the current end is allowed; the gap is zero).
  void put(std::uint32_t at, const std::vector<std::uint16_t> &units) {
    if (words.size() < at + 1 + units.size()) words.resize(at + 1 + units.size(), 0);
    words[at] = static_cast<std::uint16_t>(units.size());
    std::copy(units.begin(), units.end(), words.begin() + at + 1);
    index_.emplace(units, at);
  }

private:
  std::map<std::vector<std::uint16_t>, std::uint32_t> index_;
};

// The composition trie that D[0] leads to: the root state and its 256 cells, all
// empty, so that no sequence composes. C[0] = N = 1: every non-zero value would
// be a final record.
// TODO: build the composites. Until then composition leaves text decomposed,
// which is safe: every read of the trie stays inside these 513 words.
std::vector<std::uint16_t> compositionTrie() {
  std::vector<std::uint16_t> trie(1 + 2 * 256, 0);
  trie[0] = 1;
  return trie;
}

DecompositionArea buildDecompositionArea(const UnicodeData &ucd) {
  struct Decomposition {
    std::uint32_t cp;
    std::vector<std::uint16_t> canonical, compatibility;
  };
  std::vector<Decomposition> canonicalOnly, compatibilityOnly, both;
  for (std::uint32_t cp = 0; cp < kCodePoints; ++cp) {
    if ((cp >= kHangulFirst && cp <= kHangulLast) || isSurrogate(cp)) continue;
    const std::vector<std::uint32_t> canonical = fullDecomposition(ucd, cp, false);
    const std::vector<std::uint32_t> compatibility = fullDecomposition(ucd, cp, true);
    if (canonical.empty() && compatibility.empty()) continue;
    // The XML name classes test for a compatibility character only from U+00A0 on.
    if (cp < 0xA0) fail(codePointName(cp) + ": a decomposition below U+00A0, where the library never looks for one");
    Decomposition d{cp, sequenceUnits(canonical, cp, "canonical"), sequenceUnits(compatibility, cp, "compatibility")};
    if (canonical.empty())
      compatibilityOnly.push_back(std::move(d));
    else if (canonical == compatibility)
      canonicalOnly.push_back(std::move(d));
    else
      both.push_back(std::move(d));
  }

  // Pool: the first region holds compatibility sequences, the second (from the
  // split T on) canonical ones. A character with both has its compatibility
  // sequence at i and its canonical one at T + i, so those come first, in slots
  // wide enough for either; indices 0 and 1 cannot be named by an entry -i.
  PoolRegion first, second;
  first.words.assign(2, 0);
  std::map<std::uint32_t, std::int32_t> entries; // packed key -> entry
  std::vector<std::pair<std::uint32_t, const Decomposition *>> bothSlots;
  for (const Decomposition &d : both) {
    const auto at = static_cast<std::uint32_t>(first.words.size());
    first.put(at, d.compatibility);
    second.put(at, d.canonical);
    const std::size_t slot = 1 + std::max(d.compatibility.size(), d.canonical.size());
    first.words.resize(at + slot, 0);
    second.words.resize(at + slot, 0);
    bothSlots.emplace_back(at, &d);
  }
  for (const Decomposition &d : compatibilityOnly) entries[packedKey(d.cp)] = static_cast<std::int32_t>(first.add(d.compatibility));
  const auto split = static_cast<std::uint32_t>(first.words.size());
  for (const Decomposition &d : canonicalOnly)
    entries[packedKey(d.cp)] = static_cast<std::int32_t>(split + second.add(d.canonical));
  for (const auto &[at, d] : bothSlots) {
    if (at > 32768 || split + at > 0xFFFF)
      fail(codePointName(d->cp) + ": pool index " + std::to_string(at) + " (canonical at " + std::to_string(split + at) +
           ") does not fit the 16-bit pool indices of an entry for both decompositions");
    entries[packedKey(d->cp)] = -static_cast<std::int32_t>(at);
  }
  for (const auto &[key, e] : entries)
    if (e > 32767)
      fail("pool index " + std::to_string(e) + " of key " + std::to_string(key) +
           " does not fit a signed 16-bit decomposition entry (limit 32767)");
  if (split > 0xFFFF) fail("pool region split " + std::to_string(split) + " does not fit 16 bits");

  // Index blocks: one per BMP page with entries, and for supplementary keys one
  // per distinct byte prefix at each of the three lower levels. Identical blocks
  // are stored once.
  std::vector<std::vector<std::int16_t>> blocks;
  std::map<std::vector<std::int16_t>, std::uint32_t> blockIndex;
  auto addBlock = [&](const std::vector<std::int16_t> &block) -> std::int16_t {
    auto found = blockIndex.find(block);
    std::uint32_t offset;
    if (found != blockIndex.end()) {
      offset = found->second;
    } else {
      offset = static_cast<std::uint32_t>(blocks.size()) * 256;
      if (offset > 32767)
        fail("decomposition index blocks exceed the signed 16-bit block offsets (block at word " + std::to_string(offset) +
             ", limit 32767)");
      blocks.push_back(block);
      blockIndex.emplace(block, offset);
    }
    return static_cast<std::int16_t>(offset);
  };
  // Groups the entries by key prefix, bottom level first.
  std::map<std::uint32_t, std::vector<std::int16_t>> level; // prefix -> block
  auto blank = [] { return std::vector<std::int16_t>(256, -1); };
  std::vector<std::int16_t> root(256, -1);
  std::map<std::uint32_t, std::vector<std::int16_t>> bmpPages;
  for (const auto &[key, e] : entries) {
    if (key <= 0xFFFF) {
      auto &page = bmpPages.try_emplace(key >> 8, blank()).first->second;
      page[key & 0xFF] = static_cast<std::int16_t>(e);
    } else {
      level.try_emplace(key >> 8, blank()).first->second[key & 0xFF] = static_cast<std::int16_t>(e);
    }
  }
  for (const auto &[page, block] : bmpPages) {
    if (page >= 0xD8 && page <= 0xDF) fail("decomposition entry in a surrogate page");
    root[page] = addBlock(block);
  }
  for (int depth = 0; depth < 2; ++depth) {
    std::map<std::uint32_t, std::vector<std::int16_t>> upper;
    for (const auto &[prefix, block] : level)
      upper.try_emplace(prefix >> 8, blank()).first->second[prefix & 0xFF] = addBlock(block);
    level = std::move(upper);
  }
  for (const auto &[prefix, block] : level) root[prefix] = addBlock(block);

  DecompositionArea area;
  area.blocks = blocks.size();
  area.blockWords = static_cast<std::uint32_t>(blocks.size() * 256);
  area.regionSplit = split;
  area.canonicalOnly = canonicalOnly.size();
  area.compatibilityOnly = compatibilityOnly.size();
  area.both = both.size();
  std::vector<std::uint16_t> pool = first.words;
  pool.insert(pool.end(), second.words.begin(), second.words.end());
  area.poolWords = static_cast<std::uint32_t>(pool.size());

  std::vector<std::uint16_t> &w = area.words;
  w.assign(cd::kDecompBlocks, 0);
  for (std::uint32_t i = 0; i < 256; ++i) w[cd::kDecompRoot + i] = static_cast<std::uint16_t>(root[i]);
  w[cd::kDecompPoolPosition] = static_cast<std::uint16_t>(area.blockWords);
  w[cd::kDecompRegionSplit] = static_cast<std::uint16_t>(split);
  for (const auto &block : blocks)
    for (std::int16_t v : block) w.push_back(static_cast<std::uint16_t>(v));
  w.insert(w.end(), pool.begin(), pool.end());
  area.trieDistance = static_cast<std::uint32_t>(w.size());
  if (area.trieDistance > kMaxTrieDistanceWords)
    fail("decomposition area needs " + std::to_string(area.trieDistance) +
         " words before the composition trie; D[0] reaches at most " + std::to_string(kMaxTrieDistanceWords));
  w[cd::kDecompTrieDistance] = static_cast<std::uint16_t>(area.trieDistance);
  const std::vector<std::uint16_t> trie = compositionTrie();
  w.insert(w.end(), trie.begin(), trie.end());
  return area;
}

std::uint32_t align4(std::uint32_t n) { return (n + 3) & ~3u; }

} // namespace

BuiltObject buildCharacterDataObject(const UnicodeData &ucd, const CharsetDefinition &charset) {
  BuiltObject object;
  object.kind = NLS_KIND_CHARSET;
  object.id = charset.id;
  object.name = charset.name;
  object.fileName = "charset-" + std::to_string(charset.id) + ".nlo";
  object.inputs = ucd.inputs;
  object.inputs.push_back("charsets.txt");
  std::vector<unsigned char> &image = object.bytes;
  image.assign(cd::kDataArea, 0);

  std::vector<std::uint16_t> properties(kCodePoints), flags(kCodePoints);
  PairTable upper, lower, title, combining, numeric;
  for (std::uint32_t cp = 0; cp < kCodePoints; ++cp) {
    const CodePointData &d = ucd.points[cp];
    properties[cp] = propertyValue(d, cp);
    flags[cp] = caseFlags(d, cp);
    const std::uint32_t key = packedKey(cp);
    if (d.upper != 0 && d.upper != cp) upper.emplace_back(key, packedKey(d.upper));
    if (d.lower != 0 && d.lower != cp) lower.emplace_back(key, packedKey(d.lower));
    if (d.title != 0 && d.title != cp) title.emplace_back(key, packedKey(d.title));
    if (d.combiningClass != 0) combining.emplace_back(key, d.combiningClass);
    if (d.hasNumericValue) numeric.emplace_back(key, static_cast<std::uint32_t>(d.numericValue));
  }
  finishPairTable(upper, "upper-case");
  finishPairTable(lower, "lower-case");
  finishPairTable(title, "title-case");
  finishPairTable(combining, "combining-class");
  finishPairTable(numeric, "numeric-value");

  for (std::uint32_t c = 0; c < 256; ++c) {
    const CodePointData &d = ucd.points[c];
    store(image, cd::kCaseTrieLatin1 + c * 2, flags[c]);
    store(image, cd::kPropertiesLatin1 + c * 2, properties[c]);
    if (d.upper > 0xFFFF || d.lower > 0xFFFF) fail(codePointName(c) + ": Latin-1 case mapping beyond the BMP");
    store(image, cd::kUpperLatin1 + c * 2, static_cast<std::uint16_t>(d.upper != 0 ? d.upper : c));
    store(image, cd::kLowerLatin1 + c * 2, static_cast<std::uint16_t>(d.lower != 0 ? d.lower : c));
  }

  // Data area: each table at a 4-byte boundary, its offset recorded in the header.
  std::vector<unsigned char> data;
  auto place = [&](std::uint32_t field, const std::vector<unsigned char> &bytes) {
    const std::uint32_t offset = align4(static_cast<std::uint32_t>(data.size()));
    data.resize(offset, 0);
    data.insert(data.end(), bytes.begin(), bytes.end());
    if (field != 0) store(image, field, offset);
    return offset;
  };

  TrieBuilder propertyTrie(properties);
  const std::vector<unsigned char> propertyBytes = propertyTrie.build();
  place(cd::kPropertyTrieOffset, propertyBytes);
  store(image, cd::kPropertyTrieBytes, static_cast<std::uint32_t>(propertyBytes.size()));
  TrieBuilder caseTrie(flags);
  const std::vector<unsigned char> caseBytes = caseTrie.build();
  place(cd::kCaseTrieOffset, caseBytes);
  store(image, cd::kCaseTrieBytes, static_cast<std::uint32_t>(caseBytes.size()));

  place(cd::kUpperOffset, pairBytes(upper));
  store(image, cd::kUpperCount, static_cast<std::uint16_t>(upper.size()));
  place(cd::kLowerOffset, pairBytes(lower));
  store(image, cd::kLowerCount, static_cast<std::uint16_t>(lower.size()));
  place(cd::kTitleOffset, pairBytes(title));
  store(image, cd::kTitleCount, static_cast<std::uint16_t>(title.size()));
  const std::uint32_t combiningStart = place(cd::kCombiningStart, pairBytes(combining));
  store(image, cd::kCombiningEnd, combiningStart + static_cast<std::uint32_t>(combining.size() * cd::kPairEntryBytes));
  const std::uint32_t numericStart = place(cd::kNumericStart, pairBytes(numeric));
  store(image, cd::kNumericEnd, numericStart + static_cast<std::uint32_t>(numeric.size() * cd::kPairEntryBytes));

  const DecompositionArea area = buildDecompositionArea(ucd);
  std::vector<unsigned char> areaBytes;
  for (std::size_t i = 0; i < area.words.size(); ++i) store(areaBytes, i * 2, area.words[i]);
  place(cd::kDecompositionOffset, areaBytes);
  store(image, cd::kDecompositionWords, static_cast<std::uint32_t>(area.words.size()));

  data.resize(align4(static_cast<std::uint32_t>(data.size())), 0);
  image.insert(image.end(), data.begin(), data.end());
  store(image, cd::kDataAreaBytes, static_cast<std::uint32_t>(data.size()));

  store(image, cd::kCharsetId, charset.id);
  store(image, cd::kCharsetFlags, cd::kFlagUtf16BigEndian);
  image[cd::kMaxCharWidth] = 4;

  auto entries = [](const PairTable &t) { return std::to_string(t.size()) + " entries"; };
  object.tables = {
      {"property trie", static_cast<std::uint32_t>(propertyBytes.size()),
       std::to_string(propertyTrie.tableCount()) + " node tables, " + std::to_string(propertyTrie.leafCount()) + " leaves"},
      {"case trie", static_cast<std::uint32_t>(caseBytes.size()),
       std::to_string(caseTrie.tableCount()) + " node tables, " + std::to_string(caseTrie.leafCount()) + " leaves"},
      {"upper-case pairs", static_cast<std::uint32_t>(upper.size() * 8), entries(upper)},
      {"lower-case pairs", static_cast<std::uint32_t>(lower.size() * 8), entries(lower)},
      {"title-case pairs", static_cast<std::uint32_t>(title.size() * 8), entries(title)},
      {"combining-class pairs", static_cast<std::uint32_t>(combining.size() * 8), entries(combining)},
      {"numeric-value pairs", static_cast<std::uint32_t>(numeric.size() * 8), entries(numeric)},
      {"decomposition area", static_cast<std::uint32_t>(area.words.size() * 2),
       std::to_string(area.blocks) + " index blocks, pool " + std::to_string(area.poolWords) + " words (split " +
           std::to_string(area.regionSplit) + "), " + std::to_string(area.canonicalOnly) + " canonical, " +
           std::to_string(area.compatibilityOnly) + " compatibility, " + std::to_string(area.both) +
           " both; composition trie at word " + std::to_string(area.trieDistance) + " (" +
           std::to_string(kMaxTrieDistanceWords - area.trieDistance) + " words to spare)"},
  };
  finishHeader(object, ucd.version);
  return object;
}

} // namespace datac
