// fuzz/fuzzScan.cpp: the vector scans of string/lxuScan.h against its plain loops,
// on runs that end against an unreadable page. The library's sanitized builds
// take the plain loops, so this target alone asks for the vector paths: its runs
// lie in pages mapped here, which AddressSanitizer does not watch, so a read past
// a run but inside its last block passes while one into the next page faults.
// Input: a placement byte, a scan byte, a count word and a unit word, then the
// run's units.
#define LXU_SCAN_VECTOR_UNDER_SANITIZER 1

#include <vector>

#include "fuzzSupport.h"
#include "string/lxuScan.h"
#include "tests/support/guardedPage.h"

namespace {

namespace scan = lxu::scan;

#if defined(__x86_64__) || defined(__aarch64__)
static_assert(scan::kVectorPath, "the scans fuzzed here must be the vector ones");
#endif

// Readable pages followed by unreadable ones, mapped once for the run.
lxutest::GuardedPage &page(int which) {
  static lxutest::GuardedPage pages[3];
  return pages[which];
}

template <class Test> void checkScans(const char *name, const lxuCodeUnit *s, std::size_t n, const lxuCodeUnit *t,
                                      Test test) {
  const lxuCodeUnit *end = scan::findTerminated(t, test);
  if (end != scan::scalar::findTerminated(t, test)) fuzz::fail("findTerminated(%s) differs", name);
  const scan::LastBeforeZero last = scan::findLastTerminated(t, test);
  const scan::LastBeforeZero lastPlain = scan::scalar::findLastTerminated(t, test);
  if (last.last != lastPlain.last || last.end != lastPlain.end) fuzz::fail("findLastTerminated(%s) differs", name);
  if (scan::findInRange(s, n, test) != scan::scalar::findInRange(s, n, test))
    fuzz::fail("findInRange(%s) differs", name);
  if (scan::findLastInRange(s, n, test) != scan::scalar::findLastInRange(s, n, test))
    fuzz::fail("findLastInRange(%s) differs", name);
  // Visits: every picked unit in order, the walk stopping at the third.
  std::vector<const lxuCodeUnit *> seen[2];
  auto forward = [&](int k) {
    return [&, k](const lxuCodeUnit *p) {
      seen[k].push_back(p);
      return seen[k].size() == 3;
    };
  };
  if (scan::visitTerminated(t, test, forward(0)) != scan::scalar::visitTerminated(t, test, forward(1)) ||
      seen[0] != seen[1])
    fuzz::fail("visitTerminated(%s) differs", name);
  std::vector<std::size_t> seenAt[2];
  auto backward = [&](int k) {
    return [&, k](std::size_t i) {
      seenAt[k].push_back(i);
      return seenAt[k].size() == 3;
    };
  };
  if (scan::visitBackward(s, n, test, backward(0)) != scan::scalar::visitBackward(s, n, test, backward(1)) ||
      seenAt[0] != seenAt[1])
    fuzz::fail("visitBackward(%s) differs", name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::uint8_t placement = in.byte();
  const std::uint8_t which = in.byte();
  const std::uint32_t countWord = in.word();
  const std::uint32_t unitWord = in.word();
  std::vector<lxuCodeUnit> units = in.units();
  if (units.size() + 16 > page(0).units()) units.resize(page(0).units() - 16);
  const std::size_t n = units.size();

  // The run against the page end or up to seven units before it; a terminated
  // copy for the scans that stop at the zero unit.
  const lxuCodeUnit *s = page(0).place(units, placement % 8, static_cast<lxuCodeUnit>(unitWord));
  std::vector<lxuCodeUnit> terminated = units;
  terminated.push_back(0);
  const lxuCodeUnit *t = page(1).place(terminated, (placement >> 3) % 8, static_cast<lxuCodeUnit>(unitWord >> 16));
  const std::size_t count = n == 0 ? 0 : countWord % (n + 1);

  const auto a = static_cast<scan::Unit>(unitWord);
  const auto b = static_cast<scan::Unit>(unitWord >> 16);
  switch (which % 6) {
  case 0: checkScans("one unit", s, count, t, scan::OneUnit{a}); break;
  case 1: checkScans("either unit or above", s, count, t, scan::EitherUnitOrAbove{a, b, static_cast<scan::Unit>(a ^ b)}); break;
  case 2: checkScans("surrogate", s, count, t, scan::Surrogate{}); break;
  case 3: checkScans("surrogate or above", s, count, t, scan::OrZero<scan::SurrogateOrAbove>{{b}}); break;
  case 4: {
    if (scan::findUnpairedOrAbove(s, count, b) != scan::scalar::findUnpairedOrAbove(s, count, b))
      fuzz::fail("findUnpairedOrAbove(bound %04X, %zu units) differs", b, count);
    if (scan::findZero(t) != scan::scalar::findTerminated(t, scan::NoUnit{})) fuzz::fail("findZero differs");
    break;
  }
  default: {
    // The second run: the first with one unit changed, at its own alignment.
    std::vector<lxuCodeUnit> other = units;
    if (n > 0) other[unitWord % n] = b;
    const lxuCodeUnit *o = page(2).place(other, (placement >> 6) + (which >> 3) % 8, 0x5A5A);
    if (scan::firstDifference(s, o, count) != scan::scalar::firstDifference(s, o, count))
      fuzz::fail("firstDifference(%zu units) differs", count);
    // Copies of the terminated run into two destinations of the same capacity.
    const std::size_t capacity = countWord % (n + 2);
    std::vector<lxuCodeUnit> fast(capacity + 1, 0x5A5A), plain(capacity + 1, 0x5A5A);
    if (scan::copyToZero(fast.data(), t, capacity) != scan::scalar::copyToZero(plain.data(), t, capacity) ||
        fast != plain)
      fuzz::fail("copyToZero(capacity %zu) differs", capacity);
    break;
  }
  }
  return 0;
}
