// string/lxuScan.h: the scans every subsystem builds on, eight UTF-16 units at a
// time: the first zero unit, the first (or last) unit that a lane test picks
// (one unit, one of two, a surrogate, a unit at or above a bound) and a visit of
// every such unit in either direction, the first surrogate outside a pair, the
// first difference of two runs, and a copy up to the zero unit.
//
// Reads. A zero-terminated string is read in aligned 16-byte blocks, from the one
// holding its first unit (the lanes before it masked) to the one holding its
// last, so no read leaves the pages the string is on; a counted run is read the
// same way and its lanes past the count are masked. Two runs whose pointers
// cannot both be aligned are read with unaligned loads, but only where neither
// load can cross into the next 4 KiB page; near a page end they step unit by unit.
//
// Paths. SSE2 on x86 (part of the x86-64 baseline, so nothing is dispatched at
// run time), NEON on little-endian aarch64, plain loops everywhere else. Only
// the copy, which gains most from wider blocks, also has an AVX2 path chosen at
// each call (see namespace avx2). Under AddressSanitizer the plain loops run:
// reading a whole block past a string's end is safe on every page but is exactly
// what the sanitizer reports, and the plain loops let it check every unit that
// is really read. (The scan fuzz target alone defines
// LXU_SCAN_VECTOR_UNDER_SANITIZER to fuzz the vector paths: its runs lie in
// mapped pages the sanitizer does not watch, against an unreadable one.) The
// plain loops are always available in lxu::scan::scalar, so tests can hold the
// paths side by side. A pointer that is not 2-byte aligned cannot be split into
// lanes, so it takes the plain loops too.
//
// Nothing here allocates or keeps state; the header needs the standard library
// and the compiler's intrinsics only.
#ifndef LXU_STRING_SCAN_H
#define LXU_STRING_SCAN_H

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(LXU_SCAN_VECTOR_UNDER_SANITIZER)
#elif defined(__SANITIZE_ADDRESS__)
#define LXU_SCAN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LXU_SCAN_SANITIZED 1
#endif
#endif

#if !defined(LXU_SCAN_SANITIZED) && defined(__SSE2__)
#include <emmintrin.h>
#define LXU_SCAN_SSE2 1
#elif !defined(LXU_SCAN_SANITIZED) && defined(__aarch64__) && defined(__ARM_NEON) &&                           \
    defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#include <arm_neon.h>
#define LXU_SCAN_NEON 1
#endif

