// tests/support/reference.h: slow, obvious reference versions of the character
// services of lxu, computed from ICU's Unicode data (the oracle of the tests) by
// the rules the library follows: category codes, the category-gated case mapping
// with its accent fold, decompositions, the compatibility test and the 24 classes.
#ifndef LXU_TESTS_SUPPORT_REFERENCE_H
#define LXU_TESTS_SUPPORT_REFERENCE_H

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "lxu.h"

namespace lxutest {

inline constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;

// ---- Encoding ------------------------------------------------------------------

[[nodiscard]] constexpr bool isSurrogate(std::uint32_t v) noexcept { return v >= 0xD800 && v <= 0xDFFF; }
[[nodiscard]] constexpr bool isHigh(std::uint32_t v) noexcept { return v >= 0xD800 && v <= 0xDBFF; }
[[nodiscard]] constexpr bool isLow(std::uint32_t v) noexcept { return v >= 0xDC00 && v <= 0xDFFF; }

// The packed form of a supplementary code point, written from the surrogate
// formulas rather than the library's bit arithmetic, so the two check each other.
[[nodiscard]] constexpr std::uint32_t packed(std::uint32_t cp) noexcept {
  const std::uint32_t v = cp - 0x10000;
  return ((0xD800 + (v >> 10)) << 16) | (0xDC00 + (v & 0x3FF));
}
[[nodiscard]] constexpr std::uint32_t unpacked(std::uint32_t k) noexcept {
  return 0x10000 + (((k >> 16) - 0xD800) << 10) + ((k & 0xFFFF) - 0xDC00);
}
static_assert(packed(0x10000) == 0xD800DC00u && packed(0x10FFFF) == 0xDBFFDFFFu);
static_assert(packed(0x1D11E) == 0xD834DD1Eu && unpacked(0xD834DD1Eu) == 0x1D11E);

// The UTF-16 units of a code point.
[[nodiscard]] inline std::u16string units(std::uint32_t cp) {
  std::u16string s;
  if (cp <= 0xFFFF) {
    s.push_back(static_cast<char16_t>(cp));
  } else {
    s.push_back(static_cast<char16_t>(packed(cp) >> 16));
    s.push_back(static_cast<char16_t>(packed(cp) & 0xFFFF));
  }
  return s;
}

// "U+XXXX" for failure messages.
[[nodiscard]] inline std::string hex(std::uint32_t v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, v > 0xFFFF ? "0x%08X" : "U+%04X", v);
  return buffer;
}
[[nodiscard]] inline std::string hexUnits(const std::u16string &s) {
  std::string out;
  for (char16_t u : s) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(u));
    out += buffer;
  }
  return "[" + out + "]";
}

// ---- General category --------------------------------------------------------------

// The library's category code (0 Cn ... 29 Pf) of an ICU general category.
[[nodiscard]] inline std::uint32_t categoryCode(std::int8_t icuType) noexcept {
  switch (icuType) {
  case U_UNASSIGNED: return 0;
  case U_NON_SPACING_MARK: return 1;
  case U_COMBINING_SPACING_MARK: return 2;
  case U_ENCLOSING_MARK: return 3;
  case U_DECIMAL_DIGIT_NUMBER: return 4;
  case U_LETTER_NUMBER: return 5;
  case U_OTHER_NUMBER: return 6;
  case U_SPACE_SEPARATOR: return 7;
  case U_LINE_SEPARATOR: return 8;
  case U_PARAGRAPH_SEPARATOR: return 9;
  case U_CONTROL_CHAR: return 10;
  case U_FORMAT_CHAR: return 11;
  case U_SURROGATE: return 12;
  case U_PRIVATE_USE_CHAR: return 13;
  case U_UPPERCASE_LETTER: return 14;
  case U_LOWERCASE_LETTER: return 15;
  case U_TITLECASE_LETTER: return 16;
  case U_MODIFIER_LETTER: return 17;
  case U_OTHER_LETTER: return 18;
  case U_CONNECTOR_PUNCTUATION: return 19;
  case U_DASH_PUNCTUATION: return 20;
  case U_START_PUNCTUATION: return 21;
  case U_END_PUNCTUATION: return 22;
  case U_OTHER_PUNCTUATION: return 23;
  case U_MATH_SYMBOL: return 24;
  case U_CURRENCY_SYMBOL: return 25;
  case U_MODIFIER_SYMBOL: return 26;
  case U_OTHER_SYMBOL: return 27;
  case U_INITIAL_PUNCTUATION: return 28;
  case U_FINAL_PUNCTUATION: return 29;
  default: return 63;
  }
}

