// tools/datac/readerTest.cpp: the built character data object read through the
// in-place readers lxu and the NLS core share (layout/charDataReader.h), for every
// code point, against the Unicode files: what the compiler writes is what the
// library reads, with supplementary characters keyed as the library keys them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "datac.h"
#include "layout/charDataReader.h"

namespace {

namespace cd = layout::chardata;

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

std::vector<std::uint16_t> units(const cd::Sequence &s) {
  std::vector<std::uint16_t> u;
  for (std::uint32_t i = 0; i < s.units; ++i) u.push_back(s.unit(i));
  return u;
}

std::vector<std::uint16_t> expectedUnits(const datac::UnicodeData &ucd, std::uint32_t cp, bool compatibility) {
  std::vector<std::uint16_t> u;
  for (std::uint32_t c : datac::fullDecomposition(ucd, cp, compatibility)) datac::appendUtf16(u, c);
  return u;
}

// Property values and case flags: the category and width class of every code
// point; 0 for surrogate code units.
TEST_F(ReaderTest, ValueTries) {
  unsigned faults = 0;
  for (std::uint32_t cp = 0; cp < layout::kCodePoints && faults < 20; ++cp) {
    const datac::CodePointData &d = ucd_->points[cp];
    const bool surrogate = layout::isSurrogate(cp);
    const std::uint32_t key = layout::packedKey(cp);
    const std::uint16_t property = cd::propertyValue(object(), key);
    const std::uint32_t category = surrogate ? 0 : static_cast<std::uint32_t>(d.category);
    const std::uint32_t width = surrogate ? 0 : d.widthClass;
    if (cd::categoryOf(property) != category || cd::widthClassOf(property) != width) {
      ADD_FAILURE() << datac::codePointName(cp) << ": property " << property << ", expected category " << category
                    << " width " << width;
      ++faults;
    }
    const std::uint16_t flags = cd::caseFlags(object(), key);
    const bool cased = d.category == cd::Category::Lu || d.category == cd::Category::Ll || d.category == cd::Category::Lt;
    const bool lower = d.category == cd::Category::Ll;
    if (((flags & cd::kCaseLinguisticLetter) != 0) != (cased && !surrogate) ||
        ((flags & cd::kCaseLowerLetter) != 0) != (lower && !surrogate)) {
      ADD_FAILURE() << datac::codePointName(cp) << ": case flags " << flags;
      ++faults;
    }
  }
}

// The pair tables through the shared search, keyed by the packed form.
TEST_F(ReaderTest, PairTables) {
  const cd::PairTable uppers = cd::pairTable(object(), cd::kUpperPairs);
  const cd::PairTable lowers = cd::pairTable(object(), cd::kLowerPairs);
  const cd::PairTable titles = cd::pairTable(object(), cd::kTitlePairs);
  const cd::PairTable classes = cd::pairTable(object(), cd::kCombiningPairs);
  const cd::PairTable numbers = cd::pairTable(object(), cd::kNumericPairs);
  unsigned faults = 0;
  for (std::uint32_t cp = 0; cp < layout::kCodePoints && faults < 20; ++cp) {
    const datac::CodePointData &d = ucd_->points[cp];
    const std::uint32_t key = layout::packedKey(cp);
    std::uint32_t upper = key, lower = key, title = key, ccc = 0, numeric = 0;
    (void)uppers.find(key, upper);
    (void)lowers.find(key, lower);
    (void)titles.find(key, title);
    (void)classes.find(key, ccc);
    const bool hasNumeric = numbers.find(key, numeric);
    const auto mapped = [&](std::uint32_t m) { return layout::packedKey(m != 0 ? m : cp); };
    if (upper != mapped(d.upper) || lower != mapped(d.lower) || title != mapped(d.title) || ccc != d.combiningClass ||
        hasNumeric != d.hasNumericValue || (hasNumeric && static_cast<std::int32_t>(numeric) != d.numericValue)) {
      ADD_FAILURE() << datac::codePointName(cp) << ": upper " << upper << " lower " << lower << " title " << title
                    << " class " << ccc << " numeric " << (hasNumeric ? std::to_string(numeric) : "none");
      ++faults;
    }
  }
}

// Both decompositions of every character through DecompositionArea::lookup, as
// lxu4Decomposition picks them: type 8 (canonical) and type 9 (compatibility).
TEST_F(ReaderTest, Decompositions) {
  const cd::DecompositionArea area(object());
  unsigned faults = 0;
  for (std::uint32_t cp = 0; cp < layout::kCodePoints && faults < 20; ++cp) {
    if (layout::isSurrogate(cp)) continue;
    const cd::Entry entry = area.lookup(layout::packedKey(cp));
    const std::vector<std::uint16_t> canonical = units(entry.canonical), compatibility = units(entry.compatibility);
    if (canonical != expectedUnits(*ucd_, cp, false) || compatibility != expectedUnits(*ucd_, cp, true)) {
      ADD_FAILURE() << datac::codePointName(cp) << ": entry " << area.entry(layout::packedKey(cp));
      ++faults;
    }
  }
}

// Decompositions the library's users rely on, spelled out: which kinds each
// character has, whichever region and entry form stores them.
TEST_F(ReaderTest, KnownDecompositions) {
  const cd::DecompositionArea area(object());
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
    const cd::Entry e = area.lookup(layout::packedKey(c.cp));
    // A canonical decomposition always comes with a compatibility one: the same
    // sequence ("canonical") or a different one ("both").
    EXPECT_FALSE(e.canonical.present() && !e.compatibility.present()) << datac::codePointName(c.cp);
    const std::string kind = e.none()                ? "none"
                             : e.compatibilityOnly() ? "compatibility"
                             : units(e.canonical) == units(e.compatibility) ? "canonical"
                                                                             : "both";
    EXPECT_EQ(kind, c.kind) << datac::codePointName(c.cp);
  }
}

} // namespace
