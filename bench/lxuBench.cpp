// bench/lxuBench.cpp: lxu beside ICU, memcpy and plain loops on the same inputs:
// character properties, single-character case mapping, character search, binary
// comparison, length, copy, validation, normalization, and over long texts word,
// line and element boundaries, code-point counting and pattern and set search.
// Every pair is named <operation>/<input>/<side>; after the runs a table gives
// each pair's lxu time, its peer's time and their ratio, and a second table holds
// each ratio that has a goal beside that goal.
#include <benchmark/benchmark.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/benchRegistry.h"
#include "lxu.h"
#include "nls.h"

namespace {

using lxubench::add;
using lxubench::gGoals;
using lxubench::gRows;
using lxubench::Goal;
using lxubench::Row;
using lxubench::row;

// ---- Inputs -------------------------------------------------------------------

// Sentences in several scripts. No word ends in a final sigma, so that upper and
// lower case of every letter here fold alike under simple lower-casing and under
// full case folding, and the case-insensitive comparisons scan the whole text.
constexpr std::u16string_view kMixedSamples[] = {
    u"The quick brown fox jumps over the lazy dog. ",
    u"Größere Äpfel für Ærø, très cher à Noël. ",
    u"Η γρήγορη καφέ αλεπού πηδά πάνω από τον σκύλο. ",
    u"Быстрая коричневая лиса прыгает через ленивую собаку. ",
    u"الثعلب البني السريع يقفز فوق الكلب الكسول. ",
    u"तेज़ भूरी लोमड़ी आलसी कुत्ते के ऊपर कूदती है। ",
    u"敏捷的棕色狐狸跳过了懒狗。",
    u"素早い茶色の狐がのろまな犬を飛び越える。",
    u"빠른 갈색 여우가 게으른 개를 뛰어넘는다. ",
    u"𐐀𐐨𐐁𐐩 𝐀𝐁𝐂 😀🦊🐕 𠀀𠀁 12345 ",
};

// Western European text: every character below U+0100.
constexpr std::u16string_view kLatinSamples[] = {
    u"The quick brown fox jumps over the lazy dog. ",
    u"Größere Äpfel für Ærø, très cher à Noël. ",
    u"Ça coûte 3,50 EUR: déjà vu, señor! ",
};

// Lengths in units of the length, copy, validation and exact comparison rows;
// the goals are set at 16, 256 and 4096.
constexpr std::uint32_t kLengths[] = {8, 16, 64, 256, 512, 4096};
// Lengths of the case-insensitive comparisons and of the character searches.
constexpr std::uint32_t kFoldedLengths[] = {8, 64, 512, 4096};
constexpr std::uint32_t kSearchLengths[] = {16, 256, 4096};
constexpr std::uint32_t kCharacterCount = 4096;

// The characters sought, both absent from the samples in every case, so that
// each search scans the whole string on every side. The supplementary one shares
// its lead surrogate with the emoji of the samples, so a pair search meets lead
// units whose trail does not match.
constexpr std::uint32_t kSoughtBmp = 0x0416;           // CYRILLIC CAPITAL LETTER ZHE
constexpr std::uint32_t kSoughtSupplementary = 0x1F431; // CAT FACE

// One text held twice with the same units: once for lxu, once for ICU, each
// followed by a zero unit that the length does not count.
struct Text {
  std::vector<lxuCodeUnit> lxu;
  std::u16string icu;
  std::uint32_t units = 0;
};

// Exactly units code units taken from the samples in turn; a pair never straddles
// the end, which is filled with the letters of the first sample instead.
std::u16string takeUnits(const std::u16string_view *samples, std::size_t sampleCount, std::uint32_t units) {
  std::u16string out;
  for (std::size_t s = 0; out.size() < units; s = (s + 1) % sampleCount) {
    const std::u16string_view sample = samples[s];
    for (std::size_t i = 0; i < sample.size() && out.size() < units;) {
      const std::size_t width = U16_IS_LEAD(sample[i]) ? 2 : 1;
      if (out.size() + width > units) {
        out.push_back(u'x');
        continue;
      }
      out.append(sample.substr(i, width));
      i += width;
    }
  }
  return out;
}

Text makeText(const std::u16string &units) {
  Text text;
  text.units = static_cast<std::uint32_t>(units.size());
  text.icu = units;
  text.lxu.assign(units.begin(), units.end());
  text.lxu.push_back(0);
  return text;
}

std::vector<std::uint32_t> codePointsOf(const std::u16string &units) {
  std::vector<std::uint32_t> out;
  const std::int32_t length = static_cast<std::int32_t>(units.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(units.data(), i, length, c);
    out.push_back(static_cast<std::uint32_t>(c));
  }
  return out;
}

// The text with every cased letter turned to the other case, where both
// libraries agree that the two forms fold alike and the form keeps its length.
std::u16string swapCase(lxuContext *ctx, const std::u16string &units) {
  std::u16string out;
  const std::int32_t length = static_cast<std::int32_t>(units.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(units.data(), i, length, c);
    UChar32 swapped = u_isupper(c) ? u_tolower(c) : u_toupper(c);
    const bool sameFold = u_foldCase(swapped, U_FOLD_CASE_DEFAULT) == u_foldCase(c, U_FOLD_CASE_DEFAULT) &&
                          lxu4CnvCase(ctx, static_cast<std::uint32_t>(swapped), LXU_CASE_LOWER) ==
                              lxu4CnvCase(ctx, static_cast<std::uint32_t>(c), LXU_CASE_LOWER);
    if (!sameFold || U16_LENGTH(swapped) != U16_LENGTH(c)) swapped = c;
    char16_t buffer[2];
    std::int32_t written = 0;
    U16_APPEND_UNSAFE(buffer, written, swapped);
    out.append(buffer, static_cast<std::size_t>(written));
  }
  return out;
}

// A pair of strings equal (exactly, or up to case) in all units but the last.
struct ComparePair {
  Text first;
  Text second;
};

ComparePair makeComparePair(lxuContext *ctx, std::uint32_t units, bool swapSecond) {
  const std::u16string prefix = takeUnits(kMixedSamples, std::size(kMixedSamples), units - 1);
  const std::u16string other = swapSecond ? swapCase(ctx, prefix) : prefix;
  return {makeText(prefix + u'x'), makeText(other + u'y')};
}

struct Inputs {
  std::vector<std::uint32_t> mixedCodePoints;
  std::vector<std::uint32_t> latinCodePoints;
  std::map<std::uint32_t, Text> texts;
  std::map<std::uint32_t, ComparePair> exactPairs;
  std::map<std::uint32_t, ComparePair> foldedPairs;
};

Inputs makeInputs(lxuContext *ctx) {
  Inputs in;
  in.mixedCodePoints = codePointsOf(takeUnits(kMixedSamples, std::size(kMixedSamples), kCharacterCount));
  in.latinCodePoints = codePointsOf(takeUnits(kLatinSamples, std::size(kLatinSamples), kCharacterCount));
  for (std::uint32_t units : kLengths) {
    in.texts.emplace(units, makeText(takeUnits(kMixedSamples, std::size(kMixedSamples), units)));
    in.exactPairs.emplace(units, makeComparePair(ctx, units, false));
  }
  for (std::uint32_t units : kFoldedLengths) in.foldedPairs.emplace(units, makeComparePair(ctx, units, true));
  return in;
}

// ---- Loop peers -----------------------------------------------------------------

// The loops below stand beside library calls. They are kept out of line so that
// each side of a pair pays for one call, as the library functions do, and the
// loop cannot be merged into the benchmark's own.

// The units before the first zero unit, one unit at a time.
[[gnu::noinline]] std::uint32_t lengthPlain(const lxuCodeUnit *s) {
  const lxuCodeUnit *end = s;
  while (*end != 0) ++end;
  return static_cast<std::uint32_t>(end - s);
}

// The first unit of the zero-terminated s whose lower-case mapping is that of the
// BMP character c, unit by unit as lxu4SchChar seeks a BMP character; null when
// there is none.
[[gnu::noinline]] const char16_t *findNoCasePlain(const char16_t *s, UChar32 c) {
  const UChar32 lower = u_tolower(c);
  for (; *s != 0; ++s)
    if (u_tolower(*s) == lower) return s;
  return nullptr;
}

// The position of the first unpaired surrogate, U+FFFE or U+FFFF by ICU's
// iteration macros, or length when there is none.
[[gnu::noinline]] std::int32_t firstInvalidU16Next(const char16_t *s, std::int32_t length) {
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c;
    U16_NEXT(s, i, length, c);
    if (U_IS_SURROGATE(c) || c == 0xFFFE || c == 0xFFFF) return start;
  }
  return length;
}