namespace lxu::scan {

using Unit = std::uint16_t;

// ---- Lane tests ---------------------------------------------------------------------
// Each test answers for one unit (hit) and, on the vector paths, for the eight
// lanes of a block (hits, all ones in a lane that the test picks).

// Picks no unit: with the zero test every terminated scan adds, it finds the end.
struct NoUnit {};
// Picks one unit value.
struct OneUnit {
  Unit unit;
};
// Picks either of two values or any unit at or above bound.
struct EitherUnitOrAbove {
  Unit first;
  Unit second;
  Unit bound;
};
// Picks the surrogates, 0xD800..0xDFFF.
struct Surrogate {};
// Picks the surrogates and every unit at or above bound.
struct SurrogateOrAbove {
  Unit bound;
};
// Picks what Test picks and the zero unit, for counted runs that a zero unit may
// end early.
template <class Test> struct OrZero {
  Test test;
};

[[nodiscard]] constexpr bool hit(NoUnit, Unit) noexcept { return false; }
[[nodiscard]] constexpr bool hit(OneUnit t, Unit u) noexcept { return u == t.unit; }
[[nodiscard]] constexpr bool hit(EitherUnitOrAbove t, Unit u) noexcept {
  return u == t.first || u == t.second || u >= t.bound;
}
[[nodiscard]] constexpr bool hit(Surrogate, Unit u) noexcept { return u >= 0xD800 && u <= 0xDFFF; }
[[nodiscard]] constexpr bool hit(SurrogateOrAbove t, Unit u) noexcept { return hit(Surrogate{}, u) || u >= t.bound; }
template <class Test> [[nodiscard]] constexpr bool hit(OrZero<Test> t, Unit u) noexcept {
  return u == 0 || hit(t.test, u);
}

// What a backward search needs from one forward pass: the zero unit that ends a
// string, and the last unit before it that a test picks (null when none).
struct LastBeforeZero {
  const Unit *last;
  const Unit *end;
};

// ---- The plain loops ---------------------------------------------------------------

namespace scalar {

// The first unit of s that is zero or that test picks.
template <class Test> [[nodiscard]] constexpr const Unit *findTerminated(const Unit *s, Test test) noexcept {
  while (*s != 0 && !hit(test, *s)) ++s;
  return s;
}

// The zero unit that ends s, and the last unit before it that test picks (null
// when none), found in one pass.
template <class Test>
[[nodiscard]] constexpr LastBeforeZero findLastTerminated(const Unit *s, Test test) noexcept {
  const Unit *last = nullptr;
  for (; *s != 0; ++s)
    if (hit(test, *s)) last = s;
  return {last, s};
}

// The index of the first of the n units of s that test picks, n when none.
template <class Test> [[nodiscard]] constexpr std::size_t findInRange(const Unit *s, std::size_t n, Test test) noexcept {
  std::size_t i = 0;
  while (i < n && !hit(test, s[i])) ++i;
  return i;
}

// The index of the last of the n units of s that test picks, n when none.
template <class Test>
[[nodiscard]] constexpr std::size_t findLastInRange(const Unit *s, std::size_t n, Test test) noexcept {
  for (std::size_t i = n; i > 0; --i)
    if (hit(test, s[i - 1])) return i - 1;
  return n;
}

// Calls visit on each unit of s that test picks, in order, until visit returns
// true or the zero unit comes; returns the unit where it stopped. visit is never
// called on the zero unit.
template <class Test, class Visit>
[[nodiscard]] constexpr const Unit *visitTerminated(const Unit *s, Test test, Visit visit) noexcept {
  for (;; ++s) {
    if (*s == 0) return s;
    if (hit(test, *s) && visit(s)) return s;
  }
}

// Calls visit on the index of each of the n units of s that test picks, from the
// last to the first, until visit returns true; returns that index, n when visit
// never did.
template <class Test, class Visit>
[[nodiscard]] constexpr std::size_t visitBackward(const Unit *s, std::size_t n, Test test, Visit visit) noexcept {
  for (std::size_t i = n; i > 0; --i)
    if (hit(test, s[i - 1]) && visit(i - 1)) return i - 1;
  return n;
}

// The index of the first of the n units of s that is a surrogate outside a pair,
// or another unit that is zero or at or above bound; n when none. Pairs form
// from s[0] on; a high surrogate that is the last of the n units has no pair.
[[nodiscard]] constexpr std::size_t findUnpairedOrAbove(const Unit *s, std::size_t n, Unit bound) noexcept {
  std::size_t i = 0;
  while (i < n) {
    const Unit u = s[i];
    if (u >= 0xDC00 && u <= 0xDFFF) return i;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= n || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return i;
      ++i;
    } else if (u == 0 || u >= bound) {
      return i;
    }
    ++i;
  }
  return n;
}

// The first index below n at which a and b differ or a holds a zero unit (so
// both strings end there), n when there is none.
[[nodiscard]] constexpr std::size_t firstDifference(const Unit *a, const Unit *b, std::size_t n) noexcept {
  std::size_t i = 0;
  while (i < n && a[i] == b[i] && a[i] != 0) ++i;
  return i;
}

// Copies the units of src before its first zero unit into dst, at most capacity
// of them; returns how many. Nothing else is written.
[[nodiscard]] constexpr std::size_t copyToZero(Unit *dst, const Unit *src, std::size_t capacity) noexcept {
  std::size_t i = 0;
  for (; i < capacity && src[i] != 0; ++i) dst[i] = src[i];
  return i;
}

} // namespace scalar

// ---- The vector paths ---------------------------------------------------------------

#if defined(LXU_SCAN_SSE2) || defined(LXU_SCAN_NEON)
inline constexpr bool kVectorPath = true;

