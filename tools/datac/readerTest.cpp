// tools/datac/readerTest.cpp: the built character data object read through lxu's
// own in-place readers (context/lxuCharData.h), for every code point, against the
// Unicode files: what the compiler writes is what the library reads, with
// supplementary characters keyed as the library keys them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "context/lxuCharData.h"
#include "datac.h"

namespace {

class ReaderTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ucd_ = new datac::UnicodeData(datac::readUnicodeData(DATAC_DATA_DIR));
    std::ifstream in(DATAC_OBJECT_DIR "/charset-2000.nlo", std::ios::binary);
    ASSERT_TRUE(in) << "charset-2000.nlo not built";
    image_ = new std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void TearDownTestSuite() {
    delete ucd_;
    delete image_;
  }
  static const unsigned char *object() { return image_->data(); }

  static datac::UnicodeData *ucd_;
  static std::vector<unsigned char> *image_;
};
datac::UnicodeData *ReaderTest::ucd_ = nullptr;
std::vector<unsigned char> *ReaderTest::image_ = nullptr;

bool surrogate(std::uint32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// Property values and case flags: the category and width class of every code
// point; 0 for surrogate code units.
TEST_F(ReaderTest, ValueTries) {
  unsigned faults = 0;
  for (std::uint32_t cp = 0; cp < datac::kCodePoints && faults < 20; ++cp) {
    const datac::CodePointData &d = ucd_->points[cp];
    const std::uint32_t key = lxu::toKey(cp);
    const std::uint16_t property = lxu::propertyValue(object(), key);
    const std::uint16_t expected = surrogate(cp) ? 0 : static_cast<std::uint16_t>(d.category | d.widthClass << 6);
    if (property != expected) {
      ADD_FAILURE() << datac::codePointName(cp) << ": property " << property << ", expected " << expected;
      ++faults;
    }
    const std::uint16_t flags = lxu::caseFlags(object(), key);
    const bool cased = d.category == 14 || d.category == 15 || d.category == 16;
    if (((flags & 0x800) != 0) != (cased && !surrogate(cp)) || ((flags & 0x8) != 0) != (d.category == 15 && !surrogate(cp))) {
      ADD_FAILURE() << datac::codePointName(cp) << ": case flags " << flags;
      ++faults;
    }
  }
}

// The pair tables through the runtime's search, keyed by the packed form.
TEST_F(ReaderTest, PairTables) {
  namespace cd = nls::chardata;
  const auto search = [&](std::uint32_t offsetField, std::uint32_t countField, std::uint32_t key, std::uint32_t &value) {
    const std::int32_t last = static_cast<std::int32_t>(cd::load<std::uint16_t>(object(), countField)) - 1;
    return lxu::pairSearch(lxu::table(object(), offsetField), last, key, value);
  };
  const lxu::PairTable classes = lxu::boundedTable(object(), cd::kCombiningStart, cd::kCombiningEnd);
  const lxu::PairTable numbers = lxu::boundedTable(object(), cd::kNumericStart, cd::kNumericEnd);
  unsigned faults = 0;
  for (std::uint32_t cp = 0; cp < datac::kCodePoints && faults < 20; ++cp) {
    const datac::CodePointData &d = ucd_->points[cp];
    const std::uint32_t key = lxu::toKey(cp);
    std::uint32_t upper = key, lower = key, title = key, ccc = 0, numeric = 0;
    (void)search(cd::kUpperOffset, cd::kUpperCount, key, upper);
    (void)search(cd::kLowerOffset, cd::kLowerCount, key, lower);
    (void)search(cd::kTitleOffset, cd::kTitleCount, key, title);
    (void)lxu::pairSearch(classes.entries, classes.last, key, ccc);
    const bool hasNumeric = lxu::pairSearch(numbers.entries, numbers.last, key, numeric);
    const auto mapped = [&](std::uint32_t m) { return lxu::toKey(m != 0 ? m : cp); };
    if (upper != mapped(d.upper) || lower != mapped(d.lower) || title != mapped(d.title) || ccc != d.combiningClass ||
        hasNumeric != d.hasNumericValue || (hasNumeric && static_cast<std::int32_t>(numeric) != d.numericValue)) {
      ADD_FAILURE() << datac::codePointName(cp) << ": upper " << upper << " lower " << lower << " title " << title
                    << " class " << ccc << " numeric " << (hasNumeric ? std::to_string(numeric) : "none");
      ++faults;
    }
  }
}

// Decomposition entries and sequences through DecompositionArea, as
// lxu4Decomposition picks them: type 8 (canonical) and type 9 (compatibility).
TEST_F(ReaderTest, Decompositions) {
  const lxu::DecompositionArea area(object());
  const std::uint16_t split = area.regionSplit();
  const auto units = [&](std::uint32_t poolIndex) {
    const lxu::DecompositionArea::Sequence s = area.sequence(static_cast<std::uint16_t>(poolIndex));
    std::vector<std::uint16_t> u;
    for (std::uint32_t i = 0; i < s.units; ++i) u.push_back(s.unit(i));
    return u;
  };
  unsigned faults = 0;
  for (std::uint32_t cp = 0; cp < datac::kCodePoints && faults < 20; ++cp) {
    if (surrogate(cp)) continue;
    const std::int16_t e = area.entry(lxu::toKey(cp));
    std::vector<std::uint16_t> canonical, compatibility;
    if (e >= 0) {
      compatibility = units(static_cast<std::uint32_t>(e));
      if (static_cast<std::uint16_t>(e) >= split) canonical = compatibility;
    } else if (e <= -2) {
      compatibility = units(static_cast<std::uint32_t>(-e));
      canonical = units(static_cast<std::uint32_t>(-e + split));
    }
    std::vector<std::uint16_t> expectedCanonical, expectedCompatibility;
    for (std::uint32_t c : datac::fullDecomposition(*ucd_, cp, false)) datac::appendUtf16(expectedCanonical, c);
    for (std::uint32_t c : datac::fullDecomposition(*ucd_, cp, true)) datac::appendUtf16(expectedCompatibility, c);
    if (canonical != expectedCanonical || compatibility != expectedCompatibility) {
      ADD_FAILURE() << datac::codePointName(cp) << ": entry " << e;
      ++faults;
    }
  }
}

// Decompositions the library's users rely on, spelled out.
TEST_F(ReaderTest, KnownDecompositions) {
  const lxu::DecompositionArea area(object());
  const std::uint16_t split = area.regionSplit();
  struct Case {
    std::uint32_t cp;
    const char *kind; // "none", "compatibility", "canonical", "both"
  };
  const Case cases[] = {
      {0x00E9, "canonical"},     {0xFB01, "compatibility"}, {0x1E9B, "both"},       {0x2000, "both"},
      {0x0041, "none"},          {0xAC00, "none"},          {0x1D15E, "canonical"}, {0x1D400, "compatibility"},
      {0x2F800, "canonical"},    {0x10000, "none"},         {0x10FFFF, "none"},
  };
  for (const Case &c : cases) {
    const std::int16_t e = area.entry(lxu::toKey(c.cp));
    const std::string kind = e == -1 ? "none" : e <= -2 ? "both" : static_cast<std::uint16_t>(e) < split ? "compatibility"
                                                                                                        : "canonical";
    EXPECT_EQ(kind, c.kind) << datac::codePointName(c.cp);
  }
}

} // namespace
