// tests/char/charMappingTest.cpp: case mapping and decomposition of one character,
// for every code point (supplementary ones also packed) and every combination of
// the case options, against ICU's simple case mappings and its NFD and NFKD of the
// single character; then the edges: truncation, surrogate units, Hangul syllables
// through the jamo operation, a context without character data.
#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

class CharMapping : public ContextTest {};

// ---- Case mapping -------------------------------------------------------------------

class CaseOptions : public CharMapping, public ::testing::WithParamInterface<std::uint32_t> {};

// lxu4CnvCase of every character, as a code point and packed, against the
// category-gated mapping over ICU's simple mappings. Lone surrogate units take part
// except with the accent fold, whose result for them is the library's own choice.
TEST_P(CaseOptions, EveryCharacterMatchesTheReference) {
  const std::uint32_t options = GetParam();
  const bool fold = (options & LXU_CASE_NOACCENT) != 0;
  Mismatches bad("lxu4CnvCase options " + hex(options));
  for (std::uint32_t cp = 0; cp <= kMaxCodePoint; ++cp) {
    if (fold && isSurrogate(cp)) continue;
    const std::uint32_t expected = convertCase(cp, options);
    const std::uint32_t got = lxu4CnvCase(ctx, cp, options);
    if (got != expected) bad.add(hex(cp) + ": " + hex(got) + ", expected " + hex(expected));
    if (cp > 0xFFFF) {
      const std::uint32_t gotPacked = lxu4CnvCase(ctx, packed(cp), options);
      if (gotPacked != expected) bad.add(hex(packed(cp)) + ": " + hex(gotPacked) + ", expected " + hex(expected));
    }
  }
  EXPECT_TRUE(bad.none());
}

// Every combination of upper, lower, title and the fold, plus none at all and a
// word whose other bits must be ignored.
INSTANTIATE_TEST_SUITE_P(
    AllCombinations, CaseOptions,
    ::testing::Values(0u, LXU_CASE_UPPER, LXU_CASE_LOWER, LXU_CASE_TITLE, LXU_CASE_NOACCENT,
                      LXU_CASE_UPPER | LXU_CASE_LOWER, LXU_CASE_UPPER | LXU_CASE_TITLE,
                      LXU_CASE_LOWER | LXU_CASE_TITLE, LXU_CASE_UPPER | LXU_CASE_LOWER | LXU_CASE_TITLE,
                      LXU_CASE_NOACCENT | LXU_CASE_UPPER, LXU_CASE_NOACCENT | LXU_CASE_LOWER,
                      LXU_CASE_NOACCENT | LXU_CASE_TITLE, LXU_CASE_NOACCENT | LXU_CASE_UPPER | LXU_CASE_LOWER,
                      LXU_CASE_NOACCENT | LXU_CASE_UPPER | LXU_CASE_TITLE,
                      LXU_CASE_NOACCENT | LXU_CASE_LOWER | LXU_CASE_TITLE,
                      LXU_CASE_NOACCENT | LXU_CASE_UPPER | LXU_CASE_LOWER | LXU_CASE_TITLE,
                      LXU_CASE_LOWER | LXU_CASE_LINGUISTIC | LXU_CASE_FOLD | 0x80000001u));

