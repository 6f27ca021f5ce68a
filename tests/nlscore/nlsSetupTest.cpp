// tests/nlscore/nlsSetupTest.cpp: the global area, the once-per-process
// initialisation, environments, object indices, loading once per process and
// shared by every environment and thread, and the test controls themselves.
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "lxu.h"
#include "layout/charData.h"
#include "nlsFixture.h"

namespace nlstest {
namespace {

// The area supplies a callback and a context pointer for each direction, and each callback must
// get its own context as first argument. The block goes back through the same area that handed it
// out.
TEST(GlobalArea, AllocatesAndReleasesThroughItsCallbacks) {
  nlsGlobalArea *area = nlsGetGlobalArea(0, 0);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(nlsGetGlobalArea(0, 0), area) << "one area per process";
  void *block = area->allocate(area->allocateContext, NLS_LANG_HANDLE_BYTES);
  ASSERT_NE(block, nullptr);
  std::memset(block, 0, NLS_LANG_HANDLE_BYTES); // ASan proves the block is that large
  area->release(area->releaseContext, block);
}

TEST(GlobalInit, OncePerProcessAndOnlyInModeOne) {
  // 99 is neither result checked below, so reading 0 after the call shows that nlsInitGlobal wrote
  // the status on success too.
  std::uint32_t status = 99;
  void *global = nlsInitGlobal(nullptr, 1, &status);
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(status, 0u);
  // The first argument here is a made-up address and the status pointer is null. The call must
  // still return the existing global, so neither may be dereferenced once initialisation is done.
  EXPECT_EQ(nlsInitGlobal(reinterpret_cast<void *>(0x1234), 1, nullptr), global);
  // Back to 0, so the non-zero value expected below can only come from the refused mode 2 call.
  status = 0;
  EXPECT_EQ(nlsInitGlobal(nullptr, 2, &status), nullptr);
  EXPECT_NE(status, 0u);
}

TEST(Environment, InitialisesEveryFieldAndTerminatesOnce) {
  void *global = nlsInitGlobal(nullptr, 1, nullptr);
  nlsEnv env;
  // With every byte at 0xA5, a field that nlsInitEnv forgot would read as 0xA5A5... and fail its
  // check, instead of passing on memory that happened to be zero.
  std::memset(static_cast<void *>(&env), 0xA5, sizeof env);
  ASSERT_EQ(nlsInitEnv(&env, global, nullptr, 0), 1);
  ASSERT_NE(env.objectDirectory, nullptr);
  EXPECT_EQ(env.objectDirectory->objectTable[0], nullptr) << "element 0 never names an object";
  EXPECT_GE(env.objectDirectory->objectCount, 3u) << "element 0 and the two character sets";
  EXPECT_EQ(env.lastLength, 0u);
  EXPECT_EQ(env.partialKeyLength, 0u);
  EXPECT_EQ(env.consumedUnits, 0u);
  EXPECT_EQ(env.errorCode, 0u);
  EXPECT_EQ(env.ownedByContext, 0u);
  EXPECT_EQ(env.initMark, NLS_ENV_MARK);
  EXPECT_EQ(nlsTermEnv(&env), 1);
  EXPECT_EQ(nlsTermEnv(&env), 0) << "a terminated environment is not terminated again";
  ASSERT_NE(env.objectDirectory, nullptr) << "a terminated environment still has a table to walk";
  EXPECT_EQ(env.objectDirectory->objectTable[0], nullptr);
}

TEST(Environment, NullArgumentsAreRefused) {
  nlsEnv env;
  EXPECT_EQ(nlsInitEnv(nullptr, nlsInitGlobal(nullptr, 1, nullptr), nullptr, 0), 0);
  // This call must come before the load and the termination below. env has indeterminate contents
  // until here, so those two can refuse it dependably only if the failing nlsInitEnv still marks
  // it as unusable.
  EXPECT_EQ(nlsInitEnv(&env, nullptr, nullptr, 0), 0);
  EXPECT_EQ(nlsLoadObject(charsetIndex(NLS_CHARSET_UTF16), NLS_KIND_CHARSET, &env), 0)
      << "an environment whose initialisation failed loads nothing";
  EXPECT_EQ(nlsTermEnv(&env), 0);
  EXPECT_EQ(nlsTermEnv(nullptr), 0);
}

// ---- Object indices and loading -----------------------------------------------------

TEST(ObjectIndex, KnownCharsetsHaveDistinctNonZeroIndices) {
  std::uint32_t status = 7;
  const std::uint32_t unicode = nlsCharsetIdToIndex(NLS_CHARSET_UTF16, nullptr, NLS_KIND_CHARSET, &status, 0);
  EXPECT_NE(unicode, 0u);
  EXPECT_EQ(status, 0u);
  const std::uint32_t ascii = charsetIndex(kAsciiCharset);
  EXPECT_NE(ascii, 0u);
  EXPECT_NE(ascii, unicode);
  // The last id equals NLS_CHARSET_UTF16 in its low 16 bits. A lookup that narrowed the id to 16
  // bits would find the UTF-16 set instead of returning 0.
  for (const std::uint32_t id : {0u, 2u, 1999u, 2001u, 0x10000u + NLS_CHARSET_UTF16}) {
    // Cleared on each round, so the 1 expected below was written for this id and not left over
    // from the previous one.
    status = 0;
    EXPECT_EQ(nlsCharsetIdToIndex(id, nullptr, NLS_KIND_CHARSET, &status, 0), 0u) << id;
    EXPECT_EQ(status, 1u) << id;
  }
  EXPECT_EQ(nlsCharsetIdToIndex(NLS_CHARSET_UTF16, nullptr, NLS_KIND_MAPPING, nullptr, 0), 0u)
      << "the id belongs to a character set, not a mapping object";
}

TEST(ObjectLoad, IndexZeroUnknownIndicesAndWrongKindsFail) {
  Environment env;
  const std::uint32_t unicode = charsetIndex(NLS_CHARSET_UTF16);
  EXPECT_EQ(nlsLoadObject(0, NLS_KIND_CHARSET, env.get()), 0);
  // The text is read before the next failing call, which would replace it with its own message.
  EXPECT_NE(std::string(nlsLastError()).find("index 0"), std::string::npos) << nlsLastError();
  EXPECT_EQ(nlsLoadObject(0, NLS_KIND_MAPPING, env.get()), 0);
  EXPECT_EQ(nlsLoadObject(0xFFFF, NLS_KIND_CHARSET, env.get()), 0);
  // The index is valid and only the kind disagrees, so this must fail on the kind check, as the
  // message below confirms.
  EXPECT_EQ(nlsLoadObject(unicode, NLS_KIND_MAPPING, env.get()), 0);
  EXPECT_NE(std::string(nlsLastError()).find("kind"), std::string::npos) << nlsLastError();
  EXPECT_EQ(nlsLoadObject(unicode, NLS_KIND_CHARSET, nullptr), 0);
  EXPECT_EQ(env.object(0), nullptr);
}

// Loaded once: every environment and thread sees the same image, the embedded one.
TEST(ObjectLoad, OneImagePerProcessSharedByEnvironmentsAndThreads) {
  const std::uint32_t unicode = charsetIndex(NLS_CHARSET_UTF16);
  std::uint32_t embeddedBytes = 0;
  const unsigned char *embedded = nlsTestEmbeddedObject(unicode, &embeddedBytes, nullptr);
  ASSERT_NE(embedded, nullptr);
  // The size stored inside the image must agree with the size reported beside it.
  EXPECT_EQ(layout::chardata::load<std::uint32_t>(embedded, layout::chardata::kObjectBytes), embeddedBytes);

  constexpr int kThreads = 8;
  // One slot per thread, sized before any thread starts. The vector never reallocates and no two
  // threads write the same element, so no lock is needed.
  std::vector<const unsigned char *> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      Environment env;
      // A failed load leaves the slot null, which the comparison after the joins reports along
      // with the thread's number.
      if (nlsLoadObject(unicode, NLS_KIND_CHARSET, env.get()) != 0) seen[t] = env.object(unicode);
    });
  for (std::thread &t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], embedded) << "thread " << t;

  Environment later;
  // Checked before this environment makes any load call of its own; the other order would not show
  // that the object was already there.
  EXPECT_EQ(later.object(unicode), embedded) << "an object loaded once is there for every environment";
  EXPECT_NE(nlsLoadObject(unicode, NLS_KIND_CHARSET, later.get()), 0);
}

