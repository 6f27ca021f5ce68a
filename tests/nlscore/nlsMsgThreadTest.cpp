// tests/nlscore/nlsMsgThreadTest.cpp: the locks of a thread-safe message handle
// and of the core services library (at every alignment of the caller's memory; a
// null thread context does nothing), the core services' string comparison, and
// the table of open files under opens and closes in several threads while others
// read their handles' blocks and share one handle's cache under its mutex.
#include <atomic>
#include <chrono>
#include <thread>

#include "coreServices.h"
#include "nlsMsgFixture.h"

namespace nlsmsgtest {
namespace {

using namespace std::chrono_literals;

// ---- Core services --------------------------------------------------------------------------

TEST(CoreServices, StrCompareComparesUnsignedBytesWithNullsFirst) {
  struct Case {
    const char *left;
    const char *right;
    int sign;
  };
  const Case cases[] = {
      {nullptr, nullptr, 0},
      {nullptr, "", -1},
      {"", nullptr, 1},
      {"", "", 0},
      {"us", "us", 0},
      {"us", "usa", -1},
      {"usa", "us", 1},
      {"zh-hant", "zh-hans", 1},
      {"a", "\x80", -1}, // bytes compare unsigned
      {"\xFF", "\x7F", 1},
      {"US", "us", -1}, // case matters
  };
  for (const Case &c : cases) {
    const int32_t result = coreStrCompare(c.left, c.right);
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << (c.left ? c.left : "null") << " " << (c.right ? c.right : "null");
  }
}

// The lock works at every address of the caller's block: held shared twice at
// once, exclusive keeps a reader out until released.
TEST(CoreServices, ReaderWriterLockWorksAtEveryAlignment) {
  int context = 0;
  for (std::size_t offset = 0; offset < 16; ++offset) {
    SCOPED_TRACE(offset);
    alignas(16) unsigned char memory[CORE_RWLOCK_BYTES + 16 + 1];
    std::memset(memory, 0xEE, sizeof memory);
    void *lock = memory + offset;
    ASSERT_EQ(coreRwLockInit(lock), 0);
    EXPECT_EQ(memory[offset + CORE_RWLOCK_BYTES], 0xEE) << "written past the block";
    EXPECT_EQ(coreRwLockShared(&context, lock), 0);
    EXPECT_EQ(coreRwLockShared(&context, lock), 0);
    EXPECT_EQ(coreRwUnlock(&context, lock), 0);
    EXPECT_EQ(coreRwUnlock(&context, lock), 0);

    ASSERT_EQ(coreRwLockExclusive(&context, lock), 0);
    std::atomic<bool> got{false};
    std::thread reader([&] {
      EXPECT_EQ(coreRwLockShared(&context, lock), 0);
      got = true;
      EXPECT_EQ(coreRwUnlock(&context, lock), 0);
    });
    std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(got.load());
    EXPECT_EQ(coreRwUnlock(&context, lock), 0);
    reader.join();
    EXPECT_TRUE(got.load());
    EXPECT_EQ(coreRwLockDestroy(lock), 0);
  }
  EXPECT_NE(coreRwLockInit(nullptr), 0);
  EXPECT_NE(coreRwLockShared(&context, nullptr), 0);
}

// Without a thread context the calls do nothing at all: the memory is not a lock.
TEST(CoreServices, NullThreadContextDoesNothing) {
  unsigned char memory[CORE_RWLOCK_BYTES];
  std::memset(memory, 0xEE, sizeof memory);
  EXPECT_EQ(coreRwLockShared(nullptr, memory), 0);
  EXPECT_EQ(coreRwLockExclusive(nullptr, memory), 0);
  EXPECT_EQ(coreRwUnlock(nullptr, memory), 0);
  EXPECT_EQ(coreRwLockShared(nullptr, nullptr), 0);
  EXPECT_TRUE(std::all_of(memory, memory + sizeof memory, [](unsigned char b) { return b == 0xEE; }));
  EXPECT_EQ(nlsMsgMutexLock(nullptr, memory), 0);
  EXPECT_EQ(nlsMsgMutexUnlock(nullptr, memory), 0);
  EXPECT_TRUE(std::all_of(memory, memory + sizeof memory, [](unsigned char b) { return b == 0xEE; }));
}

// ---- A thread-safe handle ----------------------------------------------------------------------

// At both alignments a handle can have (it is packed to 4 bytes): the cache mutex
// can be taken again by its holder and keeps other threads out; the buffer mutex
// and the handle lock work; a second set-up changes nothing; closing ends it.
TEST(NlsMsgThreadInit, SetsUpARecursiveCacheMutexTheBufferMutexAndTheHandleLock) {
  for (const std::size_t offset : {std::size_t{0}, std::size_t{4}}) {
    SCOPED_TRACE(offset);
    Handle handle(offset);
    ASSERT_EQ(nlsMsgThreadInit(handle.get()), 1);
    void *context = handle->threadContext;
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(nlsMsgMutexLock(context, handle->cacheMutex), 0);
    EXPECT_EQ(nlsMsgMutexLock(context, handle->cacheMutex), 0) << "taken again by its holder";
    std::atomic<bool> got{false};
    std::thread other([&] {
      EXPECT_EQ(nlsMsgMutexLock(context, handle->cacheMutex), 0);
      got = true;
      EXPECT_EQ(nlsMsgMutexUnlock(context, handle->cacheMutex), 0);
    });
    EXPECT_EQ(nlsMsgMutexUnlock(context, handle->cacheMutex), 0);
    std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(got.load()) << "still held once";
    EXPECT_EQ(nlsMsgMutexUnlock(context, handle->cacheMutex), 0);
    other.join();
    EXPECT_TRUE(got.load());

    EXPECT_EQ(nlsMsgMutexLock(context, handle->bufferMutex), 0);
    EXPECT_EQ(nlsMsgMutexUnlock(context, handle->bufferMutex), 0);
    EXPECT_EQ(coreRwLockShared(context, handle->handleLock), 0);
    EXPECT_EQ(coreRwUnlock(context, handle->handleLock), 0);
    EXPECT_EQ(coreRwLockExclusive(context, handle->handleLock), 0);
    EXPECT_EQ(coreRwUnlock(context, handle->handleLock), 0);

    EXPECT_EQ(nlsMsgThreadInit(handle.get()), 1);
    EXPECT_EQ(value(handle->threadContext), context);
    const auto textBuffer = std::vector<unsigned char>(reinterpret_cast<unsigned char *>(handle->textBuffer),
                                                       reinterpret_cast<unsigned char *>(handle->textBuffer) + 256);
    EXPECT_TRUE(std::all_of(textBuffer.begin(), textBuffer.end(), [](unsigned char b) { return b == 0; }))
        << "a lock outside its field";
    EXPECT_EQ(nlsMsgClose(handle.get()), 1);
    EXPECT_EQ(value(handle->threadContext), nullptr);
    ASSERT_EQ(nlsMsgThreadInit(handle.get()), 1) << "set up again after closing";
  }
  EXPECT_EQ(nlsMsgThreadInit(nullptr), 0);
  int context = 0;
  EXPECT_NE(nlsMsgMutexLock(&context, nullptr), 0);
  EXPECT_NE(nlsMsgMutexUnlock(&context, nullptr), 0);
}

TEST(NlsMsgThreadInit, IsCountedAndFailable) {
  const Controls controls;
  Handle handle;
  nlsTestFailCall(NLS_TEST_MSG_THREAD_INIT, 1);
  EXPECT_EQ(nlsMsgThreadInit(handle.get()), 0);
  EXPECT_EQ(value(handle->threadContext), nullptr);
  EXPECT_EQ(nlsMsgThreadInit(handle.get()), 1);
  EXPECT_EQ(nlsTestCallCount(NLS_TEST_MSG_THREAD_INIT), 2u);
}

// ---- Concurrency -----------------------------------------------------------------------------

// Several threads open and close files (their own handles, so the table's places
// churn) while others read every block of their own handles and compare them with
// a copy taken at the start, and others share one thread-safe handle's cache under
// its cache mutex, as lxu does. Nothing a reader sees may change.
TEST(NlsMsgConcurrency, OpensAndClosesWhileOthersReadBlocksAndShareACache) {
  TempDir dir;
  std::vector<msgc::Message> texts;
  for (std::uint32_t n = 1; n <= 120; ++n)
    texts.push_back(messageWithSecond(n, static_cast<std::uint16_t>(n), std::u16string(90, static_cast<char16_t>(u'A' + n % 26)),
                                      1, u"second"));
  dir.writeSource(makeSource("tst", "app", "us", "US7ASCII", texts));
  dir.writeSource(makeSource("tst", "app", "de", "ISO-8859-1", {message(1, 1, u"eins"), message(2, 2, u"zwei")}));

  constexpr int kReaders = 3;
  constexpr int kOpeners = 3;
  constexpr int kCacheUsers = 3;
  std::atomic<int> openersLeft{kOpeners};
  std::atomic<std::uint64_t> reads{0};

  // The shared thread-safe handle with a cache of two text entries, fewer than its
  // blocks, so entries are reused all the time.
  Handle shared;
  ASSERT_EQ(nlsMsgOpen(shared.get(), dir.path(), "tst", "app", "us", nullptr), 1);
  ASSERT_EQ(nlsMsgThreadInit(shared.get()), 1);
  std::vector<std::uint64_t> cacheMemory((NLS_MSG_CACHE_DESCRIPTOR_BYTES + 2 * NLS_MSG_CACHE_ENTRY_BYTES) / 8 + 1);
  ASSERT_EQ(nlsMsgCacheAttach(shared.get(), cacheMemory.data(), NLS_MSG_CACHE_DESCRIPTOR_BYTES + 2 * NLS_MSG_CACHE_ENTRY_BYTES, NLS_MSG_CACHE_TEXT_BLOCKS), 1);
  ASSERT_GT(shared->textBlockCount, 4u);

  std::vector<std::thread> threads;
  for (int t = 0; t < kOpeners; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 150; ++i) {
        Handle handle;
        EXPECT_EQ(nlsMsgOpen(handle.get(), dir.path(), "tst", "app", "de", nullptr), 1);
        EXPECT_EQ(nlsMsgOpen(handle.get(), dir.path(), "tst", "app", "us", nullptr), 1);
        unsigned char block[NLS_MSG_BLOCK_BYTES];
        EXPECT_EQ(nlsMsgReadBlock(handle.get(), static_cast<std::uint16_t>(handle->fallbackTextBase + 2), block), 1);
        EXPECT_EQ(nlsMsgClose(handle.get()), 1);
      }
      --openersLeft;
    });
  for (int t = 0; t < kReaders; ++t)
    threads.emplace_back([&] {
      Handle handle;
      ASSERT_EQ(nlsMsgOpen(handle.get(), dir.path(), "tst", "app", "us", nullptr), 1);
      const std::uint32_t blocks = handle->textBlockCount + handle->secondBlockCount;
      std::vector<std::vector<unsigned char>> copies(blocks, std::vector<unsigned char>(NLS_MSG_BLOCK_BYTES));
      for (std::uint32_t r = 0; r < blocks; ++r)
        ASSERT_EQ(nlsMsgReadBlock(handle.get(), static_cast<std::uint16_t>(handle->textBlockBase + 2 + r), copies[r].data()), 1);
      do {
        for (std::uint32_t r = 0; r < blocks; ++r) {
          unsigned char block[NLS_MSG_BLOCK_BYTES];
          ASSERT_EQ(nlsMsgReadBlock(handle.get(), static_cast<std::uint16_t>(handle->textBlockBase + 2 + r), block), 1);
          ASSERT_EQ(std::memcmp(block, copies[r].data(), NLS_MSG_BLOCK_BYTES), 0);
          ++reads;
        }
      } while (openersLeft.load() > 0);
    });
  for (int t = 0; t < kCacheUsers; ++t)
    threads.emplace_back([&, t] {
      void *context = shared->threadContext;
      std::uint32_t n = static_cast<std::uint32_t>(t) * 37;
      do {
        for (int i = 0; i < 50; ++i) {
          n = n % 120 + 1;
          ASSERT_EQ(nlsMsgMutexLock(context, shared->cacheMutex), 0);
          nlsMsgCacheEntry *entry = nlsMsgCacheFind(shared.get(), static_cast<std::int32_t>(n), NLS_MSG_KIND_TEXT);
          if (entry == nullptr) {
            const nlsMsgCacheDescriptor *d = shared->cacheDescriptor;
            entry = d->textOffered != nullptr ? d->textOffered : d->textPrevious;
            const std::int32_t block = nlsMsgTextBlock(shared.get(), static_cast<std::int32_t>(n));
            ASSERT_GE(block, 0);
            ASSERT_EQ(nlsMsgReadBlock(shared.get(), static_cast<std::uint16_t>(block), entry->block), 1);
            nlsMsgFillTextEntry(entry, static_cast<std::uint32_t>(block) - shared->textBlockBase - 2);
            nlsMsgCacheInsert(shared.get(), entry, NLS_MSG_KIND_TEXT);
          }
          const std::int32_t at = nlsMsgFindText(entry->block, static_cast<std::int32_t>(n));
          ASSERT_GE(at, 0) << n;
          EXPECT_EQ(word(entry->block, 2 + 6 * static_cast<std::uint32_t>(at) + 2), n);
          ASSERT_EQ(nlsMsgMutexUnlock(context, shared->cacheMutex), 0);
        }
      } while (openersLeft.load() > 0);
    });
  for (std::thread &thread : threads) thread.join();
  EXPECT_GT(reads.load(), 0u);
}

} // namespace
} // namespace nlsmsgtest
