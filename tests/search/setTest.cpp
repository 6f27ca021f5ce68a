// tests/search/setTest.cpp: lxuSchSet: the first or last character of a text that
// is in a set, exactly and by lower-case mapping; named cases, then seeded random
// texts and sets against a character-by-character reference walk, and texts
// placed against an unreadable page.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "support/guardedPage.h"
#include "support/searchBuffers.h"
#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

class SetSearch : public ContextTest {};

constexpr std::uint32_t kToZero = LXU_LENGTH_TO_ZERO;
constexpr std::uint32_t kNoCase = LXU_SCH_NOCASE;
constexpr std::uint32_t kBack = LXU_SCH_BACKWARD;

// ---- The reference ---------------------------------------------------------------
// The walk as its rules read: each text character in turn, compared with every
// entry of the set from the first.

// Whether the text character (a unit, or a pair with isPair) equals an entry of
// the set: pairs with pair entries, units with single entries.
bool referenceHolds(lxuContext *ctx, const lxuCodeUnit *set, std::uint32_t setLen, bool isPair, std::uint32_t high,
                    std::uint32_t low, bool nocase) {
  const auto lower = [ctx](std::uint32_t v) { return lxu4CnvCase(ctx, v, LXU_CASE_LOWER); };
  const auto codePoint = [](std::uint32_t h, std::uint32_t l) { return 0x10000 + ((h - 0xD800) << 10) + (l - 0xDC00); };
  for (std::uint64_t j = 0; j < setLen && set[j] != 0;) {
    const bool entryPair = isHigh(set[j]) && setLen - j >= 2 && set[j + 1] != 0 && isLow(set[j + 1]);
    if (entryPair && isPair) {
      const bool equal = nocase ? lower(codePoint(set[j], set[j + 1])) == lower(codePoint(high, low))
                                : set[j] == high && set[j + 1] == low;
      if (equal) return true;
    } else if (!entryPair && !isPair) {
      if (nocase ? lower(set[j]) == lower(high) : set[j] == high) return true;
    }
    j += entryPair ? 2 : 1;
  }
  return false;
}

const lxuCodeUnit *referenceSearch(lxuContext *ctx, const lxuCodeUnit *text, std::uint32_t textLen,
                                   const lxuCodeUnit *set, std::uint32_t setLen, std::uint32_t flags) {
  if (set == nullptr || setLen == 0) return nullptr;
  const bool nocase = (flags & kNoCase) != 0;
  if ((flags & kBack) == 0) {
    if (textLen == 0 || text[0] == 0) return nullptr; // the length first: a text of length 0 is not read
    const lxuCodeUnit *p = text;
    for (std::uint64_t left = textLen; left > 0 && *p != 0;) {
      if (isHigh(p[0]) && left > 1 && p[1] != 0 && isLow(p[1])) {
        if (referenceHolds(ctx, set, setLen, true, p[0], p[1], nocase)) return p;
        p += 2;
        left -= 2;
      } else {
        if (referenceHolds(ctx, set, setLen, false, p[0], 0, nocase)) return p;
        ++p;
        --left;
      }
    }
    return nullptr;
  }
  const std::int64_t n = textLen == kToZero ? lxuStrLen(ctx, text) : textLen;
  for (std::int64_t r = n - 1; r >= 0;) {
    if (r > 0 && isLow(text[r]) && isHigh(text[r - 1])) {
      if (referenceHolds(ctx, set, setLen, true, text[r - 1], text[r], nocase)) return text + r - 1;
      r -= 2;
    } else {
      if (referenceHolds(ctx, set, setLen, false, text[r], 0, nocase)) return text + r;
      --r;
    }
  }
  return nullptr;
}

// ---- Running both ---------------------------------------------------------------


Outcome runBoth(lxuContext *ctx, const std::u16string &text, std::uint32_t textLen, const std::u16string &set,
                std::uint32_t setLen, std::uint32_t flags) {
  const std::vector<lxuCodeUnit> t = bufferOf(text, textLen);
  const std::vector<lxuCodeUnit> s = bufferOf(set, setLen);
  const lxuCodeUnit *got = lxuSchSet(ctx, t.data(), textLen, s.data(), setLen, flags);
  const lxuCodeUnit *expected = referenceSearch(ctx, t.data(), textLen, s.data(), setLen, flags);
  const std::size_t gap = nextGap();
  const lxuCodeUnit *placedText = textPage().place(t, gap, u'a');
  const lxuCodeUnit *placedSet = otherPage().place(s, 7 - gap, u'a');
  const lxuCodeUnit *placed = lxuSchSet(ctx, placedText, textLen, placedSet, setLen, flags);
  const long offset = got == nullptr ? -1 : static_cast<long>(got - t.data());
  const long placedOffset = placed == nullptr ? -1 : static_cast<long>(placed - placedText);
  return {offset == placedOffset ? offset : -2, expected == nullptr ? -1 : static_cast<long>(expected - t.data())};
}

