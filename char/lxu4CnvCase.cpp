// char/lxu4CnvCase.cpp: case mapping of one character: upper, lower and title case
// and the accent-stripping fold. Each mapping is one Latin-1 array read or one
// binary search of a case pair table, gated by the character's category.
#include "char/lxuChar.h"

namespace lxu {
namespace {

constexpr std::uint32_t kUpper = LXU_CASE_UPPER;
constexpr std::uint32_t kLower = LXU_CASE_LOWER;
constexpr std::uint32_t kTitle = LXU_CASE_TITLE;
constexpr std::uint32_t kNoAccent = LXU_CASE_NOACCENT;

// The first character of a canonical decomposition of key, as a code point: what
// the accent fold keeps of a character. A character whose decomposition is empty,
// or that has none, keeps itself.
[[nodiscard]] std::uint32_t baseLetter(const unsigned char *object, std::uint32_t key) noexcept {
  lxuCodeUnit units[2];
  const std::int32_t length = decompose(object, units, 2, key, LXU_DECOMP_CANONICAL);
  if (length <= 0) return toCodePoint(key);
  if (length >= 2 && isHighSurrogate(units[0]) && isLowSurrogate(units[1]))
    return packedToCodePoint(joinPair(units[0], units[1]));
  return units[0];
}

// The pair table of the options: upper wins over lower and the fold, which win
// over title.
[[nodiscard]] cd::PairTable caseTableFor(const unsigned char *object, std::uint32_t options) noexcept {
  if (options & kUpper) return cd::pairTable(object, cd::kUpperPairs);
  if (options & (kLower | kNoAccent)) return cd::pairTable(object, cd::kLowerPairs);
  return cd::pairTable(object, cd::kTitlePairs);
}

} // namespace

std::uint32_t convertCase(const unsigned char *object, std::uint32_t ch, std::uint32_t options) noexcept {
  std::uint32_t key = characterKey(ch);
  if (key == kNoCharacter) return ch;

  if (key < 0x100 && (options & (kUpper | kLower | kNoAccent))) {
    if (options & kUpper) return cd::load(object, cd::kUpperLatin1, key);
    key = cd::load(object, cd::kLowerLatin1, key);
    if (options & kLower) return key;
  }

  const std::uint32_t category = categoryOf(propertyOf(object, key));
  const bool search = ((options & kUpper) && is(category, Category::Ll)) ||
                      ((options & (kLower | kNoAccent)) && is(category, Category::Lu)) ||
                      ((options & kTitle) && !is(category, Category::Lt));
  if (search) {
    std::uint32_t mapped = 0;
    if (caseTableFor(object, options).find(key, mapped)) {
      if (!(options & kNoAccent)) return toCodePoint(mapped);
      key = characterKey(mapped);
    }
  }
  return (options & kNoAccent) ? baseLetter(object, key) : toCodePoint(key);
}

} // namespace lxu

LXU_EXPORT uint32_t lxu4CnvCase(lxuContext *ctx, uint32_t ch, uint32_t options) noexcept {
  const unsigned char *object = lxu::charData(ctx);
  // The two options asked for most often alone take their short path.
  if (options == LXU_CASE_LOWER) return lxu::lowerCaseOf(object, ch);
  if (options == LXU_CASE_UPPER) return lxu::upperCaseOf(object, ch);
  return lxu::convertCase(object, ch, options);
}
