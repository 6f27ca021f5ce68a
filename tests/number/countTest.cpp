// tests/number/countTest.cpp: lxuCntElementGivenCodepoint and
// lxuCntCodepointGivenElement: tables of the edges of each counting unit (cut
// pairs, lone surrogates, leading marks, jamo runs, wide characters at the limit),
// then ICU as the oracle: code points on random units, text elements against
// grapheme clusters where the element rules agree with them, jamo membership and
// display widths for every code point in narrow and wide languages, and the walk
// from counts to units and back. Strings live in exactly sized heap buffers, so a
// read past the terminator shows under AddressSanitizer.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

constexpr std::uint32_t kCp = LXU_CNT_CODEPOINT;
constexpr std::uint32_t kEl = LXU_CNT_ELEMENT;
constexpr std::uint32_t kCol = LXU_CNT_COLUMN;
constexpr std::uint32_t kAll = LXU_LENGTH_TO_ZERO;

// The languages of the tests: narrow ambiguous widths with a byte and with the
// UTF-16 character set, wide ones with both.
struct Languages {
  lxuContext *american = nullptr;  // AMERICAN_AMERICA.US7ASCII
  lxuContext *universal = nullptr; // UNIVERSAL_WORLD.UTF-16
  lxuContext *japanese = nullptr;  // JAPANESE_JAPAN.UTF-16
  lxuContext *korean = nullptr;    // KOREAN_KOREA.US7ASCII
};

class Counting : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    lang.american = lxuGetCtx(nullptr, nullptr, "AMERICAN_AMERICA.US7ASCII");
    lang.universal = lxuGetCtx(nullptr, nullptr, "UNIVERSAL_WORLD.UTF-16");
    lang.japanese = lxuGetCtx(nullptr, nullptr, "JAPANESE_JAPAN.UTF-16");
    lang.korean = lxuGetCtx(nullptr, nullptr, "KOREAN_KOREA.US7ASCII");
  }
  static void TearDownTestSuite() {
    for (lxuContext *c : {lang.american, lang.universal, lang.japanese, lang.korean})
      if (c != nullptr) {
        EXPECT_EQ(lxuFreCtx(nullptr, c), 1);
      }
    lang = {};
  }
  void SetUp() override {
    ASSERT_NE(lang.american, nullptr);
    ASSERT_NE(lang.universal, nullptr);
    ASSERT_NE(lang.japanese, nullptr) << "JAPANESE_JAPAN.UTF-16 is not in data/languages.txt";
    ASSERT_NE(lang.korean, nullptr) << "KOREAN_KOREA.US7ASCII is not in data/languages.txt";
  }
  static Languages lang;
};
Languages Counting::lang;

// A string in a heap buffer of exactly its units and the terminator.
class Text {
public:
  explicit Text(const std::u16string &s) : units_(std::make_unique<lxuCodeUnit[]>(s.size() + 1)) {
    std::copy(s.begin(), s.end(), units_.get());
    units_[s.size()] = 0;
  }
  const lxuCodeUnit *get() const { return units_.get(); }

private:
  std::unique_ptr<lxuCodeUnit[]> units_;
};

std::uint32_t countOf(lxuContext *ctx, const std::u16string &s, std::uint32_t n, std::uint32_t unit) {
  return lxuCntElementGivenCodepoint(ctx, Text(s).get(), n, unit);
}
std::uint32_t unitsOf(lxuContext *ctx, const std::u16string &s, std::uint32_t n, std::uint32_t unit) {
  return lxuCntCodepointGivenElement(ctx, Text(s).get(), n, unit);
}

const char *unitName(std::uint32_t unit) {
  return unit == kCp ? "code points" : unit == kEl ? "elements" : "columns";
}

struct Case {
  std::u16string text;
  std::uint32_t n;
  std::uint32_t unit;
  std::uint32_t expected;
};