namespace vector {

inline constexpr std::size_t kLanes = 8;
inline constexpr std::uintptr_t kBlockBytes = 16;
inline constexpr std::uintptr_t kPageBytes = 4096; // the smallest page of the supported targets

// A block's lane mask: kLaneBits bits per lane, lane 0 lowest.
#if defined(LXU_SCAN_SSE2)
using Block = __m128i;
using Mask = std::uint32_t;
inline constexpr unsigned kLaneBits = 2;
inline constexpr Mask kAllLanes = 0xFFFF;

[[nodiscard]] inline Block load(const Unit *p) noexcept { return _mm_load_si128(reinterpret_cast<const __m128i *>(p)); }
[[nodiscard]] inline Block loadUnaligned(const Unit *p) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
inline void storeUnaligned(Unit *p, Block b) noexcept { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), b); }
[[nodiscard]] inline Block splat(Unit u) noexcept { return _mm_set1_epi16(static_cast<short>(u)); }
[[nodiscard]] inline Block equal(Block a, Block b) noexcept { return _mm_cmpeq_epi16(a, b); }
[[nodiscard]] inline Block either(Block a, Block b) noexcept { return _mm_or_si128(a, b); }
// SSE2 has no unsigned 16-bit compare: bound - x saturates to 0 exactly when x >= bound.
[[nodiscard]] inline Block atOrAbove(Block x, Unit bound) noexcept {
  return _mm_cmpeq_epi16(_mm_subs_epu16(splat(bound), x), _mm_setzero_si128());
}
// x - low (wrapping) is at most span - 1 exactly when x is in [low, low + span).
[[nodiscard]] inline Block inRange(Block x, Unit low, Unit spanMinusOne) noexcept {
  return _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(x, splat(low)), splat(spanMinusOne)), _mm_setzero_si128());
}
[[nodiscard]] inline Mask mask(Block lanes) noexcept { return static_cast<Mask>(_mm_movemask_epi8(lanes)); }
// Each lane less one, wrapping: the zero unit becomes 0xFFFF.
[[nodiscard]] inline Block minusOne(Block x) noexcept { return _mm_sub_epi16(x, splat(1)); }
// Lanes where a and b differ.
[[nodiscard]] inline Mask differences(Block a, Block b) noexcept { return mask(equal(a, b)) ^ kAllLanes; }
#else
using Block = uint16x8_t;
using Mask = std::uint64_t;
inline constexpr unsigned kLaneBits = 8;
inline constexpr Mask kAllLanes = ~Mask{0};

[[nodiscard]] inline Block load(const Unit *p) noexcept { return vld1q_u16(p); }
[[nodiscard]] inline Block loadUnaligned(const Unit *p) noexcept { return vld1q_u16(p); }
inline void storeUnaligned(Unit *p, Block b) noexcept { vst1q_u16(p, b); }
[[nodiscard]] inline Block splat(Unit u) noexcept { return vdupq_n_u16(u); }
[[nodiscard]] inline Block equal(Block a, Block b) noexcept { return vceqq_u16(a, b); }
[[nodiscard]] inline Block either(Block a, Block b) noexcept { return vorrq_u16(a, b); }
[[nodiscard]] inline Block atOrAbove(Block x, Unit bound) noexcept { return vcgeq_u16(x, splat(bound)); }
[[nodiscard]] inline Block inRange(Block x, Unit low, Unit spanMinusOne) noexcept {
  return vcleq_u16(vsubq_u16(x, splat(low)), splat(spanMinusOne));
}
// Each lane narrowed to one byte of a 64-bit word.
[[nodiscard]] inline Mask mask(Block lanes) noexcept { return vget_lane_u64(vreinterpret_u64_u8(vmovn_u16(lanes)), 0); }
[[nodiscard]] inline Block minusOne(Block x) noexcept { return vsubq_u16(x, splat(1)); }
[[nodiscard]] inline Mask differences(Block a, Block b) noexcept { return mask(vmvnq_u16(equal(a, b))); }
#endif

[[nodiscard]] inline Block zeroLanes(Block x) noexcept { return equal(x, splat(0)); }

[[nodiscard]] inline Block hits(NoUnit, Block) noexcept { return splat(0); }
[[nodiscard]] inline Block hits(OneUnit t, Block x) noexcept { return equal(x, splat(t.unit)); }
[[nodiscard]] inline Block hits(EitherUnitOrAbove t, Block x) noexcept {
  return either(either(equal(x, splat(t.first)), equal(x, splat(t.second))), atOrAbove(x, t.bound));
}
[[nodiscard]] inline Block hits(Surrogate, Block x) noexcept { return inRange(x, 0xD800, 0x7FF); }
[[nodiscard]] inline Block hits(SurrogateOrAbove t, Block x) noexcept {
  return either(hits(Surrogate{}, x), atOrAbove(x, t.bound));
}
template <class Test> [[nodiscard]] inline Block hits(OrZero<Test> t, Block x) noexcept {
  return either(zeroLanes(x), hits(t.test, x));
}
// The zero test alone, so that finding the end costs one compare per block.
[[nodiscard]] inline Block hits(OrZero<NoUnit>, Block x) noexcept { return zeroLanes(x); }

