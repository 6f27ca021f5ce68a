// tests/context/contextTest.cpp: creating, converting and releasing contexts on every
// path, success and each clean-up: a counting global area that can fail its n-th
// allocation and the NLS core's test controls that fail or count its operations
// show which blocks were obtained and given back, in which order, and that
// nothing leaks.
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "layout/charData.h"
#include "nlsTest.h"
#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

// Counting on for one test, off again afterwards.
class NlsControls {
public:
  NlsControls() { nlsTestReset(); }
  ~NlsControls() { nlsTestOff(); }
  NlsControls(const NlsControls &) = delete;
  NlsControls &operator=(const NlsControls &) = delete;
};

std::uint32_t calls(nlsTestOp op) { return nlsTestCallCount(op); }

// The NLS character-set id of the object a context's unicodeIndex names.
std::uint16_t boundCharsetId(const lxuContext *ctx) {
  const unsigned char *object = ctx->environment->objectDirectory->objectTable[ctx->unicodeIndex];
  if (object == nullptr) return 0;
  return layout::chardata::load<std::uint16_t>(object, layout::chardata::kCharsetId);
}

// After a failed lxuGetCtx: nothing is live, every block obtained was given back
// exactly once, and the environment block (allocated first) went back first.
void expectCleanFailure(const CountingArea &area, std::uint32_t blocksObtained, const char *what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(area.liveBlocks(), 0u);
  EXPECT_TRUE(area.misuse().empty()) << area.misuse().front();
  EXPECT_EQ(area.releases(), blocksObtained);
  std::vector<void *> obtained, released;
  for (const CountingArea::Event &e : area.events()) {
    if (e.allocate && e.block != nullptr) obtained.push_back(e.block);
    if (!e.allocate) released.push_back(e.block);
  }
  EXPECT_EQ(released, obtained) << "blocks must go back in the order they were obtained";
}

// ---- lxuGetCtx and lxuFreCtx on the success path ----------------------------------------

TEST(Context, CreatedContextOwnsItsTwoBlocksAndIsBound) {
  NlsControls controls;
  CountingArea area;
  lxuContext *ctx = lxuGetCtx(area.area(), nullptr, kByteLanguage);
  ASSERT_NE(ctx, nullptr);
  ASSERT_EQ(area.events().size(), 2u);
  EXPECT_EQ(area.events()[0].bytes, NLS_ENV_BYTES);
  EXPECT_EQ(area.events()[1].bytes, NLS_LANG_HANDLE_BYTES);
  // The handle block is the context; the environment block is its environment.
  EXPECT_EQ(static_cast<void *>(ctx), area.events()[1].block);
  EXPECT_EQ(static_cast<void *>(ctx->environment), area.events()[0].block);
  EXPECT_EQ(ctx->environment->ownedByContext, 1u);
  EXPECT_NE(ctx->handleFlags & NLS_HANDLE_OWNED, 0u);
  EXPECT_EQ(ctx->handleFlags & NLS_HANDLE_UTF16, 0u);
  ASSERT_NE(ctx->unicodeIndex, 0u);
  EXPECT_NE(ctx->unicodeIndex, ctx->charsetIndex);
  EXPECT_EQ(boundCharsetId(ctx), NLS_CHARSET_UTF16);
  EXPECT_EQ(lxu4CnvCase(ctx, 'a', LXU_CASE_UPPER), static_cast<std::uint32_t>('A'));

  const std::size_t before = area.events().size();
  EXPECT_EQ(lxuFreCtx(area.area(), ctx), 1);
  ASSERT_EQ(area.events().size(), before + 2);
  // Environment first, then the handle.
  EXPECT_FALSE(area.events()[before].allocate);
  EXPECT_EQ(area.events()[before].block, area.events()[0].block);
  EXPECT_EQ(area.events()[before + 1].block, area.events()[1].block);
  // The environment is ended before either block goes back.
  EXPECT_EQ(area.events()[before].termEnvCalls, 1u);
  EXPECT_EQ(area.liveBlocks(), 0u);
  EXPECT_TRUE(area.misuse().empty());
}

