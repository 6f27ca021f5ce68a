// tests/nlscore/nlsLineBreakTest.cpp: nlsLineBreakClass and nlsSegmentClassOf for
// every code point, against LineBreak.txt read here and against ICU, both through
// the mapping of layout/breakData.h; surrogates, bad arguments; and a break data
// object file that loads only when it is well formed.
#include <unicode/uchar.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "layout/breakData.h"
#include "nlsFixture.h"

namespace nlstest {
namespace {

namespace bd = layout::breakdata;
constexpr std::uint32_t kAl = bd::numberOf("AL");

// The bytes of cp as nlsLineBreakClass takes them: one unit (2 bytes) or a pair (4).
struct Bytes {
  unsigned char b[4] = {};
  std::uint32_t length = 2;
  explicit Bytes(std::uint32_t cp) {
    if (cp < 0x10000) {
      b[0] = static_cast<unsigned char>(cp >> 8);
      b[1] = static_cast<unsigned char>(cp);
      return;
    }
    const std::uint32_t high = 0xD800 + ((cp - 0x10000) >> 10), low = 0xDC00 + (cp & 0x3FF);
    b[0] = static_cast<unsigned char>(high >> 8);
    b[1] = static_cast<unsigned char>(high);
    b[2] = static_cast<unsigned char>(low >> 8);
    b[3] = static_cast<unsigned char>(low);
    length = 4;
  }
  Bytes(std::uint32_t unit, std::uint32_t next) : length(4) {
    b[0] = static_cast<unsigned char>(unit >> 8);
    b[1] = static_cast<unsigned char>(unit);
    b[2] = static_cast<unsigned char>(next >> 8);
    b[3] = static_cast<unsigned char>(next);
  }
};

std::uint32_t lineClass(std::uint32_t cp) {
  const Bytes b(cp);
  return nlsLineBreakClass(nullptr, b.b, b.length);
}
std::uint32_t segmentClass(std::uint32_t cp) {
  const Bytes b(cp);
  return nlsSegmentClassOf(b.b, b.length);
}

// The number of a Line_Break value under the documented mapping, CM's for the SA
// characters that are marks.
std::uint32_t mappedNumber(const std::string &name, std::uint32_t cp) {
  const std::int8_t type = u_charType(static_cast<UChar32>(cp));
  if (name == "SA" && (type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK)) return bd::kCombiningMarkNumber;
  return bd::numberOf(name);
}

// LineBreak.txt, with the defaults its header states for code points it omits.
std::vector<std::string> readLineBreakFile() {
  std::vector<std::string> names(0x110000, "XX");
  const struct {
    std::uint32_t first, last;
    const char *name;
  } defaults[] = {{0x3400, 0x4DBF, "ID"},   {0x4E00, 0x9FFF, "ID"},   {0xF900, 0xFAFF, "ID"},
                  {0x20000, 0x2FFFD, "ID"}, {0x30000, 0x3FFFD, "ID"}, {0x1F000, 0x1FAFF, "ID"},
                  {0x1FC00, 0x1FFFD, "ID"}, {0x20A0, 0x20CF, "PR"}};
  for (const auto &d : defaults)
    for (std::uint32_t cp = d.first; cp <= d.last; ++cp) names[cp] = d.name;
  std::ifstream in(std::string(LXU_TEST_UNICODE_DIR) + "/LineBreak.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    const auto semicolon = line.find(';');
    if (semicolon == std::string::npos) continue;
    const std::string range = line.substr(0, semicolon);
    std::string value;
    std::istringstream(line.substr(semicolon + 1)) >> value;
    const auto dots = range.find("..");
    const auto first = static_cast<std::uint32_t>(std::stoul(range.substr(0, dots), nullptr, 16));
    const auto last =
        dots == std::string::npos ? first : static_cast<std::uint32_t>(std::stoul(range.substr(dots + 2), nullptr, 16));
    for (std::uint32_t cp = first; cp <= last; ++cp) names[cp] = value;
  }
  return names;
}

// Every code point, BMP ones as one unit and the others as a pair, against the
// file and against ICU's Line_Break (ICU 72 carries Unicode 15.0, as data/ does).
TEST(NlsLineBreak, EveryCodePointAgainstTheFileAndIcu) {
  const std::vector<std::string> names = readLineBreakFile();
  std::size_t fileMismatches = 0, icuMismatches = 0;
  for (std::uint32_t cp = 0; cp < 0x110000; ++cp) {
    const std::uint32_t got = lineClass(cp);
    const std::uint32_t fromFile = mappedNumber(names[cp], cp);
    const auto icuValue = u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_LINE_BREAK);
    const char *icuName = u_getPropertyValueName(UCHAR_LINE_BREAK, icuValue, U_SHORT_PROPERTY_NAME);
    const std::uint32_t fromIcu = mappedNumber(icuName == nullptr ? "XX" : icuName, cp);
    if (got != fromFile && ++fileMismatches <= 10)
      ADD_FAILURE() << std::hex << "U+" << cp << ": " << std::dec << got << ", the file gives " << names[cp];
    if (got != fromIcu && ++icuMismatches <= 10)
      ADD_FAILURE() << std::hex << "U+" << cp << ": " << std::dec << got << ", ICU gives " << icuName;
  }
  EXPECT_EQ(fileMismatches, 0u);
  EXPECT_EQ(icuMismatches, 0u);
}

// Every number the mapping uses is a class of the pair table, and the table's
// fixed points hold: space, hard breaks, the classes LB1 resolves.
TEST(NlsLineBreak, MappingFixedPoints) {
  for (const bd::ClassNumber &c : bd::kClassNumbers) EXPECT_LT(c.number, bd::kLineClasses) << c.name;
  const struct {
    std::uint32_t cp;
    std::uint32_t expected;
  } cases[] = {
      {0x0020, 9},  {0x000A, 2},  {0x000D, 1},  {0x000C, 0},  {0x0085, 0},  {0x2028, 0},   // SP LF CR BK NL BK
      {0x200B, 5},  {0x0028, 15}, {0x0029, 16}, {0x005D, 16}, {0x0021, 18}, {0x002C, 21},  // ZW OP CP CL EX IS
      {0x002F, 22}, {0x0022, 17}, {0x00A0, 7},  {0x2060, 7},  {0x200D, 7},  {0x0301, 3},   // SY QU GL WJ ZWJ CM
      {0x0031, 20}, {0x0061, 23}, {0x05D0, 23}, {0x4E00, 19}, {0x3041, 14}, {0x3005, 14},  // NU AL HL ID CJ NS
      {0x0E01, 23}, {0x0E31, 3},  {0x0024, 24}, {0x0025, 6},  {0x2024, 13}, {0x002D, 10},  // SA SA-mark PR PO IN HY
      {0x2014, 12}, {0x00B4, 11}, {0xAC00, 19}, {0x1100, 19}, {0x1F1E6, 19}, {0x20000, 19}, // B2 BB H2 JL RI ID
      {0xE0000, 23}, {0x10FFFF, 23},                                                         // XX unassigned
  };
  for (const auto &c : cases) EXPECT_EQ(lineClass(c.cp), c.expected) << std::hex << "U+" << c.cp;
}

// A lone surrogate has class SG, resolved to AL, and segment class other; a pair
// is one character only as high then low, and only with length 4.
TEST(NlsLineBreak, SurrogatesAndBadArguments) {
  for (std::uint32_t unit = 0xD800; unit <= 0xDFFF; ++unit) {
    const Bytes alone(unit);
    ASSERT_EQ(nlsLineBreakClass(nullptr, alone.b, 2), kAl) << std::hex << unit;
    ASSERT_EQ(nlsSegmentClassOf(alone.b, 2), std::uint32_t{NLS_SEGMENT_OTHER}) << std::hex << unit;
    const Bytes beforeLetter(unit, 'a'), lowFirst(unit, 0xDC00), highAfter(unit, 0xD800);
    ASSERT_EQ(nlsLineBreakClass(nullptr, beforeLetter.b, 4), kAl);
    if (unit >= 0xDC00) {
      ASSERT_EQ(nlsLineBreakClass(nullptr, lowFirst.b, 4), kAl) << "low then low is no pair";
    }
    ASSERT_EQ(nlsLineBreakClass(nullptr, highAfter.b, 4), kAl) << "a unit then a high surrogate is no pair";
  }
  // U+20000 (an ideograph) as a pair, and its high surrogate alone or cut short.
  const Bytes pair(0x20000);
  EXPECT_EQ(nlsLineBreakClass(nullptr, pair.b, 4), bd::numberOf("ID"));
  EXPECT_EQ(nlsSegmentClassOf(pair.b, 4), std::uint32_t{NLS_SEGMENT_IDEOGRAPH});
  EXPECT_EQ(nlsLineBreakClass(nullptr, pair.b, 2), kAl);
  EXPECT_EQ(nlsSegmentClassOf(pair.b, 2), std::uint32_t{NLS_SEGMENT_OTHER});
  // Length 4 with a BMP unit first: the class of that unit, the next one ignored.
  const Bytes spaceThenLetter(0x20, 'a');
  EXPECT_EQ(nlsLineBreakClass(nullptr, spaceThenLetter.b, 4), bd::kSpaceClass);
  // The object argument is not used; null bytes and other lengths give AL and other.
  const Bytes space(0x20);
  for (std::uint32_t length : {0u, 1u, 3u, 5u, 8u}) {
    EXPECT_EQ(nlsLineBreakClass(nullptr, space.b, length), kAl) << length;
    EXPECT_EQ(nlsSegmentClassOf(space.b, length), std::uint32_t{NLS_SEGMENT_OTHER}) << length;
  }
  EXPECT_EQ(nlsLineBreakClass(nullptr, nullptr, 2), kAl);
  EXPECT_EQ(nlsSegmentClassOf(nullptr, 2), std::uint32_t{NLS_SEGMENT_OTHER});
}

// The segment class of every code point against ICU: ideographs by their names
// (CJK UNIFIED IDEOGRAPH-, CJK COMPATIBILITY IDEOGRAPH-) and U+3005; kana by the
// letter names of hiragana, katakana, halfwidth katakana and hentaigana and the two
// prolonged sound marks; jamo and syllables by ICU's Line_Break JL JV JT H2 H3.
TEST(NlsLineBreak, SegmentClassOfEveryCodePoint) {
  const auto startsWith = [](const char *name, const char *prefix) {
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
  };
  std::size_t mismatches = 0;
  std::size_t counts[7] = {};
  for (std::uint32_t cp = 0; cp < 0x110000; ++cp) {
    char name[128] = "";
    UErrorCode status = U_ZERO_ERROR;
    u_charName(static_cast<UChar32>(cp), U_UNICODE_CHAR_NAME, name, sizeof name, &status);
    std::uint32_t expected = NLS_SEGMENT_OTHER;
    if (cp == 0x3005 || startsWith(name, "CJK UNIFIED IDEOGRAPH-") || startsWith(name, "CJK COMPATIBILITY IDEOGRAPH-"))
      expected = NLS_SEGMENT_IDEOGRAPH;
    else if (cp == 0x30FC || cp == 0xFF70 || startsWith(name, "HIRAGANA LETTER ") ||
             startsWith(name, "KATAKANA LETTER ") || startsWith(name, "HALFWIDTH KATAKANA LETTER ") ||
             startsWith(name, "HENTAIGANA LETTER "))
      expected = NLS_SEGMENT_KANA;
    switch (u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_LINE_BREAK)) {
      case U_LB_JL: expected = NLS_SEGMENT_LEADING_JAMO; break;
      case U_LB_JV: expected = NLS_SEGMENT_VOWEL_JAMO; break;
      case U_LB_JT: expected = NLS_SEGMENT_TRAILING_JAMO; break;
      case U_LB_H2:
      case U_LB_H3: expected = NLS_SEGMENT_HANGUL_SYLLABLE; break;
      default: break;
    }
    const std::uint32_t got = segmentClass(cp);
    if (got < 7) ++counts[got];
    if (got != expected && ++mismatches <= 10)
      ADD_FAILURE() << std::hex << "U+" << cp << " (" << name << "): " << got << ", expected " << expected;
  }
  EXPECT_EQ(mismatches, 0u);
  // The sizes of the classes, so that a change in the data or the rules shows.
  EXPECT_EQ(counts[NLS_SEGMENT_HANGUL_SYLLABLE], 11172u);
  EXPECT_EQ(counts[NLS_SEGMENT_LEADING_JAMO], 125u);
  EXPECT_EQ(counts[NLS_SEGMENT_VOWEL_JAMO], 95u);
  EXPECT_EQ(counts[NLS_SEGMENT_TRAILING_JAMO], 137u);
  EXPECT_GT(counts[NLS_SEGMENT_IDEOGRAPH], 97000u);
  EXPECT_GT(counts[NLS_SEGMENT_KANA], 300u);
}