std::string describe(const std::u16string &text, std::uint32_t textLen, const std::u16string &set,
                     std::uint32_t setLen, std::uint32_t flags) {
  const auto length = [](std::uint32_t len) { return len == kToZero ? std::string("to zero") : std::to_string(len); };
  return "text " + hexUnits(text) + " (" + length(textLen) + ") set " + hexUnits(set) + " (" + length(setLen) +
         ") flags " + hex(flags);
}

// ---- Named cases -----------------------------------------------------------------

TEST_F(SetSearch, Cases) {
  struct Case {
    std::u16string text;
    std::uint32_t textLen;
    std::u16string set;
    std::uint32_t setLen;
    std::uint32_t flags;
    long expected;
  };
  const std::u16string aZeroB(u"a\0b", 3);
  const std::u16string xZeroA(u"x\0a", 3);
  const Case cases[] = {
      // First forward, last backward.
      {u"banana", kToZero, u"a", kToZero, 0, 1}, {u"banana", kToZero, u"a", kToZero, kBack, 5},
      {u"banana", kToZero, u"nb", kToZero, 0, 0}, {u"banana", kToZero, u"bn", kToZero, kBack, 4},
      {u"banana", kToZero, u"xyz", kToZero, 0, -1}, {u"banana", kToZero, u"xyz", kToZero, kBack, -1},
      {u"banana", 2, u"n", kToZero, 0, -1}, {u"banana", 3, u"n", kToZero, kBack, 2},
      // Lower-case mappings on both sides.
      {u"abcxyz", kToZero, u"XYZ", kToZero, kNoCase, 3}, {u"abcxyz", kToZero, u"XYZ", kToZero, 0, -1},
      {u"ABCXYZ", kToZero, u"bx", kToZero, kNoCase | kBack, 3}, {u"\u212A", kToZero, u"k", kToZero, kNoCase, 0},
      {u"\u212A", kToZero, u"k", kToZero, 0, -1}, {u"x\u03C2\u03C3", kToZero, u"\u03A3", kToZero, kNoCase, 2},
      {u"\u0434", kToZero, u"\u0414", kToZero, kNoCase | kBack, 0},
      // A pair in the set finds the pair, at its high surrogate, and never a lone half.
      {u"ab\U00010400", kToZero, u"\U00010400", kToZero, 0, 2}, {u"\U00010400a", kToZero, u"\U00010400", kToZero, kBack, 0},
      {u"\xD801x\xDC00", kToZero, u"\U00010400", kToZero, 0, -1}, {u"\xD801x\xDC00", kToZero, u"\U00010400", kToZero, kBack, -1},
      {u"\U00010428", kToZero, u"\U00010400", kToZero, kNoCase, 0}, {u"\U00010428", kToZero, u"\U00010400", kToZero, 0, -1},
      {u"a\U00010400", kToZero, u"\U00010428", kToZero, kNoCase | kBack, 1},
      // A lone surrogate is a single unit on both sides; a pair's half is none.
      {u"a\xD801" u"b", kToZero, u"\xD801", kToZero, 0, 1}, {u"a\xD801" u"b", kToZero, u"\xD801", kToZero, kBack, 1},
      {u"\U00010400", kToZero, u"\xD801", kToZero, 0, -1}, {u"\U00010400", kToZero, u"\xDC00", kToZero, kBack, -1},
      {u"\U00010400\xDC00", kToZero, u"\xDC00", kToZero, 0, 2}, {u"\xDC00\U00010400", kToZero, u"\xDC00", kToZero, kBack, 0},
      {u"\xDC00\xD801", kToZero, u"\xD801\xDC00", 1, 0, 1},
      // A length that cuts a pair leaves its high surrogate alone, in the text
      // and in the set.
      {u"\U00010400", 1, u"\xD801", kToZero, 0, 0}, {u"\U00010400", 1, u"\xD801", kToZero, kBack, 0},
      {u"\U00010400", 1, u"\U00010400", kToZero, 0, -1}, {u"\xD801x", kToZero, u"\U00010400", 1, 0, 0},
      {u"\U00010400", kToZero, u"\U00010400", 1, 0, -1},
      // A zero unit ends the set, and the text forward; backward it is ordinary.
      {u"b", kToZero, aZeroB, 3, 0, -1}, {u"xa", kToZero, aZeroB, 3, 0, 1}, {xZeroA, 3, u"a", kToZero, 0, -1},
      {xZeroA, 3, u"a", kToZero, kBack, 2}, {xZeroA, kToZero, u"a", kToZero, kBack, -1},
      // Nothing: an empty set or text.
      {u"abc", kToZero, u"", kToZero, 0, -1}, {u"abc", kToZero, u"", kToZero, kBack, -1},
      {u"abc", 0, u"a", kToZero, 0, -1}, {u"abc", 0, u"a", kToZero, kBack, -1},
      {u"", kToZero, u"a", kToZero, 0, -1}, {u"", kToZero, u"a", kToZero, kBack, -1},
      // Bits other than the two flags are ignored.
      {u"banana", kToZero, u"N", kToZero, 0x20 | 0x1 | 0x800 | kNoCase, 2},
  };
  for (const Case &c : cases) {
    const Outcome o = runBoth(ctx, c.text, c.textLen, c.set, c.setLen, c.flags);
    const std::string what = describe(c.text, c.textLen, c.set, c.setLen, c.flags);
    EXPECT_EQ(o.got, c.expected) << what;
    EXPECT_EQ(o.expected, c.expected) << "reference: " << what;
  }
}

