// nlscore/src/nlsCheck.cpp: the one check of an NLS data object image, made when
// the object is first loaded. After it passes, lxu's readers walk the tables with
// no range checks of their own, so every offset, count, node and index they can
// reach from a well-formed character key is proven here to stay inside the
// object; the check itself reads nothing outside the image it is given.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "nlsCharData.h"
#include "nlsInternal.h"

namespace nls {
namespace {

namespace cd = chardata;

class Checker {
public:
  Checker(const unsigned char *image, std::uint32_t imageBytes, char *message, std::uint32_t messageBytes) noexcept
      : image_(image), imageBytes_(imageBytes), message_(message), messageBytes_(messageBytes) {}

  [[nodiscard]] bool header(const catalogue::EmbeddedObject &entry) noexcept;
  [[nodiscard]] bool characterData() noexcept;
  [[nodiscard]] bool byteCharset() noexcept;

private:
  // Records the first failure and returns false.
  bool fail(const char *format, ...) noexcept __attribute__((format(printf, 2, 3)));

  // A header field; positions below kDataArea are in the image once header() passed.
  template <class T>
  [[nodiscard]] T field(std::uint32_t offset) const noexcept {
    return cd::load<T>(image_, offset);
  }
  // True when [offset, offset + bytes) of the data area lies inside it.
  [[nodiscard]] bool inData(std::uint64_t offset, std::uint64_t bytes) const noexcept {
    return offset <= dataBytes_ && bytes <= dataBytes_ - offset;
  }
  [[nodiscard]] const unsigned char *data(std::uint32_t offset) const noexcept {
    return image_ + cd::kDataArea + offset;
  }

  [[nodiscard]] bool valueTrie(const char *name, std::uint32_t offsetField, std::uint32_t bytesField) noexcept;
  [[nodiscard]] bool leafNode(const char *name, std::uint32_t trieBytes, std::uint32_t offset, const char *where,
                              std::uint32_t node) noexcept;
  [[nodiscard]] bool pairTable(const char *name, std::uint32_t offset, std::uint64_t entries) noexcept;
  [[nodiscard]] bool countedTable(const char *name, std::uint32_t offsetField, std::uint32_t countField) noexcept;
  [[nodiscard]] bool boundedTable(const char *name, std::uint32_t startField, std::uint32_t endField) noexcept;
  [[nodiscard]] bool decompositionArea() noexcept;
  [[nodiscard]] bool entryBlock(std::uint32_t block, std::uint32_t page) noexcept;
  [[nodiscard]] bool levelBlock(std::uint32_t block, int level, std::uint32_t prefix) noexcept;
  [[nodiscard]] bool sequence(std::uint32_t poolIndex, std::uint32_t key) noexcept;
  [[nodiscard]] bool compositionTrie() noexcept;

  [[nodiscard]] std::uint16_t word(std::uint32_t index) const noexcept {
    return cd::load<std::uint16_t>(words_, index * 2);
  }
  // The index block at word offset block (from D[259]) lies inside the area.
  [[nodiscard]] bool blockInside(std::int32_t block) const noexcept {
    return static_cast<std::uint64_t>(cd::kDecompBlocks) + static_cast<std::uint32_t>(block) + 256 <= wordCount_;
  }

