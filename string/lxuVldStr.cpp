// string/lxuVldStr.cpp: validation of a UTF-16 string: no unpaired surrogate, no
// U+FFFE or U+FFFF, and no combining mark at its start.
#include "char/lxuChar.h"
#include "string/lxuScan.h"

namespace {

inline constexpr lxu::scan::Unit kFirstNonCharacter = 0xFFFE;

[[nodiscard]] constexpr bool isNonCharacter(std::uint32_t unit) noexcept { return unit >= kFirstNonCharacter; }

} // namespace

// After the first character only unpaired surrogates and U+FFFE/U+FFFF are
// invalid, so the scan skips, a block at a time, the runs of other units and
// whole pairs up to the first such unit or the zero unit. Combining classes
// matter at the start alone.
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
  if (i >= length) return nullptr;

  // The unit before str[i] is no open high surrogate, so pairs form from str[i] on.
  i += static_cast<uint32_t>(lxu::scan::findUnpairedOrAbove(str + i, length - i, kFirstNonCharacter));
  return i >= length || str[i] == 0 ? nullptr : str + i;
}
