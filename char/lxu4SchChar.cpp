// char/lxu4SchChar.cpp: the n-th occurrence of one character in a zero-terminated
// UTF-16 string, forwards or backwards, exactly or through lower-case mappings.
// A BMP character is sought unit by unit, surrogate halves included; a
// supplementary one only among surrogate pairs.
#include "char/lxuChar.h"

namespace lxu {
namespace {

// Compares candidates with the sought character, through lower-case mappings when
// folding. Candidates are BMP units or packed pairs; the sought value is a code
// point, as the mappings return.
class Matcher {
public:
  Matcher(const unsigned char *object, std::uint32_t sought, bool fold) noexcept
      : object_(object), fold_(fold), sought_(fold ? lowerCaseOf(object, sought) : sought) {}

  [[nodiscard]] bool matches(std::uint32_t candidate) const noexcept {
    return (fold_ ? lowerCaseOf(object_, candidate) : toCodePoint(candidate)) == sought_;
  }

private:
  const unsigned char *object_;
  bool fold_;
  std::uint32_t sought_;
};

[[nodiscard]] const lxuCodeUnit *searchForward(const lxuCodeUnit *str, const Matcher &matcher, bool pairs,
                                               std::uint32_t occurrence) noexcept {
  for (const lxuCodeUnit *p = str; *p != 0; ++p) {
    std::uint32_t candidate = *p;
    if (pairs) {
      if (!isHighSurrogate(p[0]) || !isLowSurrogate(p[1])) continue;
      candidate = joinPair(p[0], p[1]);
    }
    if (matcher.matches(candidate) && --occurrence == 0) return p;
    if (pairs) ++p;
  }
  return nullptr;
}

[[nodiscard]] const lxuCodeUnit *searchBackward(const lxuCodeUnit *str, const Matcher &matcher, bool pairs,
                                                std::uint32_t occurrence) noexcept {
  const lxuCodeUnit *p = str;
  while (*p != 0) ++p;
  // The walk starts at the terminator: in BMP mode a search for the zero
  // character finds it first.
  for (;;) {
    if (!pairs) {
      if (matcher.matches(*p) && --occurrence == 0) return p;
    } else if (p > str && isLowSurrogate(p[0]) && isHighSurrogate(p[-1])) {
      --p;
      if (matcher.matches(joinPair(p[0], p[1])) && --occurrence == 0) return p;
    }
    if (p == str) return nullptr;
    --p;
  }
}

} // namespace
} // namespace lxu

// Case-insensitive search compares lower-case mappings, so only then is the
// character data object read.
LXU_EXPORT const lxuCodeUnit *lxu4SchChar(lxuContext *ctx, const lxuCodeUnit *str, uint32_t ch,
                                          uint32_t occurrence, uint32_t flags) noexcept {
  if (occurrence == 0 || str == nullptr || str[0] == 0) return nullptr;
  const uint32_t sought = lxu::toCodePoint(ch);
  const bool pairs = sought > 0xFFFF;
  const bool fold = (flags & LXU_SCH_NOCASE) != 0;
  const lxu::Matcher matcher(fold ? lxu::charData(ctx) : nullptr, sought, fold);
  return (flags & LXU_SCH_BACKWARD) ? lxu::searchBackward(str, matcher, pairs, occurrence)
                                    : lxu::searchForward(str, matcher, pairs, occurrence);
}
