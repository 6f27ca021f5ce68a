// tests/nlscore/nlsComposeTest.cpp: the NLS core's Hangul composition for
// lxuComposition against the syllable arithmetic for every leading and vowel jamo
// pair and every LV syllable and trailing jamo, with the anchor copy, the run's
// end and the refused arguments; and the combining class by bytes against ICU for
// every character, with the lone-surrogate and length cases.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include "nls.h"
#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

constexpr std::uint16_t kGuard = 0xFFFF;
constexpr std::uint32_t kLeadingCount = 19, kVowelCount = 21, kTrailingCount = 28;

// The syllable of leading index l, vowel index v and trailing index t (0: none).
constexpr std::uint16_t syllable(std::uint32_t l, std::uint32_t v, std::uint32_t t = 0) {
  return static_cast<std::uint16_t>(0xAC00 + (l * kVowelCount + v) * kTrailingCount + t);
}
static_assert(syllable(0, 0) == 0xAC00 && syllable(18, 20, 27) == 0xD7A3);

constexpr bool isHangulUnit(std::uint32_t u) { return (u >= 0x1100 && u <= 0x11FF) || (u >= 0xAC00 && u <= 0xD7FF); }
constexpr bool isLeading(std::uint32_t u) { return u >= 0x1100 && u <= 0x1112; }
constexpr bool isVowel(std::uint32_t u) { return u >= 0x1161 && u <= 0x1175; }
constexpr bool isTrailing(std::uint32_t u) { return u >= 0x11A8 && u <= 0x11C2; }
constexpr bool isLv(std::uint32_t u) { return u >= 0xAC00 && u <= 0xD7A3 && (u - 0xAC00) % kTrailingCount == 0; }

// One call on src from position (anchor at the position unless given), into a
// destination already holding `before` units.
struct Call {
  std::int32_t result;
  std::u16string written; // what the call added after the units before
  std::uint32_t writtenAfter;
  std::uint32_t positionAfter;
  std::uint32_t anchorAfter;
  bool guardKept; // nothing written past what *written says
};
Call compose(const std::u16string &src, std::uint32_t position, std::uint32_t count, std::uint32_t anchor,
             std::uint32_t before = 0) {
  std::vector<std::uint16_t> dst(before + src.size() + 4, kGuard);
  std::uint32_t written = before;
  Call call{};
  call.result = nlsJamoCompose(dst.data(), &written, reinterpret_cast<const std::uint16_t *>(src.data()), &position,
                               &anchor, count);
  call.writtenAfter = written;
  call.positionAfter = position;
  call.anchorAfter = anchor;
  if (written >= before && written <= dst.size()) call.written.assign(dst.begin() + before, dst.begin() + written);
  call.guardKept = true;
  for (std::size_t i = 0; i < dst.size(); ++i)
    if ((i < before || i >= written) && dst[i] != kGuard) call.guardKept = false;
  return call;
}
Call compose(const std::u16string &src) {
  return compose(src, 0, static_cast<std::uint32_t>(src.size()), 0);
}


// ---- nlsJamoCompose -----------------------------------------------------------------

