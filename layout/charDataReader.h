// layout/charDataReader.h: the in-place readers of the character data object:
// value tries, pair tables, decomposition entries decoded into their sequences,
// and the step of the composition trie. lxu reads through them on every call and
// the NLS core's load-time check walks the same nodes with the same decoders,
// adding bounds; the readers themselves check nothing, since a loaded object has
// passed that check.
#ifndef LAYOUT_CHAR_DATA_READER_H
#define LAYOUT_CHAR_DATA_READER_H

#include <cstdint>

#include "layout/charData.h"

namespace layout::chardata {

// The table at the data-area offset held in offsetField.
[[nodiscard]] inline const unsigned char *table(const unsigned char *object, Field<std::uint32_t> offsetField) noexcept {
  return object + kDataArea + load(object, offsetField);
}

// ---- Value tries ----------------------------------------------------------------

struct TrieNode {
  std::uint32_t offset; // from the start of the trie
  bool leaf;
};

// Node index of the node table at nodeTable.
[[nodiscard]] inline TrieNode trieNode(const unsigned char *nodeTable, std::uint32_t index) noexcept {
  const unsigned char *node = nodeTable + index * kNodeBytes;
  return {load<std::uint32_t>(node, kNodeOffset), node[kNodeLeafFlag] != 0};
}

// Value index of the leaf at leafOffset of trie; an absent leaf (offset 0) holds 0
// for all its characters.
[[nodiscard]] inline std::uint16_t leafValue(const unsigned char *trie, std::uint32_t leafOffset,
                                             std::uint32_t index) noexcept {
  if (leafOffset == 0) return 0;
  return load<std::uint16_t>(trie, leafOffset + index * 2);
}

// The node that holds the leaf of a packed supplementary key: root node k >> 24,
// then bits 16-23 and 8-15 of k while the node leads to a further table.
[[nodiscard]] inline TrieNode supplementaryLeafNode(const unsigned char *trie, std::uint32_t key) noexcept {
  TrieNode node = trieNode(trie, key >> 24);
  if (!node.leaf) {
    node = trieNode(trie + node.offset, (key >> 16) & 0xFF);
    if (!node.leaf) node = trieNode(trie + node.offset, (key >> 8) & 0xFF);
  }
  return node;
}

// The value of key (a BMP value or a packed pair) in a value trie. A surrogate
// code unit has value 0.
[[nodiscard]] inline std::uint16_t trieValue(const unsigned char *object, const ValueTrie &valueTrie,
                                             std::uint32_t key) noexcept {
  if (key <= 0xFFFF) {
    if (key < 0x100) return load(object, valueTrie.latin1, key);
    if (isSurrogate(key)) return 0;
    const unsigned char *trie = table(object, valueTrie.offset);
    return leafValue(trie, trieNode(trie, key >> 8).offset, key & 0xFF);
  }
  const unsigned char *trie = table(object, valueTrie.offset);
  return leafValue(trie, supplementaryLeafNode(trie, key).offset, key & 0xFF);
}

// The 16-bit property value (category in bits 0-5, width class in bits 6-7).
[[nodiscard]] inline std::uint16_t propertyValue(const unsigned char *object, std::uint32_t key) noexcept {
  return trieValue(object, kPropertyTrie, key);
}

// The case trie flags (cased letter, word continuation).
[[nodiscard]] inline std::uint16_t caseFlags(const unsigned char *object, std::uint32_t key) noexcept {
  return trieValue(object, kCaseTrie, key);
}

// ---- Pair tables -------------------------------------------------------------------

// The entries of a pair table and the index of its last entry (-1 when empty).
struct PairTable {
  const unsigned char *entries;
  std::int32_t last;

  [[nodiscard]] std::uint32_t key(std::uint32_t index) const noexcept {
    return load<std::uint32_t>(entries, index * kPairEntryBytes + kPairKey);
  }
  [[nodiscard]] std::uint32_t value(std::uint32_t index) const noexcept {
    return load<std::uint32_t>(entries, index * kPairEntryBytes + kPairValue);
  }

