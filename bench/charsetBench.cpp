// bench/charsetBench.cpp: character-set conversion beside ICU and the C library's
// iconv, on the same long texts (about 64 KiB each, made here): UTF-8 English,
// UTF-8 Japanese, Shift_JIS, GB18030 and ISO-8859-1. Each text is converted to
// UTF-16 and back (nlsTextToUtf16 / nlsUtf16ToText against ucnv_toUChars /
// ucnv_fromUChars and iconv), read one character at a time (lxu4GUb1AbstChar
// against ucnv_getNextUChar), and streamed through the tool's conversion loop
// (cli/cliConvert.h) from a 64 MiB buffer, whose rate is printed in MB/s with
// the time 1 GB would take.
#include <iconv.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchRegistry.h"
#include "cli/cliConvert.h"
#include "nls.h"

namespace lxubench {

namespace {

// One text of the runs: its name, the set's names for lxu, ICU and iconv, the
// language whose context reads it one character at a time, and a sentence of
// UTF-8 repeated to the length.
struct SampleText {
  const char *input;
  const char *lxuSet;
  const char *icuSet;
  const char *iconvSet;
  const char *sentence;
};

constexpr SampleText kTexts[] = {
    {"utf8-english", "UTF-8", "UTF-8", "UTF-8",
     "The quick brown fox jumps over the lazy dog, and then it runs back home again. "},
    {"utf8-japanese", "UTF-8", "UTF-8", "UTF-8",
     "日本語の文章を変換します。カタカナとひらがな、漢字が混ざっています。"},
    {"shift_jis", "SHIFT_JIS", "Shift_JIS", "SHIFT_JIS",
     "日本語の文章を変換します。カタカナとひらがな、漢字が混ざっています。ABC 123 "},
    {"gb18030", "GB18030", "GB18030", "GB18030", "中文文本的转换测试，包括标点符号。Ünïcödé 𠀀 ABC 123 "},
    {"iso-8859-1", "ISO-8859-1", "ISO-8859-1", "ISO-8859-1", "Grüße aus Köln, café crème à la française. "},
};

constexpr std::size_t kTextBytes = 64 * 1024;
constexpr std::size_t kStreamBytes = 64u * 1024u * 1024u;
constexpr std::size_t kChunk = lxucli::convert::StreamConverter::kChunkBytes;

// Converts bytes with iconv from one set to another; empty on failure.
std::string iconvAll(const char *to, const char *from, const std::string &bytes) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out(bytes.size() * 4 + 16, '\0');
  char *in = const_cast<char *>(bytes.data());
  std::size_t inLeft = bytes.size();
  char *o = out.data();
  std::size_t outLeft = out.size();
  const std::size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) return {};
  out.resize(out.size() - outLeft);
  return out;
}

// The character-set object of the set named name, loaded into env; null if none.
const unsigned char *charsetNamed(nlsEnv *env, const char *name) {
  for (std::uint32_t index = 1; index < env->objectDirectory->objectCount; ++index) {
    const char *setName = nlsCharsetName(index, nullptr);
    if (setName == nullptr || std::strcmp(setName, name) != 0) continue;
    if (nlsLoadObject(index, NLS_KIND_CHARSET, env) == 0) return nullptr;
    return env->objectDirectory->objectTable[index];
  }
  return nullptr;
}

struct IconvPair {
  iconv_t toUtf16;
  iconv_t fromUtf16;
};

// A set's names for lxu, ICU and iconv.
struct SetNames {
  const char *lxu;
  const char *icu;
  const char *iconv;
};

