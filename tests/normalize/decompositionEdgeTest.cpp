// tests/normalize/decompositionEdgeTest.cpp: lxuDecomposition and lxuCanonicalize on
// the cases that tell the modes, the ordering and the position rules apart:
// classes that tie, supplementary marks, compatibility-only characters, Hangul,
// lone surrogates, positions at and beyond the end, destinations too small, and
// a context without character data.
#include <cstring>

#include <gtest/gtest.h>

#include "normalize/normalizeSupport.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

using namespace norm;

class DecompositionEdges : public ContextTest {};

constexpr lxuCodeUnit kGuard = 0xFFFF;

// The classes the cases below rely on.
TEST_F(DecompositionEdges, ClassesOfTheMarksUsed) {
  EXPECT_EQ(u_getCombiningClass(0x0301), 230);
  EXPECT_EQ(u_getCombiningClass(0x0316), 220);
  EXPECT_EQ(u_getCombiningClass(0x0334), 1);
  EXPECT_EQ(u_getCombiningClass(0x1D165), 216);
  EXPECT_EQ(u_getCombiningClass(0x1D16D), 226);
  EXPECT_EQ(u_getCombiningClass(0x16FF0), 6);
  EXPECT_EQ(u_getCombiningClass(0x10376), 230);
  for (std::uint32_t cp : {0x0301u, 0x0316u, 0x1D165u, 0x1D16Du, 0x16FF0u})
    EXPECT_EQ(lxu4GCombiningClass(ctx, cp <= 0xFFFF ? cp : packed(cp)), u_getCombiningClass(static_cast<UChar32>(cp)))
        << hex(cp);
}