TEST_F(SetSearch, NullOrEmptySetReadsNothing) {
  const lxuCodeUnit *unreadable = reinterpret_cast<const lxuCodeUnit *>(alignof(lxuCodeUnit) * 8);
  const lxuCodeUnit text[] = {'a', 0};
  for (std::uint32_t flags : {0u, kNoCase, kBack, kNoCase | kBack}) {
    EXPECT_EQ(lxuSchSet(ctx, text, kToZero, nullptr, 1, flags), nullptr);
    EXPECT_EQ(lxuSchSet(ctx, unreadable, kToZero, unreadable, 0, flags), nullptr);
  }
  EXPECT_EQ(lxuSchSet(ctx, unreadable, 0, text, kToZero, 0), nullptr);
}

// ---- Random texts and sets --------------------------------------------------------

// Pieces that exercise every rule: ASCII and Latin letters in both cases, Greek
// and Cyrillic case pairs (final sigma and the ohm sign among them), a
// supplementary case pair and a caseless pair, pairs sharing a high surrogate,
// lone halves of both kinds and zero units.
const std::u16string kPieces[] = {
    u"a", u"A", u"b", u"B", u"k", u"\u212A", u"\u00E9", u"\u00C9", u"\u00DF", u"\u1E9E",
    u"\u03A3", u"\u03C3", u"\u03C2", u"\u03C9", u"\u2126", u"\u0414", u"\u0434", u"\u0401", u"\u0451",
    u"\U00010400", u"\U00010428", u"\U0001D11E", u"\U00010401", u"\xD801", u"\xDC00", u"\xDC28", u"\xDBFF",
    std::u16string(1, u'\0'),
};

std::u16string randomUnits(std::mt19937 &random, std::size_t pieces, std::size_t alphabet) {
  std::u16string s;
  for (std::size_t i = 0; i < pieces; ++i) s += kPieces[random() % alphabet];
  return s;
}

// Sets of every size, so both a set of one or two starting units and one that
// overflows what the search keeps on the stack come up.
TEST_F(SetSearch, RandomTextsMatchTheReference) {
  std::mt19937 random(20241225);
  Mismatches bad("lxuSchSet on random texts");
  const std::size_t alphabets[] = {4, 6, 19, std::size(kPieces)}; // ASCII, Latin, + Greek/Cyrillic, all
  const std::size_t setSizes[] = {1, 2, 3, 6, 12, 20, 40, 90};
  for (int round = 0; round < 60000; ++round) {
    const std::size_t alphabet = alphabets[random() % std::size(alphabets)];
    const std::u16string text = randomUnits(random, random() % 14, alphabet);
    const std::u16string set = randomUnits(random, random() % (setSizes[random() % std::size(setSizes)] + 1), alphabet);
    const std::uint32_t textLen =
        random() % 3 == 0 ? kToZero : static_cast<std::uint32_t>(random() % (text.size() + 1));
    const std::uint32_t setLen =
        random() % 3 == 0 || set.empty() ? kToZero : static_cast<std::uint32_t>(1 + random() % set.size());
    const std::uint32_t flags = (random() % 2 == 0 ? kNoCase : 0) | (random() % 2 == 0 ? kBack : 0);
    const Outcome o = runBoth(ctx, text, textLen, set, setLen, flags);
    if (o.got != o.expected)
      bad.add(describe(text, textLen, set, setLen, flags) + ": " + std::to_string(o.got) + ", expected " +
              std::to_string(o.expected));
  }
  EXPECT_TRUE(bad.none());
}