enum : std::uint32_t {
  kCn = 0, kMn = 1, kMc = 2, kMe = 3, kNd = 4, kNl = 5, kNo = 6, kZs = 7, kZl = 8, kZp = 9,
  kCc = 10, kCf = 11, kCs = 12, kCo = 13, kLu = 14, kLl = 15, kLt = 16, kLm = 17, kLo = 18,
  kPc = 19, kPd = 20, kPs = 21, kPe = 22, kPo = 23, kPi = 28, kPf = 29,
};

// The code point a value names: a packed pair's code point, else the value.
[[nodiscard]] constexpr std::uint32_t codePointOf(std::uint32_t v) noexcept {
  return (v & 0xFC00FC00u) == 0xD800DC00u ? unpacked(v) : v;
}

// The category code lxu4Property reports for a value (code point or packed pair):
// a lone surrogate unit has property 0, so it reports 0 rather than Cs.
[[nodiscard]] inline std::uint32_t category(std::uint32_t v) noexcept {
  const std::uint32_t cp = codePointOf(v);
  if (cp > kMaxCodePoint || isSurrogate(cp)) return kCn;
  return categoryCode(u_charType(static_cast<UChar32>(cp)));
}

// ---- Normalization -------------------------------------------------------------

[[nodiscard]] inline std::u16string normalized(const icu::Normalizer2 &form, std::uint32_t cp) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString source(static_cast<UChar32>(cp));
  const icu::UnicodeString result = form.normalize(source, status);
  return std::u16string(reinterpret_cast<const char16_t *>(result.getBuffer()),
                        static_cast<std::size_t>(result.length()));
}
[[nodiscard]] inline const icu::Normalizer2 &nfdForm() {
  UErrorCode status = U_ZERO_ERROR;
  return *icu::Normalizer2::getNFDInstance(status);
}
[[nodiscard]] inline const icu::Normalizer2 &nfkdForm() {
  UErrorCode status = U_ZERO_ERROR;
  return *icu::Normalizer2::getNFKDInstance(status);
}
[[nodiscard]] inline std::u16string nfd(std::uint32_t cp) { return normalized(nfdForm(), cp); }
[[nodiscard]] inline std::u16string nfkd(std::uint32_t cp) { return normalized(nfkdForm(), cp); }

// What lxu4Decomposition writes for a code point (not a surrogate unit) and a type:
// none gives the character, canonical its full canonical decomposition (itself
// when it has only a compatibility one), compatibility its full compatibility
// decomposition, and any other type the canonical one when there is one.
[[nodiscard]] inline std::u16string decomposition(std::uint32_t cp, std::uint32_t type) {
  if (type == LXU_DECOMP_NONE) return units(cp);
  if (type == LXU_DECOMP_CANONICAL) return nfd(cp);
  if (type == LXU_DECOMP_COMPATIBILITY) return nfkd(cp);
  const std::u16string canonical = nfd(cp);
  return canonical != units(cp) ? canonical : nfkd(cp);
}

// A compatibility character: a compatibility decomposition and no canonical one.
[[nodiscard]] inline bool isCompatibilityCharacter(std::uint32_t cp) {
  const std::u16string self = units(cp);
  return nfd(cp) == self && nfkd(cp) != self;
}

// ---- Case mapping ----------------------------------------------------------------

