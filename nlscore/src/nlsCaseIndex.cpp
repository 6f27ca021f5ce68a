// nlscore/src/nlsCaseIndex.cpp: builds the case lookup index of a character data
// object (layout/caseIndex.h) once it has passed the load check, walking its pair
// tables in key order, then reads every code point back through the index reader
// and compares it with what the pair searches lxu would run give. An index that
// cannot be built or does not agree is dropped, and lxu keeps to the pair
// searches: the index only ever saves time.
#include <cstdlib>
#include <cstring>
#include <new>

#include "layout/caseIndex.h"
#include "layout/charDataReader.h"
#include "nlsInternal.h"

namespace nls {
namespace {

namespace cd = layout::chardata;
namespace ci = layout::caseindex;
using ci::Map;

using Block = std::int32_t[ci::kBlockEntries];

constexpr std::uint32_t mapIndex(Map map) noexcept { return static_cast<std::uint32_t>(map); }

// A case pair table read in ascending key order. The load check proved its keys
// strictly ascending, so an entry found by walking it in step with the keys is
// exactly the entry the binary search finds, and a key the walk passes over is
// one the search misses.
class PairWalk {
public:
  explicit PairWalk(const cd::PairTable &table) noexcept : table_(table) {}

  // The value of key, or key itself when the table has none; keys must come in
  // ascending order.
  [[nodiscard]] std::uint32_t valueOf(std::uint32_t key) noexcept {
    while (static_cast<std::int32_t>(next_) <= table_.last && table_.key(next_) < key) ++next_;
    if (static_cast<std::int32_t>(next_) <= table_.last && table_.key(next_) == key) return table_.value(next_);
    return key;
  }

  // True when the table has no key in first .. last; keys must come in ascending
  // order, as for valueOf.
  [[nodiscard]] bool noneIn(std::uint32_t first, std::uint32_t last) noexcept {
    while (static_cast<std::int32_t>(next_) <= table_.last && table_.key(next_) < first) ++next_;
    return static_cast<std::int32_t>(next_) > table_.last || table_.key(next_) > last;
  }

private:
  cd::PairTable table_;
  std::uint32_t next_ = 0;
};

// A case pair table read through the binary search lxu runs without the index, so
// that the index is checked against the search it replaces. Blocks with no key
// are still told by the walk (the search would miss every key in them).
class PairSearch {
public:
  explicit PairSearch(const cd::PairTable &table) noexcept : table_(table), walk_(table) {}

  [[nodiscard]] std::uint32_t valueOf(std::uint32_t key) const noexcept {
    std::uint32_t value = key;
    (void)table_.find(key, value);
    return value;
  }
  [[nodiscard]] bool noneIn(std::uint32_t first, std::uint32_t last) noexcept { return walk_.noneIn(first, last); }

private:
  cd::PairTable table_;
  PairWalk walk_;
};

// The answers every map should give, one block of 256 code points at a time, in
// ascending order: the pair tables' values (read through Pairs, a PairWalk or a
// PairSearch), and the single-option mappings with their Latin-1 arrays and
// category gates.
template <class Pairs>
class Expected {
public:
  explicit Expected(const unsigned char *object) noexcept
      : object_(object), upper_(cd::pairTable(object, cd::kUpperPairs)), lower_(cd::pairTable(object, cd::kLowerPairs)),
        title_(cd::pairTable(object, cd::kTitlePairs)) {}

