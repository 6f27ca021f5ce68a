// fuzz/fuzzCpChar.cpp: lxuCpChar against the text-element rules: a surrogate pair,
// a conjoining jamo syllable, or a starter and its combining marks; one unit in
// code-point mode; nothing when no element begins the source.
// Input: one mode byte, one mode word, then the source units.
#include "fuzzSupport.h"

namespace {

constexpr lxuCodeUnit kUntouched = 0x5A5A;

[[nodiscard]] constexpr bool isLeadingJamo(std::uint32_t u) noexcept { return u >= 0x1100 && u <= 0x115F; }
[[nodiscard]] constexpr bool isVowelJamo(std::uint32_t u) noexcept { return u >= 0x1160 && u <= 0x11A2; }
[[nodiscard]] constexpr bool isTrailingJamo(std::uint32_t u) noexcept { return u >= 0x11A8 && u <= 0x11F9; }

// The units of the element that begins s (a zero-terminated string), 0 for none.
std::uint32_t elementUnits(lxuContext *ctx, const lxuCodeUnit *s, std::uint32_t mode) {
  const std::uint32_t u = s[0];
  if (u == 0 || fuzz::isLow(u)) return 0;
  if (fuzz::isHigh(u)) return fuzz::isLow(s[1]) ? 2 : 0;
  if (mode == LXU_CNT_CODEPOINT) return 1;
  if (lxu4GCombiningClass(ctx, u) != 0) return 0;
  if (isLeadingJamo(u)) {
    if (!isVowelJamo(s[1])) return 0;
    return isTrailingJamo(s[2]) ? 3 : 2;
  }
  if (isVowelJamo(u) || isTrailingJamo(u)) return 0;
  std::uint32_t k = 1;
  while (s[k] != 0 && lxu4GCombiningClass(ctx, s[k]) != 0) ++k;
  return k;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const std::uint32_t choice = in.byte() % 3;
  const std::uint32_t word = in.word();
  const std::uint32_t mode = choice == 0 ? LXU_CNT_CODEPOINT : choice == 1 ? 0 : word;
  const std::vector<lxuCodeUnit> units = in.units();

  const fuzz::Units src(units, true);
  // An element is never longer than its source; an empty source gets a zero unit.
  fuzz::Units dst(src.size(), kUntouched);

  const std::uint32_t got = lxuCpChar(ctx, dst.data(), src.data(), mode);
  const std::uint32_t want = elementUnits(ctx, src.data(), mode);
  auto report = [&](const char *what) {
    fuzz::dumpUnits("source", src.data(), src.size());
    fuzz::dumpUnits("destination", dst.data(), dst.size());
    fuzz::fail("lxuCpChar(mode 0x%X) returned %u (expected %u): %s", mode, got, want, what);
  };
  if (got != want) report("wrong count");
  for (std::uint32_t i = 0; i < got; ++i)
    if (dst[i] != src[i]) report("the copy differs from the source");
  const std::uint32_t zeroWritten = src[0] == 0 ? 1 : 0;
  if (zeroWritten != 0 && dst[0] != 0) report("an empty source did not get a zero unit");
  for (std::size_t i = got + zeroWritten; i < dst.size(); ++i)
    if (dst[i] != kUntouched) report("a unit past the element was written");
  return 0;
}
