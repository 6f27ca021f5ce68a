// layout/caseIndex.h: the case lookup index the NLS core derives from a character
// data object when it loads it, so that a case mapping costs one two-stage table
// read instead of a binary search of a pair table. It lives in the core's memory,
// not in the object; the core builds it once per process and checks it, for every
// code point, against the answer of the pair tables it was derived from.
#ifndef LAYOUT_CASE_INDEX_H
#define LAYOUT_CASE_INDEX_H

#include <cstdint>

#include "layout/unicode.h"

namespace layout::caseindex {

// The maps of the index. The first three stand for the case pair tables: a key
// (a BMP value or a packed pair) maps to the value its table holds for it, or to
// itself when the table has no entry for it. The last two are whole single-option
// mappings: a code point maps to what the upper- or lower-case mapping of that
// option alone gives, as a code point, its category gate and the Latin-1 arrays
// included.
enum class Map : std::uint32_t { UpperPairs, LowerPairs, TitlePairs, UpperAlone, LowerAlone };
inline constexpr std::uint32_t kMapCount = 5;

// Stage 1 of a map: one block number per 256 code points.
inline constexpr std::uint32_t kStageEntries = kCodePoints >> 8;
// Stage 2: blocks of 256 signed 32-bit deltas; block 0 is all zeros. A map's
// answer for code point cp is its origin (the key for the pair maps, cp for the
// whole mappings) plus the delta, in 32-bit arithmetic.
inline constexpr std::uint32_t kBlockEntries = 256;

struct CaseIndex {
  const std::uint16_t *stage[kMapCount]; // kStageEntries block numbers each
  const std::int32_t *blocks;            // kBlockEntries deltas per block
  std::uint32_t blockCount;
};

// The delta of code point cp (at most 0x10FFFF) in map.
[[nodiscard]] inline std::uint32_t delta(const CaseIndex &index, Map map, std::uint32_t cp) noexcept {
  const std::uint32_t block = index.stage[static_cast<std::uint32_t>(map)][cp >> 8];
  return static_cast<std::uint32_t>(index.blocks[block * kBlockEntries + (cp & 0xFF)]);
}

// What a pair map gives for key (a BMP value or a packed pair): the table's value,
// or key itself when the table has none.
[[nodiscard]] inline std::uint32_t pairValue(const CaseIndex &index, Map map, std::uint32_t key) noexcept {
  const std::uint32_t cp = key <= 0xFFFF ? key : packedToCodePoint(key);
  return key + delta(index, map, cp);
}

// What a whole mapping gives for code point cp (at most 0x10FFFF), as a code point.
[[nodiscard]] inline std::uint32_t mapped(const CaseIndex &index, Map map, std::uint32_t cp) noexcept {
  return cp + delta(index, map, cp);
}

} // namespace layout::caseindex

#endif // LAYOUT_CASE_INDEX_H