// The same scan as a plain loop over the units: what one pass can cost at best.
[[gnu::noinline]] std::uint32_t firstInvalidPlain(const lxuCodeUnit *s, std::uint32_t length) {
  for (std::uint32_t i = 0; i < length; ++i) {
    const std::uint32_t u = s[i];
    if (u < 0xD800) continue;
    if (u <= 0xDBFF) {
      if (i + 1 >= length || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return i;
      ++i;
    } else if (u <= 0xDFFF || u >= 0xFFFE) {
      return i;
    }
  }
  return length;
}

// Whether ICU finds the units convertible: preflighting UTF-8 conversion fails
// with U_INVALID_CHAR_FOUND at an unpaired surrogate and only overflows otherwise.
bool icuConvertible(const char16_t *s, std::int32_t length) {
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t bytes = 0;
  u_strToUTF8(nullptr, 0, &bytes, s, length, &status);
  return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

// ---- Input checks -----------------------------------------------------------------

int sign(std::int64_t v) { return (v > 0) - (v < 0); }

// Both sides of each pair must do the same work: full scans that agree. A warning
// here means a figure below compares unlike work.
bool checkInputs(lxuContext *ctx, const Inputs &in) {
  bool ok = true;
  auto fail = [&ok](const char *what, std::uint32_t units) {
    std::fprintf(stderr, "warning: input check failed: %s at length %u\n", what, units);
    ok = false;
  };
  for (const auto &[units, text] : in.texts) {
    if (lxuStrLen(ctx, text.lxu.data()) != units || u_strlen(text.icu.c_str()) != static_cast<std::int32_t>(units) ||
        lengthPlain(text.lxu.data()) != units)
      fail("string length", units);
    if (lxuVldStr(ctx, text.lxu.data(), units) != nullptr) fail("lxuVldStr finds the text invalid", units);
    if (!icuConvertible(text.icu.c_str(), static_cast<std::int32_t>(units)) ||
        firstInvalidU16Next(text.icu.c_str(), static_cast<std::int32_t>(units)) != static_cast<std::int32_t>(units) ||
        firstInvalidPlain(text.lxu.data(), units) != units)
      fail("a validation peer finds the text invalid", units);
  }
  for (std::uint32_t units : kSearchLengths) {
    const Text &text = in.texts.at(units);
    const lxuCodeUnit *s = text.lxu.data();
    const char16_t *u = text.icu.c_str();
    const auto n = static_cast<std::int32_t>(units);
    const auto bmp = static_cast<char16_t>(kSoughtBmp);
    if (lxu4SchChar(ctx, s, kSoughtBmp, 1, 0) != nullptr || u_strchr(u, bmp) != nullptr ||
        u_memchr(u, bmp, n) != nullptr)
      fail("the BMP character sought forwards is found", units);
    if (lxu4SchChar(ctx, s, kSoughtBmp, 1, LXU_SCH_BACKWARD) != nullptr || u_strrchr(u, bmp) != nullptr ||
        u_memrchr(u, bmp, n) != nullptr)
      fail("the BMP character sought backwards is found", units);
    if (lxu4SchChar(ctx, s, kSoughtSupplementary, 1, 0) != nullptr ||
        u_strchr32(u, static_cast<UChar32>(kSoughtSupplementary)) != nullptr)
      fail("the supplementary character sought is found", units);
    if (lxu4SchChar(ctx, s, kSoughtBmp, 1, LXU_SCH_NOCASE) != nullptr ||
        findNoCasePlain(u, static_cast<UChar32>(kSoughtBmp)) != nullptr)
      fail("the character sought in either case is found", units);
  }
  for (const auto &[units, pair] : in.exactPairs) {
    const std::int32_t ours = lxuCmpBinStr(ctx, pair.first.lxu.data(), pair.second.lxu.data(), units, 0);
    const std::int32_t theirs = u_strncmp(pair.first.icu.c_str(), pair.second.icu.c_str(), static_cast<std::int32_t>(units));
    if (ours == 0 || sign(ours) != sign(theirs)) fail("exact comparison results differ", units);
  }
  for (const auto &[units, pair] : in.foldedPairs) {
    const auto *a = pair.first.lxu.data();
    const auto *b = pair.second.lxu.data();
    const auto *x = pair.first.icu.c_str();
    const auto *y = pair.second.icu.c_str();
    const auto n = static_cast<std::int32_t>(units);
    if (lxuCmpBinStr(ctx, a, b, units - 1, LXU_COL_NOCASE) != 0 || u_strncasecmp(x, y, n - 1, U_FOLD_CASE_DEFAULT) != 0)
      fail("the case-swapped prefix does not compare equal", units);
    const std::int32_t ours = lxuCmpBinStr(ctx, a, b, units, LXU_COL_NOCASE);
    if (ours == 0 || sign(ours) != sign(u_strncasecmp(x, y, n, U_FOLD_CASE_DEFAULT)))
      fail("case-insensitive comparison results differ", units);
  }
  return ok;
}

// ---- Registration -----------------------------------------------------------------

// The goals of a row of a string operation that has them: at 256 and 4096 units
// the ratio longGoal (none when 0), at 16 units no slower than an ICU peer.
void aim(std::uint32_t units, const std::string &key, const std::string &peer, double longGoal) {
  if (units == 16 && peer.starts_with("icu")) gGoals.push_back({key, peer, 1.0});
  if ((units == 256 || units == 4096) && longGoal > 0) gGoals.push_back({key, peer, longGoal});
}

void registerCharacterBenchmarks(lxuContext *ctx, const Inputs &in) {
  const std::pair<const char *, const std::vector<std::uint32_t> *> sets[] = {
      {"mixed", &in.mixedCodePoints}, {"latin1", &in.latinCodePoints}};
  for (const auto &set : sets) {
    const std::vector<std::uint32_t> *cps = set.second;
    const std::string input = set.first;
    const auto items = static_cast<std::int64_t>(cps->size());
    const std::string work = std::to_string(cps->size()) + " characters";

    // Each operation sums its results over the characters, so that no call is
    // optimised away.
    auto perCharacter = [&](const std::string &operation, const char *peerName, auto lxuOf, auto icuOf) {
      const std::string key = operation + "/" + input;
      add(key, "lxu", items, [cps, lxuOf] {
        std::uint32_t sum = 0;
        for (std::uint32_t c : *cps) sum += lxuOf(c);
        benchmark::DoNotOptimize(sum);
      });
      add(key, "icu", items, [cps, icuOf] {
        std::uint32_t sum = 0;
        for (std::uint32_t c : *cps) sum += static_cast<std::uint32_t>(icuOf(static_cast<UChar32>(c)));
        benchmark::DoNotOptimize(sum);
      });
      row(key, "icu", work + ", " + peerName);
      // The goal is set on the mixed scripts, where most lookups go past Latin-1.
      if (input == "mixed") gGoals.push_back({key, "icu", 1.0});
    };
    perCharacter("property", "u_charType", [ctx](std::uint32_t c) { return lxu4Property(ctx, c); },
                 [](UChar32 c) { return u_charType(c); });
    perCharacter("upper", "u_toupper", [ctx](std::uint32_t c) { return lxu4CnvCase(ctx, c, LXU_CASE_UPPER); },
                 [](UChar32 c) { return u_toupper(c); });
    perCharacter("lower", "u_tolower", [ctx](std::uint32_t c) { return lxu4CnvCase(ctx, c, LXU_CASE_LOWER); },
                 [](UChar32 c) { return u_tolower(c); });
  }
}

void registerStringBenchmarks(lxuContext *ctx, const Inputs &in) {
  for (std::uint32_t units : kLengths) {
    const std::string n = std::to_string(units);
    const std::string work = n + " units";
    const auto items = static_cast<std::int64_t>(units);
    const auto length = static_cast<std::int32_t>(units);

    const ComparePair *exact = &in.exactPairs.at(units);
    add("cmpbin/" + n, "lxu", items, [ctx, exact, units] {
      benchmark::DoNotOptimize(lxuCmpBinStr(ctx, exact->first.lxu.data(), exact->second.lxu.data(), units, 0));
    });
    add("cmpbin/" + n, "icu", items, [exact, length] {
      benchmark::DoNotOptimize(u_strncmp(exact->first.icu.c_str(), exact->second.icu.c_str(), length));
    });
    row("cmpbin/" + n, "icu", work + ", u_strncmp");
    aim(units, "cmpbin/" + n, "icu", 0.5);

    // The comparisons through case keep their four lengths: they carry no goal.
    if (const auto folded = in.foldedPairs.find(units); folded != in.foldedPairs.end()) {
      const ComparePair *pair = &folded->second;
      add("cmpnocase/" + n, "lxu", items, [ctx, pair, units] {
        benchmark::DoNotOptimize(
            lxuCmpBinStr(ctx, pair->first.lxu.data(), pair->second.lxu.data(), units, LXU_COL_NOCASE));
      });
      add("cmpnocase/" + n, "icu", items, [pair, length] {
        benchmark::DoNotOptimize(
            u_strncasecmp(pair->first.icu.c_str(), pair->second.icu.c_str(), length, U_FOLD_CASE_DEFAULT));
      });
      row("cmpnocase/" + n, "icu", work + ", u_strncasecmp");
    }

    const Text *text = &in.texts.at(units);
    add("strlen/" + n, "lxu", items, [ctx, text] { benchmark::DoNotOptimize(lxuStrLen(ctx, text->lxu.data())); });
    add("strlen/" + n, "icu", items, [text] { benchmark::DoNotOptimize(u_strlen(text->icu.c_str())); });
    add("strlen/" + n, "loop", items, [text] { benchmark::DoNotOptimize(lengthPlain(text->lxu.data())); });
    row("strlen/" + n, "icu", work + ", u_strlen");
    row("strlen/" + n, "loop", work + ", plain loop over units");
    aim(units, "strlen/" + n, "icu", 0.5);

    // The destinations are made once; each copy overwrites the last. Every side
    // writes the same units + 1 units, the zero unit included; memcpy is told
    // that count, the others find it.
    auto lxuDst = std::make_shared<std::vector<lxuCodeUnit>>(units + 1);
    auto icuDst = std::make_shared<std::vector<char16_t>>(units + 1);
    auto memDst = std::make_shared<std::vector<lxuCodeUnit>>(units + 1);
    add("cpstr/" + n, "lxu", items, [ctx, text, lxuDst, units] {
      benchmark::DoNotOptimize(lxuCpStr(ctx, lxuDst->data(), text->lxu.data(), units + 1));
      benchmark::ClobberMemory();
    });
    add("cpstr/" + n, "icu", items, [text, icuDst, length] {
      benchmark::DoNotOptimize(u_strncpy(icuDst->data(), text->icu.c_str(), length + 1));
      benchmark::ClobberMemory();
    });
    add("cpstr/" + n, "memcpy", items, [text, memDst, units] {
      benchmark::DoNotOptimize(std::memcpy(memDst->data(), text->lxu.data(), (units + 1) * sizeof(lxuCodeUnit)));
      benchmark::ClobberMemory();
    });
    row("cpstr/" + n, "icu", work + ", u_strncpy");
    row("cpstr/" + n, "memcpy", work + ", memcpy of units + 1");
    aim(units, "cpstr/" + n, "icu", 0);
    aim(units, "cpstr/" + n, "memcpy", 1.5);

    add("vldstr/" + n, "lxu", items,
        [ctx, text, units] { benchmark::DoNotOptimize(lxuVldStr(ctx, text->lxu.data(), units)); });
    add("vldstr/" + n, "icu_utf8", items,
        [text, length] { benchmark::DoNotOptimize(icuConvertible(text->icu.c_str(), length)); });
    add("vldstr/" + n, "icu_u16next", items,
        [text, length] { benchmark::DoNotOptimize(firstInvalidU16Next(text->icu.c_str(), length)); });
    add("vldstr/" + n, "loop", items,
        [text, units] { benchmark::DoNotOptimize(firstInvalidPlain(text->lxu.data(), units)); });
    row("vldstr/" + n, "icu_utf8", work + ", u_strToUTF8 preflight");
    row("vldstr/" + n, "icu_u16next", work + ", U16_NEXT loop");
    row("vldstr/" + n, "loop", work + ", plain loop over units");
    aim(units, "vldstr/" + n, "icu_utf8", 0);
    aim(units, "vldstr/" + n, "icu_u16next", 0);
    aim(units, "vldstr/" + n, "loop", 0.3);
  }
}

// Every search seeks a character absent from the text (checkInputs says so), so
// each side scans all of it: the zero-terminated string, or the given length for
// u_memchr and u_memrchr.
void registerSearchBenchmarks(lxuContext *ctx, const Inputs &in) {
  const auto bmp = static_cast<char16_t>(kSoughtBmp);
  const auto supplementary = static_cast<UChar32>(kSoughtSupplementary);
  for (std::uint32_t units : kSearchLengths) {
    const std::string n = std::to_string(units);
    const std::string work = n + " units, ";
    const auto items = static_cast<std::int64_t>(units);
    const auto length = static_cast<std::int32_t>(units);
    const Text *text = &in.texts.at(units);

    const std::string forward = "schbmp/" + n;
    add(forward, "lxu", items,
        [ctx, text] { benchmark::DoNotOptimize(lxu4SchChar(ctx, text->lxu.data(), kSoughtBmp, 1, 0)); });
    add(forward, "icu_strchr", items, [text, bmp] { benchmark::DoNotOptimize(u_strchr(text->icu.c_str(), bmp)); });
    add(forward, "icu_memchr", items,
        [text, bmp, length] { benchmark::DoNotOptimize(u_memchr(text->icu.c_str(), bmp, length)); });
    row(forward, "icu_strchr", work + "u_strchr");
    row(forward, "icu_memchr", work + "u_memchr, length given");
    aim(units, forward, "icu_strchr", 0.5);
    aim(units, forward, "icu_memchr", 0.5);

    const std::string backward = "schback/" + n;
    add(backward, "lxu", items, [ctx, text] {
      benchmark::DoNotOptimize(lxu4SchChar(ctx, text->lxu.data(), kSoughtBmp, 1, LXU_SCH_BACKWARD));
    });
    add(backward, "icu_strrchr", items,
        [text, bmp] { benchmark::DoNotOptimize(u_strrchr(text->icu.c_str(), bmp)); });
    add(backward, "icu_memrchr", items,
        [text, bmp, length] { benchmark::DoNotOptimize(u_memrchr(text->icu.c_str(), bmp, length)); });
    row(backward, "icu_strrchr", work + "u_strrchr");
    row(backward, "icu_memrchr", work + "u_memrchr, length given");
    aim(units, backward, "icu_strrchr", 0.5);
    aim(units, backward, "icu_memrchr", 0.5);

    const std::string pair = "schsupp/" + n;
    add(pair, "lxu", items,
        [ctx, text] { benchmark::DoNotOptimize(lxu4SchChar(ctx, text->lxu.data(), kSoughtSupplementary, 1, 0)); });
    add(pair, "icu_strchr32", items,
        [text, supplementary] { benchmark::DoNotOptimize(u_strchr32(text->icu.c_str(), supplementary)); });
    row(pair, "icu_strchr32", work + "u_strchr32");
    aim(units, pair, "icu_strchr32", 0.5);

    // ICU has no case-insensitive character search; the peer is the loop a
    // caller would write over u_tolower.
    const std::string nocase = "schnocase/" + n;
    add(nocase, "lxu", items, [ctx, text] {
      benchmark::DoNotOptimize(lxu4SchChar(ctx, text->lxu.data(), kSoughtBmp, 1, LXU_SCH_NOCASE));
    });
    add(nocase, "loop", items, [text, bmp] { benchmark::DoNotOptimize(findNoCasePlain(text->icu.c_str(), bmp)); });
    row(nocase, "loop", work + "plain loop over u_tolower");
  }
}

// ---- Normalization ------------------------------------------------------------------

// The texts of the normalization pairs: prose in five scripts and a text of
// stacked marks, each a paragraph repeated whole until it holds at least
// kNormUnits units. The prose is in NFC as written, but for the Hindi, which
// keeps some nukta letters precomposed (composition exclusions: NFD splits them
// and NFC does not remake them) beside combining nuktas; the ASCII text is in
// every form already.
constexpr std::uint32_t kNormUnits = 4096;

struct NormSample {
  const char *name;
  const char8_t *utf8;
};

constexpr NormSample kNormSamples[] = {
    {"french",
     u8"Le matin, la brume s'élève lentement au-dessus de la rivière et les pêcheurs préparent leurs "
     u8"filets près du vieux pont de pierre. Dans le village, la boulangère ouvre sa boutique dès "
     u8"l'aube : l'odeur du pain chaud et des croissants dorés se répand dans les ruelles étroites. "
     u8"Les élèves traversent la place en bavardant, tandis qu'un vieil homme lit son journal à la "
     u8"terrasse du café. « Quelle journée magnifique ! » s'écrie-t-il en levant les yeux vers le "
     u8"ciel d'été. Plus loin, au-delà des champs de blé, on aperçoit la forêt où les enfants aiment "
     u8"se réfugier. Noël approche déjà, et chacun rêve d'une fête où l'on mangera des bûches glacées "
     u8"et des huîtres, où l'on chantera jusqu'à minuit. Ça, c'est la vie : simple, généreuse et un "
     u8"peu têtue. "},
    {"vietnamese",
     u8"Việt Nam nằm ở phía đông bán đảo Đông Dương, có đường bờ biển dài hơn ba nghìn cây số. Thủ "
     u8"đô Hà Nội là một thành phố nghìn năm tuổi với những hồ nước xanh, những con phố cổ và hàng "
     u8"cây sấu rợp bóng. Người dân ở đây thường dậy sớm, tập thể dục bên hồ Hoàn Kiếm rồi ăn một "
     u8"bát phở nóng hổi trước khi đi làm. Ở miền Nam, đồng bằng sông Cửu Long được gọi là vựa lúa "
     u8"của cả nước; ghe thuyền chở đầy trái cây xuôi ngược trên những dòng kênh rạch chằng chịt. "
     u8"Tiếng Việt có sáu thanh điệu, nên một chữ có thể mang cả dấu mũ lẫn dấu nặng, như trong các "
     u8"từ “người”, “những”, “ruộng”, “nghiệp” và “thưởng thức”. Mỗi dịp Tết đến, các gia đình quây "
     u8"quần bên nồi bánh chưng và chúc nhau một năm mới an khang thịnh vượng. "},
    {"korean",
     u8"대한민국은 동아시아의 한반도 남쪽에 자리 잡은 나라이며, 수도는 서울이다. 한국어는 한글이라는 "
     u8"고유한 문자로 적는데, 한글은 자음과 모음을 모아 한 음절을 이루는 과학적인 글자로 널리 알려져 "
     u8"있다. 봄이 오면 산과 들에 진달래와 개나리가 피고, 사람들은 가족과 함께 벚꽃 구경을 떠난다. "
     u8"여름에는 장마가 지나간 뒤 무더위가 찾아오고, 바닷가와 계곡은 피서객으로 붐빈다. 가을은 "
     u8"하늘이 높고 말이 살찐다는 계절로, 추석에는 온 가족이 모여 송편을 빚고 차례를 지낸다. "
     u8"겨울에는 김장을 해서 김치를 넉넉히 담가 두고, 따뜻한 온돌방에 앉아 군고구마를 먹으며 긴 밤을 "
     u8"보낸다. 닭갈비, 떡볶이, 냉면, 삼겹살처럼 맛있는 음식도 많아서 관광객들에게도 사랑을 받는다. "},
    {"hindi",
     u8"भारत एक विशाल देश है जहाँ अनेक भाषाएँ बोली जाती हैं। हिंदी में कई शब्द फ\u093Cारसी और अरबी से "
     u8"आए हैं, जैसे \u095Bिंदगी, \u0959बर, \u095Aज\u093Cल, \u0958लम और \u095Eौज। गाँव के लोग "
     u8"सुबह जल्दी उठकर खेतों में काम करने जाते हैं, और बच्चे पेड\u093Cों की छाँव में खेलते हैं। "
     u8"बरसात के मौसम में नदियाँ भर जाती हैं और चारों ओर हरियाली छा जाती है। त्योहारों के दिनों "
     u8"में घर-घर दीये जलाए जाते हैं, मिठाइयाँ बाँटी जाती हैं और लोग एक-दूसरे से गले मिलते हैं। "
     u8"बड\u093Cे शहरों में स\u095Cकों पर भी\u095C रहती है, लेकिन शाम को पार्कों में ठंडी हवा "
     u8"का आनंद लेने के लिए परिवार इकट्ठा होते हैं, और \u095Dोल की आवाज\u093C दूर तक जाती है। "},
    // Bases with three to six marks of mixed classes, out of canonical order:
    // Latin and Greek that compose once ordered, Hebrew and Arabic points,
    // Devanagari nukta and virama, and supplementary musical marks.
    {"marks",
     u8"a\u0301\u0323\u0302 o\u031B\u0301\u0323\u0308 e\u0302\u0327\u0301\u0316\u0345 "
     u8"u\u0308\u0304\u0331\u0328\u0301\u0306 A\u030A\u0301\u0325\u0334 \u03B1\u0345\u0313\u0301 "
     u8"\u0391\u0313\u0300\u0345 i\u0307\u0328\u0301\u035C n\u0303\u0330\u0307\u0323 "
     u8"s\u0323\u0307\u030C\u0331 \u05E9\u05C1\u05BC\u05B8 \u05D1\u05B8\u05BC\u05B7 "
     u8"\u0627\u0651\u064E\u0670 \u0915\u094D\u093C\u0901 c\u0327\u0301\u0323\u20D7 "
     u8"g\u0301\u0304\u0323\u0324\u0308 x\U0001D17B\u0301\U0001D16D\u0323 "
     u8"\U0001D158\U0001D16D\U0001D165\U0001D16E \u03C9\u0345\u0342\u0314 O\u0328\u0304\u031B\u0323 "},
    {"ascii",
     u8"The morning fog rises slowly over the river while the fishermen ready their nets by the old "
     u8"stone bridge. In the village the baker opens her shop at dawn, and the smell of warm bread "
     u8"fills the narrow streets. Pupils cross the square chatting, satchels on their backs, while an "
     u8"old man reads his paper outside the cafe. \"What a fine day!\" he says, looking up at the "
     u8"summer sky. Further on, beyond the wheat fields, lies the forest where the children like to "
     u8"hide; in winter everyone dreams of a feast that lasts until midnight (or 12:00 AM). "},
};

// One normalization text: as written, ICU's NFD of it (the input of the
// composition pair, so that both sides compose the same units) and the largest
// output any pair writes, so every destination is made once with room to spare.
struct NormText {
  std::string name;
  Text raw;
  Text decomposed;
  std::uint32_t capacity = 0;
};

std::u16string fromUtf8(const char8_t *utf8) {
  const char *bytes = reinterpret_cast<const char *>(utf8);
  std::u16string out(std::strlen(bytes), u'\0');
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t units = 0;
  u_strFromUTF8(out.data(), static_cast<std::int32_t>(out.size()), &units, bytes, -1, &status);
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "lxu_bench: a normalization sample is not UTF-8: %s\n", u_errorName(status));
    std::exit(1);
  }
  out.resize(static_cast<std::size_t>(units));
  return out;
}