// The lanes from lane `first` on, and the lanes below lane `end` (1..8).
[[nodiscard]] constexpr Mask lanesFrom(std::size_t first) noexcept {
  return static_cast<Mask>(kAllLanes << (first * kLaneBits)) & kAllLanes;
}
[[nodiscard]] constexpr Mask lanesBelow(std::size_t end) noexcept {
  return end >= kLanes ? kAllLanes : static_cast<Mask>((Mask{1} << (end * kLaneBits)) - 1);
}
[[nodiscard]] constexpr std::size_t firstLane(Mask m) noexcept {
  return static_cast<std::size_t>(std::countr_zero(m)) / kLaneBits;
}
[[nodiscard]] constexpr std::size_t lastLane(Mask m) noexcept {
  return static_cast<std::size_t>(std::bit_width(m) - 1) / kLaneBits;
}

[[nodiscard]] inline std::uintptr_t address(const Unit *p) noexcept { return reinterpret_cast<std::uintptr_t>(p); }
// The units of p's block that lie before p.
[[nodiscard]] inline std::size_t lanesBefore(const Unit *p) noexcept {
  return static_cast<std::size_t>((address(p) & (kBlockBytes - 1)) / sizeof(Unit));
}
[[nodiscard]] inline bool unitAligned(const Unit *p) noexcept { return (address(p) & (sizeof(Unit) - 1)) == 0; }
// True when a 16-byte load at p would reach into the next page.
[[nodiscard]] inline bool nearPageEnd(const Unit *p) noexcept {
  return (address(p) & (kPageBytes - 1)) > kPageBytes - kBlockBytes;
}

template <class Test> [[nodiscard]] inline const Unit *findTerminated(const Unit *s, Test test) noexcept {
  if (!unitAligned(s)) return scalar::findTerminated(s, test);
  const OrZero<Test> stop{test};
  const Unit *block = s - lanesBefore(s);
  Mask m = mask(hits(stop, load(block))) & lanesFrom(lanesBefore(s));
  while (m == 0) {
    block += kLanes;
    m = mask(hits(stop, load(block)));
  }
  return block + firstLane(m);
}

// The picked lanes of the latest block that had any are kept until the block
// with the zero unit, whose own picked lanes before the zero come first.
template <class Test> [[nodiscard]] inline LastBeforeZero findLastTerminated(const Unit *s, Test test) noexcept {
  if (!unitAligned(s)) return scalar::findLastTerminated(s, test);
  const Unit *block = s - lanesBefore(s);
  Mask inRun = lanesFrom(lanesBefore(s));
  const Unit *lastBlock = nullptr;
  Mask lastPicked = 0;
  for (;; block += kLanes, inRun = kAllLanes) {
    const Block x = load(block);
    const Mask zeros = mask(zeroLanes(x)) & inRun;
    const Mask picked = mask(hits(test, x)) & inRun;
    if (zeros == 0) {
      if (picked != 0) {
        lastBlock = block;
        lastPicked = picked;
      }
      continue;
    }
    const std::size_t zero = firstLane(zeros);
    const Mask before = picked & lanesBelow(zero);
    if (before != 0) return {block + lastLane(before), block + zero};
    return {lastBlock == nullptr ? nullptr : lastBlock + lastLane(lastPicked), block + zero};
  }
}

// Offsets count units from the start of the block holding s[0]; the run covers
// offsets [head, limit). Every block read holds at least one unit of the run.
// The first set lane of the run of n units that starts head lanes into the first
// block, as an offset in the run, or n when none is: blockMask(at) gives the mask
// of the block at unit offset at. Only blocks that hold a unit of the run are asked.
template <class BlockMask>
[[nodiscard]] inline std::size_t firstInRun(std::size_t head, std::size_t n, BlockMask blockMask) noexcept {
  const std::uint64_t limit = std::uint64_t{n} + head;
  std::uint64_t at = 0;
  Mask m = blockMask(at) & lanesFrom(head);
  for (;;) {
    if (limit - at <= kLanes) {
      m &= lanesBelow(static_cast<std::size_t>(limit - at));
      return m != 0 ? static_cast<std::size_t>(at + firstLane(m) - head) : n;
    }
    if (m != 0) return static_cast<std::size_t>(at + firstLane(m) - head);
    at += kLanes;
    m = blockMask(at);
  }
}

