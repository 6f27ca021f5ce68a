// fuzz/fuzzSchSet.cpp: lxuSchSet against a plain walk of its rules: the first
// (or last) character of the text that is one of the set's, a pair compared only
// with pairs and a single unit (a lone surrogate too) only with single units,
// exactly or by lower-case mapping. Input: a flags byte, a
// set-choice byte and a word, then units: the text's, and with one choice the
// set's at the end.
#include <algorithm>

#include "fuzzSupport.h"

namespace {

// The walk of the rules. The set's entries: a pair when a high surrogate has a
// non-zero low surrogate after it within the set, else a single unit; the set
// ends at setLen units or its first zero unit. Forward, the text ends at its
// zero unit too; backward, zero units are ordinary and a pair is a low surrogate
// with a high one before it. The offset found, or -1.
long find(lxuContext *ctx, const lxuCodeUnit *text, std::uint32_t textLen, const lxuCodeUnit *set,
          std::uint32_t setLen, bool nocase, bool backward) {
  if (set == nullptr || setLen == 0) return -1;
  const auto lower = [ctx](std::uint32_t v) { return lxu4CnvCase(ctx, v, LXU_CASE_LOWER); };
  // Whether the text character (a pair's code point, or a single unit) is in the set.
  auto inSet = [&](std::uint32_t value, bool pair) {
    for (std::uint32_t k = 0; k < setLen && set[k] != 0;) {
      const bool entryPair = fuzz::isHigh(set[k]) && setLen - k >= 2 && set[k + 1] != 0 && fuzz::isLow(set[k + 1]);
      const std::uint32_t entry = entryPair ? fuzz::codePoint(set[k], set[k + 1]) : set[k];
      if (entryPair == pair && (entry == value || (nocase && lower(entry) == lower(value)))) return true;
      k += entryPair ? 2 : 1;
    }
    return false;
  };
  if (!backward) {
    std::uint64_t remaining = textLen;
    for (std::uint32_t i = 0; remaining > 0 && text[i] != 0;) {
      const bool pair = fuzz::isHigh(text[i]) && remaining > 1 && text[i + 1] != 0 && fuzz::isLow(text[i + 1]);
      if (inSet(pair ? fuzz::codePoint(text[i], text[i + 1]) : text[i], pair)) return i;
      i += pair ? 2 : 1;
      remaining -= pair ? 2 : 1;
    }
    return -1;
  }
  const std::int64_t n = textLen == LXU_LENGTH_TO_ZERO ? lxuStrLen(ctx, text) : textLen;
  for (std::int64_t r = n - 1; r >= 0;) {
    const bool pair = r > 0 && fuzz::isLow(text[r]) && fuzz::isHigh(text[r - 1]);
    if (pair ? inSet(fuzz::codePoint(text[r - 1], text[r]), true) : inSet(text[r], false)) return pair ? r - 1 : r;
    r -= pair ? 2 : 1;
  }
  return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const std::uint8_t flagBits = in.byte();
  const std::uint8_t choice = in.byte();
  const std::uint32_t word = in.word();
  std::vector<lxuCodeUnit> units = in.units();

  std::uint32_t flags = ((flagBits & 1) != 0 ? LXU_SCH_NOCASE : 0) | ((flagBits & 2) != 0 ? LXU_SCH_BACKWARD : 0);
  if ((flagBits & 4) != 0) flags |= word & ~(LXU_SCH_NOCASE | LXU_SCH_BACKWARD);
  const bool nocase = (flags & LXU_SCH_NOCASE) != 0;
  const bool backward = (flags & LXU_SCH_BACKWARD) != 0;

  // The set: a few units picked from the text (a pair's halves may come apart),
  // the same turned to one case, or the last units of the input.
  std::vector<lxuCodeUnit> set;
  const std::size_t n = units.size();
  const std::size_t memberCount = 1 + (word >> 28) % 6;
  switch (choice % 3) {
  case 0:
  case 1:
    for (std::size_t k = 0; k < memberCount && n > 0; ++k) {
      const std::size_t at = (word + k * ((word >> 8) | 1)) % n;
      if (fuzz::isHigh(units[at]) && at + 1 < n && fuzz::isLow(units[at + 1]) && (choice & 8) == 0) {
        set.push_back(units[at]);
        set.push_back(units[at + 1]);
        continue;
      }
      std::uint32_t u = units[at];
      if (choice % 3 == 1 && (u < 0xD800 || u > 0xDFFF))
        u = lxu4CnvCase(ctx, u, (choice & 16) != 0 ? LXU_CASE_UPPER : LXU_CASE_LOWER);
      set.push_back(static_cast<lxuCodeUnit>(u <= 0xFFFF ? u : units[at]));
    }
    break;
  case 2: {
    const std::size_t taken = std::min(n, memberCount);
    set.assign(units.end() - static_cast<long>(taken), units.end());
    units.resize(n - taken);
    break;
  }
  }

  const bool textTerminated = (flagBits & 8) != 0;
  const bool setTerminated = (flagBits & 16) != 0;
  const fuzz::Units text(units, textTerminated);
  const fuzz::Units members(set, setTerminated);
  const auto textLen = textTerminated ? fuzz::unitsBeforeZero(text.data(), units.size())
                                      : static_cast<std::uint32_t>(units.size());
  const auto setLen = setTerminated ? fuzz::unitsBeforeZero(members.data(), set.size())
                                    : static_cast<std::uint32_t>(set.size());

  const std::uint32_t textArg = textTerminated ? LXU_LENGTH_TO_ZERO : textLen;
  const std::uint32_t setArg = setTerminated ? LXU_LENGTH_TO_ZERO : setLen;
  const long at = fuzz::offsetOf(lxuSchSet(ctx, text.data(), textArg, members.data(), setArg, flags), text.data());
  const long want = find(ctx, text.data(), textArg, members.data(), setArg, nocase, backward);
  if (at != want) {
    fuzz::dumpUnits("text", text.data(), textLen);
    fuzz::dumpUnits("set", members.data(), setLen);
    fuzz::fail("lxuSchSet(flags 0x%X%s%s) found offset %ld, the walk of its rules %ld", flags,
               textTerminated ? ", text to zero" : "", setTerminated ? ", set to zero" : "", at, want);
  }
  if (lxuSchSet(ctx, text.data(), textLen, nullptr, setLen, flags) != nullptr) fuzz::fail("a null set gave a match");
  if (lxuSchSet(ctx, text.data(), textLen, members.data(), 0, flags) != nullptr)
    fuzz::fail("an empty set gave a match");
  return 0;
}
