// tests/string/scanTest.cpp: the scans of string/lxuScan.h against plain loops kept
// here. Each scan, on the path the build selects (vector in release builds, the
// plain loops under AddressSanitizer) and on its plain loop, at every length
// 0..300 and every alignment, against an unreadable page, with the unit that
// decides at every position and units that would wrongly decide just past the
// run; then seeded random runs of surrogates, zeros and sought units.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/guardedPage.h"
#include "string/lxuScan.h"
#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

namespace scan = lxu::scan;

constexpr std::size_t kLongest = 300;
constexpr std::size_t kAlignments = 8;

// ---- Reference loops ---------------------------------------------------------------

using UnitTest = std::function<bool(std::uint32_t)>;

// The index of the first unit of text that is zero or picked, text.size() when none.
std::size_t referenceTerminated(const std::u16string &text, const UnitTest &picked) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == 0 || picked(text[i])) return i;
  return text.size();
}

// The first and last picked unit among the first n, n when none.
template <class U> std::size_t referenceFirst(const U *s, std::size_t n, const UnitTest &picked) {
  for (std::size_t i = 0; i < n; ++i)
    if (picked(s[i])) return i;
  return n;
}
template <class U> std::size_t referenceLast(const U *s, std::size_t n, const UnitTest &picked) {
  for (std::size_t i = n; i-- > 0;)
    if (picked(s[i])) return i;
  return n;
}

// The indices of the picked units before the first zero unit, in order.
std::vector<std::size_t> referencePicked(const std::u16string &text, const UnitTest &picked) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < text.size() && text[i] != 0; ++i)
    if (picked(text[i])) out.push_back(i);
  return out;
}

template <class U> std::size_t referenceDifference(const U *a, const U *b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i] || a[i] == 0) return i;
  return n;
}

// ---- The lane tests and the units that try them --------------------------------------

// One lane test with its reference, units it picks (placed at the deciding
// position) and units next to those that it must not pick (the rest of the run).
template <class Test> struct Needle {
  const char *name;
  Test test;
  UnitTest picked;
  std::u16string hits;
  std::u16string misses;
};

const auto kOne = Needle<scan::OneUnit>{"one unit", {0x0416}, [](std::uint32_t u) { return u == 0x0416; },
                                        u"\u0416", u"\u0415\u0417\u1604a"};
const auto kEither = Needle<scan::EitherUnitOrAbove>{
    "either unit or above", {'k', 'K', 0x80}, [](std::uint32_t u) { return u == 'k' || u == 'K' || u >= 0x80; },
    u"kK\u0080\u212A\uFFFF", u"jlJL\u007F"};
const auto kSurrogate = Needle<scan::Surrogate>{"surrogate", {}, [](std::uint32_t u) { return isSurrogate(u); },
                                                u"\xD800\xDBFF\xDC00\xDFFF", u"\uD7FF\uE000a\uFFFF"};
const auto kSurrogateOrAbove = Needle<scan::SurrogateOrAbove>{
    "surrogate or above", {0xFFFE}, [](std::uint32_t u) { return isSurrogate(u) || u >= 0xFFFE; },
    u"\xD800\xDFFF\uFFFE\uFFFF", u"\uD7FF\uE000\uFFFDa"};
const auto kOrZero = Needle<scan::OrZero<scan::SurrogateOrAbove>>{
    "surrogate, above or zero", {{0xFFFE}}, [](std::uint32_t u) { return u == 0 || isSurrogate(u) || u >= 0xFFFE; },
    std::u16string(u"\0\xDC00\uFFFF", 3), u"\uD7FF\uE000\u0001"};

// The run of length units made of misses, hits at the given positions.
template <class Test>
std::u16string runOf(const Needle<Test> &needle, std::size_t length, std::initializer_list<std::size_t> hitsAt) {
  std::u16string run(length, u'a');
  for (std::size_t i = 0; i < length; ++i) run[i] = needle.misses[i % needle.misses.size()];
  std::size_t k = 0;
  for (std::size_t at : hitsAt)
    if (at < length) run[at] = needle.hits[k++ % needle.hits.size()];
  return run;
}

// ---- Terminated scans ---------------------------------------------------------------