TEST_F(Counting, DegenerateArgumentsCountNothing) {
  for (std::uint32_t unit : {kCp, kEl, kCol}) {
    EXPECT_EQ(lxuCntElementGivenCodepoint(lang.american, nullptr, 5, unit), 0u);
    EXPECT_EQ(lxuCntCodepointGivenElement(lang.american, nullptr, 5, unit), 0u);
    EXPECT_EQ(countOf(lang.american, u"abc", 0, unit), 0u);
    EXPECT_EQ(unitsOf(lang.american, u"abc", 0, unit), 0u);
    EXPECT_EQ(countOf(lang.american, u"", kAll, unit), 0u);
    EXPECT_EQ(unitsOf(lang.american, u"", kAll, unit), 0u);
  }
  // Code points need no character data; the other units answer 0 without it.
  EXPECT_EQ(countOf(nullptr, u"a\U0001D11E", kAll, kCp), 2u);
  EXPECT_EQ(unitsOf(nullptr, u"a\U0001D11E", 2, kCp), 3u);
  ContextWithoutCharacterData bare;
  EXPECT_EQ(countOf(bare.get(), u"abc", kAll, kEl), 0u);
  EXPECT_EQ(unitsOf(bare.get(), u"abc", 2, kCol), 0u);
}

TEST_F(Counting, CountsInTheFirstNUnits) {
  const Case cases[] = {
      // Code points: a pair is one; a count ending on a high surrogate (a cut pair
      // or a lone one) leaves it out; a zero unit ends the text.
      {u"abc", kAll, kCp, 3}, {u"abc", 2, kCp, 2}, {std::u16string(u"ab\0cd", 5), 5, kCp, 2},
      {u"a\U0001D11E", 3, kCp, 2}, {u"a\U0001D11E", 2, kCp, 1}, {u"\U0001D11E\U0001D11E", 3, kCp, 1},
      {u"\xD800", 1, kCp, 0}, {u"a\xD800", kAll, kCp, 1}, {u"\xD800" u"a", 2, kCp, 2},
      {u"a\xDC00", 2, kCp, 2}, {u"\xDC00\xD800", kAll, kCp, 1},
      // Elements: a starter and its marks; leading marks count for nothing.
      {u"a\u0301b", kAll, kEl, 2}, {u"a\u0301\u0302", 1, kEl, 1}, {u"\u0301\u0302" u"a", kAll, kEl, 1},
      {u"\u0301", kAll, kEl, 0}, {u"\u0301" u"a", 1, kEl, 0},
      // A pair is looked up with its own properties: U+1D11E is a starter, U+1D167
      // a mark; a cut pair counts for nothing.
      {u"\U0001D11E\u0301", kAll, kEl, 1}, {u"a\U0001D167", kAll, kEl, 1}, {u"a\U0001D167", 2, kEl, 1},
      {u"\U0001D11E", 1, kEl, 0}, {u"a\U0001D11E", 2, kEl, 1}, {u"\U0001D167\U0001D167", kAll, kEl, 0},
      // Lone surrogates are starters; a high one at the end is left out.
      {u"a\xD800", kAll, kEl, 1}, {u"\xD800" u"a", kAll, kEl, 2}, {u"\xDC00\u0301", kAll, kEl, 1},
      // Jamo runs: L takes L, V and T; V takes V and T; T takes T; a syllable takes
      // none. The 15.0 members count: U+11A7 (V), U+11FF (T), Extended-A and -B.
      {u"\u1100\u1161\u11A8", kAll, kEl, 1}, {u"\u1100\u1100\u1161", kAll, kEl, 1},
      {u"\u1100\u1161\u1100", kAll, kEl, 2}, {u"\u1100\u11A8", kAll, kEl, 1}, {u"\u1161\u1100", kAll, kEl, 2},
      {u"\u1161\u1161\u11A8", kAll, kEl, 1}, {u"\u11A8\u11A8\u1161", kAll, kEl, 2}, {u"\uAC00\u11A8", kAll, kEl, 2},
      {u"\uAC00\u1161", kAll, kEl, 2}, {u"\u1100\uAC00", kAll, kEl, 2}, {u"\u1100\u11A7\u11FF", kAll, kEl, 1},
      {u"\uA960\uD7B0\uD7CB", kAll, kEl, 1}, {u"\uA97C\uD7C6\uD7FB", kAll, kEl, 1},
      {u"\u1100\u1161\u0301\u11A8", kAll, kEl, 2}, {u"\u1100\u1161\u11A8", 2, kEl, 1},
      // Columns (AMERICAN): ambiguous one, wide two, lone surrogates none, a cut
      // pair none; unlisted code points take EastAsianWidth.txt's defaults.
      {u"a\u00B1\u2460", kAll, kCol, 3}, {u"\u4E00\uFF21", kAll, kCol, 4}, {u"\uFF61", kAll, kCol, 1},
      {u"\U00020000", kAll, kCol, 2}, {u"\U00020000", 1, kCol, 0}, {u"a\xD800" u"b", kAll, kCol, 2},
      {u"\xDC00", kAll, kCol, 0}, {u"\u2E9A", kAll, kCol, 1}, {u"\U0002A6E0", kAll, kCol, 2},
      {u"\U0003FFFE", kAll, kCol, 1}, {u"\u4DC0", kAll, kCol, 1}, {u"\u4DBF", kAll, kCol, 2},
      // Any unit other than code points and elements counts columns.
      {u"a\u4E00", kAll, 0, 3}, {u"a\u4E00", kAll, 0x1234, 3}, {u"a\u4E00", kAll, kCp | kEl, 3},
  };
  for (const Case &c : cases)
    EXPECT_EQ(countOf(lang.american, c.text, c.n, c.unit), c.expected)
        << hexUnits(c.text) << " n " << c.n << " " << unitName(c.unit);
}

