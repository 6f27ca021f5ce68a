// search/lxuSchSet.cpp: the first (or last) character of a UTF-16 text that is
// one of the characters of a set, exactly or through lower-case mappings. A
// surrogate pair compares only with the set's pairs, a single unit (a lone
// surrogate included) only with its single units.
#include "char/lxuChar.h"
#include "search/lxuFolding.h"
#include "string/lxuScan.h"

namespace lxu {
namespace {

using scan::Unit;
using search::kFoldBound;

// Which characters a text forms does not depend on the direction: a high
// surrogate followed, within the text, by a low one is a pair, and every other
// unit not the second half of such a pair is a character alone. (Forward, a high
// surrogate is always reached as the start of a character, since a second half
// is low; backward likewise for a low one.)

// A 256-bit filter over the keys of one kind of entry, which every key that may
// be held passes: a key's slot folds its bytes together, so units below U+0100
// have a slot each.
class KeyFilter {
public:
  void add(std::uint32_t key) noexcept { bits_[slot(key) >> 6] |= std::uint64_t{1} << (slot(key) & 63); }
  [[nodiscard]] bool mayHold(std::uint32_t key) const noexcept {
    return (bits_[slot(key) >> 6] >> (slot(key) & 63) & 1) != 0;
  }

private:
  [[nodiscard]] static unsigned slot(std::uint32_t key) noexcept {
    return (key ^ (key >> 8) ^ (key >> 16) ^ (key >> 24)) & 0xFF;
  }
  std::uint64_t bits_[4] = {};
};

// The units a held character can begin with, as a lane test for the scans: N
// values (unused slots repeat one of them) and every unit at or above bound. A
// character can be held only if its first unit is picked; the set then judges
// it. N is the smallest of 1, 2, 4, 8 and 16 that holds the set's starts.
inline constexpr unsigned kMaxStarts = 16;
template <unsigned N> struct AnyStart {
  Unit units[N];
  Unit bound;
  std::uint64_t lowBytes[4]; // the low bytes of the units, for the one-unit test
};

// Found by the scans through argument-dependent lookup, beside their own tests.
// The walks below test the bound first, so that a unit above it costs one compare,
// and a unit below it whose low byte no start has costs one bit test.
template <unsigned N> [[nodiscard]] constexpr bool hit(const AnyStart<N> &test, Unit u) noexcept {
  if (u >= test.bound) return true;
  if ((test.lowBytes[(u & 0xFF) >> 6] >> (u & 63) & 1) == 0) return false;
  for (Unit start : test.units)
    if (u == start) return true;
  return false;
}
#if defined(LXU_SCAN_SSE2) || defined(LXU_SCAN_NEON)
template <unsigned N>
[[nodiscard]] inline scan::vector::Block hits(const AnyStart<N> &test, scan::vector::Block x) noexcept {
  scan::vector::Block picked = scan::vector::atOrAbove(x, test.bound);
  for (Unit start : test.units) picked = scan::vector::either(picked, scan::vector::equal(x, scan::vector::splat(start)));
  return picked;
}
#endif

// The set, read once: its end, the filters of its single and pair keys, the keys
// themselves while they fit on the stack, and the units a held character can
// begin with while there are at most kMaxStarts. A key is a unit or a packed
// pair, exactly; its lower-case mapping when folding. Two characters compare
// equal exactly when their keys do.
class CharSet {
public:
  CharSet(const Unit *set, std::uint32_t setLen, const CaseData *fold) noexcept : set_(set), fold_(fold) {
    end_ = scan::findInRange(set, setLen, scan::OrZero<scan::NoUnit>{});
    (void)forEachEntry([this](std::uint32_t key, bool pair) {
      (pair ? pairs_ : singles_).add(key);
      Kept &kept = pair ? keptPairs_ : keptSingles_;
      if (kept.count < kKept) kept.keys[kept.count] = key;
      ++kept.count;
      if (fold_ == nullptr) {
        noteStart(static_cast<Unit>(pair ? key >> 16 : key));
      } else if (!pair && key < kFoldBound) {
        noteStart(static_cast<Unit>(key));
        const std::uint32_t upper = upperCaseOf(*fold_, key);
        if (upper < kFoldBound) noteStart(static_cast<Unit>(upper));
      }
      return false;
    });
  }

  [[nodiscard]] bool empty() const noexcept { return end_ == 0; }

  // How many units below the bound start held characters; more than kMaxStarts
  // when they did not fit.
  [[nodiscard]] unsigned startCount() const noexcept { return startCount_; }

