// ident/lxuZelIdentifier.cpp: unquoted database identifiers: a letter of any script
// first, then letters, decimal digits, '#', '_' and '$'. A surrogate pair is tested
// as one character; a lone or cut-off surrogate makes the identifier invalid.
#include "char/lxuChar.h"

namespace lxu {
namespace {

// The letter class (0) and the decimal digit class (6) of lxu4TstClass, decided
// from one property lookup of the character.
constexpr std::uint32_t kLetters = categories({Category::Lu, Category::Ll, Category::Lt, Category::Lm, Category::Lo});
constexpr std::uint32_t kLettersAndDigits = kLetters | categories({Category::Nd});

[[nodiscard]] bool isIdentifier(const unsigned char *object, const lxuCodeUnit *text, std::uint32_t len) noexcept {
  if (len == 0 || text[0] == 0) return false;

  // The first character: a letter, a pair counting as one.
  std::uint32_t pos = 1;
  std::uint32_t ch = text[0];
  if (isHighSurrogate(ch)) {
    if (len < 2 || !isLowSurrogate(text[1])) return false;
    ch = (ch << 16) | text[1];
    pos = 2;
  }
  if (!inCategories(categoryOf(propertyOf(object, ch)), kLetters)) return false;

  // Then letters, digits and the three marks, up to len units or a zero unit.
  while (pos < len) {
    const lxuCodeUnit unit = text[pos];
    if (unit == 0) break;
    // The three marks are tested by unit value; the answer is the same in
    // whichever order the tests run.
    if (unit == 0x23 || unit == 0x5F || unit == 0x24) {
      ++pos;
      continue;
    }
    ch = unit;
    std::uint32_t step = 1;
    if (isHighSurrogate(unit)) {
      if (pos + 1 >= len || !isLowSurrogate(text[pos + 1])) return false;
      ch = (ch << 16) | text[pos + 1];
      step = 2;
    }
    if (!inCategories(categoryOf(propertyOf(object, ch)), kLettersAndDigits)) return false;
    pos += step;
  }
  return true;
}

} // namespace
} // namespace lxu

LXU_EXPORT int32_t lxuZelIdentifier(lxuContext *ctx, const lxuCodeUnit *text, uint32_t len) noexcept {
  if (len == 0) return 0;
  return lxu::isIdentifier(lxu::charData(ctx), text, len) ? 1 : 0;
}
