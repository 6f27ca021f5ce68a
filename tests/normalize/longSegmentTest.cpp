// tests/normalize/longSegmentTest.cpp: one base with hundreds to thousands of marks:
// decomposition into a destination of exactly its length gives ICU's NFD in one
// call, one unit less gives 0 with the position kept and nothing written past the
// destination, and composition finds the mark that combines at the far end.
#include <gtest/gtest.h>

#include "normalize/normalizeSupport.h"
#include "support/guardedPage.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

using namespace norm;

enum class Shape {
  kClassOneThenAcute,   // 'a', N x U+0334 (class 1), U+0301: composes to U+00E1 past all of them
  kMixedThenAcute,      // 'a', N marks of classes 1..232 in scrambled order (BMP and pairs), U+0301
  kTibetanDecomposing,  // U+0F40, N class-0 characters whose decompositions are marks
};

struct LongCase {
  Shape shape;
  std::size_t marks;
};

const char *nameOf(Shape shape) {
  static const char *const kNames[] = {"ClassOneThenAcute", "MixedThenAcute", "TibetanDecomposing"};
  return kNames[static_cast<int>(shape)];
}
void PrintTo(const LongCase &c, std::ostream *os) { *os << nameOf(c.shape) << " with " << c.marks; }

std::u16string longSegment(const LongCase &c) {
  std::u16string s;
  switch (c.shape) {
  case Shape::kClassOneThenAcute:
    s = u"a" + std::u16string(c.marks, u'\u0334') + u"\u0301";
    break;
  case Shape::kMixedThenAcute: {
    static constexpr std::uint32_t kMarks[] = {0x316, 0x334, 0x5AE, 0x1D165, 0x315, 0x16FF0, 0x1D16D, 0x10376,
                                               0x327};
    std::uint32_t state = 12345;
    s = u"a";
    for (std::size_t i = 0; i < c.marks; ++i) {
      state = state * 1103515245u + 12345u;
      s += units(kMarks[(state >> 16) % std::size(kMarks)]);
    }
    s += u"\u0301";
    break;
  }
  case Shape::kTibetanDecomposing: {
    static constexpr char16_t kChars[] = {0xF73, 0xF75, 0xF81, 0xF74};
    s = u"\u0F40";
    for (std::size_t i = 0; i < c.marks; ++i) s += kChars[(i * 7) % std::size(kChars)];
    break;
  }
  }
  return s;
}

class LongSegment : public ContextTest, public ::testing::WithParamInterface<LongCase> {};

// Decomposition: exact room, one unit short, and the long segment followed by a
// second one that does not fit after it.
TEST_P(LongSegment, DecomposesWholeOrNotAtAll) {
  const std::u16string source = longSegment(GetParam());
  const std::uint32_t srcLen = static_cast<std::uint32_t>(source.size());
  for (std::uint8_t mode : {LXU_DECOMP_CANONICAL, LXU_DECOMP_COMPATIBILITY}) {
    const std::u16string expected = icuNormalize(mode == LXU_DECOMP_CANONICAL ? Form::kNfd : Form::kNfkd, source);
    const std::uint32_t length = static_cast<std::uint32_t>(expected.size());
    SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(length) + " units");

    std::vector<lxuCodeUnit> exact(length);
    std::int32_t position = 0;
    ASSERT_EQ(lxuDecomposition(ctx, exact.data(), length, unitsOf(source), srcLen, &position, mode), length);
    EXPECT_EQ(position, LXU_NORM_ENDED);
    EXPECT_TRUE(stringOf(exact.data(), length) == expected) << "differs from ICU's decomposition";

    std::vector<lxuCodeUnit> shortRoom(length - 1, 0xFFFF);
    position = 0;
    EXPECT_EQ(lxuDecomposition(ctx, shortRoom.data(), length - 1, unitsOf(source), srcLen, &position, mode), 0u);
    EXPECT_EQ(position, 0);

    const std::u16string twoSegments = source + u"b\u0301";
    position = 0;
    ASSERT_EQ(lxuDecomposition(ctx, exact.data(), length, unitsOf(twoSegments),
                               static_cast<std::uint32_t>(twoSegments.size()), &position, mode),
              length);
    EXPECT_EQ(position, static_cast<std::int32_t>(srcLen));
    EXPECT_TRUE(stringOf(exact.data(), length) == expected) << "differs when a segment follows";
  }
  // The ordering mode sorts the whole run when it has room for the whole source.
  if (GetParam().shape != Shape::kTibetanDecomposing) {
    std::vector<lxuCodeUnit> dst(srcLen);
    std::int32_t position = 0;
    ASSERT_EQ(lxuDecomposition(ctx, dst.data(), srcLen, unitsOf(source), srcLen, &position, LXU_DECOMP_NONE), srcLen);
    EXPECT_EQ(position, LXU_NORM_ENDED);
    EXPECT_TRUE(stringOf(dst.data(), srcLen) == icuNormalize(Form::kNfd, source)) << "mode 0 order";
  }
}

