// search/lxuSchPattern.cpp: the n-th occurrence of a UTF-16 pattern in a text,
// counted from the start or from the end, exactly or through lower-case mappings.
// Every start position is tried afresh and the search moves on by one unit, so
// occurrences overlap; the fast paths only skip positions that cannot match.
#include "char/lxuChar.h"
#include "string/lxuScan.h"

namespace lxu {
namespace {

using scan::Unit;

// Occurrences are counted in the search direction; each returns true when it
// was the one sought.
class Countdown {
public:
  explicit Countdown(std::uint32_t occurrence) noexcept : left_(occurrence) {}
  [[nodiscard]] bool reached() noexcept { return --left_ == 0; }

private:
  std::uint32_t left_;
};

// Every comparison step advances the pattern and the text by the same number of
// units (one, or two for a pair against a pair), so a match of an m-unit pattern
// covers exactly m text units. Forward, a start s can match only while s + m
// stays within the text; backward, an end e only from e = m - 1 on.

// ---- Exact ---------------------------------------------------------------------
// The scan finds the pattern's first (forward) or last (backward) unit; the rest
// is compared block-wise. The pattern holds no zero unit, so a zero text unit in
// the window is a difference, as the walk's stop at it makes it.

[[nodiscard]] const lxuCodeUnit *forwardExact(const Unit *text, std::uint32_t textLen, const Unit *pattern,
                                              std::size_t m, Countdown occurrence) noexcept {
  if (textLen < m) return nullptr;
  const std::size_t starts = std::size_t{textLen} - m + 1;
  const scan::OrZero<scan::OneUnit> first{{pattern[0]}};
  for (std::size_t s = 0; s < starts; ++s) {
    s += scan::findInRange(text + s, starts - s, first);
    if (s == starts || text[s] == 0) return nullptr;
    if (scan::firstDifference(text + s + 1, pattern + 1, m - 1) == m - 1 && occurrence.reached()) return text + s;
  }
  return nullptr;
}

// n is the text's length; pattern holds m (1..n) non-zero units.
[[nodiscard]] const lxuCodeUnit *backwardExact(const Unit *text, std::size_t n, const Unit *pattern, std::size_t m,
                                               Countdown occurrence) noexcept {
  const Unit *ends = text + m - 1; // ends[i] closes the window that starts at text[i]
  const scan::OneUnit last{pattern[m - 1]};
  for (std::size_t limit = n - m + 1; limit > 0;) {
    const std::size_t s = scan::findLastInRange(ends, limit, last);
    if (s == limit) return nullptr;
    if (scan::firstDifference(text + s, pattern, m - 1) == m - 1 && occurrence.reached()) return text + s;
    limit = s;
  }
  return nullptr;
}

// ---- Case-insensitive ----------------------------------------------------------

// Units below U+0080 change case only between A-Z and a-z, each the other's
// mapping (the data compiler and the NLS core's load check hold every object to
// it), so the only units below it whose lower-case mapping is a given value are
// that value and, for a lower-case letter, its upper-case partner. Every other
// unit that may match is at or above U+0080.
inline constexpr Unit kFoldBound = 0x80;

// The units a folded comparison can accept against the pattern unit pc, taken
// alone: pc itself when it is compared exactly (a surrogate outside a pair, or
// any surrogate the direction never pairs from: exact), otherwise the units
// whose lower-case mapping can equal pc's, by the bound above. A bound of 0xFFFF
// also admits U+FFFF, which the comparison then turns down.
[[nodiscard]] scan::EitherUnitOrAbove candidatesFor(const CaseData &data, Unit pc, bool exact) noexcept {
  if (exact) return {pc, pc, 0xFFFF};
  const std::uint32_t lower = lowerCaseOf(data, pc);
  if (lower >= kFoldBound) return {kFoldBound, kFoldBound, kFoldBound};
  const std::uint32_t upper = upperCaseOf(data, lower);
  return {static_cast<Unit>(lower), static_cast<Unit>(upper < kFoldBound ? upper : lower), kFoldBound};
}

// The forward comparison at t, with tLeft text units from t within the text
// length. pc and tc form pairs with the unit after them in their own string; a
// surrogate outside a pair, or a low one on either side, is compared exactly;
// two pairs by the lower-case mappings of their code points; anything else unit
// by unit through the mapping (a paired high surrogate against a non-surrogate
// taken as its unit value).
[[nodiscard]] bool matchesForward(const CaseData &data, const Unit *t, std::size_t tLeft, const Unit *p,
                                  std::size_t m) noexcept {
  for (std::size_t i = 0; i < m;) {
    if (i >= tLeft || t[i] == 0) return false;
    const Unit pc = p[i];
    const Unit tc = t[i];
    const bool pPair = isHighSurrogate(pc) && i + 1 < m && isLowSurrogate(p[i + 1]);
    const bool tPair = isHighSurrogate(tc) && i + 1 < tLeft && isLowSurrogate(t[i + 1]);
    if ((isHighSurrogate(pc) && !pPair) || (isHighSurrogate(tc) && !tPair) || isLowSurrogate(pc) ||
        isLowSurrogate(tc)) {
      if (pc != tc) return false;
      ++i;
    } else if (pPair && tPair) {
      if (lowerCaseOf(data, joinPair(pc, p[i + 1])) != lowerCaseOf(data, joinPair(tc, t[i + 1]))) return false;
      i += 2;
    } else {
      if (pc != tc && lowerCaseOf(data, pc) != lowerCaseOf(data, tc)) return false;
      ++i;
    }
  }
  return true;
}

// The backward comparison of the m pattern units against text[e - m + 1 .. e]
// (e >= m - 1), mirrored: units pair with the high surrogate before them, and a
// high surrogate or a low one outside a pair is compared exactly. Zero text units
// are ordinary; the pattern holds none.
[[nodiscard]] bool matchesBackward(const CaseData &data, const Unit *text, std::size_t e, const Unit *p,
                                   std::size_t m) noexcept {
  const Unit *t = text + e - (m - 1); // aligned with p
  for (std::size_t left = m; left > 0;) {
    const std::size_t i = left - 1;
    const Unit pc = p[i];
    const Unit tc = t[i];
    const bool pPair = isLowSurrogate(pc) && i > 0 && isHighSurrogate(p[i - 1]);
    const bool tPair = isLowSurrogate(tc) && t + i > text && isHighSurrogate(t[i - 1]);
    if ((isLowSurrogate(pc) && !pPair) || (isLowSurrogate(tc) && !tPair) || isHighSurrogate(pc) ||
        isHighSurrogate(tc)) {
      if (pc != tc) return false;
      --left;
    } else if (pPair && tPair) {
      if (lowerCaseOf(data, joinPair(p[i - 1], pc)) != lowerCaseOf(data, joinPair(t[i - 1], tc))) return false;
      left -= 2;
    } else {
      if (pc != tc && lowerCaseOf(data, pc) != lowerCaseOf(data, tc)) return false;
      --left;
    }
  }
  return true;
}

// The scan visits the candidates for the pattern's first unit. Where they are
// dense (text in a script above U+0080, where every unit is one) a scan per
// candidate costs more than it skips, so after each scan the walk goes on unit by
// unit until kDenseRun units in a row are ruled out.
inline constexpr unsigned kDenseRun = 16;

[[nodiscard]] const lxuCodeUnit *forwardFolded(const CaseData &data, const Unit *text, std::uint32_t textLen,
                                               const Unit *pattern, std::size_t m,
                                               Countdown occurrence) noexcept {
  if (textLen < m) return nullptr;
  const bool exact = isLowSurrogate(pattern[0]) ||
                     (isHighSurrogate(pattern[0]) && (m < 2 || !isLowSurrogate(pattern[1])));
  const scan::EitherUnitOrAbove candidates = candidatesFor(data, pattern[0], exact);
  const scan::OrZero<scan::EitherUnitOrAbove> stop{candidates};
  const std::size_t starts = std::size_t{textLen} - m + 1;
  for (std::size_t s = 0; s < starts;) {
    s += scan::findInRange(text + s, starts - s, stop);
    for (unsigned ruledOut = 0; ruledOut < kDenseRun && s < starts; ++s) {
      const Unit u = text[s];
      if (u == 0) return nullptr;
      if (!scan::hit(candidates, u)) {
        ++ruledOut;
        continue;
      }
      ruledOut = 0;
      if (matchesForward(data, text + s, textLen - s, pattern, m) && occurrence.reached()) return text + s;
    }
  }
  return nullptr;
}

[[nodiscard]] const lxuCodeUnit *backwardFolded(const CaseData &data, const Unit *text, std::size_t n,
                                                const Unit *pattern, std::size_t m,
                                                Countdown occurrence) noexcept {
  const Unit pc = pattern[m - 1];
  const bool exact = isHighSurrogate(pc) || (isLowSurrogate(pc) && (m < 2 || !isHighSurrogate(pattern[m - 2])));
  const scan::EitherUnitOrAbove candidates = candidatesFor(data, pc, exact);
  const Unit *ends = text + m - 1; // ends[s] closes the window that starts at text[s]
  for (std::size_t limit = n - m + 1; limit > 0;) {
    std::size_t s = scan::findLastInRange(ends, limit, candidates);
    if (s == limit) return nullptr;
    for (unsigned ruledOut = 0; ruledOut < kDenseRun; --s) {
      if (!scan::hit(candidates, ends[s])) {
        ++ruledOut;
      } else {
        ruledOut = 0;
        if (matchesBackward(data, text, s + m - 1, pattern, m) && occurrence.reached()) return text + s;
      }
      if (s == 0) return nullptr;
    }
    limit = s + 1; // the starts below limit are still to be tried
  }
  return nullptr;
}

// ---- Entry ---------------------------------------------------------------------

// A pattern that ends before its first unit matches at every start position at
// once: forward the occurrence-th is text + occurrence - 1 unless the text ends
// (its length or a zero unit) before it.
[[nodiscard]] const lxuCodeUnit *forwardEmpty(const Unit *text, std::uint32_t textLen,
                                              std::uint32_t occurrence) noexcept {
  const std::uint32_t reach = occurrence < textLen ? occurrence : textLen;
  if (scan::findInRange(text, reach, scan::OrZero<scan::NoUnit>{}) < reach) return nullptr;
  return occurrence <= textLen ? text + (occurrence - 1) : nullptr;
}

[[nodiscard]] const lxuCodeUnit *searchForward(lxuContext *ctx, const Unit *text, std::uint32_t textLen,
                                               const Unit *pattern, std::uint32_t patLen, Countdown occurrence,
                                               std::uint32_t raw, bool fold) noexcept {
  if (textLen == 0) return nullptr;
  // The pattern ends after patLen units or at its first zero unit.
  const std::size_t m = scan::findInRange(pattern, patLen, scan::OrZero<scan::NoUnit>{});
  if (m == 0) return forwardEmpty(text, textLen, raw);
  if (!fold) return forwardExact(text, textLen, pattern, m, occurrence);
  return forwardFolded(caseDataOf(ctx), text, textLen, pattern, m, occurrence);
}

[[nodiscard]] const lxuCodeUnit *searchBackward(lxuContext *ctx, const Unit *text, std::uint32_t textLen,
                                                const Unit *pattern, std::uint32_t patLen, Countdown occurrence,
                                                std::uint32_t raw, bool fold) noexcept {
  const std::size_t n = textLen == kLengthToZero ? static_cast<std::size_t>(scan::findZero(text) - text) : textLen;
  const std::size_t m =
      patLen == kLengthToZero ? static_cast<std::size_t>(scan::findZero(pattern) - pattern) : patLen;
  if (n == 0) return nullptr;
  // The empty pattern matches at each end e, giving e + 1: text + n first.
  if (m == 0) return raw <= n ? text + (n - raw + 1) : nullptr;
  // A match would need units before the text; a zero unit in the pattern fails
  // every comparison.
  if (m > n || scan::findInRange(pattern, m, scan::OneUnit{0}) < m) return nullptr;
  if (!fold) return backwardExact(text, n, pattern, m, occurrence);
  return backwardFolded(caseDataOf(ctx), text, n, pattern, m, occurrence);
}

} // namespace
} // namespace lxu

// Only case-insensitive searches read the character data object (through the
// case index when the NLS core built one).
LXU_EXPORT const lxuCodeUnit *lxuSchPattern(lxuContext *ctx, const lxuCodeUnit *text, uint32_t textLen,
                                            const lxuCodeUnit *pattern, uint32_t patLen, uint32_t occurrence,
                                            uint32_t flags) noexcept {
  if (pattern == nullptr || patLen == 0 || occurrence == 0) return nullptr;
  const bool fold = (flags & LXU_SCH_NOCASE) != 0;
  const lxu::Countdown countdown(occurrence);
  if ((flags & LXU_SCH_BACKWARD) == 0)
    return lxu::searchForward(ctx, text, textLen, pattern, patLen, countdown, occurrence, fold);
  return lxu::searchBackward(ctx, text, textLen, pattern, patLen, countdown, occurrence, fold);
}