template <class Test> [[nodiscard]] inline std::size_t findInRange(const Unit *s, std::size_t n, Test test) noexcept {
  if (n == 0) return 0;
  if (!unitAligned(s)) return scalar::findInRange(s, n, test);
  const std::size_t head = lanesBefore(s);
  const Unit *block = s - head;
  return firstInRun(head, n, [block, test](std::uint64_t at) { return mask(hits(test, load(block + at))); });
}

template <class Test>
[[nodiscard]] inline std::size_t findLastInRange(const Unit *s, std::size_t n, Test test) noexcept {
  if (n == 0) return 0;
  if (!unitAligned(s)) return scalar::findLastInRange(s, n, test);
  const std::size_t head = lanesBefore(s);
  const Unit *block = s - head;
  const std::uint64_t limit = std::uint64_t{n} + head;
  std::uint64_t at = (limit - 1) & ~std::uint64_t{kLanes - 1};
  Mask m = mask(hits(test, load(block + at))) & lanesBelow(static_cast<std::size_t>(limit - at));
  for (;;) {
    if (at == 0) {
      m &= lanesFrom(head);
      return m != 0 ? lastLane(m) - head : n;
    }
    if (m != 0) return static_cast<std::size_t>(at + lastLane(m) - head);
    at -= kLanes;
    m = mask(hits(test, load(block + at)));
  }
}

// The picked lanes of each block are visited from its lane mask, so a unit that
// visit turns down costs no new scan.
template <class Test, class Visit>
[[nodiscard]] inline const Unit *visitTerminated(const Unit *s, Test test, Visit visit) noexcept {
  if (!unitAligned(s)) return scalar::visitTerminated(s, test, visit);
  const OrZero<Test> stop{test};
  const Unit *block = s - lanesBefore(s);
  Mask m = mask(hits(stop, load(block))) & lanesFrom(lanesBefore(s));
  for (;;) {
    while (m != 0) {
      const std::size_t lane = firstLane(m);
      const Unit *p = block + lane;
      if (*p == 0 || visit(p)) return p;
      m &= ~lanesBelow(lane + 1);
    }
    block += kLanes;
    m = mask(hits(stop, load(block)));
  }
}

template <class Test, class Visit>
[[nodiscard]] inline std::size_t visitBackward(const Unit *s, std::size_t n, Test test, Visit visit) noexcept {
  if (n == 0) return 0;
  if (!unitAligned(s)) return scalar::visitBackward(s, n, test, visit);
  const std::size_t head = lanesBefore(s);
  const Unit *block = s - head;
  const std::uint64_t limit = std::uint64_t{n} + head;
  std::uint64_t at = (limit - 1) & ~std::uint64_t{kLanes - 1};
  Mask m = mask(hits(test, load(block + at))) & lanesBelow(static_cast<std::size_t>(limit - at));
  for (;;) {
    if (at == 0) m &= lanesFrom(head);
    while (m != 0) {
      const std::size_t lane = lastLane(m);
      const auto i = static_cast<std::size_t>(at + lane - head);
      if (visit(i)) return i;
      m &= lanesBelow(lane);
    }
    if (at == 0) return n;
    at -= kLanes;
    m = mask(hits(test, load(block + at)));
  }
}

// Pairs are read off a block's lane masks: a low surrogate is paired exactly
// when the lane before it holds a high one, the first lane's partner being the
// last lane of the block before (open); a high surrogate exactly when the lane
// after it holds a low one, which for the last lane is decided by the next block,
// or fails when the run ends there.
struct PairVerdict {
  bool previous; // the open high surrogate before the block is unpaired
  Mask bad;      // otherwise the lanes that end the scan
  Mask open;     // for the next block
};

