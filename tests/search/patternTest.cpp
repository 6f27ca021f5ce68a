// tests/search/patternTest.cpp: lxuSchPattern: the n-th occurrence of a pattern,
// forward and backward, exactly and by lower-case mapping; named cases, then
// seeded random texts and patterns against a unit-by-unit reference walk, and
// texts placed against an unreadable page.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "support/guardedPage.h"
#include "support/searchBuffers.h"
#include "support/patternReference.h"
#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

class PatternSearch : public ContextTest {};

constexpr std::uint32_t kToZero = LXU_LENGTH_TO_ZERO;
constexpr std::uint32_t kNoCase = LXU_SCH_NOCASE;
constexpr std::uint32_t kBack = LXU_SCH_BACKWARD;

// ---- Running both ---------------------------------------------------------------


Outcome runBoth(lxuContext *ctx, const std::u16string &text, std::uint32_t textLen, const std::u16string &pattern,
                std::uint32_t patLen, std::uint32_t occurrence, std::uint32_t flags) {
  const std::vector<lxuCodeUnit> t = bufferOf(text, textLen);
  const std::vector<lxuCodeUnit> p = bufferOf(pattern, patLen);
  const lxuCodeUnit *got = lxuSchPattern(ctx, t.data(), textLen, p.data(), patLen, occurrence, flags);
  const lxuCodeUnit *expected = patternref::referenceSearch(ctx, t.data(), textLen, p.data(), patLen, occurrence, flags);
  const std::size_t gap = nextGap();
  const lxuCodeUnit *placedText = textPage().place(t, gap, u'a');
  const lxuCodeUnit *placedPattern = otherPage().place(p, 7 - gap, u'a');
  const lxuCodeUnit *placed = lxuSchPattern(ctx, placedText, textLen, placedPattern, patLen, occurrence, flags);
  const long offset = got == nullptr ? -1 : static_cast<long>(got - t.data());
  const long placedOffset = placed == nullptr ? -1 : static_cast<long>(placed - placedText);
  return {offset == placedOffset ? offset : -2, expected == nullptr ? -1 : static_cast<long>(expected - t.data())};
}

std::string describe(const std::u16string &text, std::uint32_t textLen, const std::u16string &pattern,
                     std::uint32_t patLen, std::uint32_t occurrence, std::uint32_t flags) {
  const auto length = [](std::uint32_t len) { return len == kToZero ? std::string("to zero") : std::to_string(len); };
  return "text " + hexUnits(text) + " (" + length(textLen) + ") pattern " + hexUnits(pattern) + " (" +
         length(patLen) + ") occurrence " + std::to_string(occurrence) + " flags " + hex(flags);
}

// ---- Named cases -----------------------------------------------------------------

