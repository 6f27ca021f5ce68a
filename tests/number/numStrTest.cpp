// tests/number/numStrTest.cpp: lxuCnvIntToNumStr and lxuCnvNumStrToInt. A table of
// written and read examples (signs, widths, hexadecimal case, the digits of other
// scripts, Roman numeral characters, ideographic numerals), the failures (a field
// that does not fit, a numeral that overflows part-way, out-of-range values,
// invalid text that leaves the result alone, the 32-bit limits on both signs),
// then in every language of data/languages.txt every value of -100000..100000
// and the powers of 2 and 10 with their neighbours written in each form and read
// back, the grouped decimals against ICU's decimal format with the language's own
// separator and group size, and every Roman numeral of both numeral records
// against ICU's roman formats, read back as letters and as Unicode Roman numeral
// characters. The group items are read from the language, never assumed.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include "support/testSupport.h"

namespace lxutest {
namespace {

constexpr std::uint32_t kDec = LXU_NUM_DECIMAL;
constexpr std::uint32_t kHex = LXU_NUM_HEX;
constexpr std::uint32_t kUpper = LXU_NUM_UPPER;
constexpr std::uint32_t kGroup = LXU_NUM_GROUP;
constexpr std::uint32_t kRoman = LXU_NUM_ROMAN;

// What a write gave: the text, or an error code with the units written before it.
struct Written {
  std::uint32_t result;
  std::u16string text; // the units written (the first min(result, capacity) for an error: see write)
};

// Writes value into a buffer of capacity units filled with 0xFFFF; text is every
// unit that changed from the start (so a failure that wrote nothing gives "").
Written write(lxuContext *ctx, std::int32_t value, std::uint32_t width, std::uint32_t options,
              std::uint32_t capacity = 40) {
  std::vector<lxuCodeUnit> buffer(capacity + 8, 0xFFFF);
  const std::uint32_t result = lxuCnvIntToNumStr(ctx, buffer.data(), capacity, value, width, options);
  std::u16string text;
  for (std::size_t i = 0; i < buffer.size() && buffer[i] != 0xFFFF; ++i) text += static_cast<char16_t>(buffer[i]);
  for (std::size_t i = capacity; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xFFFF) << "written past capacity";
  return {result, text};
}

// Reads text (length: its size, or the given length) with options; the value is
// kUntouched when the result was not stored.
constexpr std::int32_t kUntouched = 0x5A5A5A5A;
struct Read {
  std::uint32_t result;
  std::int32_t value;
};
Read read(lxuContext *ctx, const std::u16string &text, std::uint32_t options, std::uint32_t length = UINT32_MAX) {
  std::vector<lxuCodeUnit> units(text.begin(), text.end()); // exactly sized: a read past it shows under ASan
  std::int32_t value = kUntouched;
  const std::uint32_t n = length == UINT32_MAX ? static_cast<std::uint32_t>(units.size()) : length;
  const std::uint32_t result = lxuCnvNumStrToInt(ctx, &value, units.data(), n, options);
  return {result, value};
}

std::string show(const std::u16string &s) {
  std::string out;
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[12];
      std::snprintf(hex, sizeof hex, "<%04X>", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out;
}

// The language's group separator (item 45's first unit, 0 when none) and size
// (item 46's first byte).
struct Grouping {
  char16_t separator;
  unsigned size;
};
Grouping groupingOf(lxuContext *ctx) {
  lxuCodeUnit separator = 0;
  if (lxuGetTxtHnd(ctx, &separator, 1, NLS_ITEM_GROUP_SEPARATOR) == 0) separator = 0;
  char size[2] = {0, 0};
  (void)nlsGetLangInfo(ctx, NLS_ITEM_GROUP_SIZE, size, sizeof size, ctx->environment);
  return {static_cast<char16_t>(separator), static_cast<unsigned char>(size[0])};
}

// Reference text of value: digits of base from the right, a separator before
// every size-th digit (size 0: none), zeros up to width continuing the groups
// where a zero still fits after a separator, the sign first.
std::u16string reference(std::int64_t value, unsigned base, bool upper, Grouping g, unsigned width) {
  const bool negative = value < 0;
  std::uint64_t m = negative ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
  std::u16string reversed;
  unsigned inGroup = 0;
  auto put = [&](char16_t digit) {
    if (g.size != 0 && inGroup == g.size) {
      reversed += g.separator;
      inGroup = 0;
    }
    reversed += digit;
    ++inGroup;
  };
  do {
    const unsigned d = static_cast<unsigned>(m % base);
    put(static_cast<char16_t>(d < 10 ? u'0' + d : (upper ? u'A' : u'a') + d - 10));
    m /= base;
  } while (m != 0);
  const unsigned sign = negative ? 1 : 0;
  while (reversed.size() + sign < width) {
    if (g.size != 0 && inGroup == g.size && reversed.size() + sign + 2 > width) {
      reversed += u'0'; // no room for a zero after a separator
      ++inGroup;
      continue;
    }
    put(u'0');
  }
  if (negative) reversed += u'-';
  return std::u16string(reversed.rbegin(), reversed.rend());
}

// The first field of every language line of data/languages.txt.
std::vector<std::string> languageNames() {
  std::vector<std::string> names;
  std::ifstream in(std::string(LXU_TEST_DATA_DIR) + "/languages.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string name;
    if (words >> name) names.push_back(name);
  }
  return names;
}

// ---- Examples and failures -----------------------------------------------------

class NumStr : public ContextTest {};

TEST_F(NumStr, WritesTheExamples) {
  struct Case {
    std::int32_t value;
    std::uint32_t width, options, capacity;
    std::uint32_t result;
    std::u16string text;
  };
  const Case cases[] = {
      {0, 0, kDec, 40, 1, u"0"},
      {-5, 4, kDec, 40, 4, u"-005"},
      {255, 4, kHex | kUpper, 40, 4, u"00FF"},
      {255, 4, kHex, 40, 4, u"00ff"},
      {255, 0, kDec | kHex, 40, 3, u"255"}, // decimal wins
      {INT_MIN, 0, kDec, 40, 11, u"-2147483648"},
      {INT_MIN, 0, kHex, 40, 9, u"-80000000"},
      {INT_MAX, 0, kHex | kUpper, 40, 8, u"7FFFFFFF"},
      {-1, 12, kDec, 12, 12, u"-00000000001"},     // width equal to capacity
      {12345, 4, kDec, 40, LXU_NUM_NOFIT, u""},   // width below the length
      {12345, 0, kDec, 4, LXU_NUM_NOFIT, u""},    // length above the capacity
      {1, 5, kDec, 4, LXU_NUM_NOFIT, u""},        // width above the capacity
      {-5, 1, kDec, 40, LXU_NUM_NOFIT, u""},      // the sign counts
      {1994, 0, 0, 40, 7, u"mcmxciv"},            // record 1: lower case
      {1994, 0, kRoman, 40, 7, u"MCMXCIV"},       // record 0: upper case
      {3888, 0, kRoman, 40, 15, u"MMMDCCCLXXXVIII"},
      {4999, 0, 0, 40, 10, u"mmmmcmxcix"},
      {3888, 0, kRoman, 5, LXU_NUM_NOFIT, u"MMM"}, // DCCC overflows: MMM stays
      {3888, 0, kRoman, 3, LXU_NUM_NOFIT, u"MMM"}, // MMM just fits
      {4, 0, kRoman, 0, LXU_NUM_NOFIT, u""},
      {0, 0, kRoman, 40, LXU_NUM_RANGE, u""},
      {4000, 0, kRoman, 40, LXU_NUM_RANGE, u""},
      {5000, 0, 0, 40, LXU_NUM_RANGE, u""},
      {-1, 0, 0, 40, LXU_NUM_RANGE, u""},
      {11, 0, LXU_NUM_ROMAN_CHARS, 40, 1, u"\u217A"},
      {12, 0, LXU_NUM_ROMAN_CHARS | kRoman, 1, 1, u"\u217B"},
      {12, 0, LXU_NUM_ROMAN_CHARS, 0, LXU_NUM_NOFIT, u""}, // no room: written as letters, which fail
      {13, 0, LXU_NUM_ROMAN_CHARS, 40, 4, u"xiii"},
  };
  for (const Case &c : cases) {
    const Written w = write(ctx, c.value, c.width, c.options, c.capacity);
    EXPECT_EQ(w.result, c.result) << c.value << " width " << c.width << " options " << c.options;
    EXPECT_EQ(show(w.text), show(c.text)) << c.value << " width " << c.width << " options " << c.options;
  }
}

TEST_F(NumStr, ReadsTheExamples) {
  struct Case {
    std::u16string text;
    std::uint32_t options;
    std::uint32_t result;
    std::int32_t value;
    std::uint32_t length = UINT32_MAX;
  };
  const Case cases[] = {
      {u"-42", kDec, 0, -42},
      {u"+42", kDec, 0, 42},
      {u"7f", kHex, 0, 127},
      {u"7F", kHex | kDec, 0, 127}, // hexadecimal wins
      {u"7f", kDec, LXU_NUM_INVALID, kUntouched},
      {u"2147483647", kDec, 0, INT_MAX},
      {u"2147483648", kDec, LXU_NUM_RANGE, kUntouched},
      {u"-2147483648", kDec, 0, INT_MIN},
      {u"-2147483649", kDec, LXU_NUM_RANGE, kUntouched},
      {u"-80000000", kHex, 0, INT_MIN},
      {u"80000000", kHex, LXU_NUM_RANGE, kUntouched},
      {u"99999999999", kDec, LXU_NUM_RANGE, kUntouched},
      {u"\uFF11\uFF12", kDec, 0, 12},             // fullwidth digits
      {u"\u0661\u0662\u0663", kDec, 0, 123},      // Arabic-Indic digits
      {u"\u0967\u096A", kHex, 0, 0x14},           // Devanagari digits in base 16
      {u"12", 0, 0, 3},                           // no base: values add
      {u"\u2167", 0, 0, 8},                       // Roman numeral eight
      {u"\u2167\u2160\u2160", 0, 0, 10},
      {u"\u216F\u216D\u216F\u2169\u216D\u2160\u2164", 0, 0, 1994}, // M CM XC IV as characters
      {u"\u2179\u217C", kDec, 0, 40},             // small x l: a pair adds whatever the base
      {u"\u2183", 0, LXU_NUM_INVALID, kUntouched}, // reversed C: no value, no pair
      {u"MCMXCIV", kRoman, 0, 1994},
      {u"mmmmcmxcix", kRoman, 0, 4999},
      {u"IIII", kRoman, 0, 4},
      {u"MCMXCIV", 0, LXU_NUM_INVALID, kUntouched},
      {u"cM", kRoman, 0, 1100}, // a pair is of one case
      {u"CD", kHex | kRoman, 0, 0xCD},
      {u"\u4E8C\u5343\u4E09\u767E\u4E94\u5341\u516D", 0, 0, 2356},
      {u"\u5341\u4E8C", 0, 0, 12},
      {u"\u4E00\u5104\u4E8C\u5343\u4E07", 0, 0, 120000000},
      {u"\u4E8C\u5341\u4E09", kDec, 0, 23},
      {u"\u4E8C\u4E09", 0, 0, 23},  // ideographic digits multiply by ten in any base
      {u"\u4E07", 0, 0, 10000},     // a multiplier alone counts once
      {u"\u842C\u8CAE\u4EDF", 0, 0, 12000}, // financial forms
      {u"\u5341\u5341", 0, LXU_NUM_INVALID, kUntouched},
      {u"\u4E07\u5104", 0, LXU_NUM_INVALID, kUntouched}, // a hundred million after ten thousand
      {u"\u4E8C\u5341\u4E00\u5104", 0, 0, 2100000000},
      {u"\u4E8C\u5341\u4E8C\u5104", 0, LXU_NUM_RANGE, kUntouched}, // 22 hundred million
      {u"-\u4E8C\u5341\u4E8C\u5104", 0, LXU_NUM_RANGE, kUntouched},
      {u"", kDec, 0, 0},
      {u"-", kDec, 0, 0},
      {u"+", kDec, 0, 0},
      {u"-0", kDec, 0, 0},
      {u"12x", kDec, LXU_NUM_INVALID, kUntouched},
      {u" 12", kDec, LXU_NUM_INVALID, kUntouched},
      {u"123", kDec, 0, 12, 2},               // length ends it
      {u"-12", kDec, 0, -1, 2},               // the sign is one of the length units
      {u"12\u00003", kDec, 0, 12},            // a zero unit ends it
      {u"12", kDec, 0, 0, 0},
      {u"\u216F\u2181", kRoman, 0, 4000, 2},  // M before five thousand
      {u"\u216F\u2181", kRoman, 0, 1000, 1},  // the pair needs its second unit inside length
      {u"\u2160", 0, 0, 1},
  };
  for (const Case &c : cases) {
    const Read r = read(ctx, c.text, c.options, c.length);
    EXPECT_EQ(r.result, c.result) << show(c.text) << " options " << c.options;
    EXPECT_EQ(r.value, c.value) << show(c.text) << " options " << c.options;
  }
}

// Every unit of the text is read exactly once and nothing after length: a
// separator is skipped only when it follows a character inside the text.
TEST_F(NumStr, SkipsOneSeparatorAfterACharacter) {
  const Grouping g = groupingOf(ctx);
  if (g.separator == 0 || (g.separator >= u'0' && g.separator <= u'9')) {
    GTEST_SKIP() << "the language has no group separator";
  }
  const std::u16string sep(1, g.separator);
  EXPECT_EQ(read(ctx, u"1" + sep + u"234" + sep + u"567", kDec | kGroup).value, 1234567);
  EXPECT_EQ(read(ctx, u"1" + sep + sep + u"2", kDec | kGroup).result, LXU_NUM_INVALID);
  EXPECT_EQ(read(ctx, sep + u"1", kDec | kGroup).result, LXU_NUM_INVALID);
  EXPECT_EQ(read(ctx, u"12" + sep, kDec | kGroup).value, 12);
  EXPECT_EQ(read(ctx, u"1" + sep + u"2", kDec).result, LXU_NUM_INVALID);
}

// The worked grouping examples, in whichever language has ',' every 3 digits.
TEST(NumStrLanguages, GroupsInThreesWithCommas) {
  for (const std::string &name : languageNames()) {
    lxuContext *ctx = lxuGetCtx(nullptr, nullptr, name.c_str());
    ASSERT_NE(ctx, nullptr) << name;
    const Grouping g = groupingOf(ctx);
    if (g.separator == u',' && g.size == 3) {
      EXPECT_EQ(show(write(ctx, 1234567, 0, kDec | kGroup).text), "1,234,567") << name;
      EXPECT_EQ(write(ctx, 1234567, 0, kDec | kGroup).result, 9u) << name;
      EXPECT_EQ(show(write(ctx, 1234567, 11, kDec | kGroup).text), "001,234,567") << name;
      EXPECT_EQ(show(write(ctx, 1234567, 12, kDec | kGroup).text), "0001,234,567") << name;
      EXPECT_EQ(show(write(ctx, -1234567, 13, kDec | kGroup).text), "-0001,234,567") << name;
      EXPECT_EQ(show(write(ctx, 1234567, 13, kDec | kGroup).text), "0,001,234,567") << name;
      EXPECT_EQ(show(write(ctx, INT_MIN, 0, kHex | kGroup).text), "-80,000,000") << name;
      EXPECT_EQ(write(ctx, 1234567, 8, kDec | kGroup).result, LXU_NUM_NOFIT) << name;
    }
    EXPECT_EQ(lxuFreCtx(nullptr, ctx), 1);
  }
}

// ---- Round trips in every language ---------------------------------------------------

// -100000..100000, the powers of 2 and 10 with their neighbours, both extremes.
const std::vector<std::int32_t> &testValues() {
  static const std::vector<std::int32_t> values = [] {
    std::vector<std::int32_t> v;
    for (std::int32_t i = -100000; i <= 100000; ++i) v.push_back(i);
    auto around = [&](std::int64_t x) {
      for (std::int64_t y : {x - 1, x, x + 1, -x - 1, -x, -x + 1}) {
        if (y >= INT_MIN && y <= INT_MAX && (y < -100000 || y > 100000)) v.push_back(static_cast<std::int32_t>(y));
      }
    };
    for (int k = 0; k <= 31; ++k) around(std::int64_t{1} << k);
    for (std::int64_t p = 10; p <= 10000000000; p *= 10) around(p);
    v.push_back(INT_MIN);
    v.push_back(INT_MAX);
    return v;
  }();
  return values;
}

class NumStrLanguage : public ::testing::TestWithParam<std::string> {
protected:
  void SetUp() override {
    ctx_ = lxuGetCtx(nullptr, nullptr, GetParam().c_str());
    ASSERT_NE(ctx_, nullptr) << GetParam();
    grouping_ = groupingOf(ctx_);
  }
  void TearDown() override {
    if (ctx_ != nullptr) {
      EXPECT_EQ(lxuFreCtx(nullptr, ctx_), 1);
    }
  }
  lxuContext *ctx_ = nullptr;
  Grouping grouping_{0, 0};
};

// A form of the text: options and width.
struct Form {
  std::uint32_t options;
  std::uint32_t width;
};

// Writes every test value in each form into a buffer exactly its size, compares
// it with the reference text and reads it back. A grouped form reads back only
// when its separator is no digit of its base (nor 0, which would end the text).
::testing::AssertionResult everyFormReadsBack(lxuContext *ctx, const std::string &name,
                                             std::initializer_list<Form> forms) {
  const Grouping grouping = groupingOf(ctx);
  const Grouping none{0, 0};
  const char16_t sep = grouping.separator;
  Mismatches bad("numeric strings of " + name);
  std::vector<lxuCodeUnit> buffer(24);
  for (const Form &f : forms) {
    const bool grouped = (f.options & kGroup) != 0;
    const unsigned base = (f.options & kDec) != 0 ? 10 : 16;
    const bool upper = (f.options & kUpper) != 0;
    const bool sepIsDigit = (sep >= u'0' && sep <= u'9') ||
                            (base == 16 && ((sep >= u'a' && sep <= u'f') || (sep >= u'A' && sep <= u'F')));
    const bool readsBack = !grouped || grouping.size == 0 || (sep != 0 && !sepIsDigit);
    for (std::int32_t value : testValues()) {
      const std::u16string expected = reference(value, base, upper, grouped ? grouping : none, f.width);
      const auto size = static_cast<std::uint32_t>(expected.size());
      const std::uint32_t n = lxuCnvIntToNumStr(ctx, buffer.data(), size, value, f.width, f.options);
      const std::u16string got(buffer.begin(), buffer.begin() + (n <= size ? n : 0));
      if (n != size || got != expected) {
        bad.add(std::to_string(value) + " options " + std::to_string(f.options) + ": " + show(got) + " (" +
                std::to_string(n) + "), expected " + show(expected));
        continue;
      }
      if (!readsBack) continue;
      std::int32_t back = kUntouched;
      const std::uint32_t r = lxuCnvNumStrToInt(ctx, &back, buffer.data(), n, f.options & ~kUpper);
      if (r != 0 || back != value)
        bad.add(show(got) + " read back " + std::to_string(back) + " result " + std::to_string(r));
    }
  }
  return bad.none();
}

// The plain forms do not read the language.
TEST_F(NumStr, EveryPlainFormReadsBack) {
  EXPECT_TRUE(everyFormReadsBack(ctx, kByteLanguage, {{kDec, 0}, {kHex, 0}, {kHex | kUpper, 0}, {kDec, 12},
                                                      {kHex | kUpper, 10}}));
}

TEST_P(NumStrLanguage, EveryGroupedFormReadsBack) {
  EXPECT_TRUE(
      everyFormReadsBack(ctx_, GetParam(), {{kDec | kGroup, 0}, {kHex | kUpper | kGroup, 0}, {kDec | kGroup, 16}}));
}

// ICU's decimal format with the language's separator and group size writes the
// same grouped decimals.
TEST_P(NumStrLanguage, GroupedDecimalsMatchIcu) {
  const char16_t sep = grouping_.separator;
  if (grouping_.size != 0 && sep == 0) GTEST_SKIP() << "a group size without a separator";
  std::u16string pattern = u"0";
  if (grouping_.size != 0) pattern = u"#," + std::u16string(grouping_.size - 1, u'#') + u"0";
  UErrorCode status = U_ZERO_ERROR;
  UNumberFormat *icu = unum_open(UNUM_PATTERN_DECIMAL, reinterpret_cast<const UChar *>(pattern.c_str()), -1, "en",
                                 nullptr, &status);
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  if (grouping_.size != 0) {
    const UChar symbol[1] = {static_cast<UChar>(sep)};
    unum_setSymbol(icu, UNUM_GROUPING_SEPARATOR_SYMBOL, symbol, 1, &status);
    unum_setSymbol(icu, UNUM_MONETARY_GROUPING_SEPARATOR_SYMBOL, symbol, 1, &status);
  }
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);

  Mismatches bad("grouped decimals of " + GetParam() + " against ICU");
  lxuCodeUnit ours[24];
  UChar theirs[32];
  for (std::int32_t value : testValues()) {
    status = U_ZERO_ERROR;
    const std::int32_t m = unum_format(icu, value, theirs, 32, nullptr, &status);
    const std::uint32_t n = lxuCnvIntToNumStr(ctx_, ours, 24, value, 0, kDec | kGroup);
    const std::u16string a(ours, ours + (n <= 24 ? n : 0));
    const std::u16string b(reinterpret_cast<const char16_t *>(theirs), U_SUCCESS(status) ? m : 0);
    if (a != b) bad.add(std::to_string(value) + ": " + show(a) + ", ICU " + show(b));
  }
  unum_close(icu);
  EXPECT_TRUE(bad.none());
}

// Every value of each numeral record's range: ICU's roman (upper case) and
// romanlow formats write the same letters, which read back with LXU_NUM_ROMAN,
// and as Unicode Roman numeral characters with no base option.
TEST_P(NumStrLanguage, RomanNumeralsMatchIcuAndReadBack) {
  struct Record {
    std::uint32_t options;
    const char *locale;
    const char16_t *letters;    // I V X L C D M in the record's case
    const char16_t *characters; // the Roman numeral characters for them
  };
  const Record records[] = {
      {kRoman, "en@numbers=roman", u"IVXLCDM", u"\u2160\u2164\u2169\u216C\u216D\u216E\u216F"},
      {0, "en@numbers=romanlow", u"ivxlcdm", u"\u2170\u2174\u2179\u217C\u217D\u217E\u217F"},
  };
  for (std::size_t k = 0; k < 2; ++k) {
    const Record &rec = records[k];
    const nlsNumeralRecord &table = nlsNumeralWriteIndex[k];
    EXPECT_EQ(table.minimum, 1);
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat *icu = unum_open(UNUM_DEFAULT, nullptr, 0, rec.locale, nullptr, &status);
    ASSERT_TRUE(U_SUCCESS(status)) << rec.locale << ": " << u_errorName(status);
    Mismatches bad(std::string("Roman numerals of ") + rec.locale + " in " + GetParam());
    lxuCodeUnit ours[24];
    UChar theirs[32];
    const std::u16string letters = rec.letters;
    for (std::int32_t value = table.minimum; value <= table.maximum; ++value) {
      status = U_ZERO_ERROR;
      const std::int32_t m = unum_format(icu, value, theirs, 32, nullptr, &status);
      const std::uint32_t n = lxuCnvIntToNumStr(ctx_, ours, 24, value, 0, rec.options);
      const std::u16string a(ours, ours + (n <= 24 ? n : 0));
      const std::u16string b(reinterpret_cast<const char16_t *>(theirs), U_SUCCESS(status) ? m : 0);
      if (a != b) bad.add(std::to_string(value) + ": " + show(a) + ", ICU " + show(b));
      std::int32_t back = kUntouched;
      std::uint32_t r = lxuCnvNumStrToInt(ctx_, &back, ours, n, kRoman);
      if (r != 0 || back != value) bad.add(show(a) + " as letters read " + std::to_string(back));
      std::u16string chars = a;
      for (char16_t &c : chars) c = rec.characters[letters.find(c)];
      back = kUntouched;
      r = lxuCnvNumStrToInt(ctx_, &back, reinterpret_cast<const lxuCodeUnit *>(chars.data()),
                            static_cast<std::uint32_t>(chars.size()), 0);
      if (r != 0 || back != value) bad.add(show(chars) + " as characters read " + std::to_string(back));
    }
    // Past the upper-case record ICU writes the thousands with U+2181 and up,
    // which read back as characters too.
    for (std::int32_t value = table.maximum + 1; k == 0 && value < 10000; ++value) {
      status = U_ZERO_ERROR;
      const std::int32_t m = unum_format(icu, value, theirs, 32, nullptr, &status);
      std::u16string chars(reinterpret_cast<const char16_t *>(theirs), U_SUCCESS(status) ? m : 0);
      for (char16_t &c : chars) {
        const std::size_t i = letters.find(c);
        if (i != std::u16string::npos) c = rec.characters[i];
      }
      std::int32_t back = kUntouched;
      const std::uint32_t r = lxuCnvNumStrToInt(ctx_, &back, reinterpret_cast<const lxuCodeUnit *>(chars.data()),
                                                static_cast<std::uint32_t>(chars.size()), 0);
      if (r != 0 || back != value) bad.add(show(chars) + " (ICU) as characters read " + std::to_string(back));
    }
    EXPECT_EQ(write(ctx_, table.maximum + 1, 0, rec.options).result, LXU_NUM_RANGE);
    EXPECT_EQ(write(ctx_, table.minimum - 1, 0, rec.options).result, LXU_NUM_RANGE);
    unum_close(icu);
    EXPECT_TRUE(bad.none());
  }
}

std::string testName(const ::testing::TestParamInfo<std::string> &info) {
  std::string name;
  for (char c : info.param) name += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, NumStrLanguage, ::testing::ValuesIn(languageNames()), testName);

} // namespace
} // namespace lxutest