  // The scan's test with N slots (startCount() of them at most).
  template <unsigned N> [[nodiscard]] AnyStart<N> starts() const noexcept {
    AnyStart<N> test{};
    for (unsigned i = 0; i < N; ++i) {
      test.units[i] = starts_[i < startCount_ ? i : 0];
      test.lowBytes[(test.units[i] & 0xFF) >> 6] |= std::uint64_t{1} << (test.units[i] & 63);
    }
    test.bound = bound_;
    return test;
  }

  [[nodiscard]] bool holdsUnit(Unit u) const noexcept {
    const std::uint32_t key = fold_ != nullptr ? lowerCaseOf(*fold_, u) : u;
    return singles_.mayHold(key) && holds(key, false, keptSingles_);
  }
  [[nodiscard]] bool holdsPair(Unit high, Unit low) const noexcept {
    const std::uint32_t packed = joinPair(high, low);
    const std::uint32_t key = fold_ != nullptr ? lowerCaseOf(*fold_, packed) : packed;
    return pairs_.mayHold(key) && holds(key, true, keptPairs_);
  }

private:
  static constexpr std::uint32_t kKept = 32;
  struct Kept {
    std::uint32_t keys[kKept];
    std::uint32_t count = 0;
  };

  // Calls visit(key, isPair) for each entry until it returns true: a high
  // surrogate with a low one after it before the set's end is a pair, every
  // other unit a single entry.
  template <class Visit> [[nodiscard]] bool forEachEntry(Visit visit) const noexcept {
    for (std::size_t j = 0; j < end_;) {
      const Unit u = set_[j];
      if (isHighSurrogate(u) && j + 1 < end_ && isLowSurrogate(set_[j + 1])) {
        const std::uint32_t packed = joinPair(u, set_[j + 1]);
        if (visit(fold_ != nullptr ? lowerCaseOf(*fold_, packed) : packed, true)) return true;
        j += 2;
      } else {
        if (visit(fold_ != nullptr ? lowerCaseOf(*fold_, u) : u, false)) return true;
        ++j;
      }
    }
    return false;
  }

  void noteStart(Unit u) noexcept {
    if (startCount_ > kMaxStarts) return;
    for (unsigned i = 0; i < startCount_; ++i)
      if (starts_[i] == u) return;
    if (startCount_ < kMaxStarts) starts_[startCount_] = u;
    ++startCount_;
  }

  // The filter has let key through: the kept keys answer, or, when there were
  // more than the stack holds, a walk of the set.
  [[nodiscard]] bool holds(std::uint32_t key, bool pair, const Kept &kept) const noexcept {
    if (kept.count <= kKept) {
      for (std::uint32_t i = 0; i < kept.count; ++i)
        if (kept.keys[i] == key) return true;
      return false;
    }
    return forEachEntry([key, pair](std::uint32_t entry, bool isPair) { return isPair == pair && entry == key; });
  }