// With no global area the process-wide one is used, at creation and at release.
TEST(Context, NullGlobalAreaUsesTheProcessWideArea) {
  NlsControls controls;
  lxuContext *ctx = lxuGetCtx(nullptr, nullptr, kByteLanguage);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(calls(NLS_TEST_GET_GLOBAL_AREA), 1u);
  EXPECT_EQ(calls(NLS_TEST_INIT_GLOBAL), 1u);
  EXPECT_EQ(calls(NLS_TEST_INIT_ENV), 1u);
  EXPECT_EQ(lxuFreCtx(nullptr, ctx), 1);
  EXPECT_EQ(calls(NLS_TEST_GET_GLOBAL_AREA), 2u);
  EXPECT_EQ(calls(NLS_TEST_TERM_ENV), 1u);
}

// A given area means the process-wide one is never asked for.
TEST(Context, GivenGlobalAreaIsTheOnlyAllocator) {
  NlsControls controls;
  CountingArea area;
  lxuContext *ctx = lxuGetCtx(area.area(), nullptr, kByteLanguage);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(lxuFreCtx(area.area(), ctx), 1);
  EXPECT_EQ(calls(NLS_TEST_GET_GLOBAL_AREA), 0u);
  EXPECT_EQ(area.liveBlocks(), 0u);
}

// A null or empty language name takes the language from the process
// environment; a non-empty one is used as given.
TEST(Context, NullOrEmptyNameReadsTheEnvironment) {
  const std::string utf16 = utf16Language();
  ASSERT_FALSE(utf16.empty()) << "data/languages.txt has no language with a UTF-16 character set";
  ASSERT_EQ(setenv(NLS_LANGUAGE_VARIABLE, utf16.c_str(), 1), 0);
  for (const char *languageName : {static_cast<const char *>(nullptr), ""}) {
    NlsControls controls;
    CountingArea area;
    lxuContext *ctx = lxuGetCtx(area.area(), nullptr, languageName);
    ASSERT_NE(ctx, nullptr) << (languageName == nullptr ? "null" : "empty");
    EXPECT_EQ(calls(NLS_TEST_LANG_FROM_ENVIRONMENT), 1u);
    EXPECT_NE(ctx->handleFlags & NLS_HANDLE_UTF16, 0u) << "the environment's language was not used";
    EXPECT_EQ(lxuFreCtx(area.area(), ctx), 1);
    EXPECT_EQ(area.liveBlocks(), 0u);
  }
  NlsControls controls;
  CountingArea area;
  lxuContext *ctx = lxuGetCtx(area.area(), nullptr, kByteLanguage);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(calls(NLS_TEST_LANG_FROM_ENVIRONMENT), 0u);
  EXPECT_EQ(calls(NLS_TEST_LANG_FROM_NAME), 1u);
  EXPECT_EQ(ctx->handleFlags & NLS_HANDLE_UTF16, 0u);
  EXPECT_EQ(lxuFreCtx(area.area(), ctx), 1);
  unsetenv(NLS_LANGUAGE_VARIABLE);
}

// A language whose own character set is UTF-16 is bound to its own character-set
// object; lxuGetCtx looks up and loads nothing beyond what building the language
// does by itself.
TEST(Context, Utf16LanguageIsBoundToItsOwnCharacterSet) {
  const std::string utf16 = utf16Language();
  ASSERT_FALSE(utf16.empty());

  // What building the language costs on its own.
  std::uint32_t lookupsAlone = 0, loadsAlone = 0;
  {
    NlsControls controls;
    std::uint32_t status = 0;
    void *global = nlsInitGlobal(nullptr, 1, &status);
    ASSERT_NE(global, nullptr);
    nlsEnv env;
    std::memset(&env, 0, sizeof env);
    ASSERT_EQ(nlsInitEnv(&env, global, nullptr, 0), 1);
    nlsLangHandle handle;
    std::memset(&handle, 0, sizeof handle);
    ASSERT_NE(nlsLangFromName(utf16.c_str(), 0, &handle, 0, &env), nullptr);
    lookupsAlone = calls(NLS_TEST_CHARSET_ID_TO_INDEX);
    loadsAlone = calls(NLS_TEST_LOAD_OBJECT);
    EXPECT_EQ(nlsTermEnv(&env), 1);
  }

  NlsControls controls;
  CountingArea area;
  lxuContext *ctx = lxuGetCtx(area.area(), nullptr, utf16.c_str());
  ASSERT_NE(ctx, nullptr);
  EXPECT_NE(ctx->handleFlags & NLS_HANDLE_UTF16, 0u);
  EXPECT_NE(ctx->unicodeIndex, 0u);
  EXPECT_EQ(ctx->unicodeIndex, ctx->charsetIndex);
  EXPECT_EQ(boundCharsetId(ctx), NLS_CHARSET_UTF16);
  EXPECT_EQ(calls(NLS_TEST_CHARSET_ID_TO_INDEX), lookupsAlone);
  EXPECT_EQ(calls(NLS_TEST_LOAD_OBJECT), loadsAlone);
  EXPECT_EQ(lxu4CnvCase(ctx, 0x10428, LXU_CASE_UPPER), 0x10400u);
  EXPECT_EQ(lxuFreCtx(area.area(), ctx), 1);
  EXPECT_EQ(area.liveBlocks(), 0u);
}