// Whole outputs with room for everything.
TEST_F(DecompositionEdges, ModesOrderingAndSurrogates) {
  struct Case {
    const char *what;
    std::u16string source;
    std::uint8_t mode;
    std::u16string expected;
  };
  const std::u16string hangulTail = [] {
    std::u16string s;
    for (char16_t u = 0xD7A4; u <= 0xD7FF; ++u) s += u;
    return s;
  }();
  const Case cases[] = {
      // Ordering by class, in the ordering mode as in the decomposing ones.
      {"mode 0 orders", text({0x61, 0x301, 0x316}), 0, text({0x61, 0x316, 0x301})},
      {"mode 8 orders", text({0x61, 0x301, 0x316}), 8, text({0x61, 0x316, 0x301})},
      {"mode 9 orders", text({0x61, 0x301, 0x316}), 9, text({0x61, 0x316, 0x301})},
      // Equal classes keep their order.
      {"tie, mode 0", text({0x61, 0x301, 0x300, 0x10376, 0x302}), 0, text({0x61, 0x301, 0x300, 0x10376, 0x302})},
      {"tie, mode 8", text({0x61, 0x301, 0x300, 0x10376, 0x302}), 8, text({0x61, 0x301, 0x300, 0x10376, 0x302})},
      {"tie, mode 9", text({0x61, 0x302, 0x10376, 0x300}), 9, text({0x61, 0x302, 0x10376, 0x300})},
      {"tie under other classes", text({0x61, 0x301, 0x316, 0x300, 0x317}), 8,
       text({0x61, 0x316, 0x317, 0x301, 0x300})},
      // Supplementary marks move as whole pairs, past BMP marks and each other.
      {"pair moves before a mark", text({0x61, 0x301, 0x1D165}), 0, text({0x61, 0x1D165, 0x301})},
      {"pair moves before a mark, mode 8", text({0x61, 0x301, 0x1D165}), 8, text({0x61, 0x1D165, 0x301})},
      {"two pairs swap", text({0x61, 0x1D16D, 0x1D165}), 0, text({0x61, 0x1D165, 0x1D16D})},
      {"mark moves before a pair", text({0x61, 0x16FF0, 0x334}), 9, text({0x61, 0x334, 0x16FF0})},
      // Compatibility-only characters: unchanged in mode 8, replaced in 9 and 1.
      {"no-break space, mode 8", text({0xA0}), 8, text({0xA0})},
      {"no-break space, mode 9", text({0xA0}), 9, text({0x20})},
      {"no-break space, mode 1", text({0xA0}), 1, text({0x20})},
      {"ligature fi, mode 8", text({0xFB01}), 8, text({0xFB01})},
      {"ligature fi, mode 9", text({0xFB01}), 9, text({0x66, 0x69})},
      {"ligature fi, mode 1", text({0xFB01}), 1, text({0x66, 0x69})},
      // U+1E9B has a canonical decomposition through U+017F, which has a
      // compatibility one: mode 1 takes the canonical one and stops there.
      {"long s with dot, mode 8", text({0x1E9B, 0x323}), 8, text({0x17F, 0x323, 0x307})},
      {"long s with dot, mode 9", text({0x1E9B, 0x323}), 9, text({0x73, 0x323, 0x307})},
      {"long s with dot, mode 1", text({0x1E9B, 0x323}), 1, text({0x17F, 0x323, 0x307})},
      {"long s with dot, mode 0", text({0x1E9B, 0x323}), 0, text({0x1E9B, 0x323})},
      // Hangul: syllables decompose in modes 8 and 9 (and 1), are copied in mode 0;
      // the units after the last syllable are copied in every mode.
      {"syllable, mode 8", text({0xAC00, 0xAC01}), 8, text({0x1100, 0x1161, 0x1100, 0x1161, 0x11A8})},
      {"syllable, mode 9", text({0xD7A3}), 9, text({0x1112, 0x1175, 0x11C2})},
      {"syllable, mode 1", text({0xAC01}), 1, text({0x1100, 0x1161, 0x11A8})},
      {"syllable, mode 0", text({0xAC00, 0xAC01}), 0, text({0xAC00, 0xAC01})},
      {"after the syllables, mode 0", hangulTail, 0, hangulTail},
      {"after the syllables, mode 1", hangulTail, 1, hangulTail},
      {"after the syllables, mode 8", hangulTail, 8, hangulTail},
      {"after the syllables, mode 9", hangulTail, 9, hangulTail},
      // A high surrogate pairs only with a low one right after it.
      {"high surrogate last, mode 8", text({0x41, 0xD800}), 8, text({0x41, 0xD800})},
      {"high surrogate last, mode 9", text({0x41, 0xDBFF}), 9, text({0x41, 0xDBFF})},
      {"high surrogate last, mode 0", text({0x301, 0xD800}), 0, text({0x301, 0xD800})},
      {"high surrogate before a composite", text({0xD800, 0xC0}), 8, text({0xD800, 0x41, 0x300})},
      {"low surrogate first", text({0xDC00, 0xC0}), 9, text({0xDC00, 0x41, 0x300})},
      // A lone surrogate is a starter: marks are not ordered across it.
      {"marks do not pass a lone low", text({0x61, 0x301, 0xDC00, 0x316}), 0, text({0x61, 0x301, 0xDC00, 0x316})},
      {"marks do not pass a lone high", text({0x61, 0x301, 0xD800, 0x316, 0x301}), 8,
       text({0x61, 0x301, 0xD800, 0x316, 0x301})},
      // Decompositions that begin with a mark join the run before them.
      {"U+0F73 after a mark", text({0xF40, 0xF74, 0xF73}), 8, text({0xF40, 0xF71, 0xF72, 0xF74})},
      {"U+0344 reorders", text({0x61, 0x344, 0x316}), 8, text({0x61, 0x316, 0x308, 0x301})},
      // Marks at the very start.
      {"leading marks", text({0x301, 0x316, 0x61}), 8, text({0x316, 0x301, 0x61})},
  };
  Normalizer normalizer(ctx);
  for (const Case &c : cases) {
    std::u16string got;
    std::string why;
    ASSERT_TRUE(normalizer.decompose(c.source, c.mode, got, why)) << c.what << ": " << why;
    EXPECT_EQ(hexUnits(got), hexUnits(c.expected)) << c.what;
    if (c.mode == 8 || c.mode == 9) {
      EXPECT_EQ(hexUnits(got), hexUnits(icuNormalize(c.mode == 8 ? Form::kNfd : Form::kNfkd, c.source))) << c.what;
    }
  }
}