// ICU's form of s (NFD or NFC, neither more than four times as long).
std::u16string icuNormalized(const UNormalizer2 *form, const std::u16string &s) {
  std::u16string out(4 * s.size() + 8, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t units = unorm2_normalize(form, s.data(), static_cast<std::int32_t>(s.size()), out.data(),
                                              static_cast<std::int32_t>(out.size()), &status);
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "lxu_bench: unorm2_normalize failed: %s\n", u_errorName(status));
    std::exit(1);
  }
  out.resize(static_cast<std::size_t>(units));
  return out;
}

const UNormalizer2 *icuForm(bool composed) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2 *form = composed ? unorm2_getNFCInstance(&status) : unorm2_getNFDInstance(&status);
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "lxu_bench: no ICU normalizer: %s\n", u_errorName(status));
    std::exit(1);
  }
  return form;
}

std::vector<NormText> makeNormTexts() {
  std::vector<NormText> texts;
  for (const NormSample &sample : kNormSamples) {
    const std::u16string paragraph = fromUtf8(sample.utf8);
    std::u16string raw;
    while (raw.size() < kNormUnits) raw += paragraph;
    NormText text;
    text.name = sample.name;
    text.raw = makeText(raw);
    text.decomposed = makeText(icuNormalized(icuForm(false), raw));
    // A canonical decomposition is at most four times as long as its source.
    text.capacity = 4 * text.raw.units + 8;
    texts.push_back(std::move(text));
  }
  return texts;
}

