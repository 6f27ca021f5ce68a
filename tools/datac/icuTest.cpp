// tools/datac/icuTest.cpp: the built character data object, read through the
// shared in-place readers (layout/charDataReader.h), against ICU (the oracle only,
// same Unicode version) for every code point: category, listed widths, combining
// class, simple case mappings and both full decompositions. It proves the
// compiler's reading of the Unicode files.
#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <fstream>
#include <iterator>

#include "datac.h"
#include "layout/charDataReader.h"

namespace {

namespace cd = layout::chardata;

std::vector<unsigned char> loadObject() {
  std::ifstream in(DATAC_OBJECT_DIR "/charset-2000.nlo", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint16_t> units(const cd::Sequence &s) {
  std::vector<std::uint16_t> u;
  for (std::uint32_t i = 0; i < s.units; ++i) u.push_back(s.unit(i));
  return u;
}

std::vector<std::uint16_t> icuDecomposition(const icu::Normalizer2 *n, UChar32 c) {
  icu::UnicodeString d;
  if (!n->getDecomposition(c, d)) return {};
  return {d.getBuffer(), d.getBuffer() + d.length()};
}

// The code point of a table value: a BMP value as it is, a packed pair unpacked.
std::uint32_t codePointOf(std::uint32_t value) {
  return layout::isPacked(value) ? layout::packedToCodePoint(value) : value;
}

TEST(DatacAgainstIcu, EveryCodePoint) {
  const std::vector<unsigned char> image = loadObject();
  ASSERT_FALSE(image.empty()) << "charset-2000.nlo not built";
  const unsigned char *object = image.data();
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
  const icu::Normalizer2 *nfkd = icu::Normalizer2::getNFKDInstance(status);
  ASSERT_TRUE(U_SUCCESS(status));
  const cd::DecompositionArea area(object);
  const cd::PairTable classes = cd::pairTable(object, cd::kCombiningPairs);
  struct CaseTable {
    cd::PairTable pairs;
    UChar32 (*icu)(UChar32);
  };
  const CaseTable caseTables[] = {{cd::pairTable(object, cd::kUpperPairs), u_toupper},
                                  {cd::pairTable(object, cd::kLowerPairs), u_tolower},
                                  {cd::pairTable(object, cd::kTitlePairs), u_totitle}};

  unsigned faults = 0;
  const auto fault = [&](UChar32 c, const std::string &what) {
    if (++faults <= 20) ADD_FAILURE() << datac::codePointName(static_cast<std::uint32_t>(c)) << ": " << what;
  };
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    const auto cp = static_cast<std::uint32_t>(c);
    if (layout::isSurrogate(cp)) continue; // lone units are answered before any table lookup
    const std::uint32_t key = layout::packedKey(cp);
    const std::uint16_t property = cd::propertyValue(object, key);

    const char *icuCategory = u_getPropertyValueName(UCHAR_GENERAL_CATEGORY, u_charType(c), U_SHORT_PROPERTY_NAME);
    if (cd::categoryOf(property) != static_cast<std::uint32_t>(datac::categoryCode(icuCategory)))
      fault(c, std::string("category, ICU says ") + icuCategory);

    // Width class kWidthUnspecified means "not listed", where ICU applies the file's defaults.
    const std::uint32_t width = cd::widthClassOf(property);
    if (width != cd::kWidthUnspecified) {
      const auto eaw = static_cast<UEastAsianWidth>(u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH));
      const std::uint32_t expected = eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH ? cd::kWidthWide
                                     : eaw == U_EA_AMBIGUOUS                    ? cd::kWidthAmbiguous
                                                                                : cd::kWidthNarrow;
      if (width != expected) fault(c, "width class " + std::to_string(width));
    }

    std::uint32_t ccc = 0;
    (void)classes.find(key, ccc);
    if (ccc != u_getCombiningClass(c)) fault(c, "combining class " + std::to_string(ccc));

    for (const CaseTable &t : caseTables) {
      std::uint32_t mapped = key;
      (void)t.pairs.find(key, mapped);
      if (codePointOf(mapped) != static_cast<std::uint32_t>(t.icu(c))) fault(c, "case mapping");
    }

    if (layout::hangul::isSyllable(cp)) continue; // syllables go to the jamo operation
    const cd::Entry entry = area.lookup(key);
    if (units(entry.canonical) != icuDecomposition(nfd, c)) fault(c, "canonical decomposition");
    if (units(entry.compatibility) != icuDecomposition(nfkd, c)) fault(c, "compatibility decomposition");
  }
  EXPECT_EQ(faults, 0u);
}

} // namespace