// The string ends gap units before the guard page (so its start takes every
// alignment as gap goes through 0..7), and the gap holds a unit the test picks.
template <class Test> void checkTerminated(const Needle<Test> &needle) {
  GuardedPage page;
  Mismatches bad(std::string("findTerminated, ") + needle.name);
  for (std::size_t length = 0; length <= kLongest; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      std::u16string text = runOf(needle, length, {at});
      text.push_back(0);
      const std::size_t expected = referenceTerminated(text, needle.picked);
      const std::vector<std::size_t> picked = referencePicked(text, needle.picked);
      for (std::size_t gap = 0; gap < kAlignments; ++gap) {
        const lxuCodeUnit *s = page.place(text, gap, needle.hits[0]);
        const std::size_t got = static_cast<std::size_t>(scan::findTerminated(s, needle.test) - s);
        const std::size_t plain = static_cast<std::size_t>(scan::scalar::findTerminated(s, needle.test) - s);
        // Visiting every picked unit, turning each down, ends at the zero unit.
        std::vector<std::size_t> visited;
        const lxuCodeUnit *stop = scan::visitTerminated(s, needle.test, [&](const lxuCodeUnit *p) {
          visited.push_back(static_cast<std::size_t>(p - s));
          return false;
        });
        if (visited != picked || stop != s + length)
          bad.add("visitTerminated, length " + std::to_string(length) + " alignment " +
                  std::to_string(alignmentOf(s)) + " hit at " + std::to_string(at));
        // The last picked unit before the zero, and the zero, in one pass.
        const lxuCodeUnit *wantLast = picked.empty() ? nullptr : s + picked.back();
        for (const scan::LastBeforeZero found :
             {scan::findLastTerminated(s, needle.test), scan::scalar::findLastTerminated(s, needle.test)})
          if (found.last != wantLast || found.end != s + length)
            bad.add("findLastTerminated, length " + std::to_string(length) + " alignment " +
                    std::to_string(alignmentOf(s)) + " hit at " + std::to_string(at));
        if (got != expected || plain != expected)
          bad.add("length " + std::to_string(length) + " alignment " + std::to_string(alignmentOf(s)) + " hit at " +
                  std::to_string(at) + ": " + std::to_string(got) + " (plain " + std::to_string(plain) +
                  "), expected " + std::to_string(expected));
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

TEST(Scan, FindZeroAtEveryLengthAndAlignment) {
  GuardedPage page;
  Mismatches bad("findZero");
  for (std::size_t length = 0; length <= kLongest; ++length) {
    for (std::size_t gap = 0; gap < kAlignments; ++gap) {
      std::u16string text(length, u'\u0416');
      text.push_back(0);
      const lxuCodeUnit *s = page.place(text, gap, 0);
      if (scan::findZero(s) != s + length || scan::scalar::findTerminated(s, scan::NoUnit{}) != s + length)
        bad.add("length " + std::to_string(length) + " alignment " + std::to_string(alignmentOf(s)));
    }
  }
  EXPECT_TRUE(bad.none());
}

TEST(Scan, FindTerminatedAtEveryLengthAlignmentAndPosition) {
  checkTerminated(kOne);
  checkTerminated(kEither);
  checkTerminated(kSurrogate);
  checkTerminated(kSurrogateOrAbove);
}

// ---- Counted scans ----------------------------------------------------------------

// The run's last unit is gap units before the guard page; the units just before
// the run and those of the gap are ones the test picks, so only lanes of the run
// may count. Two hits, so that the first and the last differ.
template <class Test> void checkCounted(const Needle<Test> &needle) {
  GuardedPage page;
  Mismatches bad(std::string("findInRange and findLastInRange, ") + needle.name);
  for (std::size_t length = 0; length <= kLongest; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      const std::size_t later = at + (length - at) / 2;
      const std::u16string run = runOf(needle, length, {at, later});
      const std::size_t first = referenceFirst(run.data(), length, needle.picked);
      const std::size_t last = referenceLast(run.data(), length, needle.picked);
      std::vector<std::size_t> pickedBackward;
      for (std::size_t i = length; i-- > 0;)
        if (needle.picked(run[i])) pickedBackward.push_back(i);
      for (std::size_t gap = 0; gap < kAlignments; ++gap) {
        lxuCodeUnit *s = page.place(run, gap, needle.hits[0]);
        for (std::size_t i = 1; i <= kAlignments; ++i) s[-static_cast<std::ptrdiff_t>(i)] = needle.hits[0];
        const std::size_t got[] = {scan::findInRange(s, length, needle.test),
                                   scan::scalar::findInRange(s, length, needle.test),
                                   scan::findLastInRange(s, length, needle.test),
                                   scan::scalar::findLastInRange(s, length, needle.test)};
        // Visiting backwards: every picked unit, last first; stopping at the
        // second one visited returns its index.
        std::vector<std::size_t> visited;
        const std::size_t stop = scan::visitBackward(s, length, needle.test, [&](std::size_t i) {
          visited.push_back(i);
          return visited.size() == 2;
        });
        const std::size_t wantStop = pickedBackward.size() >= 2 ? pickedBackward[1] : length;
        if (stop != wantStop ||
            !std::equal(visited.begin(), visited.end(), pickedBackward.begin(),
                        pickedBackward.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, pickedBackward.size()))) ||
            visited.size() != std::min<std::size_t>(2, pickedBackward.size()))
          bad.add("visitBackward, length " + std::to_string(length) + " alignment " + std::to_string(alignmentOf(s)) +
                  " hits at " + std::to_string(at) + ", " + std::to_string(later));
        if (got[0] != first || got[1] != first || got[2] != last || got[3] != last)
          bad.add("length " + std::to_string(length) + " alignment " + std::to_string(alignmentOf(s)) + " hits at " +
                  std::to_string(at) + ", " + std::to_string(later) + ": first " + std::to_string(got[0]) + "/" +
                  std::to_string(got[1]) + " (expected " + std::to_string(first) + "), last " +
                  std::to_string(got[2]) + "/" + std::to_string(got[3]) + " (expected " + std::to_string(last) +
                  ")");
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

TEST(Scan, CountedScansAtEveryLengthAlignmentAndPosition) {
  checkCounted(kOne);
  checkCounted(kEither);
  checkCounted(kSurrogate);
  checkCounted(kSurrogateOrAbove);
  checkCounted(kOrZero);
}

// ---- Pairs -------------------------------------------------------------------------

// The first of the n units that is a surrogate outside a pair (pairs formed
// left to right), or another unit that is zero or at or above bound; n when none.
std::size_t referenceUnpaired(const std::u16string &run, std::size_t n, std::uint32_t bound) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t u = run[i];
    if (isLow(u)) return i;
    if (isHigh(u)) {
      if (i + 1 == n || !isLow(run[i + 1])) return i;
      ++i;
    } else if (u == 0 || u >= bound) {
      return i;
    }
  }
  return n;
}

// Runs of letters and pairs whose period (9) is prime to the block's 8 lanes, so
// that pairs straddle every block boundary; the unit placed at each position in
// turn is a zero, a non-character, a lone half of either kind, or a unit that
// only some bounds pick. Units around the run are open high surrogates and low
// halves, which must not pair with the run's ends.
TEST(Scan, FindUnpairedOrAboveAtEveryLengthAlignmentAndPosition) {
  const std::u16string period = u"a\U0001D11Eb\U00010400\U0010FFFF\u00E9";
  const char16_t placed[] = {0, 0xFFFE, 0xFFFF, 0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0xE000, 0x0301};
  GuardedPage page;
  Mismatches bad("findUnpairedOrAbove");
  for (std::uint32_t bound : {0xFFFEu, 0xE000u, 0xDC00u, 0x0300u}) {
    for (std::size_t length = 0; length <= kLongest; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        std::u16string run(length, u'a');
        for (std::size_t i = 0; i < length; ++i) run[i] = period[i % period.size()];
        if (at < length) run[at] = placed[at % std::size(placed)];
        const std::size_t expected = referenceUnpaired(run, length, bound);
        for (std::size_t gap = 0; gap < kAlignments; ++gap) {
          lxuCodeUnit *s = page.place(run, gap, 0xDC00);
          s[-1] = 0xD800;
          const auto unit = static_cast<scan::Unit>(bound);
          const std::size_t got = scan::findUnpairedOrAbove(s, length, unit);
          const std::size_t plain = scan::scalar::findUnpairedOrAbove(s, length, unit);
          if (got != expected || plain != expected)
            bad.add("bound " + hex(bound) + " length " + std::to_string(length) + " alignment " +
                    std::to_string(alignmentOf(s)) + " placed at " + std::to_string(at) + ": " + std::to_string(got) +
                    " (plain " + std::to_string(plain) + "), expected " + std::to_string(expected));
        }
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

// ---- Two runs ------------------------------------------------------------------------

// Both runs end against their own guard pages, each at every alignment, so that
// the pair is sometimes at the same offset in its blocks and mostly not. What
// decides at each position, by turns: a difference either way, both strings
// ending there, one of them ending there. The units past the count differ.
TEST(Scan, FirstDifferenceAtEveryLengthAlignmentsAndPosition) {
  GuardedPage pageA;
  GuardedPage pageB;
  Mismatches bad("firstDifference");
  for (std::size_t length = 0; length <= kLongest; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      std::u16string a(length, u'a');
      for (std::size_t i = 0; i < length; ++i) a[i] = static_cast<char16_t>(0x41 + i % 26 + (i % 3) * 0x3F00);
      std::u16string b = a;
      if (at < length) {
        switch (at % 4) {
        case 0: b[at] = static_cast<char16_t>(a[at] + 1); break;
        case 1: a[at] = b[at] = 0; break;
        case 2: a[at] = 0; break;
        default: b[at] = 0; break;
        }
      }
      const std::size_t expected = referenceDifference(a.data(), b.data(), length);
      for (std::size_t gapA = 0; gapA < kAlignments; ++gapA) {
        const lxuCodeUnit *x = pageA.place(a, gapA, 0xAAAA);
        for (std::size_t gapB = 0; gapB < kAlignments; ++gapB) {
          const lxuCodeUnit *y = pageB.place(b, gapB, 0x5555);
          const std::size_t got = scan::firstDifference(x, y, length);
          const std::size_t plain = scan::scalar::firstDifference(x, y, length);
          if (got != expected || plain != expected)
            bad.add("length " + std::to_string(length) + " alignments " + std::to_string(alignmentOf(x)) + ", " +
                    std::to_string(alignmentOf(y)) + " decided at " + std::to_string(at) + ": " +
                    std::to_string(got) + " (plain " + std::to_string(plain) + "), expected " +
                    std::to_string(expected));
        }
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

// ---- Copy -----------------------------------------------------------------------------

constexpr lxuCodeUnit kUntouched = 0x5A5A;

// Every copy the build has: the one the library calls, the plain loop, and each
// vector copy this processor can run.
using CopyFunction = std::size_t (*)(lxuCodeUnit *, const lxuCodeUnit *, std::size_t) noexcept;
std::vector<std::pair<CopyFunction, const char *>> copyPaths() {
  std::vector<std::pair<CopyFunction, const char *>> paths = {{&scan::copyToZero, "selected"},
                                                              {&scan::scalar::copyToZero, "plain"}};
#if defined(LXU_SCAN_SSE2) || defined(LXU_SCAN_NEON)
  paths.emplace_back(&scan::vector::copyToZero, "16-byte blocks");
#endif
#if defined(LXU_SCAN_AVX2)
  if (scan::avx2::available()) paths.emplace_back(&scan::avx2::copyToZero, "32-byte blocks");
#endif
  return paths;
}

// The source ends with its zero unit against one guard page, the destination's
// capacity ends against the other, so a read past the source's block or a write
// past the capacity faults. Every capacity from 0 to two blocks past the length.
TEST(Scan, CopyToZeroAtEveryLengthAlignmentAndCapacity) {
  const auto paths = copyPaths();
  GuardedPage source;
  GuardedPage destination;
  Mismatches bad("copyToZero");
  for (std::size_t length = 0; length <= kLongest; ++length) {
    std::u16string text(length, u'a');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>(0xD7F0 + i % 0x30);
    text.push_back(0);
    for (std::size_t gap = 0; gap < kAlignments; ++gap) {
      const lxuCodeUnit *src = source.place(text, gap, 0x1111);
      for (std::size_t capacity = 0; capacity <= length + 2 * kAlignments; ++capacity) {
        const std::size_t dstGap = (capacity + gap) % kAlignments;
        for (const auto &[copy, path] : paths) {
          lxuCodeUnit *dst = destination.place(std::u16string(capacity, kUntouched), dstGap, kUntouched);
          const std::size_t got = copy(dst, src, capacity);
          const std::size_t expected = std::min(length, capacity);
          bool right = got == expected;
          for (std::size_t i = 0; i < capacity + dstGap; ++i)
            right = right && dst[i] == (i < expected ? text[i] : kUntouched);
          if (!right)
            bad.add(std::string(path) + ", length " + std::to_string(length) +
                    " alignments " + std::to_string(alignmentOf(src)) + ", " + std::to_string(alignmentOf(dst)) +
                    " capacity " + std::to_string(capacity) + ": " + std::to_string(got) + " units");
        }
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

// ---- Random runs -----------------------------------------------------------------------

// Runs over surrogates of both kinds, zeros, the units the tests pick and their
// neighbours, placed anywhere in the page: every scan against its reference.
TEST(Scan, RandomRunsMatchTheReferences) {
  const char16_t alphabet[] = {u'a',   0,      0x0416, 0x0417, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD7FF,
                               0xE000, 0xFFFE, 0xFFFF, u'k',   u'K',   0x212A, 0x7F,   0x80};
  std::mt19937 random(20240917);
  GuardedPage pageA;
  GuardedPage pageB;
  GuardedPage pageC;
  Mismatches bad("scans of random runs");
  const auto note = [&](const char *what, const std::u16string &run) { bad.add(std::string(what) + ": " + hexUnits(run)); };
  for (int round = 0; round < 20000; ++round) {
    const std::size_t length = random() % 100;
    std::u16string run(length, u'a');
    for (char16_t &u : run) u = alphabet[random() % std::size(alphabet)];
    const std::size_t gap = random() % 3 == 0 ? random() % kAlignments : random() % 600;
    lxuCodeUnit *s = pageA.place(run, gap, alphabet[random() % std::size(alphabet)]);
    // A terminated copy, for the scans that need the zero unit.
    std::u16string terminated = run;
    terminated.push_back(0);
    const lxuCodeUnit *t = pageB.place(terminated, random() % kAlignments, 0xD800);

    auto each = [&](const auto &needle) {
      const std::size_t end = referenceTerminated(terminated, needle.picked);
      if (static_cast<std::size_t>(scan::findTerminated(t, needle.test) - t) != end) note(needle.name, run);
      if (scan::findInRange(s, length, needle.test) != referenceFirst(s, length, needle.picked) ||
          scan::findLastInRange(s, length, needle.test) != referenceLast(s, length, needle.picked))
        note(needle.name, run);
    };
    each(kOne);
    each(kEither);
    each(kSurrogate);
    each(kSurrogateOrAbove);
    each(kOrZero);

    for (std::uint32_t bound : {0xFFFEu, 0xDC00u, 0x80u, 0u}) {
      const std::size_t n = length == 0 ? 0 : random() % (length + 1);
      if (scan::findUnpairedOrAbove(s, n, static_cast<scan::Unit>(bound)) != referenceUnpaired(run, n, bound))
        note("findUnpairedOrAbove", run);
    }

    // The second run: the first with a few units changed, compared over any count
    // within both.
    std::u16string other = run;
    for (int k = static_cast<int>(random() % 3); k > 0 && length > 0; --k)
      other[random() % length] = alphabet[random() % std::size(alphabet)];
    const lxuCodeUnit *o = pageC.place(other, random() % kAlignments, 0);
    const std::size_t count = length == 0 ? 0 : random() % (length + 1);
    if (scan::firstDifference(s, o, count) != referenceDifference(s, o, count)) note("firstDifference", run);

    std::vector<lxuCodeUnit> dst(length + 1, kUntouched);
    const std::size_t capacity = random() % (length + 2);
    const std::size_t copied = scan::copyToZero(dst.data(), t, capacity);
    const std::size_t expected = std::min(referenceTerminated(terminated, [](std::uint32_t) { return false; }), capacity);
    bool right = copied == expected;
    for (std::size_t i = 0; i < dst.size(); ++i) right = right && dst[i] == (i < expected ? run[i] : kUntouched);
    if (!right) note("copyToZero", run);
  }
  EXPECT_TRUE(bad.none());
}

} // namespace
} // namespace lxutest