// ---- lxuGetCtx failures ------------------------------------------------------------------

// The n-th allocation fails, for n from 1 until creation succeeds: every failure
// gives back what was obtained, and the NLS core is not touched before both blocks
// are there.
TEST(Context, EveryAllocationFailureCleansUp) {
  std::uint32_t n = 1;
  for (;; ++n) {
    ASSERT_LE(n, 10u) << "lxuGetCtx never succeeds";
    NlsControls controls;
    CountingArea area;
    area.failAllocation(n);
    lxuContext *ctx = lxuGetCtx(area.area(), nullptr, kByteLanguage);
    if (ctx != nullptr) {
      EXPECT_EQ(area.allocations(), 2u);
      EXPECT_EQ(lxuFreCtx(area.area(), ctx), 1);
      EXPECT_EQ(area.liveBlocks(), 0u);
      break;
    }
    EXPECT_EQ(area.allocations(), n) << "allocation went on after a failure";
    expectCleanFailure(area, n - 1, ("allocation " + std::to_string(n) + " fails").c_str());
    EXPECT_EQ(calls(NLS_TEST_INIT_GLOBAL), 0u);
  }
  EXPECT_EQ(n, 3u); // two allocations, then success
}

TEST(Context, NoProcessWideAreaGivesNull) {
  NlsControls controls;
  nlsTestFailCall(NLS_TEST_GET_GLOBAL_AREA, 1);
  EXPECT_EQ(lxuGetCtx(nullptr, nullptr, kByteLanguage), nullptr);
  EXPECT_EQ(calls(NLS_TEST_INIT_GLOBAL), 0u);
}

// One NLS operation fails during creation: null, both blocks given back
// (environment first), and an environment that had been initialised is ended.
TEST(Context, EveryNlsFailureCleansUp) {
  // Which call to fail is found by counting a successful creation: the library's
  // own lookup and load come last.
  std::uint32_t lookups = 0, loads = 0;
  {
    NlsControls controls;
    CountingArea area;
    lxuContext *ctx = lxuGetCtx(area.area(), nullptr, kByteLanguage);
    ASSERT_NE(ctx, nullptr);
    lookups = calls(NLS_TEST_CHARSET_ID_TO_INDEX);
    loads = calls(NLS_TEST_LOAD_OBJECT);
    ASSERT_GE(lookups, 1u);
    ASSERT_GE(loads, 1u);
    EXPECT_EQ(lxuFreCtx(area.area(), ctx), 1);
  }
  struct Case {
    nlsTestOp op;
    std::uint32_t nth;
    int environmentEnded; // nlsTermEnv called on the way out: 1 yes, 0 no, -1 either
    const char *what;
  };
  const Case cases[] = {
      {NLS_TEST_INIT_GLOBAL, 1, 0, "global initialisation fails"},
      {NLS_TEST_LANG_FROM_NAME, 1, -1, "the language cannot be built"},
      {NLS_TEST_CHARSET_ID_TO_INDEX, lookups, 1, "the character data object has no index"},
      {NLS_TEST_LOAD_OBJECT, loads, 1, "the character data object cannot be loaded"},
  };
  for (const Case &c : cases) {
    NlsControls controls;
    nlsTestFailCall(c.op, c.nth);
    CountingArea area;
    EXPECT_EQ(lxuGetCtx(area.area(), nullptr, kByteLanguage), nullptr) << c.what;
    expectCleanFailure(area, 2, c.what);
    if (c.environmentEnded == 1) {
      EXPECT_EQ(calls(NLS_TEST_TERM_ENV), 1u) << c.what;
      // Ended before its block was given back, never after.
      for (const CountingArea::Event &e : area.events())
        EXPECT_TRUE(e.allocate || e.termEnvCalls == 1) << c.what << ": a block went back before nlsTermEnv";
    } else if (c.environmentEnded == 0) {
      EXPECT_EQ(calls(NLS_TEST_INIT_ENV), 0u) << c.what;
      EXPECT_EQ(calls(NLS_TEST_TERM_ENV), 0u) << c.what;
    }
  }
}

