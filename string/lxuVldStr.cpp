// string/lxuVldStr.cpp: validation of a UTF-16 string: no unpaired surrogate, no
// U+FFFE or U+FFFF, and no combining mark at its start.
#include "char/lxuChar.h"
#include "string/lxuScan.h"

namespace {

inline constexpr lxu::scan::Unit kFirstNonCharacter = 0xFFFE;

[[nodiscard]] constexpr bool isNonCharacter(std::uint32_t unit) noexcept { return unit >= kFirstNonCharacter; }

} // namespace

// After the first character only surrogates and U+FFFE/U+FFFF can be invalid, so
// the walk skips, a block at a time, to the next unit that is one of those or the
// zero unit. Combining classes matter at the start alone.
LXU_EXPORT const lxuCodeUnit *lxuVldStr(lxuContext *ctx, const lxuCodeUnit *str, uint32_t length) noexcept {
  if (str == nullptr) return nullptr; // nothing to point at; the caller owes a string
  if (length == 0) return str; // nothing may be read behind a zero length
  const uint32_t first = str[0];
  if (first == 0 || isNonCharacter(first) || lxu::isLowSurrogate(first)) return str;

  uint32_t character = first;
  uint32_t i = 1;
  if (lxu::isHighSurrogate(first)) {
    if (length < 2 || !lxu::isLowSurrogate(str[1])) return str;
    character = lxu::joinPair(first, str[1]);
    i = 2;
  }
  if (lxu::combiningClassOf(lxu::charData(ctx), character) != 0) return str;

  constexpr lxu::scan::OrZero<lxu::scan::SurrogateOrAbove> kNeedsTest{{kFirstNonCharacter}};
  while (i < length) {
    i += static_cast<uint32_t>(lxu::scan::findInRange(str + i, length - i, kNeedsTest));
    if (i >= length) break;
    const uint32_t unit = str[i];
    if (unit == 0) break;
    if (!lxu::isHighSurrogate(unit)) return str + i; // a low surrogate or a non-character
    if (i + 1 >= length || !lxu::isLowSurrogate(str[i + 1])) return str + i;
    i += 2;
  }
  return nullptr;
}