TEST_F(PatternSearch, Cases) {
  struct Case {
    std::u16string text;
    std::uint32_t textLen;
    std::u16string pattern;
    std::uint32_t patLen;
    std::uint32_t occurrence;
    std::uint32_t flags;
    long expected;
  };
  const std::u16string zeroInside(u"ab\0ab", 5);
  const std::u16string aZeroA(u"a\0a\0", 4);
  const std::u16string abZeroXx(u"ab\0xx", 5);
  const std::u16string aZero(u"a\0", 2);
  const std::u16string zeroAb(u"\0ab", 3);
  const std::u16string zeroB(u"\0b", 2);
  const std::u16string aZeroC(u"a\0c", 3);
  const Case cases[] = {
      // Overlapping occurrences, counted in the search direction.
      {u"aaaa", kToZero, u"aa", kToZero, 1, 0, 0}, {u"aaaa", kToZero, u"aa", kToZero, 2, 0, 1},
      {u"aaaa", kToZero, u"aa", kToZero, 3, 0, 2}, {u"aaaa", kToZero, u"aa", kToZero, 4, 0, -1},
      {u"aaaa", kToZero, u"aa", kToZero, 1, kBack, 2}, {u"aaaa", kToZero, u"aa", kToZero, 3, kBack, 0},
      {u"abab", kToZero, u"ab", kToZero, 1, kBack, 2}, {u"abab", kToZero, u"ab", kToZero, 2, kBack, 0},
      {u"abab", kToZero, u"ab", kToZero, 3, kBack, -1}, {u"abab", 4, u"ba", 2, 1, 0, 1},
      // A match lies within the text's length.
      {u"abab", 3, u"ab", 2, 2, 0, -1}, {u"abab", 3, u"ab", 2, 1, kBack, 0}, {u"xab", kToZero, u"abc", kToZero, 1, 0, -1},
      {u"ab", kToZero, u"xab", kToZero, 1, kBack, -1}, {u"ab", 2, u"ab", 2, 1, kBack, 0},
      // A pattern ends at its zero unit forward, whatever its length says; a zero
      // unit within its length fails every backward comparison.
      {u"zab", kToZero, abZeroXx, 5, 1, 0, 1}, {aZeroA, 4, aZero, 2, 1, 0, 0}, {aZeroA, 4, aZero, 2, 2, 0, -1}, {aZeroA, 4, aZero, 2, 1, kBack, -1},
      {u"xyz", kToZero, zeroAb, 3, 2, 0, 1}, {u"xyz", kToZero, zeroAb, 3, 1, kBack, -1},
      // Forward the text ends at its zero unit; backward zero units are ordinary.
      {zeroInside, 5, u"ab", 2, 2, 0, -1}, {zeroInside, 5, u"ab", 2, 1, kBack, 3}, {zeroInside, 5, u"ab", 2, 2, kBack, 0},
      {zeroInside, 5, u"b", 1, 1, 0, 1}, {zeroInside, kToZero, u"ab", 2, 2, kBack, -1},
      {zeroB, 2, u"b", 1, 1, 0, -1}, {zeroB, 2, u"b", 1, 1, kBack, 1},
      // The empty pattern matches at every start forward, at every end (giving
      // the unit after it) backward.
      {u"abc", kToZero, u"", kToZero, 1, 0, 0}, {u"abc", kToZero, u"", kToZero, 3, 0, 2},
      {u"abc", kToZero, u"", kToZero, 4, 0, -1}, {u"abc", 2, u"", kToZero, 3, 0, -1},
      {aZeroC, 3, u"", kToZero, 2, 0, -1}, {u"abc", kToZero, u"", kToZero, 1, kBack, 3},
      {u"abc", kToZero, u"", kToZero, 3, kBack, 1}, {u"abc", kToZero, u"", kToZero, 4, kBack, -1},
      {u"abc", 2, u"", kToZero, 1, kBack, 2}, {u"", kToZero, u"", kToZero, 1, kBack, -1},
      // Nothing: occurrence 0, an empty text.
      {u"abc", kToZero, u"a", kToZero, 0, 0, -1}, {u"abc", kToZero, u"a", kToZero, 0, kBack, -1},
      {u"abc", 0, u"a", kToZero, 1, 0, -1}, {u"abc", 0, u"a", kToZero, 1, kBack, -1},
      {u"", kToZero, u"a", kToZero, 1, 0, -1}, {u"", kToZero, u"a", kToZero, 1, kBack, -1},
      // Lower-case mappings on both sides; a mapping is no folding (final sigma
      // stays apart from sigma); the Kelvin sign lower-cases to k.
      {u"xaA", kToZero, u"A", kToZero, 1, kNoCase, 1}, {u"xaA", kToZero, u"A", kToZero, 2, kNoCase, 2},
      {u"xaA", kToZero, u"A", kToZero, 1, 0, 2}, {u"xaA", kToZero, u"a", kToZero, 1, kNoCase | kBack, 2},
      {u"\u212A", kToZero, u"k", kToZero, 1, kNoCase, 0}, {u"k", kToZero, u"\u212A", kToZero, 1, kNoCase | kBack, 0},
      {u"\u03C2", kToZero, u"\u03A3", kToZero, 1, kNoCase, -1}, {u"\u03C3\u03C2", kToZero, u"\u03A3", kToZero, 1, kNoCase, 0},
      {u"\u0414\u0401", kToZero, u"\u0434\u0451", kToZero, 1, kNoCase, 0},
      {u"x\u0434\u0451", kToZero, u"\u0414\u0401", kToZero, 1, kNoCase | kBack, 1},
      // A supplementary character matches a pair with the same mapping only.
      {u"a\U00010428", kToZero, u"\U00010400", kToZero, 1, kNoCase, 1},
      {u"a\U00010428", kToZero, u"\U00010400", kToZero, 1, 0, -1},
      {u"\U00010400b", kToZero, u"\U00010428B", kToZero, 1, kNoCase | kBack, 0},
      {u"\xD801x", kToZero, u"\U00010400", kToZero, 1, kNoCase, -1},
      {u"\U00010428", 1, u"\U00010400", kToZero, 1, kNoCase, -1},
      // A lone surrogate in the pattern matches the identical unit, also as half
      // of a text pair.
      {u"\U00010400", kToZero, u"\xD801", kToZero, 1, kNoCase, 0}, {u"\U00010400", kToZero, u"\xDC00", kToZero, 1, kNoCase, 1},
      {u"\U00010400", kToZero, u"\xDC00", kToZero, 1, kNoCase | kBack, 1},
      {u"\U00010400", kToZero, u"\xD801", kToZero, 1, kNoCase | kBack, 0},
      {u"\U00010428", kToZero, u"\xDC00", kToZero, 1, kNoCase, -1}, {u"\xDC00" u"a", kToZero, u"\xDC00", kToZero, 1, kNoCase | kBack, 0},
      // Bits other than the two flags are ignored.
      {u"banana", kToZero, u"an", kToZero, 2, 0x20 | 0x1 | 0x800, 3},
  };
  for (const Case &c : cases) {
    const Outcome o = runBoth(ctx, c.text, c.textLen, c.pattern, c.patLen, c.occurrence, c.flags);
    const std::string what = describe(c.text, c.textLen, c.pattern, c.patLen, c.occurrence, c.flags);
    EXPECT_EQ(o.got, c.expected) << what;
    EXPECT_EQ(o.expected, c.expected) << "reference: " << what;
  }
}