  // Binary search with lo = 0, hi = last, mid = (lo + hi) >> 1, keys compared as
  // unsigned numbers, stopping at the first entry whose key equals key. Returns
  // whether it was found and leaves its value in value.
  [[nodiscard]] bool find(std::uint32_t sought, std::uint32_t &found) const noexcept {
    std::int32_t lo = 0;
    std::int32_t hi = last;
    while (lo <= hi) {
      const std::int32_t mid = (lo + hi) >> 1;
      const std::uint32_t entryKey = key(static_cast<std::uint32_t>(mid));
      if (entryKey == sought) {
        found = value(static_cast<std::uint32_t>(mid));
        return true;
      }
      if (entryKey < sought)
        lo = mid + 1;
      else
        hi = mid - 1;
    }
    return false;
  }
};

// A table sized by its count field (the case tables).
[[nodiscard]] inline PairTable pairTable(const unsigned char *object, const CountedPairs &pairs) noexcept {
  return {table(object, pairs.offset), static_cast<std::int32_t>(load(object, pairs.count)) - 1};
}

// A table bounded by start and end offsets (combining class, numeric value). The
// last index is count - 1 taken as a signed 16-bit number.
[[nodiscard]] inline PairTable pairTable(const unsigned char *object, const BoundedPairs &pairs) noexcept {
  const std::uint32_t start = load(object, pairs.start);
  const std::uint32_t count = (load(object, pairs.end) - start) / kPairEntryBytes;
  return {object + kDataArea + start, static_cast<std::int16_t>(count - 1)};
}

// ---- Decomposition area ---------------------------------------------------------------

// The pool indices an entry e names, given the region split: -1 where the entry
// names no sequence of that kind. A character whose two decompositions are the
// same has it stored once, in the canonical region, and both indices name it.
struct PoolIndices {
  std::int32_t compatibility = -1;
  std::int32_t canonical = -1;
};
[[nodiscard]] constexpr PoolIndices decodeEntry(std::int16_t e, std::uint16_t regionSplit) noexcept {
  if (e >= 0) {
    if (static_cast<std::uint16_t>(e) < regionSplit) return {e, -1};
    return {e, e};
  }
  if (e == kNoDecomposition) return {};
  // Compatibility at -e, canonical at -e + T, both computed in 16 bits.
  const auto compatibility = static_cast<std::uint16_t>(-e);
  return {compatibility, static_cast<std::uint16_t>(compatibility + regionSplit)};
}
static_assert(decodeEntry(-1, 100).compatibility == -1 && decodeEntry(-1, 100).canonical == -1);
static_assert(decodeEntry(7, 100).compatibility == 7 && decodeEntry(7, 100).canonical == -1);
static_assert(decodeEntry(107, 100).compatibility == 107 && decodeEntry(107, 100).canonical == 107);
static_assert(decodeEntry(-7, 100).compatibility == 7 && decodeEntry(-7, 100).canonical == 107);

// A pool sequence: its length in UTF-16 units and where its first unit lies; no
// units at all when absent.
struct Sequence {
  const unsigned char *first = nullptr;
  std::uint32_t units = 0;

  [[nodiscard]] bool present() const noexcept { return first != nullptr; }
  [[nodiscard]] std::uint16_t unit(std::uint32_t index) const noexcept {
    return load<std::uint16_t>(first, index * 2);
  }
};

// The decompositions of one character.
struct Entry {
  Sequence compatibility; // the full compatibility decomposition
  Sequence canonical;     // the full canonical decomposition

  [[nodiscard]] bool none() const noexcept { return !compatibility.present() && !canonical.present(); }
  // A compatibility decomposition and no canonical one.
  [[nodiscard]] bool compatibilityOnly() const noexcept { return compatibility.present() && !canonical.present(); }
};

class CompositionTrie;

// The decomposition area as an array of 16-bit words.
class DecompositionArea {
public:
  explicit DecompositionArea(const unsigned char *object) noexcept : words_(table(object, kDecompositionOffset)) {}

  // An area given by its first word, as the load-time check holds it.
  [[nodiscard]] static DecompositionArea atWords(const unsigned char *words) noexcept {
    return DecompositionArea(words, 0);
  }

  [[nodiscard]] std::int16_t word(std::uint32_t index) const noexcept { return load<std::int16_t>(words_, index * 2); }
  [[nodiscard]] std::uint16_t regionSplit() const noexcept { return static_cast<std::uint16_t>(word(kDecompRegionSplit)); }
  [[nodiscard]] std::int16_t poolPosition() const noexcept { return word(kDecompPoolPosition); }
  [[nodiscard]] std::uint16_t trieDistance() const noexcept { return static_cast<std::uint16_t>(word(kDecompTrieDistance)); }

  // The root entry of a page (negative: no decompositions in it).
  [[nodiscard]] std::int16_t rootEntry(std::uint32_t page) const noexcept { return word(kDecompRoot + page); }

  // Entry index of the index block at block (a negative block: none).
  [[nodiscard]] std::int16_t blockEntry(std::int16_t block, std::uint32_t index) const noexcept {
    if (block < 0) return kNoDecomposition;
    return word(kDecompBlocks + static_cast<std::uint32_t>(block) + index);
  }

