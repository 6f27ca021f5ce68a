// tests/message/messageRetrievalTest.cpp: lxumsgbcmt on the fixture files: every
// message of every language against the model (primary file, then the base
// language's file, then the not-found text), the not-found texts byte for byte,
// numbers beyond 16 bits, the caller's buffer and the handle's own, texts of a
// UTF-16 file in host order, secondary texts, and the handle lock a handle
// without fallback never takes exclusive.
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "coreServices.h"
#include "message/messageSupport.h"
#include "nlsTest.h"

namespace lxutest::msgtest {
namespace {

// The numbers every retrieval test goes through: every fixture number, their
// neighbours and a few beyond.
std::vector<std::int32_t> numbersToTry() {
  std::vector<std::int32_t> numbers = {-1, 0, 1, 5, kEmptyText, kText300, kText50, kText200, kSecond64,
                                       kUtf8Wide200, kUtf8Narrow200, kUtf16Letter, 65534, 65535, 65536, 65546};
  for (std::int32_t n = 0; n <= 1210; n += 5) numbers.push_back(n);
  return numbers;
}

// Each language's handle gives what the model says for every number: its own
// file first, then "us"; zh-hant reaches the zh-hans file.
TEST(MessageRetrieval, EveryFixtureMessageOfEveryLanguage) {
  const FileSpec &us = fixtureSpec(kProduct, "us");
  for (const char *code : {"us", "de", "fr", "ja", "zh-hans", "zh-hant", "es"}) {
    SCOPED_TRACE(code);
    Language language(languageFor(code));
    ASSERT_NE(language.get(), nullptr);
    Handle::Options options;
    options.directory = &fixtureDirectory();
    Handle h(language.get(), options);
    const std::string file = std::string(code) == "zh-hant" ? "zh-hans" : std::string(code) == "es" ? "us" : code;
    const FileSpec &primary = fixtureSpec(kProduct, file);
    const FileSpec *fallback = file == "us" ? nullptr : &us;
    for (std::int32_t n : numbersToTry()) {
      const Result wanted = expected(&primary, fallback, n, kProduct, kFacility);
      EXPECT_EQ(h.retrieve(n), wanted) << "message " << n;
      // Without a secondary buffer, no secondary text is looked for.
      Result noSecond = wanted;
      noSecond.second.reset();
      noSecond.secondAttribute = 0;
      EXPECT_EQ(h.retrieve(n, 1024, 0), noSecond) << "message " << n;
      EXPECT_EQ(h.core()->lastStatus, wanted.status);
      EXPECT_EQ(h.core()->lastAttribute, wanted.attribute);
      EXPECT_EQ(h.core()->useFallback, 0u);
    }
  }
}

// The not-found texts, exactly: two spaces after "not found;" and a line feed at
// the end when the handle has files; the message number signed.
TEST(MessageRetrieval, NotFoundTexts) {
  Language language("AMERICAN_AMERICA.US7ASCII");
  ASSERT_NE(language.get(), nullptr);
  Handle::Options options;
  options.directory = &fixtureDirectory();
  options.product = "ABC";
  options.facility = "XYZ";
  Handle h(language.get(), options);
  ASSERT_EQ(h.core()->textState, NLS_MSG_STATE_OPEN);
  const struct {
    std::int32_t number;
    const char16_t *text;
  } cases[] = {
      {20, u"Message 20 not found;  product=ABC; facility=XYZ\n"},
      {-5, u"Message -5 not found;  product=ABC; facility=XYZ\n"},
      {INT32_MIN, u"Message -2147483648 not found;  product=ABC; facility=XYZ\n"},
      {INT32_MAX, u"Message 2147483647 not found;  product=ABC; facility=XYZ\n"},
      {65556, u"Message 65556 not found;  product=ABC; facility=XYZ\n"},
  };
  for (const auto &c : cases) {
    for (std::uint32_t bytes : {0u, 1024u}) {
      const Result r = h.retrieve(c.number, bytes);
      EXPECT_EQ(r.text, c.text) << c.number;
      EXPECT_EQ(r.status, LXU_MSG_NOT_FOUND);
      EXPECT_EQ(r.attribute, 0u);
      EXPECT_FALSE(r.second.has_value());
      EXPECT_EQ(r.secondAttribute, 0u);
    }
  }
  // The file's own messages are found.
  EXPECT_EQ(h.retrieve(10).text, u"ten");
  EXPECT_EQ(h.retrieve(30).status, LXU_MSG_FOUND);
}

// A handle that was only zeroed says so, through the caller's buffer or its own.
TEST(MessageRetrieval, HandleNeverInitialised) {
  for (std::uint8_t state : {0, 4, 0xFF}) {
    alignas(void *) lxuMsgHandle block;
    std::memset(&block, 0, sizeof block);
    reinterpret_cast<nlsMsgHandle *>(&block)->textState = state;
    lxuCodeUnit buffer[128];
    std::uint32_t status = 0xEE, attribute = 0xEE;
    std::uint16_t secondAttr = 0xEE;
    lxuCodeUnit second[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    for (lxuCodeUnit *into : {buffer, static_cast<lxuCodeUnit *>(nullptr)}) {
      const lxuCodeUnit *text = lxumsgbcmt(&block, 20, into, sizeof buffer, &secondAttr, second, sizeof second,
                                           &attribute, &status);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text, into != nullptr ? into : reinterpret_cast<nlsMsgHandle *>(&block)->textBuffer);
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(text)),
                u"message 20 not found; message handle not initialized\n");
      EXPECT_EQ(status, LXU_MSG_NOT_FOUND);
      EXPECT_EQ(attribute, 0u);
      EXPECT_EQ(secondAttr, 0u);
      EXPECT_EQ(second[0], 9u);
    }
  }
}