// Named cases: what each rule looks like on one character.
TEST_F(CharMapping, CaseMappingCases) {
  struct Case {
    std::uint32_t ch;
    std::uint32_t options;
    std::uint32_t expected;
  };
  const Case cases[] = {
      // The Latin-1 arrays, and the fold through them.
      {0x61, LXU_CASE_UPPER, 0x41}, {0x41, LXU_CASE_LOWER, 0x61}, {0xC9, LXU_CASE_NOACCENT, 0x65},
      {0xFF, LXU_CASE_UPPER, 0x178}, {0xB5, LXU_CASE_UPPER, 0x39C}, {0xDF, LXU_CASE_UPPER, 0xDF},
      // Above Latin-1 the category decides: U+0130 is Lu, U+01C5 is Lt.
      {0x130, LXU_CASE_LOWER, 0x69}, {0x1C5, LXU_CASE_LOWER, 0x1C5}, {0x1C5, LXU_CASE_UPPER, 0x1C5},
      {0x1C5, LXU_CASE_TITLE, 0x1C5}, {0x1C6, LXU_CASE_TITLE, 0x1C5}, {0x1C4, LXU_CASE_TITLE, 0x1C5},
      // A letter number and a circled letter have mappings but are no letters.
      {0x2160, LXU_CASE_LOWER, 0x2160}, {0x24D0, LXU_CASE_UPPER, 0x24D0},
      // Upper wins over lower when both are asked.
      {0x61, LXU_CASE_UPPER | LXU_CASE_LOWER, 0x41}, {0x3B1, LXU_CASE_UPPER | LXU_CASE_LOWER, 0x391},
      // Supplementary letters, packed and as code points, come back as code points.
      {packed(0x10428), LXU_CASE_UPPER, 0x10400}, {0x10428, LXU_CASE_UPPER, 0x10400},
      {packed(0x10400), LXU_CASE_LOWER, 0x10428}, {packed(0x1D11E), LXU_CASE_UPPER, 0x1D11E},
      // The fold lower-cases, then keeps the base letter.
      {0x1E4C, LXU_CASE_NOACCENT, 0x6F}, {0x391 + 0x15, LXU_CASE_NOACCENT, 0x3C6}, {0x1F0C, LXU_CASE_NOACCENT, 0x3B1},
      {0xFB01, LXU_CASE_NOACCENT, 0xFB01}, {0xAC01, LXU_CASE_NOACCENT, 0x1100},
      // No option: the character itself, as a code point.
      {0x41, 0, 0x41}, {packed(0x10400), 0, 0x10400},
  };
  for (const Case &c : cases)
    EXPECT_EQ(lxu4CnvCase(ctx, c.ch, c.options), c.expected) << hex(c.ch) << " options " << hex(c.options);
}

// ---- Decomposition --------------------------------------------------------------------

class DecompositionTypes : public CharMapping, public ::testing::WithParamInterface<std::uint32_t> {};

constexpr lxuCodeUnit kGuard = 0xBEEF;

// lxu4Decomposition of every character but the surrogate units, as a code point and
// packed, with room for the longest sequence: the full length and the units of the
// reference decomposition, and nothing written past them.
TEST_P(DecompositionTypes, EveryCharacterMatchesIcu) {
  const std::uint32_t type = GetParam();
  Mismatches bad("lxu4Decomposition type " + std::to_string(type));
  for (std::uint32_t cp = 0; cp <= kMaxCodePoint; ++cp) {
    if (isSurrogate(cp)) continue;
    const std::u16string expected = decomposition(cp, type);
    for (std::uint32_t v : {cp, cp > 0xFFFF ? packed(cp) : cp}) {
      std::array<lxuCodeUnit, 24> out;
      out.fill(kGuard);
      const std::int32_t n = lxu4Decomposition(ctx, out.data(), 20, v, type);
      const std::u16string got(out.begin(), out.begin() + (n >= 0 && n <= 20 ? n : 0));
      if (n != static_cast<std::int32_t>(expected.size()) || got != expected ||
          (n >= 0 && n < 20 && out[static_cast<std::size_t>(n)] != kGuard))
        bad.add(hex(v) + ": " + std::to_string(n) + " " + hexUnits(got) + ", expected " + hexUnits(expected));
      if (cp <= 0xFFFF) break;
    }
  }
  EXPECT_TRUE(bad.none());
}

// None, canonical, compatibility, and two other non-zero types (canonical first).
INSTANTIATE_TEST_SUITE_P(AllTypes, DecompositionTypes,
                         ::testing::Values(LXU_DECOMP_NONE, LXU_DECOMP_CANONICAL, LXU_DECOMP_COMPATIBILITY, 1u,
                                           0x80000000u));