TEST(Context, UnknownLanguageGivesNullAndReleasesBothBlocks) {
  for (const char *languageName : {"NO_SUCH_LANGUAGE", "AMERICAN_NOWHERE.US7ASCII", "AMERICAN_AMERICA.NO-SUCH-CHARSET"}) {
    CountingArea area;
    EXPECT_EQ(lxuGetCtx(area.area(), nullptr, languageName), nullptr) << languageName;
    expectCleanFailure(area, 2, languageName);
  }
}

// ---- lxuFreCtx refusals -------------------------------------------------------------------

TEST(Context, FreeRefusesWhatItDoesNotOwn) {
  CountingArea area;
  lxuContext *ctx = lxuGetCtx(area.area(), nullptr, kByteLanguage);
  ASSERT_NE(ctx, nullptr);

  // The environment not marked as owned.
  ctx->environment->ownedByContext = 0;
  EXPECT_EQ(lxuFreCtx(area.area(), ctx), 0);
  ctx->environment->ownedByContext = 1;
  // The handle not marked as owned.
  ctx->handleFlags &= ~NLS_HANDLE_OWNED;
  EXPECT_EQ(lxuFreCtx(area.area(), ctx), 0);
  ctx->handleFlags |= NLS_HANDLE_OWNED;
  // The NLS core refuses to end the environment.
  {
    NlsControls controls;
    nlsTestFailCall(NLS_TEST_TERM_ENV, 1);
    EXPECT_EQ(lxuFreCtx(area.area(), ctx), 0);
  }
  EXPECT_EQ(area.releases(), 0u);
  EXPECT_EQ(area.liveBlocks(), 2u);
  // Still whole: it works and is released normally.
  EXPECT_EQ(lxu4CnvCase(ctx, 'A', LXU_CASE_LOWER), static_cast<std::uint32_t>('a'));
  EXPECT_EQ(lxuFreCtx(area.area(), ctx), 1);
  EXPECT_EQ(area.liveBlocks(), 0u);
  EXPECT_EQ(lxuFreCtx(area.area(), nullptr), 0);
}

// Without a process-wide area at release time the environment is ended but no
// block is released (the test gives them back itself).
TEST(Context, FreeWithoutProcessWideAreaReleasesNothing) {
  lxuContext *ctx = lxuGetCtx(nullptr, nullptr, kByteLanguage);
  ASSERT_NE(ctx, nullptr);
  nlsEnv *env = ctx->environment;
  {
    NlsControls controls;
    nlsTestFailCall(NLS_TEST_GET_GLOBAL_AREA, 1);
    EXPECT_EQ(lxuFreCtx(nullptr, ctx), 0);
    EXPECT_EQ(calls(NLS_TEST_TERM_ENV), 1u);
  }
  // The environment is ended: a second release is refused by the NLS core.
  EXPECT_EQ(lxuFreCtx(nullptr, ctx), 0);
  nlsGlobalArea *process = nlsGetGlobalArea(0, 0);
  ASSERT_NE(process, nullptr);
  process->release(process->releaseContext, env);
  process->release(process->releaseContext, ctx);
}

// ---- lxuCvtToCtx ----------------------------------------------------------------------------