TEST_F(PatternSearch, NullOrEmptyPatternAndOccurrenceZeroReadNothing) {
  // None of these may read the text or the pattern.
  const lxuCodeUnit *unreadable = reinterpret_cast<const lxuCodeUnit *>(alignof(lxuCodeUnit) * 8);
  const lxuCodeUnit text[] = {'a', 0};
  for (std::uint32_t flags : {0u, kNoCase, kBack, kNoCase | kBack}) {
    EXPECT_EQ(lxuSchPattern(ctx, text, kToZero, nullptr, 1, 1, flags), nullptr);
    EXPECT_EQ(lxuSchPattern(ctx, unreadable, kToZero, unreadable, 0, 1, flags), nullptr);
    EXPECT_EQ(lxuSchPattern(ctx, unreadable, kToZero, unreadable, kToZero, 0, flags), nullptr);
  }
  EXPECT_EQ(lxuSchPattern(ctx, unreadable, 0, text, kToZero, 1, 0), nullptr);
}

// ---- Random texts and patterns ---------------------------------------------------

// Pieces of text that exercise every rule: ASCII and Latin letters in both cases,
// Greek and Cyrillic case pairs (final sigma and the ohm sign among them), a
// supplementary case pair and a caseless pair, lone halves of both kinds and
// zero units.
const std::u16string kPieces[] = {
    u"a", u"A", u"b", u"B", u"k", u"\u212A", u"\u00E9", u"\u00C9", u"\u00DF", u"\u1E9E",
    u"\u03A3", u"\u03C3", u"\u03C2", u"\u03C9", u"\u2126", u"\u0414", u"\u0434", u"\u0401", u"\u0451",
    u"\U00010400", u"\U00010428", u"\U0001D11E", u"\xD801", u"\xDC00", u"\xDC28", u"\xDBFF", std::u16string(1, u'\0'),
};

std::u16string randomUnits(std::mt19937 &random, std::size_t pieces, std::size_t alphabet) {
  std::u16string s;
  for (std::size_t i = 0; i < pieces; ++i) s += kPieces[random() % alphabet];
  return s;
}

// The case of each unit that is no surrogate turned at random, so that a pattern
// cut from the text still matches under LXU_SCH_NOCASE.
std::u16string recased(lxuContext *ctx, std::mt19937 &random, std::u16string s) {
  for (char16_t &u : s) {
    if (isSurrogate(u) || random() % 2 == 0) continue;
    u = static_cast<char16_t>(lxu4CnvCase(ctx, u, random() % 2 == 0 ? LXU_CASE_UPPER : LXU_CASE_LOWER));
  }
  return s;
}

