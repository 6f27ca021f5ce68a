// fuzz/fuzzComposition.cpp: lxuComposition on any text and on lxu's own
// decompositions of it. The output never outgrows the source (the destination is
// a heap block of exactly the source's length), stays well-formed and canonically
// equivalent to well-formed source, leaves text without any composing character
// as it is, and composes lxu's NFD and NFKD of the source to ICU's NFC and NFKC.
// Input: the source units, no option bytes.
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <string>

#include "fuzzSupport.h"

namespace {

// No character decomposes to more than 18 units (U+FDFA under compatibility).
constexpr std::uint32_t kMostUnitsPerUnit = 18;

enum class Form { kNfd, kNfkd, kNfc, kNfkc };

const UNormalizer2 *icuForm(Form form) {
  static const std::array<const UNormalizer2 *, 4> forms = [] {
    UErrorCode status = U_ZERO_ERROR;
    const std::array<const UNormalizer2 *, 4> made = {unorm2_getNFDInstance(&status), unorm2_getNFKDInstance(&status),
                                                      unorm2_getNFCInstance(&status), unorm2_getNFKCInstance(&status)};
    if (U_FAILURE(status)) fuzz::fail("no ICU normalizer: %s", u_errorName(status));
    return made;
  }();
  return forms[static_cast<std::size_t>(form)];
}

// ICU's form of the well-formed units s[0..n).
std::vector<lxuCodeUnit> icuNormalized(Form form, const lxuCodeUnit *s, std::size_t n) {
  const std::u16string in(s, s + n);
  std::u16string out(kMostUnitsPerUnit * n + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t units = unorm2_normalize(icuForm(form), in.data(), static_cast<std::int32_t>(n), out.data(),
                                              static_cast<std::int32_t>(out.size()), &status);
  if (U_FAILURE(status)) fuzz::fail("unorm2_normalize: %s", u_errorName(status));
  return std::vector<lxuCodeUnit>(out.begin(), out.begin() + units);
}

bool wellFormed(const lxuCodeUnit *s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (fuzz::isHigh(s[i]) && i + 1 < n && fuzz::isLow(s[i + 1]))
      ++i;
    else if (fuzz::isHigh(s[i]) || fuzz::isLow(s[i]))
      return false;
  }
  return true;
}

// Whether each code point is the first or the second part of a primary
// composite, Hangul included (L and V jamo, LV syllables and T jamo): by ICU,
// from every two-part canonical mapping that composes back.
const std::vector<bool> &composing() {
  static const std::vector<bool> table = [] {
    std::vector<bool> t(0x110000, false);
    const UNormalizer2 *nfc = icuForm(Form::kNfc);
    for (UChar32 c = 0; c < 0x110000; ++c) {
      UChar mapping[8];
      UErrorCode status = U_ZERO_ERROR;
      const std::int32_t units = unorm2_getRawDecomposition(nfc, c, mapping, 8, &status);
      if (U_FAILURE(status) || units < 2) continue;
      std::int32_t i = 0;
      UChar32 first;
      UChar32 second;
      U16_NEXT(mapping, i, units, first);
      if (i >= units) continue;
      U16_NEXT(mapping, i, units, second);
      if (i != units || unorm2_composePair(nfc, first, second) != c) continue;
      t[static_cast<std::size_t>(first)] = true;
      t[static_cast<std::size_t>(second)] = true;
    }
    return t;
  }();
  return table;
}

// s without the characters that take part in any composition; lone surrogates
// stay.
std::vector<lxuCodeUnit> withoutComposing(const std::vector<lxuCodeUnit> &s) {
  std::vector<lxuCodeUnit> out;
  const std::vector<bool> &table = composing();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (fuzz::isHigh(s[i]) && i + 1 < s.size() && fuzz::isLow(s[i + 1])) {
      if (!table[fuzz::codePoint(s[i], s[i + 1])]) out.insert(out.end(), {s[i], s[i + 1]});
      ++i;
    } else if (fuzz::isHigh(s[i]) || fuzz::isLow(s[i]) || !table[s[i]]) {
      out.push_back(s[i]);
    }
  }
  return out;
}

