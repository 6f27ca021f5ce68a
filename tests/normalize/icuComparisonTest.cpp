// tests/normalize/icuComparisonTest.cpp: lxuDecomposition and lxuComposition against
// ICU's NFD, NFKD, NFC and NFKC of every code point alone, of every assigned one
// followed by marks of several classes, and of seeded strings of composing text;
// the mixed mode, the ordering mode and lxuCanonicalize against slow references.
#include <gtest/gtest.h>

#include "normalize/normalizeSupport.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

using namespace norm;

class IcuComparison : public ContextTest {};

// ---- Single characters ----------------------------------------------------------------

class EveryCodePoint : public IcuComparison, public ::testing::WithParamInterface<Form> {};

// Every code point 0..0x10FFFF alone, lone surrogates included (ICU passes them
// through as starters without decomposition).
TEST_P(EveryCodePoint, AloneMatchesIcu) {
  const Form form = GetParam();
  Normalizer normalizer(ctx);
  Mismatches bad(std::string(nameOf(form)) + " of every code point");
  for (std::uint32_t cp = 0; cp <= kMaxCodePoint; ++cp) normalizer.check(form, units(cp), bad);
  EXPECT_TRUE(bad.none());
}

INSTANTIATE_TEST_SUITE_P(Forms, EveryCodePoint, ::testing::ValuesIn(kForms),
                         [](const auto &info) { return std::string(nameOf(info.param)); });

class EveryCharacterWithMark : public IcuComparison, public ::testing::WithParamInterface<std::uint32_t> {};

// Every assigned character (private use left out: none decomposes or composes)
// and every lone surrogate, followed by one mark, in all four forms. The marks
// have classes 230, 220, 1, 228, 216 and 230 again as a supplementary character,
// so they compose with some bases, reorder against the marks of others'
// decompositions, or stay blocked.
TEST_P(EveryCharacterWithMark, MatchesIcu) {
  const std::uint32_t mark = GetParam();
  Normalizer normalizer(ctx);
  Mismatches bad("every character followed by " + hex(mark));
  for (std::uint32_t cp = 0; cp <= kMaxCodePoint; ++cp) {
    const std::int8_t type = u_charType(static_cast<UChar32>(cp));
    if (type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR) continue;
    const std::u16string source = units(cp) + units(mark);
    for (Form form : kForms) normalizer.check(form, source, bad);
  }
  EXPECT_TRUE(bad.none());
}

INSTANTIATE_TEST_SUITE_P(Marks, EveryCharacterWithMark,
                         ::testing::Values(0x0301u, 0x0316u, 0x0334u, 0x05AEu, 0x1D165u, 0x10376u),
                         [](const auto &info) { return hex(info.param).substr(2); });

// The mixed mode (any non-zero mode but 8 and 9) of every code point alone: the
// canonical decomposition where there is one, else the compatibility one; and
// the ordering mode copies every character.
TEST_F(IcuComparison, OtherModesOfEveryCodePoint) {
  Normalizer normalizer(ctx);
  Mismatches bad("modes 0 and 1 of every code point");
  std::u16string got;
  std::string why;
  for (std::uint32_t cp = 0; cp <= kMaxCodePoint; ++cp) {
    const std::u16string source = units(cp);
    const std::u16string expected = isSurrogate(cp) ? source : decomposition(cp, 1);
    if (!normalizer.decompose(source, 1, got, why))
      bad.add("mode 1 of " + hex(cp) + ": " + why);
    else if (got != expected)
      bad.add("mode 1 of " + hex(cp) + ": " + hexUnits(got) + ", expected " + hexUnits(expected));
    if (!normalizer.decompose(source, LXU_DECOMP_NONE, got, why))
      bad.add("mode 0 of " + hex(cp) + ": " + why);
    else if (got != source)
      bad.add("mode 0 of " + hex(cp) + ": " + hexUnits(got));
  }
  EXPECT_TRUE(bad.none());
}

// Every ordered pair of the composing characters (bases, marks, two-part vowels,
// jamo, syllables, lone surrogates) in all four forms: each way two characters
// can compose, reorder, block or pair.
TEST_F(IcuComparison, EveryPairOfComposingCharactersMatchesIcu) {
  Normalizer normalizer(ctx);
  Mismatches bad("pairs of composing characters");
  const std::vector<std::uint32_t> &pool = composingPool();
  for (std::uint32_t first : pool)
    for (std::uint32_t second : pool)
      for (Form form : kForms) normalizer.check(form, units(first) + units(second), bad);
  EXPECT_TRUE(bad.none());
}

