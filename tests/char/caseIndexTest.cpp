// tests/char/caseIndexTest.cpp: the case index the NLS core derives from the
// character data object gives exactly the answers of the pair searches it
// replaces: every code point, as a code point and packed, under every option
// combination, with the index and with a context whose directory has none. A
// failed index build leaves the mappings to the pair tables.
#include <cstring>

#include <gtest/gtest.h>

#include "layout/caseIndex.h"
#include "nlsTest.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

// A copy of ctx whose environment's directory has no case index: the same object,
// read through its pair tables alone.
class WithoutIndex {
public:
  explicit WithoutIndex(const lxuContext *ctx) {
    const nlsObjectDirectory *real = ctx->environment->objectDirectory;
    directory_ = {real->objectTable, real->objectCount, nullptr};
    std::memcpy(static_cast<void *>(&env_), ctx->environment, sizeof env_);
    env_.objectDirectory = &directory_;
    std::memcpy(static_cast<void *>(&handle_), ctx, sizeof handle_);
    handle_.environment = &env_;
  }
  lxuContext *get() { return &handle_; }

private:
  nlsObjectDirectory directory_;
  nlsEnv env_;
  nlsLangHandle handle_;
};

using CaseIndexTest = ContextTest;

TEST_F(CaseIndexTest, IsBuiltForTheCharacterDataObject) {
  const nlsObjectDirectory *directory = ctx->environment->objectDirectory;
  ASSERT_NE(directory->indexTable, nullptr);
  EXPECT_NE(directory->indexTable[ctx->unicodeIndex], nullptr);
}

TEST_F(CaseIndexTest, AnswersAsThePairSearchesForEveryCodePointAndOption) {
  WithoutIndex plain(ctx);
  const std::uint32_t options[] = {
      LXU_CASE_UPPER, LXU_CASE_LOWER, LXU_CASE_TITLE, LXU_CASE_NOACCENT, 0,
      // Conflicting pairs: upper wins over lower and the fold, which win over title.
      LXU_CASE_UPPER | LXU_CASE_LOWER, LXU_CASE_UPPER | LXU_CASE_TITLE, LXU_CASE_LOWER | LXU_CASE_TITLE,
      LXU_CASE_NOACCENT | LXU_CASE_TITLE, LXU_CASE_UPPER | LXU_CASE_NOACCENT,
      LXU_CASE_UPPER | LXU_CASE_LOWER | LXU_CASE_TITLE | LXU_CASE_NOACCENT};
  Mismatches mismatches("lxu4CnvCase with and without the case index");
  auto compare = [&](std::uint32_t ch, std::uint32_t option) {
    const std::uint32_t indexed = lxu4CnvCase(ctx, ch, option);
    const std::uint32_t searched = lxu4CnvCase(plain.get(), ch, option);
    if (indexed != searched) {
      char line[96];
      std::snprintf(line, sizeof line, "0x%X options 0x%X: index 0x%X, pair search 0x%X", ch, option, indexed,
                    searched);
      mismatches.add(line);
    }
  };
  for (std::uint32_t option : options) {
    for (std::uint32_t cp = 0; cp < 0x110000; ++cp) {
      compare(cp, option);
      if (cp > 0xFFFF) compare(layout::codePointToPacked(cp), option);
    }
    // Values that are no character come back unchanged either way.
    for (std::uint32_t v : {0x110000u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0xD800D800u}) compare(v, option);
  }
  EXPECT_TRUE(mismatches.none());
}

// The index is built when the object is first loaded; a build that fails (here
// by the test control) leaves the directory without it and every answer the same.
TEST(CaseIndexFailure, LeavesThePairSearchesAnswering) {
  nlsTestReset();
  nlsTestFailCall(NLS_TEST_CASE_INDEX, 1);
  lxuContext *ctx = lxuGetCtx(nullptr, nullptr, kByteLanguage);
  const bool built = nlsTestCallCount(NLS_TEST_CASE_INDEX) == 1;
  nlsTestOff();
  ASSERT_NE(ctx, nullptr);
  if (!built) {
    (void)lxuFreCtx(nullptr, ctx);
    GTEST_SKIP() << "the object was loaded earlier in this process (ctest runs each test alone)";
  }
  EXPECT_EQ(ctx->environment->objectDirectory->indexTable[ctx->unicodeIndex], nullptr);
  const struct {
    std::uint32_t ch, options, mapped;
  } cases[] = {
      {0x3B1, LXU_CASE_UPPER, 0x391}, {0x391, LXU_CASE_LOWER, 0x3B1}, {0x1C6, LXU_CASE_TITLE, 0x1C5},
      {0x10428, LXU_CASE_UPPER, 0x10400}, {0x1F01, LXU_CASE_NOACCENT, 0x3B1}, {0x1C5, LXU_CASE_UPPER, 0x1C5},
  };
  for (const auto &c : cases) EXPECT_EQ(lxu4CnvCase(ctx, c.ch, c.options), c.mapped) << std::hex << c.ch;
  EXPECT_EQ(lxuFreCtx(nullptr, ctx), 1);
}

} // namespace
} // namespace lxutest