TEST_F(Counting, UnitsOfTheFirstNCountingUnits) {
  const Case cases[] = {
      // Code points: the low half of a pair is read past n; a lone high surrogate
      // ending the units taken is left out.
      {u"abc", 2, kCp, 2}, {u"a\U0001D11E" u"b", 2, kCp, 3}, {u"\U0001D11E", 1, kCp, 2},
      {u"a\xD800" u"b", 2, kCp, 1}, {std::u16string(u"ab\0c", 4), 5, kCp, 2}, {u"\xDC00" u"a", 1, kCp, 1},
      {u"abc", kAll, kCp, 3},
      // Elements: the first takes the leading marks, the last its marks after it.
      {u"\u0301\u0302" u"ab", 1, kEl, 3}, {u"a\u0301\u0302" u"b", 1, kEl, 3}, {u"a\u0301" u"b\u0302", 2, kEl, 4},
      {u"a\u0301", 5, kEl, 2}, {u"\u0301", 1, kEl, 1}, {u"a\U0001D167" u"b", 1, kEl, 3},
      {u"\U0001D167" u"a", 1, kEl, 3}, {u"\U0001D11E\u0301" u"a", 1, kEl, 3}, {u"\U0001D11E" u"a", 1, kEl, 2},
      {u"\u1100\u1161\u11A8" u"a", 1, kEl, 3}, {u"\u1100\u1161\u1100", 1, kEl, 2}, {u"\uAC00\u11A8", 1, kEl, 1},
      {u"\u1100\u1161\u0301" u"a", 1, kEl, 3}, {u"a\xD800", 2, kEl, 1}, {u"\xD800" u"a", 1, kEl, 0},
      {u"\xDC00\u0301" u"a", 1, kEl, 2},
      // Columns: a wide character that does not fit is not taken; lone surrogates
      // are passed over while columns remain.
      {u"ab", 1, kCol, 1}, {u"\u4E00" u"a", 1, kCol, 0}, {u"a\u4E00", 2, kCol, 1}, {u"a\u4E00", 3, kCol, 2},
      {u"\U00020000" u"a", 2, kCol, 2}, {u"\U00020000" u"a", 1, kCol, 0}, {u"a\xD800" u"b", 2, kCol, 3},
      {u"a\xD800", 5, kCol, 1}, {u"\xDC00" u"a", 1, kCol, 2}, {u"a\u00B1", 2, kCol, 2}, {u"a\xDC00", 1, kCol, 1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(unitsOf(lang.american, c.text, c.n, c.unit), c.expected)
        << hexUnits(c.text) << " n " << c.n << " " << unitName(c.unit);
}

// Ambiguous characters take two columns in the wide languages whatever their
// character set, one in the others.
TEST_F(Counting, AmbiguousWidthFollowsTheLanguage) {
  struct WidthCase {
    std::u16string text;
    std::uint32_t narrow;
    std::uint32_t wide;
  };
  const WidthCase cases[] = {{u"\u00B1", 1, 2}, {u"\u2460", 1, 2}, {u"a\u00B1" u"b", 3, 4}, {u"\u4E00", 2, 2},
                             {u"abc", 3, 3}, {u"\U0001F100", 1, 2}, {u"\uFFFD", 1, 2}};
  for (const WidthCase &c : cases) {
    for (lxuContext *narrow : {lang.american, lang.universal})
      EXPECT_EQ(countOf(narrow, c.text, kAll, kCol), c.narrow) << hexUnits(c.text);
    for (lxuContext *wide : {lang.japanese, lang.korean})
      EXPECT_EQ(countOf(wide, c.text, kAll, kCol), c.wide) << hexUnits(c.text);
  }
  EXPECT_EQ(unitsOf(lang.japanese, u"\u00B1" u"a", 1, kCol), 0u);
  EXPECT_EQ(unitsOf(lang.japanese, u"\u00B1" u"a", 2, kCol), 1u);
  EXPECT_EQ(unitsOf(lang.american, u"\u00B1" u"a", 1, kCol), 1u);
}

// ---- ICU as the oracle -------------------------------------------------------------

// Every code point in one string of its own: the columns it takes are ICU's East
// Asian width (W and F two, A two in a wide language, everything else one, ICU
// applying the file's defaults to unlisted code points), in both directions.
TEST_F(Counting, ColumnsOfEveryCodePointMatchIcu) {
  struct Language {
    lxuContext *ctx;
    std::uint32_t ambiguous;
    const char *name;
  };
  const Language languages[] = {{lang.american, 1, "AMERICAN"},
                                {lang.universal, 1, "UNIVERSAL"},
                                {lang.japanese, 2, "JAPANESE"},
                                {lang.korean, 2, "KOREAN.US7ASCII"}};
  for (const Language &l : languages) {
    Mismatches bad(std::string("columns in ") + l.name);
    for (std::uint32_t cp = 1; cp <= kMaxCodePoint; ++cp) {
      if (isSurrogate(cp)) continue;
      const auto eaw = static_cast<UEastAsianWidth>(u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_EAST_ASIAN_WIDTH));
      const std::uint32_t expected = eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH ? 2 : eaw == U_EA_AMBIGUOUS ? l.ambiguous : 1;
      const std::u16string s = units(cp);
      const Text text(s);
      const auto size = static_cast<std::uint32_t>(s.size());
      const std::uint32_t got = lxuCntElementGivenCodepoint(l.ctx, text.get(), size, kCol);
      const std::uint32_t whole = lxuCntCodepointGivenElement(l.ctx, text.get(), expected, kCol);
      const std::uint32_t short1 = lxuCntCodepointGivenElement(l.ctx, text.get(), expected - 1, kCol);
      if (got != expected || whole != size || short1 != 0)
        bad.add(hex(cp) + ": " + std::to_string(got) + " columns, units " + std::to_string(whole) + "/" +
                std::to_string(short1) + ", expected " + std::to_string(expected));
    }
    EXPECT_TRUE(bad.none());
  }
}

// Random units, surrogates frequent: the code points in the first n units are
// ICU's count less a high surrogate ending them, and the units of the first k
// code points are ICU's forward steps less such a unit.
TEST_F(Counting, CodePointsOfRandomUnitsMatchIcu) {
  std::mt19937 random(61);
  const char16_t pool[] = {u'a', 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0x0301, 0xFFFF};
  Mismatches bad("code points");
  for (int round = 0; round < 3000; ++round) {
    std::u16string s;
    const std::size_t length = random() % 12;
    for (std::size_t i = 0; i < length; ++i)
      s.push_back(random() % 3 == 0 ? static_cast<char16_t>(1 + random() % 0xFFFF) : pool[random() % 8]);
    for (char16_t &u : s)
      if (u == 0) u = u'z';
    const Text text(s);
    const auto *icu = reinterpret_cast<const UChar *>(text.get());
    for (std::uint32_t n = 1; n <= s.size(); ++n) {
      const std::uint32_t expected = static_cast<std::uint32_t>(u_countChar32(icu, static_cast<int32_t>(n))) -
                                     (isHigh(s[n - 1]) ? 1 : 0);
      const std::uint32_t got = lxuCntElementGivenCodepoint(lang.american, text.get(), n, kCp);
      if (got != expected) bad.add(hexUnits(s) + " n " + std::to_string(n) + ": " + std::to_string(got));
    }
    const auto total = static_cast<std::uint32_t>(u_countChar32(icu, -1));
    for (std::uint32_t k = 1; k <= total + 1; ++k) {
      int32_t pos = 0;
      for (std::uint32_t i = 0; i < k && icu[pos] != 0; ++i) U16_FWD_1(icu, pos, -1);
      const std::uint32_t expected = static_cast<std::uint32_t>(pos) - (pos > 0 && isHigh(s[pos - 1]) ? 1 : 0);
      const std::uint32_t got = lxuCntCodepointGivenElement(lang.american, text.get(), k, kCp);
      if (got != expected) bad.add(hexUnits(s) + " k " + std::to_string(k) + ": " + std::to_string(got));
    }
  }
  EXPECT_TRUE(bad.none());
}

// Pieces of text whose elements are grapheme clusters: letters (one a pair),
// combining marks of non-zero class (two of them pairs), conjoining jamo of all
// three blocks and precomposed syllables.
enum class Piece { Letter, Mark, L, V, T, Syllable };
struct Token {
  std::u16string text;
  Piece kind;
};
const std::vector<Token> &tokens() {
  static const std::vector<Token> all = {
      {u"a", Piece::Letter}, {u"\u00E9", Piece::Letter}, {u"\u05D0", Piece::Letter}, {u"\u4E00", Piece::Letter},
      {u"\U00010400", Piece::Letter}, {u"\U00020000", Piece::Letter}, {u"\u0301", Piece::Mark},
      {u"\u0316", Piece::Mark}, {u"\u05B0", Piece::Mark}, {u"\u3099", Piece::Mark}, {u"\U0001D167", Piece::Mark},
      {u"\U000101FD", Piece::Mark}, {u"\u1100", Piece::L}, {u"\u115F", Piece::L}, {u"\uA960", Piece::L},
      {u"\u1161", Piece::V}, {u"\u11A7", Piece::V}, {u"\uD7B0", Piece::V}, {u"\u11A8", Piece::T},
      {u"\u11FF", Piece::T}, {u"\uD7FB", Piece::T}, {u"\uAC00", Piece::Syllable}, {u"\uAC01", Piece::Syllable},
  };
  return all;
}

// Where the element rules and grapheme clusters differ: an L before a T or a
// syllable, and a syllable before a V or T (clusters join them, elements do not).
bool rulesDiffer(Piece before, Piece after) {
  if (before == Piece::L) return after == Piece::T || after == Piece::Syllable;
  if (before == Piece::Syllable) return after == Piece::V || after == Piece::T;
  return false;
}

std::u16string randomText(std::mt19937 &random, std::size_t pieces) {
  std::u16string s;
  Piece last = Piece::Letter;
  while (pieces > 0) {
    const Token &t = tokens()[random() % tokens().size()];
    if (s.empty() && t.kind == Piece::Mark) continue;
    if (!s.empty() && rulesDiffer(last, t.kind)) continue;
    s += t.text;
    last = t.kind;
    --pieces;
  }
  return s;
}

// The cluster ends ICU's character break iterator finds in s.
std::vector<std::uint32_t> clusterEnds(const std::u16string &s) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  EXPECT_TRUE(U_SUCCESS(status));
  const icu::UnicodeString text(reinterpret_cast<const UChar *>(s.data()), static_cast<int32_t>(s.size()));
  it->setText(text);
  std::vector<std::uint32_t> ends;
  for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next()) ends.push_back(static_cast<std::uint32_t>(b));
  return ends;
}