// The canonical decomposition of src in one call of lxuDecomposition: the units
// written, or LXU_NORM_ERROR when the call fails or leaves part of src unwritten.
std::uint32_t lxuDecomposeAll(lxuContext *ctx, lxuCodeUnit *dst, std::uint32_t dstUnits, const lxuCodeUnit *src,
                              std::uint32_t srcUnits) {
  std::int32_t position = 0;
  const std::uint32_t written = lxuDecomposition(ctx, dst, dstUnits, src, srcUnits, &position, LXU_DECOMP_CANONICAL);
  return position == LXU_NORM_ENDED ? written : LXU_NORM_ERROR;
}

// NFC of src as a caller gets it from lxu: decomposition into scratch, then
// composition into dst. The units written, or LXU_NORM_ERROR.
std::uint32_t lxuNfc(lxuContext *ctx, lxuCodeUnit *scratch, std::uint32_t scratchUnits, lxuCodeUnit *dst,
                     const lxuCodeUnit *src, std::uint32_t srcUnits) {
  const std::uint32_t decomposed = lxuDecomposeAll(ctx, scratch, scratchUnits, src, srcUnits);
  if (decomposed == LXU_NORM_ERROR) return LXU_NORM_ERROR;
  return lxuComposition(ctx, dst, scratch, decomposed);
}