// Composition of the NFD into exactly its length gives ICU's NFC.
TEST_P(LongSegment, ComposesToNfc) {
  const std::u16string source = longSegment(GetParam());
  for (Form form : {Form::kNfc, Form::kNfkc}) {
    const std::u16string decomposed = icuNormalize(form == Form::kNfc ? Form::kNfd : Form::kNfkd, source);
    const std::u16string expected = icuNormalize(form, source);
    const std::uint32_t count = static_cast<std::uint32_t>(decomposed.size());
    std::vector<lxuCodeUnit> dst(count);
    const std::uint32_t written = lxuComposition(ctx, dst.data(), unitsOf(decomposed), count);
    ASSERT_EQ(written, expected.size()) << nameOf(form);
    EXPECT_TRUE(stringOf(dst.data(), written) == expected) << nameOf(form) << " differs from ICU's";
  }
}

std::string caseName(const ::testing::TestParamInfo<LongCase> &info) {
  return nameOf(info.param.shape) + std::to_string(info.param.marks);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LongSegment,
                         ::testing::Values(LongCase{Shape::kClassOneThenAcute, 150},
                                           LongCase{Shape::kClassOneThenAcute, 2500},
                                           LongCase{Shape::kClassOneThenAcute, 10000},
                                           LongCase{Shape::kMixedThenAcute, 150},
                                           LongCase{Shape::kMixedThenAcute, 2500},
                                           LongCase{Shape::kMixedThenAcute, 10000},
                                           LongCase{Shape::kTibetanDecomposing, 150},
                                           LongCase{Shape::kTibetanDecomposing, 2500}),
                         caseName);

// Against a guard page: a destination one unit short of a segment of 150 marks,
// or exactly its length, ends right at the guard, so any write past it faults.
class LongSegmentGuard : public ContextTest {};

TEST_F(LongSegmentGuard, NeverWritesPastTheDestination) {
  GuardedPage page;
  for (Shape shape : {Shape::kClassOneThenAcute, Shape::kMixedThenAcute}) {
    const std::u16string source = longSegment({shape, 150});
    const std::u16string expected = icuNormalize(Form::kNfd, source);
    const std::uint32_t length = static_cast<std::uint32_t>(expected.size());
    ASSERT_LE(length, page.units());
    for (std::uint32_t room : {length - 1, length}) {
      lxuCodeUnit *dst = page.place(std::u16string(room, u'\xFFFF'));
      std::int32_t position = 0;
      const std::uint32_t written = lxuDecomposition(ctx, dst, room, unitsOf(source),
                                                     static_cast<std::uint32_t>(source.size()), &position,
                                                     LXU_DECOMP_CANONICAL);
      EXPECT_EQ(written, room == length ? length : 0u);
      EXPECT_EQ(position, room == length ? LXU_NORM_ENDED : 0);
    }
    const std::uint32_t count = length;
    lxuCodeUnit *dst = page.place(std::u16string(count, u'\xFFFF'));
    const std::uint32_t written = lxuComposition(ctx, dst, unitsOf(expected), count);
    const std::u16string nfc = icuNormalize(Form::kNfc, source);
    ASSERT_EQ(written, nfc.size());
    EXPECT_TRUE(stringOf(dst, written) == nfc);
  }
}

} // namespace
} // namespace lxutest