// Sets of 1 to 40 distinct characters (ASCII letters in both cases, then Greek
// ones, then pairs), each sought in texts that hold one of them at every place:
// the search keeps the units a held character can begin with while there are
// few, and the set's keys while they fit, so every count on either side of
// those limits is covered, exactly and folded.
TEST_F(SetSearch, SetsOfEveryCountMatchTheReference) {
  std::u16string characters;
  for (char16_t c = u'A'; c <= u'L'; ++c) characters += c;
  for (char16_t c = u'm'; c <= u'r'; ++c) characters += c;
  for (char16_t c = 0x391; c <= 0x39A; ++c) characters += c;
  for (char32_t c = 0x10400; c < 0x10412; ++c) characters += units(c);
  std::mt19937 random(5);
  Mismatches bad("lxuSchSet with sets of every count");
  for (std::size_t count = 1; count <= characters.size(); ++count) {
    const std::u16string set = characters.substr(0, count);
    for (int round = 0; round < 40; ++round) {
      std::u16string text = randomUnits(random, 30, std::size(kPieces) - 1);
      text.insert(random() % (text.size() + 1), std::u16string(1, characters[random() % characters.size()]));
      for (std::uint32_t flags : {0u, kNoCase, kBack, kNoCase | kBack}) {
        const Outcome o = runBoth(ctx, text, kToZero, set, kToZero, flags);
        if (o.got != o.expected)
          bad.add(describe(text, kToZero, set, kToZero, flags) + ": " + std::to_string(o.got) + ", expected " +
                  std::to_string(o.expected));
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

// Long texts without a zero unit and small sets: the scans' block boundaries
// fall everywhere, and a set of many entries overflows the stack.
TEST_F(SetSearch, LongTextsMatchTheReference) {
  std::mt19937 random(11);
  Mismatches bad("lxuSchSet on long texts");
  for (int round = 0; round < 2000; ++round) {
    const std::size_t alphabet = round % 2 == 0 ? 6 : std::size(kPieces) - 1;
    const std::u16string text = randomUnits(random, 50 + random() % 250, alphabet);
    const std::u16string set = randomUnits(random, 1 + random() % (round % 3 == 0 ? 50 : 2), alphabet);
    for (std::uint32_t flags : {0u, kNoCase, kBack, kNoCase | kBack}) {
      const Outcome o = runBoth(ctx, text, kToZero, set, kToZero, flags);
      if (o.got != o.expected)
        bad.add(describe(text, kToZero, set, kToZero, flags) + ": " + std::to_string(o.got) + ", expected " +
                std::to_string(o.expected));
    }
  }
  EXPECT_TRUE(bad.none());
}

// Texts and sets that end against an unreadable page, zero-terminated or
// counted, at every alignment, with the one character of the set at every
// position: the block-wise scans must stay within them.
TEST_F(SetSearch, AgainstAnUnreadablePageMatchesTheReference) {
  GuardedPage textPage;
  GuardedPage setPage;
  const std::u16string sought[] = {u"b", u"\U00010400", u"\xD801", u"\xDC00", u"b\U00010428"};
  Mismatches bad("lxuSchSet against an unreadable page");
  for (const std::u16string &set : sought) {
    for (std::size_t length = 0; length <= 40; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        std::u16string text(length, u'a');
        for (std::size_t i = 0; i < length; ++i) text[i] = u"a\xD801" u"c\xDC00"[i % 4];
        for (std::size_t k = 0; k < set.size() && at + k < length; ++k) text[at + k] = set[k];
        for (std::size_t gap = 0; gap < 8; ++gap) {
          for (bool counted : {false, true}) {
            std::u16string placedText = text;
            std::u16string placedSet = set;
            if (!counted) {
              placedText.push_back(0);
              placedSet.push_back(0);
            }
            // What follows a counted text or set in its page must not be read, so
            // it is no zero unit that would end a walk that overran.
            const lxuCodeUnit *t = textPage.place(placedText, gap, u'b');
            const lxuCodeUnit *s = setPage.place(placedSet, gap / 2, u'a');
            const auto textLen = counted ? static_cast<std::uint32_t>(text.size()) : kToZero;
            const auto setLen = counted ? static_cast<std::uint32_t>(set.size()) : kToZero;
            for (std::uint32_t flags : {0u, kNoCase, kBack, kNoCase | kBack}) {
              const lxuCodeUnit *got = lxuSchSet(ctx, t, textLen, s, setLen, flags);
              const lxuCodeUnit *expected = referenceSearch(ctx, t, textLen, s, setLen, flags);
              if (got != expected)
                bad.add(describe(text, textLen, set, setLen, flags) + " alignment " + std::to_string(alignmentOf(t)) +
                        ": " + std::to_string(got == nullptr ? -1 : got - t) + ", expected " +
                        std::to_string(expected == nullptr ? -1 : expected - t));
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