// Message numbers are 32-bit: a number outside 0 .. 65535 names no message, not
// the one its low 16 bits would.
TEST(MessageRetrieval, NumbersBeyondSixteenBits) {
  Language language("AMERICAN_AMERICA.US7ASCII");
  ASSERT_NE(language.get(), nullptr);
  Handle::Options options;
  options.directory = &fixtureDirectory();
  Handle h(language.get(), options);
  ASSERT_EQ(h.retrieve(20).status, LXU_MSG_FOUND);
  ASSERT_EQ(h.retrieve(0).status, LXU_MSG_FOUND);
  ASSERT_EQ(h.retrieve(65535).status, LXU_MSG_FOUND);
  for (std::int32_t n : {65536 + 20, 2 * 65536 + 20, 20 - 65536, 65536, -65536, -1}) {
    const Result r = h.retrieve(n);
    EXPECT_EQ(r.status, LXU_MSG_NOT_FOUND) << n;
    EXPECT_EQ(r.text, u"Message " + ascii16(std::to_string(n)) + u" not found;  product=test; facility=msg\n");
  }
}

// The caller's buffer holds the text cut to one unit less than it has room for;
// without one the text goes to textBuffer, at most 127 units; multi-byte texts are
// sized by their units, not their bytes.
TEST(MessageRetrieval, BufferSizes) {
  Language us("AMERICAN_AMERICA.US7ASCII");
  Language fr("FRENCH_FRANCE");
  ASSERT_NE(us.get(), nullptr);
  ASSERT_NE(fr.get(), nullptr);
  Handle::Options options;
  options.directory = &fixtureDirectory();
  Handle h(us.get(), options);
  Handle f(fr.get(), options);
  const FileSpec &usSpec = fixtureSpec(kProduct, "us");
  const std::u16string text300 = usSpec.find(kText300)->text;

  // 300 units into 100 bytes: 49 units and the zero unit, the buffer returned,
  // nothing after it written.
  std::vector<lxuCodeUnit> buffer(60, 0xBEEF);
  std::uint32_t status = 0xEE;
  const lxuCodeUnit *text =
      lxumsgbcmt(h.get(), kText300, buffer.data(), 100, nullptr, nullptr, 0, nullptr, &status);
  EXPECT_EQ(text, buffer.data());
  EXPECT_EQ(status, LXU_MSG_FOUND);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(text)), text300.substr(0, 49));
  for (std::size_t i = 50; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xBEEFu) << i;

  struct Case {
    Handle *handle;
    std::int32_t number;
    std::uint32_t bytes; // 0: no caller buffer
    std::size_t units;   // of the text delivered
  } cases[] = {
      {&h, kText50, 0, 50},         {&h, kText200, 0, 127},          {&h, kText300, 0, 127},
      {&h, kText300, 1024, 300},    {&h, kText200, 402, 200},        {&h, kText200, 401, 199},
      {&h, kText200, 400, 199},     {&h, kText50, 102, 50},          {&h, kText50, 101, 49},
      {&f, kUtf8Wide200, 1024, 200}, {&f, kUtf8Narrow200, 1024, 200}, {&f, kUtf8Narrow200, 0, 127},
      {&f, kUtf8Wide200, 0, 127},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("message " + std::to_string(c.number) + " in " + std::to_string(c.bytes) + " bytes");
    const FileSpec &spec = c.handle == &h ? usSpec : fixtureSpec(kProduct, "fr");
    const Result r = c.handle->retrieve(c.number, c.bytes, 0);
    EXPECT_EQ(r.status, LXU_MSG_FOUND);
    EXPECT_EQ(r.text, spec.find(c.number)->text.substr(0, c.units));
  }

  // The empty text: status and attribute, an empty string either way.
  for (std::uint32_t bytes : {0u, 2u, 1024u}) {
    const Result r = h.retrieve(kEmptyText, bytes);
    EXPECT_EQ(r.text, u"");
    EXPECT_EQ(r.status, LXU_MSG_FOUND);
    EXPECT_EQ(r.attribute, 7u);
  }
}

