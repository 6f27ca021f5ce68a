// string/lxuEdit.cpp: adding to, removing from, padding and trimming a string in place.
// No edit leaves half of a surrogate pair at a cut; the caller's buffer must hold
// the result, and nothing here is told its capacity.
#include <cstring>

#include "char/lxuChar.h"

namespace {

using lxu::isHighSurrogate;
using lxu::isLowSurrogate;

[[nodiscard]] std::uint32_t lengthOf(const lxuCodeUnit *s) noexcept {
  std::uint32_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// Moves units [from, from + count) to to; the ranges may overlap.
inline void moveUnits(lxuCodeUnit *to, const lxuCodeUnit *from, std::uint32_t count) noexcept {
  std::memmove(to, from, std::size_t{count} * sizeof(lxuCodeUnit));
}

// Makes room for and writes copies copies of pad (padUnits units each) and then
// its first partUnits units, before the string's len units (leading) or after
// them, followed by a zero unit (trailing).
void writePadding(lxuCodeUnit *str, std::uint32_t len, const lxuCodeUnit *pad, std::uint32_t padUnits,
                  std::uint32_t copies, std::uint32_t partUnits, bool trailing) noexcept {
  const std::uint32_t added = copies * padUnits + partUnits;
  lxuCodeUnit *at = str + len;
  if (!trailing) {
    moveUnits(str + added, str, len + 1);
    at = str;
  }
  for (std::uint32_t i = 0; i < copies; ++i, at += padUnits) moveUnits(at, pad, padUnits);
  moveUnits(at, pad, partUnits);
  if (trailing) at[partUnits] = 0;
}

// lxu4TstClass classes 10 and 11: the space, line and paragraph separators.
[[nodiscard]] bool isSeparator(const unsigned char *object, std::uint32_t ch) noexcept {
  return lxu::testClass(object, ch, 10) || lxu::testClass(object, ch, 11);
}

} // namespace

LXU_EXPORT uint32_t lxuAddToStr(lxuContext *, lxuCodeUnit *str, const lxuCodeUnit *source, uint32_t count,
                                uint32_t flags) noexcept {
  if (count == 0 || str == nullptr || source == nullptr) return 0;
  uint32_t n = 0;
  while (n < count && source[n] != 0) ++n;
  if (n > 0 && isHighSurrogate(source[n - 1])) --n;
  if (n == 0) return 0;
  const uint32_t len = lengthOf(str);
  if ((flags & LXU_STR_TRAILING) != 0) {
    moveUnits(str + len, source, n);
    str[len + n] = 0;
  } else {
    moveUnits(str + n, str, len + 1);
    moveUnits(str, source, n);
  }
  return n;
}

LXU_EXPORT uint32_t lxuRmFromStr(lxuContext *, lxuCodeUnit *str, uint32_t count) noexcept {
  if (str == nullptr) return 0;
  const uint32_t len = lengthOf(str);
  uint32_t n = count < len ? count : len;
  if (n > 0 && isHighSurrogate(str[n - 1])) --n;
  moveUnits(str, str + n, len - n + 1);
  return n;
}

// The partial last copy ends at a text-element boundary of pad: the end of the
// last whole element within the units left (lxuCntCodepointGivenElement of the
// element count), or, when that element's marks reach past them, the end of the
// element before it, so the string never grows past the target.
LXU_EXPORT uint32_t lxuPadStr(lxuContext *ctx, lxuCodeUnit *str, const lxuCodeUnit *pad, uint32_t target,
                              uint32_t flags) noexcept {
  if (str == nullptr) return 0;
  const bool trailing = (flags & LXU_STR_TRAILING) != 0;
  const uint32_t len = lengthOf(str);
  if ((flags & LXU_CNT_COLUMN) == 0) {
    if (len >= target) return len;
    const uint32_t p = pad == nullptr ? 0 : lengthOf(pad);
    if (p == 0) return len;
    const uint32_t q = (target - len) / p;
    uint32_t r = (target - len) % p;
    if (r > 0) {
      const uint32_t e = lxuCntElementGivenCodepoint(ctx, pad, r, LXU_CNT_ELEMENT);
      uint32_t u = lxuCntCodepointGivenElement(ctx, pad, e, LXU_CNT_ELEMENT);
      if (u > r) u = e == 0 ? 0 : lxuCntCodepointGivenElement(ctx, pad, e - 1, LXU_CNT_ELEMENT);
      if (u < r) r = u;
    }
    writePadding(str, len, pad, p, q, r, trailing);
    return len + q * p + r;
  }

  const uint32_t w = lxuCntElementGivenCodepoint(ctx, str, LXU_LENGTH_TO_ZERO, LXU_CNT_COLUMN);
  if (w >= target) return w;
  const uint32_t pw = pad == nullptr ? 0 : lxuCntElementGivenCodepoint(ctx, pad, LXU_LENGTH_TO_ZERO, LXU_CNT_COLUMN);
  if (pw == 0) return w;
  const uint32_t q = (target - w) / pw;
  uint32_t rw = (target - w) % pw;
  uint32_t n = 0;
  if (rw > 0) {
    n = lxuCntCodepointGivenElement(ctx, pad, rw, LXU_CNT_COLUMN);
    rw = lxuCntElementGivenCodepoint(ctx, pad, n, LXU_CNT_COLUMN);
  }
  writePadding(str, len, pad, lengthOf(pad), q, n, trailing);
  return w + q * pw + rw;
}

// A lone low surrogate has property 0 and so is no separator; a high surrogate
// is one only as the first half of a pair inside the string.
LXU_EXPORT uint32_t lxuTrimStr(lxuContext *ctx, lxuCodeUnit *str, uint32_t flags) noexcept {
  if (str == nullptr) return 0;
  const uint32_t len = lengthOf(str);
  if (len == 0) return 0;
  const unsigned char *object = lxu::charData(ctx);

  if ((flags & LXU_STR_TRAILING) == 0) {
    uint32_t start = 0;
    while (start < len) {
      const uint32_t u = str[start];
      if (isHighSurrogate(u)) {
        if (start + 1 < len && isLowSurrogate(str[start + 1]) && isSeparator(object, lxu::joinPair(u, str[start + 1]))) {
          start += 2;
          continue;
        }
        break;
      }
      if (isLowSurrogate(u) || !isSeparator(object, u)) break;
      ++start;
    }
    moveUnits(str, str + start, len - start + 1);
    return len - start;
  }

  uint32_t end = len; // units kept
  while (end > 0) {
    const uint32_t u = str[end - 1];
    if (isHighSurrogate(u)) break;
    if (isLowSurrogate(u)) {
      if (end >= 2 && isHighSurrogate(str[end - 2]) && isSeparator(object, lxu::joinPair(str[end - 2], u))) {
        end -= 2;
        continue;
      }
      break;
    }
    if (!isSeparator(object, u)) break;
    --end;
  }
  str[end] = 0;
  return end;
}