// The result, position and writes of single calls.
TEST_F(DecompositionEdges, PositionAndRoom) {
  const std::u16string marks = text({0x61, 0x301, 0x316});       // one segment of three units
  const std::u16string two = text({0x61, 0x301, 0x62, 0x316}); // segments of two and two units
  struct Case {
    const char *what;
    const std::u16string *source;
    std::uint32_t dstLen;
    std::int32_t position;
    std::uint8_t mode;
    std::uint32_t result;
    std::int32_t positionAfter;
    std::u16string written;
  };
  const Case cases[] = {
      {"mode 0 whole", &marks, 8, 0, 0, 3, LXU_NORM_ENDED, text({0x61, 0x316, 0x301})},
      {"mode 8 whole", &marks, 3, 0, 8, 3, LXU_NORM_ENDED, text({0x61, 0x316, 0x301})},
      // At the end, after the end, or negative: nothing to do.
      {"position at the end", &marks, 8, 3, 8, 0, LXU_NORM_ENDED, u""},
      {"position at the end, mode 0", &marks, 8, 3, 0, 0, LXU_NORM_ENDED, u""},
      {"position ended", &marks, 8, LXU_NORM_ENDED, 8, 0, LXU_NORM_ENDED, u""},
      {"position negative", &marks, 8, -7, 9, 0, -7, u""},
      // Beyond the end: an error, the position kept.
      {"position beyond the end", &marks, 8, 4, 8, LXU_NORM_ERROR, 4, u""},
      {"position beyond the end, mode 0", &marks, 8, 4, 0, LXU_NORM_ERROR, 4, u""},
      // The first segment does not fit: 0, the position kept.
      {"first segment too long", &marks, 2, 0, 8, 0, 0, u""},
      {"first segment too long, mode 9", &marks, 1, 0, 9, 0, 0, u""},
      {"no room", &marks, 0, 0, 8, 0, 0, u""},
      {"decomposition too long", &two, 1, 0, 8, 0, 0, u""},
      // Room for the first segment only, then for the second.
      {"first of two segments", &two, 3, 0, 8, 2, 2, text({0x61, 0x301})},
      {"second of two segments", &two, 3, 2, 8, 2, LXU_NORM_ENDED, text({0x62, 0x316})},
      // The ordering mode copies exactly the room, ordering within the chunk.
      {"mode 0 chunk", &two, 3, 0, 0, 3, 3, text({0x61, 0x301, 0x62})},
      {"mode 0 run cut by the chunk", &marks, 2, 0, 0, 2, 2, text({0x61, 0x301})},
      {"mode 0 rest", &marks, 2, 2, 0, 1, LXU_NORM_ENDED, text({0x316})},
  };
  for (const Case &c : cases) {
    std::vector<lxuCodeUnit> dst(c.dstLen + 2, kGuard);
    std::int32_t position = c.position;
    const std::uint32_t result = lxuDecomposition(ctx, dst.data(), c.dstLen, unitsOf(*c.source),
                                                  static_cast<std::uint32_t>(c.source->size()), &position, c.mode);
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(position, c.positionAfter) << c.what;
    if (result != LXU_NORM_ERROR && result <= c.dstLen) {
      EXPECT_EQ(hexUnits(stringOf(dst.data(), result)), hexUnits(c.written)) << c.what;
    }
    EXPECT_EQ(dst[c.dstLen], kGuard) << c.what << ": wrote past the room";
    // Nothing to decompose, or an error: the destination is not touched. (A call
    // that refuses room may have used it as its work area.)
    if (c.result == LXU_NORM_ERROR || c.position < 0 || c.position == static_cast<std::int32_t>(c.source->size())) {
      EXPECT_EQ(dst[0], kGuard) << c.what << ": wrote with nothing to write";
    }
  }
}

// Null arguments with lengths that need them: an error, the position kept.
TEST_F(DecompositionEdges, NullArguments) {
  const std::u16string src = text({0x61, 0x301});
  lxuCodeUnit dst[8];
  std::int32_t position = 0;
  EXPECT_EQ(lxuDecomposition(ctx, dst, 8, unitsOf(src), 2, nullptr, 8), LXU_NORM_ERROR);
  EXPECT_EQ(lxuDecomposition(ctx, nullptr, 8, unitsOf(src), 2, &position, 8), LXU_NORM_ERROR);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(lxuDecomposition(ctx, dst, 8, nullptr, 2, &position, 0), LXU_NORM_ERROR);
  EXPECT_EQ(position, 0);
  // An empty source needs no buffer and ends at once.
  EXPECT_EQ(lxuDecomposition(ctx, nullptr, 0, nullptr, 0, &position, 8), 0u);
  EXPECT_EQ(position, LXU_NORM_ENDED);
}

