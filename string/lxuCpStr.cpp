// string/lxuCpStr.cpp: copies of UTF-16 strings that never split a surrogate
// pair, the widening of an 8-bit string, and the copy of one text element.
#include "char/lxuChar.h"
#include "string/lxuScan.h"

namespace {

[[nodiscard]] constexpr bool isLeadingJamo(std::uint32_t u) noexcept { return u >= 0x1100 && u <= 0x115F; }
[[nodiscard]] constexpr bool isVowelJamo(std::uint32_t u) noexcept { return u >= 0x1160 && u <= 0x11A2; }
[[nodiscard]] constexpr bool isTrailingJamo(std::uint32_t u) noexcept { return u >= 0x11A8 && u <= 0x11F9; }

} // namespace

// One pass copies and finds the zero unit, a block at a time; the pair
// protection then looks at the last copied slot only.
LXU_EXPORT uint32_t lxuCpStr(lxuContext *, lxuCodeUnit *dst, const lxuCodeUnit *src,
                             uint32_t capacity) noexcept {
  if (dst == nullptr || src == nullptr) return 0;
  uint32_t copied = static_cast<uint32_t>(lxu::scan::copyToZero(dst, src, capacity));
  if (copied > 0 && lxu::isHighSurrogate(dst[copied - 1])) {
    dst[--copied] = 0;
  } else if (copied < capacity) {
    dst[copied] = 0;
  }
  return copied;
}

LXU_EXPORT uint32_t lxuCpCplrStr(lxuContext *, lxuCodeUnit *dst, const unsigned char *src,
                                 uint32_t capacity) noexcept {
  if (dst == nullptr || src == nullptr) return 0;
  for (uint32_t i = 0; i < capacity; ++i) {
    dst[i] = src[i];
    if (src[i] == 0) return i + 1;
  }
  return capacity;
}

// Jamo syllables and combining runs are recognised by unit ranges and combining
// classes; a unit that cannot begin an element ends the copy before it starts.
LXU_EXPORT uint32_t lxuCpChar(lxuContext *ctx, lxuCodeUnit *dst, const lxuCodeUnit *src,
                              uint32_t mode) noexcept {
  const uint32_t first = src[0];
  if (first == 0) {
    dst[0] = 0;
    return 0;
  }
  if (lxu::isHighSurrogate(first)) {
    if (!lxu::isLowSurrogate(src[1])) return 0;
    dst[0] = src[0];
    dst[1] = src[1];
    return 2;
  }
  if (lxu::isLowSurrogate(first)) return 0;
  if (mode == LXU_CNT_CODEPOINT) {
    dst[0] = src[0];
    return 1;
  }

  const unsigned char *object = lxu::charData(ctx);
  if (lxu::combiningClassOf(object, first) != 0) return 0;
  if (isLeadingJamo(first)) {
    if (!isVowelJamo(src[1])) return 0;
    dst[0] = src[0];
    dst[1] = src[1];
    if (!isTrailingJamo(src[2])) return 2;
    dst[2] = src[2];
    return 3;
  }
  if (isVowelJamo(first) || isTrailingJamo(first)) return 0;

  dst[0] = src[0];
  uint32_t copied = 1;
  while (src[copied] != 0 && lxu::combiningClassOf(object, src[copied]) != 0) {
    dst[copied] = src[copied];
    ++copied;
  }
  return copied;
}
