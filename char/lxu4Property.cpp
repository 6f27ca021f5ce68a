// char/lxu4Property.cpp: the property value of a character and its membership in
// the 24 numbered classes (letters, digits, punctuation, separators and the
// character productions of XML names). Every test costs one property lookup, plus
// one decomposition entry for the XML letter classes at 0xA0 and above.
#include "char/lxuChar.h"

namespace lxu {
namespace {

constexpr std::uint32_t kLetters = categories({Category::Lu, Category::Ll, Category::Lt, Category::Lm, Category::Lo});
constexpr std::uint32_t kLettersButModifier = categories({Category::Lu, Category::Ll, Category::Lt, Category::Lo});
constexpr std::uint32_t kNumbers = categories({Category::Nd, Category::Nl, Category::No});
constexpr std::uint32_t kMarks = categories({Category::Mn, Category::Mc, Category::Me});
constexpr std::uint32_t kPunctuation = categories(
    {Category::Pc, Category::Pd, Category::Ps, Category::Pe, Category::Po, Category::Pi, Category::Pf});
constexpr std::uint32_t kSeparators = categories({Category::Zs, Category::Zl, Category::Zp});
constexpr std::uint32_t kControls = categories({Category::Zl, Category::Zp, Category::Cc, Category::Cf});
constexpr std::uint32_t kNotGraphic =
    categories({Category::Cn, Category::Cc, Category::Cf, Category::Cs, Category::Co});
constexpr std::uint32_t kXmlLetterCategories =
    categories({Category::Nl, Category::Lu, Category::Ll, Category::Lt, Category::Lo});

[[nodiscard]] constexpr bool isHexDigit(std::uint32_t v) noexcept {
  return (v >= 0x30 && v <= 0x39) || (v >= 0x41 && v <= 0x46) || (v >= 0x61 && v <= 0x66) ||
         (v >= 0xFF10 && v <= 0xFF19) || (v >= 0xFF21 && v <= 0xFF26) || (v >= 0xFF41 && v <= 0xFF46);
}

// XML 1.0 Char; a supplementary character only as a code point.
[[nodiscard]] constexpr bool isXmlChar(std::uint32_t v) noexcept {
  return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
}

[[nodiscard]] constexpr bool isXmlWhiteSpace(std::uint32_t v) noexcept {
  return v == 0x20 || v == 0x9 || v == 0xD || v == 0xA;
}

// The compatibility-ideograph and specials range the XML name classes exclude.
[[nodiscard]] constexpr bool inExcludedRange(std::uint32_t v) noexcept { return v >= 0xF900 && v <= 0xFFFE; }

[[nodiscard]] constexpr bool isXmlExtender(std::uint32_t v) noexcept {
  switch (v) {
  case 0x00B7: case 0x02D0: case 0x02D1: case 0x02EE: case 0x0387: case 0x0640:
  case 0x0E46: case 0x0EC6: case 0x1843: case 0x3005:
    return true;
  default:
    return (v >= 0x3031 && v <= 0x3035) || (v >= 0x309D && v <= 0x309E) || (v >= 0x30FC && v <= 0x30FE);
  }
}

// The modifier letters XML counts as letters although their category says not.
[[nodiscard]] constexpr bool isXmlExtraLetter(std::uint32_t v) noexcept {
  return (v >= 0x02BB && v <= 0x02C1) || v == 0x0559 || v == 0x06E5 || v == 0x06E6;
}

// XML Letter, with nameStart adding the colon and the low line of a name-start
// character. From 0xA0 up a compatibility character skips the category test and
// the range 0xF900-0xFFFE is excluded.
[[nodiscard]] bool isXmlLetter(const unsigned char *object, std::uint32_t v, std::uint32_t category,
                               bool nameStart) noexcept {
  bool byCategory = true;
  if (v >= 0xA0) {
    if (isCompatibilityCharacter(object, v))
      byCategory = false;
    else if (inExcludedRange(v))
      return false;
  }
  if (byCategory && (inCategories(category, kXmlLetterCategories) || (nameStart && v == 0x3A))) return true;
  return isXmlExtraLetter(v) || (nameStart && v == 0x5F);
}

[[nodiscard]] bool isXmlNameChar(const unsigned char *object, std::uint32_t v, std::uint32_t category) noexcept {
  if (isXmlLetter(object, v, category, false) || v == 0x2E || v == 0x2D || v == 0x3A || v == 0x5F) return true;
  return !inExcludedRange(v) && (inCategories(category, kMarks) || isXmlExtender(v) || is(category, Category::Nd));
}

} // namespace

bool isCompatibilityCharacter(const unsigned char *object, std::uint32_t ch) noexcept {
  // A lone surrogate unit is no character; its page of the root index belongs to
  // the supplementary lookups, so it is answered here rather than looked up.
  const std::uint32_t key = characterKey(ch);
  if (key == kNoCharacter || (key <= 0xFFFF && isSurrogate(key))) return false;
  return cd::DecompositionArea(object).lookup(key).compatibilityOnly();
}

bool testClass(const unsigned char *object, std::uint32_t ch, std::uint32_t classNumber) noexcept {
  const std::uint32_t cat = categoryOf(propertyOf(object, ch));
  switch (classNumber) {
  case 0: return inCategories(cat, kLetters);
  case 1: return inCategories(cat, kLettersButModifier);
  case 2: return is(cat, Category::Ll);
  case 3: return is(cat, Category::Lu);
  case 4: return is(cat, Category::Lt);
  case 5: return inCategories(cat, kLetters | kNumbers);
  case 6: return is(cat, Category::Nd);
  case 7: return isHexDigit(ch);
  case 8: return inCategories(cat, kControls);
  case 9: return inCategories(cat, kPunctuation);
  case 10: return is(cat, Category::Zs);
  case 11: return inCategories(cat, kSeparators);
  case 12: return inCategories(cat, kMarks | categories({Category::Nd}) | kLetters);
  case 13: return inCategories(cat, kNumbers | kLetters | kPunctuation);
  case 14: return !inCategories(cat, kNotGraphic);
  case 15: return isXmlChar(ch);
  case 16: return isXmlLetter(object, ch, cat, false);
  case 17: return isXmlWhiteSpace(ch);
  case 18: return is(cat, Category::Nd) && !inExcludedRange(ch);
  case 19: return inCategories(cat, kMarks) && !inExcludedRange(ch);
  case 20: return isXmlExtender(ch);
  case 21: return isXmlNameChar(object, ch, cat);
  case 22: return isXmlLetter(object, ch, cat, true);
  case 23: return ch <= 0x7A && nlsXmlPubidCharTable[ch] != 0;
  default: return false;
  }
}

} // namespace lxu

LXU_EXPORT uint32_t lxu4Property(lxuContext *ctx, uint32_t ch) noexcept {
  return lxu::propertyOf(lxu::charData(ctx), ch);
}

LXU_EXPORT int32_t lxu4TstClass(lxuContext *ctx, uint32_t ch, uint32_t classNumber) noexcept {
  if (classNumber > 23) return 0;
  return lxu::testClass(lxu::charData(ctx), ch, classNumber) ? 1 : 0;
}

LXU_EXPORT int32_t lxu4TstClsIsCompatibleChar(lxuContext *ctx, uint32_t ch) noexcept {
  return lxu::isCompatibilityCharacter(lxu::charData(ctx), ch) ? 1 : 0;
}

LXU_EXPORT int32_t lxu4TstClsXMLPubidChar0(uint32_t ch) noexcept {
  return ch <= 0x7A ? nlsXmlPubidCharTable[ch] : 0;
}