// Registers the tool's stream loop over big (64 KiB chunks read into the
// converter's input space, as the tool reads a file) beside iconv and ICU's
// ucnv_convertEx converting the same chunks, each writing to one output buffer
// of a chunk's output and counting the bytes.
void addStream(nlsEnv *env, const std::string &key, const char *what, std::shared_ptr<std::string> big, SetNames from,
               SetNames to) {
  const unsigned char *source = charsetNamed(env, from.lxu);
  const unsigned char *target = charsetNamed(env, to.lxu);
  if (source == nullptr || target == nullptr || big->empty()) return;
  const auto streamBytes = static_cast<std::int64_t>(big->size());
  auto outBuffer = std::make_shared<std::vector<char>>(4 * kChunk + 64);
  const std::string label = what;
  add(key, "lxu", streamBytes, [source, target, big, label] {
    const auto start = std::chrono::steady_clock::now();
    lxucli::convert::StreamConverter converter(source, target, false);
    std::size_t written = 0;
    const auto sink = [&written](const unsigned char *, std::size_t n) { written += n; };
    for (std::size_t at = 0;;) {
      const std::size_t got = std::min<std::size_t>(kChunk, big->size() - at);
      std::memcpy(converter.inputSpace(), big->data() + at, got);
      at += got;
      const bool end = at == big->size();
      (void)converter.process(got, end, sink);
      if (end) break;
    }
    benchmark::DoNotOptimize(written);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    static std::vector<std::string> printed;
    if (std::find(printed.begin(), printed.end(), label) == printed.end()) {
      printed.push_back(label);
      std::fprintf(stderr, "stream conversion (%s): %.1f MB/s, 1 GB in %.2f s\n", label.c_str(),
                   static_cast<double>(big->size()) / seconds / 1e6, 1e9 / (static_cast<double>(big->size()) / seconds));
    }
  });
  const std::string iconvFrom = from.iconv;
  const std::string iconvTo = to.iconv;
  add(key, "iconv", streamBytes, [big, outBuffer, iconvFrom, iconvTo] {
    iconv_t cd = iconv_open(iconvTo.c_str(), iconvFrom.c_str());
    std::size_t written = 0;
    char *in = big->data();
    std::size_t left = big->size();
    while (left > 0) {
      std::size_t inLeft = std::min<std::size_t>(kChunk, left);
      const std::size_t before = inLeft;
      char *out = outBuffer->data();
      std::size_t outLeft = outBuffer->size();
      (void)iconv(cd, &in, &inLeft, &out, &outLeft);
      left -= before - inLeft;
      written += outBuffer->size() - outLeft;
      if (before == inLeft) break; // no progress: a cut character at the very end
    }
    iconv_close(cd);
    benchmark::DoNotOptimize(written);
  });
  const std::string icuFrom = from.icu;
  const std::string icuTo = to.icu;
  add(key, "icu", streamBytes, [big, outBuffer, icuFrom, icuTo] {
    UErrorCode e = U_ZERO_ERROR;
    UConverter *sourceConverter = ucnv_open(icuFrom.c_str(), &e);
    UConverter *targetConverter = ucnv_open(icuTo.c_str(), &e);
    UChar pivot[1024];
    UChar *pivotSource = pivot;
    UChar *pivotTarget = pivot;
    const char *in = big->data();
    const char *inEnd = big->data() + big->size();
    std::size_t written = 0;
    while (U_SUCCESS(e) && in < inEnd) {
      const char *chunkEnd = in + std::min<std::size_t>(kChunk, static_cast<std::size_t>(inEnd - in));
      char *out = outBuffer->data();
      ucnv_convertEx(targetConverter, sourceConverter, &out, out + outBuffer->size(), &in, chunkEnd, pivot,
                     &pivotSource, &pivotTarget, pivot + 1024, false, chunkEnd == inEnd, &e);
      written += static_cast<std::size_t>(out - outBuffer->data());
    }
    ucnv_close(sourceConverter);
    ucnv_close(targetConverter);
    benchmark::DoNotOptimize(written);
  });
  row(key, "iconv", std::to_string(big->size()) + " bytes in 64 KiB chunks");
  row(key, "icu", std::to_string(big->size()) + " bytes in 64 KiB chunks, ucnv_convertEx");
  goal(key, "iconv", 1.0);
  goal(key, "icu", 1.0);
}

} // namespace

