// fuzz/fuzzVldStr.cpp: lxuVldStr against a plain scan for the first invalid unit.
// Input: one mode byte, one length word, then the string's units. Counted
// strings sit in buffers without a terminator, so a look past the length is an
// AddressSanitizer report.
#include "fuzzSupport.h"

namespace {

// The first invalid unit by the plain rules, or null: an empty string, U+FFFE or
// U+FFFF, an unpaired surrogate, or a combining mark as the first character.
const lxuCodeUnit *firstInvalid(lxuContext *ctx, const lxuCodeUnit *s, std::uint32_t length) {
  const std::uint32_t end = fuzz::unitsBeforeZero(s, length);
  if (end == 0) return s;
  std::uint32_t i = 0;
  while (i < end) {
    const std::uint32_t u = s[i];
    std::uint32_t ch = u;
    std::uint32_t width = 1;
    if (u >= 0xFFFE || fuzz::isLow(u)) return s + i;
    if (fuzz::isHigh(u)) {
      if (i + 1 >= end || !fuzz::isLow(s[i + 1])) return s + i;
      ch = fuzz::pack(u, s[i + 1]);
      width = 2;
    }
    if (i == 0 && lxu4GCombiningClass(ctx, ch) != 0) return s;
    i += width;
  }
  return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const std::uint32_t mode = in.byte() % 4;
  const std::uint32_t word = in.word();
  const std::vector<lxuCodeUnit> units = in.units();
  const auto n = static_cast<std::uint32_t>(units.size());

  std::uint32_t length = n;
  bool terminated = false;
  switch (mode) {
  case 0: // counted: exactly the units, no terminator
    break;
  case 1: // zero-terminated, with the length meaning "up to the zero unit"
    length = LXU_LENGTH_TO_ZERO;
    terminated = true;
    break;
  case 2: // counted, the length shorter than the buffer
    length = word % (n + 1);
    break;
  default: // any length; the zero unit ends the string first
    length = word;
    terminated = true;
    break;
  }

  const fuzz::Units s(units, terminated);
  const lxuCodeUnit *got = lxuVldStr(ctx, s.data(), length);
  const lxuCodeUnit *want = firstInvalid(ctx, s.data(), length);
  if (got != want) {
    fuzz::dumpUnits("string", s.data(), s.size());
    fuzz::fail("lxuVldStr(length %u) gave offset %ld, the plain scan %ld", length, fuzz::offsetOf(got, s.data()),
               fuzz::offsetOf(want, s.data()));
  }
  return 0;
}
