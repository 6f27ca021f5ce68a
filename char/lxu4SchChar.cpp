// char/lxu4SchChar.cpp: the n-th occurrence of one character in a zero-terminated
// UTF-16 string, forwards or backwards, exactly or through lower-case mappings.
// A BMP character is sought unit by unit, surrogate halves included; a
// supplementary one only among surrogate pairs.
#include "char/lxuChar.h"
#include "search/lxuCountdown.h"
#include "search/lxuFolding.h"
#include "string/lxuScan.h"

namespace lxu {
namespace {

// Compares candidates with the sought character, through lower-case mappings when
// folding. Candidates are BMP units or packed pairs; the sought value is a code
// point, as the mappings return. The sought character is mapped once, through the
// case index when there is one; candidates through the object's tables, whose
// category test answers the common case (a letter that is no capital) at once.
// Both give the same mapping.
class Matcher {
public:
  Matcher(const CaseData &data, std::uint32_t sought, bool fold) noexcept
      : object_(data.object), fold_(fold), sought_(fold ? lowerCaseOf(data, sought) : sought) {}

  [[nodiscard]] bool matches(std::uint32_t candidate) const noexcept {
    return (fold_ ? lowerCaseOf(object_, candidate) : toCodePoint(candidate)) == sought_;
  }

private:
  const unsigned char *object_;
  bool fold_;
  std::uint32_t sought_;
};

using search::Countdown;
using search::foldedCandidates;
using search::kFoldBound;

// Exact searches scan for one unit, the sought BMP unit or the high surrogate of
// the sought pair, and admit each unit found by accept(p). Forward:
template <class Accept>
[[nodiscard]] const lxuCodeUnit *searchExactForward(const lxuCodeUnit *str, scan::OneUnit unit, Accept accept,
                                                    Countdown occurrence) noexcept {
  for (const lxuCodeUnit *p = str;; ++p) {
    p = scan::findTerminated(p, unit);
    if (*p == 0) return nullptr;
    if (accept(p) && occurrence.reached()) return p;
  }
}

// Backward: one pass finds the terminator and the last unit found; earlier ones
// are sought backwards from there.
template <class Accept>
[[nodiscard]] const lxuCodeUnit *searchExactBackward(const lxuCodeUnit *str, const scan::LastBeforeZero &found,
                                                     scan::OneUnit unit, Accept accept,
                                                     Countdown occurrence) noexcept {
  if (found.last == nullptr) return nullptr;
  if (accept(found.last) && occurrence.reached()) return found.last;
  for (auto n = static_cast<std::size_t>(found.last - str);;) {
    const std::size_t i = scan::findLastInRange(str, n, unit);
    if (i == n) return nullptr;
    if (accept(str + i) && occurrence.reached()) return str + i;
    n = i;
  }
}

// BMP mode: every unit is a candidate, surrogate halves included. Exactly, the
// scan finds the sought unit itself and every unit it finds is a match.
constexpr auto kEveryUnit = [](const lxuCodeUnit *) { return true; };

// The walk starts at the terminator: a search for the zero character finds it
// first. The units before it hold no zero.
[[nodiscard]] const lxuCodeUnit *searchUnitBackward(const lxuCodeUnit *str, scan::OneUnit unit,
                                                    Countdown occurrence) noexcept {
  const scan::LastBeforeZero found = scan::findLastTerminated(str, unit);
  if (unit.unit == 0) return occurrence.reached() ? found.end : nullptr;
  return searchExactBackward(str, found, unit, kEveryUnit, occurrence);
}

// Folded, the scan visits the candidates in each block, since most may be turned
// down. Where candidates are dense (text in a script above U+0080, where every
// unit is one) a scan per candidate costs more than it skips, so after each scan
// the walk goes on unit by unit until kDenseRun units in a row are ruled out.
inline constexpr unsigned kDenseRun = 16;

[[nodiscard]] const lxuCodeUnit *searchFoldedUnitsForward(const lxuCodeUnit *str, const Matcher &matcher,
                                                          scan::EitherUnitOrAbove candidates,
                                                          Countdown occurrence) noexcept {
  for (const lxuCodeUnit *p = str;;) {
    p = scan::findTerminated(p, candidates);
    for (unsigned ruledOut = 0; ruledOut < kDenseRun; ++p) {
      if (*p == 0) return nullptr;
      if (!scan::hit(candidates, *p)) {
        ++ruledOut;
        continue;
      }
      ruledOut = 0;
      if (matcher.matches(*p) && occurrence.reached()) return p;
    }
  }
}

[[nodiscard]] const lxuCodeUnit *searchFoldedUnitsBackward(const lxuCodeUnit *str, const Matcher &matcher,
                                                           scan::EitherUnitOrAbove candidates,
                                                           Countdown occurrence) noexcept {
  const lxuCodeUnit *end = scan::findZero(str);
  if (matcher.matches(0) && occurrence.reached()) return end;
  for (auto n = static_cast<std::size_t>(end - str);;) {
    const std::size_t last = scan::findLastInRange(str, n, candidates);
    if (last == n) return nullptr;
    n = last;
    // str[n] is a candidate; walk down from it while candidates are dense.
    for (unsigned ruledOut = 0; ruledOut < kDenseRun; --n) {
      if (!scan::hit(candidates, str[n])) {
        ++ruledOut;
      } else {
        ruledOut = 0;
        if (matcher.matches(str[n]) && occurrence.reached()) return str + n;
      }
      if (n == 0) return nullptr;
    }
    ++n; // the units below n are still to be searched
  }
}

// Exact supplementary mode: a match is the sought high surrogate followed by the
// sought low one. Such a pair overlaps no other pair, so the pairs found this way
// are the ones either walk forms. A high surrogate in the last unit has the
// terminator after it, which is no low surrogate.
[[nodiscard]] const lxuCodeUnit *searchPair(const lxuCodeUnit *str, std::uint32_t packed, bool backward,
                                            Countdown occurrence) noexcept {
  const scan::OneUnit high{static_cast<scan::Unit>(packed >> 16)};
  const auto low = static_cast<lxuCodeUnit>(packed);
  const auto lowFollows = [low](const lxuCodeUnit *p) { return p[1] == low; };
  if (!backward) return searchExactForward(str, high, lowFollows, occurrence);
  return searchExactBackward(str, scan::findLastTerminated(str, high), high, lowFollows, occurrence);
}

// Folded supplementary mode: any pair may lower-case to the sought character, so
// the walk stops at every surrogate and forms pairs as the plain walk does: a
// pair's second half is no candidate of its own.
[[nodiscard]] const lxuCodeUnit *searchFoldedPairsForward(const lxuCodeUnit *str, const Matcher &matcher,
                                                          Countdown occurrence) noexcept {
  const lxuCodeUnit *taken = nullptr; // the low half of the last pair formed
  const lxuCodeUnit *p = scan::visitTerminated(str, scan::Surrogate{}, [&](const lxuCodeUnit *at) {
    if (at == taken || !isHighSurrogate(at[0]) || !isLowSurrogate(at[1])) return false;
    taken = at + 1;
    return matcher.matches(joinPair(at[0], at[1])) && occurrence.reached();
  });
  return *p == 0 ? nullptr : p;
}

[[nodiscard]] const lxuCodeUnit *searchFoldedPairsBackward(const lxuCodeUnit *str, const Matcher &matcher,
                                                           Countdown occurrence) noexcept {
  const auto n = static_cast<std::size_t>(scan::findZero(str) - str);
  std::size_t taken = n; // the high half of the last pair formed
  const std::size_t i = scan::visitBackward(str, n, scan::Surrogate{}, [&](std::size_t at) {
    if (at == taken || at == 0 || !isLowSurrogate(str[at]) || !isHighSurrogate(str[at - 1])) return false;
    taken = at - 1;
    return matcher.matches(joinPair(str[at - 1], str[at])) && occurrence.reached();
  });
  return i == n ? nullptr : str + i - 1;
}

// Folded searches compare lower-case mappings through the matcher.
[[gnu::noinline]] [[nodiscard]] const lxuCodeUnit *searchFolded(const CaseData &data, const lxuCodeUnit *str,
                                                                std::uint32_t sought, bool backward,
                                                                Countdown occurrence) noexcept {
  const Matcher matcher(data, sought, true);
  if (sought <= 0xFFFF) {
    const scan::EitherUnitOrAbove candidates = foldedCandidates(data, sought);
    return backward ? searchFoldedUnitsBackward(str, matcher, candidates, occurrence)
                    : searchFoldedUnitsForward(str, matcher, candidates, occurrence);
  }
  return backward ? searchFoldedPairsBackward(str, matcher, occurrence)
                  : searchFoldedPairsForward(str, matcher, occurrence);
}

} // namespace
} // namespace lxu