void registerCharsetBenchmarks(lxuContext *ctx) {
  nlsEnv *env = ctx->environment;
  for (const SampleText &sample : kTexts) {
    const unsigned char *set = charsetNamed(env, sample.lxuSet);
    if (set == nullptr) {
      std::fprintf(stderr, "charsetBench: no character set %s; its runs are left out\n", sample.lxuSet);
      continue;
    }
    std::string utf8;
    while (utf8.size() < kTextBytes) utf8 += sample.sentence;
    auto text = std::make_shared<std::string>(
        std::strcmp(sample.iconvSet, "UTF-8") == 0 ? utf8 : iconvAll(sample.iconvSet, "UTF-8", utf8));
    if (text->empty()) continue;
    const std::string input = sample.input;
    const auto bytes = static_cast<std::int64_t>(text->size());

    // The UTF-16 of the text, which every side must give.
    auto units = std::make_shared<std::vector<std::uint16_t>>(text->size() + 8);
    units->resize(nlsTextToUtf16(units->data(), static_cast<std::uint32_t>(units->size()),
                                 reinterpret_cast<const unsigned char *>(text->data()), set,
                                 static_cast<std::uint32_t>(text->size()), 0, nullptr));
    auto unitOut = std::make_shared<std::vector<std::uint16_t>>(text->size() + 8);
    auto byteOut = std::make_shared<std::vector<unsigned char>>(units->size() * 4 + 16);

    UErrorCode status = U_ZERO_ERROR;
    UConverter *icu = ucnv_open(sample.icuSet, &status);
    if (U_FAILURE(status)) continue;
    auto *pair = new IconvPair{iconv_open("UTF-16LE", sample.iconvSet), iconv_open(sample.iconvSet, "UTF-16LE")};

    const std::string work = std::to_string(text->size()) + " bytes, " + std::to_string(units->size()) + " units";
    const std::string toKey = "toUtf16/" + input;
    add(toKey, "lxu", bytes, [set, text, unitOut] {
      benchmark::DoNotOptimize(nlsTextToUtf16(unitOut->data(), static_cast<std::uint32_t>(unitOut->size()),
                                              reinterpret_cast<const unsigned char *>(text->data()), set,
                                              static_cast<std::uint32_t>(text->size()), 0, nullptr));
    });
    add(toKey, "icu", bytes, [icu, text, unitOut] {
      UErrorCode e = U_ZERO_ERROR;
      benchmark::DoNotOptimize(ucnv_toUChars(icu, reinterpret_cast<UChar *>(unitOut->data()),
                                             static_cast<int32_t>(unitOut->size()), text->data(),
                                             static_cast<int32_t>(text->size()), &e));
    });
    add(toKey, "iconv", bytes, [pair, text, unitOut] {
      char *in = text->data();
      std::size_t inLeft = text->size();
      char *out = reinterpret_cast<char *>(unitOut->data());
      std::size_t outLeft = unitOut->size() * 2;
      iconv(pair->toUtf16, nullptr, nullptr, nullptr, nullptr);
      benchmark::DoNotOptimize(iconv(pair->toUtf16, &in, &inLeft, &out, &outLeft));
    });
    row(toKey, "icu", work + ", ucnv_toUChars");
    row(toKey, "iconv", work + ", iconv to UTF-16LE");
    goal(toKey, "icu", 1.0);
    goal(toKey, "iconv", 1.0);

    const std::string fromKey = "fromUtf16/" + input;
    add(fromKey, "lxu", bytes, [set, units, byteOut] {
      benchmark::DoNotOptimize(nlsUtf16ToText(byteOut->data(), set, static_cast<std::uint32_t>(byteOut->size()),
                                              units->data(), static_cast<std::uint32_t>(units->size()), 0, nullptr));
    });
    add(fromKey, "icu", bytes, [icu, units, byteOut] {
      UErrorCode e = U_ZERO_ERROR;
      benchmark::DoNotOptimize(ucnv_fromUChars(icu, reinterpret_cast<char *>(byteOut->data()),
                                               static_cast<int32_t>(byteOut->size()),
                                               reinterpret_cast<const UChar *>(units->data()),
                                               static_cast<int32_t>(units->size()), &e));
    });
    add(fromKey, "iconv", bytes, [pair, units, byteOut] {
      char *in = reinterpret_cast<char *>(units->data());
      std::size_t inLeft = units->size() * 2;
      char *out = reinterpret_cast<char *>(byteOut->data());
      std::size_t outLeft = byteOut->size();
      iconv(pair->fromUtf16, nullptr, nullptr, nullptr, nullptr);
      benchmark::DoNotOptimize(iconv(pair->fromUtf16, &in, &inLeft, &out, &outLeft));
    });
    row(fromKey, "icu", work + ", ucnv_fromUChars");
    row(fromKey, "iconv", work + ", iconv from UTF-16LE");
    goal(fromKey, "icu", 1.0);
    goal(fromKey, "iconv", 1.0);

    // One character at a time, in a context whose language has the set.
    const std::string language = std::string("AMERICAN_AMERICA.") + sample.lxuSet;
    lxuContext *setCtx = lxuGetCtx(nullptr, nullptr, language.c_str());
    if (setCtx != nullptr) {
      const std::string charKey = "getChar/" + input;
      add(charKey, "lxu", bytes, [setCtx, text] {
        const auto *p = reinterpret_cast<const unsigned char *>(text->data());
        const unsigned char *end = p + text->size();
        std::uint32_t sum = 0;
        while (p < end) {
          sum += lxu4GUb1AbstChar(setCtx, p);
          const std::uint32_t n = setCtx->environment->lastLength;
          p += n == 0 ? 1 : n;
        }
        benchmark::DoNotOptimize(sum);
      });
      add(charKey, "icu", bytes, [icu, text] {
        const char *p = text->data();
        const char *end = p + text->size();
        UErrorCode e = U_ZERO_ERROR;
        ucnv_resetToUnicode(icu);
        std::uint32_t sum = 0;
        while (p < end && U_SUCCESS(e)) sum += static_cast<std::uint32_t>(ucnv_getNextUChar(icu, &p, end, &e));
        benchmark::DoNotOptimize(sum);
      });
      row(charKey, "icu", work + ", one character a call (ucnv_getNextUChar)");
      goal(charKey, "icu", 1.0);
    }
  }

  // The tool's stream loop on 64 MiB texts in 64 KiB chunks, against iconv and
  // ICU (ucnv_convertEx) on the same chunks: UTF-8 Japanese to Shift_JIS, and
  // Shift_JIS and GB18030 (text without ASCII, where a chunk's last character is
  // found only by reading the characters before it) to UTF-8.
  const auto bigText = [](const char *iconvSet, const char *sentence) {
    std::string utf8;
    while (utf8.size() < 64 * 1024) utf8 += sentence;
    const std::string piece = std::strcmp(iconvSet, "UTF-8") == 0 ? utf8 : iconvAll(iconvSet, "UTF-8", utf8);
    auto big = std::make_shared<std::string>();
    if (piece.empty()) return big;
    big->reserve(kStreamBytes + piece.size());
    while (big->size() < kStreamBytes) big->append(piece);
    return big;
  };
  addStream(env, "stream/utf8-to-shift_jis-64MiB", "UTF-8 Japanese -> Shift_JIS", bigText("UTF-8", kTexts[1].sentence),
            {"UTF-8", "UTF-8", "UTF-8"}, {"SHIFT_JIS", "Shift_JIS", "SHIFT_JIS"});
  addStream(env, "stream/shift_jis-to-utf8-64MiB", "Shift_JIS -> UTF-8",
            bigText("SHIFT_JIS", "日本語の文章を変換します。カタカナとひらがな、漢字が混ざっています。"),
            {"SHIFT_JIS", "Shift_JIS", "SHIFT_JIS"}, {"UTF-8", "UTF-8", "UTF-8"});
  addStream(env, "stream/gb18030-to-utf8-64MiB", "GB18030 -> UTF-8",
            bigText("GB18030", "中文文本的转换测试，包括标点符号。"), {"GB18030", "GB18030", "GB18030"},
            {"UTF-8", "UTF-8", "UTF-8"});
}

} // namespace lxubench
