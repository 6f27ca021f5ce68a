// tests/char/charPropertyTest.cpp: property values, combining classes, numeric
// values, the 24 classes, the compatibility test and the XML public-identifier
// table, for every code point (and every supplementary one in packed form too),
// against ICU's Unicode 15.0 data and the data files in data/unicode.
#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

class CharProperty : public ContextTest {};

// The forms in which a code point may be passed: itself, and above 0xFFFF also
// packed. Surrogate code units are passed as themselves only.
template <class Check>
void forEachForm(std::uint32_t cp, const Check &check) {
  check(cp, false);
  if (cp > 0xFFFF) check(packed(cp), true);
}

// Bits 0-5 of the property value are the category code of the character's ICU
// general category, except that a lone surrogate unit has property 0; bits 16 and
// up are zero.
TEST_F(CharProperty, CategoryOfEveryCodePointMatchesIcu) {
  Mismatches bad("lxu4Property category");
  for (std::uint32_t cp = 0; cp <= kMaxCodePoint; ++cp) {
    const std::uint32_t expected = isSurrogate(cp) ? 0 : categoryCode(u_charType(static_cast<UChar32>(cp)));
    forEachForm(cp, [&](std::uint32_t v, bool) {
      const std::uint32_t property = lxu4Property(ctx, v);
      if ((property & 0x3F) != expected || property > 0xFFFF || (isSurrogate(cp) && property != 0))
        bad.add(hex(v) + ": property " + hex(property) + ", category expected " + std::to_string(expected));
    });
  }
  EXPECT_TRUE(bad.none());
}

// Bits 6-7: 2 for East Asian wide and fullwidth, 1 for narrow, halfwidth and
// neutral, 3 for ambiguous, 0 where EastAsianWidth.txt gives nothing explicit.
TEST_F(CharProperty, WidthClassFollowsEastAsianWidth) {
  const std::vector<std::string> &widths = eastAsianWidths();
  Mismatches bad("lxu4Property width class");
  for (std::uint32_t cp = 0; cp <= kMaxCodePoint; ++cp) {
    if (isSurrogate(cp)) continue; // property 0 as a whole
    const std::string &w = widths[cp];
    const std::uint32_t expected = (w == "W" || w == "F")               ? 2
                                   : (w == "Na" || w == "H" || w == "N") ? 1
                                   : w == "A"                            ? 3
                                                                         : 0;
    forEachForm(cp, [&](std::uint32_t v, bool) {
      const std::uint32_t width = (lxu4Property(ctx, v) >> 6) & 3;
      if (width != expected)
        bad.add(hex(v) + ": width class " + std::to_string(width) + ", expected " + std::to_string(expected) +
                " (" + (w.empty() ? "unlisted" : w) + ")");
    });
  }
  EXPECT_TRUE(bad.none());
}

TEST_F(CharProperty, CombiningClassOfEveryCodePointMatchesIcu) {
  Mismatches bad("lxu4GCombiningClass");
  for (std::uint32_t cp = 0; cp <= kMaxCodePoint; ++cp) {
    const std::uint32_t expected = isSurrogate(cp) ? 0 : u_getCombiningClass(static_cast<UChar32>(cp));
    forEachForm(cp, [&](std::uint32_t v, bool) {
      const std::uint32_t got = lxu4GCombiningClass(ctx, v);
      if (got != expected) bad.add(hex(v) + ": " + std::to_string(got) + ", expected " + std::to_string(expected));
    });
  }
  EXPECT_TRUE(bad.none());
}