// Exact searches need no character data; case-insensitive ones compare
// lower-case mappings, so only they read the object (through the case index
// when the NLS core built one).
LXU_EXPORT const lxuCodeUnit *lxu4SchChar(lxuContext *ctx, const lxuCodeUnit *str, uint32_t ch,
                                          uint32_t occurrence, uint32_t flags) noexcept {
  if (occurrence == 0 || str == nullptr || str[0] == 0) return nullptr;
  const uint32_t sought = lxu::toCodePoint(ch);
  const bool backward = (flags & LXU_SCH_BACKWARD) != 0;
  const lxu::Countdown countdown(occurrence);
  if ((flags & LXU_SCH_NOCASE) == 0) {
    if (sought <= 0xFFFF) {
      const lxu::scan::OneUnit unit{static_cast<lxu::scan::Unit>(sought)};
      return backward ? lxu::searchUnitBackward(str, unit, countdown)
                      : lxu::searchExactForward(str, unit, lxu::kEveryUnit, countdown);
    }
    // No pair has a code point above U+10FFFF.
    if (sought > 0x10FFFF) return nullptr;
    return lxu::searchPair(str, lxu::codePointToPacked(sought), backward, countdown);
  }
  return lxu::searchFolded(lxu::caseDataOf(ctx), str, sought, backward, countdown);
}
