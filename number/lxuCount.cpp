// number/lxuCount.cpp: code points, text elements and display columns in the first
// n units of a text, and the units that hold its first n of them. Both directions
// leave out a high surrogate that ends the units taken, so no count or length ever
// ends inside a surrogate pair.
//
// Characters. A high surrogate followed by a low one is one character, looked up
// as the packed pair with its own properties; any other surrogate unit is looked
// up as itself (a starter, property 0).
//
// Text elements. A starter (combining class 0) begins one; the non-starters after
// it belong to it. A conjoining jamo starter also takes the jamo that may follow
// it in a syllable: after a leading jamo L, V or T; after a vowel V or T; after a
// trailing jamo T; so L V L is two elements, as in grapheme clusters. Which units
// are L, V and T comes from the NLS core's Unicode data (nlsSegmentClassOf), which
// includes the Hangul Jamo Extended-A and -B blocks. Precomposed syllables take
// no jamo.
//
// Display columns. Wide (W, F) characters take two, narrow and neutral ones one,
// ambiguous (A) ones two in the languages that show East Asian widths and one in
// the others. A code point that EastAsianWidth.txt does not list takes the file's
// stated default: two in the CJK ideograph blocks (U+3400..U+4DBF,
// U+4E00..U+9FFF, U+F900..U+FAFF) and in planes 2 and 3, one elsewhere. Every
// assigned ideograph is listed as W, so the default matters only for unassigned
// code points there. A lone surrogate takes no column.
#include <cstddef>

#include "char/lxuChar.h"