// On such text the k-th element ends where the k-th cluster does, and the
// elements in the first u units are the clusters that start before u (before
// u - 1 when unit u - 1 is a high surrogate, which the count leaves out).
TEST_F(Counting, ElementsAreGraphemeClustersWhereTheRulesAgree) {
  std::mt19937 random(62);
  Mismatches bad("elements against clusters");
  for (int round = 0; round < 3000; ++round) {
    const std::u16string s = randomText(random, 1 + random() % 10);
    const std::vector<std::uint32_t> ends = clusterEnds(s);
    const Text text(s);
    for (std::uint32_t k = 1; k <= ends.size(); ++k) {
      const std::uint32_t got = lxuCntCodepointGivenElement(lang.universal, text.get(), k, kEl);
      if (got != ends[k - 1]) bad.add(hexUnits(s) + " element " + std::to_string(k) + " ends at " + std::to_string(got));
    }
    if (lxuCntCodepointGivenElement(lang.universal, text.get(), static_cast<std::uint32_t>(ends.size()) + 3, kEl) != s.size())
      bad.add(hexUnits(s) + ": more elements than there are do not take the whole text");
    for (std::uint32_t u = 1; u <= s.size(); ++u) {
      const std::uint32_t limit = isHigh(s[u - 1]) ? u - 1 : u;
      std::uint32_t expected = 0;
      for (std::size_t i = 0; i < ends.size(); ++i) {
        const std::uint32_t start = i == 0 ? 0 : ends[i - 1];
        if (start < limit) ++expected;
      }
      const std::uint32_t got = lxuCntElementGivenCodepoint(lang.universal, text.get(), u, kEl);
      if (got != expected) bad.add(hexUnits(s) + " units " + std::to_string(u) + ": " + std::to_string(got) + " elements");
    }
  }
  EXPECT_TRUE(bad.none());
}