// The first character of the canonical decomposition of cp: what the accent fold
// keeps.
[[nodiscard]] inline std::uint32_t baseLetter(std::uint32_t cp) {
  const std::u16string d = nfd(cp);
  if (d.empty()) return cp;
  if (d.size() >= 2 && isHigh(d[0]) && isLow(d[1])) return unpacked((std::uint32_t{d[0]} << 16) | d[1]);
  return d[0];
}

// lxu4CnvCase by its rules over ICU's simple case mappings: U+0000..U+00FF map by
// their arrays for upper and lower case (the fold lower-cases them first); above,
// a pair table is searched only when the category allows (upper case for Ll, lower
// case and the fold for Lu, title case for anything but Lt), in the table of the
// strongest option (upper, then lower or fold, then title). The fold then keeps
// the first character of the canonical decomposition.
[[nodiscard]] inline std::uint32_t convertCase(std::uint32_t v, std::uint32_t options) {
  const bool upper = (options & LXU_CASE_UPPER) != 0;
  const bool lower = (options & LXU_CASE_LOWER) != 0;
  const bool title = (options & LXU_CASE_TITLE) != 0;
  const bool fold = (options & LXU_CASE_NOACCENT) != 0;
  UChar32 c = static_cast<UChar32>(codePointOf(v));
  bool latin1Done = false;
  if (c < 0x100 && (upper || lower || fold)) {
    if (upper) return static_cast<std::uint32_t>(u_toupper(c));
    if (lower) return static_cast<std::uint32_t>(u_tolower(c));
    c = u_tolower(c);
    latin1Done = true;
  }
  const std::uint32_t cat = category(static_cast<std::uint32_t>(c));
  const bool search = (!latin1Done && upper && cat == kLl) || ((lower || fold) && cat == kLu) ||
                      (title && cat != kLt);
  if (search) c = upper ? u_toupper(c) : (lower || fold) ? u_tolower(c) : u_totitle(c);
  if (!fold) return static_cast<std::uint32_t>(c);
  return baseLetter(static_cast<std::uint32_t>(c));
}

// lxu4CnvCase with LXU_CASE_LOWER of one value (a unit, a lone surrogate or a
// packed pair), as the case-insensitive comparison and search use it.
[[nodiscard]] inline std::uint32_t lowerCase(std::uint32_t v) { return convertCase(v, LXU_CASE_LOWER); }

// ---- Classes --------------------------------------------------------------------

