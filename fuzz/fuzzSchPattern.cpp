// fuzz/fuzzSchPattern.cpp: lxuSchPattern against a plain search written from its
// contract: every position where the pattern's characters match the text's
// (exactly, or by lower-case mapping with a pair only against a pair and a lone
// surrogate only against itself), occurrences counted from either end and free
// to overlap. Input: a flags byte, an occurrence byte, a pattern-choice byte and
// a word, then units: the text's, and with one choice the pattern's at the end.
#include <algorithm>

#include "fuzzSupport.h"

namespace {

// One character of a string: a pair, a lone surrogate or another single unit.
struct Char {
  std::uint32_t value; // the code point; a lone surrogate's own unit
  std::uint32_t units; // 1 or 2
  bool lone;           // a surrogate unit without its partner
};

// The characters of s[0..n), and for each unit the index of the character it
// starts (-1 for the low half of a pair).
struct Chars {
  std::vector<Char> chars;
  std::vector<long> startOf;
};

Chars charsOf(const lxuCodeUnit *s, std::uint32_t n) {
  Chars out;
  out.startOf.assign(n, -1);
  for (std::uint32_t i = 0; i < n;) {
    out.startOf[i] = static_cast<long>(out.chars.size());
    if (i + 1 < n && fuzz::isHigh(s[i]) && fuzz::isLow(s[i + 1])) {
      out.chars.push_back({fuzz::codePoint(s[i], s[i + 1]), 2, false});
      i += 2;
    } else {
      const bool lone = s[i] >= 0xD800 && s[i] <= 0xDFFF;
      out.chars.push_back({s[i], 1, lone});
      i += 1;
    }
  }
  return out;
}

// Whether a and b match under the flags.
bool same(lxuContext *ctx, const Char &a, const Char &b, bool nocase) {
  if (a.units != b.units) return false;
  if (!nocase || a.lone || b.lone) return a.value == b.value && a.lone == b.lone;
  return lxu4CnvCase(ctx, a.value, LXU_CASE_LOWER) == lxu4CnvCase(ctx, b.value, LXU_CASE_LOWER);
}

// The offsets where the pattern matches, ascending: character by character from
// each character start of the text.
std::vector<std::uint32_t> matchesByCharacter(lxuContext *ctx, const lxuCodeUnit *text, std::uint32_t textLen,
                                              const lxuCodeUnit *pattern, std::uint32_t patLen, bool nocase) {
  const Chars t = charsOf(text, textLen);
  const Chars p = charsOf(pattern, patLen);
  std::vector<std::uint32_t> out;
  for (std::uint32_t i = 0; i < textLen; ++i) {
    if (t.startOf[i] < 0) continue;
    const auto first = static_cast<std::size_t>(t.startOf[i]);
    if (first + p.chars.size() > t.chars.size()) break;
    bool all = true;
    for (std::size_t k = 0; k < p.chars.size() && all; ++k) all = same(ctx, t.chars[first + k], p.chars[k], nocase);
    if (all) out.push_back(i);
  }
  return out;
}

// The offsets where the pattern's units equal the text's, ascending: the exact
// search by units, which also starts or ends between the halves of a pair.
std::vector<std::uint32_t> matchesByUnit(const lxuCodeUnit *text, std::uint32_t textLen, const lxuCodeUnit *pattern,
                                         std::uint32_t patLen) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t i = 0; i + patLen <= textLen; ++i) {
    std::uint32_t k = 0;
    while (k < patLen && text[i + k] == pattern[k]) ++k;
    if (k == patLen) out.push_back(i);
  }
  return out;
}

// The occurrence-th of the offsets from the chosen end, -1 when there are fewer.
long pick(const std::vector<std::uint32_t> &offsets, std::uint32_t occurrence, bool backward) {
  if (occurrence == 0 || occurrence > offsets.size()) return -1;
  return backward ? offsets[offsets.size() - occurrence] : offsets[occurrence - 1];
}

