// fuzz/fuzzCplrStr.cpp: the functions over 8-bit strings, and lxuStrLen: the
// widening copy writes each byte as the unit of the same value up to and with
// the zero byte, within the capacity; the comparison with a UTF-16 string agrees
// with a walk over the positions; the length stops at the first zero unit.
// Input: one capacity word, one count word, then bytes used both as the 8-bit
// string and (in pairs) as UTF-16 units.
#include <algorithm>
#include <cstring>

#include "fuzzSupport.h"

namespace {

constexpr lxuCodeUnit kUntouched = 0x5A5A;

// -1, 0 or 1: the comparison of a UTF-16 string with an 8-bit one over count positions.
[[nodiscard]] int compareReference(const lxuCodeUnit *a, const unsigned char *b, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (b[i] == 0) return a[i] != 0 ? 1 : 0;
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  }
  return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const std::uint32_t capacityWord = in.word();
  const std::uint32_t countWord = in.word();
  const std::size_t byteCount = in.restBytes();

  // The 8-bit string: the rest of the input and a zero byte, in a block of exactly that size.
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[byteCount + 1]);
  if (byteCount > 0) std::memcpy(bytes.get(), in.rest(), byteCount);
  bytes[byteCount] = 0;
  const auto textBytes = static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char *>(bytes.get())));

  const std::uint32_t capacity = capacityWord % (byteCount + 3);
  fuzz::Units wide(capacity, kUntouched);
  const std::uint32_t written = lxuCpCplrStr(ctx, wide.data(), bytes.get(), capacity);
  const std::uint32_t want = textBytes < capacity ? textBytes + 1 : capacity;
  if (written != want) fuzz::fail("lxuCpCplrStr(capacity %u) returned %u (expected %u)", capacity, written, want);
  for (std::uint32_t i = 0; i < written; ++i)
    if (wide[i] != bytes[i]) fuzz::fail("lxuCpCplrStr: unit %u is %04X, byte is %02X", i, wide[i], bytes[i]);
  for (std::uint32_t i = written; i < capacity; ++i)
    if (wide[i] != kUntouched) fuzz::fail("lxuCpCplrStr wrote unit %u past its result %u", i, written);

  // The UTF-16 string: the same bytes in pairs, terminated, so that any count
  // stops at a zero unit or byte before running off either block.
  const std::vector<lxuCodeUnit> units = in.units();
  const fuzz::Units text(units, true);
  const std::uint32_t textUnits = fuzz::unitsBeforeZero(text.data(), text.size());
  if (lxuStrLen(ctx, text.data()) != textUnits) fuzz::fail("lxuStrLen differs from the first zero unit");

  // Positions past either terminator are never read: the 8-bit string ends the
  // walk at its zero byte, and the count stays within the UTF-16 block.
  const std::uint32_t limit = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), byteCount + 1));
  const std::uint32_t count = limit == 0 ? 0 : countWord % (limit + 1);
  const int got = lxuCmpCplrStrBin(ctx, text.data(), bytes.get(), count);
  const int expected = compareReference(text.data(), bytes.get(), count);
  if (got != expected) fuzz::fail("lxuCmpCplrStrBin(count %u) returned %d (expected %d)", count, got, expected);
  return 0;
}
