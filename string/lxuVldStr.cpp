// string/lxuVldStr.cpp: validation of a UTF-16 string: no unpaired surrogate, no
// U+FFFE or U+FFFF, and no combining mark at its start.
#include "char/lxuChar.h"

namespace {

[[nodiscard]] constexpr bool isNonCharacter(std::uint32_t unit) noexcept { return unit >= 0xFFFE; }

// A unit that is valid wherever it stands: U+0001..U+D7FF.
[[nodiscard]] constexpr bool isPlain(std::uint32_t unit) noexcept { return unit - 1 < 0xD7FF; }

} // namespace

// Runs of plain units (U+0001..U+D7FF) are skipped four at a time before a unit
// needs the surrogate, noncharacter or combining-mark tests.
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

  for (; i < length; ++i) {
    // Four units of U+0001..U+D7FF, the common case, cost one length test. Each
    // unit is read only once the one before it is known not to end the string.
    while (length - i > 4 && isPlain(str[i]) && isPlain(str[i + 1]) && isPlain(str[i + 2]) &&
           isPlain(str[i + 3]))
      i += 4;
    const uint32_t unit = str[i];
    if (isPlain(unit)) continue;
    if (unit == 0) break;
    if (lxu::isHighSurrogate(unit)) {
      if (i + 1 >= length || !lxu::isLowSurrogate(str[i + 1])) return str + i;
      ++i;
    } else if (lxu::isLowSurrogate(unit) || isNonCharacter(unit)) {
      return str + i;
    }
  }
  return nullptr;
}
