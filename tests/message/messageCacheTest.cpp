// tests/message/messageCacheTest.cpp: retrieval through an attached cache: each
// block is read at most once while it is cached, a repeated retrieval gives the
// same status, attribute and text as the first (fallback texts included, decoded
// in their own set), the lists stay well-formed over a long random mix with
// caches smaller than the files, and a closed handle serves what its cache holds.
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "message/messageSupport.h"
#include "nlsTest.h"

namespace lxutest::msgtest {
namespace {

// Empty when kind's list is well-formed: every entry one of its pool's, none
// twice (so no cycle), and each header describing the block it holds: its count
// and its first and last numbers; a fallback-file entry holds one message.
std::string listFault(const nlsMsgHandle *h, bool text) {
  const nlsMsgCacheDescriptor *d = h->cacheDescriptor;
  if (d == nullptr) return "";
  // The records are packed: their pointer fields are read as members.
  const nlsMsgCacheEntry *head = h->secondCacheList;
  const nlsMsgCacheEntry *first = d->secondPool;
  if (text) {
    head = h->textCacheList;
    first = d->textPool;
  }
  const auto pool = reinterpret_cast<std::uintptr_t>(first);
  const std::uint32_t entries = text ? d->textEntries : d->secondEntries;
  std::set<const nlsMsgCacheEntry *> seen;
  for (const nlsMsgCacheEntry *e = head; e != nullptr; e = e->next) {
    const auto at = reinterpret_cast<std::uintptr_t>(e);
    if (at < pool || at >= pool + entries * sizeof(nlsMsgCacheEntry) || (at - pool) % sizeof(nlsMsgCacheEntry) != 0)
      return "an entry outside the pool";
    if (!seen.insert(e).second) return "an entry twice (a cycle)";
    std::uint16_t count, first, last;
    std::memcpy(&count, e->block, 2);
    std::memcpy(&first, e->block + 2, 2);
    if (count == 0 || count > 84) return "an entry with " + std::to_string(count) + " messages";
    std::memcpy(&last, e->block + 2 + 6 * (count - 1), 2);
    if (e->messageCount != count || e->firstNumber != first || e->lastNumber != last)
      return "an entry whose header is not its block's";
    if ((e->relativeBlock & NLS_MSG_FALLBACK_ENTRY) != 0 && count != 1) return "a fallback entry of a whole block";
  }
  return "";
}

// The numbers a mix draws from: the primary file's, fallback-only ones (some
// with secondary texts), numbers in no file (inside and beyond the ranges), and
// numbers beyond 16 bits.
std::vector<std::int32_t> mixNumbers() {
  std::vector<std::int32_t> numbers = {kMissingInRange, 25, 1305, 2000, 65556, -5, 0, 65535,
                                       kEmptyText, kText300, kText50, kText200, kSecond64};
  for (std::int32_t n = 10; n <= 1200; n += 10) numbers.push_back(n);
  return numbers;
}

struct CacheConfig {
  const char *what;
  std::uint32_t textEntries;   // 0: as many as the file has blocks
  std::int32_t secondEntries;  // -1: as many as the file has blocks
};

const CacheConfig kConfigs[] = {
    {"a whole cache", 0, -1},
    {"three text entries", 3, 0},
    {"one text entry", 1, 0},
    {"every text entry, two secondary ones", 0, 2},
};

std::uint32_t cacheBytes(const Handle &h, const nlsMsgHandle *m, const CacheConfig &c) {
  const std::uint32_t text = c.textEntries == 0 ? m->textBlockCount : c.textEntries;
  const std::uint32_t second = c.secondEntries < 0 ? m->secondBlockCount : static_cast<std::uint32_t>(c.secondEntries);
  (void)h;
  return NLS_MSG_CACHE_DESCRIPTOR_BYTES + (text + second) * NLS_MSG_CACHE_ENTRY_BYTES;
}

// Over a random mix, with whole-block reading on and off for each kind and caches
// smaller than the files, every result is the model's and both lists stay
// well-formed after every call.
TEST(MessageCache, RandomMixKeepsListsWellFormed) {
  const FileSpec &us = fixtureSpec(kProduct, "us");
  const std::vector<std::int32_t> numbers = mixNumbers();
  for (const char *code : {"de", "zh-hans"}) {
    Language language(languageFor(code));
    ASSERT_NE(language.get(), nullptr);
    const FileSpec &primary = fixtureSpec(kProduct, code);
    for (const CacheConfig &config : kConfigs) {
      for (std::uint32_t flags : {0u, NLS_MSG_CACHE_TEXT_BLOCKS, NLS_MSG_CACHE_SECOND_BLOCKS,
                                  NLS_MSG_CACHE_TEXT_BLOCKS | NLS_MSG_CACHE_SECOND_BLOCKS}) {
        SCOPED_TRACE(std::string(code) + ", " + config.what + ", flags " + std::to_string(flags));
        Handle::Options options;
        options.directory = &fixtureDirectory();
        Handle h(language.get(), options);
        ASSERT_TRUE(h.attachCache(flags, cacheBytes(h, h.core(), config)));
        ASSERT_LT(h.core()->cacheDescriptor->textEntries, h.core()->textBlockCount + 1);
        std::mt19937 random(flags * 31 + config.textEntries);
        std::uniform_int_distribution<std::size_t> pick(0, numbers.size() - 1);
        std::size_t faults = 0;
        for (int i = 0; i < 1500 && faults < 5; ++i) {
          const std::int32_t n = numbers[pick(random)];
          const bool second = i % 4 != 0;
          Result wanted = expected(&primary, &us, n, kProduct, kFacility);
          if (!second) {
            wanted.second.reset();
            wanted.secondAttribute = 0;
          }
          const Result got = h.retrieve(n, 1024, second ? 1024 : 0);
          if (got != wanted) {
            ADD_FAILURE() << "call " << i << ", message " << n << ": " << got << ", wanted " << wanted;
            ++faults;
          }
          for (bool text : {true, false}) {
            const std::string fault = listFault(h.core(), text);
            if (!fault.empty()) {
              ADD_FAILURE() << "call " << i << ", message " << n << ": the " << (text ? "text" : "secondary")
                            << " list has " << fault;
              ++faults;
            }
          }
        }
      }
    }
  }
}

// With a whole cache taking whole blocks, a second pass over the messages reads no
// block: every block was read at most once while it stayed cached.
TEST(MessageCache, EachBlockReadOnceWhileCached) {
  for (const char *code : {"us", "de", "zh-hans"}) {
    SCOPED_TRACE(code);
    Language language(languageFor(code));
    ASSERT_NE(language.get(), nullptr);
    Handle::Options options;
    options.directory = &fixtureDirectory();
    Handle h(language.get(), options);
    ASSERT_TRUE(h.attachCache(NLS_MSG_CACHE_TEXT_BLOCKS | NLS_MSG_CACHE_SECOND_BLOCKS));
    const FileSpec &primary = fixtureSpec(kProduct, code);
    // The primary file's messages, and in the base language numbers in its
    // blocks' ranges that no file has (it has no fallback to turn to).
    std::vector<std::int32_t> numbers;
    for (const Text &t : primary.messages) numbers.push_back(static_cast<std::int32_t>(t.number));
    if (std::string(code) == "us")
      for (std::int32_t n = 15; n < 1200; n += 50) numbers.push_back(n);
    std::vector<Result> first;
    nlsTestReset();
    for (std::int32_t n : numbers) first.push_back(h.retrieve(n));
    const std::uint32_t reads = nlsTestCallCount(NLS_TEST_MSG_READ_BLOCK);
    EXPECT_LE(reads, h.core()->textBlockCount + h.core()->secondBlockCount);
    nlsTestReset();
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(h.retrieve(numbers[i]), first[i]) << numbers[i];
    EXPECT_EQ(nlsTestCallCount(NLS_TEST_MSG_READ_BLOCK), 0u);
    nlsTestOff();
  }
}

// The bytes of text in the set of spec's file (the fixtures' sets: single-byte or UTF-16).
std::uint32_t fileBytes(const FileSpec &spec, const std::u16string &text) {
  return static_cast<std::uint32_t>(text.size()) * (spec.charset == "UTF-16" ? 2 : 1);
}

// One message retrieved again comes from its one-message entry: no block is read,
// and a fallback-file text keeps its status and is decoded in the fallback file's
// set (US7ASCII bytes read as UTF-16 would be garbage).
TEST(MessageCache, RepeatedRetrievalFromOneMessageEntries) {
  const FileSpec &us = fixtureSpec(kProduct, "us");
  for (const char *code : {"zh-hans", "de"}) {
    SCOPED_TRACE(code);
    Language language(languageFor(code));
    ASSERT_NE(language.get(), nullptr);
    const FileSpec &primary = fixtureSpec(kProduct, code);
    // Texts short enough for one-message entries (256 bytes in their file's set):
    // a text with a secondary text, fallback-only ones with and without, and a
    // primary text whose secondary text only "us" has.
    for (std::int32_t n : {kPrimaryWithSecond, kFallbackOnly, 120, 180}) {
      for (const FileSpec *spec : {&primary, &us}) {
        if (const Text *t = spec->find(n); t != nullptr) {
          ASSERT_LE(fileBytes(*spec, t->text), 256u) << n;
          if (t->second) {
            ASSERT_LE(fileBytes(*spec, *t->second), 256u) << n;
          }
          break;
        }
      }
      Handle::Options options;
      options.directory = &fixtureDirectory();
      Handle h(language.get(), options);
      ASSERT_TRUE(h.attachCache(0));
      const Result wanted = expected(&primary, &us, n, kProduct, kFacility);
      // A secondary text that no file has is looked for again each time (its
      // block is not cached whole): ask for one only where there is one.
      const std::uint32_t secondBytes = wanted.second ? 1024 : 0;
      EXPECT_EQ(h.retrieve(n, 1024, secondBytes), wanted) << n;
      nlsTestReset();
      EXPECT_EQ(h.retrieve(n, 1024, secondBytes), wanted) << n;
      EXPECT_EQ(h.retrieve(n, 1024, secondBytes), wanted) << n;
      EXPECT_EQ(nlsTestCallCount(NLS_TEST_MSG_READ_BLOCK), 0u) << n;
      nlsTestOff();
    }
  }
}

// After nlsMsgClose a handle with a cache serves what the cache holds, fallback
// texts included, and a not-found text for the rest.
TEST(MessageCache, ClosedHandleServesItsCache) {
  const FileSpec &us = fixtureSpec(kProduct, "us");
  const FileSpec &de = fixtureSpec(kProduct, "de");
  Language language(languageFor("de"));
  ASSERT_NE(language.get(), nullptr);
  for (std::uint32_t flags : {0u, NLS_MSG_CACHE_TEXT_BLOCKS | NLS_MSG_CACHE_SECOND_BLOCKS}) {
    Handle::Options options;
    options.directory = &fixtureDirectory();
    Handle h(language.get(), options);
    ASSERT_TRUE(h.attachCache(flags));
    const std::vector<std::int32_t> numbers = {kPrimaryWithSecond, kFallbackOnly, 120, 50, 70};
    std::vector<Result> before;
    for (std::int32_t n : numbers) before.push_back(h.retrieve(n));
    ASSERT_EQ(nlsMsgClose(h.core()), 1);
    ASSERT_EQ(h.core()->textState, NLS_MSG_STATE_CACHE_ONLY);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      EXPECT_EQ(h.retrieve(numbers[i]), before[i]) << numbers[i];
      EXPECT_EQ(before[i], expected(&de, &us, numbers[i], kProduct, kFacility));
    }
    // Never retrieved, in a block never read: not found, in the text of a handle
    // with files.
    const Result r = h.retrieve(1190);
    EXPECT_EQ(r.status, LXU_MSG_NOT_FOUND);
    EXPECT_EQ(r.text, u"Message 1190 not found;  product=test; facility=msg\n");
  }
}

} // namespace
} // namespace lxutest::msgtest
