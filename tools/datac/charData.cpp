// tools/datac/charData.cpp: builds the character data object of the UTF-16 set:
// Latin-1 arrays, property and case tries, the case, combining-class and numeric
// pair tables, and the decomposition area with the composition trie behind it.
// Every limit of the layout (layout/charData.h) is checked and a broken one stops
// the build.
#include <algorithm>
#include <limits>
#include <map>

#include "datac.h"
#include "layout/charData.h"
#include "nls.h"

namespace datac {
namespace cd = layout::chardata;

namespace {

// ---- Values per code point ----------------------------------------------------------

// Property value: general category and width class. Surrogate code units have
// value 0 (the readers never look them up).
std::uint16_t propertyValue(const CodePointData &d, std::uint32_t cp) {
  if (layout::isSurrogate(cp)) return 0;
  return cd::propertyValue(d.category, d.widthClass);
}

// Case trie flags: cased letters by category, and word continuation on every
// letter, mark and number.
std::uint16_t caseFlags(const CodePointData &d, std::uint32_t cp) {
  if (layout::isSurrogate(cp)) return 0;
  using C = cd::Category;
  const C cat = d.category;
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

constexpr std::uint32_t kTableNodes = cd::kNodeTableBytes / cd::kNodeBytes;
constexpr std::uint32_t kLeafValues = cd::kLeafBytes / sizeof(std::uint16_t);

// Pages (high bytes) of the surrogate code units: the top byte of a packed key is a
// high-surrogate page, its byte 1 a low-surrogate page.
constexpr std::uint32_t kFirstHighPage = 0xD8, kLastHighPage = 0xDB;
constexpr std::uint32_t kFirstLowPage = 0xDC, kLastLowPage = 0xDF;
static_assert(layout::isHighSurrogate(kFirstHighPage << 8) && layout::isHighSurrogate(kLastHighPage << 8 | 0xFF));
static_assert(layout::isLowSurrogate(kFirstLowPage << 8) && layout::isLowSurrogate(kLastLowPage << 8 | 0xFF));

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
    Nodes root(kTableNodes);
    for (std::uint32_t page = 0; page < kTableNodes; ++page) {
      if (layout::isSurrogate(page << 8)) continue;
      root[page] = {leaf(page << 8), true};
    }
    for (std::uint32_t high = kFirstHighPage; high <= kLastHighPage; ++high) {
      Nodes second(kTableNodes);
      for (std::uint32_t low = 0; low < kTableNodes; ++low) second[low] = surrogateBlock((high << 8) | low);
      const bool uniform = std::all_of(second.begin(), second.end(), [&](const Node &n) {
        return n.leaf && n.offset == second[0].offset;
      });
      root[high] = uniform ? second[0] : Node{table(second), false};
    }
    for (std::uint32_t page = kFirstLowPage; page <= kLastLowPage; ++page) root[page] = {0, true};
    const std::vector<unsigned char> rootBytes = nodeBytes(root);
    std::copy(rootBytes.begin(), rootBytes.end(), bytes_.begin());
    return bytes_;
  }

  [[nodiscard]] std::size_t leafCount() const { return leaves_.size(); }
  [[nodiscard]] std::size_t tableCount() const { return tables_.size() + 1; }

private:
  struct Node {
    std::uint32_t offset = 0;
    bool leaf = true;
  };
  using Nodes = std::vector<Node>;
  using Leaf = std::array<std::uint16_t, kLeafValues>;

  // The offset of the leaf for the kLeafValues code points from first on.
  std::uint32_t leaf(std::uint32_t first) {
    Leaf l;
    std::copy_n(values_.begin() + first, kLeafValues, l.begin());
    if (std::all_of(l.begin(), l.end(), [](std::uint16_t v) { return v == 0; })) return 0;
    const auto found = leaves_.find(l);
    if (found != leaves_.end()) return found->second;
    const auto offset = static_cast<std::uint32_t>(bytes_.size());
    for (std::uint32_t i = 0; i < kLeafValues; ++i) store(bytes_, offset + i * sizeof(std::uint16_t), l[i]);
    leaves_.emplace(l, offset);
    return offset;
  }

  // The second-level node for high surrogate hs: 1024 code points, four leaves
  // selected by the high byte of the low surrogate (kFirstLowPage..kLastLowPage).
  Node surrogateBlock(std::uint32_t hs) {
    const std::uint32_t base = layout::packedToCodePoint(layout::joinPair(hs, kFirstLowPage << 8));
    Nodes third(kTableNodes);
    for (std::uint32_t page = kFirstLowPage; page <= kLastLowPage; ++page)
      third[page] = {leaf(base + (page - kFirstLowPage) * kLeafValues), true};
    bool uniform = true;
    for (std::uint32_t page = kFirstLowPage + 1; page <= kLastLowPage; ++page)
      uniform = uniform && third[page].offset == third[kFirstLowPage].offset;
    if (uniform) return third[kFirstLowPage];
    return {table(third), false};
  }