[[nodiscard]] inline PairVerdict judgePairs(Block x, Mask inRun, Mask open, bool last, Unit bound) noexcept {
  constexpr Mask kFirstLane = lanesBelow(1);
  constexpr unsigned kLastLaneShift = (kLanes - 1) * kLaneBits;
  const Mask high = mask(inRange(x, 0xD800, 0x3FF)) & inRun;
  const Mask low = mask(inRange(x, 0xDC00, 0x3FF)) & inRun;
  const Mask stop = mask(either(zeroLanes(x), atOrAbove(x, bound))) & inRun & ~(high | low);
  if (open != 0 && (low & kFirstLane) == 0) return {true, 0, 0};
  const Mask partnered = (static_cast<Mask>(high << kLaneBits) & kAllLanes) | open;
  const Mask unpairedHigh = high & ~(low >> kLaneBits) & (last ? kAllLanes : lanesBelow(kLanes - 1));
  return {false, stop | (low & ~partnered) | unpairedHigh, (high >> kLastLaneShift) & kFirstLane};
}

// Most blocks hold only units in U+0001..U+D7FF, which one compare rules out
// (x - 1 below 0xD7FF); any other block is judged lane by lane, so a bound above
// U+D7FF costs nothing extra.
[[nodiscard]] inline std::size_t findUnpairedOrAbove(const Unit *s, std::size_t n, Unit bound) noexcept {
  if (n == 0) return 0;
  if (!unitAligned(s)) return scalar::findUnpairedOrAbove(s, n, bound);
  const std::size_t head = lanesBefore(s);
  const Unit *block = s - head;
  const std::uint64_t limit = std::uint64_t{n} + head;
  const auto plainBelow = static_cast<Unit>(bound == 0 ? 0 : bound < 0xD800 ? bound - 1 : 0xD7FF);
  std::uint64_t at = 0;
  Mask inRun = lanesFrom(head);
  Mask open = 0;
  for (;; at += kLanes, inRun = kAllLanes) {
    const bool last = limit - at <= kLanes;
    if (last) inRun &= lanesBelow(static_cast<std::size_t>(limit - at));
    const Block x = load(block + at);
    const Mask looked = mask(atOrAbove(minusOne(x), plainBelow)) & inRun;
    if (looked == 0 && open == 0) {
      if (last) return n;
      continue;
    }
    const PairVerdict verdict = judgePairs(x, inRun, open, last, bound);
    if (verdict.previous) return static_cast<std::size_t>(at - head) - 1;
    if (verdict.bad != 0) return static_cast<std::size_t>(at + firstLane(verdict.bad) - head);
    if (last) return n;
    open = verdict.open;
  }
}

// Lanes where the runs differ or a ends.
[[nodiscard]] inline Mask stops(Block x, Block y) noexcept { return differences(x, y) | mask(zeroLanes(x)); }

// Two pointers at the same offset in their blocks are read block by block, as
// one run is. Otherwise each load is unaligned, and a load that could reach into
// the next page of either run gives way to one unit compared alone: a run may
// end anywhere, so the page after it may be unreadable.
[[nodiscard]] inline std::size_t firstDifference(const Unit *a, const Unit *b, std::size_t n) noexcept {
  if (n == 0) return 0;
  if (!unitAligned(a) || !unitAligned(b)) return scalar::firstDifference(a, b, n);
  if (lanesBefore(a) == lanesBefore(b)) {
    const std::size_t head = lanesBefore(a);
    const Unit *blockA = a - head;
    const Unit *blockB = b - head;
    return firstInRun(head, n, [blockA, blockB](std::uint64_t at) {
      return stops(load(blockA + at), load(blockB + at));
    });
  }
  std::size_t i = 0;
  while (i < n) {
    if (nearPageEnd(a + i) || nearPageEnd(b + i)) {
      if (a[i] != b[i] || a[i] == 0) return i;
      ++i;
      continue;
    }
    Mask m = stops(loadUnaligned(a + i), loadUnaligned(b + i));
    if (n - i < kLanes) m &= lanesBelow(n - i);
    if (m != 0) return i + firstLane(m);
    i += kLanes;
  }
  return n;
}

// A block is stored once it is known to hold no zero unit and to fit in the
// capacity. The first eight units go out by one unaligned load when that load
// stays on src's page, or one by one up to src's first block boundary; the rest
// of the source is read in aligned blocks. The last few units are stored as the
// eight that end them, rewriting units already copied, so dst and src must not
// overlap.
struct CopyHead {
  std::size_t copied;
  bool done; // the copy ended in the head; copied is its length
};