// A UTF-16 file's texts are big-endian; the caller gets host order.
TEST(MessageRetrieval, Utf16TextsInHostOrder) {
  Language zh("SIMPLIFIED-CHINESE_CHINA");
  ASSERT_NE(zh.get(), nullptr);
  Handle::Options options;
  options.directory = &fixtureDirectory();
  Handle h(zh.get(), options);
  lxuCodeUnit text[4] = {}, second[4] = {};
  std::uint16_t secondAttr = 0;
  (void)lxumsgbcmt(h.get(), kUtf16Letter, text, sizeof text, &secondAttr, second, sizeof second, nullptr, nullptr);
  EXPECT_EQ(text[0], 0x0041u);
  EXPECT_EQ(text[1], 0u);
  EXPECT_EQ(second[0], 0x0042u);
  EXPECT_EQ(second[1], 0u);
  EXPECT_EQ(secondAttr, 16u);
}

// Secondary texts: from the file the text came from; none (buffer untouched,
// attribute 0) when that file has none; cut and terminated like texts.
TEST(MessageRetrieval, SecondaryTexts) {
  Language de("GERMAN_GERMANY.ISO-8859-1");
  Language us("AMERICAN_AMERICA.US7ASCII");
  ASSERT_NE(de.get(), nullptr);
  ASSERT_NE(us.get(), nullptr);
  Handle::Options options;
  options.directory = &fixtureDirectory();
  Handle h(de.get(), options);
  const FileSpec &deSpec = fixtureSpec(kProduct, "de");
  const FileSpec &usSpec = fixtureSpec(kProduct, "us");

  const Result own = h.retrieve(kPrimaryWithSecond);
  EXPECT_EQ(own.status, LXU_MSG_FOUND);
  EXPECT_EQ(own.second, deSpec.find(kPrimaryWithSecond)->second);
  // Only "us" has a secondary text for this number, and the text came from "de".
  const Result none = h.retrieve(kPrimaryNoSecond);
  EXPECT_EQ(none.status, LXU_MSG_FOUND);
  EXPECT_FALSE(none.second.has_value());
  EXPECT_EQ(none.secondAttribute, 0u);
  ASSERT_TRUE(usSpec.find(kPrimaryNoSecond)->second.has_value());
  // The text from the fallback file: its secondary text from there too.
  const std::int32_t fallbackWithSecond = 120;
  ASSERT_EQ(deSpec.find(fallbackWithSecond), nullptr);
  const Result fallback = h.retrieve(fallbackWithSecond);
  EXPECT_EQ(fallback.status, LXU_MSG_FALLBACK);
  EXPECT_EQ(fallback.second, usSpec.find(fallbackWithSecond)->second);
  EXPECT_EQ(fallback.secondAttribute, usSpec.find(fallbackWithSecond)->secondAttribute);
  // Not found: no secondary text.
  const Result missing = h.retrieve(kMissingInRange);
  EXPECT_EQ(missing.status, LXU_MSG_NOT_FOUND);
  EXPECT_FALSE(missing.second.has_value());

  // A 64-unit secondary text in 128 bytes: 63 units and the zero unit; in 130
  // bytes whole; in 1 byte nothing written.
  Handle u(us.get(), options);
  const std::u16string second64 = *usSpec.find(kSecond64)->second;
  for (std::uint32_t bytes : {128u, 129u, 130u, 2u, 3u}) {
    std::vector<lxuCodeUnit> buffer(80, 0xBEEF);
    std::uint16_t attr = 0;
    (void)lxumsgbcmt(u.get(), kSecond64, nullptr, 0, &attr, buffer.data(), bytes, nullptr, nullptr);
    const std::size_t units = std::min<std::size_t>(64, bytes / 2 - 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(buffer.data())), second64.substr(0, units)) << bytes;
    for (std::size_t i = units + 1; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xBEEFu) << bytes << " " << i;
    EXPECT_EQ(attr, 12u);
  }
  std::vector<lxuCodeUnit> tiny(4, 0xBEEF);
  std::uint16_t attr = 0;
  (void)lxumsgbcmt(u.get(), kSecond64, nullptr, 0, &attr, tiny.data(), 1, nullptr, nullptr);
  for (lxuCodeUnit unit : tiny) EXPECT_EQ(unit, 0xBEEFu);
}