  // The bytes of a node table.
  static std::vector<unsigned char> nodeBytes(const Nodes &nodes) {
    std::vector<unsigned char> image(cd::kNodeTableBytes, 0);
    for (std::uint32_t i = 0; i < kTableNodes; ++i) {
      store(image, i * cd::kNodeBytes + cd::kNodeOffset, nodes[i].offset);
      store<std::uint8_t>(image, i * cd::kNodeBytes + cd::kNodeLeafFlag, nodes[i].leaf ? 1 : 0);
    }
    return image;
  }

  // The offset of a node table, stored once however many nodes lead to it.
  std::uint32_t table(const Nodes &nodes) {
    std::vector<unsigned char> image = nodeBytes(nodes);
    const auto found = tables_.find(image);
    if (found != tables_.end()) return found->second;
    const auto offset = static_cast<std::uint32_t>(bytes_.size());
    bytes_.insert(bytes_.end(), image.begin(), image.end());
    tables_.emplace(std::move(image), offset);
    return offset;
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
    store(bytes, i * cd::kPairEntryBytes + cd::kPairKey, table[i].first);
    store(bytes, i * cd::kPairEntryBytes + cd::kPairValue, table[i].second);
  }
  return bytes;
}

// ---- Decomposition area ----------------------------------------------------------------------

// Limits of the area's 16-bit words. An entry is a signed word: one decomposition
// is named by a non-negative pool index, both by the negated compatibility index
// (down to -32768). Pool indices, split + i for a canonical sequence among them,
// are computed in 16 bits. Block offsets are signed words, and D[0] is an
// unsigned distance.
constexpr std::int32_t kMaxEntryIndex = std::numeric_limits<std::int16_t>::max();
constexpr std::int32_t kMaxBothIndex = -std::int32_t{std::numeric_limits<std::int16_t>::min()};
constexpr std::uint32_t kMaxPoolIndex = std::numeric_limits<std::uint16_t>::max();
constexpr std::uint32_t kMaxBlockOffset = std::numeric_limits<std::int16_t>::max();
constexpr std::uint32_t kMaxTrieDistanceWords = std::numeric_limits<std::uint16_t>::max();

// Root entries D[1..256], one per page (the high byte of a BMP value, the top byte
// of a packed key).
constexpr std::uint32_t kRootEntries = cd::kDecompPoolPosition - cd::kDecompRoot;
static_assert(kRootEntries == 256 && cd::kDecompRegionSplit + 1 == cd::kDecompBlocks);

// Pool indices 0 and 1 of the compatibility region cannot be named by an entry for
// both decompositions (-0 is entry 0, -1 is kNoDecomposition): they stay unused.
constexpr std::uint32_t kUnnameableBothIndices = 2;
static_assert(cd::kNoDecomposition == -1);

// One character's full decompositions in UTF-16 units, empty where it has none.
struct Decomposition {
  std::uint32_t cp;
  std::vector<std::uint16_t> canonical, compatibility;
};

// The characters with decompositions by kind, each list in code point order.
struct Classified {
  std::vector<Decomposition> canonicalOnly;     // canonical, the same as the compatibility one
  std::vector<Decomposition> compatibilityOnly; // compatibility, no canonical one
  std::vector<Decomposition> both;              // a canonical and a different compatibility one
};

// The sequence pool and the entry each character's key gets.
struct Pool {
  std::vector<std::uint16_t> words;           // the compatibility region, then the canonical one
  std::uint32_t regionSplit = 0;              // the first pool index of the canonical region
  std::map<std::uint32_t, std::int16_t> entries; // packed key -> entry
};

// The index blocks that lead from a key to its entry.
struct IndexBlocks {
  std::array<std::int16_t, kRootEntries> root{}; // D[1..256]
  std::vector<std::int16_t> words;               // the distinct blocks, back to back
  std::size_t count = 0;
};

// Limits of the trie's 16-bit words: a final record's index is a cell value, so
// cells are numbered within 16 bits; N is a word too, and stays below
// kLowCellCheck so that no state can own a low-surrogate cell.
constexpr std::uint32_t kMaxTrieCells = std::numeric_limits<std::uint16_t>::max() + 1u;
constexpr std::uint32_t kLowCellCheck = std::numeric_limits<std::uint16_t>::max();
// The byte of a continuation state whose cell holds the low surrogate of the
// composite that continues there.
constexpr std::uint32_t kLowCellByte = 1;

// The composition trie's words and what the listing reports about it.
struct CompositionTrie {
  std::vector<std::uint16_t> words;
  std::uint32_t states = 0, finals = 0, continuations = 0, innerLimit = 0, cells = 0, longestKeyUnits = 0;
};

// The words of the decomposition area and what the listing reports about them.
struct DecompositionArea {
  std::vector<std::uint16_t> words;
  std::uint32_t blockWords = 0;
  std::uint32_t poolWords = 0;
  std::uint32_t regionSplit = 0;
  std::uint32_t trieDistance = 0;
  CompositionTrie trie;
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

// Classify: the full decompositions of every character outside the Hangul
// syllables and the surrogates, sorted by kind. Fails on a sequence longer than
// the layout allows or a decomposition below kFirstDecomposable.
Classified classifyDecompositions(const UnicodeData &ucd) {
  Classified kinds;
  for (std::uint32_t cp = 0; cp < layout::kCodePoints; ++cp) {
    if (layout::hangul::isSyllable(cp) || layout::isSurrogate(cp)) continue;
    const std::vector<std::uint32_t> canonical = fullDecomposition(ucd, cp, false);
    const std::vector<std::uint32_t> compatibility = fullDecomposition(ucd, cp, true);
    if (canonical.empty() && compatibility.empty()) continue;
    // The XML name classes test for a compatibility character only from U+00A0 on.
    if (cp < cd::kFirstDecomposable)
      fail(codePointName(cp) + ": a decomposition below " + codePointName(cd::kFirstDecomposable) +
           ", where the library never looks for one");
    Decomposition d{cp, sequenceUnits(canonical, cp, "canonical"), sequenceUnits(compatibility, cp, "compatibility")};
    if (canonical.empty())
      kinds.compatibilityOnly.push_back(std::move(d));
    else if (canonical == compatibility)
      kinds.canonicalOnly.push_back(std::move(d));
    else
      kinds.both.push_back(std::move(d));
  }
  return kinds;
}

// Lay out the pool: the first region holds compatibility sequences, the second
// (from the split T on) canonical ones. A character with both has its
// compatibility sequence at i and its canonical one at T + i, so those come first,
// each pair in a slot of the same index in both regions, wide enough for either.
// Other sequences are stored once however many characters share them. Fails when
// an entry, a pool index or the split does not fit its 16 bits.
Pool layOutPool(const Classified &kinds) {
  PoolRegion first, second;
  first.words.assign(kUnnameableBothIndices, 0);
  std::map<std::uint32_t, std::int32_t> entries; // packed key -> entry, before its range is checked
  std::vector<std::pair<std::uint32_t, const Decomposition *>> bothSlots;
  for (const Decomposition &d : kinds.both) {
    const auto at = static_cast<std::uint32_t>(first.words.size());
    first.put(at, d.compatibility);
    second.put(at, d.canonical);
    const std::size_t slotWords = 1 + std::max(d.compatibility.size(), d.canonical.size()); // count, then units
    first.words.resize(at + slotWords, 0);
    second.words.resize(at + slotWords, 0);
    bothSlots.emplace_back(at, &d);
  }
  for (const Decomposition &d : kinds.compatibilityOnly)
    entries[layout::packedKey(d.cp)] = static_cast<std::int32_t>(first.add(d.compatibility));
  const auto split = static_cast<std::uint32_t>(first.words.size());
  for (const Decomposition &d : kinds.canonicalOnly)
    entries[layout::packedKey(d.cp)] = static_cast<std::int32_t>(split + second.add(d.canonical));
  for (const auto &[at, d] : bothSlots) {
    if (at > static_cast<std::uint32_t>(kMaxBothIndex) || split + at > kMaxPoolIndex)
      fail(codePointName(d->cp) + ": pool index " + std::to_string(at) + " (canonical at " + std::to_string(split + at) +
           ") does not fit the 16-bit pool indices of an entry for both decompositions");
    entries[layout::packedKey(d->cp)] = -static_cast<std::int32_t>(at);
  }
  for (const auto &[key, e] : entries)
    if (e > kMaxEntryIndex)
      fail("pool index " + std::to_string(e) + " of key " + std::to_string(key) +
           " does not fit a signed 16-bit decomposition entry (limit " + std::to_string(kMaxEntryIndex) + ")");
  if (split > kMaxPoolIndex) fail("pool region split " + std::to_string(split) + " does not fit 16 bits");

  Pool pool;
  pool.words = first.words;
  pool.words.insert(pool.words.end(), second.words.begin(), second.words.end());
  pool.regionSplit = split;
  for (const auto &[key, e] : entries) pool.entries.emplace(key, static_cast<std::int16_t>(e));
  return pool;
}

// Build the index blocks: one per BMP page with entries, and for supplementary
// keys one per distinct byte prefix at each of the three levels below the root.
// Identical blocks are stored once. Fails when a block offset does not fit a
// signed word.
IndexBlocks buildIndexBlocks(const std::map<std::uint32_t, std::int16_t> &entries) {
  using Block = std::vector<std::int16_t>;
  IndexBlocks result;
  result.root.fill(cd::kNoDecomposition);
  std::map<Block, std::uint32_t> blockIndex;
  // The word offset (from D[259]) of block, adding it when it is new.
  auto addBlock = [&](const Block &block) -> std::int16_t {
    auto found = blockIndex.find(block);
    std::uint32_t offset;
    if (found != blockIndex.end()) {
      offset = found->second;
    } else {
      offset = static_cast<std::uint32_t>(result.count) * cd::kDecompBlockEntries;
      if (offset > kMaxBlockOffset)
        fail("decomposition index blocks exceed the signed 16-bit block offsets (block at word " + std::to_string(offset) +
             ", limit " + std::to_string(kMaxBlockOffset) + ")");
      result.words.insert(result.words.end(), block.begin(), block.end());
      ++result.count;
      blockIndex.emplace(block, offset);
    }
    return static_cast<std::int16_t>(offset);
  };
  auto blank = [] { return Block(cd::kDecompBlockEntries, cd::kNoDecomposition); };

  // The bottom blocks, indexed by the low byte of the key: BMP ones by page, and
  // supplementary ones by the key's upper three bytes.
  std::map<std::uint32_t, Block> bmpPages;
  std::map<std::uint32_t, Block> level; // key prefix -> block
  for (const auto &[key, e] : entries) {
    const std::uint32_t byte0 = key & 0xFF;
    if (key <= 0xFFFF)
      bmpPages.try_emplace(key >> 8, blank()).first->second[byte0] = e;
    else
      level.try_emplace(key >> 8, blank()).first->second[byte0] = e;
  }
  for (const auto &[page, block] : bmpPages) {
    if (layout::isSurrogate(page << 8)) fail("decomposition entry in a surrogate page");
    result.root[page] = addBlock(block);
  }
  // Bytes 1 and 2 of a supplementary key, each level one byte shorter in prefix;
  // what remains is the key's top byte, its root entry.
  for (int depth = 0; depth < 2; ++depth) {
    std::map<std::uint32_t, Block> upper;
    for (const auto &[prefix, block] : level)
      upper.try_emplace(prefix >> 8, blank()).first->second[prefix & 0xFF] = addBlock(block);
    level = std::move(upper);
  }
  for (const auto &[prefix, block] : level) result.root[prefix] = addBlock(block);
  return result;
}

// ---- Composition trie ------------------------------------------------------------------------

// A composite canonical composition can produce, and its key: the full canonical
// decomposition in canonical order.
struct Composite {
  std::uint32_t cp;
  std::vector<std::uint32_t> key;
};

bool hasCanonicalMapping(const CodePointData &d) { return !d.mapping.empty() && !d.compatibilityMapping; }

// Whether canonical composition produces cp: a primary composite, a pair (L, C)
// not excluded, L without canonical decomposition or producible itself. Hangul
// syllables are composed by arithmetic and left out, as composites and as L.
bool producible(const UnicodeData &ucd, std::uint32_t cp, std::vector<std::int8_t> &known) {
  if (known[cp] >= 0) return known[cp] != 0;
  const CodePointData &d = ucd.points[cp];
  bool result = !layout::hangul::isSyllable(cp) && hasCanonicalMapping(d) && d.mapping.size() == 2 &&
                !fullCompositionExclusion(ucd, cp);
  if (result) {
    const std::uint32_t first = d.mapping.front();
    if (layout::hangul::isSyllable(first))
      result = false;
    else if (hasCanonicalMapping(ucd.points[first]))
      result = producible(ucd, first, known);
  }
  known[cp] = result ? 1 : 0;
  return result;
}

// Canonical order: each run of non-starters stably sorted by combining class.
void canonicalOrder(const UnicodeData &ucd, std::vector<std::uint32_t> &cps) {
  auto ccc = [&](std::uint32_t c) { return ucd.points[c].combiningClass; };
  for (auto run = cps.begin(); run != cps.end();) {
    if (ccc(*run) == 0) {
      ++run;
      continue;
    }
    const auto end = std::find_if(run, cps.end(), [&](std::uint32_t c) { return ccc(c) == 0; });
    std::stable_sort(run, end, [&](std::uint32_t a, std::uint32_t b) { return ccc(a) < ccc(b); });
    run = end;
  }
}

std::string keyText(const std::vector<std::uint32_t> &key, std::size_t chars) {
  std::string text;
  for (std::size_t i = 0; i < chars; ++i) text += (i == 0 ? "" : " ") + codePointName(key[i]);
  return text;
}

// Every producible composite with its key, in code point order. Fails when two
// composites share a key, or when a key's first k characters (1 <= k < its
// length) are neither a single starter without decomposition (k = 1) nor another
// composite's key: the library composes one character at a time and reaches a
// longer key only through the composite of each shorter one.
std::vector<Composite> producibleComposites(const UnicodeData &ucd) {
  std::vector<std::int8_t> known(layout::kCodePoints, -1);
  std::vector<Composite> composites;
  std::map<std::vector<std::uint32_t>, std::uint32_t> byKey;
  for (std::uint32_t cp = 0; cp < layout::kCodePoints; ++cp) {
    if (!producible(ucd, cp, known)) continue;
    std::vector<std::uint32_t> key = fullDecomposition(ucd, cp, false);
    canonicalOrder(ucd, key);
    const auto [at, added] = byKey.emplace(key, cp);
    if (!added) fail(codePointName(cp) + " and " + codePointName(at->second) + " compose from the same sequence");
    composites.push_back({cp, std::move(key)});
  }
  for (const Composite &c : composites) {
    const CodePointData &first = ucd.points[c.key.front()];
    if (first.combiningClass != 0 || hasCanonicalMapping(first) || layout::hangul::isSyllable(c.key.front()))
      fail(codePointName(c.cp) + ": its canonical decomposition begins with " + codePointName(c.key.front()) +
           ", not a starter without decomposition");
    for (std::size_t k = 1; k < c.key.size(); ++k)
      if (c.key[k] < cd::kFirstFollowingUnit)
        fail(codePointName(c.cp) + ": its canonical decomposition continues with " + codePointName(c.key[k]) +
             ", below " + codePointName(cd::kFirstFollowingUnit) + ", which composition copies without a walk");
    for (std::size_t chars = 2; chars < c.key.size(); ++chars) {
      if (byKey.count(std::vector<std::uint32_t>(c.key.begin(), c.key.begin() + static_cast<std::ptrdiff_t>(chars))) == 0)
        fail(codePointName(c.cp) + ": the first " + std::to_string(chars) + " characters of its canonical decomposition (" +
             keyText(c.key, chars) + ") are no composite's key, so composing one character at a time cannot reach it");
    }
    // The key is L's key (or L) and then C: composition reaches X from L on C, and
    // canonical order must not move C in among L's marks, where the pair would no
    // longer be what composes.
    const std::vector<std::uint32_t> &pair = ucd.points[c.cp].mapping;
    std::vector<std::uint32_t> joined = fullDecomposition(ucd, pair[0], false);
    if (joined.empty()) joined.push_back(pair[0]);
    joined.push_back(pair[1]);
    if (joined != c.key)
      fail(codePointName(c.cp) + ": its canonical decomposition in canonical order (" + keyText(c.key, c.key.size()) +
           ") is not that of " + codePointName(pair[0]) + " followed by " + codePointName(pair[1]) +
           ", so composing one character at a time does not produce it");
  }
  return composites;
}

// A node of the byte trie of all keys: a key prefix. A node with children is an
// inner state; a node where a key ends is a final record.
struct KeyNode {
  std::map<std::uint8_t, std::uint32_t> children; // byte -> node index
  const Composite *composite = nullptr;
  std::uint32_t state = 0;  // the state's first cell, when the node has children
  std::uint32_t record = 0; // the final record's cell, when a key ends here
};

// Builds the trie over the producible composites, in the double-array layout of
// layout/charData.h. States are placed first fit, each where every cell it needs
// (one per transition, and for a continuation state of a supplementary composite
// the low-surrogate cell) is free, so that a state's 256 cells hold only its own
// transitions and cells of other states, checked by those. Final records follow
// every state's cells: N is the first of them, and no state's cells include a
// final record or the low-surrogate cell after one. Fails on any limit of the
// 16-bit words.
CompositionTrie compositionTrie(const UnicodeData &ucd) {
  const std::vector<Composite> composites = producibleComposites(ucd);
  std::vector<KeyNode> nodes(1);
  CompositionTrie result;
  for (const Composite &c : composites) {
    std::vector<std::uint16_t> units;
    for (std::uint32_t cp : c.key) appendUtf16(units, cp);
    result.longestKeyUnits = std::max(result.longestKeyUnits, static_cast<std::uint32_t>(units.size()));
    std::uint32_t node = 0;
    for (std::uint16_t unit : units)
      for (std::uint8_t byte : {static_cast<std::uint8_t>(unit >> 8), static_cast<std::uint8_t>(unit & 0xFF)}) {
        const auto found = nodes[node].children.find(byte);
        if (found != nodes[node].children.end()) {
          node = found->second;
          continue;
        }
        const auto next = static_cast<std::uint32_t>(nodes.size());
        nodes[node].children.emplace(byte, next);
        nodes.emplace_back();
        node = next;
      }
    // Keys are whole characters, so a record is reached on the low byte of a unit
    // that is no high surrogate; the readers and the load-time check rely on it.
    if (units.empty() || layout::isHighSurrogate(units.back()))
      fail(codePointName(c.cp) + ": its key does not end on a character boundary");
    nodes[node].composite = &c;
  }

  // Cells of the states, first fit in breadth-first order from the root.
  std::vector<bool> used;
  std::vector<bool> isBase;
  auto cellFree = [&](std::uint32_t cell) { return cell >= used.size() || !used[cell]; };
  auto take = [&](std::uint32_t cell) {
    if (cell >= used.size()) used.resize(cell + 1, false);
    used[cell] = true;
  };
  std::uint32_t innerLimit = cd::kStateCells;
  std::uint32_t firstFree = 1;
  std::vector<std::uint32_t> order{0};
  for (std::size_t i = 0; i < order.size(); ++i) {
    KeyNode &n = nodes[order[i]];
    for (const auto &[byte, child] : n.children)
      if (!nodes[child].children.empty()) order.push_back(child);
    if (n.children.empty()) continue;
    const bool lowCell = n.composite != nullptr && n.composite->cp > 0xFFFF;
    if (lowCell && n.children.count(kLowCellByte) != 0)
      fail(codePointName(n.composite->cp) + ": a longer composite continues its key on byte 0x01, the cell that holds " +
           "its low surrogate");
    std::uint32_t base = 0;
    if (order[i] != 0) {
      // Every cell below firstFree is taken, so the lowest transition lands at or above it.
      while (!cellFree(firstFree)) ++firstFree;
      const std::uint32_t lowest = lowCell ? std::min<std::uint32_t>(kLowCellByte, n.children.begin()->first)
                                           : n.children.begin()->first;
      for (base = firstFree > lowest + 1 ? firstFree - lowest : 1;; ++base) {
        if (base < isBase.size() && isBase[base]) continue;
        bool fits = !lowCell || cellFree(base + kLowCellByte);
        for (auto it = n.children.begin(); fits && it != n.children.end(); ++it) fits = cellFree(base + it->first);
        if (fits) break;
      }
    }
    n.state = base;
    if (base >= isBase.size()) isBase.resize(base + 1, false);
    isBase[base] = true;
    for (const auto &[byte, child] : n.children) take(base + byte);
    if (lowCell) take(base + kLowCellByte);
    innerLimit = std::max(innerLimit, base + cd::kStateCells);
    ++result.states;
  }
  if (innerLimit > kLowCellCheck)
    fail("composition trie: N = " + std::to_string(innerLimit) + " does not fit below " + std::to_string(kLowCellCheck) +
         ", the check of a low-surrogate cell");

  // Final records from N on, each followed by its low-surrogate cell when the
  // composite is supplementary and has no continuation.
  std::uint32_t cellCount = innerLimit;
  for (KeyNode &n : nodes) {
    if (n.composite == nullptr) continue;
    n.record = cellCount++;
    if (n.composite->cp > 0xFFFF && n.children.empty()) ++cellCount;
    ++result.finals;
    if (!n.children.empty()) ++result.continuations;
  }
  // The load-time check reads the cell after every final record.
  for (const KeyNode &n : nodes)
    if (n.composite != nullptr) cellCount = std::max(cellCount, n.record + 2);
  if (cellCount > kMaxTrieCells)
    fail("composition trie needs " + std::to_string(cellCount) + " cells; 16-bit cell numbers reach " +
         std::to_string(kMaxTrieCells));

  std::vector<std::uint16_t> &w = result.words;
  w.assign(cd::kTrieCells + std::size_t{cellCount} * cd::kCellWords, 0);
  auto setCell = [&](std::uint32_t cell, std::uint32_t value, std::uint32_t check) {
    w[cd::kTrieCells + cell * cd::kCellWords + cd::kCellValue] = static_cast<std::uint16_t>(value);
    w[cd::kTrieCells + cell * cd::kCellWords + cd::kCellCheck] = static_cast<std::uint16_t>(check);
  };
  w[cd::kTrieInnerLimit] = static_cast<std::uint16_t>(innerLimit);
  for (const KeyNode &n : nodes) {
    for (const auto &[byte, child] : n.children) {
      const KeyNode &c = nodes[child];
      setCell(n.state + byte, c.composite != nullptr ? c.record : c.state, n.state);
    }
    if (n.composite == nullptr) continue;
    std::vector<std::uint16_t> units;
    appendUtf16(units, n.composite->cp);
    const std::uint32_t continuation = n.children.empty() ? 0 : n.state;
    setCell(n.record, units.front(), continuation);
    if (units.size() == 2) setCell((continuation != 0 ? continuation : n.record) + 1, units.back(), kLowCellCheck);
  }
  result.innerLimit = innerLimit;
  result.cells = cellCount;
  return result;
}

// Assemble the area: the header words D[0..258], the index blocks, the pool, then
// the composition trie. Fails when the trie lies beyond the reach of D[0].
DecompositionArea assembleArea(const Classified &kinds, const Pool &pool, const IndexBlocks &blocks,
                               CompositionTrie trie) {
  DecompositionArea area;
  area.blocks = blocks.count;
  area.blockWords = static_cast<std::uint32_t>(blocks.words.size());
  area.regionSplit = pool.regionSplit;
  area.poolWords = static_cast<std::uint32_t>(pool.words.size());
  area.canonicalOnly = kinds.canonicalOnly.size();
  area.compatibilityOnly = kinds.compatibilityOnly.size();
  area.both = kinds.both.size();

  std::vector<std::uint16_t> &w = area.words;
  w.assign(cd::kDecompBlocks, 0);
  for (std::uint32_t page = 0; page < kRootEntries; ++page)
    w[cd::kDecompRoot + page] = static_cast<std::uint16_t>(blocks.root[page]);
  w[cd::kDecompPoolPosition] = static_cast<std::uint16_t>(area.blockWords);
  w[cd::kDecompRegionSplit] = static_cast<std::uint16_t>(pool.regionSplit);
  for (std::int16_t v : blocks.words) w.push_back(static_cast<std::uint16_t>(v));
  w.insert(w.end(), pool.words.begin(), pool.words.end());
  area.trieDistance = static_cast<std::uint32_t>(w.size());
  if (area.trieDistance > kMaxTrieDistanceWords)
    fail("decomposition area needs " + std::to_string(area.trieDistance) +
         " words before the composition trie; D[0] reaches at most " + std::to_string(kMaxTrieDistanceWords));
  w[cd::kDecompTrieDistance] = static_cast<std::uint16_t>(area.trieDistance);
  w.insert(w.end(), trie.words.begin(), trie.words.end());
  area.trie = std::move(trie);
  return area;
}

DecompositionArea buildDecompositionArea(const UnicodeData &ucd) {
  const Classified kinds = classifyDecompositions(ucd);
  const Pool pool = layOutPool(kinds);
  const IndexBlocks blocks = buildIndexBlocks(pool.entries);
  return assembleArea(kinds, pool, blocks, compositionTrie(ucd));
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

  std::vector<std::uint16_t> properties(layout::kCodePoints), flags(layout::kCodePoints);
  PairTable upper, lower, title, combining, numeric;
  for (std::uint32_t cp = 0; cp < layout::kCodePoints; ++cp) {
    const CodePointData &d = ucd.points[cp];
    properties[cp] = propertyValue(d, cp);
    flags[cp] = caseFlags(d, cp);
    const std::uint32_t key = layout::packedKey(cp);
    if (d.upper != 0 && d.upper != cp) upper.emplace_back(key, layout::packedKey(d.upper));
    if (d.lower != 0 && d.lower != cp) lower.emplace_back(key, layout::packedKey(d.lower));
    if (d.title != 0 && d.title != cp) title.emplace_back(key, layout::packedKey(d.title));
    if (d.combiningClass != 0) combining.emplace_back(key, d.combiningClass);
    if (d.hasNumericValue) numeric.emplace_back(key, static_cast<std::uint32_t>(d.numericValue));
  }
  finishPairTable(upper, "upper-case");
  finishPairTable(lower, "lower-case");
  finishPairTable(title, "title-case");
  finishPairTable(combining, "combining-class");
  finishPairTable(numeric, "numeric-value");

  // The four Latin-1 arrays: one entry for each of U+0000..U+00FF.
  constexpr std::uint32_t kLatin1 = cd::kPropertiesLatin1.kCount;
  static_assert(cd::kCaseTrieLatin1.kCount == kLatin1 && cd::kUpperLatin1.kCount == kLatin1 &&
                cd::kLowerLatin1.kCount == kLatin1);
  for (std::uint32_t c = 0; c < kLatin1; ++c) {
    const CodePointData &d = ucd.points[c];
    store(image, cd::kCaseTrieLatin1, c, flags[c]);
    store(image, cd::kPropertiesLatin1, c, properties[c]);
    if (d.upper > 0xFFFF || d.lower > 0xFFFF) fail(codePointName(c) + ": Latin-1 case mapping beyond the BMP");
    // The case-insensitive character search lets units below U+0080 other than
    // A-Z and a-z pass unexamined, so only those may change case there.
    const std::uint32_t upperOf = d.upper != 0 ? d.upper : c, lowerOf = d.lower != 0 ? d.lower : c;
    const bool asciiLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (c < 0x80 && (upperOf >= 0x80 || lowerOf >= 0x80 || (!asciiLetter && (upperOf != c || lowerOf != c))))
      fail(codePointName(c) + ": a case mapping below U+0080 other than between A-Z and a-z");
    store(image, cd::kUpperLatin1, c, d.upper != 0 ? d.upper : c);
    store(image, cd::kLowerLatin1, c, d.lower != 0 ? d.lower : c);
  }

  // Data area: each table at a 4-byte boundary, its offset recorded in the header.
  std::vector<unsigned char> data;
  auto place = [&](layout::Field<std::uint32_t> offsetField, const std::vector<unsigned char> &bytes) {
    const std::uint32_t offset = align4(static_cast<std::uint32_t>(data.size()));
    data.resize(offset, 0);
    data.insert(data.end(), bytes.begin(), bytes.end());
    store(image, offsetField, offset);
    return offset;
  };
  // The end offset of a bounded pair table placed at start.
  auto pairsEnd = [](std::uint32_t start, const PairTable &table) {
    return start + static_cast<std::uint32_t>(table.size() * cd::kPairEntryBytes);
  };

  TrieBuilder propertyTrie(properties);
  const std::vector<unsigned char> propertyBytes = propertyTrie.build();
  place(cd::kPropertyTrie.offset, propertyBytes);
  store(image, cd::kPropertyTrie.bytes, propertyBytes.size());
  TrieBuilder caseTrie(flags);
  const std::vector<unsigned char> caseBytes = caseTrie.build();
  place(cd::kCaseTrie.offset, caseBytes);
  store(image, cd::kCaseTrie.bytes, caseBytes.size());

  // The counts fit their fields: finishPairTable bounds every table by kMaxPairEntries.
  static_assert(cd::kMaxPairEntries <= std::numeric_limits<std::uint16_t>::max());
  place(cd::kUpperPairs.offset, pairBytes(upper));
  store(image, cd::kUpperPairs.count, upper.size());
  place(cd::kLowerPairs.offset, pairBytes(lower));
  store(image, cd::kLowerPairs.count, lower.size());
  place(cd::kTitlePairs.offset, pairBytes(title));
  store(image, cd::kTitlePairs.count, title.size());
  const std::uint32_t combiningStart = place(cd::kCombiningPairs.start, pairBytes(combining));
  store(image, cd::kCombiningPairs.end, pairsEnd(combiningStart, combining));
  const std::uint32_t numericStart = place(cd::kNumericPairs.start, pairBytes(numeric));
  store(image, cd::kNumericPairs.end, pairsEnd(numericStart, numeric));

  const DecompositionArea area = buildDecompositionArea(ucd);
  std::vector<unsigned char> areaBytes;
  for (std::size_t i = 0; i < area.words.size(); ++i) store(areaBytes, i * sizeof(std::uint16_t), area.words[i]);
  place(cd::kDecompositionOffset, areaBytes);
  store(image, cd::kDecompositionWords, area.words.size());

  data.resize(align4(static_cast<std::uint32_t>(data.size())), 0);
  image.insert(image.end(), data.begin(), data.end());
  store(image, cd::kDataAreaBytes, data.size());

  store(image, cd::kCharsetId, charset.id);
  store(image, cd::kCharsetFlags, cd::kFlagUtf16BigEndian);
  store(image, cd::kMaxCharWidth, 4); // a surrogate pair

  auto pairs = [](const char *name, const PairTable &t) {
    return TableSize{name, static_cast<std::uint32_t>(t.size() * cd::kPairEntryBytes), std::to_string(t.size()) + " entries"};
  };
  auto trie = [](const char *name, const std::vector<unsigned char> &bytes, const TrieBuilder &t) {
    return TableSize{name, static_cast<std::uint32_t>(bytes.size()),
                     std::to_string(t.tableCount()) + " node tables, " + std::to_string(t.leafCount()) + " leaves"};
  };
  object.tables = {
      trie("property trie", propertyBytes, propertyTrie),
      trie("case trie", caseBytes, caseTrie),
      pairs("upper-case pairs", upper),
      pairs("lower-case pairs", lower),
      pairs("title-case pairs", title),
      pairs("combining-class pairs", combining),
      pairs("numeric-value pairs", numeric),
      {"decomposition area", static_cast<std::uint32_t>(area.words.size() * sizeof(std::uint16_t)),
       std::to_string(area.blocks) + " index blocks, pool " + std::to_string(area.poolWords) + " words (split " +
           std::to_string(area.regionSplit) + "), " + std::to_string(area.canonicalOnly) + " canonical, " +
           std::to_string(area.compatibilityOnly) + " compatibility, " + std::to_string(area.both) +
           " both; composition trie at word " + std::to_string(area.trieDistance) + " (" +
           std::to_string(kMaxTrieDistanceWords - area.trieDistance) + " words to spare)"},
      {"composition trie", static_cast<std::uint32_t>(area.trie.words.size() * sizeof(std::uint16_t)),
       std::to_string(area.trie.states) + " states, " + std::to_string(area.trie.finals) + " final records (" +
           std::to_string(area.trie.continuations) + " continued), N = " + std::to_string(area.trie.innerLimit) + ", " +
           std::to_string(area.trie.cells) + " cells (" + std::to_string(kMaxTrieCells - area.trie.cells) +
           " to spare), longest key " + std::to_string(area.trie.longestKeyUnits) + " units"},
  };
  finishHeader(object, ucd.version);
  return object;
}

} // namespace datac