[[nodiscard]] inline CopyHead copyHead(Unit *dst, const Unit *src, std::size_t capacity) noexcept {
  if (capacity >= kLanes && !nearPageEnd(src)) {
    const Block first = loadUnaligned(src);
    const Mask zeros = mask(zeroLanes(first));
    if (zeros != 0) return {scalar::copyToZero(dst, src, firstLane(zeros)), true};
    storeUnaligned(dst, first);
    return {kLanes - lanesBefore(src), false};
  }
  std::size_t i = 0;
  for (; lanesBefore(src + i) != 0; ++i) {
    if (i == capacity || src[i] == 0) return {i, true};
    dst[i] = src[i];
  }
  return {i, false};
}

// The copy from unit i on, src + i being block-aligned and the units before it
// copied and non-zero.
[[nodiscard]] inline std::size_t copyBlocks(Unit *dst, const Unit *src, std::size_t capacity, std::size_t i) noexcept {
  for (;;) {
    if (i == capacity) return i;
    const Block next = load(src + i);
    const Mask zeros = mask(zeroLanes(next));
    if (zeros == 0 && capacity - i >= kLanes) {
      storeUnaligned(dst + i, next);
      i += kLanes;
      continue;
    }
    const std::size_t last = std::min(zeros != 0 ? firstLane(zeros) : kLanes, capacity - i);
    const std::size_t end = i + last;
    if (last == 0) return end;
    if (end < kLanes) return scalar::copyToZero(dst, src, end);
    storeUnaligned(dst + end - kLanes, loadUnaligned(src + end - kLanes));
    return end;
  }
}

[[nodiscard]] inline std::size_t copyToZero(Unit *dst, const Unit *src, std::size_t capacity) noexcept {
  if (!unitAligned(src) || !unitAligned(dst)) return scalar::copyToZero(dst, src, capacity);
  const CopyHead head = copyHead(dst, src, capacity);
  return head.done ? head.copied : copyBlocks(dst, src, capacity, head.copied);
}

} // namespace vector

#if defined(LXU_SCAN_SSE2) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define LXU_SCAN_AVX2 1

// The copy with 32-byte blocks where the processor has AVX2, chosen at each call
// from the processor model the compiler's runtime records at load. Only the copy
// gains enough from the wider blocks to be worth it: it stores as much as it
// reads. The loads stay within the aligned 32-byte block that holds the last unit
// read, so they too never leave the string's page.
namespace avx2 {

[[nodiscard]] inline bool available() noexcept { return __builtin_cpu_supports("avx2"); }

// The smallest capacity, in units, for which the wide copy is chosen.
inline constexpr std::size_t kWorthUnits = 64;

[[nodiscard]] __attribute__((target("avx2"))) inline __m256i load(const Unit *p) noexcept {
  return _mm256_load_si256(reinterpret_cast<const __m256i *>(p));
}
[[nodiscard]] __attribute__((target("avx2"))) inline bool hasZero(__m256i y) noexcept {
  const __m256i zeros = _mm256_cmpeq_epi16(y, _mm256_setzero_si256());
  return !_mm256_testz_si256(zeros, zeros);
}

[[nodiscard]] __attribute__((target("avx2"))) inline std::size_t copyToZero(Unit *dst, const Unit *src,
                                                                             std::size_t capacity) noexcept {
  if (!vector::unitAligned(src) || !vector::unitAligned(dst)) return scalar::copyToZero(dst, src, capacity);
  const vector::CopyHead head = vector::copyHead(dst, src, capacity);
  if (head.done) return head.copied;
  std::size_t i = head.copied;
  constexpr std::size_t kWide = 16; // units in a 32-byte block
  if ((vector::address(src + i) & 31) != 0 && capacity - i >= vector::kLanes) {
    const vector::Block x = vector::load(src + i);
    if (vector::mask(vector::zeroLanes(x)) != 0) return vector::copyBlocks(dst, src, capacity, i);
    vector::storeUnaligned(dst + i, x);
    i += vector::kLanes;
  }
  if ((vector::address(src + i) & 31) != 0) return vector::copyBlocks(dst, src, capacity, i);
  const __m256i zero = _mm256_setzero_si256();
  // Up to a 64-byte line, then two blocks of a line at a time: the second block
  // is read before the first is known to go on, but it lies in the same line,
  // so on the same page.
  for (int step = 0; step < 1 && (vector::address(src + i) & 63) != 0 && capacity - i >= kWide; ++step) {
    const __m256i y = load(src + i);
    if (hasZero(y)) return vector::copyBlocks(dst, src, capacity, i);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), y);
    i += kWide;
  }
  if ((vector::address(src + i) & 63) == 0) {
    while (capacity - i >= 2 * kWide) {
      const __m256i y = load(src + i);
      const __m256i z = load(src + i + kWide);
      const __m256i zeros = _mm256_or_si256(_mm256_cmpeq_epi16(y, zero), _mm256_cmpeq_epi16(z, zero));
      if (!_mm256_testz_si256(zeros, zeros)) break;
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), y);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i + kWide), z);
      i += 2 * kWide;
    }
    if (capacity - i >= kWide) {
      const __m256i y = load(src + i);
      if (!hasZero(y)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), y);
        i += kWide;
      }
    }
  }
  return vector::copyBlocks(dst, src, capacity, i);
}

} // namespace avx2
#endif

