// tests/string/editTest.cpp: lxuAddToStr, lxuRmFromStr, lxuPadStr and lxuTrimStr:
// tables of the edges of each (count cuts after a high surrogate, empty sources and
// pads, partial pad copies at element and column boundaries in narrow and wide
// languages, separators in pairs and lone surrogates at the trimmed ends), then
// padding with separators undone by trimming, and random strings with pairs and
// lone surrogates that no edit may cut. Each string sits in a buffer of exactly
// the room its result needs plus a guard unit that must stay untouched.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

constexpr std::uint32_t kTrail = LXU_STR_TRAILING;
constexpr std::uint32_t kCol = LXU_CNT_COLUMN;
constexpr lxuCodeUnit kGuard = 0xBEEF;

class StringEditing : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    american = lxuGetCtx(nullptr, nullptr, "AMERICAN_AMERICA.US7ASCII");
    japanese = lxuGetCtx(nullptr, nullptr, "JAPANESE_JAPAN.UTF-16");
  }
  static void TearDownTestSuite() {
    for (lxuContext *c : {american, japanese}) {
      if (c != nullptr) {
        EXPECT_EQ(lxuFreCtx(nullptr, c), 1);
      }
    }
    american = japanese = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(american, nullptr);
    ASSERT_NE(japanese, nullptr) << "JAPANESE_JAPAN.UTF-16 is not in data/languages.txt";
  }
  static lxuContext *american;
  static lxuContext *japanese;
};
lxuContext *StringEditing::american = nullptr;
lxuContext *StringEditing::japanese = nullptr;

// A buffer holding s, its terminator, room for extra more units, and a guard.
struct Buffer {
  Buffer(const std::u16string &s, std::size_t extra) : units(s.begin(), s.end()) {
    units.push_back(0);
    units.resize(s.size() + 1 + extra, 0x7777);
    units.push_back(kGuard);
  }
  lxuCodeUnit *get() { return units.data(); }
  std::u16string text() const {
    std::u16string s;
    for (std::size_t i = 0; units[i] != 0; ++i) s.push_back(units[i]);
    return s;
  }
  bool guardKept() const { return units.back() == kGuard; }
  std::vector<lxuCodeUnit> units;
};