  const unsigned char *image_;
  std::uint32_t imageBytes_;
  char *message_;
  std::uint32_t messageBytes_;
  std::uint32_t dataBytes_ = 0;
  // The decomposition area, once its bounds are known.
  const unsigned char *words_ = nullptr;
  std::uint32_t wordCount_ = 0;
  std::uint32_t poolStart_ = 0;
  std::uint16_t regionSplit_ = 0;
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
  if (image_ == nullptr || imageBytes_ < cd::kDataArea)
    return fail("truncated: %u bytes, less than the 0x%X-byte header", imageBytes_, cd::kDataArea);
  if (std::memcmp(image_ + cd::kMagic, cd::kMagicBytes, sizeof cd::kMagicBytes) != 0)
    return fail("bad magic: not an NLS data object");
  const auto format = field<std::uint16_t>(cd::kFormatVersion);
  if (format != cd::kCurrentFormat) return fail("format version %u, this library reads %u", format, cd::kCurrentFormat);
  const auto kind = field<std::uint16_t>(cd::kObjectKind);
  if (kind != entry.kind) return fail("object kind %u, the catalogue expects %u", kind, entry.kind);
  const auto objectBytes = field<std::uint32_t>(cd::kObjectBytes);
  if (objectBytes > imageBytes_)
    return fail("truncated: the header gives %u bytes, the image has %u", objectBytes, imageBytes_);
  if (objectBytes != imageBytes_)
    return fail("size mismatch: the header gives %u bytes, the image has %u", objectBytes, imageBytes_);
  const auto stored = field<std::uint32_t>(cd::kChecksum);
  const std::uint32_t computed = cd::checksum(image_, imageBytes_);
  if (stored != computed) return fail("bad checksum: stored 0x%08X, computed 0x%08X", stored, computed);
  dataBytes_ = field<std::uint32_t>(cd::kDataAreaBytes);
  if (dataBytes_ != imageBytes_ - cd::kDataArea)
    return fail("data area of %u bytes given, the object has %u after its header", dataBytes_,
                imageBytes_ - cd::kDataArea);
  if (kind == NLS_KIND_CHARSET) {
    const auto id = field<std::uint16_t>(cd::kCharsetId);
    if (id != entry.id) return fail("character-set id %u, the catalogue expects %u", id, entry.id);
  }
  return true;
}

// ---- Character data object ------------------------------------------------------

bool Checker::characterData() noexcept {
  return valueTrie("property trie", cd::kPropertyTrieOffset, cd::kPropertyTrieBytes) &&
         valueTrie("case trie", cd::kCaseTrieOffset, cd::kCaseTrieBytes) &&
         countedTable("upper-case", cd::kUpperOffset, cd::kUpperCount) &&
         countedTable("lower-case", cd::kLowerOffset, cd::kLowerCount) &&
         countedTable("title-case", cd::kTitleOffset, cd::kTitleCount) &&
         boundedTable("combining-class", cd::kCombiningStart, cd::kCombiningEnd) &&
         boundedTable("numeric-value", cd::kNumericStart, cd::kNumericEnd) && decompositionArea();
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
bool Checker::valueTrie(const char *name, std::uint32_t offsetField, std::uint32_t bytesField) noexcept {
  const auto offset = field<std::uint32_t>(offsetField);
  const auto trieBytes = field<std::uint32_t>(bytesField);
  if (!inData(offset, trieBytes))
    return fail("%s: offset 0x%X and size %u out of range (data area has %u bytes)", name, offset, trieBytes,
                dataBytes_);
  if (trieBytes < cd::kNodeTableBytes) return fail("%s: %u bytes, less than its root node table", name, trieBytes);
  const unsigned char *trie = data(offset);
  auto node = [&](std::uint32_t tableOffset, std::uint32_t index, std::uint32_t &nodeOffset) {
    const unsigned char *n = trie + tableOffset + index * cd::kNodeBytes;
    nodeOffset = cd::load<std::uint32_t>(n, 0);
    return n[cd::kNodeLeafFlag] != 0;
  };
  // A node table at tableOffset: the 2048 bytes lie inside the trie.
  auto tableInside = [&](std::uint32_t tableOffset) {
    return static_cast<std::uint64_t>(tableOffset) + cd::kNodeTableBytes <= trieBytes;
  };

  for (std::uint32_t r = 0; r < 256; ++r) {
    std::uint32_t rootOffset = 0;
    const bool rootLeaf = node(0, r, rootOffset);
    if (!leafNode(name, trieBytes, rootOffset, "root", r)) return false;
    if (r < 0xD8 || r > 0xDB || rootLeaf) continue;
    if (rootOffset == 0 || !tableInside(rootOffset))
      return fail("%s: root node 0x%02X: node table offset 0x%X out of range (trie has %u bytes)", name, r, rootOffset,
                  trieBytes);
    for (std::uint32_t s = 0; s < 256; ++s) {
      std::uint32_t secondOffset = 0;
      if (node(rootOffset, s, secondOffset)) {
        if (!leafNode(name, trieBytes, secondOffset, "second-level", s)) return false;
        continue;
      }
      if (secondOffset == 0 || !tableInside(secondOffset))
        return fail("%s: second-level node 0x%02X under root 0x%02X: node table offset 0x%X out of range", name, s, r,
                    secondOffset);
      for (std::uint32_t t = 0; t < 256; ++t) {
        std::uint32_t thirdOffset = 0;
        (void)node(secondOffset, t, thirdOffset); // the third level always leads to a leaf
        if (!leafNode(name, trieBytes, thirdOffset, "third-level", t)) return false;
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
  const unsigned char *table = data(offset);
  for (std::uint64_t i = 1; i < entries; ++i) {
    const auto previous = cd::load<std::uint32_t>(table, static_cast<std::uint32_t>((i - 1) * cd::kPairEntryBytes));
    const auto key = cd::load<std::uint32_t>(table, static_cast<std::uint32_t>(i * cd::kPairEntryBytes));
    if (key <= previous)
      return fail("%s pair table: key 0x%08X at entry %llu does not follow 0x%08X", name, key,
                  static_cast<unsigned long long>(i), previous);
  }
  return true;
}

bool Checker::countedTable(const char *name, std::uint32_t offsetField, std::uint32_t countField) noexcept {
  return pairTable(name, field<std::uint32_t>(offsetField), field<std::uint16_t>(countField));
}

bool Checker::boundedTable(const char *name, std::uint32_t startField, std::uint32_t endField) noexcept {
  const auto start = field<std::uint32_t>(startField);
  const auto end = field<std::uint32_t>(endField);
  if (end < start) return fail("%s pair table: end 0x%X before start 0x%X", name, end, start);
  if ((end - start) % cd::kPairEntryBytes != 0)
    return fail("%s pair table: %u bytes, not a whole number of entries", name, end - start);
  return pairTable(name, start, (end - start) / cd::kPairEntryBytes);
}

// A pool sequence: its length word and units inside the area, at most 20 units.
bool Checker::sequence(std::uint32_t poolIndex, std::uint32_t key) noexcept {
  const std::uint64_t at = static_cast<std::uint64_t>(poolStart_) + poolIndex;
  if (at >= wordCount_)
    return fail("decomposition of key 0x%X: pool index %u out of range (area has %u words)", key, poolIndex,
                wordCount_);
  const std::uint16_t units = word(static_cast<std::uint32_t>(at));
  if (units > cd::kMaxSequenceUnits)
    return fail("decomposition of key 0x%X: sequence of %u units at pool index %u, more than %u", key, units,
                poolIndex, cd::kMaxSequenceUnits);
  if (at + 1 + units > wordCount_)
    return fail("decomposition of key 0x%X: sequence at pool index %u runs past the area", key, poolIndex);
  return true;
}

// An index block of decomposition entries for the characters prefix << 8 .. + 0xFF.
bool Checker::entryBlock(std::uint32_t block, std::uint32_t prefix) noexcept {
  for (std::uint32_t i = 0; i < 256; ++i) {
    const auto e = static_cast<std::int16_t>(word(cd::kDecompBlocks + block + i));
    const std::uint32_t key = (prefix << 8) | i;
    if (e == -1) continue;
    if (e >= 0) {
      if (!sequence(static_cast<std::uint16_t>(e), key)) return false;
    } else {
      // Compatibility at -e, canonical at -e + T, both computed in 16 bits.
      const auto compatibility = static_cast<std::uint16_t>(-e);
      if (!sequence(compatibility, key)) return false;
      if (!sequence(static_cast<std::uint16_t>(compatibility + regionSplit_), key)) return false;
    }
  }
  return true;
}

// A block of block offsets, level 1 (by bits 16-23 of a packed key) or 2 (bits
// 8-15); the blocks it leads to are checked in turn. Every entry is a block
// offset or negative: a key whose low surrogate is malformed reaches all 256.
bool Checker::levelBlock(std::uint32_t block, int level, std::uint32_t prefix) noexcept {
  for (std::uint32_t i = 0; i < 256; ++i) {
    const auto next = static_cast<std::int16_t>(word(cd::kDecompBlocks + block + i));
    if (next < 0) continue;
    if (!blockInside(next))
      return fail("decomposition index: level-%d block entry 0x%X (prefix 0x%X) points outside the area", level, i,
                  prefix);
    const std::uint32_t nextPrefix = (prefix << 8) | i;
    if (level == 1 ? !levelBlock(static_cast<std::uint32_t>(next), 2, nextPrefix)
                   : !entryBlock(static_cast<std::uint32_t>(next), nextPrefix))
      return false;
  }
  return true;
}

bool Checker::decompositionArea() noexcept {
  const auto offset = field<std::uint32_t>(cd::kDecompositionOffset);
  const auto words = field<std::uint32_t>(cd::kDecompositionWords);
  if (!inData(offset, static_cast<std::uint64_t>(words) * 2))
    return fail("decomposition area: offset 0x%X with %u words out of range (data area has %u bytes)", offset, words,
                dataBytes_);
  if (words < cd::kDecompBlocks)
    return fail("decomposition area: %u words, less than its %u-word header", words, cd::kDecompBlocks);
  words_ = data(offset);
  wordCount_ = words;
  const auto poolPosition = static_cast<std::int16_t>(word(cd::kDecompPoolPosition));
  if (poolPosition < 0 || cd::kDecompBlocks + static_cast<std::uint32_t>(poolPosition) > words)
    return fail("decomposition area: pool position %d out of range (area has %u words)", poolPosition, words);
  poolStart_ = cd::kDecompBlocks + static_cast<std::uint32_t>(poolPosition);
  regionSplit_ = word(cd::kDecompRegionSplit);

  for (std::uint32_t page = 0; page < 256; ++page) {
    const auto root = static_cast<std::int16_t>(word(cd::kDecompRoot + page));
    if (root < 0) continue;
    if (!blockInside(root))
      return fail("decomposition index: root entry of page 0x%02X (%d) points outside the area", page, root);
    const bool supplementary = page >= 0xD8 && page <= 0xDB;
    if (supplementary ? !levelBlock(static_cast<std::uint32_t>(root), 1, page)
                      : !entryBlock(static_cast<std::uint32_t>(root), page))
      return false;
  }
  return compositionTrie();
}

// The composition trie at D + D[0]: every state reachable from the root has its
// 256 cells inside the trie, every final record (and the cell after it, which may
// hold a low surrogate) too, and every continuation state is an inner state.
bool Checker::compositionTrie() noexcept {
  const std::uint32_t distance = word(cd::kDecompTrieDistance);
  if (distance < cd::kDecompBlocks || distance >= wordCount_)
    return fail("composition trie: distance %u out of range (area has %u words)", distance, wordCount_);
  const unsigned char *trie = words_ + static_cast<std::size_t>(distance) * 2;
  const std::uint32_t cells = (wordCount_ - distance - 1) / 2;
  auto cell = [&](std::uint32_t k, std::uint32_t i) { return cd::load<std::uint16_t>(trie, (1 + 2 * k + i) * 2); };
  const std::uint32_t inner = cd::load<std::uint16_t>(trie, 0); // N: values below it are states
  if (inner == 0) return fail("composition trie: no inner states (N = 0)");

  auto *seen = static_cast<unsigned char *>(std::calloc(inner, 1));
  auto *queue = static_cast<std::uint16_t *>(std::malloc(inner * sizeof(std::uint16_t)));
  bool ok = seen != nullptr && queue != nullptr;
  if (!ok) fail("composition trie: no memory to check %u states", inner);
  std::uint32_t head = 0, tail = 0;
  if (ok) {
    seen[0] = 1;
    queue[tail++] = 0;
  }
  while (ok && head < tail) {
    const std::uint32_t state = queue[head++];
    if (state + 256 > cells) {
      ok = fail("composition trie: state %u has cells past the trie's %u", state, cells);
      break;
    }
    for (std::uint32_t b = 0; b < 256 && ok; ++b) {
      const std::uint32_t value = cell(state + b, 0);
      const std::uint32_t check = cell(state + b, 1);
      if ((value == 0 && check == 0) || check != state) continue;
      std::uint32_t next = value;
      if (value >= inner) {
        if (value + 2 > cells) {
          ok = fail("composition trie: final record %u (state %u, byte 0x%02X) past the trie's %u cells", value, state,
                    b, cells);
          break;
        }
        next = cell(value, 1); // continuation state, 0 for none
        if (next == 0) continue;
        if (next >= inner) {
          ok = fail("composition trie: final record %u continues at %u, not an inner state", value, next);
          break;
        }
      }
      if (seen[next] == 0) {
        seen[next] = 1;
        queue[tail++] = static_cast<std::uint16_t>(next);
      }
    }
  }
  std::free(seen);
  std::free(queue);
  return ok;
}

// ---- Byte-oriented character set ------------------------------------------------

bool Checker::byteCharset() noexcept {
  const std::uint8_t width = image_[cd::kMaxCharWidth];
  if (width < 1 || width > 4) return fail("maximum character width %u, not 1 to 4", width);
  for (std::uint32_t b = 0; b < 256; ++b) {
    const auto lead = field<std::uint16_t>(cd::kLeadByteTable + b * 2);
    if ((lead & 3u) + 1 > width)
      return fail("lead byte 0x%02X: character of %u bytes, longer than the maximum %u", b, (lead & 3u) + 1, width);
  }
  const auto offset = field<std::uint32_t>(cd::kFromUnicodeOffset);
  const auto tableBytes = field<std::uint32_t>(cd::kFromUnicodeBytes);
  if (!inData(offset, tableBytes))
    return fail("UTF-16 -> byte table: offset 0x%X and size %u out of range (data area has %u bytes)", offset,
                tableBytes, dataBytes_);
  if (tableBytes < cd::kNodeTableBytes)
    return fail("UTF-16 -> byte table: %u bytes, less than its 256 nodes", tableBytes);
  const unsigned char *table = data(offset);
  for (std::uint32_t high = 0; high < 256; ++high) {
    const auto leaf = cd::load<std::uint32_t>(table, high * cd::kNodeBytes);
    if (static_cast<std::uint64_t>(leaf) + 256 > tableBytes)
      return fail("UTF-16 -> byte table: node 0x%02X: leaf offset 0x%X out of range (table has %u bytes)", high, leaf,
                  tableBytes);
  }
  return true;
}

} // namespace

bool checkObject(const unsigned char *image, std::uint32_t imageBytes, const catalogue::EmbeddedObject &entry,
                 char *message, std::uint32_t messageBytes) noexcept {
  Checker checker(image, imageBytes, message, messageBytes);
  if (!checker.header(entry)) return false;
  // Other kinds have no tables read in place yet: their header is all there is to check.
  if (entry.kind != NLS_KIND_CHARSET) return true;
  // Character set 2000 carries the Unicode tables; every other set is byte-oriented.
  return entry.id == NLS_CHARSET_UTF16 ? checker.characterData() : checker.byteCharset();
}

} // namespace nls