  const Unit *set_;
  const CaseData *fold_;
  std::size_t end_ = 0;
  KeyFilter singles_;
  KeyFilter pairs_;
  Kept keptSingles_;
  Kept keptPairs_;
  // Slot 0 holds 0 when no unit below the bound starts a held character; a zero
  // unit is then picked and turned down. Exactly, U+FFFF is picked likewise.
  Unit starts_[kMaxStarts] = {};
  unsigned startCount_ = 0; // kMaxStarts + 1: more than fit
  Unit bound_ = fold_ != nullptr ? kFoldBound : 0xFFFF;
};

// Forward, the text ends after textLen units or at a zero unit.
[[nodiscard]] const lxuCodeUnit *forwardWalk(const Unit *text, std::uint32_t textLen, const CharSet &set) noexcept {
  const Unit *p = text;
  for (std::uint32_t left = textLen; left > 0;) {
    const Unit u = *p;
    if (u == 0) return nullptr;
    if (isHighSurrogate(u) && left > 1 && isLowSurrogate(p[1])) {
      if (set.holdsPair(u, p[1])) return p;
      p += 2;
      left -= 2;
    } else {
      if (set.holdsUnit(u)) return p;
      ++p;
      --left;
    }
  }
  return nullptr;
}

[[nodiscard]] const lxuCodeUnit *backwardWalk(const Unit *text, std::size_t n, const CharSet &set) noexcept {
  for (std::size_t r = n; r > 0;) {
    const std::size_t i = r - 1;
    const Unit u = text[i];
    if (isLowSurrogate(u) && i > 0 && isHighSurrogate(text[i - 1])) {
      if (set.holdsPair(text[i - 1], u)) return text + i - 1;
      r -= 2;
    } else {
      if (set.holdsUnit(u)) return text + i;
      --r;
    }
  }
  return nullptr;
}

// The character the walk forms at text[i], judged: 1 when held; otherwise the
// units it spans from i on (0 for the second half of a pair, which is judged
// with its first).
[[gnu::always_inline]] [[nodiscard]] inline int judge(const Unit *text, std::size_t n, std::size_t i, const CharSet &set) noexcept {
  const Unit u = text[i];
  if (isLowSurrogate(u) && i > 0 && isHighSurrogate(text[i - 1])) return 0;
  if (isHighSurrogate(u) && i + 1 < n && isLowSurrogate(text[i + 1])) return set.holdsPair(u, text[i + 1]) ? -1 : 2;
  return set.holdsUnit(u) ? -1 : 1;
}

// With few starting units the scan skips to each unit a held character can begin
// with. Where they are dense (folded text above U+0080, where every unit is one)
// a scan per unit costs more than it skips, so after each scan the walk goes on
// unit by unit until kDenseRun units in a row are not picked.
inline constexpr unsigned kDenseRun = 8;

template <unsigned N>
[[nodiscard]] const lxuCodeUnit *forwardScan(const Unit *text, std::uint32_t textLen, const CharSet &set,
                                             const AnyStart<N> &test) noexcept {
  const scan::OrZero<AnyStart<N>> stop{test};
  const std::size_t n = textLen;
  for (std::size_t i = 0;;) {
    i += scan::findInRange(text + i, n - i, stop);
    for (unsigned ruledOut = 0; ruledOut < kDenseRun;) {
      if (i >= n || text[i] == 0) return nullptr;
      if (text[i] < test.bound && !hit(test, text[i])) {
        ++ruledOut;
        ++i;
        continue;
      }
      ruledOut = 0;
      const int judged = judge(text, n, i, set);
      if (judged < 0) return text + i;
      i += judged == 0 ? 1 : static_cast<std::size_t>(judged);
    }
  }
}

// Backward a pair's second half is passed over: the pair is judged at its first
// half, which comes next.
template <unsigned N>
[[nodiscard]] const lxuCodeUnit *backwardScan(const Unit *text, std::size_t n, const CharSet &set,
                                              const AnyStart<N> &test) noexcept {
  for (std::size_t limit = n; limit > 0;) {
    std::size_t i = scan::findLastInRange(text, limit, test);
    if (i == limit) return nullptr;
    for (unsigned ruledOut = 0; ruledOut < kDenseRun; --i) {
      if (text[i] < test.bound && !hit(test, text[i])) {
        ++ruledOut;
      } else {
        ruledOut = 0;
        if (judge(text, n, i, set) < 0) return text + i;
      }
      if (i == 0) return nullptr;
    }
    limit = i + 1; // the units below limit are still to be searched
  }
  return nullptr;
}

template <unsigned N>
[[nodiscard]] const lxuCodeUnit *scanFor(const Unit *text, std::uint32_t textLen, std::size_t n, const CharSet &set,
                                         bool backward) noexcept {
  const AnyStart<N> test = set.starts<N>();
  return backward ? backwardScan(text, n, set, test) : forwardScan(text, textLen, set, test);
}

// textLen as given; n the length backward.
[[nodiscard]] const lxuCodeUnit *findInSet(const Unit *text, std::uint32_t textLen, std::size_t n, const CharSet &set,
                                           bool backward) noexcept {
  const unsigned starts = set.startCount();
  if (starts <= 1) return scanFor<1>(text, textLen, n, set, backward);
  if (starts <= 2) return scanFor<2>(text, textLen, n, set, backward);
  if (starts <= 4) return scanFor<4>(text, textLen, n, set, backward);
  if (starts <= 8) return scanFor<8>(text, textLen, n, set, backward);
  if (starts <= kMaxStarts) return scanFor<kMaxStarts>(text, textLen, n, set, backward);
  return backward ? backwardWalk(text, n, set) : forwardWalk(text, textLen, set);
}

} // namespace
} // namespace lxu

// Only case-insensitive searches read the character data object (through the
// case index when the NLS core built one).
LXU_EXPORT const lxuCodeUnit *lxuSchSet(lxuContext *ctx, const lxuCodeUnit *text, uint32_t textLen,
                                        const lxuCodeUnit *set, uint32_t setLen, uint32_t flags) noexcept {
  if (set == nullptr || setLen == 0) return nullptr;
  const bool backward = (flags & LXU_SCH_BACKWARD) != 0;
  std::size_t n = textLen;
  if (backward && textLen == lxu::kLengthToZero) n = static_cast<std::size_t>(lxu::scan::findZero(text) - text);
  if (n == 0) return nullptr;
  lxu::CaseData data{};
  if ((flags & LXU_SCH_NOCASE) != 0) data = lxu::caseDataOf(ctx);
  const lxu::CharSet chars(set, setLen, (flags & LXU_SCH_NOCASE) != 0 ? &data : nullptr);
  if (chars.empty()) return nullptr;
  return lxu::findInSet(text, textLen, n, chars, backward);
}
