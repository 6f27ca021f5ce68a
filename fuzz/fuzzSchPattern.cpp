// fuzz/fuzzSchPattern.cpp: lxuSchPattern against the plain walk of its rules
// (tests/support/patternReference.h): every start or end position tried afresh,
// unit by unit, exactly or by lower-case mapping with pairs folded only against
// pairs; occurrences counted from either end and free to overlap. Input: a flags byte, an occurrence byte, a pattern-choice byte and
// a word, then units: the text's, and with one choice the pattern's at the end.
#include <algorithm>

#include "fuzzSupport.h"
#include "tests/support/patternReference.h"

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

  const std::uint32_t textArg = textTerminated ? LXU_LENGTH_TO_ZERO : textLen;
  const std::uint32_t patArg = patTerminated ? LXU_LENGTH_TO_ZERO : patLen;
  const lxuCodeUnit *got = lxuSchPattern(ctx, text.data(), textArg, pat.data(), patArg, occurrence, flags);
  const lxuCodeUnit *want = patternref::referenceSearch(ctx, text.data(), textArg, pat.data(), patArg, occurrence, flags);
  if (got != want) {
    fuzz::dumpUnits("text", text.data(), textLen);
    fuzz::dumpUnits("pattern", pat.data(), patLen);
    fuzz::fail("lxuSchPattern(occurrence %u, flags 0x%X%s%s) found offset %ld, the reference walk %ld", occurrence,
               flags, textTerminated ? ", text to zero" : "", patTerminated ? ", pattern to zero" : "",
               fuzz::offsetOf(got, text.data()), fuzz::offsetOf(want, text.data()));
  }
  if (lxuSchPattern(ctx, text.data(), textLen, nullptr, patLen, occurrence, flags) != nullptr)
    fuzz::fail("a null pattern gave a match");
  if (lxuSchPattern(ctx, text.data(), textLen, pat.data(), 0, occurrence, flags) != nullptr)
    fuzz::fail("an empty pattern gave a match");
  return 0;
}