// lxuCanonicalize copies text without marks exactly, orders what has them, and
// returns the count; an empty string gives 0.
TEST_F(DecompositionEdges, CanonicalizeCopiesAndOrders) {
  const std::u16string plain = text({0x41, 0x1F600, 0xAC00, 0xD800, 0x20, 0xDC00, 0xFB01, 0xC0});
  std::vector<lxuCodeUnit> out(plain.size() + 1, kGuard);
  EXPECT_EQ(lxuCanonicalize(ctx, out.data(), unitsOf(plain), static_cast<std::uint32_t>(plain.size())), plain.size());
  EXPECT_EQ(hexUnits(stringOf(out.data(), plain.size())), hexUnits(plain));
  EXPECT_EQ(out[plain.size()], kGuard);

  const std::u16string marked = text({0x301, 0x316, 0x61, 0x1D16D, 0x301, 0x1D165, 0x62});
  out.assign(marked.size() + 1, kGuard);
  EXPECT_EQ(lxuCanonicalize(ctx, out.data(), unitsOf(marked), static_cast<std::uint32_t>(marked.size())),
            marked.size());
  EXPECT_EQ(hexUnits(stringOf(out.data(), marked.size())),
            hexUnits(text({0x316, 0x301, 0x61, 0x1D165, 0x1D16D, 0x301, 0x62})));

  lxuCodeUnit one = kGuard;
  EXPECT_EQ(lxuCanonicalize(ctx, &one, unitsOf(plain), 0), 0u);
  EXPECT_EQ(one, kGuard);
  EXPECT_EQ(lxuCanonicalize(ctx, nullptr, nullptr, 0), 0u);
}

// A context whose character data object is missing: lxuDecomposition copies the
// first min(dstLen, srcLen) units and answers an error with the position kept;
// lxuCanonicalize copies without ordering; lxuComposition copies and answers an
// error.
TEST_F(DecompositionEdges, ContextWithoutCharacterData) {
  ContextWithoutCharacterData missing;
  lxuContext *const handle = missing.get();

  const std::u16string src = text({0xC0, 0x301, 0x316, 0xAC00, 0x1100, 0x1161});
  const std::uint32_t srcLen = static_cast<std::uint32_t>(src.size());
  for (std::uint32_t dstLen : {0u, 3u, srcLen, srcLen + 2}) {
    for (std::uint8_t mode : {LXU_DECOMP_NONE, LXU_DECOMP_CANONICAL, LXU_DECOMP_COMPATIBILITY}) {
      std::vector<lxuCodeUnit> dst(dstLen + 1, kGuard);
      std::int32_t position = 0;
      EXPECT_EQ(lxuDecomposition(handle, dst.data(), dstLen, unitsOf(src), srcLen, &position, mode), LXU_NORM_ERROR)
          << "room " << dstLen << " mode " << int{mode};
      EXPECT_EQ(position, 0);
      const std::uint32_t copied = std::min(dstLen, srcLen);
      EXPECT_EQ(hexUnits(stringOf(dst.data(), copied)), hexUnits(src.substr(0, copied)));
      EXPECT_EQ(dst[copied], kGuard) << "room " << dstLen << " mode " << int{mode};
    }
  }

  std::vector<lxuCodeUnit> out(srcLen + 1, kGuard);
  EXPECT_EQ(lxuCanonicalize(handle, out.data(), unitsOf(src), srcLen), srcLen);
  EXPECT_EQ(hexUnits(stringOf(out.data(), srcLen)), hexUnits(src));

  const std::u16string decomposed = text({0x61, 0x301, 0x1100, 0x1161});
  out.assign(decomposed.size() + 1, kGuard);
  EXPECT_EQ(lxuComposition(handle, out.data(), unitsOf(decomposed), static_cast<std::uint32_t>(decomposed.size())),
            LXU_NORM_ERROR);
  EXPECT_EQ(hexUnits(stringOf(out.data(), decomposed.size())), hexUnits(decomposed));
  EXPECT_EQ(out[decomposed.size()], kGuard);
  // The missing object is reported for an empty source too.
  EXPECT_EQ(lxuComposition(handle, out.data(), unitsOf(decomposed), 0), LXU_NORM_ERROR);
  EXPECT_EQ(lxuComposition(handle, nullptr, nullptr, 0), LXU_NORM_ERROR);
}

} // namespace
} // namespace lxutest
