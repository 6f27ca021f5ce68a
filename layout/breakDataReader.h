// layout/breakDataReader.h: the one reader of the break data object
// (layout/breakData.h), used by the NLS core's lookups and by its load check alike.
// The lookup itself does no range checks: it relies on the load check, which walks
// every stage-1 entry and every stage-2 byte with the same decoding.
#ifndef LAYOUT_BREAK_DATA_READER_H
#define LAYOUT_BREAK_DATA_READER_H

#include <cstdint>

#include "layout/breakData.h"

namespace layout::breakdata {

// The block of code points cp >> kBlockShift.
[[nodiscard]] inline std::uint32_t blockOf(const unsigned char *object, std::uint32_t cp) noexcept {
  return load(object, kStage1, cp >> kBlockShift);
}

// The value index stored for offset within block.
[[nodiscard]] inline std::uint32_t valueIndex(const unsigned char *object, std::uint32_t block,
                                              std::uint32_t offset) noexcept {
  return object[kStage2 + block * kBlockUnits + offset];
}

// The packed value (packValue) of code point cp, 0..0x10FFFF, of an object that
// passed the load check.
[[nodiscard]] inline std::uint16_t valueOf(const unsigned char *object, std::uint32_t cp) noexcept {
  return load(object, kValues, valueIndex(object, blockOf(object, cp), cp & kBlockMask));
}

} // namespace layout::breakdata

#endif // LAYOUT_BREAK_DATA_READER_H
