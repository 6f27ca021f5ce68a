// fuzz/fuzzSchSet.cpp: lxuSchSet against a plain walk written from its contract:
// the first (or last) character of the text that is one of the set's, a pair
// compared only with pairs and a single unit (a lone surrogate too) only with
// single units, exactly or by lower-case mapping. Input: a flags byte, a
// set-choice byte and a word, then units: the text's, and with one choice the
// set's at the end.
#include <algorithm>

#include "fuzzSupport.h"

namespace {

// One character of a string: a pair, or a single unit (a lone surrogate too).
struct Char {
  std::uint32_t offset; // of its first unit
  std::uint32_t value;  // the code point, or the single unit
  bool pair;
};

std::vector<Char> charsOf(const lxuCodeUnit *s, std::uint32_t n) {
  std::vector<Char> out;
  for (std::uint32_t i = 0; i < n;) {
    if (i + 1 < n && fuzz::isHigh(s[i]) && fuzz::isLow(s[i + 1])) {
      out.push_back({i, fuzz::codePoint(s[i], s[i + 1]), true});
      i += 2;
    } else {
      out.push_back({i, s[i], false});
      i += 1;
    }
  }
  return out;
}

// The value compared: a lone surrogate is itself under either flag.
std::uint32_t keyOf(lxuContext *ctx, const Char &c, bool nocase) {
  if (!nocase || (!c.pair && c.value >= 0xD800 && c.value <= 0xDFFF)) return c.value;
  return lxu4CnvCase(ctx, c.value, LXU_CASE_LOWER);
}

// The offset of the first (last) character of the text in the set, -1 for none.
long find(lxuContext *ctx, const lxuCodeUnit *text, std::uint32_t textLen, const lxuCodeUnit *set,
          std::uint32_t setLen, bool nocase, bool backward) {
  const std::vector<Char> t = charsOf(text, textLen);
  const std::vector<Char> members = charsOf(set, setLen);
  auto inSet = [&](const Char &c) {
    const std::uint32_t key = keyOf(ctx, c, nocase);
    return std::any_of(members.begin(), members.end(),
                       [&](const Char &m) { return m.pair == c.pair && keyOf(ctx, m, nocase) == key; });
  };
  if (backward) {
    for (auto it = t.rbegin(); it != t.rend(); ++it)
      if (inSet(*it)) return it->offset;
  } else {
    for (const Char &c : t)
      if (inSet(c)) return c.offset;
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

  const lxuCodeUnit *got = lxuSchSet(ctx, text.data(), textTerminated ? LXU_LENGTH_TO_ZERO : textLen,
                                     members.data(), setTerminated ? LXU_LENGTH_TO_ZERO : setLen, flags);
  const long at = fuzz::offsetOf(got, text.data());
  // A measured length counts zero units as any other; a search that ends the
  // text and the set at their first zero units instead is taken too (the
  // interface does not say), but one of the two readings must hold throughout.
  const long want = find(ctx, text.data(), textLen, members.data(), setLen, nocase, backward);
  const long wantToZero = find(ctx, text.data(), fuzz::unitsBeforeZero(text.data(), textLen), members.data(),
                               fuzz::unitsBeforeZero(members.data(), setLen), nocase, backward);
  if (at != want && at != wantToZero) {
    fuzz::dumpUnits("text", text.data(), textLen);
    fuzz::dumpUnits("set", members.data(), setLen);
    fuzz::fail("lxuSchSet(flags 0x%X%s%s) found offset %ld, the plain walk %ld (%ld ending both at a zero unit)",
               flags, textTerminated ? ", text to zero" : "", setTerminated ? ", set to zero" : "", at, want,
               wantToZero);
  }
  if (lxuSchSet(ctx, text.data(), textLen, nullptr, setLen, flags) != nullptr) fuzz::fail("a null set gave a match");
  if (lxuSchSet(ctx, text.data(), textLen, members.data(), 0, flags) != nullptr)
    fuzz::fail("an empty set gave a match");
  return 0;
}
