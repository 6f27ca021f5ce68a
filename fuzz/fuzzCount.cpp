// fuzz/fuzzCount.cpp: lxuCntElementGivenCodepoint and lxuCntCodepointGivenElement
// in every unit over every prefix of a text. Counts never exceed the input (a
// column count at most two a code point), grow with the prefix and stop at a
// zero unit; code points are counted exactly; a unit count never cuts a pair;
// counting the units of n elements or code points gives n back (n columns, or
// one short where a wide character does not fit); and the elements begun in any
// prefix lead back to the boundary that closes the last of them.
// Input: a unit byte, a mode byte and a unit word, then the text's units.
#include <algorithm>

#include "fuzzSupport.h"

namespace {

[[nodiscard]] bool insidePair(const lxuCodeUnit *s, std::uint32_t i, std::uint32_t n) noexcept {
  return i > 0 && i < n && fuzz::isHigh(s[i - 1]) && fuzz::isLow(s[i]);
}

[[nodiscard]] const char *nameOf(std::uint32_t unit) noexcept {
  switch (unit) {
  case LXU_CNT_CODEPOINT: return "code points";
  case LXU_CNT_ELEMENT: return "elements";
  default: return "columns";
  }
}

// The code points of the first n units of s by the contract: a pair is one, and
// a high surrogate that the count ends on is left out.
[[nodiscard]] std::uint32_t codePoints(const lxuCodeUnit *s, std::uint32_t n) noexcept {
  std::uint32_t count = 0;
  for (std::uint32_t i = 0; i < n; ++count) i += (i + 1 < n && fuzz::isHigh(s[i]) && fuzz::isLow(s[i + 1])) ? 2 : 1;
  if (n > 0 && fuzz::isHigh(s[n - 1])) --count;
  return count;
}

// The units of the first k code points of the zero-terminated s, a pair two.
[[nodiscard]] std::uint32_t unitsOfCodePoints(const lxuCodeUnit *s, std::uint32_t k) noexcept {
  std::uint32_t i = 0;
  for (std::uint32_t done = 0; done < k && s[i] != 0; ++done) i += (fuzz::isHigh(s[i]) && fuzz::isLow(s[i + 1])) ? 2 : 1;
  return i;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const std::uint8_t unitByte = in.byte();
  const std::uint8_t mode = in.byte();
  const std::uint32_t word = in.word();
  const std::vector<lxuCodeUnit> units = in.units();

  // The same units twice: in a block of exactly their size for the measured
  // counts, and zero-terminated for the others.
  const fuzz::Units plain(units, false);
  const fuzz::Units terminated(units, true);
  const auto size32 = static_cast<std::uint32_t>(units.size());
  const std::uint32_t z = fuzz::unitsBeforeZero(plain.data(), size32);
  const lxuCodeUnit *s = plain.data();

  // The units measured: the three named ones, or (unit byte bit 2) a word
  // without the code-point and element bits, which counts columns.
  std::uint32_t unit = (unitByte & 3) == 0 ? LXU_CNT_CODEPOINT : (unitByte & 3) == 1 ? LXU_CNT_ELEMENT : LXU_CNT_COLUMN;
  const bool other = (unitByte & 4) != 0 && unit == LXU_CNT_COLUMN;
  if (other) unit = word & ~(LXU_CNT_CODEPOINT | LXU_CNT_ELEMENT);

  if (lxuCntElementGivenCodepoint(ctx, nullptr, 7, unit) != 0 || lxuCntCodepointGivenElement(ctx, nullptr, 7, unit) != 0)
    fuzz::fail("a null string gave a count (unit 0x%X)", unit);
  if (lxuCntCodepointGivenElement(ctx, terminated.data(), 0, unit) != 0)
    fuzz::fail("0 %s take units (unit 0x%X)", nameOf(unit), unit);

  // Every prefix, each end of the block included.
  std::vector<std::uint32_t> counts(size32 + 1);
  for (std::uint32_t n = 0; n <= size32; ++n) {
    const std::uint32_t c = lxuCntElementGivenCodepoint(ctx, s, n, unit);
    counts[n] = c;
    const std::uint32_t cps = codePoints(s, std::min(n, z));
    auto fail = [&](const char *what) {
      fuzz::dumpUnits("text", s, size32);
      fuzz::fail("%s in the first %u units (unit 0x%X): %u; %s", nameOf(unit), n, unit, c, what);
    };
    if (unit == LXU_CNT_CODEPOINT && c != cps) fail("not the code points of the prefix");
    if (unit == LXU_CNT_ELEMENT && c > cps) fail("more than the code points");
    if (unit != LXU_CNT_CODEPOINT && unit != LXU_CNT_ELEMENT && c > 2 * cps) fail("more than two a code point");
    if (n > z && c != counts[z]) fail("a zero unit does not end the count");
    if (n > 0 && n <= z && c < counts[n - 1]) fail("fewer than in a shorter prefix");
  }
  const std::uint32_t total = counts[z];
  if (lxuCntElementGivenCodepoint(ctx, terminated.data(), LXU_LENGTH_TO_ZERO, unit) != total) {
    fuzz::dumpUnits("text", s, size32);
    fuzz::fail("%s to the zero unit differ from those of the first %u units (%u)", nameOf(unit), z, total);
  }

  // The other units give columns alike.
  if (other) {
    for (std::uint32_t n : {z / 2, z})
      if (lxuCntElementGivenCodepoint(ctx, s, n, LXU_CNT_COLUMN) != counts[n])
        fuzz::fail("unit 0x%X counts otherwise than columns over %u units", unit, n);
  }

  // Units of k measures, k from 1 past the total.
  std::uint32_t previous = 0;
  for (std::uint32_t k = 1; k <= total + 2; ++k) {
    const std::uint32_t u = lxuCntCodepointGivenElement(ctx, terminated.data(), k, unit);
    auto fail = [&](const char *what) {
      fuzz::dumpUnits("text", s, size32);
      fuzz::fail("the units of %u %s (unit 0x%X): %u; %s", k, nameOf(unit), unit, u, what);
    };
    if (u > z) fail("past the zero unit");
    if (insidePair(s, u, z)) fail("a pair is cut");
    if (u < previous) fail("fewer than for one less");
    previous = u;
    if (k > total) continue;
    // A lone high surrogate at the end of a count is left out of it, so a count
    // of units may stop before one (the interface leaves open whether it then
    // takes it), and counting back over such an end gives one less.
    const std::uint32_t want = unitsOfCodePoints(terminated.data(), k);
    if (unit == LXU_CNT_CODEPOINT && u != want && !(u + 1 == want && fuzz::isHigh(s[u])))
      fail("not the units of as many code points");
    if ((u > 0 && fuzz::isHigh(s[u - 1])) || (u < z && fuzz::isHigh(s[u]) && !fuzz::isLow(terminated[u + 1]))) continue;
    const std::uint32_t back = lxuCntElementGivenCodepoint(ctx, s, u, unit);
    if ((unit == LXU_CNT_CODEPOINT || unit == LXU_CNT_ELEMENT) && back != k) fail("counting them does not give k back");
    if (unit != LXU_CNT_CODEPOINT && unit != LXU_CNT_ELEMENT && (back > k || back + 1 < k))
      fail("counting them gives neither k nor one column short of it (a wide character that does not fit)");
  }

  // From units to elements and back (mode bit 0, as it is the costliest): the
  // elements begun in the first n units end at a boundary no earlier than n,
  // after the end of the one before them. Marks before any starter begin no
  // element; a prefix that ends on a high surrogate, which its count leaves
  // out, is not asked.
  if (unit == LXU_CNT_ELEMENT && (mode & 1) != 0) {
    for (std::uint32_t n = 1; n <= z; ++n) {
      const std::uint32_t e = counts[n];
      if (e == 0 || fuzz::isHigh(s[n - 1])) continue;
      const std::uint32_t end = lxuCntCodepointGivenElement(ctx, terminated.data(), e, LXU_CNT_ELEMENT);
      const std::uint32_t before = lxuCntCodepointGivenElement(ctx, terminated.data(), e - 1, LXU_CNT_ELEMENT);
      if (end < n || before >= n || lxuCntElementGivenCodepoint(ctx, s, end, LXU_CNT_ELEMENT) != e) {
        fuzz::dumpUnits("text", s, size32);
        fuzz::fail("the first %u units hold %u elements, which end at %u (the one before at %u)", n, e, end, before);
      }
    }
  }
  return 0;
}