// attrOut, statusOut and secondAttr may be null.
TEST(MessageRetrieval, ResultWordsMayBeNull) {
  Language de("GERMAN_GERMANY.ISO-8859-1");
  ASSERT_NE(de.get(), nullptr);
  Handle::Options options;
  options.directory = &fixtureDirectory();
  Handle h(de.get(), options);
  lxuCodeUnit second[200];
  for (std::int32_t n : {kPrimaryWithSecond, kFallbackOnly, kMissingInRange}) {
    const lxuCodeUnit *text = lxumsgbcmt(h.get(), n, nullptr, 0, nullptr, second, sizeof second, nullptr, nullptr);
    ASSERT_EQ(text, h.core()->textBuffer);
  }
}

// Holds a handle's lock shared from another thread until released.
class SharedHolder {
public:
  explicit SharedHolder(nlsMsgHandle *h) : thread_([this, h] {
    (void)coreRwLockShared(h->threadContext, h->handleLock);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      holding_ = true;
    }
    changed_.notify_all();
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return released_; });
    (void)coreRwUnlock(h->threadContext, h->handleLock);
  }) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return holding_; });
  }
  SharedHolder(const SharedHolder &) = delete;
  SharedHolder &operator=(const SharedHolder &) = delete;
  ~SharedHolder() { release(); }
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  bool released_ = false;
  std::thread thread_;
};

// While another thread holds the handle lock shared, a retrieval that must take
// it exclusive (a text looked for in the fallback file) waits; one on a handle
// without fallback file never does, whatever it looks for.
TEST(MessageRetrieval, HandleLockExclusiveOnlyForTheFallbackFile) {
  Language us("AMERICAN_AMERICA.US7ASCII");
  Language de("GERMAN_GERMANY.ISO-8859-1");
  ASSERT_NE(us.get(), nullptr);
  ASSERT_NE(de.get(), nullptr);
  Handle::Options options;
  options.directory = &fixtureDirectory();
  options.threadSafe = true;
  using namespace std::chrono_literals;

  // A handle in the base language, and one whose fallback file failed to open.
  Handle base(us.get(), options);
  nlsTestReset();
  nlsTestFailCall(NLS_TEST_MSG_OPEN, 2);
  Handle noUs(de.get(), options);
  nlsTestOff();
  for (Handle *h : {&base, &noUs}) {
    ASSERT_NE(pointer(h->core()->threadContext), nullptr);
    ASSERT_EQ(h->core()->noFallback, 1u);
    SharedHolder holder(h->core());
    for (std::int32_t n : {kMissingInRange, kFallbackOnly, kPrimaryWithSecond, 70000}) {
      auto done = std::async(std::launch::async, [h, n] { return h->retrieve(n).status; });
      ASSERT_EQ(done.wait_for(20s), std::future_status::ready) << "message " << n << " waits for the handle lock";
      (void)done.get();
    }
  }

  // With a fallback file, a fallback-only message waits until the holder lets go.
  Handle withUs(de.get(), options);
  ASSERT_EQ(withUs.core()->noFallback, 0u);
  std::future<Result> done;
  {
    SharedHolder holder(withUs.core());
    EXPECT_EQ(withUs.retrieve(kPrimaryWithSecond).status, LXU_MSG_FOUND); // shared is enough
    done = std::async(std::launch::async, [&withUs] { return withUs.retrieve(kFallbackOnly); });
    EXPECT_EQ(done.wait_for(200ms), std::future_status::timeout);
  }
  ASSERT_EQ(done.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(done.get().status, LXU_MSG_FALLBACK);
}

} // namespace
} // namespace lxutest::msgtest
