// fuzz/fuzzZelIdentifier.cpp: lxuZelIdentifier against a plain walk of the rule
// (a letter first, then letters, decimal digits, '#', '_', '$'; pairs whole, any
// other surrogate fatal) over lxu4TstClass, for the whole input, a cut one and
// the zero-terminated form. The text sits in an exactly sized block.
// Input: the units of the text.
#include "fuzzSupport.h"

namespace {

int32_t reference(lxuContext *ctx, const lxuCodeUnit *s, std::uint32_t len) {
  std::uint32_t pos = 0;
  while (pos < len && s[pos] != 0) {
    std::uint32_t ch = s[pos];
    std::uint32_t units = 1;
    if (fuzz::isHigh(ch)) {
      if (pos + 1 >= len || !fuzz::isLow(s[pos + 1])) return 0;
      ch = fuzz::pack(ch, s[pos + 1]);
      units = 2;
    }
    const bool letter = lxu4TstClass(ctx, ch, 0) == 1;
    const bool other = lxu4TstClass(ctx, ch, 6) == 1 || ch == '#' || ch == '_' || ch == '$';
    if (!letter && (pos == 0 || !other)) return 0;
    pos += units;
  }
  return pos == 0 ? 0 : 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const std::vector<lxuCodeUnit> units = in.units();
  const auto n = static_cast<std::uint32_t>(units.size());

  const fuzz::Units counted(units, false);
  const fuzz::Units terminated(units, true);
  auto check = [&](const fuzz::Units &text, std::uint32_t len, std::uint32_t refLen) {
    const int32_t got = lxuZelIdentifier(ctx, text.data(), len);
    const int32_t want = reference(ctx, text.data(), refLen);
    if (got != want) {
      fuzz::dumpUnits("text", text.data(), text.size());
      fuzz::fail("lxuZelIdentifier(len %u) returned %d, expected %d", len, got, want);
    }
  };
  check(counted, n, n);
  if (n > 0) check(counted, n - 1, n - 1);
  check(terminated, LXU_LENGTH_TO_ZERO, n + 1);
  return 0;
}