// The numeric value is the integer of UnicodeData.txt's numeric field where it
// fits 32 bits, else none (-1). ICU agrees on every such value; where ICU has a
// value the file lacks, it comes from the ideograph data, which the character data
// does not carry: those are listed and checked to be ideographs.
TEST_F(CharProperty, NumericValueOfEveryCodePoint) {
  const std::vector<std::string> &field = unicodeDataField(8);
  Mismatches bad("lxu4GNumValue");
  Mismatches oracle("ICU against UnicodeData.txt numeric values");
  std::uint32_t ideographExceptions = 0;
  for (std::uint32_t cp = 0; cp <= kMaxCodePoint; ++cp) {
    const double icu = u_getNumericValue(static_cast<UChar32>(cp));
    std::int32_t expected = LXU_NO_NUMERIC_VALUE;
    const std::string &text = field[cp];
    if (!text.empty()) {
      if (icu == U_NO_NUMERIC_VALUE) oracle.add(hex(cp) + ": ICU has no value for " + text);
      if (text.find('/') == std::string::npos) {
        const long long value = std::stoll(text);
        if (static_cast<double>(value) != icu) oracle.add(hex(cp) + ": ICU " + std::to_string(icu) + " for " + text);
        if (value >= 0 && value <= INT32_MAX) expected = static_cast<std::int32_t>(value);
      }
    } else if (icu != U_NO_NUMERIC_VALUE) {
      ++ideographExceptions;
      if (!u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_IDEOGRAPHIC))
        oracle.add(hex(cp) + ": ICU value " + std::to_string(icu) + " without a UnicodeData.txt entry");
    }
    forEachForm(cp, [&](std::uint32_t v, bool) {
      const std::int32_t got = lxu4GNumValue(ctx, v);
      // Any negative result means "no value".
      const bool same = expected < 0 ? got < 0 : got == expected;
      if (!same) bad.add(hex(v) + ": " + std::to_string(got) + ", expected " + std::to_string(expected));
    });
  }
  EXPECT_TRUE(oracle.none());
  EXPECT_TRUE(bad.none());
  // The ideographs with numeric values (one, two, ten thousand, ...) exist; if
  // there were none, the exception rule above would test nothing.
  EXPECT_GT(ideographExceptions, 10u);
  EXPECT_EQ(lxu4GNumValue(ctx, 0x41), LXU_NO_NUMERIC_VALUE);
}

// lxu4TstClsIsCompatibleChar is 1 exactly for a character whose full
// compatibility decomposition differs from itself while its canonical one does
// not. Supplementary characters are given packed; lone surrogates are left out
// (their answer is the library's own choice).
TEST_F(CharProperty, CompatibilityTestOfEveryCharacterMatchesIcu) {
  Mismatches bad("lxu4TstClsIsCompatibleChar");
  std::uint32_t compatible = 0;
  for (std::uint32_t cp = 0; cp <= kMaxCodePoint; ++cp) {
    if (isSurrogate(cp)) continue;
    const bool expected = isCompatibilityCharacter(cp);
    compatible += expected;
    const std::uint32_t v = cp > 0xFFFF ? packed(cp) : cp;
    const std::int32_t got = lxu4TstClsIsCompatibleChar(ctx, v);
    if (got != (expected ? 1 : 0)) bad.add(hex(v) + ": " + std::to_string(got));
  }
  EXPECT_TRUE(bad.none());
  EXPECT_GT(compatible, 3000u); // Unicode 15.0 has about 3,700
}

// lxu4TstClsXMLPubidChar0 answers non-zero exactly for the PubidChar production,
// and 0 above 0x7A whatever the value.
TEST_F(CharProperty, PublicIdentifierCharacters) {
  for (std::uint32_t v = 0; v <= 0x7A; ++v)
    EXPECT_EQ(lxu4TstClsXMLPubidChar0(v) != 0, isPubidChar(v)) << hex(v);
  for (std::uint32_t v : {0x7Bu, 0x7Cu, 0x7Fu, 0xA0u, 0x100u, 0x2021u, 0xFFFFu, 0x10000u, 0x10FFFFu, 0xD800DC00u,
                          0x8000003Au, 0xFFFFFFFFu})
    EXPECT_EQ(lxu4TstClsXMLPubidChar0(v), 0) << hex(v);
}

// ---- The 24 classes ------------------------------------------------------------------

class CharClass : public CharProperty, public ::testing::WithParamInterface<std::uint32_t> {
protected:
  // The compatibility test of every code point, computed once per class.
  static const std::vector<bool> &compatibility() {
    static const std::vector<bool> table = [] {
      std::vector<bool> t(kMaxCodePoint + 1);
      for (std::uint32_t cp = 0; cp <= kMaxCodePoint; ++cp) t[cp] = !isSurrogate(cp) && isCompatibilityCharacter(cp);
      return t;
    }();
    return table;
  }
};

