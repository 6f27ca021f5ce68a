// layout/multiByteReader.h: the in-place readers of the tables of layout/multiByte.h:
// a row, the value a row maps a byte to, the entry of a BMP unit, the search of the
// supplementary pairs and of the GB18030 ranges. They check nothing beyond what
// the format bounds itself (a byte outside a row's range, a unit's two bytes); the
// NLS core proves on load that every offset they can reach lies in the object.
#ifndef LAYOUT_MULTI_BYTE_READER_H
#define LAYOUT_MULTI_BYTE_READER_H

#include <cstdint>

#include "layout/charDataReader.h"
#include "layout/multiByte.h"

namespace layout::multibyte {

struct Row {
  std::uint8_t first, last, kind;
  std::uint32_t index;
};

[[nodiscard]] inline Row row(const unsigned char *object, std::uint32_t index) noexcept {
  const unsigned char *r = chardata::table(object, kRowsOffset) + index * kRowBytes;
  return {r[kRowFirst], r[kRowLast], r[kRowKind], load<std::uint32_t>(r, kRowIndex)};
}

[[nodiscard]] inline bool isTrailByte(const unsigned char *object, std::uint32_t byte) noexcept {
  return (load(object, kTrailBytes, byte >> 3) >> (byte & 7) & 1) != 0;
}

[[nodiscard]] inline std::uint32_t value(const unsigned char *object, std::uint32_t index) noexcept {
  return load<std::uint32_t>(chardata::table(object, kValuesOffset), index * kValueBytes);
}

// The decoded value of the length bytes at bytes (length 2 or more) through the
// rows: U+FFFD when they leave the rows' ranges or end before or after a value.
[[nodiscard]] inline std::uint32_t decodeRows(const unsigned char *object, const unsigned char *bytes,
                                              std::uint32_t length) noexcept {
  Row r = row(object, bytes[0]);
  for (std::uint32_t i = 1; i < length; ++i) {
    const std::uint32_t t = bytes[i];
    if (r.kind == kRowNone || t < r.first || t > r.last || !isTrailByte(object, t)) return kUnmapped;
    if (r.kind == kRowValues) return i + 1 == length ? value(object, r.index + (t - r.first)) : kUnmapped;
    r = row(object, r.index + (t - r.first));
  }
  return kUnmapped;
}

// The encode entry of BMP unit u (below 0x10000); 0 when unmapped.
[[nodiscard]] inline std::uint32_t bmpEntry(const unsigned char *object, std::uint32_t unit) noexcept {
  const unsigned char *t = chardata::table(object, kEncodeOffset);
  const std::uint32_t leaf = load<std::uint32_t>(t, (unit >> 8 & 0xFF) * kEncodeNodeBytes);
  return load<std::uint32_t>(t, leaf + (unit & 0xFF) * kEncodeEntryBytes);
}

// The encode entry of packed pair key in the supplementary pair table; 0 when absent.
[[nodiscard]] inline std::uint32_t supplementaryEntry(const unsigned char *object, std::uint32_t key) noexcept {
  const unsigned char *t = chardata::table(object, kSupplementOffset);
  std::uint32_t lo = 0, hi = load(object, kSupplementCount);
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const std::uint32_t k = load<std::uint32_t>(t, mid * kPairBytes);
    if (k == key) return load<std::uint32_t>(t, mid * kPairBytes + 4);
    if (k < key) lo = mid + 1; else hi = mid;
  }
  return 0;
}

// The code point of GB18030 four-byte index (below kGb18030BmpCodes); U+FFFD
// when its run is unmapped.
[[nodiscard]] inline std::uint32_t gb18030BmpCodePoint(const unsigned char *object, std::uint32_t index) noexcept {
  const unsigned char *t = chardata::table(object, kRangesOffset);
  std::uint32_t lo = 0, hi = load(object, kRangeCount);
  while (lo < hi) { // lo becomes the number of runs that begin at or before index
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (load<std::uint32_t>(t, mid * kPairBytes) <= index) lo = mid + 1; else hi = mid;
  }
  if (lo == 0) return kUnmapped;
  const std::uint32_t first = load<std::uint32_t>(t, (lo - 1) * kPairBytes);
  const std::uint32_t cp = load<std::uint32_t>(t, (lo - 1) * kPairBytes + 4);
  return cp == kUnmappedRun ? kUnmapped : cp + (index - first);
}

// The value of GB18030 four-byte index (below kGb18030Codes): a BMP unit through
// the range table, a packed pair for the supplementary characters, U+FFFD for
// the indexes between and after.
[[nodiscard]] inline std::uint32_t gb18030Value(const unsigned char *object, std::uint32_t index) noexcept {
  if (index < kGb18030BmpCodes) return gb18030BmpCodePoint(object, index);
  const std::uint32_t offset = index - kGb18030SupplementaryBase;
  if (index < kGb18030SupplementaryBase || offset > 0xFFFFF) return kUnmapped;
  return codePointToPacked(0x10000 + offset);
}

// The tables of one set located once, for the loops that convert a whole text:
// the same reads as row, value, isTrailByte and bmpEntry above, without the
// header loads of each call.
class Tables {
public:
  explicit Tables(const unsigned char *object) noexcept
      : rows_(chardata::table(object, kRowsOffset)), values_(chardata::table(object, kValuesOffset)),
        encode_(chardata::table(object, kEncodeOffset)), trail_(object + kTrailBytes.at) {}

  [[nodiscard]] bool isTrailByte(std::uint32_t byte) const noexcept { return (trail_[byte >> 3] >> (byte & 7) & 1) != 0; }

  // decodeRows of the two bytes b0 t where t is a trail byte of the set.
  [[nodiscard]] std::uint32_t decodeTwo(std::uint32_t b0, std::uint32_t t) const noexcept {
    const unsigned char *r = rows_ + b0 * kRowBytes;
    if (r[kRowKind] != kRowValues || t < r[kRowFirst] || t > r[kRowLast]) return kUnmapped;
    return load<std::uint32_t>(values_, (load<std::uint32_t>(r, kRowIndex) + (t - r[kRowFirst])) * kValueBytes);
  }

  // bmpEntry of unit (below 0x10000).
  [[nodiscard]] std::uint32_t bmpEntry(std::uint32_t unit) const noexcept {
    const std::uint32_t leaf = load<std::uint32_t>(encode_, (unit >> 8 & 0xFF) * kEncodeNodeBytes);
    return load<std::uint32_t>(encode_, leaf + (unit & 0xFF) * kEncodeEntryBytes);
  }

private:
  const unsigned char *rows_;
  const unsigned char *values_;
  const unsigned char *encode_;
  const unsigned char *trail_;
};

} // namespace layout::multibyte

#endif // LAYOUT_MULTI_BYTE_READER_H
