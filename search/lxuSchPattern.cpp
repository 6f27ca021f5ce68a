// search/lxuSchPattern.cpp: the n-th occurrence of a UTF-16 pattern in a text,
// counted from the start or from the end, exactly or through lower-case mappings.
// Every start position is tried afresh and the search moves on by one unit, so
// occurrences overlap; the fast paths only skip positions that cannot match.
#include "char/lxuChar.h"
#include "search/lxuCountdown.h"
#include "search/lxuFolding.h"
#include "string/lxuScan.h"

namespace lxu {
namespace {

using scan::Unit;

using search::Countdown;

// Every comparison step advances the pattern and the text by the same number of
// units (one, or two for a pair against a pair), so a match of an m-unit pattern
// covers exactly m text units. Forward, a start s can match only while s + m
// stays within the text; backward, an end e only from e = m - 1 on.

// ---- Exact ---------------------------------------------------------------------
// The pattern holds no zero unit, so a zero text unit in a window is a
// difference, as the walk's stop at it makes it.

// A window of an m-unit pattern starting at s matches when its units after the
// first equal the pattern's (the first being known to).
[[nodiscard]] inline bool restMatches(const Unit *window, const Unit *pattern, std::size_t m) noexcept {
  return scan::firstDifference(window + 1, pattern + 1, m - 1) == m - 1;
}

// Without a vector path (or for a one-unit pattern) the scan finds each start
// holding the pattern's first unit.
[[nodiscard]] const lxuCodeUnit *forwardByFirstUnit(const Unit *text, std::uint32_t textLen, const Unit *pattern,
                                                    std::size_t m, Countdown occurrence) noexcept {
  const std::size_t starts = std::size_t{textLen} - m + 1;
  const scan::OrZero<scan::OneUnit> first{{pattern[0]}};
  for (std::size_t s = 0; s < starts; ++s) {
    s += scan::findInRange(text + s, starts - s, first);
    if (s == starts || text[s] == 0) return nullptr;
    if (restMatches(text + s, pattern, m) && occurrence.reached()) return text + s;
  }
  return nullptr;
}

// n is the text's length; pattern holds m (1..n) non-zero units. The scan finds
// the pattern's last unit, ends[s] closing the window that starts at text[s],
// and the units before it are compared.
[[nodiscard]] const lxuCodeUnit *backwardByLastUnit(const Unit *text, std::size_t n, const Unit *pattern,
                                                    std::size_t m, Countdown occurrence) noexcept {
  const Unit *ends = text + m - 1;
  const scan::OneUnit last{pattern[m - 1]};
  for (std::size_t limit = n - m + 1; limit > 0;) {
    const std::size_t s = scan::findLastInRange(ends, limit, last);
    if (s == limit) return nullptr;
    if (scan::firstDifference(text + s, pattern, m - 1) == m - 1 && occurrence.reached()) return text + s;
    limit = s;
  }
  return nullptr;
}

#if defined(LXU_SCAN_SSE2) || defined(LXU_SCAN_NEON)
// Two units or more, block-wise: a window can match only if its first unit is
// one the pattern's first unit may be compared equal with, and its last unit
// one the pattern's last unit may; each is a lane test (one unit exactly,
// through the mappings the candidates below). A block of eight window ends is
// read aligned, the eight starts k = m - 1 units before them unaligned; that
// load lies between the text's start and the end of the aligned block, so it
// reads no page the aligned scans would not. Ends before the first aligned block
// whose starts lie in the text are tried one by one. verify(window) compares a
// candidate window in full.
namespace vec = scan::vector;

template <class First, class Last> class BothEnds {
public:
  BothEnds(std::size_t k, First first, Last last) noexcept : k_(k), first_(first), last_(last) {}
  // The lanes of the aligned block at end whose windows may match.
  [[nodiscard]] vec::Mask candidates(const Unit *end) const noexcept {
    return vec::mask(vec::hits(last_, vec::load(end))) & vec::mask(vec::hits(first_, vec::loadUnaligned(end - k_)));
  }
  // The same for one window end.
  [[nodiscard]] bool candidate(const Unit *end) const noexcept {
    return scan::hit(last_, *end) && scan::hit(first_, end[-static_cast<std::ptrdiff_t>(k_)]);
  }
  [[nodiscard]] std::size_t k() const noexcept { return k_; }

private:
  std::size_t k_;
  First first_;
  Last last_;
};

// The first index at or after from at which text + index is block-aligned.
[[nodiscard]] inline std::size_t nextAligned(const Unit *text, std::size_t from) noexcept {
  const std::size_t before = vec::lanesBefore(text + from);
  return before == 0 ? from : from + vec::kLanes - before;
}

// Forward the walk stops at the first zero unit: one among the first k units
// fails every window before it, and one at an end e fails the windows ending at
// or after it, all later starts lying beyond it.
template <class First, class Last, class Verify>
[[nodiscard]] const lxuCodeUnit *forwardByBothEnds(const Unit *text, std::uint32_t textLen,
                                                   const BothEnds<First, Last> &ends, Verify verify,
                                                   Countdown occurrence) noexcept {
  const std::size_t k = ends.k();
  const std::size_t endLimit = textLen; // ends lie below it
  if (scan::findInRange(text, k, scan::OrZero<scan::NoUnit>{}) < k) return nullptr;
  const std::size_t aligned = nextAligned(text, k);
  for (std::size_t e = k; e < aligned; ++e) {
    if (e >= endLimit || text[e] == 0) return nullptr;
    if (ends.candidate(text + e) && verify(text + e - k) && occurrence.reached()) return text + e - k;
  }
  for (std::size_t at = aligned; at < endLimit; at += vec::kLanes) {
    vec::Mask valid = endLimit - at < vec::kLanes ? vec::lanesBelow(endLimit - at) : vec::kAllLanes;
    const vec::Mask zeros = vec::mask(vec::zeroLanes(vec::load(text + at))) & valid;
    if (zeros != 0) valid &= vec::lanesBelow(vec::firstLane(zeros));
    for (vec::Mask c = ends.candidates(text + at) & valid; c != 0;) {
      const std::size_t lane = vec::firstLane(c);
      const Unit *window = text + at + lane - k;
      if (verify(window) && occurrence.reached()) return window;
      c &= ~vec::lanesBelow(lane + 1);
    }
    if (zeros != 0) return nullptr;
  }
  return nullptr;
}

// Backward the blocks go down from the one holding the last unit; the ends
// below the first aligned block whose starts lie in the text come last, one by
// one.
template <class First, class Last, class Verify>
[[nodiscard]] const lxuCodeUnit *backwardByBothEnds(const Unit *text, std::size_t n, const BothEnds<First, Last> &ends,
                                                    Verify verify, Countdown occurrence) noexcept {
  const std::size_t k = ends.k();
  const std::size_t low = nextAligned(text, k);
  const std::size_t before = vec::lanesBefore(text + n - 1); // the top block may start before the text
  if (n - 1 >= before && n - 1 - before >= low) {
    for (std::size_t at = n - 1 - before;; at -= vec::kLanes) {
      const vec::Mask valid = n - at < vec::kLanes ? vec::lanesBelow(n - at) : vec::kAllLanes;
      for (vec::Mask c = ends.candidates(text + at) & valid; c != 0;) {
        const std::size_t lane = vec::lastLane(c);
        const Unit *window = text + at + lane - k;
        if (verify(window) && occurrence.reached()) return window;
        c &= vec::lanesBelow(lane);
      }
      if (at == low) break;
    }
  }
  for (std::size_t e = low < n ? low : n; e-- > k;)
    if (ends.candidate(text + e) && verify(text + e - k) && occurrence.reached()) return text + e - k;
  return nullptr;
}
#endif

[[nodiscard]] const lxuCodeUnit *forwardExact(const Unit *text, std::uint32_t textLen, const Unit *pattern,
                                              std::size_t m, Countdown occurrence) noexcept {
  if (textLen < m) return nullptr;
#if defined(LXU_SCAN_SSE2) || defined(LXU_SCAN_NEON)
  if (m >= 2 && vec::unitAligned(text)) {
    const BothEnds ends(m - 1, scan::OneUnit{pattern[0]}, scan::OneUnit{pattern[m - 1]});
    return forwardByBothEnds(
        text, textLen, ends, [pattern, m](const Unit *window) { return restMatches(window, pattern, m); }, occurrence);
  }
#endif
  return forwardByFirstUnit(text, textLen, pattern, m, occurrence);
}

[[nodiscard]] const lxuCodeUnit *backwardExact(const Unit *text, std::size_t n, const Unit *pattern, std::size_t m,
                                               Countdown occurrence) noexcept {
#if defined(LXU_SCAN_SSE2) || defined(LXU_SCAN_NEON)
  if (m >= 2 && vec::unitAligned(text)) {
    const BothEnds ends(m - 1, scan::OneUnit{pattern[0]}, scan::OneUnit{pattern[m - 1]});
    return backwardByBothEnds(
        text, n, ends, [pattern, m](const Unit *window) { return restMatches(window, pattern, m); }, occurrence);
  }
#endif
  return backwardByLastUnit(text, n, pattern, m, occurrence);
}

// ---- Case-insensitive ----------------------------------------------------------

// Which end units of the pattern are compared exactly, in either direction: the
// first when it is a low surrogate or a high one with no low one after it (a
// pair's high half is compared as part of the pair), the last when it is a high
// surrogate or a low one with no high one before it.
[[nodiscard]] bool comparesFirstExactly(const Unit *pattern, std::size_t m) noexcept {
  return isLowSurrogate(pattern[0]) || (isHighSurrogate(pattern[0]) && (m < 2 || !isLowSurrogate(pattern[1])));
}
[[nodiscard]] bool comparesLastExactly(const Unit *pattern, std::size_t m) noexcept {
  const Unit pc = pattern[m - 1];
  return isHighSurrogate(pc) || (isLowSurrogate(pc) && (m < 2 || !isHighSurrogate(pattern[m - 2])));
}

// The text units a folded comparison can accept against the end unit pc of the
// pattern: pc itself when pc is compared exactly (above), otherwise the units
// whose lower-case mapping can equal pc's, by the bound above, which also takes
// in every surrogate (a pair's half compared within the pair). The bound 0xFFFF
// of an exact test also admits U+FFFF, which the comparison then turns down.
[[nodiscard]] scan::EitherUnitOrAbove candidatesFor(const CaseData &data, Unit pc, bool exact) noexcept {
  if (exact) return {pc, pc, 0xFFFF};
  return search::foldedCandidates(data, pc);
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
    const Unit *const at = t + i; // the unit before it, by a signed step: i may be 0
    const bool tPair = isLowSurrogate(tc) && at > text && isHighSurrogate(at[-1]);
    if ((isLowSurrogate(pc) && !pPair) || (isLowSurrogate(tc) && !tPair) || isHighSurrogate(pc) ||
        isHighSurrogate(tc)) {
      if (pc != tc) return false;
      --left;
    } else if (pPair && tPair) {
      if (lowerCaseOf(data, joinPair(p[i - 1], pc)) != lowerCaseOf(data, joinPair(at[-1], tc))) return false;
      left -= 2;
    } else {
      if (pc != tc && lowerCaseOf(data, pc) != lowerCaseOf(data, tc)) return false;
      --left;
    }
  }
  return true;
}

// A pattern unit that is no surrogate is compared in a step of its own, and
// against a text unit that is no surrogate either, through the mappings of the
// two. For the first and last pattern units the mapping is taken once, and a
// window whose first or last unit maps elsewhere is turned down before the
// comparison starts.
class PlainStep {
public:
  PlainStep(const CaseData &data, Unit pc) noexcept
      : unit_(pc), key_(isSurrogate(pc) ? 0 : lowerCaseOf(data, pc)), plain_(!isSurrogate(pc)) {}
  [[nodiscard]] bool rulesOut(const CaseData &data, Unit tc) const noexcept {
    return plain_ && tc != unit_ && !isSurrogate(tc) && lowerCaseOf(data, tc) != key_;
  }

private:
  Unit unit_;
  std::uint32_t key_;
  bool plain_;
};

// The scan visits the candidates for the pattern's first unit. Where they are
// dense (text in a script above U+0080, where every unit is one) a scan per
// candidate costs more than it skips, so after each scan the walk goes on unit by
// unit until kDenseRun units in a row are ruled out.
inline constexpr unsigned kDenseRun = 8;

[[nodiscard]] const lxuCodeUnit *forwardFolded(const CaseData &data, const Unit *text, std::uint32_t textLen,
                                               const Unit *pattern, std::size_t m,
                                               Countdown occurrence) noexcept {
  if (textLen < m) return nullptr;
  const scan::EitherUnitOrAbove candidates = candidatesFor(data, pattern[0], comparesFirstExactly(pattern, m));
  const PlainStep step(data, pattern[0]);
#if defined(LXU_SCAN_SSE2) || defined(LXU_SCAN_NEON)
  if (m >= 2 && vec::unitAligned(text)) {
    const BothEnds ends(m - 1, candidates, candidatesFor(data, pattern[m - 1], comparesLastExactly(pattern, m)));
    const PlainStep last(data, pattern[m - 1]);
    return forwardByBothEnds(
        text, textLen, ends,
        [&](const Unit *window) {
          return !step.rulesOut(data, window[0]) && !last.rulesOut(data, window[m - 1]) &&
                 matchesForward(data, window, textLen - static_cast<std::size_t>(window - text), pattern, m);
        },
        occurrence);
  }
#endif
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
      if (step.rulesOut(data, u)) continue;
      if (matchesForward(data, text + s, textLen - s, pattern, m) && occurrence.reached()) return text + s;
    }
  }
  return nullptr;
}