// Each lxu result of the pairs must equal ICU's, or the two sides do unlike work.
bool checkNormTexts(lxuContext *ctx, const std::vector<NormText> &texts) {
  bool ok = true;
  const UNormalizer2 *nfc = icuForm(true);
  for (const NormText &text : texts) {
    auto fail = [&ok, &text](const char *what) {
      std::fprintf(stderr, "warning: normalization check failed: %s for %s\n", what, text.name.c_str());
      ok = false;
    };
    auto same = [](const std::vector<lxuCodeUnit> &ours, std::uint32_t units, const std::u16string &theirs) {
      return units == theirs.size() && std::equal(theirs.begin(), theirs.end(), ours.begin());
    };
    std::vector<lxuCodeUnit> dst(text.capacity);
    std::vector<lxuCodeUnit> scratch(text.capacity);
    const std::uint32_t nfdUnits = lxuDecomposeAll(ctx, dst.data(), text.capacity, text.raw.lxu.data(), text.raw.units);
    if (!same(dst, nfdUnits, text.decomposed.icu)) fail("lxuDecomposition differs from ICU NFD");
    const std::uint32_t nfcUnits = lxuComposition(ctx, dst.data(), text.decomposed.lxu.data(), text.decomposed.units);
    const std::u16string icuNfc = icuNormalized(nfc, text.raw.icu);
    if (!same(dst, nfcUnits, icuNfc)) fail("lxuComposition of the NFD text differs from ICU NFC");
    if (icuNormalized(nfc, text.decomposed.icu) != icuNfc) fail("ICU NFC of the NFD text differs from NFC of the text");
    const std::uint32_t pipeUnits =
        lxuNfc(ctx, scratch.data(), text.capacity, dst.data(), text.raw.lxu.data(), text.raw.units);
    if (!same(dst, pipeUnits, icuNfc)) fail("lxu decomposition and composition differ from ICU NFC");
    if (text.name == "ascii" && text.decomposed.icu != text.raw.icu) fail("the ASCII text is not in NFD");
    const bool writtenInNfc = text.name != "hindi" && text.name != "marks";
    if (writtenInNfc && icuNfc != text.raw.icu) fail("the text is not in NFC as written");
    if (!writtenInNfc && icuNfc == text.raw.icu) fail("the text is in NFC as written");
  }
  return ok;
}

