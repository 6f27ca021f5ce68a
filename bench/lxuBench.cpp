// bench/lxuBench.cpp: lxu beside ICU, memcpy and plain loops on the same inputs:
// character properties, single-character case mapping, character search, binary
// comparison, length, copy and validation. Every pair is named
// <operation>/<input>/<side>; after the runs a table gives each pair's lxu time,
// its peer's time and their ratio, and a second table holds each ratio that has
// a goal beside that goal.
#include <benchmark/benchmark.h>
#include <unicode/uchar.h>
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

#include "lxu.h"
#include "nls.h"

namespace {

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

// One row of the final table: the lxu run of an operation on an input and one peer.
struct Row {
  std::string key;  // <operation>/<input>
  std::string peer; // the side compared with lxu
  std::string work; // what one iteration does
};

std::vector<Row> gRows;

// A ceiling on the ratio of one row: lxu's time over its peer's.
struct Goal {
  std::string key;
  std::string peer;
  double most;
};

std::vector<Goal> gGoals;

template <class Fn>
void add(const std::string &key, const std::string &side, std::int64_t itemsPerIteration, Fn fn) {
  benchmark::RegisterBenchmark((key + "/" + side).c_str(),
                               [fn, itemsPerIteration](benchmark::State &state) {
                                 for (auto _ : state) fn();
                                 state.SetItemsProcessed(state.iterations() * itemsPerIteration);
                               })
      ->Unit(benchmark::kNanosecond);
}

void row(const std::string &key, const std::string &peer, const std::string &work) {
  gRows.push_back({key, peer, work});
}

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

// ---- Reporting ----------------------------------------------------------------------

// The console report, plus the CPU time of every run kept by name (the mean of
// repetitions where there are any) for the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.error_occurred) continue;
      const double ns = run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      Timing &t = timings_[run.run_name.str()];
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
  std::printf("\n%-17s %-12s %-42s %12s %12s %8s\n", "pair", "peer", "work per iteration", "lxu ns", "peer ns",
              "lxu/peer");
  double logSum = 0;
  int icuRows = 0;
  for (const Row &r : gRows) {
    const double ratio = ratioOf(reporter, r.key, r.peer);
    if (ratio < 0) continue; // filtered out
    std::printf("%-17s %-12s %-42s %12.1f %12.1f %8.2f\n", r.key.c_str(), r.peer.c_str(), r.work.c_str(),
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

  std::printf("\n%-17s %-12s %8s %8s  %s\n", "pair", "peer", "lxu/peer", "goal", "result");
  int met = 0;
  int measured = 0;
  for (const Goal &g : goals) {
    const double ratio = ratioOf(reporter, g.key, g.peer);
    if (ratio < 0) continue; // filtered out
    ++measured;
    if (ratio <= g.most) ++met;
    std::printf("%-17s %-12s %8.2f %8.2f  %s\n", g.key.c_str(), g.peer.c_str(), ratio, g.most,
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
  const bool inputsOk = checkInputs(ctx, inputs);
  registerCharacterBenchmarks(ctx, inputs);
  registerStringBenchmarks(ctx, inputs);
  registerSearchBenchmarks(ctx, inputs);

  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printTable(reporter);
  printGoals(reporter);
  if (!inputsOk) std::printf("(some input checks failed: see the warnings above)\n");

  benchmark::Shutdown();
  (void)lxuFreCtx(nullptr, ctx);
  return 0;
}