// A destination too small gets the leading units and the full length, for every
// character whose decomposition is two units or longer (Hangul syllables aside,
// which go through the jamo operation and are checked below).
TEST_F(CharMapping, TruncatedDecompositionWritesThePrefixAndReturnsTheFullLength) {
  Mismatches bad("truncated lxu4Decomposition");
  for (std::uint32_t cp = 0; cp <= kMaxCodePoint; ++cp) {
    if (isSurrogate(cp) || (cp >= 0xAC00 && cp <= 0xD7A3)) continue;
    for (std::uint32_t type : {LXU_DECOMP_CANONICAL, LXU_DECOMP_COMPATIBILITY}) {
      const std::u16string expected = decomposition(cp, type);
      if (expected.size() < 2) continue;
      for (std::uint32_t capacity : {0u, 1u, static_cast<std::uint32_t>(expected.size() - 1)}) {
        std::array<lxuCodeUnit, 24> out;
        out.fill(kGuard);
        const std::int32_t n = lxu4Decomposition(ctx, out.data(), capacity, cp, type);
        const bool prefixOk = std::equal(expected.begin(), expected.begin() + capacity, out.begin());
        if (n != static_cast<std::int32_t>(expected.size()) || !prefixOk || out[capacity] != kGuard)
          bad.add(hex(cp) + " type " + std::to_string(type) + " capacity " + std::to_string(capacity) + ": " +
                  std::to_string(n));
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

TEST_F(CharMapping, DecompositionCases) {
  struct Case {
    std::uint32_t ch;
    std::uint32_t type;
    std::uint32_t capacity;
    std::int32_t result;
    std::u16string written;
  };
  const Case cases[] = {
      // A canonical decomposition cut after its first unit.
      {0xE9, LXU_DECOMP_CANONICAL, 1, 2, u"e"},
      // A compatibility-only character: itself for canonical, its letters for
      // compatibility and for any other type.
      {0xFB01, LXU_DECOMP_CANONICAL, 5, 1, u"\uFB01"},
      {0xFB01, LXU_DECOMP_COMPATIBILITY, 5, 2, u"fi"},
      {0xFB01, 3, 5, 2, u"fi"},
      // Both kinds: U+1E9B has a canonical and a different compatibility form.
      {0x1E9B, LXU_DECOMP_CANONICAL, 5, 2, u"\u017F\u0307"},
      {0x1E9B, LXU_DECOMP_COMPATIBILITY, 5, 2, u"s\u0307"},
      {0x1E9B, 7, 5, 2, u"\u017F\u0307"},
      // The longest compatibility decomposition.
      {0xFDFA, LXU_DECOMP_COMPATIBILITY, 20, 18, nfkd(0xFDFA)},
      // Type 0 gives the character, even a lone surrogate unit.
      {0xE9, LXU_DECOMP_NONE, 5, 1, u"\u00E9"},
      {0xD800, LXU_DECOMP_NONE, 5, 1, u"\xD800"},
      {packed(0x1D15E), LXU_DECOMP_NONE, 5, 2, u"\U0001D15E"},
      {packed(0x1D15E), LXU_DECOMP_CANONICAL, 5, 4, u"\U0001D157\U0001D165"},
      // Hangul syllables through the jamo operation; type 0 keeps the syllable.
      {0xAC00, LXU_DECOMP_CANONICAL, 5, 2, u"\u1100\u1161"},
      {0xAC01, LXU_DECOMP_COMPATIBILITY, 5, 3, u"\u1100\u1161\u11A8"},
      {0xD7A3, 1, 5, 3, u"\u1112\u1175\u11C2"},
      {0xAC00, LXU_DECOMP_NONE, 5, 1, u"\uAC00"},
      // The end of the syllable block routed to the jamo operation is copied.
      {0xD7A4, LXU_DECOMP_CANONICAL, 5, 1, u"\uD7A4"},
      {0xD7FF, LXU_DECOMP_CANONICAL, 5, 1, u"\uD7FF"},
  };
  for (const Case &c : cases) {
    std::array<lxuCodeUnit, 24> out;
    out.fill(kGuard);
    EXPECT_EQ(lxu4Decomposition(ctx, out.data(), c.capacity, c.ch, c.type), c.result)
        << hex(c.ch) << " type " << c.type;
    const std::u16string got(out.begin(), out.begin() + c.written.size());
    EXPECT_EQ(hexUnits(got), hexUnits(c.written)) << hex(c.ch) << " type " << c.type;
    EXPECT_EQ(out[c.written.size()], kGuard) << hex(c.ch) << " wrote past its output";
  }
}

// Every surrogate code unit answers -1 for every non-zero type and writes nothing.
TEST_F(CharMapping, SurrogateUnitsHaveNoDecomposition) {
  for (std::uint32_t u = 0xD800; u <= 0xDFFF; ++u) {
    for (std::uint32_t type : {LXU_DECOMP_CANONICAL, LXU_DECOMP_COMPATIBILITY, 1u}) {
      lxuCodeUnit out[4] = {kGuard, kGuard, kGuard, kGuard};
      ASSERT_EQ(lxu4Decomposition(ctx, out, 4, u, type), LXU_DECOMP_SURROGATE) << hex(u);
      ASSERT_EQ(out[0], kGuard) << hex(u);
    }
  }
}

// A Hangul syllable that does not fit behaves like every other decomposition:
// the leading jamo that fit are written, nothing past the capacity, and the
// result is the full length, so the caller sees the cut.
TEST_F(CharMapping, HangulSyllableThatDoesNotFitReportsItsLength) {
  struct Case {
    std::uint32_t ch;
    std::uint32_t capacity;
    std::int32_t length;
    std::vector<lxuCodeUnit> written;
  };
  const Case cases[] = {
      {0xAC00, 1, 2, {0x1100}},
      {0xAC01, 2, 3, {0x1100, 0x1161}},
      {0xAC01, 0, 3, {}},
      {0xD7A3, 1, 3, {0x1112}},
      {0xD7A4, 0, 1, {}}, // past the syllables: the unit itself
  };
  for (const Case &c : cases) {
    lxuCodeUnit out[4] = {kGuard, kGuard, kGuard, kGuard};
    EXPECT_EQ(lxu4Decomposition(ctx, out, c.capacity, c.ch, LXU_DECOMP_CANONICAL), c.length)
        << hex(c.ch) << " capacity " << c.capacity;
    for (std::size_t i = 0; i < c.written.size(); ++i) EXPECT_EQ(out[i], c.written[i]) << hex(c.ch);
    EXPECT_EQ(out[c.written.size()], kGuard) << hex(c.ch) << " capacity " << c.capacity;
  }
}

// A context whose environment has no character data object bound: -2 and nothing
// written, for any character and type.
TEST_F(CharMapping, ContextWithoutCharacterDataAnswersMinusTwo) {
  nlsEnv env;
  std::memset(&env, 0, sizeof env);
  nlsLangHandle handle;
  std::memset(&handle, 0, sizeof handle);
  std::uint32_t status = 0;
  void *global = nlsInitGlobal(nullptr, 1, &status);
  ASSERT_NE(global, nullptr);
  ASSERT_EQ(nlsInitEnv(&env, global, nullptr, 0), 1);
  handle.environment = &env;
  handle.unicodeIndex = 0;
  for (std::uint32_t ch : {0x41u, 0xE9u, 0xAC00u, 0xD800u}) {
    for (std::uint32_t type : {LXU_DECOMP_NONE, LXU_DECOMP_CANONICAL}) {
      lxuCodeUnit out[2] = {kGuard, kGuard};
      EXPECT_EQ(lxu4Decomposition(&handle, out, 2, ch, type), LXU_DECOMP_NO_DATA) << hex(ch);
      EXPECT_EQ(out[0], kGuard);
    }
  }
  EXPECT_EQ(nlsTermEnv(&env), 1);
}

// lxu4CvCplrChar keeps the low byte of any value and never reads its context.
TEST(CharNarrowing, KeepsTheLowByte) {
  for (std::uint32_t v : {0x0u, 0x41u, 0xE9u, 0xFFu, 0x100u, 0x1E9u, 0xD800u, 0x10FFFFu, 0xD800DC41u, 0xFFFFFFFFu})
    EXPECT_EQ(lxu4CvCplrChar(nullptr, v), v & 0xFF) << hex(v);
}

} // namespace
} // namespace lxutest