// Three pairs per text, each one call over the whole text into a destination
// made once: NFD of the text; NFC of ICU's NFD of the text (both sides compose
// the same units); and NFC of the text as written, which lxu reaches through
// lxuDecomposition and lxuComposition and ICU in one pass.
void registerNormalizationBenchmarks(lxuContext *ctx, const std::vector<NormText> &texts) {
  const UNormalizer2 *nfd = icuForm(false);
  const UNormalizer2 *nfc = icuForm(true);
  for (const NormText &text : texts) {
    const NormText *t = &text;
    const auto items = static_cast<std::int64_t>(text.raw.units);
    const std::string work = std::to_string(text.raw.units) + " units, unorm2_normalize ";
    const auto capacity = static_cast<std::int32_t>(text.capacity);
    auto lxuDst = std::make_shared<std::vector<lxuCodeUnit>>(text.capacity);
    auto lxuScratch = std::make_shared<std::vector<lxuCodeUnit>>(text.capacity);
    auto icuDst = std::make_shared<std::vector<char16_t>>(text.capacity);
    // The peer of each pair: ICU's form over one of the text's versions.
    auto icu = [icuDst, capacity](const UNormalizer2 *form, const Text *input) {
      return [form, input, icuDst, capacity] {
        UErrorCode status = U_ZERO_ERROR;
        benchmark::DoNotOptimize(unorm2_normalize(form, input->icu.data(), static_cast<std::int32_t>(input->units),
                                                  icuDst->data(), capacity, &status));
        benchmark::ClobberMemory();
      };
    };

    const std::string decompose = "nfd/" + text.name;
    add(decompose, "lxu", items, [ctx, t, lxuDst] {
      benchmark::DoNotOptimize(lxuDecomposeAll(ctx, lxuDst->data(), t->capacity, t->raw.lxu.data(), t->raw.units));
      benchmark::ClobberMemory();
    });
    add(decompose, "icu", items, icu(nfd, &t->raw));
    row(decompose, "icu", work + "NFD");
    gGoals.push_back({decompose, "icu", 1.0});

    const std::string compose = "nfc/" + text.name;
    add(compose, "lxu", items, [ctx, t, lxuDst] {
      benchmark::DoNotOptimize(lxuComposition(ctx, lxuDst->data(), t->decomposed.lxu.data(), t->decomposed.units));
      benchmark::ClobberMemory();
    });
    add(compose, "icu", items, icu(nfc, &t->decomposed));
    row(compose, "icu", work + "NFC of the NFD");
    gGoals.push_back({compose, "icu", 1.0});

    const std::string pipeline = "pipeline/" + text.name;
    add(pipeline, "lxu", items, [ctx, t, lxuDst, lxuScratch] {
      benchmark::DoNotOptimize(
          lxuNfc(ctx, lxuScratch->data(), t->capacity, lxuDst->data(), t->raw.lxu.data(), t->raw.units));
      benchmark::ClobberMemory();
    });
    add(pipeline, "icu", items, icu(nfc, &t->raw));
    row(pipeline, "icu", work + "NFC");
    gGoals.push_back({pipeline, "icu", 1.0});
  }
}

// ---- Long texts: boundaries, counting, pattern and set search -------------------------

// Prose of a few thousand units in each language, then one closing sentence that
// holds the pattern sought, so that a pattern search scans nine tenths of the
// text and more before it matches. The mixed text is built from kMixedSamples.
constexpr std::uint32_t kLongUnits = 4096;

struct LongSample {
  const char *name;
  const char *locale;        // of ICU's break iterators
  const char8_t *paragraph;  // repeated whole; null: the mixed samples
  const char8_t *ending;     // the closing sentence
  const char8_t *sought;     // in the closing sentence only
};

constexpr LongSample kLongSamples[] = {
    {"english", "en",
     u8"It's 7:45 a.m. on a Tuesday, and the harbour is already busy. Gulls circle above the fishing "
     u8"boats while dock workers unload crates of ice, nets and rope. A cafe on the corner serves "
     u8"strong coffee to sailors who've been at sea for weeks; their stories (of storms, of whales, of "
     u8"islands without names) fill the small room. Down the street, children walk to school past the "
     u8"library, the bakery and the post office, counting the steps: exactly 1,024 of them, says one "
     u8"boy. In the afternoon the tide goes out, leaving pools full of crabs and shining shells. ",
     u8"At dusk the old keeper climbs the lighthouse stairs and lights the lamp. ", u8"lighthouse"},
    {"german", "de",
     u8"Am frühen Morgen liegt dichter Nebel über dem Fluss, und die Fischer bereiten ihre Netze an "
     u8"der alten Steinbrücke vor. Im Dorf öffnet die Bäckerin ihren Laden schon bei Tagesanbruch; "
     u8"der Duft von frischem Brot und süßen Brötchen zieht durch die engen Gassen. Schüler "
     u8"überqueren plaudernd den Marktplatz, während ein älterer Herr vor dem Café seine Zeitung "
     u8"liest. „Was für ein herrlicher Tag!“ ruft er und blickt zum Sommerhimmel. Hinter den "
     u8"Weizenfeldern beginnt der Wald, in dem sich die Kinder gern verstecken. Im Winter träumen "
     u8"alle von Glühwein, Lebkuchen und gemütlichen Abenden am Kamin. ",
     u8"Am Abend steigt der alte Wärter die Treppe zum Leuchtturm hinauf. ", u8"Leuchtturm"},
    {"japanese", "ja",
     u8"日本は東アジアに位置する島国で、北海道、本州、四国、九州の四つの大きな島と数多くの小さな島から"
     u8"なる。首都の東京は世界でも有数の大都市であり、朝の通勤時間には電車が人々でいっぱいになる。"
     u8"春には桜が咲き、人々は公園に集まって花見を楽しむ。夏は蒸し暑く、各地で花火大会や祭りが開かれ"
     u8"る。秋になると山々が赤や黄色に染まり、冬には北の地方に雪が深く積もる。日本語はひらがな、カタ"
     u8"カナ、漢字の三種類の文字を組み合わせて書かれ、外来語の多くはカタカナで表される。コンピュータ"
     u8"ー、インターネット、スマートフォンなどがその例である。",
     u8"夕暮れになると、年老いた番人が灯台の階段を上って明かりをともす。", u8"灯台"},
    {"mixed", "en", nullptr, u8"Маяк 灯台 lighthouse 🦉. ", u8"Маяк 灯台"},
};

// The characters of the set search, none of them in any of the texts (so both
// sides scan the whole text): three rare BMP symbols and a supplementary one.
constexpr std::u16string_view kRareSet = u"‡¶※🧭";

struct LongText {
  std::string name;
  std::string locale;
  Text text;
  Text sought;
};

std::vector<LongText> makeLongTexts() {
  std::vector<LongText> texts;
  for (const LongSample &sample : kLongSamples) {
    const std::u16string ending = fromUtf8(sample.ending);
    std::u16string units;
    if (sample.paragraph == nullptr) {
      units = takeUnits(kMixedSamples, std::size(kMixedSamples), kLongUnits - static_cast<std::uint32_t>(ending.size()));
    } else {
      const std::u16string paragraph = fromUtf8(sample.paragraph);
      while (units.size() + ending.size() < kLongUnits) units += paragraph;
    }
    LongText text;
    text.name = sample.name;
    text.locale = sample.locale;
    text.text = makeText(units + ending);
    text.sought = makeText(fromUtf8(sample.sought));
    texts.push_back(std::move(text));
  }
  return texts;
}