TEST(ObjectLoad, EmbeddedObjectsAreTheOnlyOnesListed) {
  EXPECT_EQ(nlsTestEmbeddedObject(0, nullptr, nullptr), nullptr);
  const char *fileName = nullptr;
  ASSERT_NE(nlsTestEmbeddedObject(charsetIndex(kAsciiCharset), nullptr, &fileName), nullptr);
  EXPECT_STREQ(fileName, "charset-3.nlo");
}

// The last-error text belongs to the thread whose call failed.
TEST(LastError, IsKeptPerThread) {
  Environment env;
  HandleBlock block;
  ASSERT_EQ(nlsLangFromName("ATLANTEAN", 0, &block.handle, 0, env.get()), nullptr);
  // Copied into a string, so the final comparison holds the text as it was now, whatever later
  // happens to the storage behind nlsLastError.
  const std::string mine = nlsLastError();
  EXPECT_NE(mine.find("ATLANTEAN"), std::string::npos) << mine;
  std::string fresh, theirs;
  std::thread other([&] {
    // Must be read before this thread's own failing call, or it would no longer show the initial
    // state.
    fresh = nlsLastError();
    Environment otherEnv;
    HandleBlock otherBlock;
    (void)nlsLangFromName("AMERICAN_MU", 0, &otherBlock.handle, 0, otherEnv.get());
    theirs = nlsLastError();
  });
  other.join();
  EXPECT_EQ(fresh, "") << "a thread with no failure has an empty text";
  EXPECT_NE(theirs.find("MU"), std::string::npos) << theirs;
  EXPECT_EQ(nlsLastError(), mine);
}

