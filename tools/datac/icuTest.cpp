// tools/datac/icuTest.cpp: the built character data object, read through lxu's
// readers, against ICU (the oracle only, same Unicode version) for every code point:
// category, listed widths, combining class, simple case mappings and both full
// decompositions. It proves the compiler's reading of the Unicode files.
#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <fstream>
#include <iterator>

#include "context/lxuCharData.h"
#include "datac.h"

namespace {

std::vector<unsigned char> loadObject() {
  std::ifstream in(DATAC_OBJECT_DIR "/charset-2000.nlo", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint16_t> sequence(const lxu::DecompositionArea &area, std::uint32_t poolIndex) {
  const lxu::DecompositionArea::Sequence s = area.sequence(static_cast<std::uint16_t>(poolIndex));
  std::vector<std::uint16_t> units;
  for (std::uint32_t i = 0; i < s.units; ++i) units.push_back(s.unit(i));
  return units;
}

std::vector<std::uint16_t> icuDecomposition(const icu::Normalizer2 *n, UChar32 c) {
  icu::UnicodeString d;
  if (!n->getDecomposition(c, d)) return {};
  return {d.getBuffer(), d.getBuffer() + d.length()};
}

TEST(DatacAgainstIcu, EveryCodePoint) {
  const std::vector<unsigned char> image = loadObject();
  ASSERT_FALSE(image.empty()) << "charset-2000.nlo not built";
  const unsigned char *object = image.data();
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
  const icu::Normalizer2 *nfkd = icu::Normalizer2::getNFKDInstance(status);
  ASSERT_TRUE(U_SUCCESS(status));
  const lxu::DecompositionArea area(object);
  const std::uint16_t split = area.regionSplit();

  unsigned faults = 0;
  const auto fault = [&](UChar32 c, const std::string &what) {
    if (++faults <= 20) ADD_FAILURE() << datac::codePointName(static_cast<std::uint32_t>(c)) << ": " << what;
  };
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue; // lone units are answered before any table lookup
    const std::uint32_t key = lxu::toKey(static_cast<std::uint32_t>(c));
    const std::uint16_t property = lxu::propertyValue(object, key);

    const char *icuCategory = u_getPropertyValueName(UCHAR_GENERAL_CATEGORY, u_charType(c), U_SHORT_PROPERTY_NAME);
    if ((property & 0x3F) != datac::categoryCode(icuCategory)) fault(c, std::string("category, ICU says ") + icuCategory);

    // Width class 0 means "not listed", where ICU applies the file's defaults.
    const unsigned width = (property >> 6) & 3;
    if (width != 0) {
      const auto eaw = static_cast<UEastAsianWidth>(u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH));
      const unsigned expected = eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH ? 2 : eaw == U_EA_AMBIGUOUS ? 3 : 1;
      if (width != expected) fault(c, "width class " + std::to_string(width));
    }

    const lxu::PairTable classes =
        lxu::boundedTable(object, nls::chardata::kCombiningStart, nls::chardata::kCombiningEnd);
    std::uint32_t ccc = 0;
    (void)lxu::pairSearch(classes.entries, classes.last, key, ccc);
    if (ccc != u_getCombiningClass(c)) fault(c, "combining class " + std::to_string(ccc));

    struct CaseTable {
      std::uint32_t offset, count;
      UChar32 (*icu)(UChar32);
    };
    namespace cd = nls::chardata;
    const CaseTable tables[] = {{cd::kUpperOffset, cd::kUpperCount, u_toupper},
                                {cd::kLowerOffset, cd::kLowerCount, u_tolower},
                                {cd::kTitleOffset, cd::kTitleCount, u_totitle}};
    for (const CaseTable &t : tables) {
      std::uint32_t mapped = key;
      (void)lxu::pairSearch(lxu::table(object, t.offset),
                            static_cast<std::int32_t>(cd::load<std::uint16_t>(object, t.count)) - 1, key, mapped);
      if (lxu::toCodePoint(mapped) != static_cast<std::uint32_t>(t.icu(c))) fault(c, "case mapping");
    }

    if (c >= 0xAC00 && c <= 0xD7A3) continue; // syllables go to the jamo operation
    const std::int16_t e = area.entry(key);
    std::vector<std::uint16_t> canonical, compatibility;
    if (e >= 0) {
      compatibility = sequence(area, static_cast<std::uint32_t>(e));
      if (static_cast<std::uint16_t>(e) >= split) canonical = compatibility;
    } else if (e <= -2) {
      compatibility = sequence(area, static_cast<std::uint32_t>(-e));
      canonical = sequence(area, static_cast<std::uint32_t>(-e + split));
    }
    if (canonical != icuDecomposition(nfd, c)) fault(c, "canonical decomposition");
    if (compatibility != icuDecomposition(nfkd, c)) fault(c, "compatibility decomposition");
  }
  EXPECT_EQ(faults, 0u);
}

} // namespace
