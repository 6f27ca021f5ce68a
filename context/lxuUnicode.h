// context/lxuUnicode.h: what every subsystem of lxu shares about characters: the
// encoding arithmetic of layout/unicode.h under lxu's names, the key under which
// a caller's character is looked up, the export shell macro and the assertion.
#ifndef LXU_CONTEXT_UNICODE_H
#define LXU_CONTEXT_UNICODE_H

#include <cstdint>

#include "layout/unicode.h"
#include "lxu.h"

#define LXU_EXPORT extern "C" LXU_API

// LXU_ASSERT states internal invariants in debug and test builds; it never guards
// a caller mistake that has a defined result.
#if defined(LXU_DEBUG)
#include <cstdlib>
#define LXU_ASSERT(condition) ((condition) ? (void)0 : std::abort())
#else
#define LXU_ASSERT(condition) ((void)0)
#endif

namespace lxu {

inline constexpr std::uint32_t kLengthToZero = LXU_LENGTH_TO_ZERO;

using layout::codePointToPacked;
using layout::isHighSurrogate;
using layout::isLowSurrogate;
using layout::isPacked;
using layout::isSurrogate;
using layout::joinPair;
using layout::packedToCodePoint;

// A key that names no character (a value above 0x10FFFF that is not packed).
inline constexpr std::uint32_t kNoCharacter = 0xFFFFFFFFu;

// The table key of a character a caller gives as a code point or a packed pair:
// a BMP value as it is, a packed pair unchanged, a supplementary code point
// packed; kNoCharacter for a value that is none of these.
[[nodiscard]] constexpr std::uint32_t characterKey(std::uint32_t ch) noexcept {
  if (ch <= 0xFFFF || isPacked(ch)) return ch;
  return ch <= 0x10FFFF ? codePointToPacked(ch) : kNoCharacter;
}

// The code point of a character given as a code point or a packed pair.
[[nodiscard]] constexpr std::uint32_t toCodePoint(std::uint32_t ch) noexcept {
  return isPacked(ch) ? packedToCodePoint(ch) : ch;
}

static_assert(characterKey(0x10428) == 0xD801DC28u && characterKey(0xD801DC28u) == 0xD801DC28u);
static_assert(characterKey(0x10FFFF) == 0xDBFFDFFFu && characterKey(0x110000) == kNoCharacter);
static_assert(characterKey(0xD800) == 0xD800 && toCodePoint(0xD801DC28u) == 0x10428);

} // namespace lxu

#endif // LXU_CONTEXT_UNICODE_H