namespace active = vector;
#else
inline constexpr bool kVectorPath = false;
namespace active = scalar;
#endif

// ---- The scans the subsystems call ----------------------------------------------
// Vector where there is one, the plain loops otherwise; the results are the same.

// The first unit of the zero-terminated s that is zero or that test picks.
template <class Test> [[nodiscard]] inline const Unit *findTerminated(const Unit *s, Test test) noexcept {
  return active::findTerminated(s, test);
}

// The zero unit that ends s.
[[nodiscard]] inline const Unit *findZero(const Unit *s) noexcept { return findTerminated(s, NoUnit{}); }

// The zero unit that ends s, and the last unit before it that test picks (null
// when none), in one pass.
template <class Test> [[nodiscard]] inline LastBeforeZero findLastTerminated(const Unit *s, Test test) noexcept {
  return active::findLastTerminated(s, test);
}

// The index of the first of the n units of s that test picks, n when none. Wrap
// the test in OrZero when a zero unit ends the run early.
template <class Test> [[nodiscard]] inline std::size_t findInRange(const Unit *s, std::size_t n, Test test) noexcept {
  return active::findInRange(s, n, test);
}

// The index of the last of the n units of s that test picks, n when none.
template <class Test>
[[nodiscard]] inline std::size_t findLastInRange(const Unit *s, std::size_t n, Test test) noexcept {
  return active::findLastInRange(s, n, test);
}

// Calls visit on each unit of the zero-terminated s that test picks, in order,
// until visit returns true or the zero unit comes; returns the unit where it
// stopped. visit is never called on the zero unit.
template <class Test, class Visit>
[[nodiscard]] inline const Unit *visitTerminated(const Unit *s, Test test, Visit visit) noexcept {
  return active::visitTerminated(s, test, visit);
}

// Calls visit on the index of each of the n units of s that test picks, from the
// last to the first, until visit returns true; returns that index, n when visit
// never did.
template <class Test, class Visit>
[[nodiscard]] inline std::size_t visitBackward(const Unit *s, std::size_t n, Test test, Visit visit) noexcept {
  return active::visitBackward(s, n, test, visit);
}

// The index of the first of the n units of s that is a surrogate outside a pair
// (pairs formed from s[0] on; a high surrogate that is the last of the n units
// has none), or another unit that is zero or at or above bound; n when none.
[[nodiscard]] inline std::size_t findUnpairedOrAbove(const Unit *s, std::size_t n, Unit bound) noexcept {
  return active::findUnpairedOrAbove(s, n, bound);
}

// The first index below n at which a and b differ or both end (a zero unit in
// a, matched by one in b), n when their first n units are equal and non-zero.
[[nodiscard]] inline std::size_t firstDifference(const Unit *a, const Unit *b, std::size_t n) noexcept {
  return active::firstDifference(a, b, n);
}

// Copies the units of src before its zero unit into dst, at most capacity of
// them, and returns how many; nothing else is written. dst and src do not overlap.
[[nodiscard]] inline std::size_t copyToZero(Unit *dst, const Unit *src, std::size_t capacity) noexcept {
#if defined(LXU_SCAN_AVX2)
  // Short copies end before the wide blocks would start.
  if (capacity >= avx2::kWorthUnits && avx2::available()) return avx2::copyToZero(dst, src, capacity);
#endif
  return active::copyToZero(dst, src, capacity);
}

} // namespace lxu::scan

#endif // LXU_STRING_SCAN_H