[[nodiscard]] constexpr bool inSet(std::uint32_t cat, std::initializer_list<std::uint32_t> set) noexcept {
  for (std::uint32_t c : set)
    if (c == cat) return true;
  return false;
}
[[nodiscard]] constexpr bool inExcludedRange(std::uint32_t v) noexcept { return v >= 0xF900 && v <= 0xFFFE; }
[[nodiscard]] constexpr bool isXmlExtender(std::uint32_t v) noexcept {
  return v == 0x00B7 || v == 0x02D0 || v == 0x02D1 || v == 0x02EE || v == 0x0387 || v == 0x0640 ||
         v == 0x0E46 || v == 0x0EC6 || v == 0x1843 || v == 0x3005 || (v >= 0x3031 && v <= 0x3035) ||
         (v >= 0x309D && v <= 0x309E) || (v >= 0x30FC && v <= 0x30FE);
}
// XML 1.0 PubidChar: #x20 | #xD | #xA | [a-zA-Z0-9] | [-'()+,./:=?;!*#@$_%].
[[nodiscard]] inline bool isPubidChar(std::uint32_t v) noexcept {
  if (v == 0x20 || v == 0xD || v == 0xA) return true;
  if ((v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z') || (v >= '0' && v <= '9')) return true;
  return v != 0 && v < 0x80 && std::string_view("-'()+,./:=?;!*#@$_%").find(static_cast<char>(v)) != std::string_view::npos;
}

// The compatibility test of a value as the XML letter classes make it (a BMP
// character or a packed pair; a lone surrogate unit is never one). isCompat
// answers it for a code point, so callers can precompute it.
template <class IsCompat>
[[nodiscard]] bool compatibilityOf(std::uint32_t v, const IsCompat &isCompat) {
  const std::uint32_t cp = codePointOf(v);
  if (cp > kMaxCodePoint || isSurrogate(cp)) return false;
  return isCompat(cp);
}

// XML Letter, and with nameStart the name-start character (colon and low line).
template <class IsCompat>
[[nodiscard]] bool xmlLetter(std::uint32_t v, bool nameStart, const IsCompat &isCompat) {
  const std::uint32_t cat = category(v);
  bool byCategory = true;
  if (v >= 0xA0) {
    if (compatibilityOf(v, isCompat))
      byCategory = false;
    else if (inExcludedRange(v))
      return false;
  }
  if (byCategory && (inSet(cat, {kNl, kLu, kLl, kLt, kLo}) || (nameStart && v == 0x3A))) return true;
  return (v >= 0x02BB && v <= 0x02C1) || v == 0x0559 || v == 0x06E5 || v == 0x06E6 || (nameStart && v == 0x5F);
}

// Membership of a value (as passed to lxu4TstClass) in a class, from its ICU
// category and the compatibility test isCompat (for code points).
template <class IsCompat>
[[nodiscard]] bool inClass(std::uint32_t v, std::uint32_t classNumber, const IsCompat &isCompat) {
  const std::uint32_t cat = category(v);
  switch (classNumber) {
  case 0: return inSet(cat, {kLu, kLl, kLt, kLm, kLo});
  case 1: return inSet(cat, {kLu, kLl, kLt, kLo});
  case 2: return cat == kLl;
  case 3: return cat == kLu;
  case 4: return cat == kLt;
  case 5: return inSet(cat, {kNd, kNl, kNo, kLu, kLl, kLt, kLm, kLo});
  case 6: return cat == kNd;
  case 7:
    return (v >= '0' && v <= '9') || (v >= 'A' && v <= 'F') || (v >= 'a' && v <= 'f') ||
           (v >= 0xFF10 && v <= 0xFF19) || (v >= 0xFF21 && v <= 0xFF26) || (v >= 0xFF41 && v <= 0xFF46);
  case 8: return inSet(cat, {kZl, kZp, kCc, kCf});
  case 9: return inSet(cat, {kPc, kPd, kPs, kPe, kPo, kPi, kPf});
  case 10: return cat == kZs;
  case 11: return inSet(cat, {kZs, kZl, kZp});
  case 12: return inSet(cat, {kMn, kMc, kMe, kNd, kLu, kLl, kLt, kLm, kLo});
  case 13: return inSet(cat, {kNd, kNl, kNo, kLu, kLl, kLt, kLm, kLo, kPc, kPd, kPs, kPe, kPo, kPi, kPf});
  case 14: return !inSet(cat, {kCn, kCc, kCf, kCs, kCo});
  case 15: return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
  case 16: return xmlLetter(v, false, isCompat);
  case 17: return v == 0x20 || v == 0x9 || v == 0xD || v == 0xA;
  case 18: return cat == kNd && !inExcludedRange(v);
  case 19: return inSet(cat, {kMn, kMc, kMe}) && !inExcludedRange(v);
  case 20: return isXmlExtender(v);
  case 21:
    return xmlLetter(v, false, isCompat) || v == 0x2E || v == 0x2D || v == 0x3A || v == 0x5F ||
           (!inExcludedRange(v) && (inSet(cat, {kMn, kMc, kMe, kNd}) || isXmlExtender(v)));
  case 22: return xmlLetter(v, true, isCompat);
  case 23: return v <= 0x7A && isPubidChar(v);
  default: return false;
  }
}
[[nodiscard]] inline bool inClass(std::uint32_t v, std::uint32_t classNumber) {
  return inClass(v, classNumber, [](std::uint32_t cp) { return isCompatibilityCharacter(cp); });
}

} // namespace lxutest

#endif // LXU_TESTS_SUPPORT_REFERENCE_H