// Every code point, and every supplementary one packed, in class n, against the
// class rule applied to ICU's category and decompositions. Classes 16, 21 and 22
// take supplementary characters packed only (the compatibility test needs it);
// value classes see the packed form as the large number it is.
TEST_P(CharClass, EveryCharacterMatchesTheClassRule) {
  const std::uint32_t n = GetParam();
  const std::vector<bool> &compat = compatibility();
  const auto isCompat = [&](std::uint32_t cp) { return static_cast<bool>(compat[cp]); };
  const bool packedOnly = n == 16 || n == 21 || n == 22;
  Mismatches bad("lxu4TstClass class " + std::to_string(n));
  std::uint32_t members = 0;
  for (std::uint32_t cp = 0; cp <= kMaxCodePoint; ++cp) {
    forEachForm(cp, [&](std::uint32_t v, bool isPacked) {
      if (packedOnly && cp > 0xFFFF && !isPacked) return;
      const bool expected = inClass(v, n, isCompat);
      members += expected;
      const std::int32_t got = lxu4TstClass(ctx, v, n);
      if (got != (expected ? 1 : 0)) bad.add(hex(v) + ": " + std::to_string(got));
    });
  }
  EXPECT_TRUE(bad.none());
  EXPECT_GT(members, 0u);
}

INSTANTIATE_TEST_SUITE_P(AllClasses, CharClass, ::testing::Range<std::uint32_t>(0, 24));

// The cases each class turns on, as a table: a value, a class, the answer.
TEST_F(CharProperty, ClassBoundaries) {
  struct Case {
    std::uint32_t value;
    std::uint32_t classNumber;
    std::int32_t expected;
  };
  const Case cases[] = {
      // Case classes; a titlecase digraph is neither upper nor lower.
      {0x61, 2, 1}, {0x41, 2, 0}, {0x41, 3, 1}, {0x61, 3, 0}, {0x1C5, 4, 1}, {0x1C5, 3, 0},
      // Hexadecimal digits by value, fullwidth forms included.
      {0x66, 7, 1}, {0x67, 7, 0}, {0xFF21, 7, 1}, {0xFF26, 7, 1}, {0xFF27, 7, 0}, {0xFF19, 7, 1}, {0xFF1A, 7, 0},
      // XML Char: surrogate units count, packed pairs do not, code points do.
      {0xD800, 15, 1}, {0x10000, 15, 1}, {0xFFFE, 15, 0}, {0x1F, 15, 0}, {0xD800DC00, 15, 0}, {0x110000, 15, 0},
      // XML Letter: the excluded range and compatibility characters, except the
      // listed modifier letters.
      {0xF900, 16, 0}, {0xAA, 16, 0}, {0x2BB, 16, 1}, {0x3A, 16, 0}, {0x5F, 16, 0},
      {0x3A, 22, 1}, {0x5F, 22, 1},
      // NameChar: extenders, marks, the hyphen; a fullwidth digit is no XML digit.
      {0xB7, 21, 1}, {0x300, 21, 1}, {0x2D, 21, 1}, {0xFF10, 18, 0}, {0x30, 18, 1},
      // A supplementary letter given packed.
      {packed(0x10400), 16, 1}, {packed(0x10400), 22, 1}, {packed(0x1D7CE), 21, 1},
      // Public-identifier characters through the class.
      {0x7A, 23, 1}, {0x7B, 23, 0}, {0x27, 23, 1}, {0x22, 23, 0},
      // Class numbers outside 0-23.
      {0x41, 24, 0}, {0x41, 25, 0}, {0x41, 0xFFFFFFFF, 0}, {0x20, 0x8000000A, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(lxu4TstClass(ctx, c.value, c.classNumber), c.expected) << hex(c.value) << " class " << c.classNumber;
}

// U+00C9 comes from the Latin-1 array and U+0100 from the trie; both are upper-case
// letters, and 0xD800 on its own has no property at all.
TEST_F(CharProperty, LatinOneArrayAndTrieAgree) {
  EXPECT_EQ(lxu4Property(ctx, 0xC9) & 0x3F, kLu);
  EXPECT_EQ(lxu4Property(ctx, 0x100) & 0x3F, kLu);
  EXPECT_EQ(lxu4Property(ctx, 0xE9) & 0x3F, kLl);
  EXPECT_EQ(lxu4Property(ctx, 0xD800), 0u);
  EXPECT_EQ(lxu4Property(ctx, 0xDFFF), 0u);
}

} // namespace
} // namespace lxutest