  // The raw entry of a BMP value or a packed key: -1 when the character has none.
  [[nodiscard]] std::int16_t entry(std::uint32_t key) const noexcept {
    if (key <= 0xFFFF) return blockEntry(rootEntry(key >> 8), key & 0xFF);
    const std::int16_t root = rootEntry(key >> 24);
    // A packed key's high byte names a high-surrogate page; when that page has no
    // entries, the page of its low surrogate (0xDC..0xDF), negative too, is asked.
    if (root < 0) return blockEntry(rootEntry((key >> 8) & 0xFF), key & 0xFF);
    const std::int16_t second = blockEntry(root, (key >> 16) & 0xFF);
    const std::int16_t third = blockEntry(second, (key >> 8) & 0xFF);
    return blockEntry(third, key & 0xFF);
  }

  // The word index of pool index poolIndex.
  [[nodiscard]] std::uint32_t poolWord(std::uint32_t poolIndex) const noexcept {
    return kDecompBlocks + static_cast<std::uint32_t>(poolPosition()) + poolIndex;
  }

  // The pool sequence at poolIndex.
  [[nodiscard]] Sequence sequence(std::uint32_t poolIndex) const noexcept {
    const std::uint32_t at = poolWord(poolIndex);
    return {words_ + (at + 1) * 2, static_cast<std::uint16_t>(word(at))};
  }

  // The decompositions of a BMP value or a packed key.
  [[nodiscard]] Entry lookup(std::uint32_t key) const noexcept {
    const PoolIndices at = decodeEntry(entry(key), regionSplit());
    Entry result;
    if (at.compatibility >= 0) result.compatibility = sequence(static_cast<std::uint32_t>(at.compatibility));
    if (at.canonical >= 0) result.canonical = sequence(static_cast<std::uint32_t>(at.canonical));
    return result;
  }

  [[nodiscard]] CompositionTrie compositionTrie() const noexcept;

private:
  DecompositionArea(const unsigned char *words, int) noexcept : words_(words) {}

  const unsigned char *words_;
};

// ---- Composition trie -----------------------------------------------------------------

class CompositionTrie {
public:
  explicit CompositionTrie(const unsigned char *words) noexcept : words_(words) {}

  // N: values below it are inner states, from it on final records.
  [[nodiscard]] std::uint16_t innerLimit() const noexcept { return word(kTrieInnerLimit); }
  [[nodiscard]] std::uint16_t value(std::uint32_t cell) const noexcept {
    return word(kTrieCells + cell * kCellWords + kCellValue);
  }
  [[nodiscard]] std::uint16_t check(std::uint32_t cell) const noexcept {
    return word(kTrieCells + cell * kCellWords + kCellCheck);
  }

  enum class StepKind : std::uint8_t { None, Inner, Final };
  struct Step {
    StepKind kind;
    std::uint32_t target; // the next state, or the final record's cell
  };

  // The transition from state on byte: none, to an inner state, or to a final record.
  [[nodiscard]] Step step(std::uint32_t state, std::uint8_t byte) const noexcept {
    const std::uint32_t cell = state + byte;
    const std::uint16_t v = value(cell);
    const std::uint16_t c = check(cell);
    if ((v == 0 && c == 0) || c != state) return {StepKind::None, 0};
    return {v < innerLimit() ? StepKind::Inner : StepKind::Final, v};
  }

  // What a final record holds: the composite's units and the continuation state.
  struct Composite {
    std::uint16_t first;        // the composite's first unit
    std::uint16_t low;          // its low surrogate when first is a high surrogate, else 0
    std::uint16_t continuation; // 0 when no longer composite extends the sequence
  };
  [[nodiscard]] Composite composite(std::uint32_t record) const noexcept {
    const std::uint16_t first = value(record);
    const std::uint16_t continuation = check(record);
    const std::uint16_t low = isHighSurrogate(first) ? value((continuation != 0 ? continuation : record) + 1) : 0;
    return {first, low, continuation};
  }

private:
  [[nodiscard]] std::uint16_t word(std::uint32_t index) const noexcept { return load<std::uint16_t>(words_, index * 2); }

  const unsigned char *words_;
};

inline CompositionTrie DecompositionArea::compositionTrie() const noexcept {
  return CompositionTrie(words_ + static_cast<std::uint32_t>(trieDistance()) * 2);
}

} // namespace layout::chardata

#endif // LAYOUT_CHAR_DATA_READER_H