TEST_F(PatternSearch, RandomTextsMatchTheReference) {
  std::mt19937 random(20241224);
  Mismatches bad("lxuSchPattern on random texts");
  const std::size_t alphabets[] = {4, 6, 19, std::size(kPieces)}; // ASCII, Latin, + Greek/Cyrillic, all
  for (int round = 0; round < 60000; ++round) {
    const std::size_t alphabet = alphabets[random() % std::size(alphabets)];
    const std::u16string text = randomUnits(random, random() % 14, alphabet);
    std::u16string pattern;
    if (random() % 3 != 0 && !text.empty()) {
      const std::size_t from = random() % text.size();
      pattern = recased(ctx, random, text.substr(from, 1 + random() % 4));
    } else {
      pattern = randomUnits(random, random() % 4, alphabet);
    }
    const std::uint32_t textLen =
        random() % 3 == 0 ? kToZero : static_cast<std::uint32_t>(random() % (text.size() + 1));
    const std::uint32_t patLen =
        random() % 3 == 0 || pattern.empty() ? kToZero : static_cast<std::uint32_t>(1 + random() % pattern.size());
    const std::uint32_t occurrence = 1 + random() % 4;
    const std::uint32_t flags = (random() % 2 == 0 ? kNoCase : 0) | (random() % 2 == 0 ? kBack : 0);
    const Outcome o = runBoth(ctx, text, textLen, pattern, patLen, occurrence, flags);
    if (o.got != o.expected)
      bad.add(describe(text, textLen, pattern, patLen, occurrence, flags) + ": " + std::to_string(o.got) +
              ", expected " + std::to_string(o.expected));
  }
  EXPECT_TRUE(bad.none());
}

// Every occurrence of a pattern cut from a long random text, in both directions,
// until there are none: the scans' block boundaries and the dense walk's runs
// fall everywhere.
TEST_F(PatternSearch, AllOccurrencesInLongTextsMatchTheReference) {
  std::mt19937 random(7);
  Mismatches bad("lxuSchPattern on long texts");
  for (int round = 0; round < 300; ++round) {
    const std::size_t alphabet = round % 2 == 0 ? 4 : std::size(kPieces) - 1;
    const std::u16string text = randomUnits(random, 100 + random() % 200, alphabet);
    const std::u16string pattern = recased(ctx, random, text.substr(random() % text.size(), 1 + random() % 3));
    for (std::uint32_t flags : {0u, kNoCase, kBack, kNoCase | kBack}) {
      for (std::uint32_t occurrence = 1;; ++occurrence) {
        const Outcome o = runBoth(ctx, text, kToZero, pattern, kToZero, occurrence, flags);
        if (o.got != o.expected)
          bad.add(describe(text, kToZero, pattern, kToZero, occurrence, flags) + ": " + std::to_string(o.got) +
                  ", expected " + std::to_string(o.expected));
        if (o.expected < 0 || o.got < 0) break;
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

// Texts and patterns that end against an unreadable page, zero-terminated or
// counted, at every alignment: the block-wise scans must stay within them.
TEST_F(PatternSearch, AgainstAnUnreadablePageMatchesTheReference) {
  GuardedPage textPage;
  GuardedPage patternPage;
  std::mt19937 random(99);
  Mismatches bad("lxuSchPattern against an unreadable page");
  for (std::size_t length = 0; length <= 40; ++length) {
    for (int variant = 0; variant < 6; ++variant) {
      const std::size_t alphabet = variant % 2 == 0 ? 4 : std::size(kPieces) - 1;
      std::u16string text = randomUnits(random, length, alphabet).substr(0, length);
      const std::u16string pattern =
          text.empty() ? u"a" : recased(ctx, random, text.substr(text.size() - 1 - random() % std::min<std::size_t>(3, text.size())));
      for (std::size_t gap = 0; gap < 8; ++gap) {
        for (bool counted : {false, true}) {
          std::u16string placedText = text;
          std::u16string placedPattern = pattern;
          if (!counted) {
            placedText.push_back(0);
            placedPattern.push_back(0);
          }
          // What follows a counted text or pattern in its page must not be read,
          // so it is no zero unit that would end a walk that overran.
          const lxuCodeUnit *t = textPage.place(placedText, gap, u'a');
          const lxuCodeUnit *p = patternPage.place(placedPattern, gap / 2, u'a');
          const auto textLen = counted ? static_cast<std::uint32_t>(text.size()) : kToZero;
          const auto patLen = counted ? static_cast<std::uint32_t>(pattern.size()) : kToZero;
          for (std::uint32_t flags : {0u, kNoCase, kBack, kNoCase | kBack}) {
            for (std::uint32_t occurrence : {1u, 2u, 3u}) {
              const lxuCodeUnit *got = lxuSchPattern(ctx, t, textLen, p, patLen, occurrence, flags);
              const lxuCodeUnit *expected = patternref::referenceSearch(ctx, t, textLen, p, patLen, occurrence, flags);
              if (got != expected)
                bad.add(describe(text, textLen, pattern, patLen, occurrence, flags) + " alignment " +
                        std::to_string(alignmentOf(t)) + ": " + std::to_string(got == nullptr ? -1 : got - t) +
                        ", expected " + std::to_string(expected == nullptr ? -1 : expected - t));
            }
          }
        }
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

} // namespace
} // namespace lxutest