// The boundaries of a kind lxu finds stepping forwards one at a time through the
// whole text, the end counted once whether or not the last step reached it (as
// ICU's iteration ends on it), so that the two sides' counts compare.
std::uint32_t lxuBoundaries(lxuContext *ctx, const lxuCodeUnit *text, std::uint32_t units, std::uint32_t kind) {
  const lxuCodeUnit *const end = text + units;
  std::uint32_t found = 0;
  for (const lxuCodeUnit *p = text; p < end;) {
    const lxuCodeUnit *next = lxuSchBoundary(ctx, p, static_cast<std::uint32_t>(end - p), 1, kind);
    if (next == nullptr || next <= p) break;
    ++found;
    p = next;
    if (p == end) return found;
  }
  return found + 1;
}

// The boundaries ICU's iterator finds after the start of the text, the end
// included. Setting the text each time starts the iterator afresh.
std::uint32_t icuBoundaries(UBreakIterator *it, const char16_t *text, std::int32_t units) {
  UErrorCode status = U_ZERO_ERROR;
  ubrk_setText(it, text, units, &status);
  std::uint32_t found = 0;
  for (std::int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it)) ++found;
  return found;
}

std::shared_ptr<UBreakIterator> icuIterator(UBreakIteratorType type, const std::string &locale) {
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator *it = ubrk_open(type, locale.c_str(), nullptr, 0, &status);
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "lxu_bench: no ICU break iterator for '%s': %s\n", locale.c_str(), u_errorName(status));
    std::exit(1);
  }
  return {it, ubrk_close};
}

// The pattern and set searches must find the same thing on both sides (the
// pattern in the closing sentence, none of the set), and both count the same
// code points. The boundary and element counts are printed beside ICU's: the
// two follow their own rules (ICU's Japanese words come from a dictionary, its
// graphemes are extended clusters), so they are shown, not required to agree.
bool checkLongTexts(lxuContext *ctx, const std::vector<LongText> &texts) {
  bool ok = true;
  const std::u16string rare(kRareSet);
  const std::vector<lxuCodeUnit> rareUnits(rare.begin(), rare.end());
  for (const LongText &t : texts) {
    auto fail = [&ok, &t](const char *what) {
      std::fprintf(stderr, "warning: long text check failed: %s for %s\n", what, t.name.c_str());
      ok = false;
    };
    const lxuCodeUnit *s = t.text.lxu.data();
    const char16_t *u = t.text.icu.c_str();
    const std::uint32_t units = t.text.units;
    const auto length = static_cast<std::int32_t>(units);

    if (lxuCntElementGivenCodepoint(ctx, s, units, LXU_CNT_CODEPOINT) !=
        static_cast<std::uint32_t>(u_countChar32(u, length)))
      fail("the code-point counts differ");
    const char16_t *theirs =
        u_strFindFirst(u, length, t.sought.icu.c_str(), static_cast<std::int32_t>(t.sought.units));
    const lxuCodeUnit *ours = lxuSchPattern(ctx, s, units, t.sought.lxu.data(), t.sought.units, 1, 0);
    if (theirs == nullptr || theirs - u < length * 9 / 10) fail("the pattern is not in the last tenth alone");
    if (ours == nullptr || theirs == nullptr || ours - s != theirs - u) fail("the pattern searches differ");
    if (u_strpbrk(u, rare.c_str()) != nullptr ||
        lxuSchSet(ctx, s, units, rareUnits.data(), static_cast<std::uint32_t>(rareUnits.size()), 0) != nullptr)
      fail("a character of the rare set is found");

    const auto words = icuIterator(UBRK_WORD, t.locale);
    const auto lines = icuIterator(UBRK_LINE, t.locale);
    const auto graphemes = icuIterator(UBRK_CHARACTER, t.locale);
    std::printf("long text %-9s %5u units: word boundaries lxu %5u ICU %5u; line lxu %5u ICU %5u; "
                "elements lxu %5u, ICU graphemes %5u\n",
                t.name.c_str(), units, lxuBoundaries(ctx, s, units, LXU_BND_WORD),
                icuBoundaries(words.get(), u, length), lxuBoundaries(ctx, s, units, LXU_BND_LINE),
                icuBoundaries(lines.get(), u, length), lxuCntElementGivenCodepoint(ctx, s, units, LXU_CNT_ELEMENT),
                icuBoundaries(graphemes.get(), u, length));
  }
  return ok;
}

// Six pairs per text, each over the whole text: word and line boundaries (lxu
// stepping one boundary at a time, ICU iterating ubrk_next over a text set
// afresh), text elements against ICU's grapheme iteration, code points, the
// pattern of the closing sentence and a set of characters the text lacks.
void registerLongTextBenchmarks(lxuContext *ctx, const std::vector<LongText> &texts) {
  auto rare = std::make_shared<std::u16string>(kRareSet);
  auto rareUnits = std::make_shared<std::vector<lxuCodeUnit>>(rare->begin(), rare->end());
  for (const LongText &text : texts) {
    const LongText *t = &text;
    const auto items = static_cast<std::int64_t>(text.text.units);
    const auto length = static_cast<std::int32_t>(text.text.units);
    const std::string work = std::to_string(text.text.units) + " units, ";

    auto boundaries = [&](const std::string &operation, std::uint32_t kind, UBreakIteratorType type,
                          const char *peerWork) {
      const std::string key = operation + "/" + text.name;
      add(key, "lxu", items, [ctx, t, kind] {
        benchmark::DoNotOptimize(lxuBoundaries(ctx, t->text.lxu.data(), t->text.units, kind));
      });
      auto it = icuIterator(type, text.locale);
      add(key, "icu", items,
          [t, it, length] { benchmark::DoNotOptimize(icuBoundaries(it.get(), t->text.icu.c_str(), length)); });
      row(key, "icu", work + peerWork);
      gGoals.push_back({key, "icu", 1.0});
    };
    boundaries("wordbnd", LXU_BND_WORD, UBRK_WORD, "ubrk_next, word");
    boundaries("linebnd", LXU_BND_LINE, UBRK_LINE, "ubrk_next, line");

    const std::string elements = "elements/" + text.name;
    add(elements, "lxu", items, [ctx, t] {
      benchmark::DoNotOptimize(lxuCntElementGivenCodepoint(ctx, t->text.lxu.data(), t->text.units, LXU_CNT_ELEMENT));
    });
    auto characters = icuIterator(UBRK_CHARACTER, text.locale);
    add(elements, "icu", items, [t, characters, length] {
      benchmark::DoNotOptimize(icuBoundaries(characters.get(), t->text.icu.c_str(), length));
    });
    row(elements, "icu", work + "ubrk_next, character");
    gGoals.push_back({elements, "icu", 1.0});

    const std::string codePoints = "cntcp/" + text.name;
    add(codePoints, "lxu", items, [ctx, t] {
      benchmark::DoNotOptimize(
          lxuCntElementGivenCodepoint(ctx, t->text.lxu.data(), t->text.units, LXU_CNT_CODEPOINT));
    });
    add(codePoints, "icu", items,
        [t, length] { benchmark::DoNotOptimize(u_countChar32(t->text.icu.c_str(), length)); });
    row(codePoints, "icu", work + "u_countChar32");
    gGoals.push_back({codePoints, "icu", 1.0});

    const std::string pattern = "schpattern/" + text.name;
    add(pattern, "lxu", items, [ctx, t] {
      benchmark::DoNotOptimize(
          lxuSchPattern(ctx, t->text.lxu.data(), t->text.units, t->sought.lxu.data(), t->sought.units, 1, 0));
    });
    add(pattern, "icu", items, [t, length] {
      benchmark::DoNotOptimize(u_strFindFirst(t->text.icu.c_str(), length, t->sought.icu.c_str(),
                                              static_cast<std::int32_t>(t->sought.units)));
    });
    row(pattern, "icu", work + "u_strFindFirst");
    gGoals.push_back({pattern, "icu", 1.0});

    const std::string set = "schset/" + text.name;
    add(set, "lxu", items, [ctx, t, rareUnits] {
      benchmark::DoNotOptimize(lxuSchSet(ctx, t->text.lxu.data(), t->text.units, rareUnits->data(),
                                         static_cast<std::uint32_t>(rareUnits->size()), 0));
    });
    add(set, "icu", items, [t, rare] { benchmark::DoNotOptimize(u_strpbrk(t->text.icu.c_str(), rare->c_str())); });
    row(set, "icu", work + "u_strpbrk, zero-terminated");
    gGoals.push_back({set, "icu", 1.0});
  }
}