[[noreturn]] void report(const char *what, const std::vector<lxuCodeUnit> &src, const std::vector<lxuCodeUnit> &got,
                         const std::vector<lxuCodeUnit> &want) {
  fuzz::dumpUnits("source", src.data(), src.size());
  fuzz::dumpUnits("got", got.data(), got.size());
  fuzz::dumpUnits("expected", want.data(), want.size());
  fuzz::fail("lxuComposition: %s", what);
}

// lxuComposition of s into a destination of exactly s.size() units; fails on an
// error or a count beyond it.
std::vector<lxuCodeUnit> composed(lxuContext *ctx, const std::vector<lxuCodeUnit> &s) {
  const fuzz::Units src(s, false);
  fuzz::Units dst(s.size());
  const auto n = static_cast<std::uint32_t>(s.size());
  const std::uint32_t got = lxuComposition(ctx, dst.data(), src.data(), n);
  if (got == LXU_NORM_ERROR) report("error", s, {}, {});
  if (got > n) report("more units than the source", s, {}, {});
  if (n == 0 && got != 0) report("units written for an empty source", s, {}, {});
  return std::vector<lxuCodeUnit>(dst.data(), dst.data() + got);
}

// lxu's decomposition of s in one call with room for all of it.
std::vector<lxuCodeUnit> decomposed(lxuContext *ctx, const std::vector<lxuCodeUnit> &s, std::uint8_t mode) {
  const fuzz::Units src(s, false);
  const auto capacity = static_cast<std::uint32_t>(kMostUnitsPerUnit * s.size() + 1);
  fuzz::Units dst(capacity);
  std::int32_t position = 0;
  const std::uint32_t got =
      lxuDecomposition(ctx, dst.data(), capacity, src.data(), static_cast<std::uint32_t>(s.size()), &position, mode);
  if (got == LXU_NORM_ERROR || got > capacity || position != LXU_NORM_ENDED)
    fuzz::fail("lxuDecomposition(mode %u) did not end the source in one call (%u units)", mode, got);
  return std::vector<lxuCodeUnit>(dst.data(), dst.data() + got);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const std::vector<lxuCodeUnit> src = in.units();
  const bool valid = wellFormed(src.data(), src.size());

  // Any text: canonical composition keeps the text's meaning, so NFD is unchanged.
  const std::vector<lxuCodeUnit> out = composed(ctx, src);
  if (valid) {
    if (!wellFormed(out.data(), out.size())) report("ill-formed output of well-formed source", src, out, {});
    const std::vector<lxuCodeUnit> want = icuNormalized(Form::kNfd, src.data(), src.size());
    const std::vector<lxuCodeUnit> got = icuNormalized(Form::kNfd, out.data(), out.size());
    if (got != want) report("output not canonically equivalent to the source (NFD shown)", src, got, want);
  }

  // Text with no character that composes comes out as it went in, every unit once.
  const std::vector<lxuCodeUnit> inert = withoutComposing(src);
  const std::vector<lxuCodeUnit> inertOut = composed(ctx, inert);
  if (inertOut != inert) report("text without composing characters changed", inert, inertOut, inert);

  // lxu's NFD and NFKD of the text compose to ICU's NFC and NFKC of it.
  if (valid) {
    const struct {
      std::uint8_t mode;
      Form decomposedForm;
      Form composedForm;
      const char *what;
    } pairs[] = {{LXU_DECOMP_CANONICAL, Form::kNfd, Form::kNfc, "NFD composed differs from ICU NFC"},
                 {LXU_DECOMP_COMPATIBILITY, Form::kNfkd, Form::kNfkc, "NFKD composed differs from ICU NFKC"}};
    for (const auto &p : pairs) {
      const std::vector<lxuCodeUnit> decomposition = decomposed(ctx, src, p.mode);
      const std::vector<lxuCodeUnit> got = composed(ctx, decomposition);
      const std::vector<lxuCodeUnit> want = icuNormalized(p.composedForm, src.data(), src.size());
      if (got != want) {
        // Say whether the decomposition or the composition is at fault.
        if (decomposition != icuNormalized(p.decomposedForm, src.data(), src.size()))
          report("lxuDecomposition differs from ICU before composing", src, decomposition,
                 icuNormalized(p.decomposedForm, src.data(), src.size()));
        report(p.what, decomposition, got, want);
      }
    }
  }
  return 0;
}
