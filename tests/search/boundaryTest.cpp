// tests/search/boundaryTest.cpp: lxuSchBoundary against its edge cases, the Unicode
// break-test files, and the properties every kind keeps: forward and backward find
// the same boundaries, none inside a surrogate pair, n steps equal one search for
// the n-th, and every result lies within the text.
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lxu.h"
#include "support/breakTest.h"
#include "support/testSupport.h"

namespace {

using breaktest::appendCodePoint;
using breaktest::ascii;
using breaktest::BreakLine;
using breaktest::readBreakTest;
using breaktest::Units;
constexpr std::uint32_t kZ = LXU_LENGTH_TO_ZERO;
constexpr std::uint32_t kBack = LXU_SCH_BACKWARD;
constexpr std::uint32_t kG = LXU_BND_GRAPHEME, kW = LXU_BND_WORD, kS = LXU_BND_SENTENCE, kL = LXU_BND_LINE;

class BoundaryTest : public lxutest::ContextTest {
protected:
  // The position (units from text) of a search, -1 for NULL. The text is copied
  // with a zero unit after it, so kZ searches end there.
  static long search(const Units &text, std::uint32_t len, std::uint32_t count, std::uint32_t flags) {
    return breaktest::search(ctx, text, len, count, flags);
  }
  // Every boundary found by searches for the 1st, 2nd, ... boundary, until NULL.
  static std::vector<long> all(const Units &text, std::uint32_t flags) {
    std::vector<long> found;
    for (std::uint32_t n = 1; n <= text.size() + 2; ++n) {
      const long r = search(text, static_cast<std::uint32_t>(text.size()), n, flags);
      if (r < 0) break;
      found.push_back(r);
    }
    return found;
  }
};

// ---- Edge cases -------------------------------------------------------------------

struct EdgeCase {
  const char *what;
  Units text;
  std::uint32_t len; // kZ or a length
  std::uint32_t count;
  std::uint32_t flags;
  long expected; // -1: NULL
};

Units units(std::initializer_list<std::uint32_t> cps) {
  Units u;
  for (std::uint32_t cp : cps) appendCodePoint(u, cp);
  return u;
}

TEST_F(BoundaryTest, EdgeCases) {
  const Units abcDef = ascii("abc def");
  const EdgeCase cases[] = {
      // count 0: the start forward, the end backward; code points refuse an empty text.
      {"count 0 forward", ascii("ab"), kZ, 0, kW, 0},
      {"count 0 backward, length to zero", ascii("abc"), kZ, 0, kW | kBack, 3},
      {"count 0 forward code points, empty", Units{}, kZ, 0, 0, -1},
      // Code points.
      {"code points back 3 of abc", ascii("abc"), 3, 3, kBack, 0},
      {"code points back 4 of abc", ascii("abc"), 3, 4, kBack, -1},
      {"code points back over a final pair", units({'a', 0x10400}), 3, 1, kBack, 1},
      {"code points forward over a leading pair", units({0x10400, 'a', 'b'}), kZ, 1, 0, 2},
      {"code points forward, budget 1 before a high surrogate", units({0x10400, 'a'}), 1, 1, 0, -1},
      // Repaired: a high surrogate before a unit that is no low surrogate is one
      // step by itself, as backward reads it (was: two units in one step).
      {"code points forward, high then letter", Units{0xD800, 'a', 'b'}, kZ, 1, 0, 1},
      // Repaired: a lone low surrogate after a letter is its own step.
      {"code points back, letter then lone low", Units{'a', 0xDC00}, 2, 1, kBack, 1},
      // Words forward and backward over "abc def".
      {"word forward 1", abcDef, kZ, 1, kW, 3},
      {"word forward 2", abcDef, kZ, 2, kW, 4},
      {"word forward 3: the end is no boundary", abcDef, kZ, 3, kW, -1},
      {"word backward 1", abcDef, 7, 1, kW | kBack, 4},
      {"word backward 2", abcDef, 7, 2, kW | kBack, 3},
      {"word backward 3", abcDef, 7, 3, kW | kBack, 0},
      {"word backward 4", abcDef, 7, 4, kW | kBack, -1},
      // Repaired: a trailing mark stays with its letter (was NULL).
      {"word backward a U+0301", units({'a', 0x301}), 2, 1, kW | kBack, 0},
      {"word forward don't go", ascii("don't go"), kZ, 1, kW, 5},
      {"word forward 12,345.6% x", ascii("12,345.6% x"), kZ, 1, kW, 9},
      {"word forward $12 x", ascii("$12 x"), kZ, 1, kW, 3},
      {"word forward a-b c", ascii("a-b c"), kZ, 1, kW, 3},
      // Repaired: "0A" joins forward as "A0" does; a digit keeps its mark; CR LF is one element.
      {"word forward 0A x", ascii("0A x"), kZ, 1, kW, 2},
      {"word backward A0", ascii("xA0"), 3, 1, kW | kBack, 0},
      {"word forward digit mark", units({'1', 0x301, ' ', 'x'}), kZ, 1, kW, 2},
      {"word forward CR LF", units({'\r', '\n', 'a'}), kZ, 1, kW, 2},
      {"word backward CR LF", units({'a', '\r', '\n'}), 3, 1, kW | kBack, 1},
      // Sentences.
      {"sentence a. B", ascii("a. B"), kZ, 1, kS, 3},
      {"sentence a. b", ascii("a. b"), kZ, 1, kS, -1},
      {"sentence Hi! next", ascii("Hi! next"), kZ, 1, kS, 4},
      {"sentence Hi. (Next", ascii("Hi. (Next"), kZ, 1, kS, 4},
      {"sentence Mr. Smith. Next 1", ascii("Mr. Smith. Next"), kZ, 1, kS, 4},
      {"sentence Mr. Smith. Next 2", ascii("Mr. Smith. Next"), kZ, 2, kS, 11},
      // Repaired: the boundary falls before the bracket, not after it.
      {"sentence Hi. (1", ascii("Hi. (1"), kZ, 1, kS, 4},
      // Repaired: backward, a full stop does not end "U.S.A" inside.
      {"sentence backward U.S.A", ascii("U.S.A"), 5, 1, kS | kBack, 0},
      // Repaired classes: a closing quotation mark (Pf) ends the sentence it closes;
      // a soft hyphen (Cf) is a mark and U+0085 a space, so neither starts a
      // sentence after "!"; an opening quotation mark (Pi) after a bracket is open.
      {"sentence quoted Go? He", units({0x201C, 'G', 'o', '?', 0x201D, ' ', 'H', 'e'}), kZ, 1, kS, 6},
      {"sentence Hi! soft hyphen next", units({'H', 'i', '!', 0xAD, ' ', 'n', 'e', 'x', 't'}), kZ, 1, kS, 5},
      {"sentence Hi! U+0085 next", units({'H', 'i', '!', 0x85, 'n', 'e', 'x', 't'}), kZ, 1, kS, 4},
      {"sentence Hi. (quote the", units({'H', 'i', '.', ' ', '(', 0x201C, 't', 'h', 'e'}), kZ, 1, kS, -1},
      // Backward, boundaries that depend on text of any length before them: the
      // terminator behind closes and spaces, the bracket behind ". ", the space
      // after a paragraph separator. Repaired: "Hi!)) B" gave 3, "Hi. (1" 0 and
      // the paragraph case 3 (forward gives 6, 4 and 2); the other rows hold the
      // texts in which the same left contexts make no boundary.
      {"sentence backward Hi!)) B 1", ascii("Hi!)) B"), 7, 1, kS | kBack, 6},
      {"sentence backward Hi!)) B 2", ascii("Hi!)) B"), 7, 2, kS | kBack, 0},
      {"sentence backward Hi)) B", ascii("Hi)) B"), 6, 1, kS | kBack, 0},
      {"sentence backward Hi. (1", ascii("Hi. (1"), 6, 1, kS | kBack, 4},
      {"sentence backward Hi. (x", ascii("Hi. (x"), 6, 1, kS | kBack, 0},
      {"sentence backward e.g. the", ascii("e.g. the"), 8, 1, kS | kBack, 0},
      {"sentence backward paragraph space B", units({'a', 0x2029, ' ', 'B'}), 4, 1, kS | kBack, 2},
      // Graphemes.
      {"grapheme CR LF forward", units({'\r', '\n', 'a'}), kZ, 1, kG, 2},
      {"grapheme CR LF backward", units({'a', '\r', '\n'}), 3, 1, kG | kBack, 1},
      // Repaired: a pair is one character (was split between its halves).
      {"grapheme forward over a pair", units({0x10400, 'a'}), kZ, 1, kG, 2},
      {"grapheme backward over a pair", units({'a', 0x10400}), 3, 1, kG | kBack, 1},
      {"grapheme virama joins consonants", units({0x915, 0x94D, 0x937, 'x'}), kZ, 1, kG, 3},
      {"grapheme jamo sequence", units({0x1100, 0x1161, 0x11A8, 'x'}), kZ, 1, kG, 3},
      // Repaired: backward no longer joins a mark to the base after it: the same
      // clusters as forward, "a U+0301" and "b U+0301".
      {"grapheme backward a' b' 1", units({'a', 0x301, 'b', 0x301}), 4, 1, kG | kBack, 2},
      {"grapheme backward a' b' 2", units({'a', 0x301, 'b', 0x301}), 4, 2, kG | kBack, 0},
      {"grapheme forward a' b'", units({'a', 0x301, 'b', 0x301}), kZ, 1, kG, 2},
      // Repaired: a spacing mark of combining class other than 0 is a mark, so
      // "a U+0301 U+1D165" and its reordered form "a U+1D165 U+0301" are both one
      // cluster (as "other", U+1D165 split from the cluster before it).
      {"grapheme tone mark joins forward", units({'a', 0x302E, 'x'}), kZ, 1, kG, 2},
      {"grapheme tone mark joins backward", units({'a', 0x302E}), 2, 1, kG | kBack, 0},
      {"grapheme a U+0301 U+1D165", units({'a', 0x301, 0x1D165, 'x'}), kZ, 1, kG, 4},
      {"grapheme a U+1D165 U+0301", units({'a', 0x1D165, 0x301, 'x'}), kZ, 1, kG, 4},
      // Jamo added after the original block, through the NLS core's classes.
      {"grapheme extended jamo", units({0xA960, 0xD7B0, 'x'}), kZ, 1, kG, 2},
      // Priority of the kind flags: grapheme over word over sentence over line.
      {"grapheme wins over word", ascii("ab c"), kZ, 1, kG | kW | kS | kL, 1},
      {"word wins over sentence", ascii("ab. C"), kZ, 1, kW | kS | kL, 2},
      {"sentence wins over line", ascii("ab. C"), kZ, 1, kS | kL, 4},
      // A zero budget yields NULL for every kind.
      {"len 0 code points", ascii("ab"), 0, 1, 0, -1},
      {"len 0 grapheme", ascii("ab"), 0, 1, kG, -1},
      {"len 0 word", ascii("ab"), 0, 1, kW, -1},
      {"len 0 sentence", ascii("ab"), 0, 1, kS, -1},
  };
  for (const EdgeCase &c : cases)
    EXPECT_EQ(search(c.text, c.len, c.count, c.flags), c.expected) << c.what;
}

// The line kind is wired to the line steps: its results lie within the text.
TEST_F(BoundaryTest, LineKindIsWired) {
  const Units text = ascii("ab cd");
  for (std::uint32_t n = 1; n <= 3; ++n) {
    const long f = search(text, kZ, n, kL), b = search(text, 5, n, kL | kBack);
    EXPECT_TRUE(f >= -1 && f <= 5) << n;
    EXPECT_TRUE(b >= -1 && b <= 5) << n;
  }
}

// ---- The Unicode break-test files ----------------------------------------------

struct Figures {
  std::size_t lines, forward, backward;
};

// A line agrees forward when searches for the 1st, 2nd, ... boundary after the
// start give exactly its interior boundaries; backward when searches from the end
// give exactly those and the start.
Figures agreement(lxuContext *ctx, const std::vector<BreakLine> &lines, std::uint32_t kind) {
  Figures f{lines.size(), 0, 0};
  for (const BreakLine &b : lines) {
    Units z = b.text;
    z.push_back(0);
    const auto len = static_cast<std::uint32_t>(b.text.size());
    std::set<long> forward, backward;
    for (std::uint32_t n = 1; n <= len + 1; ++n) {
      const lxuCodeUnit *r = lxuSchBoundary(ctx, z.data(), len, n, kind);
      if (r == nullptr) break;
      forward.insert(r - z.data());
    }
    for (std::uint32_t n = 1; n <= len + 1; ++n) {
      const lxuCodeUnit *r = lxuSchBoundary(ctx, z.data(), len, n, kind | kBack);
      if (r == nullptr) break;
      backward.insert(r - z.data());
    }
    std::set<long> withStart = b.interior;
    withStart.insert(0);
    f.forward += forward == b.interior;
    f.backward += backward == withStart;
  }
  return f;
}

struct FileFigures {
  const char *file;
  std::uint32_t kind;
  std::size_t lines, forward, backward;
};

TEST_F(BoundaryTest, BreakTestFiles) {
  // The figures after the repairs; the tables as designed agreed on grapheme
  // about 405/602, word 527/1823, sentence 381/502 lines forward. Sentences: 394
  // both ways after the class repairs and the rebuilt backward table (before
  // them 381 forward, 388 backward, and the directions disagreed).
  const FileFigures files[] = {
      {"GraphemeBreakTest.txt", kG, 602, 469, 469},
      {"WordBreakTest.txt", kW, 1823, 839, 839},
      {"SentenceBreakTest.txt", kS, 502, 394, 394},
  };
  for (const FileFigures &f : files) {
    const Figures got = agreement(ctx, readBreakTest(f.file), f.kind);
    std::printf("%s: %zu lines, forward %zu, backward %zu\n", f.file, got.lines, got.forward, got.backward);
    EXPECT_EQ(got.lines, f.lines) << f.file;
    EXPECT_EQ(got.forward, f.forward) << f.file;
    EXPECT_EQ(got.backward, f.backward) << f.file;
  }
}

// ---- Properties --------------------------------------------------------------------

// Checks one text for one kind: forward and backward boundary sets agree (the
// start is a boundary backward only); no boundary between a high and a low
// surrogate; every result lies within the text; stepping one boundary at a time
// from each result equals the search for the n-th.
void checkProperties(lxuContext *ctx, const Units &text, std::uint32_t kind, lxutest::Mismatches &bad) {
  Units z = text;
  z.push_back(0);
  const auto len = static_cast<std::uint32_t>(text.size());
  std::set<long> forward, backward;
  const lxuCodeUnit *previous = z.data();
  std::uint32_t left = len;
  for (std::uint32_t n = 1; n <= len + 1; ++n) {
    const lxuCodeUnit *r = lxuSchBoundary(ctx, z.data(), len, n, kind);
    const lxuCodeUnit *step = left == 0 ? nullptr : lxuSchBoundary(ctx, previous, left, 1, kind);
    if (r != step) bad.add("kind " + std::to_string(kind) + ": search for boundary " + std::to_string(n) +
                           " differs from one step");
    if (r == nullptr) break;
    if (r <= previous || r >= z.data() + len) {
      bad.add("forward result outside the text");
      break;
    }
    left -= static_cast<std::uint32_t>(r - previous);
    previous = r;
    forward.insert(r - z.data());
  }
  const lxuCodeUnit *end = z.data() + len;
  for (std::uint32_t n = 1; n <= len + 1; ++n) {
    const lxuCodeUnit *r = lxuSchBoundary(ctx, z.data(), len, n, kind | kBack);
    const lxuCodeUnit *step = end == z.data() ? nullptr
                                              : lxuSchBoundary(ctx, z.data(), static_cast<std::uint32_t>(end - z.data()),
                                                               1, kind | kBack);
    if (r != step) bad.add("backward search for boundary " + std::to_string(n) + " differs from one step");
    if (r == nullptr) break;
    if (r < z.data() || r >= end) {
      bad.add("backward result outside the text");
      break;
    }
    end = r;
    if (r != z.data()) backward.insert(r - z.data());
  }
  for (long p : forward)
    if (p > 0 && p < static_cast<long>(len) && (z[p] & 0xFC00) == 0xDC00 && (z[p - 1] & 0xFC00) == 0xD800)
      bad.add("boundary inside a pair");
  if (forward != backward) {
    std::string s = "kind " + std::to_string(kind) + " text";
    for (lxuCodeUnit u : text) s += " " + std::to_string(u);
    bad.add(s + ": forward and backward differ");
  }
}

TEST_F(BoundaryTest, DirectionsAgreeOnBreakTestLines) {
  const std::pair<const char *, std::uint32_t> files[] = {
      {"GraphemeBreakTest.txt", kG}, {"WordBreakTest.txt", kW}, {"SentenceBreakTest.txt", kS}};
  for (const auto &[file, kind] : files) {
    lxutest::Mismatches bad(file), codePoints(file);
    for (const BreakLine &b : readBreakTest(file)) {
      checkProperties(ctx, b.text, kind, bad);
      checkProperties(ctx, b.text, 0, codePoints);
    }
    EXPECT_TRUE(codePoints.none());
    // Sentences disagreed on 86 lines before the backward table was rebuilt.
    EXPECT_TRUE(bad.none()) << file;
  }
}

// Every string of one to five characters drawn from one representative of each
// sentence class (other, space, terminator, full stop, open, close, ideographic,
// paragraph, lower, upper, number, quote, mark): the classes are all the
// sentence tables see, so this covers every path through both tables up to that
// length, candidates held back over long left contexts included.
TEST_F(BoundaryTest, SentenceDirectionsAgreeOnEveryShortClassString) {
  const std::uint32_t representative[] = {0x05D0, ' ', '!', '.', '(', ')', 0x4E00, 0x2029, 'a', 'A', '1', '"', 0x0301};
  constexpr std::size_t kClasses = std::size(representative);
  lxutest::Mismatches bad("class strings");
  std::size_t strings = 0;
  for (std::size_t length = 1; length <= 5; ++length) {
    std::vector<std::size_t> digit(length, 0);
    for (;;) {
      Units text;
      for (std::size_t d : digit) appendCodePoint(text, representative[d]);
      checkProperties(ctx, text, kS, bad);
      ++strings;
      std::size_t k = 0;
      while (k < length && ++digit[k] == kClasses) digit[k++] = 0;
      if (k == length) break;
    }
  }
  EXPECT_EQ(strings, 402233u);
  EXPECT_TRUE(bad.none());
}

// Seeded random text over a pool that reaches every class of every kind: all
// planes, marks and viramas, CR and LF, jamo of all three kinds, syllables, kana,
// ideographs, punctuation, digits, spaces and lone surrogates of both halves;
// format characters, quotation marks and spacing marks of non-zero class.
TEST_F(BoundaryTest, DirectionsAgreeOnRandomText) {
  const std::uint32_t pool[] = {'a',    'B',    '1',    ' ',     '\t',    '\r',    '\n',    '.',     ',',    '\'',
                                '"',    '-',    '$',    '%',     '!',     '?',     '(',     ')',     0x0301, 0x094D,
                                0x0915, 0x093F, 0x1100, 0x1161,  0x11A8,  0xAC00,  0xAC01,  0x3042,  0x30A2, 0x3099,
                                0x4E00, 0x3400, 0x2029, 0x2028,  0x00AD,  0x200D,  0x0600,  0x10400, 0x1F600, 0x20000,
                                0xE0001, 0x10FFFD, 0xD800, 0xDC00, 0x0085, 0x000C, 0x3002, 0xFF0E, 0x0660, 0x00A0,
                                0x2060, 0x201C, 0x201D, 0x302E, 0x1D165};
  std::mt19937 random(20260101);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1), length(1, 12);
  const std::uint32_t kinds[] = {0, kG, kW, kS};
  std::vector<lxutest::Mismatches> bad(4, lxutest::Mismatches("random text"));
  for (int round = 0; round < 3000; ++round) {
    Units text;
    const std::size_t n = length(random);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t cp = pool[pick(random)];
      if (cp >= 0xD800 && cp <= 0xDFFF) text.push_back(static_cast<lxuCodeUnit>(cp));
      else appendCodePoint(text, cp);
    }
    for (std::size_t k = 0; k < 4; ++k) checkProperties(ctx, text, kinds[k], bad[k]);
  }
  // Sentences disagreed on 680 of these texts before the backward table was rebuilt.
  for (std::size_t k = 0; k < 4; ++k) EXPECT_TRUE(bad[k].none()) << "kind " << kinds[k];
}

} // namespace