std::vector<lxuCodeUnit> terminated(const std::u16string &s) {
  std::vector<lxuCodeUnit> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

struct Result {
  std::uint32_t value;
  std::u16string text;
};

// ---- lxuAddToStr and lxuRmFromStr ------------------------------------------------------

TEST_F(StringEditing, AddToStrCases) {
  struct Case {
    std::u16string str, source;
    std::uint32_t count, flags;
    Result expected;
  };
  const Case cases[] = {
      {u"xyz", u"ab", 2, 0, {2, u"abxyz"}}, {u"xyz", u"ab", 2, kTrail, {2, u"xyzab"}},
      {u"xyz", u"ab", 9, 0, {2, u"abxyz"}}, {u"xyz", u"ab", 1, kTrail, {1, u"xyza"}},
      // Nothing to add: count 0, an empty source.
      {u"xyz", u"ab", 0, 0, {0, u"xyz"}}, {u"xyz", u"", 5, kTrail, {0, u"xyz"}}, {u"", u"ab", 2, 0, {2, u"ab"}},
      // A count cut after a high surrogate adds one unit less; so does a lone high
      // surrogate ending the source.
      {u"x", u"a\U0001D11E", 2, 0, {1, u"ax"}}, {u"x", u"a\U0001D11E", 3, kTrail, {3, u"xa\U0001D11E"}},
      {u"x", u"\U0001D11E", 1, kTrail, {0, u"x"}}, {u"x", u"a\xD800", 9, 0, {1, u"ax"}},
      {u"x", u"\xDC00", 1, 0, {1, u"\xDC00x"}},
      // Other flag bits are ignored.
      {u"xyz", u"ab", 2, kCol | 0x1, {2, u"abxyz"}},
  };
  for (const Case &c : cases) {
    Buffer b(c.str, c.source.size());
    const auto source = terminated(c.source);
    EXPECT_EQ(lxuAddToStr(american, b.get(), source.data(), c.count, c.flags), c.expected.value) << hexUnits(c.source);
    EXPECT_EQ(hexUnits(b.text()), hexUnits(c.expected.text)) << hexUnits(c.source) << " count " << c.count;
    EXPECT_TRUE(b.guardKept());
  }
  // Exactly len + n + 1 units of room suffice.
  Buffer exact(u"xyz", 2);
  const auto source = terminated(u"abc");
  EXPECT_EQ(lxuAddToStr(american, exact.get(), source.data(), 2, kTrail), 2u);
  EXPECT_EQ(exact.text(), u"xyzab");
  EXPECT_TRUE(exact.guardKept());
  EXPECT_EQ(lxuAddToStr(american, nullptr, source.data(), 2, 0), 0u);
}

TEST_F(StringEditing, RmFromStrCases) {
  struct Case {
    std::u16string str;
    std::uint32_t count;
    Result expected;
  };
  const Case cases[] = {
      {u"abcd", 2, {2, u"cd"}}, {u"abcd", 4, {4, u""}}, {u"abcd", 99, {4, u""}}, {u"abcd", 0, {0, u"abcd"}},
      {u"", 3, {0, u""}},
      // A count that would split a pair removes one unit less.
      {u"a\U0001D11E" u"b", 2, {1, u"\U0001D11E" u"b"}}, {u"a\U0001D11E" u"b", 3, {3, u"b"}},
      {u"\U0001D11E", 1, {0, u"\U0001D11E"}}, {u"\U0001D11E", 5, {2, u""}}, {u"\xDC00" u"a", 1, {1, u"a"}},
      // A lone high surrogate where the cut falls stays too.
      {u"a\xD800", 2, {1, u"\xD800"}},
  };
  for (const Case &c : cases) {
    Buffer b(c.str, 0);
    EXPECT_EQ(lxuRmFromStr(american, b.get(), c.count), c.expected.value) << hexUnits(c.str) << " count " << c.count;
    EXPECT_EQ(hexUnits(b.text()), hexUnits(c.expected.text)) << hexUnits(c.str) << " count " << c.count;
    EXPECT_TRUE(b.guardKept());
  }
}

// ---- lxuPadStr ---------------------------------------------------------------------

struct PadCase {
  std::u16string str, pad;
  std::uint32_t target, flags;
  Result expected;
};

Result runPad(lxuContext *ctx, const PadCase &c, std::size_t room) {
  Buffer b(c.str, room);
  const auto pad = terminated(c.pad);
  const std::uint32_t value = lxuPadStr(ctx, b.get(), pad.data(), c.target, c.flags);
  EXPECT_TRUE(b.guardKept()) << hexUnits(c.str) << " pad " << hexUnits(c.pad);
  return {value, b.text()};
}

TEST_F(StringEditing, PadStrInCodeUnits) {
  const PadCase cases[] = {
      // Two whole copies and one unit, before or after.
      {u"abc", u"xy", 8, 0, {8, u"xyxyxabc"}}, {u"abc", u"xy", 8, kTrail, {8, u"abcxyxyx"}},
      {u"abc", u"xy", 7, 0, {7, u"xyxyabc"}}, {u"", u"xy", 3, kTrail, {3, u"xyx"}},
      // Long enough already, or nothing to pad with: unchanged.
      {u"abc", u"xy", 3, 0, {3, u"abc"}}, {u"abc", u"xy", 1, kTrail, {3, u"abc"}}, {u"abc", u"", 9, 0, {3, u"abc"}},
      // The partial copy ends at an element boundary of the pad: not inside a
      // pair, not between a letter and its mark, not inside a jamo syllable.
      {u"a", u"\U0001D11E", 4, kTrail, {3, u"a\U0001D11E"}}, {u"a", u"x\U0001D11E", 3, kTrail, {2, u"ax"}},
      {u"a", u"\U0001D11E" u"x", 3, kTrail, {3, u"a\U0001D11E"}}, {u"a", u"x\u0301y", 3, kTrail, {3, u"ax\u0301"}},
      {u"a", u"xy\u0301", 3, kTrail, {2, u"ax"}}, {u"a", u"xy\u0301", 3, 0, {2, u"xa"}},
      {u"a", u"x\u0301y", 4, 0, {4, u"x\u0301y" u"a"}}, {u"a", u"\u1100\u1161\u11A8" u"b", 3, kTrail, {1, u"a"}},
      {u"a", u"\u0301x", 2, kTrail, {1, u"a"}},
  };
  for (const PadCase &c : cases) {
    const Result got = runPad(american, c, c.target > c.str.size() ? c.target - c.str.size() : 0);
    EXPECT_EQ(got.value, c.expected.value) << hexUnits(c.str) << " pad " << hexUnits(c.pad) << " target " << c.target;
    EXPECT_EQ(hexUnits(got.text), hexUnits(c.expected.text)) << hexUnits(c.pad) << " target " << c.target;
  }
}

TEST_F(StringEditing, PadStrInColumnsFollowsTheLanguage) {
  struct ColumnCase {
    PadCase pad;
    Result american, japanese;
  };
  const std::uint32_t left = kCol, right = kCol | kTrail;
  const ColumnCase cases[] = {
      // A wide pad character that does not fit is left out.
      {{u"ab", u"\u4E00", 5, right, {}}, {4, u"ab\u4E00"}, {4, u"ab\u4E00"}},
      {{u"ab", u"\u4E00", 6, left, {}}, {6, u"\u4E00\u4E00" u"ab"}, {6, u"\u4E00\u4E00" u"ab"}},
      {{u"ab", u"x\u4E00", 6, right, {}}, {6, u"abx\u4E00x"}, {6, u"abx\u4E00x"}},
      // Ambiguous characters: one column in AMERICAN, two in JAPANESE, in the
      // string and in the pad.
      {{u"\u00B1", u"-", 4, right, {}}, {4, u"\u00B1---"}, {4, u"\u00B1--"}},
      {{u"a", u"\u2460", 4, left, {}}, {4, u"\u2460\u2460\u2460" u"a"}, {3, u"\u2460" u"a"}},
      {{u"a", u"\u2460", 5, left, {}}, {5, u"\u2460\u2460\u2460\u2460" u"a"}, {5, u"\u2460\u2460" u"a"}},
      // Long enough, a pad of no columns (a lone surrogate), an empty pad.
      {{u"\u4E00\u4E00", u"x", 4, right, {}}, {4, u"\u4E00\u4E00"}, {4, u"\u4E00\u4E00"}},
      {{u"a", u"\xDC00", 4, right, {}}, {1, u"a"}, {1, u"a"}}, {{u"a", u"", 4, right, {}}, {1, u"a"}, {1, u"a"}},
      // A pair in the pad is copied whole or not at all.
      {{u"a", u"\U00020000" u"b", 5, right, {}}, {4, u"a\U00020000" u"b"}, {4, u"a\U00020000" u"b"}},
      {{u"a", u"b\U00020000", 5, right, {}}, {5, u"ab\U00020000" u"b"}, {5, u"ab\U00020000" u"b"}},
  };
  for (const ColumnCase &c : cases) {
    for (const auto &[ctx, expected] : {std::pair{american, c.american}, std::pair{japanese, c.japanese}}) {
      const Result got = runPad(ctx, c.pad, 2 * c.pad.target);
      const char *name = ctx == american ? "AMERICAN" : "JAPANESE";
      EXPECT_EQ(got.value, expected.value) << name << " " << hexUnits(c.pad.str) << " pad " << hexUnits(c.pad.pad)
                                           << " target " << c.pad.target;
      EXPECT_EQ(hexUnits(got.text), hexUnits(expected.text)) << name << " pad " << hexUnits(c.pad.pad);
      EXPECT_EQ(lxuCntElementGivenCodepoint(ctx, terminated(got.text).data(), LXU_LENGTH_TO_ZERO, kCol), got.value)
          << name << " result " << hexUnits(got.text);
    }
  }
}

// ---- lxuTrimStr --------------------------------------------------------------------

TEST_F(StringEditing, TrimStrCases) {
  struct Case {
    std::u16string str;
    Result leading, trailing;
  };
  const Case cases[] = {
      {u"  a ", {2, u"a "}, {3, u"  a"}}, {u"   ", {0, u""}, {0, u""}}, {u"", {0, u""}, {0, u""}},
      {u"a", {1, u"a"}, {1, u"a"}},
      // Tabs, line feeds and other controls stay; U+3000, U+2028, U+2029 and
      // U+00A0 go.
      {u"\ta\t", {3, u"\ta\t"}, {3, u"\ta\t"}}, {u"\n a", {3, u"\n a"}, {3, u"\n a"}},
      {u"\u3000\u2028" u"a\u2029\u00A0", {3, u"a\u2029\u00A0"}, {3, u"\u3000\u2028" u"a"}},
      // Lone surrogates stop the walk; a pair that is no separator does too.
      {u" \xDC00 ", {2, u"\xDC00 "}, {2, u" \xDC00"}}, {u" \xD800 ", {2, u"\xD800 "}, {2, u" \xD800"}},
      {u" \U0001D11E ", {3, u"\U0001D11E "}, {3, u" \U0001D11E"}},
      {u"\xDC00 ", {2, u"\xDC00 "}, {1, u"\xDC00"}}, {u" \xD800", {1, u"\xD800"}, {2, u" \xD800"}},
  };
  for (const Case &c : cases) {
    for (const auto &[flags, expected] : {std::pair{0u, c.leading}, std::pair{kTrail, c.trailing}}) {
      Buffer b(c.str, 0);
      EXPECT_EQ(lxuTrimStr(american, b.get(), flags), expected.value) << hexUnits(c.str) << " flags " << flags;
      EXPECT_EQ(hexUnits(b.text()), hexUnits(expected.text)) << hexUnits(c.str) << " flags " << flags;
      EXPECT_TRUE(b.guardKept());
    }
  }
}

// ---- Properties over random strings ------------------------------------------------

std::u16string randomUnits(std::mt19937 &random, std::size_t maxLength) {
  const char16_t pool[] = {u'a', u' ', 0x3000, 0x0301, 0x4E00, 0x00B1, 0xD800, 0xDC00, 0xD834, 0xDD1E};
  std::u16string s;
  const std::size_t length = random() % (maxLength + 1);
  for (std::size_t i = 0; i < length; ++i) {
    if (random() % 3 == 0) {
      s += u"\U0001D11E";
    } else {
      s.push_back(pool[random() % std::size(pool)]);
    }
  }
  return s;
}

// Whether some cut at [0, at) of the result splits a pair of the input that was
// whole: the unit before the cut a high surrogate, the one after it a low one.
bool splitsAt(const std::u16string &s, std::size_t at) {
  return at > 0 && at < s.size() && isHigh(s[at - 1]) && isLow(s[at]);
}

// Padding with separators, then trimming the same end, gives the string back
// when it has none at that end; in code units and in columns, both widths.
TEST_F(StringEditing, TrimmingUndoesPaddingWithSeparators) {
  std::mt19937 random(71);
  Mismatches bad("pad then trim");
  const std::u16string pads[] = {u" ", u"\u3000", u" \u3000", u"\u2028 "};
  for (int round = 0; round < 2000; ++round) {
    std::u16string s = randomUnits(random, 8);
    while (!s.empty() && (s.front() == u' ' || s.front() == 0x3000)) s.erase(0, 1);
    while (!s.empty() && (s.back() == u' ' || s.back() == 0x3000)) s.pop_back();
    const std::u16string &pad = pads[random() % std::size(pads)];
    for (std::uint32_t flags : {0u, kTrail, kCol, kCol | kTrail}) {
      for (lxuContext *ctx : {american, japanese}) {
        const std::uint32_t target = static_cast<std::uint32_t>(random() % 12);
        Buffer b(s, 2 * target + 2);
        const auto padUnits = terminated(pad);
        (void)lxuPadStr(ctx, b.get(), padUnits.data(), target, flags);
        const std::uint32_t kept = lxuTrimStr(ctx, b.get(), flags & kTrail);
        if (b.text() != s || kept != s.size() || !b.guardKept())
          bad.add(hexUnits(s) + " pad " + hexUnits(pad) + " target " + std::to_string(target) + " flags " +
                  std::to_string(flags) + ": " + hexUnits(b.text()));
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

// No edit leaves half of a pair at a cut: what is added, removed or padded ends
// on no high surrogate taken from a whole pair, and the result holds only pairs
// the inputs had. Padding reaches at most its target.
TEST_F(StringEditing, RandomEditsNeverCutAPair) {
  std::mt19937 random(72);
  Mismatches bad("cut pairs");
  for (int round = 0; round < 3000; ++round) {
    const std::u16string s = randomUnits(random, 8);
    const std::u16string other = randomUnits(random, 6);
    const auto source = terminated(other);
    const std::uint32_t count = static_cast<std::uint32_t>(random() % 10);
    const std::uint32_t flags = random() % 2 == 0 ? 0 : kTrail;
    const std::string what = hexUnits(s) + " / " + hexUnits(other) + " count " + std::to_string(count);

    Buffer added(s, other.size());
    const std::uint32_t n = lxuAddToStr(american, added.get(), source.data(), count, flags);
    if (n > count || n > other.size() || splitsAt(other, n) || !added.guardKept())
      bad.add("add " + what + ": " + std::to_string(n));

    Buffer removed(s, 0);
    const std::uint32_t r = lxuRmFromStr(american, removed.get(), count);
    if (splitsAt(s, r) || removed.text() != s.substr(r)) bad.add("remove " + what + ": " + std::to_string(r));

    for (lxuContext *ctx : {american, japanese}) {
      Buffer padded(s, count * (other.size() + 1) + 2); // lone surrogates take no column
      const std::uint32_t value = lxuPadStr(ctx, padded.get(), source.data(), count, flags | kCol);
      const std::u16string result = padded.text();
      const std::size_t added = result.size() - s.size();
      const std::size_t tailOfPad = added % std::max<std::size_t>(other.size(), 1);
      const bool grew = result.size() > s.size();
      const std::uint32_t columns = lxuCntElementGivenCodepoint(ctx, terminated(result).data(), LXU_LENGTH_TO_ZERO, kCol);
      const std::uint32_t before = lxuCntElementGivenCodepoint(ctx, terminated(s).data(), LXU_LENGTH_TO_ZERO, kCol);
      // A lone high surrogate before a lone low one where pieces meet makes a new
      // pair, whose columns the pieces did not have.
      const auto joins = [](const std::u16string &a, const std::u16string &b) {
        return !a.empty() && !b.empty() && isHigh(a.back()) && isLow(b.front());
      };
      const bool highInPad = std::any_of(other.begin(), other.end(), [](char16_t u) { return isHigh(u); });
      const bool lowFirst = (!other.empty() && isLow(other.front())) || (!s.empty() && isLow(s.front()));
      const bool newPair = joins(s, other) || (highInPad && lowFirst); // a partial copy may end on one
      if (!padded.guardKept() || splitsAt(other, tailOfPad) || (!newPair && value != columns) ||
          (!newPair && grew && columns > count) ||
          (value < count && grew && before >= count))
        bad.add("pad " + what + ": " + std::to_string(value) + " " + hexUnits(result));
    }
  }
  EXPECT_TRUE(bad.none());
}

} // namespace
} // namespace lxutest
