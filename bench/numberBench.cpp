// bench/numberBench.cpp: numeric-string conversion beside ICU's decimal format on
// the same values: lxuCnvIntToNumStr against unum_format and lxuCnvNumStrToInt
// against unum_parse (the int32 calls), plain (pattern "0") and with the
// language's grouping (pattern "#,##0" or the like, with the language's
// separator), over small, medium, large and negative values. One iteration
// converts each value of its set once.
#include <unicode/unum.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchRegistry.h"
#include "nls.h"

namespace lxubench {
namespace {

// The name ends the benchmark keys, and the number of values becomes the item count of an
// iteration, so a changed set changes both.
struct ValueSet {
  const char *name;
  std::vector<std::int32_t> values;
};

// Each set has 16 values. The ends of the int32 range are among them: 2147483647 in "large" and
// -2147483648 in "negative".
const ValueSet kValueSets[] = {
    {"small", {0, 1, 7, 9, 12, 42, 64, 99, 100, 255, 365, 512, 640, 800, 999, 3}},
    {"medium", {1234, 9999, 10000, 27182, 31415, 65535, 99999, 123456, 271828, 500000, 654321, 999999, 1000000,
                4096, 8191, 77777}},
    {"large", {2147483647, 1999999999, 1234567890, 987654321, 100000000, 314159265, 2000000000, 1073741824,
               2147483000, 1500000000, 123456789, 876543210, 999999999, 1000000000, 2100000000, 1610612736}},
    {"negative", {-1, -42, -999, -1234, -65536, -123456, -1000000, -9876543, -2147483648, -314159265, -7, -100,
                  -55555, -271828, -1999999999, -12}},
};

// The side of ICU: a decimal format of the pattern, with the separator given.
struct IcuFormat {
  // Owned by this object and closed in the destructor.
  UNumberFormat *format = nullptr;
  IcuFormat(const std::u16string &pattern, char16_t separator) {
    UErrorCode status = U_ZERO_ERROR;
    // The length -1 tells ICU that the pattern ends at its zero unit. The symbols come from "en",
    // whatever the language of the context, so a grouping separator of another language has to be
    // set afterwards.
    format = unum_open(UNUM_PATTERN_DECIMAL, reinterpret_cast<const UChar *>(pattern.c_str()), -1, "en", nullptr,
                       &status);
    if (separator != 0) {
      const UChar symbol[1] = {static_cast<UChar>(separator)};
      unum_setSymbol(format, UNUM_GROUPING_SEPARATOR_SYMBOL, symbol, 1, &status);
    }
    // One check covers both calls, because an ICU function that is handed a failed status returns
    // without doing anything.
    if (U_FAILURE(status)) {
      std::fprintf(stderr, "numberBench: unum_open: %s\n", u_errorName(status));
      std::abort();
    }
  }
  ~IcuFormat() { unum_close(format); }
  // A copy would close the same format a second time.
  IcuFormat(const IcuFormat &) = delete;
  IcuFormat &operator=(const IcuFormat &) = delete;
};

// Texts of a set of values, as lxu wrote them.
struct Texts {
  std::vector<std::u16string> texts;
};

} // namespace

// The benchmark closures keep ctx as a plain pointer, so it must stay valid until the last of them
// has run. It is also dereferenced here and must not be null.
void registerNumberBenchmarks(lxuContext *ctx) {
  lxuCodeUnit separator = 0;
  // A separator of zero selects the ungrouped pattern below.
  if (lxuGetTxtHnd(ctx, &separator, 1, NLS_ITEM_GROUP_SEPARATOR) == 0) separator = 0;
  // The first byte is read as a number, not as a digit character; it stays 0 if the call writes
  // nothing.
  char size[2] = {0, 0};
  (void)nlsGetLangInfo(ctx, NLS_ITEM_GROUP_SIZE, size, sizeof size, ctx->environment);
  const unsigned groupSize = static_cast<unsigned char>(size[0]);
  std::u16string groupedPattern = u"0";
  // With a group size of 3 this gives "#," + "##" + "0", that is "#,##0". The test for zero also
  // keeps groupSize - 1 from wrapping around.
  if (groupSize != 0 && separator != 0) groupedPattern = u"#," + std::u16string(groupSize - 1, u'#') + u"0";

  struct Mode {
    const char *name;
    std::uint32_t options;
    std::shared_ptr<IcuFormat> icu;
    const char *pattern;
  };
  const Mode modes[] = {
      {"plain", LXU_NUM_DECIMAL, std::make_shared<IcuFormat>(u"0", 0), "pattern 0"},
      {"grouped", LXU_NUM_DECIMAL | LXU_NUM_GROUP,
       std::make_shared<IcuFormat>(groupedPattern, static_cast<char16_t>(separator)),
       "the language's grouping pattern"},
  };

  for (const Mode &mode : modes) {
    for (const ValueSet &set : kValueSets) {
      // The closures share ownership of this copy, so they don't depend on the locals of this
      // function.
      const auto values = std::make_shared<std::vector<std::int32_t>>(set.values);
      const auto items = static_cast<std::int64_t>(values->size());
      // Gives keys such as "numformat/grouped-small".
      const std::string suffix = std::string(mode.name) + "-" + set.name;
      const std::uint32_t options = mode.options;
      const std::shared_ptr<IcuFormat> icu = mode.icu;

      const std::string format = "numformat/" + suffix;
      add(format, "lxu", items, [ctx, values, options] {
        lxuCodeUnit out[32];
        std::uint32_t total = 0;
        // The sum of the results is handed to DoNotOptimize, so the compiler can't drop the
        // conversions.
        for (std::int32_t v : *values) total += lxuCnvIntToNumStr(ctx, out, 32, v, 0, options);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(out);
      });
      add(format, "icu", items, [icu, values] {
        UChar out[32];
        std::int32_t total = 0;
        for (std::int32_t v : *values) {
          // Set anew for each value: a failure left in it would make ICU skip all the later ones.
          UErrorCode status = U_ZERO_ERROR;
          total += unum_format(icu->format, v, out, 32, nullptr, &status);
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(out);
      });
      row(format, "icu", std::to_string(items) + " " + set.name + " values written, unum_format (int32) with " +
                             mode.pattern);
      goal(format, "icu", 1.0);

      // The texts to read: what lxu writes, which ICU's format writes alike.
      const auto texts = std::make_shared<Texts>();
      // Runs once at registration, outside the timed closures.
      for (std::int32_t v : *values) {
        lxuCodeUnit out[32];
        const std::uint32_t n = lxuCnvIntToNumStr(ctx, out, 32, v, 0, options);
        // A count above 32 would reach past the buffer, so such a value gives an empty text.
        texts->texts.emplace_back(out, out + (n <= 32 ? n : 0));
      }
      const std::string parse = "numparse/" + suffix;
      add(parse, "lxu", items, [ctx, texts, options] {
        std::int32_t total = 0;
        for (const std::u16string &t : texts->texts) {
          std::int32_t v = 0;
          (void)lxuCnvNumStrToInt(ctx, &v, reinterpret_cast<const lxuCodeUnit *>(t.data()),
                                  static_cast<std::uint32_t>(t.size()), options);
          total += v;
        }
        benchmark::DoNotOptimize(total);
      });
      // Parses with the same format object that numformat writes with, over the same texts as the
      // lxu side.
      add(parse, "icu", items, [icu, texts] {
        std::int32_t total = 0;
        for (const std::u16string &t : texts->texts) {
          UErrorCode status = U_ZERO_ERROR;
          total += unum_parse(icu->format, reinterpret_cast<const UChar *>(t.data()),
                              static_cast<std::int32_t>(t.size()), nullptr, &status);
        }
        benchmark::DoNotOptimize(total);
      });
      row(parse, "icu",
          std::to_string(items) + " " + set.name + " values read, unum_parse (int32) with " + mode.pattern);
      goal(parse, "icu", 1.0);
    }
  }
}

} // namespace lxubench
