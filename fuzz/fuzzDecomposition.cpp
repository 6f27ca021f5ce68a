// fuzz/fuzzDecomposition.cpp: lxuDecomposition resumed through a small destination
// against one call with room for everything, and that call against ICU's NFD and
// NFKD and against canonical ordering by ICU's combining classes. The position
// must advance at every call that writes, a call may write nothing only when the
// first segment does not fit, and nothing is written past the destination (each
// is a heap block of exactly its length).
// Input: a mode byte, a destination-size byte (1..64 units), a start-position
// byte (0xFE: a negative position, 0xFF: one past the source), then the source
// units.
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <array>
#include <string>

#include "fuzzSupport.h"

namespace {

// Mode NONE, the two named decompositions and two of the mixed modes (canonical
// where a character has it, else compatibility).
constexpr std::uint8_t kModes[] = {LXU_DECOMP_NONE, LXU_DECOMP_CANONICAL, LXU_DECOMP_COMPATIBILITY, 1, 0x80};

// No character decomposes, in any mode, to more than 18 units (U+FDFA under
// compatibility), so this many units per source unit hold any output.
constexpr std::uint32_t kMostUnitsPerUnit = 18;

// Fills destinations so that units a call did not write can be told.
constexpr lxuCodeUnit kUntouched = 0x5A5A;

const UNormalizer2 *icuForm(bool compatibility) {
  static const std::array<const UNormalizer2 *, 2> forms = [] {
    UErrorCode status = U_ZERO_ERROR;
    const std::array<const UNormalizer2 *, 2> made = {unorm2_getNFDInstance(&status), unorm2_getNFKDInstance(&status)};
    if (U_FAILURE(status)) fuzz::fail("no ICU normalizer: %s", u_errorName(status));
    return made;
  }();
  return forms[compatibility ? 1 : 0];
}

// ICU's form of the well-formed units s, appended to out.
void appendIcu(const UNormalizer2 *form, const std::u16string &s, std::vector<lxuCodeUnit> &out) {
  if (s.empty()) return;
  std::u16string normalized(kMostUnitsPerUnit * s.size() + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t units = unorm2_normalize(form, s.data(), static_cast<std::int32_t>(s.size()), normalized.data(),
                                              static_cast<std::int32_t>(normalized.size()), &status);
  if (U_FAILURE(status)) fuzz::fail("unorm2_normalize: %s", u_errorName(status));
  out.insert(out.end(), normalized.begin(), normalized.begin() + units);
}

// ICU's form of s[0..n). A lone surrogate is a starter without decomposition,
// so it stays in place and ICU normalizes the well-formed runs between them.
std::vector<lxuCodeUnit> icuNormalized(const UNormalizer2 *form, const lxuCodeUnit *s, std::size_t n) {
  std::vector<lxuCodeUnit> out;
  std::u16string run;
  for (std::size_t i = 0; i < n; ++i) {
    if (fuzz::isHigh(s[i]) && i + 1 < n && fuzz::isLow(s[i + 1])) {
      run.push_back(s[i]);
      run.push_back(s[++i]);
    } else if (fuzz::isHigh(s[i]) || fuzz::isLow(s[i])) {
      appendIcu(form, run, out);
      run.clear();
      out.push_back(s[i]);
    } else {
      run.push_back(s[i]);
    }
  }
  appendIcu(form, run, out);
  return out;
}

// s[0..n) with every run of marks stably sorted by ICU's combining classes: the
// reference for mode NONE and lxuCanonicalize. A pair is one character only when
// both halves lie in s; a lone surrogate is a starter.
std::vector<lxuCodeUnit> canonicallyOrdered(const lxuCodeUnit *s, std::size_t n) {
  struct Character {
    std::uint32_t ccc;
    lxuCodeUnit units[2];
    std::size_t count;
  };
  std::vector<Character> characters;
  for (std::size_t i = 0; i < n; ++i) {
    if (fuzz::isHigh(s[i]) && i + 1 < n && fuzz::isLow(s[i + 1])) {
      const auto cp = static_cast<UChar32>(fuzz::codePoint(s[i], s[i + 1]));
      characters.push_back({u_getCombiningClass(cp), {s[i], s[i + 1]}, 2});
      ++i;
    } else {
      const std::uint32_t ccc = fuzz::isHigh(s[i]) || fuzz::isLow(s[i]) ? 0 : u_getCombiningClass(s[i]);
      characters.push_back({ccc, {s[i], 0}, 1});
    }
  }
  for (auto run = characters.begin(); run != characters.end();) {
    auto end = std::find_if(run, characters.end(), [](const Character &c) { return c.ccc == 0; });
    std::stable_sort(run, end, [](const Character &a, const Character &b) { return a.ccc < b.ccc; });
    run = end == characters.end() ? end : end + 1;
  }
  std::vector<lxuCodeUnit> out;
  for (const Character &c : characters) out.insert(out.end(), c.units, c.units + c.count);
  return out;
}

struct Case {
  const fuzz::Units &src;
  std::uint32_t srcUnits;
  std::int32_t position; // before the call
  std::uint8_t mode;
  std::uint32_t dstUnits;

  [[noreturn]] void fail(const char *what, const std::vector<lxuCodeUnit> &got,
                         const std::vector<lxuCodeUnit> &want) const {
    fuzz::dumpUnits("source", src.data(), src.size());
    fuzz::dumpUnits("got", got.data(), got.size());
    fuzz::dumpUnits("expected", want.data(), want.size());
    fuzz::fail("lxuDecomposition(mode %u, position %d, destination %u units): %s", mode, position, dstUnits, what);
  }
  [[noreturn]] void fail(const char *what) const { fail(what, {}, {}); }
};

bool untouched(const fuzz::Units &dst) {
  for (std::size_t i = 0; i < dst.size(); ++i)
    if (dst[i] != kUntouched) return false;
  return true;
}

// Positions outside the source: a negative one returns 0, one past srcLen is an
// error that leaves it in place; neither writes anything.
void checkOutside(lxuContext *ctx, const Case &c) {
  fuzz::Units dst(c.dstUnits, kUntouched);
  std::int32_t after = c.position;
  const std::uint32_t got = lxuDecomposition(ctx, dst.data(), c.dstUnits, c.src.data(), c.srcUnits, &after, c.mode);
  const bool refused = c.position < 0 ? got == 0 : got == LXU_NORM_ERROR && after == c.position;
  if (!refused || !untouched(dst)) c.fail("a position outside the source is not refused");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const std::uint8_t mode = kModes[in.byte() % std::size(kModes)];
  const std::uint32_t smallUnits = 1 + in.byte() % 64;
  const std::uint8_t startByte = in.byte();
  const std::vector<lxuCodeUnit> units = in.units();
  const auto n = static_cast<std::uint32_t>(units.size());
  const fuzz::Units src(units, false);

  if (startByte >= 0xFE) {
    const Case c{src, n, startByte == 0xFE ? -2 : static_cast<std::int32_t>(n) + 1, mode, smallUnits};
    checkOutside(ctx, c);
    return 0;
  }
  const auto start = static_cast<std::int32_t>(startByte % (n + 1));
  const lxuCodeUnit *slice = src.data() + start;
  const std::uint32_t sliceUnits = n - static_cast<std::uint32_t>(start);

  // One call with room for any output must write it all.
  const std::uint32_t wholeUnits = kMostUnitsPerUnit * sliceUnits + 1;
  const Case whole{src, n, start, mode, wholeUnits};
  std::vector<lxuCodeUnit> once;
  {
    fuzz::Units dst(wholeUnits, kUntouched);
    std::int32_t position = start;
    const std::uint32_t got = lxuDecomposition(ctx, dst.data(), wholeUnits, src.data(), n, &position, mode);
    if (got == LXU_NORM_ERROR || got > wholeUnits) whole.fail("error or count beyond the destination");
    once.assign(dst.data(), dst.data() + got);
    if (position != LXU_NORM_ENDED) whole.fail("a destination with room for all did not end the source", once, {});
    if (sliceUnits > 0 && got == 0) whole.fail("nothing written for a non-empty source");

    // Once ended, a call writes nothing.
    fuzz::Units again(smallUnits, kUntouched);
    if (lxuDecomposition(ctx, again.data(), smallUnits, src.data(), n, &position, mode) != 0 ||
        position != LXU_NORM_ENDED || !untouched(again))
      whole.fail("a call after the end wrote or moved");
  }

  // The one call against the references.
  if (mode == LXU_DECOMP_NONE) {
    const std::vector<lxuCodeUnit> ordered = canonicallyOrdered(slice, sliceUnits);
    if (once != ordered) whole.fail("mode NONE differs from canonical ordering", once, ordered);
    fuzz::Units canonical(sliceUnits, kUntouched);
    if (lxuCanonicalize(ctx, canonical.data(), slice, sliceUnits) != sliceUnits ||
        !std::equal(ordered.begin(), ordered.end(), canonical.data()))
      whole.fail("lxuCanonicalize differs from canonical ordering",
                 std::vector<lxuCodeUnit>(canonical.data(), canonical.data() + sliceUnits), ordered);
  } else if (mode == LXU_DECOMP_CANONICAL || mode == LXU_DECOMP_COMPATIBILITY) {
    const std::vector<lxuCodeUnit> icu = icuNormalized(icuForm(mode == LXU_DECOMP_COMPATIBILITY), slice, sliceUnits);
    if (once != icu) whole.fail(mode == LXU_DECOMP_CANONICAL ? "differs from ICU NFD" : "differs from ICU NFKD", once, icu);
  } else {
    // Every character's part is in NFD (a canonical decomposition, or a full
    // compatibility one), so the ordered whole is, and it keeps the text's NFKD.
    if (icuNormalized(icuForm(false), once.data(), once.size()) != once)
      whole.fail("mixed mode output is not in NFD", once, icuNormalized(icuForm(false), once.data(), once.size()));
    const std::vector<lxuCodeUnit> nfkd = icuNormalized(icuForm(true), slice, sliceUnits);
    if (icuNormalized(icuForm(true), once.data(), once.size()) != nfkd)
      whole.fail("mixed mode output has another NFKD than the source", once, nfkd);
  }

  // The same source through the small destination. A call that writes nothing
  // must keep the position (its first segment does not fit); the destination is
  // then grown to the least size the segment fits, found by doubling and then
  // halving the gap, and the segment must fill that size exactly. The next call
  // has the small destination again.
  std::vector<lxuCodeUnit> joined;
  std::int32_t position = start;
  while (position != LXU_NORM_ENDED) {
    const std::int32_t before = position;
    struct Attempt {
      std::uint32_t dstUnits;
      std::int32_t position;
      std::vector<lxuCodeUnit> written;
    };
    auto attempt = [&](std::uint32_t dstUnits) {
      const Case c{src, n, before, mode, dstUnits};
      fuzz::Units dst(dstUnits, kUntouched);
      std::int32_t after = before;
      const std::uint32_t got = lxuDecomposition(ctx, dst.data(), dstUnits, src.data(), n, &after, mode);
      if (got == LXU_NORM_ERROR || got > dstUnits) c.fail("error or count beyond the destination");
      Attempt made{dstUnits, after, std::vector<lxuCodeUnit>(dst.data(), dst.data() + got)};
      if (got == 0 && after != LXU_NORM_ENDED && after != before)
        c.fail("the position moved although nothing was written");
      return made;
    };
    auto tooSmall = [&](const Attempt &a) { return a.written.empty() && a.position == before; };

    Attempt call = attempt(smallUnits);
    if (tooSmall(call)) {
      if (mode == LXU_DECOMP_NONE) Case{src, n, before, mode, smallUnits}.fail("mode NONE wrote nothing");
      std::uint32_t failed = smallUnits;
      while (tooSmall(call)) {
        if (call.dstUnits >= wholeUnits)
          Case{src, n, before, mode, call.dstUnits}.fail("a segment does not fit a destination with room for all");
        failed = call.dstUnits;
        call = attempt(std::min(2 * call.dstUnits, wholeUnits));
      }
      while (call.dstUnits - failed > 1) {
        Attempt half = attempt(failed + (call.dstUnits - failed) / 2);
        if (tooSmall(half))
          failed = half.dstUnits;
        else
          call = std::move(half);
      }
      if (call.written.size() != call.dstUnits)
        Case{src, n, before, mode, call.dstUnits}.fail(
            "the first segment fits this destination but not one unit less, yet does not fill it", call.written, {});
    }

    const Case c{src, n, before, mode, call.dstUnits};
    position = call.position;
    const auto got = static_cast<std::uint32_t>(call.written.size());
    if (position != LXU_NORM_ENDED && (position <= before || position > static_cast<std::int32_t>(n)))
      c.fail("the position did not advance or left the source", call.written, {});
    if (position == LXU_NORM_ENDED && got == 0 && before != static_cast<std::int32_t>(n))
      c.fail("the source ended with units left unwritten");
    if (mode == LXU_DECOMP_NONE) {
      // A chunk of exactly min(rest, dstLen) units, ordered within itself.
      const std::uint32_t chunk = std::min(n - static_cast<std::uint32_t>(before), call.dstUnits);
      const std::int32_t next = before + static_cast<std::int32_t>(chunk);
      if (got != chunk || position != (next == static_cast<std::int32_t>(n) ? LXU_NORM_ENDED : next))
        c.fail("mode NONE did not copy the chunk", call.written, {});
      const std::vector<lxuCodeUnit> ordered = canonicallyOrdered(src.data() + before, chunk);
      if (call.written != ordered) c.fail("mode NONE chunk differs from its canonical ordering", call.written, ordered);
    }
    joined.insert(joined.end(), call.written.begin(), call.written.end());
  }
  if (mode != LXU_DECOMP_NONE && joined != once)
    whole.fail("resumed output differs from the one call", joined, once);
  return 0;
}