  // The deltas of every map for the code points first .. first + 255; false when
  // they are all zero, which is left unwritten. Above the Latin-1 arrays a block
  // whose keys no pair table holds maps every character to itself, whatever the
  // categories, so most blocks cost three compares.
  [[nodiscard]] bool block(std::uint32_t first, Block (&deltas)[ci::kMapCount]) noexcept {
    const std::uint32_t firstKey = layout::packedKey(first);
    const std::uint32_t lastKey = layout::packedKey(first + ci::kBlockEntries - 1);
    if (first >= 0x100 && upper_.noneIn(firstKey, lastKey) && lower_.noneIn(firstKey, lastKey) &&
        title_.noneIn(firstKey, lastKey))
      return false;
    for (std::uint32_t i = 0; i < ci::kBlockEntries; ++i) {
      const std::uint32_t cp = first + i;
      const std::uint32_t key = layout::packedKey(cp);
      const std::uint32_t upper = upper_.valueOf(key);
      const std::uint32_t lower = lower_.valueOf(key);
      deltas[mapIndex(Map::UpperPairs)][i] = static_cast<std::int32_t>(upper - key);
      deltas[mapIndex(Map::LowerPairs)][i] = static_cast<std::int32_t>(lower - key);
      deltas[mapIndex(Map::TitlePairs)][i] = static_cast<std::int32_t>(title_.valueOf(key) - key);
      std::uint32_t upperAlone = cp;
      std::uint32_t lowerAlone = cp;
      if (cp < 0x100) {
        upperAlone = cd::load(object_, cd::kUpperLatin1, cp);
        lowerAlone = cd::load(object_, cd::kLowerLatin1, cp);
      } else {
        const std::uint32_t category = cd::categoryOf(cd::propertyValue(object_, key));
        if (category == static_cast<std::uint32_t>(cd::Category::Ll)) upperAlone = codePointOf(upper);
        if (category == static_cast<std::uint32_t>(cd::Category::Lu)) lowerAlone = codePointOf(lower);
      }
      deltas[mapIndex(Map::UpperAlone)][i] = static_cast<std::int32_t>(upperAlone - cp);
      deltas[mapIndex(Map::LowerAlone)][i] = static_cast<std::int32_t>(lowerAlone - cp);
    }
    return true;
  }

private:
  // A table value as the mappings return it: a packed pair as its code point,
  // anything else unchanged.
  [[nodiscard]] static std::uint32_t codePointOf(std::uint32_t value) noexcept {
    return layout::isPacked(value) ? layout::packedToCodePoint(value) : value;
  }

  const unsigned char *object_;
  Pairs upper_, lower_, title_;
};

// The distinct blocks of all maps, block 0 all zeros, each stored once.
class BlockPool {
public:
  BlockPool() noexcept = default;
  BlockPool(const BlockPool &) = delete;
  BlockPool &operator=(const BlockPool &) = delete;
  ~BlockPool() {
    std::free(blocks_);
    std::free(hashes_);
  }

  // Stores the zero block as block 0; false when memory runs out.
  [[nodiscard]] bool start() noexcept { return count_ != 0 || grow(); }

  // The number of block, added when new; false when memory runs out. start()
  // comes first.
  [[nodiscard]] bool add(const Block &block, std::uint16_t &number) noexcept {
    const std::uint32_t hash = hashOf(block);
    for (std::uint32_t i = 0; i < count_; ++i)
      if (hashes_[i] == hash && std::memcmp(blocks_[i], block, sizeof(Block)) == 0) {
        number = static_cast<std::uint16_t>(i);
        return true;
      }
    if (count_ == capacity_ && !grow()) return false;
    if (count_ > 0xFFFF) return false; // block numbers are 16 bits
    std::memcpy(blocks_[count_], block, sizeof(Block));
    hashes_[count_] = hash;
    number = static_cast<std::uint16_t>(count_++);
    return true;
  }

  [[nodiscard]] std::uint32_t count() const noexcept { return count_; }
  [[nodiscard]] const Block *blocks() const noexcept { return blocks_; }

private:
  [[nodiscard]] static std::uint32_t hashOf(const Block &block) noexcept {
    std::uint32_t hash = 2166136261u;
    for (std::int32_t v : block) hash = (hash ^ static_cast<std::uint32_t>(v)) * 16777619u;
    return hash;
  }