// Every leading and vowel jamo pair makes its LV syllable; with every trailing
// jamo after it, its LVT syllable.
TEST(JamoCompose, EveryLeadingVowelPairAndTriple) {
  Mismatches bad("L V and L V T");
  for (std::uint32_t l = 0; l < kLeadingCount; ++l) {
    for (std::uint32_t v = 0; v < kVowelCount; ++v) {
      for (std::uint32_t t = 0; t < kTrailingCount; ++t) {
        std::u16string src{static_cast<char16_t>(0x1100 + l), static_cast<char16_t>(0x1161 + v)};
        if (t != 0) src += static_cast<char16_t>(0x11A7 + t);
        const Call c = compose(src);
        const std::u16string expected(1, static_cast<char16_t>(syllable(l, v, t)));
        if (c.result != static_cast<std::int32_t>(src.size()) || c.written != expected ||
            c.positionAfter != src.size() || c.anchorAfter != src.size() || !c.guardKept)
          bad.add(hexUnits(src) + ": " + std::to_string(c.result) + " " + hexUnits(c.written) + ", expected " +
                  hexUnits(expected));
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

// Every LV syllable from the source takes every trailing jamo.
TEST(JamoCompose, EverySourceLvSyllableTakesEveryTrailingJamo) {
  Mismatches bad("LV T");
  for (std::uint32_t l = 0; l < kLeadingCount; ++l) {
    for (std::uint32_t v = 0; v < kVowelCount; ++v) {
      for (std::uint32_t t = 1; t < kTrailingCount; ++t) {
        const std::u16string src{static_cast<char16_t>(syllable(l, v)), static_cast<char16_t>(0x11A7 + t)};
        const Call c = compose(src);
        const std::u16string expected(1, static_cast<char16_t>(syllable(l, v, t)));
        if (c.result != 2 || c.written != expected || c.positionAfter != 2 || c.anchorAfter != 2 || !c.guardKept)
          bad.add(hexUnits(src) + ": " + std::to_string(c.result) + " " + hexUnits(c.written) + ", expected " +
                  hexUnits(expected));
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

// Every other pair of a Hangul unit and a second unit is copied unchanged: both
// units when the second is Hangul too, else the first alone (the run ends there).
TEST(JamoCompose, EveryOtherPairIsCopied) {
  std::vector<char16_t> seconds;
  for (char16_t u = 0x1100; u <= 0x11FF; ++u) seconds.push_back(u);
  for (int u : {0x10FF, 0x1200, 0x3131, 0x0041, 0x0301, 0xABFF, 0xAC00, 0xAC01, 0xAC1B, 0xAC1C, 0xD7A3, 0xD7A4,
                0xD7FF, 0xD800, 0xDC00, 0xE000})
    seconds.push_back(static_cast<char16_t>(u));
  Mismatches bad("other pairs");
  std::uint16_t dst[4];
  for (std::uint32_t first = 0x1100; first <= 0xD7FF; ++first) {
    if (!isHangulUnit(first)) continue;
    for (char16_t second : seconds) {
      if ((isLeading(first) && isVowel(second)) || (isLv(first) && isTrailing(second))) continue;
      const std::uint16_t src[2] = {static_cast<std::uint16_t>(first), second};
      dst[0] = dst[1] = dst[2] = kGuard;
      std::uint32_t written = 0, position = 0, anchor = 0;
      const std::int32_t result = nlsJamoCompose(dst, &written, src, &position, &anchor, 2);
      const std::uint32_t consumed = isHangulUnit(second) ? 2 : 1;
      if (result != static_cast<std::int32_t>(consumed) || written != consumed || position != consumed ||
          anchor != consumed || dst[0] != src[0] || (consumed == 2 && dst[1] != src[1]) || dst[consumed] != kGuard)
        bad.add(hex(first) + " " + hex(second) + ": " + std::to_string(result) + ", wrote " + hex(dst[0]) + " " +
                hex(dst[1]));
    }
  }
  EXPECT_TRUE(bad.none());
}

// The whole syllable block and the units after it, as one run: no syllable takes
// the next (none of them is a trailing jamo), so everything is copied.
TEST(JamoCompose, SyllableBlockAsOneRunIsCopied) {
  std::u16string src;
  for (char16_t u = 0xAC00; u <= 0xD7FF; ++u) src += u;
  const std::uint32_t count = static_cast<std::uint32_t>(src.size());
  const Call c = compose(src);
  EXPECT_EQ(c.result, static_cast<std::int32_t>(count));
  EXPECT_TRUE(c.written == src);
  EXPECT_EQ(c.positionAfter, count);
  EXPECT_TRUE(c.guardKept);
}

// The anchor copy, the run's end at a unit that is not Hangul or at count, and
// the units the call reports.
TEST(JamoCompose, AnchorRunEndAndCount) {
  struct Case {
    const char *what;
    std::u16string src;
    std::uint32_t anchor, position, count, before;
    std::int32_t result;
    std::u16string written;
    std::uint32_t positionAfter;
  };
  const Case cases[] = {
      // src[anchor..position) is copied first, after the units already written.
      {"anchor copy then run", u"xy\u1100\u1161z", 0, 2, 5, 3, 2, u"xy\uAC00", 4},
      {"anchor inside", u"xy\u1100\u1161\u11A8", 1, 2, 5, 0, 3, u"y\uAC01", 5},
      {"no Hangul at the position", u"ab\u1100", 0, 1, 3, 2, 0, u"a", 1},
      {"anchor at the position, nothing there", u"ab", 1, 1, 2, 0, 0, u"", 1},
      {"position at count", u"ab", 0, 2, 2, 0, 0, u"ab", 2},
      // The run ends at the first unit that is not Hangul, or at count.
      {"ends at a letter", u"\u1100\u1161a\u1161", 0, 0, 4, 0, 2, u"\uAC00", 2},
      {"ends at a surrogate", std::u16string(u"\uAC00\uD7A4\uD7FF") + char16_t{0xD800} + char16_t{0xDC00}, 0, 0, 5,
       0, 3, u"\uAC00\uD7A4\uD7FF", 3},
      {"ends after U+11FF", u"\u11FF\u1200", 0, 0, 2, 0, 1, u"\u11FF", 1},
      {"vowel beyond count", u"\u1100\u1161", 0, 0, 1, 0, 1, u"\u1100", 1},
      {"trailing beyond count", u"\uAC00\u11A8", 0, 0, 1, 0, 1, u"\uAC00", 1},
      {"trailing beyond count after L V", u"\u1100\u1161\u11A8", 0, 0, 2, 0, 2, u"\uAC00", 2},
      // Long runs mixing every kind.
      {"mixed run", u"\u1100\u1161\u11A8\u1100\u1100\u1161\u1161\u11A8\u11A8\uAC00\u11A8", 0, 0, 11, 0, 11,
       u"\uAC01\u1100\uAC00\u1161\u11A8\u11A8\uAC01", 11},
      {"T after LVT, old jamo", u"\u1112\u1175\u11C2\u11C2\u11C3\u1113\u1176", 0, 0, 7, 0, 7,
       u"\uD7A3\u11C2\u11C3\u1113\u1176", 7},
  };
  for (const Case &k : cases) {
    const Call c = compose(k.src, k.position, k.count, k.anchor, k.before);
    EXPECT_EQ(c.result, k.result) << k.what;
    EXPECT_EQ(hexUnits(c.written), hexUnits(k.written)) << k.what;
    EXPECT_EQ(c.writtenAfter, k.before + k.written.size()) << k.what;
    EXPECT_EQ(c.positionAfter, k.positionAfter) << k.what;
    EXPECT_EQ(c.anchorAfter, k.positionAfter) << k.what;
    EXPECT_TRUE(c.guardKept) << k.what;
  }
}

// Null arguments and inconsistent positions: -1, nothing written or moved.
TEST(JamoCompose, RefusedArguments) {
  const std::uint16_t src[] = {0x61, 0x1100, 0x1161};
  std::uint16_t dst[4] = {kGuard, kGuard, kGuard, kGuard};
  std::uint32_t written = 0, position = 1, anchor = 0;
  EXPECT_EQ(nlsJamoCompose(nullptr, &written, src, &position, &anchor, 3), -1);
  EXPECT_EQ(nlsJamoCompose(dst, nullptr, src, &position, &anchor, 3), -1);
  EXPECT_EQ(nlsJamoCompose(dst, &written, nullptr, &position, &anchor, 3), -1);
  EXPECT_EQ(nlsJamoCompose(dst, &written, src, nullptr, &anchor, 3), -1);
  EXPECT_EQ(nlsJamoCompose(dst, &written, src, &position, nullptr, 3), -1);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(position, 1u);
  EXPECT_EQ(anchor, 0u);
  anchor = 2; // after the position
  EXPECT_EQ(nlsJamoCompose(dst, &written, src, &position, &anchor, 3), -1);
  EXPECT_EQ(anchor, 2u);
  anchor = 0;
  position = 4; // beyond count
  EXPECT_EQ(nlsJamoCompose(dst, &written, src, &position, &anchor, 3), -1);
  EXPECT_EQ(position, 4u);
  EXPECT_EQ(written, 0u);
  for (std::uint16_t u : dst) EXPECT_EQ(u, kGuard);
}

// ---- nlsGetCombiningClass ----------------------------------------------------------

class CombiningClassByBytes : public ContextTest {
protected:
  static const unsigned char *object() {
    return ctx->environment->objectDirectory->objectTable[ctx->unicodeIndex];
  }
  // Units most significant byte first.
  static std::vector<unsigned char> bytesOf(std::initializer_list<std::uint16_t> units) {
    std::vector<unsigned char> out;
    for (std::uint16_t u : units) {
      out.push_back(static_cast<unsigned char>(u >> 8));
      out.push_back(static_cast<unsigned char>(u & 0xFF));
    }
    return out;
  }
};

// Every supplementary character as its pair (length 4), and every BMP character
// as one unit (length 2) and with a mark after it (length 4: the mark is not
// part of the character).
TEST_F(CombiningClassByBytes, EveryCharacterMatchesIcu) {
  ASSERT_NE(object(), nullptr);
  Mismatches bad("nlsGetCombiningClass");
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::uint32_t expected = u_getCombiningClass(static_cast<UChar32>(cp));
    if (cp > 0xFFFF) {
      const std::uint32_t v = cp - 0x10000;
      const auto b = bytesOf({static_cast<std::uint16_t>(0xD800 + (v >> 10)),
                              static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF))});
      const std::uint32_t got = nlsGetCombiningClass(object(), b.data(), 4);
      if (got != expected) bad.add(hex(cp) + ": " + std::to_string(got) + ", expected " + std::to_string(expected));
    } else {
      const auto b = bytesOf({static_cast<std::uint16_t>(cp), 0x0301});
      const std::uint32_t got = nlsGetCombiningClass(object(), b.data(), 2);
      const std::uint32_t gotWithMark = nlsGetCombiningClass(object(), b.data(), 4);
      if (got != expected || gotWithMark != expected)
        bad.add(hex(cp) + ": " + std::to_string(got) + " and " + std::to_string(gotWithMark) + ", expected " +
                std::to_string(expected));
    }
  }
  EXPECT_TRUE(bad.none());
}

// Lone surrogates, lengths other than 2 and 4, and missing object or bytes give
// 0; U+1D165 (class 216) and U+0301 (230) show the same bytes would answer.
TEST_F(CombiningClassByBytes, LoneSurrogatesLengthsAndNulls) {
  struct Case {
    const char *what;
    std::vector<unsigned char> bytes;
    std::uint32_t length;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"pair U+1D165", bytesOf({0xD834, 0xDD65}), 4, 216},
      {"high half alone", bytesOf({0xD834, 0xDD65}), 2, 0},
      {"low half alone", bytesOf({0xDD65, 0x0301}), 2, 0},
      {"low then high", bytesOf({0xDD65, 0xD834}), 4, 0},
      {"high then mark", bytesOf({0xD834, 0x0301}), 4, 0},
      {"high then high", bytesOf({0xD834, 0xD834}), 4, 0},
      {"low then mark", bytesOf({0xDC00, 0x0301}), 4, 0},
      {"U+0301", bytesOf({0x0301, 0x0301, 0x0301, 0x0301}), 2, 230},
      {"length 0", bytesOf({0x0301, 0x0301, 0x0301, 0x0301}), 0, 0},
      {"length 1", bytesOf({0x0301, 0x0301, 0x0301, 0x0301}), 1, 0},
      {"length 3", bytesOf({0x0301, 0x0301, 0x0301, 0x0301}), 3, 0},
      {"length 6", bytesOf({0x0301, 0x0301, 0x0301, 0x0301}), 6, 0},
      {"length 8", bytesOf({0xD834, 0xDD65, 0x0301, 0x0301}), 8, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(nlsGetCombiningClass(object(), c.bytes.data(), c.length), c.expected) << c.what;
  const auto mark = bytesOf({0x0301});
  EXPECT_EQ(nlsGetCombiningClass(nullptr, mark.data(), 2), 0u);
  EXPECT_EQ(nlsGetCombiningClass(object(), nullptr, 2), 0u);
  EXPECT_EQ(nlsGetCombiningClass(object(), nullptr, 4), 0u);
}

} // namespace
} // namespace lxutest
