// fuzz/fuzzCpStr.cpp: lxuCpStr against the copy rules: the result is a prefix of
// the source that never ends on a high surrogate; a zero unit follows it when
// there is room; nothing past that is written.
// Input: one mode byte, one capacity word, then the source units.
#include "fuzzSupport.h"

namespace {

// Fills the destination so that untouched units can be told from written ones.
constexpr lxuCodeUnit kUntouched = 0x5A5A;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const std::uint32_t mode = in.byte() % 4;
  const std::uint32_t word = in.word();
  const std::vector<lxuCodeUnit> units = in.units();
  const auto n = static_cast<std::uint32_t>(units.size());

  const fuzz::Units src(units, true);
  const std::uint32_t srcUnits = fuzz::unitsBeforeZero(src.data(), n);
  std::uint32_t capacity = 0;
  switch (mode) {
  case 0: capacity = word % (n + 3); break;
  case 1: capacity = srcUnits; break;                    // exactly the text, no room for the zero
  case 2: capacity = srcUnits + 1; break;                // the text and its zero
  default: capacity = srcUnits > 0 ? srcUnits - 1 : 0; break; // one short
  }
  fuzz::Units dst(capacity, kUntouched);

  const std::uint32_t got = lxuCpStr(ctx, dst.data(), src.data(), capacity);

  std::uint32_t want = srcUnits < capacity ? srcUnits : capacity;
  if (want > 0 && fuzz::isHigh(src[want - 1])) --want; // a pair is never split
  auto report = [&](const char *what) {
    fuzz::dumpUnits("source", src.data(), src.size());
    fuzz::dumpUnits("destination", dst.data(), dst.size());
    fuzz::fail("lxuCpStr(capacity %u) returned %u (expected %u): %s", capacity, got, want, what);
  };
  if (got != want) report("wrong count");
  for (std::uint32_t i = 0; i < got; ++i)
    if (dst[i] != src[i]) report("the copy differs from the source");
  if (got < capacity && dst[got] != 0) report("no zero unit after the copy although there is room");
  for (std::uint32_t i = got + 1; i < capacity; ++i)
    if (dst[i] != kUntouched) report("a unit past the copy and its zero was written");
  return 0;
}