// Many threads asking at once all get the same answers (the object is located
// once, under the core's load lock).
TEST(NlsLineBreak, ConcurrentCallers) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t, &wrong] {
      for (std::uint32_t cp = 0x3000; cp < 0x3100; ++cp)
        if (lineClass(cp) != lineClass(cp) || lineClass(0x20) != bd::kSpaceClass) ++wrong[t];
    });
  for (std::thread &t : threads) t.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << t;
}

// ---- The object read from a file ---------------------------------------------------------

using Image = std::vector<unsigned char>;

template <class T>
T get(const Image &image, std::uint32_t offset) {
  return layout::load<T>(image.data(), offset);
}
template <class T>
void put(Image &image, std::uint32_t offset, T value) {
  std::memcpy(image.data() + offset, &value, sizeof value);
}

struct Case {
  const char *name;
  std::function<void(Image &)> corrupt; // empty: a faithful copy
  const char *message;                  // expected in the refusal; null: the object loads
  bool reseal = true;                   // recompute the checksum after corrupting
};

const Case kCases[] = {
    {"FaithfulCopy", nullptr, nullptr},
    {"BadChecksum", [](Image &i) { i[bd::kStage2 + 5] ^= 1; }, "bad checksum", false},
    {"Truncated", [](Image &i) { i.resize(i.size() - 256); }, "the header gives"},
    {"ShorterThanTables", [](Image &i) { i.resize(bd::kStage2 - 2); }, "less than the"},
    {"BlockCountTooHigh",
     [](Image &i) { put<std::uint32_t>(i, bd::kBlockCount.at, get<std::uint32_t>(i, bd::kBlockCount.at) + 1); },
     "blocks do not make"},
    {"NoValues", [](Image &i) { put<std::uint16_t>(i, bd::kValueCount.at, 0); }, "0 values"},
    {"TooManyValues", [](Image &i) { put<std::uint16_t>(i, bd::kValueCount.at, 257); }, "257 values"},
    {"LineClassOutOfRange", [](Image &i) { put<std::uint16_t>(i, bd::kValues.at, bd::packValue(36, 0)); },
     "class out of range"},
    {"SegmentClassOutOfRange", [](Image &i) { put<std::uint16_t>(i, bd::kValues.offsetOf(1), bd::packValue(23, 7)); },
     "class out of range"},
    {"StageOneNamesAMissingBlock",
     [](Image &i) {
       const auto blocks = static_cast<std::uint16_t>(get<std::uint32_t>(i, bd::kBlockCount.at));
       put<std::uint16_t>(i, bd::kStage1.offsetOf(0x10FF), blocks);
     },
     "stage 1 entry 0x10FF"},
    {"StageTwoNamesAMissingValue",
     [](Image &i) { i[i.size() - 1] = static_cast<unsigned char>(get<std::uint16_t>(i, bd::kValueCount.at)); },
     "offset 0xFF: value"},
    {"WrongKind", [](Image &i) { put<std::uint16_t>(i, layout::kObjectKind.at, NLS_KIND_CHARSET); }, "object kind 2"},
};

