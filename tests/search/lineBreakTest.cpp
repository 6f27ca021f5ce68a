// tests/search/lineBreakTest.cpp: line boundaries of lxuSchBoundary (LXU_BND_LINE):
// the edge cases of the line steps, the figures on LineBreakTest.txt in both
// directions, and against a plain reference of the pair-table rule on seeded
// random text: both directions find the same boundaries, none inside a surrogate
// pair, every result lies within the text.
#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lxu.h"
#include "nls.h"
#include "support/breakTest.h"
#include "support/testSupport.h"

namespace {

using breaktest::appendCodePoint;
using breaktest::ascii;
using breaktest::BreakLine;
using breaktest::readBreakTest;
using breaktest::Units;
constexpr std::uint32_t kZ = LXU_LENGTH_TO_ZERO;
constexpr std::uint32_t kL = LXU_BND_LINE;
constexpr std::uint32_t kBack = LXU_SCH_BACKWARD;

Units units(std::initializer_list<std::uint32_t> codePoints) {
  Units u;
  for (std::uint32_t cp : codePoints) {
    if (cp >= 0xD800 && cp <= 0xDFFF) u.push_back(static_cast<lxuCodeUnit>(cp)); // a lone surrogate as given
    else appendCodePoint(u, cp);
  }
  return u;
}

class LineBreakTest : public lxutest::ContextTest {
protected:
  // The position (units from text) of a search, -1 for NULL; the text is copied
  // with a zero unit after it, where kZ searches end.
  static long search(const Units &text, std::uint32_t len, std::uint32_t count, std::uint32_t flags) {
    return breaktest::search(ctx, text, len, count, flags);
  }
  // The boundaries of text (its length given): forward the interior ones, found by
  // searching for the 1st, 2nd, ... until NULL; backward the same from the end,
  // with the start, which counts as a boundary backward, left out.
  static std::set<long> forward(const Units &text) {
    std::set<long> found;
    for (std::uint32_t n = 1; n <= text.size() + 1; ++n) {
      const long r = search(text, static_cast<std::uint32_t>(text.size()), n, kL);
      if (r < 0) break;
      found.insert(r);
    }
    return found;
  }
  static std::set<long> backward(const Units &text) {
    std::set<long> found;
    for (std::uint32_t n = 1; n <= text.size() + 1; ++n) {
      const long r = search(text, static_cast<std::uint32_t>(text.size()), n, kL | kBack);
      if (r < 0) break;
      if (r > 0) found.insert(r);
    }
    return found;
  }
};

// ---- Edge cases --------------------------------------------------------------------

struct EdgeCase {
  const char *what;
  Units text;
  std::uint32_t len;
  std::uint32_t count;
  std::uint32_t flags;
  long expected; // units from text, -1 for NULL
};

TEST_F(LineBreakTest, EdgeCases) {
  const Units noBreak = ascii("abc"); // letters: no break between them
  const EdgeCase cases[] = {
      // The end of a zero-terminated text is a line boundary; the end of a text
      // given by its length is not.
      {"no break, zero-terminated", noBreak, kZ, 1, kL, 3},
      {"no break, with its length", noBreak, 3, 1, kL, -1},
      {"no break, length short of the zero unit", noBreak, 2, 1, kL, -1},
      {"zero-terminated, past the end", noBreak, kZ, 2, kL, -1},
      // Backward, the start counts as a boundary.
      {"one unit backward", ascii("a"), 1, 1, kL | kBack, 0},
      {"one unit backward, count 2", ascii("a"), 1, 2, kL | kBack, -1},
      {"one unit forward", ascii("a"), 1, 1, kL, -1},
      {"count 0 forward", noBreak, 3, 0, kL, 0},
      {"count 0 backward", noBreak, 3, 0, kL | kBack, 3},
      {"count 0 backward, zero-terminated", noBreak, kZ, 0, kL | kBack, 3},
      {"empty, zero-terminated", Units{}, kZ, 1, kL, -1},
      {"len 0 forward", noBreak, 0, 1, kL, -1},
      {"len 0 backward", noBreak, 0, 1, kL | kBack, -1},
      // Spaces stay with the segment before them in both directions.
      {"after the spaces, forward", ascii("ab  cd"), 6, 1, kL, 4},
      {"after the spaces, forward, zero", ascii("ab  cd"), kZ, 2, kL, 6},
      {"after the spaces, backward", ascii("ab  cd"), 6, 1, kL | kBack, 4},
      {"after the spaces, backward 2", ascii("ab  cd"), 6, 2, kL | kBack, 0},
      {"after the spaces, backward 3", ascii("ab  cd"), 6, 3, kL | kBack, -1},
      {"trailing spaces, backward", ascii("ab  "), 4, 1, kL | kBack, 0},
      {"trailing spaces, zero-terminated", ascii("ab  "), kZ, 1, kL, 4},
      {"leading spaces: break before the first letter", ascii("  a"), 3, 1, kL, 2},
      {"leading spaces, backward", ascii("  a"), 3, 1, kL | kBack, 2},
      {"spaces only, backward", ascii("   "), 3, 1, kL | kBack, 0},
      // Hard breaks: CR LF is one, and the break comes after it.
      {"CR LF forward", ascii("a\r\nb"), 4, 1, kL, 3},
      {"CR LF backward", ascii("a\r\nb"), 4, 1, kL | kBack, 3},
      {"CR LF backward 2", ascii("a\r\nb"), 4, 2, kL | kBack, 0},
      {"LF then spaces stay together", ascii("a\n  b"), 5, 1, kL, 4},
      {"LF then spaces, backward", ascii("a\n  b"), 5, 1, kL | kBack, 4},
      // No break after an opening parenthesis, even after spaces.
      {"open, spaces", ascii("(  a"), kZ, 1, kL, 4},
      {"zero width space", units({'a', 0x200B, 'b'}), 3, 1, kL, 2},
      // Surrogate pairs are one character; ideographs break on both sides.
      {"two ideographs of plane 2", units({0x20000, 0x20001}), 4, 1, kL, 2},
      {"two ideographs of plane 2, backward", units({0x20000, 0x20001}), 4, 1, kL | kBack, 2},
      {"ideograph pair and a mark", units({0x20000, 0x0301}), kZ, 1, kL, 3},
      {"ideograph pair and a mark, backward", units({0x20000, 0x0301, 0x4E00}), 4, 1, kL | kBack, 3},
      {"budget ends inside a pair", units({0x20000}), 1, 1, kL, -1},
      {"backward over half a pair", units({0x20000}), 1, 1, kL | kBack, 0},
      {"pair cut by the length, backward", units({0x4E00, 0x20000}), 2, 1, kL | kBack, 1},
      // A lone surrogate is a letter (SG resolves to AL): no break beside letters.
      {"lone high surrogate", units({0xD800, 'a'}), kZ, 1, kL, 2},
      {"lone low surrogate", units({'a', 0xDC00}), kZ, 1, kL, 2},
      {"lone low then ideograph", units({0xDC00, 0x4E00}), 2, 1, kL, 1},
      {"low before high is no pair", units({0x4E00, 0xDC00, 0xD800, 0x4E00}), 4, 1, kL | kBack, 3},
  };
  for (const EdgeCase &c : cases)
    EXPECT_EQ(search(c.text, c.len, c.count, c.flags), c.expected) << c.what;
}

// ---- LineBreakTest.txt ---------------------------------------------------------------

// A line agrees forward when the searches for the 1st, 2nd, ... boundary give
// exactly its interior boundaries, backward when the searches from the end do
// (and then the start). The figure is that of the pair table over the mapping of
// the Unicode classes documented in layout/breakData.h; the lines that disagree
// are those the table has no rule for (emoji modifiers, regional indicator
// pairs, jamo sequences, later rules such as LB20a, LB21a, LB28a, LB30).
TEST_F(LineBreakTest, LineBreakTestFile) {
  const std::vector<BreakLine> lines = readBreakTest("LineBreakTest.txt");
  ASSERT_EQ(lines.size(), 7654u);
  std::size_t agreeForward = 0, agreeBackward = 0;
  lxutest::Mismatches directions("LineBreakTest.txt");
  for (const BreakLine &b : lines) {
    const std::set<long> f = forward(b.text), r = backward(b.text);
    agreeForward += f == b.interior;
    agreeBackward += r == b.interior;
    if (f != r) directions.add("forward and backward differ on a line of " + std::to_string(b.text.size()) + " units");
  }
  std::printf("LineBreakTest.txt: %zu lines, forward %zu, backward %zu\n", lines.size(), agreeForward, agreeBackward);
  EXPECT_EQ(agreeForward, 6815u);
  EXPECT_EQ(agreeBackward, 6815u);
  EXPECT_TRUE(directions.none());
}

// ---- Against a reference, on seeded random text ----------------------------------------

// The pair table of the line steps (rows 3..28; the others are 0 but row 1 column 2).
constexpr const char *kRows[] = {
    "222102110210011021201221000000000000", "222202020220022022200220000000000000",
    "222002000200000000000000000000000000", "222102110210011021200220000000000000",
    "222122112211111121211221112220000000", "222202020220022022200220000000000000",
    "222202020020022022200220000000000000", "222102010210011021200220000000000000",
    "222122112211111121211221112220000000", "222102010210211021200220000000000000",
    "222102010210011021200220000000000000", "222102010210011021200220010000000000",
    "222122222222222222222222222220000000", "222102010210012021200220010000000000",
    "222122112211111221211221112220000000", "222102010210011021200220010000000000",
    "222102110210011021200220010000000000", "222102110210011021201221010000000000",
    "222102010210011021201220000000000000", "222102010210011021201220000000000000",
    "222102110210011021201221000000000000", "222102010210011121211221000000000000",
    "222102010210011021200220000000000000", "222202020220022022200220000000000000",
    "222202020220022022200220000000000000", "222202020220022022200220000000000000",
};
int pairValue(std::uint32_t before, std::uint32_t after) {
  if (before == 1) return after == 2 ? 2 : 0;
  if (before < 3 || before > 28) return 0;
  return kRows[before - 3][after] - '0';
}

// The line class of the character at text[i] (a pair when a high and a low
// surrogate stand there), and its width in units.
std::uint32_t classAt(const Units &text, std::size_t i, std::size_t &width) {
  unsigned char bytes[4] = {static_cast<unsigned char>(text[i] >> 8), static_cast<unsigned char>(text[i]), 0, 0};
  width = 1;
  if (i + 1 < text.size() && (text[i] & 0xFC00) == 0xD800 && (text[i + 1] & 0xFC00) == 0xDC00) {
    bytes[2] = static_cast<unsigned char>(text[i + 1] >> 8);
    bytes[3] = static_cast<unsigned char>(text[i + 1]);
    width = 2;
  }
  return nlsLineBreakClass(nullptr, bytes, width == 2 ? 4 : 2);
}

// The rule both directions implement, read plainly: a boundary falls before each
// non-space character whose pair with the last non-space character before it
// (the first character when none, which is then a space) breaks, where "spaces
// between" means the two are not adjacent.
std::set<long> referenceBoundaries(const Units &text) {
  std::set<long> result;
  std::size_t width = 0;
  std::uint32_t previous = classAt(text, 0, width);
  std::size_t previousEnd = width;
  for (std::size_t i = width; i < text.size(); i += width) {
    const std::uint32_t c = classAt(text, i, width);
    if (c == 9) continue;
    const int v = pairValue(previous, c);
    if (v == 0 || (v == 1 && i > previousEnd)) result.insert(static_cast<long>(i));
    previous = c;
    previousEnd = i + width;
  }
  return result;
}

// A pool that reaches every class the mapping uses, in both planes, with spaces
// weighted up so that runs of them occur, and lone surrogates of both halves.
TEST_F(LineBreakTest, RandomTextAgainstReference) {
  const std::uint32_t pool[] = {
      'a',     'Z',     '1',     ' ',     ' ',     ' ',     '\t',    '\r',    '\n',    '.',    ',',    ':',
      '\'',    '"',     '-',     '$',     '%',     '!',     '?',     '(',     ')',     '[',    '}',    '/',
      0x0301,  0x200D,  0x200B,  0x2060,  0x00A0,  0x00AD,  0x2014,  0x2024,  0x3001,  0x3005, 0x3041, 0x30FC,
      0x4E00,  0xAC00,  0xAC01,  0x1100,  0x1161,  0x11A8,  0x0E01,  0x0E31,  0x05D0,  0x0085, 0x000B, 0x000C,
      0x2028,  0x20AC,  0x00B0,  0x0660,  0x1F1E6, 0x1F466, 0x1F3FB, 0x20000, 0x10400, 0x1D165, 0xE0001,
      0x10FFFD, 0xD800, 0xDBFF,  0xDC00,  0xDFFF,  0x0E0E,  0x1680};
  std::mt19937 random(14);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1), length(1, 14);
  lxutest::Mismatches bad("random text");
  for (int round = 0; round < 4000; ++round) {
    Units text;
    const std::size_t n = length(random);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t cp = pool[pick(random)];
      if (cp >= 0xD800 && cp <= 0xDFFF) text.push_back(static_cast<lxuCodeUnit>(cp));
      else appendCodePoint(text, cp);
    }
    std::string where = "text";
    for (lxuCodeUnit u : text) where += " " + std::to_string(u);
    const std::set<long> f = forward(text), r = backward(text), expected = referenceBoundaries(text);
    if (f != expected) bad.add(where + ": forward differs from the reference");
    if (r != f) bad.add(where + ": backward differs from forward");
    for (long p : f) {
      if (p <= 0 || p >= static_cast<long>(text.size())) bad.add(where + ": a result outside the text");
      else if ((text[p] & 0xFC00) == 0xDC00 && (text[p - 1] & 0xFC00) == 0xD800)
        bad.add(where + ": a boundary inside a pair");
    }
    // Zero-terminated, the same boundaries and then the end.
    std::set<long> withEnd = f;
    withEnd.insert(static_cast<long>(text.size()));
    std::set<long> zero;
    for (std::uint32_t k = 1; k <= text.size() + 1; ++k) {
      const long p = search(text, kZ, k, kL);
      if (p < 0) break;
      zero.insert(p);
    }
    if (zero != withEnd) bad.add(where + ": zero-terminated search differs");
  }
  EXPECT_TRUE(bad.none());
}

} // namespace