void appendCodePoint(std::vector<lxuCodeUnit> &out, std::uint32_t cp) {
  if (cp > 0xFFFF && cp <= 0x10FFFF) {
    out.push_back(static_cast<lxuCodeUnit>(0xD800 + ((cp - 0x10000) >> 10)));
    out.push_back(static_cast<lxuCodeUnit>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
  } else {
    out.push_back(static_cast<lxuCodeUnit>(cp));
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const std::uint8_t flagBits = in.byte();
  const std::uint32_t occurrence = in.byte() % 6;
  const std::uint8_t choice = in.byte();
  const std::uint32_t word = in.word();
  std::vector<lxuCodeUnit> units = in.units();

  // Flags: the two meaningful bits, sometimes with unrelated bits beside them.
  std::uint32_t flags = ((flagBits & 1) != 0 ? LXU_SCH_NOCASE : 0) | ((flagBits & 2) != 0 ? LXU_SCH_BACKWARD : 0);
  if ((flagBits & 4) != 0) flags |= word & ~(LXU_SCH_NOCASE | LXU_SCH_BACKWARD);
  const bool nocase = (flags & LXU_SCH_NOCASE) != 0;
  const bool backward = (flags & LXU_SCH_BACKWARD) != 0;

  // The pattern: mostly a stretch of the text (so that matches are common),
  // with its letters sometimes turned to the other case, or a lone surrogate at
  // one edge; else the last units of the input.
  std::vector<lxuCodeUnit> pattern;
  const std::size_t n = units.size();
  const std::size_t stretch = 1 + (word >> 24) % 8;
  switch (choice % 4) {
  case 0:
  case 1:
  case 3:
    if (n > 0) {
      const std::size_t from = word % n;
      pattern.assign(units.begin() + from, units.begin() + std::min(n, from + stretch));
    }
    if (choice % 4 == 1) {
      const Chars c = charsOf(pattern.data(), static_cast<std::uint32_t>(pattern.size()));
      std::vector<lxuCodeUnit> mapped;
      for (const Char &ch : c.chars) {
        const std::uint32_t to = ch.lone ? ch.value
                                         : lxu4CnvCase(ctx, ch.value, (choice & 8) != 0 ? LXU_CASE_UPPER : LXU_CASE_LOWER);
        appendCodePoint(mapped, to);
      }
      pattern = mapped;
    }
    if (choice % 4 == 3) {
      const auto lone = static_cast<lxuCodeUnit>(0xD800 + ((word >> 8) & 0x7FF));
      if ((choice & 8) != 0) pattern.insert(pattern.begin(), lone);
      else pattern.push_back(lone);
    }
    break;
  case 2: {
    const std::size_t taken = std::min(n, stretch);
    pattern.assign(units.end() - static_cast<long>(taken), units.end());
    units.resize(n - taken);
    break;
  }
  }

  // Each length measured, in a block of exactly its units, or zero-terminated.
  const bool textTerminated = (flagBits & 8) != 0;
  const bool patTerminated = (flagBits & 16) != 0;
  const fuzz::Units text(units, textTerminated);
  const fuzz::Units pat(pattern, patTerminated);
  const auto textLen = textTerminated ? fuzz::unitsBeforeZero(text.data(), units.size())
                                      : static_cast<std::uint32_t>(units.size());
  const auto patLen = patTerminated ? fuzz::unitsBeforeZero(pat.data(), pattern.size())
                                    : static_cast<std::uint32_t>(pattern.size());

  const lxuCodeUnit *got = lxuSchPattern(ctx, text.data(), textTerminated ? LXU_LENGTH_TO_ZERO : textLen,
                                         pat.data(), patTerminated ? LXU_LENGTH_TO_ZERO : patLen, occurrence, flags);
  const long at = fuzz::offsetOf(got, text.data());
  // What the search should find over the first t units of the text and p of the
  // pattern. An exact search may also be read as one over units; the two differ
  // only where a match would begin or end between the halves of a pair of the
  // text, which a pattern with a low surrogate first or a high surrogate last
  // can do. Either reading is taken there.
  auto agrees = [&](std::uint32_t t, std::uint32_t p) {
    const long want = p == 0 ? -1 : pick(matchesByCharacter(ctx, text.data(), t, pat.data(), p, nocase), occurrence, backward);
    if (at == want) return true;
    if (nocase || p == 0 || !(fuzz::isLow(pat[0]) || fuzz::isHigh(pat[p - 1]))) return false;
    return at == pick(matchesByUnit(text.data(), t, pat.data(), p), occurrence, backward);
  };
  // A measured length counts zero units as any other; a search that ends the
  // text and the pattern at their first zero units instead is taken too (the
  // interface does not say), but one of the two readings must hold throughout.
  const std::uint32_t textToZero = fuzz::unitsBeforeZero(text.data(), textLen);
  const std::uint32_t patToZero = fuzz::unitsBeforeZero(pat.data(), patLen);
  if (!agrees(textLen, patLen) && !agrees(textToZero, patToZero)) {
    fuzz::dumpUnits("text", text.data(), textLen);
    fuzz::dumpUnits("pattern", pat.data(), patLen);
    const long want = patLen == 0 ? -1
                                  : pick(matchesByCharacter(ctx, text.data(), textLen, pat.data(), patLen, nocase),
                                         occurrence, backward);
    fuzz::fail("lxuSchPattern(occurrence %u, flags 0x%X%s%s) found offset %ld, the plain search %ld", occurrence,
               flags, textTerminated ? ", text to zero" : "", patTerminated ? ", pattern to zero" : "", at, want);
  }
  if (lxuSchPattern(ctx, text.data(), textLen, nullptr, patLen, occurrence, flags) != nullptr)
    fuzz::fail("a null pattern gave a match");
  if (lxuSchPattern(ctx, text.data(), textLen, pat.data(), 0, occurrence, flags) != nullptr)
    fuzz::fail("an empty pattern gave a match");
  return 0;
}
