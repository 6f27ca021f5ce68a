// search/lxuSchSet.cpp: the first (or last) character of a UTF-16 text that is
// one of the characters of a set, exactly or through lower-case mappings. A
// surrogate pair compares only with the set's pairs, a single unit (a lone
// surrogate included) only with its single units.
#include "char/lxuChar.h"
#include "string/lxuScan.h"

namespace lxu {
namespace {

using scan::Unit;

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

// The set, read once: its end, the filters of its single and pair keys, the keys
// themselves while they fit on the stack, and for an exact set the units a
// character it holds can begin with, while there are at most two. A key is a
// unit or a packed pair, exactly; its lower-case mapping when folding. Two
// characters compare equal exactly when their keys do.
class CharSet {
public:
  CharSet(const Unit *set, std::uint32_t setLen, const CaseData *fold) noexcept : set_(set), fold_(fold) {
    end_ = scan::findInRange(set, setLen, scan::OrZero<scan::NoUnit>{});
    forEachEntry([this](std::uint32_t key, bool pair) {
      (pair ? pairs_ : singles_).add(key);
      Kept &kept = pair ? keptPairs_ : keptSingles_;
      if (kept.count < kKept) kept.keys[kept.count] = key;
      ++kept.count;
      noteStart(static_cast<Unit>(pair ? key >> 16 : key));
      return false;
    });
  }

  [[nodiscard]] bool empty() const noexcept { return end_ == 0; }

  // The scan that finds every unit a held character can begin with, when an
  // exact set has at most two such units (a bound of 0xFFFF also picks U+FFFF,
  // which the set then turns down); false otherwise.
  [[nodiscard]] bool fewStarts(scan::EitherUnitOrAbove &test) const noexcept {
    if (fold_ != nullptr || startCount_ == 0 || startCount_ > 2) return false;
    test = {startUnits_[0], startUnits_[startCount_ - 1], 0xFFFF};
    return true;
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

  // Calls visit(key, isPair) for each entry: a high surrogate with a low one
  // after it before the set's end is a pair, every other unit a single entry.
  template <class Visit> bool forEachEntry(Visit visit) const noexcept {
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
    if (startCount_ > 2) return;
    for (unsigned i = 0; i < startCount_; ++i)
      if (startUnits_[i] == u) return;
    if (startCount_ < 2) startUnits_[startCount_] = u;
    ++startCount_;
  }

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
  Unit startUnits_[2] = {};
  unsigned startCount_ = 0; // 3: more than two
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

// With few starting units the scan skips to each unit a held character can begin
// with, and the unit found is judged as the character the walk would form there.
[[nodiscard]] const lxuCodeUnit *forwardScan(const Unit *text, std::uint32_t textLen, const CharSet &set,
                                             scan::EitherUnitOrAbove test) noexcept {
  const scan::OrZero<scan::EitherUnitOrAbove> stop{test};
  const std::size_t n = textLen;
  for (std::size_t i = 0;;) {
    i += scan::findInRange(text + i, n - i, stop);
    if (i == n || text[i] == 0) return nullptr;
    const Unit u = text[i];
    if (isLowSurrogate(u) && i > 0 && isHighSurrogate(text[i - 1])) {
      ++i; // the second half of a pair
    } else if (isHighSurrogate(u) && i + 1 < n && isLowSurrogate(text[i + 1])) {
      if (set.holdsPair(u, text[i + 1])) return text + i;
      i += 2;
    } else {
      if (set.holdsUnit(u)) return text + i;
      ++i;
    }
  }
}

[[nodiscard]] const lxuCodeUnit *backwardScan(const Unit *text, std::size_t n, const CharSet &set,
                                              scan::EitherUnitOrAbove test) noexcept {
  for (std::size_t limit = n; limit > 0;) {
    const std::size_t i = scan::findLastInRange(text, limit, test);
    if (i == limit) return nullptr;
    const Unit u = text[i];
    // The second half of a pair is passed over: a held pair is found by its
    // first half, which the scan picks next.
    if (!(isLowSurrogate(u) && i > 0 && isHighSurrogate(text[i - 1]))) {
      if (isHighSurrogate(u) && i + 1 < n && isLowSurrogate(text[i + 1])) {
        if (set.holdsPair(u, text[i + 1])) return text + i;
      } else if (set.holdsUnit(u)) {
        return text + i;
      }
    }
    limit = i;
  }
  return nullptr;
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
  lxu::scan::EitherUnitOrAbove test{};
  if (chars.fewStarts(test))
    return backward ? lxu::backwardScan(text, n, chars, test) : lxu::forwardScan(text, textLen, chars, test);
  return backward ? lxu::backwardWalk(text, n, chars) : lxu::forwardWalk(text, textLen, chars);
}
