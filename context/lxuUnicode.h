// context/lxuUnicode.h: encoding arithmetic shared by every subsystem of lxu:
// surrogate tests, the packed character form and its conversions to code points,
// the export shell macro and the internal assertion.
#ifndef LXU_CONTEXT_UNICODE_H
#define LXU_CONTEXT_UNICODE_H

#include <cstdint>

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

[[nodiscard]] constexpr bool isHighSurrogate(std::uint32_t unit) noexcept {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
[[nodiscard]] constexpr bool isLowSurrogate(std::uint32_t unit) noexcept {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
[[nodiscard]] constexpr bool isSurrogate(std::uint32_t unit) noexcept {
  return unit >= 0xD800 && unit <= 0xDFFF;
}

// A value already in packed form: (high << 16) | low of a surrogate pair.
[[nodiscard]] constexpr bool isPacked(std::uint32_t value) noexcept {
  return (value & 0xFC00FC00u) == 0xD800DC00u;
}

// The packed form of a code point above 0xFFFF.
[[nodiscard]] constexpr std::uint32_t codePointToPacked(std::uint32_t cp) noexcept {
  return (((cp << 6) - 0x400000u) & 0x3FF0000u) | 0xD800DC00u | (cp & 0x3FFu);
}

// The code point of a packed pair.
[[nodiscard]] constexpr std::uint32_t packedToCodePoint(std::uint32_t packed) noexcept {
  return ((packed >> 6) & 0xFFFFFC00u) + (packed & 0xFFFFu) - 0x35FDC00u;
}

// The key under which the character tables hold a character: a BMP value as it
// is, a packed pair unchanged, any other value above 0xFFFF converted as a code
// point. Every result above 0xFFFF is in packed form.
[[nodiscard]] constexpr std::uint32_t toKey(std::uint32_t ch) noexcept {
  return (ch <= 0xFFFF || isPacked(ch)) ? ch : codePointToPacked(ch);
}

// The code point of a character given as a code point or a packed pair.
[[nodiscard]] constexpr std::uint32_t toCodePoint(std::uint32_t ch) noexcept {
  return isPacked(ch) ? packedToCodePoint(ch) : ch;
}

[[nodiscard]] constexpr std::uint32_t joinPair(std::uint32_t high, std::uint32_t low) noexcept {
  return (high << 16) | low;
}

static_assert(codePointToPacked(0x10000) == 0xD800DC00u);
static_assert(codePointToPacked(0x10FFFF) == 0xDBFFDFFFu);
static_assert(codePointToPacked(0x1D11E) == 0xD834DD1Eu);
static_assert(packedToCodePoint(0xD800DC00u) == 0x10000);
static_assert(packedToCodePoint(0xDBFFDFFFu) == 0x10FFFF);
static_assert(packedToCodePoint(codePointToPacked(0x10428)) == 0x10428);
static_assert(toKey(0x10428) == 0xD801DC28u && toKey(0xD801DC28u) == 0xD801DC28u);

} // namespace lxu

#endif // LXU_CONTEXT_UNICODE_H