[[nodiscard]] const lxuCodeUnit *backwardFolded(const CaseData &data, const Unit *text, std::size_t n,
                                                const Unit *pattern, std::size_t m,
                                                Countdown occurrence) noexcept {
  const Unit pc = pattern[m - 1];
  const scan::EitherUnitOrAbove candidates = candidatesFor(data, pc, comparesLastExactly(pattern, m));
  const PlainStep step(data, pc);
#if defined(LXU_SCAN_SSE2) || defined(LXU_SCAN_NEON)
  if (m >= 2 && vec::unitAligned(text)) {
    const BothEnds ends(m - 1, candidatesFor(data, pattern[0], comparesFirstExactly(pattern, m)), candidates);
    const PlainStep first(data, pattern[0]);
    return backwardByBothEnds(
        text, n, ends,
        [&](const Unit *window) {
          return !step.rulesOut(data, window[m - 1]) && !first.rulesOut(data, window[0]) &&
                 matchesBackward(data, text, static_cast<std::size_t>(window - text) + m - 1, pattern, m);
        },
        occurrence);
  }
#endif
  const Unit *ends = text + m - 1; // ends[s] closes the window that starts at text[s]
  for (std::size_t limit = n - m + 1; limit > 0;) {
    std::size_t s = scan::findLastInRange(ends, limit, candidates);
    if (s == limit) return nullptr;
    for (unsigned ruledOut = 0; ruledOut < kDenseRun; --s) {
      if (!scan::hit(candidates, ends[s])) {
        ++ruledOut;
      } else {
        ruledOut = 0;
        if (!step.rulesOut(data, ends[s]) && matchesBackward(data, text, s + m - 1, pattern, m) &&
            occurrence.reached())
          return text + s;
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