// An environment and a language handle the caller built through the NLS core.
class CallerOwnedHandle : public ::testing::Test {
protected:
  void SetUp() override {
    std::uint32_t status = 0;
    void *global = nlsInitGlobal(nullptr, 1, &status);
    ASSERT_NE(global, nullptr);
    std::memset(&env, 0, sizeof env);
    ASSERT_EQ(nlsInitEnv(&env, global, nullptr, 0), 1);
    std::memset(&handle, 0, sizeof handle);
    ASSERT_EQ(nlsLangFromName(kByteLanguage, 0, &handle, 0, &env), &handle);
    handle.unicodeIndex = 0;
  }
  void TearDown() override { EXPECT_EQ(nlsTermEnv(&env), 1); }

  nlsEnv env;
  nlsLangHandle handle;
};

TEST_F(CallerOwnedHandle, UnboundHandleGetsTheCharacterDataObject) {
  NlsControls controls;
  lxuContext *ctx = lxuCvtToCtx(&handle, &env);
  ASSERT_EQ(ctx, &handle);
  EXPECT_EQ(calls(NLS_TEST_CHARSET_ID_TO_INDEX), 1u);
  EXPECT_EQ(calls(NLS_TEST_LOAD_OBJECT), 1u);
  EXPECT_EQ(ctx->environment, &env);
  ASSERT_NE(ctx->unicodeIndex, 0u);
  EXPECT_EQ(boundCharsetId(ctx), NLS_CHARSET_UTF16);
  EXPECT_EQ(lxu4CnvCase(ctx, 0xE9, LXU_CASE_UPPER), 0xC9u);
  // Not owned: lxuFreCtx gives nothing back, on any area.
  CountingArea area;
  EXPECT_EQ(lxuFreCtx(area.area(), ctx), 0);
  EXPECT_EQ(lxuFreCtx(nullptr, ctx), 0);
  EXPECT_EQ(area.releases(), 0u);
  EXPECT_EQ(calls(NLS_TEST_TERM_ENV), 0u);
}

// The UTF-16 flag is not what decides: an unbound handle is bound even with it.
TEST_F(CallerOwnedHandle, Utf16FlagDoesNotStopBinding) {
  NlsControls controls;
  handle.handleFlags |= NLS_HANDLE_UTF16;
  ASSERT_EQ(lxuCvtToCtx(&handle, &env), &handle);
  EXPECT_EQ(calls(NLS_TEST_LOAD_OBJECT), 1u);
  EXPECT_EQ(boundCharsetId(&handle), NLS_CHARSET_UTF16);
}

// A handle already bound is taken as it is: no lookup, no load, only the
// environment is stored.
TEST_F(CallerOwnedHandle, BoundHandleLoadsNothing) {
  ASSERT_EQ(lxuCvtToCtx(&handle, &env), &handle);
  const std::uint16_t index = handle.unicodeIndex;
  nlsEnv other;
  std::memcpy(&other, &env, sizeof other);
  NlsControls controls;
  ASSERT_EQ(lxuCvtToCtx(&handle, &other), &handle);
  EXPECT_EQ(calls(NLS_TEST_CHARSET_ID_TO_INDEX), 0u);
  EXPECT_EQ(calls(NLS_TEST_LOAD_OBJECT), 0u);
  EXPECT_EQ(handle.unicodeIndex, index);
  EXPECT_EQ(handle.environment, &other);
  handle.environment = &env;
}

TEST_F(CallerOwnedHandle, FailedLoadLeavesTheHandleUnbound) {
  NlsControls controls;
  nlsTestFailCall(NLS_TEST_LOAD_OBJECT, 1);
  EXPECT_EQ(lxuCvtToCtx(&handle, &env), nullptr);
  EXPECT_EQ(handle.unicodeIndex, 0u);
}

TEST_F(CallerOwnedHandle, NullEnvironmentGivesNull) {
  NlsControls controls;
  EXPECT_EQ(lxuCvtToCtx(&handle, nullptr), nullptr);
  EXPECT_EQ(calls(NLS_TEST_CHARSET_ID_TO_INDEX), 0u);
  EXPECT_EQ(calls(NLS_TEST_LOAD_OBJECT), 0u);
  EXPECT_EQ(handle.unicodeIndex, 0u);
}

} // namespace
} // namespace lxutest