class BreakObjectFile : public ObjectDirectoryTest<Case> {};

TEST_P(BreakObjectFile, LoadsOnlyWhenWellFormed) {
  const Case &c = GetParam();
  const std::uint32_t index = nlsCharsetIdToIndex(bd::kObjectId, nullptr, bd::kObjectKind, nullptr, 0);
  ASSERT_NE(index, 0u) << "the catalogue has a break data object";
  // Copies of every embedded object, the break data object broken as the case says.
  Image original;
  std::string breakName;
  for (std::uint32_t i = 1;; ++i) {
    std::uint32_t bytes = 0;
    const char *name = nullptr;
    const unsigned char *image = nlsTestEmbeddedObject(i, &bytes, &name);
    if (image == nullptr) break;
    Image copy(image, image + bytes);
    if (i == index) {
      original = copy;
      breakName = name;
      if (c.corrupt) {
        c.corrupt(copy);
        if (c.reseal && copy.size() >= bd::kStage2)
          put(copy, layout::kChecksum.at, layout::checksum(copy.data(), static_cast<std::uint32_t>(copy.size())));
        ASSERT_NE(copy, original) << "the corruption changed nothing";
      }
    }
    std::ofstream out(directory_ + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(copy.data()), static_cast<std::streamsize>(copy.size()));
    ASSERT_TRUE(out.good());
  }
  ASSERT_FALSE(original.empty());

  const std::uint32_t space = lineClass(0x20), ideograph = segmentClass(0x4E00);
  Environment env;
  ASSERT_TRUE(env.initialised());
  const int32_t loaded = nlsLoadObject(index, bd::kObjectKind, env.get());
  if (c.message == nullptr) {
    ASSERT_NE(loaded, 0) << nlsLastError();
    EXPECT_EQ(std::memcmp(env.object(index), original.data(), original.size()), 0);
    EXPECT_EQ(space, bd::kSpaceClass);
    EXPECT_EQ(ideograph, std::uint32_t{NLS_SEGMENT_IDEOGRAPH});
    return;
  }
  EXPECT_EQ(loaded, 0);
  const std::string why = nlsLastError();
  EXPECT_NE(why.find(c.message), std::string::npos) << why;
  EXPECT_NE(why.find(breakName), std::string::npos) << "the message names the file: " << why;
  // Refused: nothing is read from it, every character is a letter of segment other.
  EXPECT_EQ(space, kAl);
  EXPECT_EQ(ideograph, std::uint32_t{NLS_SEGMENT_OTHER});
  EXPECT_EQ(lineClass(0x20000), kAl);
}

INSTANTIATE_TEST_SUITE_P(Cases, BreakObjectFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
} // namespace nlstest