// Which units are L, V and T, for every BMP character after each kind of jamo:
// the element rules over ICU's Hangul syllable types decide whether the pair is
// one element or two; a mark is always taken. The NLS core's jamo all lie in the
// three Hangul Jamo blocks, which the counting relies on to skip other units.
TEST_F(Counting, JamoMembershipMatchesIcuForEveryUnit) {
  struct Prefix {
    char16_t unit;
    UHangulSyllableType kind;
  };
  const Prefix prefixes[] = {{0x1100, U_HST_LEADING_JAMO}, {0x1161, U_HST_VOWEL_JAMO}, {0x11A8, U_HST_TRAILING_JAMO}};
  const auto takes = [](UHangulSyllableType last, UHangulSyllableType next) {
    if (next == U_HST_NOT_APPLICABLE || next == U_HST_LV_SYLLABLE || next == U_HST_LVT_SYLLABLE) return false;
    if (last == U_HST_LEADING_JAMO) return true;
    if (last == U_HST_VOWEL_JAMO) return next != U_HST_LEADING_JAMO;
    return next == U_HST_TRAILING_JAMO;
  };
  Mismatches bad("jamo runs");
  for (std::uint32_t c = 1; c <= 0xFFFF; ++c) {
    if (isSurrogate(c)) continue;
    const auto kind = static_cast<UHangulSyllableType>(u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_HANGUL_SYLLABLE_TYPE));
    const bool mark = u_getCombiningClass(static_cast<UChar32>(c)) != 0;
    for (const Prefix &p : prefixes) {
      const std::u16string s{p.unit, static_cast<char16_t>(c)};
      const std::uint32_t expected = mark || takes(p.kind, kind) ? 1 : 2;
      const std::uint32_t got = countOf(lang.universal, s, kAll, kEl);
      if (got != expected) bad.add(hexUnits(s) + ": " + std::to_string(got) + " elements");
    }
    const unsigned char bytes[2] = {static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c & 0xFF)};
    const std::uint32_t segment = nlsSegmentClassOf(bytes, 2);
    const bool jamo = segment == NLS_SEGMENT_LEADING_JAMO || segment == NLS_SEGMENT_VOWEL_JAMO ||
                      segment == NLS_SEGMENT_TRAILING_JAMO;
    const bool inBlocks = (c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF);
    if (jamo && !inBlocks) bad.add(hex(c) + " is a jamo outside the Hangul Jamo blocks");
  }
  EXPECT_TRUE(bad.none());
}

