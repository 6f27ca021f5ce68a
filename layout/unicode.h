// layout/unicode.h: the encoding arithmetic every table key depends on: surrogate
// tests, the packed character form and its conversions, and the Hangul syllable
// constants. Writers and readers of the data objects take it from here alone.
#ifndef LAYOUT_UNICODE_H
#define LAYOUT_UNICODE_H

#include <cstdint>

namespace layout {

inline constexpr std::uint32_t kCodePoints = 0x110000;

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

// The key under which the tables hold a code point: a BMP value as it is, a
// supplementary one packed.
[[nodiscard]] constexpr std::uint32_t packedKey(std::uint32_t cp) noexcept {
  return cp <= 0xFFFF ? cp : codePointToPacked(cp);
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
static_assert(packedKey(0xFFFF) == 0xFFFF && packedKey(0x10000) == 0xD800DC00u);

// Hangul syllables (Unicode chapter 3.12): S = SBase + (L * VCount + V) * TCount + T,
// with L, V and T counted from the first leading, vowel and trailing jamo. The
// syllables are decomposed and composed by arithmetic, never through table entries.
namespace hangul {
inline constexpr std::uint32_t kSyllableBase = 0xAC00;
inline constexpr std::uint32_t kLeadingBase = 0x1100;
inline constexpr std::uint32_t kVowelBase = 0x1161;
inline constexpr std::uint32_t kTrailingBase = 0x11A7; // one before the first trailing jamo
inline constexpr std::uint32_t kLeadingCount = 19;
inline constexpr std::uint32_t kVowelCount = 21;
inline constexpr std::uint32_t kTrailingCount = 28;     // with "no trailing jamo"
inline constexpr std::uint32_t kSyllablesPerLeading = kVowelCount * kTrailingCount; // 588
inline constexpr std::uint32_t kSyllableCount = kLeadingCount * kSyllablesPerLeading; // 11172
inline constexpr std::uint32_t kSyllableLast = kSyllableBase + kSyllableCount - 1;

[[nodiscard]] constexpr bool isSyllable(std::uint32_t cp) noexcept {
  return cp >= kSyllableBase && cp <= kSyllableLast;
}
static_assert(kSyllableLast == 0xD7A3);
} // namespace hangul

} // namespace layout

#endif // LAYOUT_UNICODE_H
