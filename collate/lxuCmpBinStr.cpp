// collate/lxuCmpBinStr.cpp: comparison of UTF-16 strings by code-unit value,
// exactly or through the lower-case mapping of each character, and of a UTF-16
// string with an 8-bit string whose bytes are code points.
#include "char/lxuChar.h"
#include "string/lxuScan.h"

namespace lxu {
namespace {

// The first position where the units differ or the first string ends decides:
// a ended (0 - y), b ended (x - 0), or both ended together (equal).
[[nodiscard]] std::int32_t compareExact(const lxuCodeUnit *a, const lxuCodeUnit *b, std::uint32_t count) noexcept {
  const std::size_t i = scan::firstDifference(a, b, count);
  if (i >= count) return 0;
  return static_cast<std::int32_t>(a[i]) - static_cast<std::int32_t>(b[i]);
}

// Compares lower-case mappings character by character. A surrogate pair is one
// character only when the other string has a pair at the same place; any other
// surrogate unit compares by its raw value.
[[nodiscard]] std::int32_t compareFolded(const CaseData &data, const lxuCodeUnit *a, const lxuCodeUnit *b,
                                         std::uint32_t count) noexcept {
  std::uint32_t n = count;
  while (n > 0) {
    const std::uint32_t x = *a;
    const std::uint32_t y = *b;
    if (x == 0 || y == 0) return static_cast<std::int32_t>(x) - static_cast<std::int32_t>(y);

    const bool aPair = isHighSurrogate(x) && n >= 2 && isLowSurrogate(a[1]);
    const bool bPair = isHighSurrogate(y) && n >= 2 && isLowSurrogate(b[1]);
    const bool raw = (isHighSurrogate(x) && !aPair) || (isHighSurrogate(y) && !bPair) || isLowSurrogate(x) ||
                     isLowSurrogate(y);
    const bool pairs = aPair && bPair;
    if (raw) {
      if (x != y) return static_cast<std::int32_t>(x) - static_cast<std::int32_t>(y);
    } else {
      const std::uint32_t cx = pairs ? joinPair(x, a[1]) : x;
      const std::uint32_t cy = pairs ? joinPair(y, b[1]) : y;
      if (cx != cy) {
        const std::uint32_t fx = lowerCaseOf(data, cx);
        const std::uint32_t fy = lowerCaseOf(data, cy);
        if (fx != fy) return static_cast<std::int32_t>(fx - fy);
      }
    }
    const std::uint32_t step = pairs ? 2 : 1;
    a += step;
    b += step;
    n -= step;
  }
  return 0;
}

} // namespace
} // namespace lxu

// The magnitude of the result is the difference of the units that decided.
LXU_EXPORT int32_t lxuCmpBinStr(lxuContext *ctx, const lxuCodeUnit *a, const lxuCodeUnit *b, uint32_t count,
                                uint32_t option) noexcept {
  if (option == LXU_COL_NOCASE) return lxu::compareFolded(lxu::caseDataOf(ctx), a, b, count);
  return lxu::compareExact(a, b, count);
}

LXU_EXPORT int32_t lxuCmpCplrStrBin(lxuContext *, const lxuCodeUnit *a, const unsigned char *b,
                                    uint32_t count) noexcept {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t u = a[i];
    const uint32_t c = b[i];
    if (c == 0) return u != 0 ? 1 : 0;
    if (u != c) return u > c ? 1 : -1;
  }
  return 0;
}
