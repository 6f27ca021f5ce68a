// tests/support/patternReference.h: lxuSchPattern's rules read as plainly as they
// can be, for the tests and the pattern-search fuzz target to hold it against:
// every start (forward) or end (backward) position in turn, the pattern compared
// afresh at each, one step at a time.
#ifndef LXU_TESTS_SUPPORT_PATTERN_REFERENCE_H
#define LXU_TESTS_SUPPORT_PATTERN_REFERENCE_H

#include <cstdint>

#include "lxu.h"

namespace patternref {

[[nodiscard]] constexpr bool isHigh(std::uint32_t u) noexcept { return u >= 0xD800 && u <= 0xDBFF; }
[[nodiscard]] constexpr bool isLow(std::uint32_t u) noexcept { return u >= 0xDC00 && u <= 0xDFFF; }
// The search as its rules read: every start (forward) or end (backward) position
// in turn, the pattern compared afresh at each, one step at a time.

// One comparison step with LXU_SCH_NOCASE, forward: the units compared (1 or 2),
// 0 for a mismatch. pPair/tPair: pc and tc form pairs with the unit after them.
inline std::uint32_t foldedStep(lxuContext *ctx, std::uint32_t pc, std::uint32_t pNext, bool pPair, std::uint32_t tc,
                         std::uint32_t tNext, bool tPair, bool backward) {
  const auto lower = [ctx](std::uint32_t v) { return lxu4CnvCase(ctx, v, LXU_CASE_LOWER); };
  // Backward the roles of the halves swap: a pair ends in a low surrogate.
  const auto opens = [backward](std::uint32_t u) { return backward ? patternref::isLow(u) : patternref::isHigh(u); };
  const auto closes = [backward](std::uint32_t u) { return backward ? patternref::isHigh(u) : patternref::isLow(u); };
  if ((opens(pc) && !pPair) || (opens(tc) && !tPair)) return pc == tc ? 1 : 0;
  if (closes(pc) || closes(tc)) return pc == tc ? 1 : 0;
  if (pPair && tPair) {
    const std::uint32_t p = backward ? (pNext << 16 | pc) : (pc << 16 | pNext);
    const std::uint32_t t = backward ? (tNext << 16 | tc) : (tc << 16 | tNext);
    return lower(p) == lower(t) ? 2 : 0;
  }
  return lower(pc) == lower(tc) ? 1 : 0;
}

inline bool referenceForwardMatch(lxuContext *ctx, const lxuCodeUnit *text, std::uint32_t textLen, const lxuCodeUnit *s,
                           const lxuCodeUnit *pattern, std::uint32_t patLen, bool nocase) {
  std::uint64_t pi = 0;
  const lxuCodeUnit *t = s;
  for (;;) {
    if (pi >= patLen || pattern[pi] == 0) return true;
    if (static_cast<std::uint64_t>(t - text) >= textLen || *t == 0) return false;
    const std::uint32_t pc = pattern[pi];
    const std::uint32_t tc = *t;
    std::uint32_t step = pc == tc ? 1 : 0;
    if (nocase) {
      const bool pPair = patternref::isHigh(pc) && pi + 1 < patLen && patternref::isLow(pattern[pi + 1]);
      const bool tPair = patternref::isHigh(tc) && static_cast<std::uint64_t>(t + 1 - text) < textLen && patternref::isLow(t[1]);
      step = foldedStep(ctx, pc, pPair ? pattern[pi + 1] : 0, pPair, tc, tPair ? t[1] : 0, tPair, false);
    }
    if (step == 0) return false;
    pi += step;
    t += step;
  }
}

inline const lxuCodeUnit *referenceSearch(lxuContext *ctx, const lxuCodeUnit *text, std::uint32_t textLen,
                                   const lxuCodeUnit *pattern, std::uint32_t patLen, std::uint32_t occurrence,
                                   std::uint32_t flags) {
  if (pattern == nullptr || patLen == 0 || occurrence == 0) return nullptr;
  const bool nocase = (flags & LXU_SCH_NOCASE) != 0;
  std::uint32_t found = 0;
  if ((flags & LXU_SCH_BACKWARD) == 0) {
    if (textLen == 0) return nullptr;
    std::uint64_t remaining = textLen;
    for (const lxuCodeUnit *s = text;; ++s) {
      if (*s == 0) return nullptr;
      if (referenceForwardMatch(ctx, text, textLen, s, pattern, patLen, nocase) && ++found == occurrence) return s;
      if (--remaining == 0) return nullptr;
    }
  }
  const std::int64_t n = textLen == LXU_LENGTH_TO_ZERO ? lxuStrLen(ctx, text) : textLen;
  const std::int64_t m = patLen == LXU_LENGTH_TO_ZERO ? lxuStrLen(ctx, pattern) : patLen;
  for (std::int64_t e = n - 1; e >= 0; --e) {
    std::int64_t pi = m - 1;
    std::int64_t ti = e;
    bool match = true;
    while (pi >= 0) {
      if (ti < 0 || pattern[pi] == 0) {
        match = false;
        break;
      }
      const std::uint32_t pc = pattern[pi];
      const std::uint32_t tc = text[ti];
      std::uint32_t step = pc == tc ? 1 : 0;
      if (nocase) {
        const bool pPair = patternref::isLow(pc) && pi > 0 && patternref::isHigh(pattern[pi - 1]);
        const bool tPair = patternref::isLow(tc) && ti > 0 && patternref::isHigh(text[ti - 1]);
        step = foldedStep(ctx, pc, pPair ? pattern[pi - 1] : 0, pPair, tc, tPair ? text[ti - 1] : 0, tPair, true);
      }
      if (step == 0) {
        match = false;
        break;
      }
      pi -= step;
      ti -= step;
    }
    if (match && ++found == occurrence) return text + ti + 1;
  }
  return nullptr;
}

} // namespace patternref

#endif // LXU_TESTS_SUPPORT_PATTERN_REFERENCE_H
