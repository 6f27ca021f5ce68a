// context/lxuCharData.h: in-place readers of the character data object bound to a
// context: the object itself, value-trie lookups, pair-table searches and
// decomposition entries. The NLS core checked every offset, count and node of the
// object when it loaded it, so these readers trust the tables and check nothing.
#ifndef LXU_CONTEXT_CHAR_DATA_H
#define LXU_CONTEXT_CHAR_DATA_H

#include <cstdint>

#include "context/lxuUnicode.h"
#include "nls.h"
#include "nlsCharData.h"

namespace lxu {

namespace cd = nls::chardata;

// The character data object of ctx, fetched through the environment on every call
// (no pointer to it is kept anywhere). A context returned by lxuGetCtx or
// lxuCvtToCtx always has it.
[[nodiscard]] inline const unsigned char *charData(const lxuContext *ctx) noexcept {
  return ctx->environment->objectDirectory->objectTable[ctx->unicodeIndex];
}

// The same, or null when ctx has no environment, directory or loaded object.
[[nodiscard]] inline const unsigned char *charDataIfLoaded(const lxuContext *ctx) noexcept {
  if (ctx == nullptr || ctx->environment == nullptr) return nullptr;
  const nlsObjectDirectory *directory = ctx->environment->objectDirectory;
  if (directory == nullptr || ctx->unicodeIndex == 0 || ctx->unicodeIndex >= directory->objectCount)
    return nullptr;
  return directory->objectTable[ctx->unicodeIndex];
}

// The table at a data-area offset held in the header field at headerField.
[[nodiscard]] inline const unsigned char *table(const unsigned char *object,
                                                std::uint32_t headerField) noexcept {
  return object + cd::kDataArea + cd::load<std::uint32_t>(object, headerField);
}

// ---- Value tries ----------------------------------------------------------------

// One step of a trie walk: node index of the node table at nodeTable.
struct TrieNode {
  std::uint32_t offset;
  bool leaf;
};
[[nodiscard]] inline TrieNode trieNode(const unsigned char *nodeTable, std::uint32_t index) noexcept {
  const unsigned char *node = nodeTable + index * cd::kNodeBytes;
  return {cd::load<std::uint32_t>(node, 0), node[cd::kNodeLeafFlag] != 0};
}

[[nodiscard]] inline std::uint16_t leafValue(const unsigned char *trie, std::uint32_t leafOffset,
                                             std::uint32_t index) noexcept {
  if (leafOffset == 0) return 0; // an absent leaf holds 0 for all its characters
  return cd::load<std::uint16_t>(trie, leafOffset + index * 2);
}

// The value of key in the trie whose offset is held at trieField and whose
// Latin-1 values are the array at latin1Field. key is a BMP value or a packed
// pair (see toKey). A surrogate code unit has value 0.
[[nodiscard]] inline std::uint16_t trieValue(const unsigned char *object, std::uint32_t trieField,
                                             std::uint32_t latin1Field, std::uint32_t key) noexcept {
  if (key <= 0xFFFF) {
    if (key < 0x100) return cd::load<std::uint16_t>(object, latin1Field + key * 2);
    if (isSurrogate(key)) return 0;
    const unsigned char *trie = table(object, trieField);
    return leafValue(trie, trieNode(trie, key >> 8).offset, key & 0xFF);
  }
  const unsigned char *trie = table(object, trieField);
  LXU_ASSERT(isPacked(key));
  TrieNode node = trieNode(trie, key >> 24);
  if (!node.leaf) {
    node = trieNode(trie + node.offset, (key >> 16) & 0xFF);
    if (!node.leaf) node = trieNode(trie + node.offset, (key >> 8) & 0xFF);
  }
  return leafValue(trie, node.offset, key & 0xFF);
}

// The 16-bit property value (category in bits 0-5, width class in bits 6-7).
[[nodiscard]] inline std::uint16_t propertyValue(const unsigned char *object, std::uint32_t key) noexcept {
  return trieValue(object, cd::kPropertyTrieOffset, cd::kPropertiesLatin1, key);
}

// The case trie flags (cased letter, word continuation).
[[nodiscard]] inline std::uint16_t caseFlags(const unsigned char *object, std::uint32_t key) noexcept {
  return trieValue(object, cd::kCaseTrieOffset, cd::kCaseTrieLatin1, key);
}

// ---- Pair tables -------------------------------------------------------------------

// Binary search for key among the entries 0..last of the pair table at entries
// (lo = 0, hi = last, mid = (lo + hi) >> 1, keys compared as unsigned numbers),
// stopping at the first entry whose key equals key. Returns whether it was found
// and leaves its value in value.
[[nodiscard]] inline bool pairSearch(const unsigned char *entries, std::int32_t last, std::uint32_t key,
                                     std::uint32_t &value) noexcept {
  std::int32_t lo = 0;
  std::int32_t hi = last;
  while (lo <= hi) {
    const std::int32_t mid = (lo + hi) >> 1;
    const unsigned char *entry = entries + static_cast<std::uint32_t>(mid) * cd::kPairEntryBytes;
    const std::uint32_t entryKey = cd::load<std::uint32_t>(entry, 0);
    if (entryKey == key) {
      value = cd::load<std::uint32_t>(entry, 4);
      return true;
    }
    if (entryKey < key)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return false;
}

// The entries of a pair table and the index of its last entry (-1 when empty).
struct PairTable {
  const unsigned char *entries;
  std::int32_t last;
};

// A pair table sized by a count field (the case tables).
[[nodiscard]] inline PairTable countedTable(const unsigned char *object, std::uint32_t offsetField,
                                            std::uint32_t countField) noexcept {
  return {table(object, offsetField), static_cast<std::int32_t>(cd::load<std::uint16_t>(object, countField)) - 1};
}

// A pair table bounded by start and end offsets (combining class, numeric value).
// The last index is count - 1 taken as a signed 16-bit number.
[[nodiscard]] inline PairTable boundedTable(const unsigned char *object, std::uint32_t startField,
                                               std::uint32_t endField) noexcept {
  const std::uint32_t start = cd::load<std::uint32_t>(object, startField);
  const std::uint32_t end = cd::load<std::uint32_t>(object, endField);
  const std::uint32_t count = (end - start) / cd::kPairEntryBytes;
  return {object + cd::kDataArea + start, static_cast<std::int16_t>(count - 1)};
}

// ---- Decomposition area ---------------------------------------------------------------

// The decomposition area as an array of 16-bit words.
class DecompositionArea {
public:
  explicit DecompositionArea(const unsigned char *object) noexcept
      : words_(table(object, cd::kDecompositionOffset)) {}

  [[nodiscard]] std::int16_t word(std::uint32_t index) const noexcept {
    return cd::load<std::int16_t>(words_, index * 2);
  }
  [[nodiscard]] std::uint16_t regionSplit() const noexcept {
    return static_cast<std::uint16_t>(word(cd::kDecompRegionSplit));
  }

  // The entry of a BMP value or a packed key: -1 when the character has none.
  [[nodiscard]] std::int16_t entry(std::uint32_t key) const noexcept {
    if (key <= 0xFFFF) return blockEntry(word(cd::kDecompRoot + (key >> 8)), key & 0xFF);
    // Only a packed pair reaches here: its low half keeps the fallback below on
    // the low-surrogate pages 0xDC-0xDF, whose root entries are negative.
    LXU_ASSERT(isPacked(key));
    const std::int16_t root = word(cd::kDecompRoot + (key >> 24));
    if (root < 0) // the page of the low surrogate, whose root entry is negative too
      return blockEntry(word(cd::kDecompRoot + ((key >> 8) & 0xFF)), key & 0xFF);
    const std::int16_t second = blockEntry(root, (key >> 16) & 0xFF);
    const std::int16_t third = blockEntry(second, (key >> 8) & 0xFF);
    return blockEntry(third, key & 0xFF);
  }

  // The pool sequence at index: its length in units and its first unit.
  struct Sequence {
    std::uint32_t units;
    const unsigned char *first;
    [[nodiscard]] std::uint16_t unit(std::uint32_t i) const noexcept {
      return cd::load<std::uint16_t>(first, i * 2);
    }
  };
  [[nodiscard]] Sequence sequence(std::uint16_t poolIndex) const noexcept {
    const std::uint32_t at = cd::kDecompBlocks + static_cast<std::uint32_t>(word(cd::kDecompPoolPosition)) +
                             poolIndex;
    return {static_cast<std::uint16_t>(word(at)), words_ + (at + 1) * 2};
  }

private:
  // Entry byteIndex of the index block at block (a negative block: none).
  [[nodiscard]] std::int16_t blockEntry(std::int16_t block, std::uint32_t byteIndex) const noexcept {
    if (block < 0) return -1;
    return word(cd::kDecompBlocks + static_cast<std::uint32_t>(block) + byteIndex);
  }

  const unsigned char *words_;
};

} // namespace lxu

#endif // LXU_CONTEXT_CHAR_DATA_H