// ---- Walks between units and counts --------------------------------------------------

// Text of letters, marks, jamo, pairs and lone low surrogates (no lone high ones,
// which the end rule leaves out and so have no boundary after them).
std::u16string mixedText(std::mt19937 &random, std::size_t pieces, bool loneLow) {
  std::u16string s;
  for (std::size_t i = 0; i < pieces; ++i) {
    if (loneLow && random() % 8 == 0) {
      s.push_back(0xDC00);
      continue;
    }
    s += tokens()[random() % tokens().size()].text;
  }
  return s;
}

// From a count to its units and back lands on the same boundary: for every k up
// to the whole count, u = units(k) holds k, and units(count(u)) is u again; the
// whole count takes the whole text (none when it is only marks). In
// columns a wide character that does not fit may leave one column unused.
TEST_F(Counting, CountsToUnitsAndBackReturnToTheBoundary) {
  std::mt19937 random(63);
  Mismatches bad("round trips");
  for (int round = 0; round < 2000; ++round) {
    for (std::uint32_t unit : {kCp, kEl, kCol}) {
      for (lxuContext *ctx : {lang.american, lang.japanese}) {
        const std::u16string s = mixedText(random, random() % 10, unit != kCol);
        const Text text(s);
        const std::uint32_t total = lxuCntElementGivenCodepoint(ctx, text.get(), kAll, unit);
        for (std::uint32_t k = 0; k <= total; ++k) {
          const std::uint32_t u = lxuCntCodepointGivenElement(ctx, text.get(), k, unit);
          const std::uint32_t back = lxuCntElementGivenCodepoint(ctx, text.get(), u, unit);
          const std::uint32_t again = lxuCntCodepointGivenElement(ctx, text.get(), back, unit);
          const bool countOk = unit == kCol ? back == k || back + 1 == k : back == k;
          if (!countOk || again != u)
            bad.add(hexUnits(s) + " " + unitName(unit) + " " + std::to_string(k) + ": units " + std::to_string(u) +
                    ", back " + std::to_string(back) + ", again " + std::to_string(again));
        }
        if (lxuCntCodepointGivenElement(ctx, text.get(), total, unit) != (total == 0 ? 0 : s.size()))
          bad.add(hexUnits(s) + " " + unitName(unit) + ": the whole count does not take the whole text");
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

// Random units with pairs and lone surrogates of both kinds: no length ends inside
// a pair, and a count over units ending on one equals the count without it.
TEST_F(Counting, NoCountEndsInsideAPair) {
  std::mt19937 random(64);
  const char16_t pool[] = {u'a', 0x0301, 0x4E00, 0x00B1, 0x1100, 0x1161, 0x11A8, 0xD834, 0xDD1E, 0xDD67, 0xD800, 0xDC00};
  Mismatches bad("cut pairs");
  for (int round = 0; round < 3000; ++round) {
    std::u16string s;
    const std::size_t length = random() % 12;
    for (std::size_t i = 0; i < length; ++i) {
      if (random() % 3 == 0) {
        s += u"\U0001D11E";
      } else {
        s.push_back(pool[random() % std::size(pool)]);
      }
    }
    const Text text(s);
    for (std::uint32_t unit : {kCp, kEl, kCol}) {
      for (std::uint32_t n = 1; n <= s.size() + 2; ++n) {
        const std::uint32_t u = lxuCntCodepointGivenElement(lang.japanese, text.get(), n, unit);
        if (u > s.size() || (u > 0 && u < s.size() && isHigh(s[u - 1]) && isLow(s[u])))
          bad.add(hexUnits(s) + " " + unitName(unit) + " " + std::to_string(n) + ": " + std::to_string(u) + " units");
        // The unit before it, when a lone high surrogate, is left out of the
        // shorter count and counted in this one (a code point, an element).
        const std::uint32_t before = n >= 2 && isHigh(s[n - 2]) && unit != kCol ? 1 : 0;
        if (n <= s.size() && isHigh(s[n - 1]) &&
            lxuCntElementGivenCodepoint(lang.japanese, text.get(), n, unit) !=
                lxuCntElementGivenCodepoint(lang.japanese, text.get(), n - 1, unit) + before)
          bad.add(hexUnits(s) + " " + unitName(unit) + " in " + std::to_string(n) + " units counts the high surrogate");
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

} // namespace
} // namespace lxutest
