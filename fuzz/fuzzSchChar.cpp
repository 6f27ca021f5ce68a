// fuzz/fuzzSchChar.cpp: lxu4SchChar against a plain walk of the string in either
// direction, exact and ignoring case, for BMP and supplementary characters.
// Input: a flags byte, an occurrence byte, a character-choice byte and a
// character word, then the string's units (a zero unit is added at the end).
#include "fuzzSupport.h"

namespace {

// The occurrence-th match by the plain rules: a BMP character is compared with
// every unit (surrogate halves included); a supplementary one only with pairs.
// The backward walk starts at the terminator.
const lxuCodeUnit *find(lxuContext *ctx, const lxuCodeUnit *s, std::uint32_t ch, std::uint32_t occurrence,
                        std::uint32_t flags) {
  if (occurrence == 0 || s == nullptr || s[0] == 0) return nullptr;
  const bool nocase = (flags & LXU_SCH_NOCASE) != 0;
  auto fold = [&](std::uint32_t c) { return nocase ? lxu4CnvCase(ctx, c, LXU_CASE_LOWER) : c; };
  const std::uint32_t sought = fold(ch);
  const auto length = static_cast<std::int64_t>(fuzz::unitsBeforeZero(s, UINT64_MAX));
  const bool bmp = ch <= 0xFFFF;

  std::uint32_t left = occurrence;
  auto matches = [&](std::uint32_t candidate) { return fold(candidate) == sought && --left == 0; };
  if ((flags & LXU_SCH_BACKWARD) == 0) {
    for (std::int64_t i = 0; i < length;) {
      if (bmp) {
        if (matches(s[i])) return s + i;
        ++i;
      } else if (fuzz::isHigh(s[i]) && fuzz::isLow(s[i + 1])) {
        if (matches(fuzz::codePoint(s[i], s[i + 1]))) return s + i;
        i += 2;
      } else {
        ++i;
      }
    }
  } else {
    for (std::int64_t i = length; i >= 0;) {
      if (bmp) {
        if (matches(s[i])) return s + i;
        --i;
      } else if (i >= 1 && fuzz::isLow(s[i]) && fuzz::isHigh(s[i - 1])) {
        if (matches(fuzz::codePoint(s[i - 1], s[i]))) return s + i - 1;
        i -= 2;
      } else {
        --i;
      }
    }
  }
  return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const std::uint8_t flagBits = in.byte();
  const std::uint32_t occurrence = in.byte() % 8;
  const std::uint8_t choice = in.byte();
  const std::uint32_t word = in.word();
  const std::vector<lxuCodeUnit> units = in.units();
  const fuzz::Units s(units, true);

  // Flags: the two meaningful bits, sometimes with unrelated bits beside them.
  std::uint32_t flags = ((flagBits & 1) != 0 ? LXU_SCH_NOCASE : 0) | ((flagBits & 2) != 0 ? LXU_SCH_BACKWARD : 0);
  if ((flagBits & 4) != 0) flags |= word & ~(LXU_SCH_NOCASE | LXU_SCH_BACKWARD);

  // The character: mostly one present in the string, or a case partner of one,
  // so that matches are common, also through units of another case (a folded
  // search skips units by their case).
  std::uint32_t ch = word % 0x110000;
  const std::size_t n = units.size();
  if (n > 0 && choice % 6 == 0) ch = units[word % n];
  if (n > 1 && (choice % 6 == 1 || choice % 6 == 4)) {
    const std::size_t i = word % (n - 1);
    if (fuzz::isHigh(units[i]) && fuzz::isLow(units[i + 1])) ch = fuzz::codePoint(units[i], units[i + 1]);
    if (choice % 6 == 4) ch = lxu4CnvCase(ctx, ch, (choice & 8) != 0 ? LXU_CASE_UPPER : LXU_CASE_LOWER);
  }
  if (choice % 6 == 2) ch = word & 0xFFFF;
  if (n > 0 && choice % 6 == 5)
    ch = lxu4CnvCase(ctx, units[word % n], (choice & 8) != 0 ? LXU_CASE_UPPER : LXU_CASE_LOWER);

  const lxuCodeUnit *got = lxu4SchChar(ctx, s.data(), ch, occurrence, flags);
  const lxuCodeUnit *want = find(ctx, s.data(), ch, occurrence, flags);
  if (got != want) {
    fuzz::dumpUnits("string", s.data(), s.size());
    fuzz::fail("lxu4SchChar(U+%04X, occurrence %u, flags 0x%X) found offset %ld, the plain walk %ld", ch, occurrence,
               flags, fuzz::offsetOf(got, s.data()), fuzz::offsetOf(want, s.data()));
  }
  if (lxu4SchChar(ctx, nullptr, ch, occurrence, flags) != nullptr) fuzz::fail("a null string gave a match");
  return 0;
}
