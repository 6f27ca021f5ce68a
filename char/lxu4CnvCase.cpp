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

// The value the pair table of the options holds for key, or key itself when it
// holds none: upper wins over lower and the fold, which win over title. A table
// entry that maps key to itself answers as a miss would, so the index need not
// tell the two apart.
[[nodiscard]] std::uint32_t caseTableValue(const CaseData &data, std::uint32_t options, std::uint32_t key) noexcept {
  namespace ci = layout::caseindex;
  const bool upper = (options & kUpper) != 0;
  const bool lower = !upper && (options & (kLower | kNoAccent)) != 0;
  if (data.index != nullptr)
    return ci::pairValue(*data.index, upper ? ci::Map::UpperPairs : lower ? ci::Map::LowerPairs : ci::Map::TitlePairs,
                         key);
  const cd::PairTable table = cd::pairTable(data.object, upper   ? cd::kUpperPairs
                                                         : lower ? cd::kLowerPairs
                                                                 : cd::kTitlePairs);
  std::uint32_t mapped = key;
  (void)table.find(key, mapped);
  return mapped;
}

} // namespace

std::uint32_t convertCase(const CaseData &data, std::uint32_t ch, std::uint32_t options) noexcept {
  const unsigned char *object = data.object;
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
    const std::uint32_t mapped = caseTableValue(data, options, key);
    if (!(options & kNoAccent)) return toCodePoint(mapped);
    key = characterKey(mapped);
  }
  return (options & kNoAccent) ? baseLetter(object, key) : toCodePoint(key);
}

} // namespace lxu

LXU_EXPORT uint32_t lxu4CnvCase(lxuContext *ctx, uint32_t ch, uint32_t options) noexcept {
  const lxu::CaseData data = lxu::caseDataOf(ctx);
  // The two options asked for most often alone take their short path.
  if (options == LXU_CASE_LOWER) return lxu::lowerCaseOf(data, ch);
  if (options == LXU_CASE_UPPER) return lxu::upperCaseOf(data, ch);
  return lxu::convertCase(data, ch, options);
}
