// tests/normalize/compositionTest.cpp: lxuComposition on the cases that tell its
// rules apart: the longest composite, blocked and unblocked marks, marks before
// any starter, Hangul, supplementary composites, and a destination of exactly
// the source's length against a guard page.
#include <gtest/gtest.h>

#include "normalize/normalizeSupport.h"
#include "support/guardedPage.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

using namespace norm;

class Composition : public ContextTest {};

// Decomposed, ordered input straight into lxuComposition.
TEST_F(Composition, ComposesDecomposedText) {
  struct Case {
    const char *what;
    std::u16string source;
    std::u16string expected;
  };
  const Case cases[] = {
      {"one mark", text({0x61, 0x301}), text({0xE1})},
      {"two marks, one composite", text({0x61, 0x302, 0x301}), text({0x1EA5})},
      {"no composite", text({0x78, 0x301, 0x79}), text({0x78, 0x301, 0x79})},
      // A mark of lower class does not block; the marks that stay keep their order.
      {"past a lower class", text({0x61, 0x316, 0x301, 0x62}), text({0xE1, 0x316, 0x62})},
      {"past two lower classes", text({0x61, 0x316, 0x316, 0x301, 0x62}), text({0xE1, 0x316, 0x316, 0x62})},
      {"past class 1", text({0x61, 0x334, 0x301}), text({0xE1, 0x334})},
      // A mark of the same class blocks the next.
      {"same class blocks", text({0x61, 0x10376, 0x301}), text({0x61, 0x10376, 0x301})},
      {"second of a class blocked", text({0x61, 0x301, 0x301}), text({0xE1, 0x301})},
      // Marks before any starter stay; the first starter still composes.
      {"leading marks", text({0x301, 0x301, 0x65, 0x301}), text({0x301, 0x301, 0xE9})},
      {"only marks", text({0x316, 0x301}), text({0x316, 0x301})},
      // Hangul: L+V, LV+T, L+V+T; a second L does not join.
      {"L V", text({0x1100, 0x1161}), text({0xAC00})},
      {"LV T", text({0xAC00, 0x11A8}), text({0xAC01})},
      {"L V T", text({0x1100, 0x1161, 0x11A8}), text({0xAC01})},
      {"L L V", text({0x1100, 0x1100, 0x1161}), text({0x1100, 0xAC00})},
      {"LVT T", text({0xAC01, 0x11A8}), text({0xAC01, 0x11A8})},
      {"Hangul among others", text({0x61, 0x1100, 0x1161, 0x301, 0x1112, 0x1175, 0x11C2}),
       text({0x61, 0xAC00, 0x301, 0xD7A3})},
      // Supplementary composites are written as their two units.
      {"Kaithi", text({0x11099, 0x110BA}), text({0x1109A})},
      {"Kaithi past class 1", text({0x11099, 0x334, 0x110BA}), text({0x1109A, 0x334})},
      {"Grantha", text({0x11347, 0x1133E}), text({0x1134B})},
      {"excluded composite", text({0x1D157, 0x1D165}), text({0x1D157, 0x1D165})},
      // Lone surrogates are starters that compose with nothing.
      {"lone high before a base", text({0xD800, 0x41, 0x300}), text({0xD800, 0xC0})},
      {"lone high last", text({0x41, 0x300, 0xD800}), text({0xC0, 0xD800})},
      {"lone low before a mark", text({0xDC00, 0x301}), text({0xDC00, 0x301})},
  };
  Normalizer normalizer(ctx);
  for (const Case &c : cases) {
    std::u16string got;
    std::string why;
    ASSERT_TRUE(normalizer.compose(c.source, got, why)) << c.what << ": " << why;
    EXPECT_EQ(hexUnits(got), hexUnits(c.expected)) << c.what;
    EXPECT_EQ(hexUnits(got), hexUnits(icuNormalize(Form::kNfc, c.source))) << c.what;
  }
}

// Sources that are not decomposed or ordered, through the decomposition first:
// NFC of the source, as ICU makes it.
TEST_F(Composition, DecomposedThenComposedIsNfc) {
  const std::u16string sources[] = {
      text({0x61, 0x10376, 0x315, 0x300, 0x5AE}), // U+0300 is blocked by U+10376 of its class
      text({0x11099, 0x334, 0x110BA}),
      text({0x1E0A, 0x323}),
      text({0x0B47, 0x0B3E}), text({0x0B47, 0x0B57}), text({0x0CC6, 0x0CC2, 0x0CD5}), text({0x0CBF, 0x0CD5}),
      text({0x1025, 0x102E}), text({0x11347, 0x1133E}), text({0x11347, 0x11357}),
      text({0xF40, 0xF73}), text({0xF40, 0xF75, 0xF81}),
      text({0x212B}), text({0x344, 0x61}), text({0x1E9B, 0x323}),
      text({0x30AB, 0xFF9E}), text({0xFF76, 0xFF9E}),
      text({0xD800, 0xC0}), text({0x301}),
  };
  Normalizer normalizer(ctx);
  Mismatches bad("NFC and NFKC of named sources");
  for (const std::u16string &s : sources) {
    normalizer.check(Form::kNfc, s, bad);
    normalizer.check(Form::kNfkc, s, bad);
  }
  EXPECT_TRUE(bad.none());
}

// Count 0 returns 0, null buffers included.
TEST_F(Composition, EmptySource) {
  lxuCodeUnit one = 0xFFFF;
  const lxuCodeUnit src = 0x61;
  EXPECT_EQ(lxuComposition(ctx, &one, &src, 0), 0u);
  EXPECT_EQ(one, 0xFFFF);
  EXPECT_EQ(lxuComposition(ctx, nullptr, nullptr, 0), 0u);
}

// A destination of exactly count units ending at a guard page: every seeded NFD
// and NFKD string composes within it, to ICU's NFC and NFKC.
TEST_F(Composition, WritesWithinExactlyTheSourceLength) {
  Normalizer normalizer(ctx);
  GuardedPage page;
  Mismatches bad("composition against a guard page");
  std::u16string decomposed;
  std::string why;
  for (const std::u16string &s : seededTexts(77, 1000, 30)) {
    for (Form form : {Form::kNfc, Form::kNfkc}) {
      if (!normalizer.decompose(s, modeOf(form), decomposed, why)) {
        bad.add(hexUnits(s) + ": " + why);
        continue;
      }
      if (decomposed.empty() || decomposed.size() > page.units()) continue;
      const std::u16string &source = decomposed;
      lxuCodeUnit *dst = page.place(std::u16string(source.size(), u'\xFFFF'));
      const std::uint32_t written =
          lxuComposition(ctx, dst, unitsOf(source), static_cast<std::uint32_t>(source.size()));
      const std::u16string expected = icuNormalize(form, s);
      if (written > source.size() || stringOf(dst, written) != expected)
        bad.add(std::string(nameOf(form)) + " of " + hexUnits(s) + ": " + std::to_string(written) + " " +
                hexUnits(written <= source.size() ? stringOf(dst, written) : u"") + ", expected " +
                hexUnits(expected));
    }
  }
  EXPECT_TRUE(bad.none());
}

} // namespace
} // namespace lxutest
