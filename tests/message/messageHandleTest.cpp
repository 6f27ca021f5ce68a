// tests/message/messageHandleTest.cpp: lxumsicmt: which message files it opens and
// in which order (every nlsMsgOpen call and its arguments, as the NLS core's test
// controls record them), the fallback file, the language substitution, the base
// language, the handle with no file at all, the cache sizes it reports and the
// thread-safety set-up.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout/messageFile.h"
#include "message/messageSupport.h"
#include "nlsTest.h"

namespace lxutest::msgtest {
namespace {

namespace lm = layout::message;

std::vector<nlsTestMsgOpenCall> openCalls() {
  std::vector<nlsTestMsgOpenCall> calls;
  nlsTestMsgOpenCall call;
  for (std::uint32_t i = 0; nlsTestMsgOpenCallAt(i, &call) == 1; ++i) calls.push_back(call);
  return calls;
}

// The block counts of the fixture file of code, read from its header.
struct BlockCounts {
  std::uint32_t text;
  std::uint32_t second;
};
BlockCounts blockCounts(const std::string &product, const std::string &code) {
  const std::vector<unsigned char> image = buildImage(fixtureSpec(product, code));
  if (image.size() < lm::kBlockBytes) return {0, 0};
  return {lm::loadLe16(image.data(), lm::kTextBlocks.at), lm::loadLe16(image.data(), lm::kSecondBlocks.at)};
}

struct OpenCase {
  const char *what;
  const char *language;   // language name
  std::uint32_t failOpen; // the nlsMsgOpen call made to fail, 0 none
  std::vector<const char *> codes; // the codes of the calls, in order
  std::vector<std::int32_t> results;
  std::uint8_t noFallback;
  const char *primary; // the code of the file that became the primary one
};

const OpenCase kOpenCases[] = {
    {"the base language: one open", "AMERICAN_AMERICA.US7ASCII", 0, {"us"}, {1}, 1, "us"},
    {"own files, then the fallback", "GERMAN_GERMANY.ISO-8859-1", 0, {"de", "us"}, {1, 1}, 0, "de"},
    {"own files, the fallback failing", "GERMAN_GERMANY.ISO-8859-1", 2, {"de", "us"}, {1, 0}, 1, "de"},
    {"own files failing: no substitute, the base language", "GERMAN_GERMANY.ISO-8859-1", 1, {"de", "us"}, {0, 1}, 1,
     "us"},
    {"no files of its own, no substitute", "SPANISH_SPAIN", 0, {"es", "us"}, {0, 1}, 1, "us"},
    {"the substitute, then the fallback", "TRADITIONAL-CHINESE_TAIWAN", 0, {"zh-hant", "zh-hans", "us"}, {0, 1, 1}, 0,
     "zh-hans"},
    {"the substitute failing: the base language at once", "TRADITIONAL-CHINESE_TAIWAN", 2,
     {"zh-hant", "zh-hans", "us"}, {0, 0, 1}, 1, "us"},
    {"a UTF-16 language's code", "JAPANESE_JAPAN.UTF-16", 0, {"ja", "us"}, {1, 1}, 0, "ja"},
    {"a multi-byte language's code", "JAPANESE_JAPAN.SHIFT_JIS", 0, {"ja", "us"}, {1, 1}, 0, "ja"},
    {"a UTF-8 language's code", "FRENCH_FRANCE.UTF-8", 0, {"fr", "us"}, {1, 1}, 0, "fr"},
};

// Every call gets the directory, the product and the facility; only the first
// gets openArg2, converted; each later call passes null.
TEST(MessageHandle, OpensTheFilesInOrder) {
  const std::string &dir = fixtureDirectory();
  for (const OpenCase &c : kOpenCases) {
    SCOPED_TRACE(c.what);
    Language language(c.language);
    ASSERT_NE(language.get(), nullptr);
    nlsTestReset();
    if (c.failOpen != 0) nlsTestFailCall(NLS_TEST_MSG_OPEN, c.failOpen);
    Handle::Options options;
    options.directory = &dir;
    options.openArg2 = "second-argument";
    Handle h(language.get(), options);
    const std::vector<nlsTestMsgOpenCall> calls = openCalls();
    EXPECT_EQ(nlsTestCallCount(NLS_TEST_MSG_OPEN), c.codes.size());
    ASSERT_EQ(calls.size(), c.codes.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
      SCOPED_TRACE("call " + std::to_string(i));
      EXPECT_STREQ(calls[i].languageCode, c.codes[i]);
      EXPECT_EQ(calls[i].result, c.results[i]);
      EXPECT_STREQ(calls[i].openArg1, dir.c_str());
      EXPECT_STREQ(calls[i].product, kProduct);
      EXPECT_STREQ(calls[i].facility, kFacility);
      if (i == 0) {
        EXPECT_EQ(calls[i].nullMask, 0u);
        EXPECT_STREQ(calls[i].openArg2, "second-argument");
      } else {
        EXPECT_EQ(calls[i].nullMask, 16u);
      }
    }
    nlsTestOff();

    nlsMsgHandle *m = h.core();
    EXPECT_EQ(m->noFallback, c.noFallback);
    EXPECT_EQ(m->fallbackFile == -1, c.noFallback == 1);
    EXPECT_EQ(m->textState, NLS_MSG_STATE_OPEN);
    EXPECT_EQ(m->secondState, NLS_MSG_STATE_OPEN);
    EXPECT_EQ(m->lastStatus, 0u);
    EXPECT_EQ(m->useFallback, 0u);
    EXPECT_EQ(pointer(m->threadContext), nullptr);
    EXPECT_EQ(h.threadFailed, 0u);
    const BlockCounts counts = blockCounts(kProduct, c.primary);
    EXPECT_EQ(m->textBlockCount, counts.text);
    EXPECT_EQ(m->secondBlockCount, counts.second);
    EXPECT_EQ(h.textCacheSize, counts.text * NLS_MSG_CACHE_ENTRY_BYTES + NLS_MSG_CACHE_DESCRIPTOR_BYTES);
    EXPECT_EQ(h.secondCacheSize, counts.second * NLS_MSG_CACHE_ENTRY_BYTES);
    EXPECT_EQ(pointer(m->cacheDescriptor), nullptr);
    EXPECT_EQ(pointer(m->textCacheList), nullptr);
    EXPECT_EQ(pointer(m->secondCacheList), nullptr);
  }
}

// The fields lxumsicmt sets from its arguments, whatever opens.
TEST(MessageHandle, KeepsTheCallersStringsAndLanguage) {
  Language language("GERMAN_GERMANY.ISO-8859-1");
  ASSERT_NE(language.get(), nullptr);
  Handle::Options options;
  options.directory = &fixtureDirectory();
  Handle h(language.get(), options);
  nlsMsgHandle *m = h.core();
  EXPECT_EQ(pointer(m->productName), pointer(h.productUnits()));
  EXPECT_EQ(pointer(m->facilityName), pointer(h.facilityUnits()));
  EXPECT_EQ(pointer(m->language), pointer(language.get()));
  EXPECT_EQ(pointer(m->msgEnvironment), pointer(language.get()->environment));
  EXPECT_EQ(m->targetCharsetId, 0u);
  nlsEnv *env = language.get()->environment;
  EXPECT_EQ(m->asciiCharsetId, nlsHandleToCharsetId(nlsCharsetNameToHandle("US7ASCII", 8, env), env));
  EXPECT_EQ(m->asciiCharsetId, 3u);
  EXPECT_EQ(m->textCharsetId, 4u);     // the de file: ISO-8859-1
  EXPECT_EQ(m->fallbackCharsetId, 3u); // the us file: US7ASCII
}

// With no file in the language, its substitute or the base language, the handle
// has no file: no cache, state 1, and every retrieval gives the no-file text.
TEST(MessageHandle, NoFileAtAll) {
  TempDir empty;
  for (const char *name : {"GERMAN_GERMANY.ISO-8859-1", "AMERICAN_AMERICA.US7ASCII", "TRADITIONAL-CHINESE_TAIWAN",
                           "JAPANESE_JAPAN.UTF-16"}) {
    SCOPED_TRACE(name);
    Language language(name);
    ASSERT_NE(language.get(), nullptr);
    for (bool threadSafe : {false, true}) {
      Handle::Options options;
      options.directory = &empty.path();
      options.product = "ABC";
      options.facility = "XYZ";
      options.threadSafe = threadSafe;
      Handle h(language.get(), options);
      nlsMsgHandle *m = h.core();
      EXPECT_EQ(h.textCacheSize, 0u);
      EXPECT_EQ(h.secondCacheSize, 0u);
      EXPECT_EQ(h.threadFailed, 0u);
      EXPECT_EQ(m->threadContext != nullptr, threadSafe);
      EXPECT_EQ(m->textState, NLS_MSG_STATE_NO_FILE);
      EXPECT_EQ(m->secondState, NLS_MSG_STATE_NO_FILE);
      EXPECT_EQ(m->lastStatus, LXU_MSG_NO_FILE);
      EXPECT_EQ(m->noFallback, 1u);
      EXPECT_EQ(m->textCharsetId, 3u); // the base language's set
      const Result r = h.retrieve(20);
      EXPECT_EQ(r.text, u"Message 20 not found; No message file for product=ABC, facility=XYZ");
      EXPECT_EQ(r.status, LXU_MSG_NOT_FOUND);
      EXPECT_EQ(r.attribute, 0u);
      EXPECT_FALSE(r.second.has_value());
      EXPECT_EQ(r.secondAttribute, 0u);
      EXPECT_EQ(m->lastStatus, LXU_MSG_NOT_FOUND);
    }
  }
}

// When not even the base language's handle can be built, no base-language open is
// tried and the handle still has no file, its texts in US7ASCII.
TEST(MessageHandle, BaseLanguageHandleFailing) {
  TempDir empty;
  Language language("GERMAN_GERMANY.ISO-8859-1");
  ASSERT_NE(language.get(), nullptr);
  nlsTestReset();
  nlsTestFailCall(NLS_TEST_LANG_FROM_NAME, 1);
  Handle::Options options;
  options.directory = &empty.path();
  Handle h(language.get(), options);
  EXPECT_EQ(nlsTestCallCount(NLS_TEST_MSG_OPEN), 1u);
  EXPECT_EQ(nlsTestCallCount(NLS_TEST_LANG_FROM_NAME), 1u);
  nlsTestOff();
  EXPECT_EQ(h.core()->textState, NLS_MSG_STATE_NO_FILE);
  EXPECT_EQ(h.core()->textCharsetId, h.core()->asciiCharsetId);
  EXPECT_EQ(h.threadFailed, 0u);
  EXPECT_EQ(h.retrieve(7).text, u"Message 7 not found; No message file for product=test, facility=msg");
}

// secondCacheSize and threadFailed may be null, on every path; textCacheSize is
// always written.
TEST(MessageHandle, OptionalResultsMayBeNull) {
  TempDir empty;
  Language language("GERMAN_GERMANY.ISO-8859-1");
  ASSERT_NE(language.get(), nullptr);
  const std::vector<lxuCodeUnit> product = zeroTerminated(u"test"), facility = zeroTerminated(u"msg");
  for (const std::string *dir : {&fixtureDirectory(), &empty.path()}) {
    const std::vector<lxuCodeUnit> directory = zeroTerminated(ascii16(*dir));
    for (std::uint8_t threadSafe : {0, 1}) {
      alignas(void *) lxuMsgHandle block;
      std::uint32_t textCacheSize = 0xEEEEEEEE;
      EXPECT_EQ(lxumsicmt(&block, directory.data(), product.data(), facility.data(), language.get(), &textCacheSize,
                          nullptr, nullptr, threadSafe, nullptr),
                &block);
      EXPECT_NE(textCacheSize, 0xEEEEEEEEu);
      EXPECT_EQ(textCacheSize == 0, dir != &fixtureDirectory());
      EXPECT_EQ(reinterpret_cast<nlsMsgHandle *>(&block)->threadContext != nullptr, threadSafe == 1);
      (void)nlsMsgClose(reinterpret_cast<nlsMsgHandle *>(&block));
      // Without any size result the handle is prepared all the same.
      EXPECT_EQ(lxumsicmt(&block, directory.data(), product.data(), facility.data(), language.get(), nullptr,
                          nullptr, nullptr, threadSafe, nullptr),
                &block);
      EXPECT_EQ(reinterpret_cast<nlsMsgHandle *>(&block)->textState,
                dir == &fixtureDirectory() ? NLS_MSG_STATE_OPEN : NLS_MSG_STATE_NO_FILE);
      (void)nlsMsgClose(reinterpret_cast<nlsMsgHandle *>(&block));
    }
  }
}

// A failed thread-safety set-up is reported and leaves a handle that works
// without locks; a threadSafe byte other than 1 asks for nothing.
TEST(MessageHandle, ThreadSafetySetUp) {
  TempDir empty;
  Language language("GERMAN_GERMANY.ISO-8859-1");
  ASSERT_NE(language.get(), nullptr);
  const Result wanted = expected(&fixtureSpec(kProduct, "de"), &fixtureSpec(kProduct, "us"), kPrimaryWithSecond,
                                 kProduct, kFacility);
  for (const std::string *dir : {&fixtureDirectory(), &empty.path()}) {
    const bool files = dir == &fixtureDirectory();
    SCOPED_TRACE(files ? "with files" : "without files");
    Handle::Options options;
    options.directory = dir;
    options.threadSafe = true;
    {
      Handle h(language.get(), options);
      EXPECT_EQ(h.threadFailed, 0u);
      EXPECT_NE(pointer(h.core()->threadContext), nullptr);
      if (files) {
        EXPECT_EQ(h.retrieve(kPrimaryWithSecond), wanted);
      }
    }
    nlsTestReset();
    nlsTestFailCall(NLS_TEST_MSG_THREAD_INIT, 1);
    {
      Handle h(language.get(), options);
      EXPECT_EQ(nlsTestCallCount(NLS_TEST_MSG_THREAD_INIT), 1u);
      EXPECT_EQ(h.threadFailed, 1u);
      EXPECT_EQ(pointer(h.core()->threadContext), nullptr);
      if (files) {
        EXPECT_EQ(h.retrieve(kPrimaryWithSecond), wanted);
      }
    }
    nlsTestReset();
    {
      Handle::Options asking = options;
      asking.threadSafe = false;
      Handle h(language.get(), asking);
      EXPECT_EQ(nlsTestCallCount(NLS_TEST_MSG_THREAD_INIT), 0u);
      EXPECT_EQ(h.threadFailed, 0u);
      EXPECT_EQ(pointer(h.core()->threadContext), nullptr);
    }
    nlsTestOff();
  }
}

// Product and facility names that are no file names, or not ASCII, open nothing
// (the core refuses them) and leave a handle without files.
TEST(MessageHandle, NamesThatAreNoFileNames) {
  Language language("AMERICAN_AMERICA.US7ASCII");
  ASSERT_NE(language.get(), nullptr);
  const std::string &dir = fixtureDirectory();
  for (const char *product : {"../test", "te st", "", "test/"}) {
    SCOPED_TRACE(product);
    Handle::Options options;
    options.directory = &dir;
    options.product = product;
    Handle h(language.get(), options);
    EXPECT_EQ(h.core()->textState, NLS_MSG_STATE_NO_FILE);
  }
  // "t\u00E9st" cannot even be written in US7ASCII: the open sees the substitute.
  const std::vector<lxuCodeUnit> product = zeroTerminated(u"t\u00E9st"), facility = zeroTerminated(u"msg");
  const std::vector<lxuCodeUnit> directory = zeroTerminated(ascii16(dir));
  alignas(void *) lxuMsgHandle block;
  std::uint32_t size = 0;
  nlsTestReset();
  (void)lxumsicmt(&block, directory.data(), product.data(), facility.data(), language.get(), &size, nullptr, nullptr,
                  0, nullptr);
  nlsTestMsgOpenCall call;
  ASSERT_EQ(nlsTestMsgOpenCallAt(0, &call), 1);
  EXPECT_STREQ(call.product, "t?st");
  nlsTestOff();
  EXPECT_EQ(reinterpret_cast<nlsMsgHandle *>(&block)->textState, NLS_MSG_STATE_NO_FILE);
  (void)nlsMsgClose(reinterpret_cast<nlsMsgHandle *>(&block));
}

} // namespace
} // namespace lxutest::msgtest