// ---- Seeded strings -------------------------------------------------------------------

constexpr std::uint32_t kSeeds[] = {1, 0x5EED, 20231224};
constexpr std::size_t kStringsPerSeed = 1500;
constexpr std::size_t kMaxChars = 30;

// Composing bases, two-part vowels, marks of mixed classes, jamo, syllables and
// lone surrogates in all four forms.
TEST_F(IcuComparison, SeededStringsMatchIcu) {
  Normalizer normalizer(ctx);
  Mismatches bad("seeded strings");
  for (std::uint32_t seed : kSeeds)
    for (const std::u16string &s : seededTexts(seed, kStringsPerSeed, kMaxChars))
      for (Form form : kForms) normalizer.check(form, s, bad);
  EXPECT_TRUE(bad.none());
}

// The mixed modes decompose character by character (canonical first, else
// compatibility) and order the marks; the ordering mode and lxuCanonicalize order
// the marks only. Every mode other than 0, 8 and 9 is the mixed mode.
TEST_F(IcuComparison, SeededStringsInOtherModesMatchTheReference) {
  Normalizer normalizer(ctx);
  Mismatches bad("seeded strings in modes 0, 1..7, 10, 255 and lxuCanonicalize");
  std::u16string got;
  std::string why;
  std::vector<lxuCodeUnit> out;
  for (const std::u16string &s : seededTexts(kSeeds[0], kStringsPerSeed, kMaxChars)) {
    const std::u16string mixed = canonicalOrder(decomposedByCharacter(s, 1));
    for (std::uint8_t mode : {1, 2, 3, 4, 5, 6, 7, 10, 255}) {
      if (!normalizer.decompose(s, mode, got, why))
        bad.add("mode " + std::to_string(mode) + " of " + hexUnits(s) + ": " + why);
      else if (got != mixed)
        bad.add("mode " + std::to_string(mode) + " of " + hexUnits(s) + ": " + hexUnits(got) + ", expected " +
                hexUnits(mixed));
    }
    const std::u16string ordered = canonicalOrder(s);
    if (!normalizer.decompose(s, LXU_DECOMP_NONE, got, why))
      bad.add("mode 0 of " + hexUnits(s) + ": " + why);
    else if (got != ordered)
      bad.add("mode 0 of " + hexUnits(s) + ": " + hexUnits(got) + ", expected " + hexUnits(ordered));
    out.assign(s.size() + 1, 0xFFFF);
    const std::uint32_t count = static_cast<std::uint32_t>(s.size());
    const std::uint32_t result = lxuCanonicalize(ctx, out.data(), unitsOf(s), count);
    if (result != count || stringOf(out.data(), count) != ordered || out[count] != 0xFFFF)
      bad.add("lxuCanonicalize of " + hexUnits(s) + ": " + std::to_string(result) + " " +
              hexUnits(stringOf(out.data(), count)) + ", expected " + hexUnits(ordered));
  }
  EXPECT_TRUE(bad.none());
}

// Composition keeps canonical equivalence: the NFD of what lxuComposition makes
// of an NFD (or NFKD) string is that string again.
TEST_F(IcuComparison, ComposedTextDecomposesBack) {
  Normalizer normalizer(ctx);
  Mismatches bad("decomposition of composed seeded strings");
  std::u16string decomposed;
  std::u16string composed;
  std::u16string again;
  std::string why;
  for (const std::u16string &s : seededTexts(kSeeds[1], kStringsPerSeed, kMaxChars)) {
    for (std::uint8_t mode : {LXU_DECOMP_CANONICAL, LXU_DECOMP_COMPATIBILITY}) {
      if (!normalizer.decompose(s, mode, decomposed, why) || !normalizer.compose(decomposed, composed, why) ||
          !normalizer.decompose(composed, LXU_DECOMP_CANONICAL, again, why)) {
        bad.add(hexUnits(s) + ": " + why);
        continue;
      }
      if (again != decomposed)
        bad.add(hexUnits(decomposed) + " composed " + hexUnits(composed) + " decomposes to " + hexUnits(again));
    }
  }
  EXPECT_TRUE(bad.none());
}

} // namespace
} // namespace lxutest