// ---- Test controls --------------------------------------------------------------------

TEST(TestControls, FailTheNthCallThenRunNormally) {
  Controls controls;
  Environment env;
  const std::uint32_t unicode = charsetIndex(NLS_CHARSET_UTF16);
  // Counts are compared relative to this value, so earlier calls do not matter.
  const std::uint32_t before = nlsTestCallCount(NLS_TEST_LOAD_OBJECT);
  // The number counts from the next call: with 2, the first load succeeds, the second fails and
  // the third succeeds. The failed call is counted as well, hence before + 3.
  nlsTestFailCall(NLS_TEST_LOAD_OBJECT, 2);
  EXPECT_NE(nlsLoadObject(unicode, NLS_KIND_CHARSET, env.get()), 0);
  EXPECT_EQ(nlsLoadObject(unicode, NLS_KIND_CHARSET, env.get()), 0) << "the planned failure";
  EXPECT_NE(nlsLoadObject(unicode, NLS_KIND_CHARSET, env.get()), 0) << "a forced failure does not stick";
  EXPECT_EQ(nlsTestCallCount(NLS_TEST_LOAD_OBJECT), before + 3);

  nlsTestFailCall(NLS_TEST_GET_GLOBAL_AREA, 1);
  EXPECT_EQ(nlsGetGlobalArea(0, 0), nullptr);
  EXPECT_NE(nlsGetGlobalArea(0, 0), nullptr);
  nlsTestFailCall(NLS_TEST_LANG_FROM_NAME, 1);
  nlsTestFailCall(NLS_TEST_LANG_FROM_NAME, 0); // cancelled
  HandleBlock block;
  EXPECT_NE(nlsLangFromName("AMERICAN", 0, &block.handle, 0, env.get()), nullptr);
  nlsTestFailCall(NLS_TEST_JAMO_DECOMPOSE, 1);
  // U+AC00 decomposes into two jamo, U+1100 and U+1161, and out has room for three. The negative
  // result therefore comes from the planned failure, not from lack of space, and both counters
  // must stay at 0.
  const std::uint16_t syllable = 0xAC00;
  std::uint16_t out[3] = {};
  std::uint32_t written = 0;
  std::int32_t position = 0;
  EXPECT_LT(nlsJamoDecompose(out, &written, 3, &syllable, &position, 1), 0);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(position, 0);
}

TEST(TestControls, OffCountsNothingAndFailsNothing) {
  // Planned before the controls go off, to show that nlsTestOff also disarms a failure still
  // pending.
  nlsTestFailCall(NLS_TEST_INIT_GLOBAL, 1);
  nlsTestOff();
  EXPECT_NE(nlsInitGlobal(nullptr, 1, nullptr), nullptr);
  EXPECT_EQ(nlsTestCallCount(NLS_TEST_INIT_GLOBAL), 0u);
  // Counting starts again from zero here. The expected 1 relies on charsetIndex making exactly one
  // nlsCharsetIdToIndex call.
  nlsTestReset();
  (void)charsetIndex(NLS_CHARSET_UTF16);
  EXPECT_EQ(nlsTestCallCount(NLS_TEST_CHARSET_ID_TO_INDEX), 1u);
  EXPECT_EQ(nlsTestCallCount(NLS_TEST_OP_COUNT), 0u) << "an op out of range counts nothing";
  nlsTestOff();
}

// A forced failure of nlsInitEnv, whose result lxuGetCtx does not test, still
// leaves an environment the rest of context creation can walk and refuse.
TEST(TestControls, FailedEnvironmentInitialisationIsSafeForLxuGetCtx) {
  Controls controls;
  nlsTestFailCall(NLS_TEST_INIT_ENV, 1);
  EXPECT_EQ(lxuGetCtx(nullptr, nullptr, "AMERICAN"), nullptr);
  // The first plan was used up by the previous lxuGetCtx, so it is armed again. The third creation
  // has no plan and must succeed, which shows the two refusals left nothing behind that blocks it.
  nlsTestFailCall(NLS_TEST_INIT_ENV, 1);
  EXPECT_EQ(lxuGetCtx(nullptr, nullptr, "UNIVERSAL"), nullptr);
  lxuContext *ctx = lxuGetCtx(nullptr, nullptr, "UNIVERSAL");
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(lxuFreCtx(nullptr, ctx), 1);
}

} // namespace
} // namespace nlstest
