// fuzz/fuzzCmpBinStr.cpp: lxuCmpBinStr, exact and case-insensitive, against plain
// reference loops, and its order laws: a string equals itself, swapping the
// strings negates the result, exact equality implies equality ignoring case, and
// strings equal over count units are equal over any shorter count.
// Input: a mode byte, a prefix byte, an option word and a count word, then the
// units of both strings (first half, second half).
#include "fuzzSupport.h"

namespace {

std::int32_t compareExact(const lxuCodeUnit *a, const lxuCodeUnit *b, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t x = a[i];
    const std::int32_t y = b[i];
    if (x == 0) return x - y;
    if (y == 0) return x;
    if (x != y) return x - y;
  }
  return 0;
}

// Lower-case mappings character by character; a pair is one character only
// against another pair, any other surrogate compares raw.
std::int32_t compareFolded(lxuContext *ctx, const lxuCodeUnit *a, const lxuCodeUnit *b, std::uint32_t count) {
  std::uint32_t i = 0;
  for (std::uint32_t n = count; n > 0;) {
    const std::uint32_t x = a[i];
    const std::uint32_t y = b[i];
    if (x == 0) return -static_cast<std::int32_t>(y);
    if (y == 0) return static_cast<std::int32_t>(x);
    const bool aPair = fuzz::isHigh(x) && n >= 2 && fuzz::isLow(a[i + 1]);
    const bool bPair = fuzz::isHigh(y) && n >= 2 && fuzz::isLow(b[i + 1]);
    if ((fuzz::isHigh(x) && !aPair) || (fuzz::isHigh(y) && !bPair) || fuzz::isLow(x) || fuzz::isLow(y)) {
      if (x != y) return static_cast<std::int32_t>(x) - static_cast<std::int32_t>(y);
      ++i;
      --n;
      continue;
    }
    const bool pairs = aPair && bPair;
    const std::uint32_t fx = lxu4CnvCase(ctx, pairs ? fuzz::pack(x, a[i + 1]) : x, LXU_CASE_LOWER);
    const std::uint32_t fy = lxu4CnvCase(ctx, pairs ? fuzz::pack(y, b[i + 1]) : y, LXU_CASE_LOWER);
    if (fx != fy) return static_cast<std::int32_t>(fx - fy);
    i += pairs ? 2 : 1;
    n -= pairs ? 2 : 1;
  }
  return 0;
}

int sign(std::int32_t v) { return (v > 0) - (v < 0); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const std::uint8_t mode = in.byte();
  const std::uint8_t prefix = in.byte();
  const std::uint32_t word = in.word();
  const std::uint32_t countWord = in.word();
  const std::vector<lxuCodeUnit> units = in.units();

  // Option: 0, exactly LXU_COL_NOCASE, or other values (exact mode unless 0x10).
  const std::uint32_t options[] = {0, LXU_COL_NOCASE, word, word | LXU_COL_NOCASE};
  const std::uint32_t option = options[mode % 4];
  const bool counted = (mode & 4) != 0;

  // The second string starts with a copy of part of the first, so that long
  // equal runs are common.
  const std::size_t half = units.size() / 2;
  std::vector<lxuCodeUnit> first(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(half));
  std::vector<lxuCodeUnit> second(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(prefix % (half + 1)));
  second.insert(second.end(), units.begin() + static_cast<std::ptrdiff_t>(half), units.end());

  // Counted strings have no terminator and a count within both; terminated ones
  // take any count, the zero unit ending each.
  const std::size_t shorter = first.size() < second.size() ? first.size() : second.size();
  const std::uint32_t count = counted ? countWord % static_cast<std::uint32_t>(shorter + 1) : countWord;
  const fuzz::Units a(first, !counted);
  const fuzz::Units b(second, !counted);

  const std::int32_t ab = lxuCmpBinStr(ctx, a.data(), b.data(), count, option);
  const std::int32_t ba = lxuCmpBinStr(ctx, b.data(), a.data(), count, option);
  const bool folded = option == LXU_COL_NOCASE;
  const std::int32_t want = folded ? compareFolded(ctx, a.data(), b.data(), count)
                                   : compareExact(a.data(), b.data(), count);
  auto report = [&](const char *what) {
    fuzz::dumpUnits("first", a.data(), a.size());
    fuzz::dumpUnits("second", b.data(), b.size());
    fuzz::fail("lxuCmpBinStr(count %u, option 0x%X) = %d, swapped %d, reference %d: %s", count, option, ab, ba,
               want, what);
  };
  if (ab != want) report("differs from the reference");
  if (sign(ab) != -sign(ba)) report("swapping the strings does not negate the order");
  if (lxuCmpBinStr(ctx, a.data(), a.data(), count, option) != 0) report("a string differs from itself");
  if (!folded && ab == 0 && lxuCmpBinStr(ctx, a.data(), b.data(), count, LXU_COL_NOCASE) != 0)
    report("exactly equal strings differ ignoring case");
  if (ab == 0 && count > 0 && lxuCmpBinStr(ctx, a.data(), b.data(), count / 2, option) != 0)
    report("equal over count units but not over half of them");
  return 0;
}