// ---- Reporting ----------------------------------------------------------------------

// The console report, plus the CPU time of every run kept by name (the mean of
// repetitions where there are any) for the table. A run of several threads is
// kept by the name it was registered with, and by its wall time over the
// iterations of all its threads: their CPU time would leave out the time a thread
// waits for a lock.
class TableReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.error_occurred) continue;
      const double seconds = run.threads > 1 ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
      const double ns = seconds * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      Timing &t = timings_[run.threads > 1 ? run.run_name.function_name : run.run_name.str()];
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "mean") t.mean = ns;
      } else {
        t.sum += ns;
        ++t.count;
      }
    }
  }

  // Nanoseconds per iteration of the named benchmark, negative when it did not run.
  [[nodiscard]] double nanoseconds(const std::string &name) const {
    const auto it = timings_.find(name);
    if (it == timings_.end()) return -1;
    if (it->second.mean >= 0) return it->second.mean;
    return it->second.count > 0 ? it->second.sum / it->second.count : -1;
  }

private:
  struct Timing {
    double sum = 0;
    int count = 0;
    double mean = -1;
  };
  std::map<std::string, Timing> timings_;
};

// lxu's time over the peer's for the row key, negative when either did not run.
double ratioOf(const TableReporter &reporter, const std::string &key, const std::string &peer) {
  const double ours = reporter.nanoseconds(key + "/lxu");
  const double theirs = reporter.nanoseconds(key + "/" + peer);
  return ours > 0 && theirs > 0 ? ours / theirs : -1;
}

void printTable(const TableReporter &reporter) {
  std::printf("\n%-20s %-12s %-42s %12s %12s %8s\n", "pair", "peer", "work per iteration", "lxu ns", "peer ns",
              "lxu/peer");
  double logSum = 0;
  int icuRows = 0;
  for (const Row &r : gRows) {
    const double ratio = ratioOf(reporter, r.key, r.peer);
    if (ratio < 0) continue; // filtered out
    std::printf("%-20s %-12s %-42s %12.1f %12.1f %8.2f\n", r.key.c_str(), r.peer.c_str(), r.work.c_str(),
                reporter.nanoseconds(r.key + "/lxu"), reporter.nanoseconds(r.key + "/" + r.peer), ratio);
    if (r.peer.starts_with("icu")) {
      logSum += std::log(ratio);
      ++icuRows;
    }
  }
  if (icuRows > 0)
    std::printf("geometric mean of lxu/ICU over %d rows: %.2f\n", icuRows, std::exp(logSum / icuRows));
}

// The goals grouped by operation, in the order the operations were registered,
// and by length within each.
void printGoals(const TableReporter &reporter) {
  std::vector<std::string> operations;
  auto operationOf = [](const Goal &g) { return g.key.substr(0, g.key.find('/')); };
  for (const Goal &g : gGoals)
    if (std::find(operations.begin(), operations.end(), operationOf(g)) == operations.end())
      operations.push_back(operationOf(g));
  std::vector<Goal> goals = gGoals;
  std::stable_sort(goals.begin(), goals.end(), [&](const Goal &a, const Goal &b) {
    return std::find(operations.begin(), operations.end(), operationOf(a)) <
           std::find(operations.begin(), operations.end(), operationOf(b));
  });

  std::printf("\n%-20s %-12s %8s %8s  %s\n", "pair", "peer", "lxu/peer", "goal", "result");
  int met = 0;
  int measured = 0;
  for (const Goal &g : goals) {
    const double ratio = ratioOf(reporter, g.key, g.peer);
    if (ratio < 0) continue; // filtered out
    ++measured;
    if (ratio <= g.most) ++met;
    std::printf("%-20s %-12s %8.2f %8.2f  %s\n", g.key.c_str(), g.peer.c_str(), ratio, g.most,
                ratio <= g.most ? "met" : "missed");
  }
  if (measured > 0) std::printf("goals met: %d of %d\n", met, measured);
}

} // namespace

// Usage: lxu_bench [benchmark flags]. The language is LXU_BENCH_LANGUAGE when
// set, else the UTF-16 language UNIVERSAL, else the process environment's.
int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const char *chosen = std::getenv("LXU_BENCH_LANGUAGE");
  const char *language = chosen != nullptr ? chosen : "UNIVERSAL";
  lxuContext *ctx = lxuGetCtx(nullptr, nullptr, language);
  if (ctx == nullptr && chosen == nullptr) {
    language = "";
    ctx = lxuGetCtx(nullptr, nullptr, nullptr);
  }
  if (ctx == nullptr) {
    std::fprintf(stderr, "lxu_bench: no context for language '%s': %s\n", language, nlsLastError());
    return 1;
  }
  std::printf("lxu_bench: language '%s'\n", language[0] != '\0' ? language : "(process environment)");

  const Inputs inputs = makeInputs(ctx);
  const std::vector<NormText> normTexts = makeNormTexts();
  const bool inputsOk = checkInputs(ctx, inputs);
  const bool normTextsOk = checkNormTexts(ctx, normTexts);
  const std::vector<LongText> longTexts = makeLongTexts();
  const bool longTextsOk = checkLongTexts(ctx, longTexts);
  registerCharacterBenchmarks(ctx, inputs);
  registerStringBenchmarks(ctx, inputs);
  registerSearchBenchmarks(ctx, inputs);
  registerNormalizationBenchmarks(ctx, normTexts);
  registerLongTextBenchmarks(ctx, longTexts);
  lxubench::registerNumberBenchmarks(ctx);
  lxubench::registerXmlBenchmarks(ctx);
  lxubench::registerCharsetBenchmarks(ctx);
  lxubench::registerMessageBenchmarks();

  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printTable(reporter);
  printGoals(reporter);
  if (!inputsOk || !normTextsOk || !longTextsOk) std::printf("(some input checks failed: see the warnings above)\n");

  benchmark::Shutdown();
  (void)lxuFreCtx(nullptr, ctx);
  return 0;
}