  // Room for more blocks; the first call also stores the zero block.
  [[nodiscard]] bool grow() noexcept {
    const std::uint32_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
    auto *blocks = static_cast<Block *>(std::realloc(blocks_, capacity * sizeof(Block)));
    if (blocks == nullptr) return false;
    blocks_ = blocks;
    auto *hashes = static_cast<std::uint32_t *>(std::realloc(hashes_, capacity * sizeof(std::uint32_t)));
    if (hashes == nullptr) return false;
    hashes_ = hashes;
    capacity_ = capacity;
    if (count_ == 0) {
      std::memset(blocks_[0], 0, sizeof(Block));
      hashes_[0] = hashOf(blocks_[0]);
      count_ = 1;
    }
    return true;
  }

  Block *blocks_ = nullptr;
  std::uint32_t *hashes_ = nullptr;
  std::uint32_t count_ = 0;
  std::uint32_t capacity_ = 0;
};

// Every code point of every map read back through the index reader, against the
// answers of the pair searches (the build walked the tables instead).
[[nodiscard]] bool agrees(const ci::CaseIndex &index, const unsigned char *object) noexcept {
  Expected<PairSearch> expected(object);
  Block deltas[ci::kMapCount];
  for (std::uint32_t b = 0; b < ci::kStageEntries; ++b) {
    const std::uint32_t first = b << 8;
    if (!expected.block(first, deltas)) std::memset(deltas, 0, sizeof deltas);
    for (std::uint32_t m = 0; m < ci::kMapCount; ++m)
      for (std::uint32_t i = 0; i < ci::kBlockEntries; ++i)
        if (ci::delta(index, static_cast<Map>(m), first + i) != static_cast<std::uint32_t>(deltas[m][i]))
          return false;
  }
  return true;
}

} // namespace

const void *buildCaseIndex(const unsigned char *object) noexcept {
  if (failByTest(NLS_TEST_CASE_INDEX)) return nullptr;
  // Stage 1 of every map, then the pool of distinct blocks.
  auto *stages = static_cast<std::uint16_t *>(std::malloc(ci::kMapCount * ci::kStageEntries * sizeof(std::uint16_t)));
  if (stages == nullptr) return nullptr;
  BlockPool pool;
  if (!pool.start()) {
    std::free(stages);
    return nullptr;
  }
  Expected<PairWalk> expected(object);
  Block deltas[ci::kMapCount];
  for (std::uint32_t b = 0; b < ci::kStageEntries; ++b) {
    if (!expected.block(b << 8, deltas)) {
      for (std::uint32_t m = 0; m < ci::kMapCount; ++m) stages[m * ci::kStageEntries + b] = 0;
      continue;
    }
    for (std::uint32_t m = 0; m < ci::kMapCount; ++m)
      if (!pool.add(deltas[m], stages[m * ci::kStageEntries + b])) {
        std::free(stages);
        return nullptr;
      }
  }

  // One block: the record, the stages, the blocks.
  const std::size_t stageBytes = ci::kMapCount * ci::kStageEntries * sizeof(std::uint16_t);
  const std::size_t blockBytes = pool.count() * sizeof(Block);
  const std::size_t recordBytes = (sizeof(ci::CaseIndex) + alignof(Block) - 1) / alignof(Block) * alignof(Block);
  auto *memory = static_cast<unsigned char *>(std::malloc(recordBytes + blockBytes + stageBytes));
  if (memory == nullptr) {
    std::free(stages);
    return nullptr;
  }
  auto *blocks = reinterpret_cast<std::int32_t *>(memory + recordBytes);
  std::memcpy(blocks, pool.blocks(), blockBytes);
  auto *stageCopy = reinterpret_cast<std::uint16_t *>(memory + recordBytes + blockBytes);
  std::memcpy(stageCopy, stages, stageBytes);
  std::free(stages);
  auto *index = ::new (memory) ci::CaseIndex{};
  for (std::uint32_t m = 0; m < ci::kMapCount; ++m) index->stage[m] = stageCopy + m * ci::kStageEntries;
  index->blocks = blocks;
  index->blockCount = pool.count();

  if (!agrees(*index, object)) {
    std::free(memory);
    return nullptr;
  }
  return index;
}

} // namespace nls