namespace {

using lxu::isHighSurrogate;
using lxu::isLowSurrogate;
using lxu::isSurrogate;

enum class CountUnit { CodePoint, Element, Column };

[[nodiscard]] constexpr CountUnit countUnitOf(std::uint32_t unit) noexcept {
  if (unit == LXU_CNT_CODEPOINT) return CountUnit::CodePoint;
  if (unit == LXU_CNT_ELEMENT) return CountUnit::Element;
  return CountUnit::Column;
}

// One character of a string: its key (a unit or a packed pair) and its units.
struct Character {
  std::uint32_t key;
  std::uint32_t units;
};

// The character at s. secondInside says whether s[1] may be taken: a high
// surrogate whose low half may not is a lone unit.
[[nodiscard]] inline Character characterAt(const lxuCodeUnit *s, bool secondInside) noexcept {
  if (isHighSurrogate(s[0]) && secondInside && isLowSurrogate(s[1])) return {lxu::joinPair(s[0], s[1]), 2};
  return {s[0], 1};
}

// ---- Text elements -------------------------------------------------------------------

enum class Jamo { None, Leading, Vowel, Trailing };

// The conjoining-jamo kind of a unit. Every conjoining jamo lies in one of the
// three Hangul Jamo blocks (U+1100..U+11FF, U+A960..U+A97F, U+D7B0..U+D7FF;
// tests/number/countTest.cpp checks the NLS core's data against that), so other
// units are answered without asking the core.
[[nodiscard]] Jamo jamoOf(std::uint32_t unit) noexcept {
  const bool inBlocks = (unit >= 0x1100 && unit <= 0x11FF) || (unit >= 0xA960 && unit <= 0xA97F) ||
                        (unit >= 0xD7B0 && unit <= 0xD7FF);
  if (!inBlocks) return Jamo::None;
  const unsigned char bytes[2] = {static_cast<unsigned char>(unit >> 8), static_cast<unsigned char>(unit & 0xFF)};
  switch (nlsSegmentClassOf(bytes, 2)) {
  case NLS_SEGMENT_LEADING_JAMO: return Jamo::Leading;
  case NLS_SEGMENT_VOWEL_JAMO: return Jamo::Vowel;
  case NLS_SEGMENT_TRAILING_JAMO: return Jamo::Trailing;
  default: return Jamo::None;
  }
}

// Whether a jamo of kind next stays in the element whose last jamo is of kind last.
[[nodiscard]] constexpr bool continuesRun(Jamo last, Jamo next) noexcept {
  switch (last) {
  case Jamo::Leading: return next != Jamo::None;
  case Jamo::Vowel: return next == Jamo::Vowel || next == Jamo::Trailing;
  case Jamo::Trailing: return next == Jamo::Trailing;
  case Jamo::None: return false;
  }
  return false;
}

// The units after a starter at s[0] (of starterUnits units) that its jamo run
// takes, reading at most limit units from s in all and stopping at a zero unit.
[[nodiscard]] std::size_t jamoRunAfter(const lxuCodeUnit *s, std::size_t starterUnits, std::size_t limit) noexcept {
  if (starterUnits != 1) return 0;
  Jamo last = jamoOf(s[0]);
  std::size_t pos = 1;
  while (last != Jamo::None && pos < limit) {
    const Jamo next = jamoOf(s[pos]);
    if (!continuesRun(last, next)) break;
    last = next;
    ++pos;
  }
  return pos - 1;
}

// ---- Display columns -----------------------------------------------------------------

[[nodiscard]] constexpr bool showsAmbiguousWide(std::uint16_t languageId) noexcept {
  return languageId == 0x21 || languageId == 0x22 || languageId == 0x23 || languageId == 0x24 ||
         languageId == 0x2B;
}

// The width EastAsianWidth.txt gives a code point it does not list.
[[nodiscard]] constexpr std::uint32_t unlistedWidth(std::uint32_t cp) noexcept {
  const bool wide = (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
                    (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0x20000 && cp <= 0x2FFFD) ||
                    (cp >= 0x30000 && cp <= 0x3FFFD);
  return wide ? 2 : 1;
}
static_assert(unlistedWidth(0x2A6E0) == 2 && unlistedWidth(0x3FFFE) == 1 && unlistedWidth(0x2E9A) == 1);

struct Widths {
  const unsigned char *object;
  std::uint32_t ambiguous; // 1 or 2
};

// The columns of a character that is no lone surrogate.
[[nodiscard]] inline std::uint32_t widthOf(const Widths &widths, std::uint32_t key) noexcept {
  switch (lxu::cd::widthClassOf(lxu::propertyOf(widths.object, key))) {
  case lxu::cd::kWidthWide: return 2;
  case lxu::cd::kWidthAmbiguous: return widths.ambiguous;
  case lxu::cd::kWidthNarrow: return 1;
  default: return unlistedWidth(lxu::toCodePoint(key));
  }
}

// The character at s for column counting: its key and units, or units 1 and key
// kLoneSurrogate for a surrogate that is not the high half of a pair whose low
// half is inside.
inline constexpr std::uint32_t kLoneSurrogate = lxu::kNoCharacter;
[[nodiscard]] inline Character columnCharacterAt(const lxuCodeUnit *s, bool secondInside) noexcept {
  const Character c = characterAt(s, secondInside);
  if (c.units == 1 && isSurrogate(c.key)) return {kLoneSurrogate, 1};
  return c;
}

// ---- The two directions ----------------------------------------------------------------

// The count drops the high surrogate that ends the units taken.
[[nodiscard]] inline bool endsOnHigh(const lxuCodeUnit *s, std::size_t taken) noexcept {
  return taken > 0 && isHighSurrogate(s[taken - 1]);
}

[[nodiscard]] std::uint32_t countCodePoints(const lxuCodeUnit *s, std::size_t n) noexcept {
  std::size_t pos = 0;
  std::uint32_t count = 0;
  while (pos < n && s[pos] != 0) {
    pos += characterAt(s + pos, pos + 1 < n).units;
    ++count;
  }
  return endsOnHigh(s, pos) ? count - 1 : count;
}

[[nodiscard]] std::uint32_t countElements(const unsigned char *object, const lxuCodeUnit *s, std::size_t n) noexcept {
  std::size_t pos = 0;
  std::uint32_t count = 0;
  while (pos < n && s[pos] != 0) {
    const Character c = characterAt(s + pos, pos + 1 < n);
    const bool starter = lxu::combiningClassOf(object, c.key) == 0;
    if (starter) {
      ++count;
      pos += c.units + jamoRunAfter(s + pos, c.units, n - pos);
    } else {
      pos += c.units;
    }
  }
  // A high surrogate taken alone is always a starter, so it was counted.
  return endsOnHigh(s, pos) ? count - 1 : count;
}

[[nodiscard]] std::uint32_t countColumns(const Widths &widths, const lxuCodeUnit *s, std::size_t n) noexcept {
  std::size_t pos = 0;
  std::uint32_t columns = 0;
  while (pos < n && s[pos] != 0) {
    const Character c = columnCharacterAt(s + pos, pos + 1 < n);
    if (c.key != kLoneSurrogate) columns += widthOf(widths, c.key);
    pos += c.units;
  }
  return columns;
}

// The three below read a pair's low half wherever it lies: the string is
// zero-terminated, so the unit after a high surrogate can always be read.

[[nodiscard]] std::size_t unitsOfCodePoints(const lxuCodeUnit *s, std::uint32_t n) noexcept {
  std::size_t pos = 0;
  for (std::uint32_t remaining = n; remaining > 0 && s[pos] != 0; --remaining) pos += characterAt(s + pos, true).units;
  return endsOnHigh(s, pos) ? pos - 1 : pos;
}

[[nodiscard]] std::size_t unitsOfElements(const unsigned char *object, const lxuCodeUnit *s, std::uint32_t n) noexcept {
  constexpr std::size_t kUnbounded = static_cast<std::size_t>(-1);
  std::size_t pos = 0;
  std::uint32_t remaining = n;
  while (remaining > 0 && s[pos] != 0) {
    --remaining;
    // Non-starters before the starter belong to this element (only the first
    // element can have any).
    Character c = characterAt(s + pos, true);
    while (lxu::combiningClassOf(object, c.key) != 0) {
      pos += c.units;
      if (s[pos] == 0) return pos;
      c = characterAt(s + pos, true);
    }
    pos += c.units + jamoRunAfter(s + pos, c.units, kUnbounded);
    if (remaining == 0) {
      // The last element keeps its marks.
      while (s[pos] != 0) {
        c = characterAt(s + pos, true);
        if (lxu::combiningClassOf(object, c.key) == 0) break;
        pos += c.units;
      }
    }
  }
  return endsOnHigh(s, pos) ? pos - 1 : pos;
}

[[nodiscard]] std::size_t unitsOfColumns(const Widths &widths, const lxuCodeUnit *s, std::uint32_t n) noexcept {
  std::size_t pos = 0;
  std::uint32_t remaining = n;
  while (remaining > 0 && s[pos] != 0) {
    const Character c = columnCharacterAt(s + pos, true);
    if (c.key != kLoneSurrogate) {
      const std::uint32_t w = widthOf(widths, c.key);
      if (w > remaining) break; // a wide character is never split
      remaining -= w;
    }
    pos += c.units;
  }
  return endsOnHigh(s, pos) ? pos - 1 : pos;
}

[[nodiscard]] Widths widthsOf(const lxuContext *ctx, const unsigned char *object) noexcept {
  return {object, showsAmbiguousWide(ctx->languageId) ? 2u : 1u};
}

} // namespace

// Element and column counts need the context's character data object; without
// one (a null or hand-built context) they are 0.
LXU_EXPORT uint32_t lxuCntElementGivenCodepoint(lxuContext *ctx, const lxuCodeUnit *str, uint32_t n,
                                                uint32_t unit) noexcept {
  if (str == nullptr || n == 0) return 0;
  const CountUnit kind = countUnitOf(unit);
  if (kind == CountUnit::CodePoint) return countCodePoints(str, n);
  const unsigned char *object = lxu::charDataIfLoaded(ctx);
  if (object == nullptr) return 0;
  if (kind == CountUnit::Element) return countElements(object, str, n);
  return countColumns(widthsOf(ctx, object), str, n);
}

LXU_EXPORT uint32_t lxuCntCodepointGivenElement(lxuContext *ctx, const lxuCodeUnit *str, uint32_t n,
                                                uint32_t unit) noexcept {
  if (str == nullptr || n == 0) return 0;
  const CountUnit kind = countUnitOf(unit);
  if (kind == CountUnit::CodePoint) return static_cast<uint32_t>(unitsOfCodePoints(str, n));
  const unsigned char *object = lxu::charDataIfLoaded(ctx);
  if (object == nullptr) return 0;
  if (kind == CountUnit::Element) return static_cast<uint32_t>(unitsOfElements(object, str, n));
  return static_cast<uint32_t>(unitsOfColumns(widthsOf(ctx, object), str, n));
}
