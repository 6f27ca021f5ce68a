// tests/message/messageThreadTest.cpp: one thread-safe handle shared by 16
// threads, each with buffers of its own, mixing messages of the primary file,
// fallback-only ones, missing ones and secondary texts, with no cache, a whole
// cache and one smaller than the file: every result is the one a single thread
// gets, and the run ends (a watchdog fails it when it does not). Each thread makes
// LXU_MSG_THREAD_ITERATIONS retrievals: the ThreadSanitizer stage and a manual
// run give 100000; the default, 20000, keeps the suite quick under the sanitizers
// (100000 take about 0.7 s a case in a release build, 16 s under ASan).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "message/messageSupport.h"

namespace lxutest::msgtest {
namespace {

inline constexpr std::uint32_t kThreads = 16;
inline constexpr std::uint32_t kDefaultIterations = 20000;

std::uint32_t iterations() {
  const char *value = std::getenv("LXU_MSG_THREAD_ITERATIONS");
  if (value == nullptr || *value == '\0') return kDefaultIterations;
  const unsigned long n = std::strtoul(value, nullptr, 10);
  return n == 0 ? kDefaultIterations : static_cast<std::uint32_t>(n);
}

struct CacheCase {
  const char *name;
  bool attach;
  std::uint32_t flags;
  std::uint32_t textEntries; // 0: one for every block
};

const CacheCase kCacheCases[] = {
    {"NoCache", false, 0, 0},
    {"WholeCache", true, NLS_MSG_CACHE_TEXT_BLOCKS | NLS_MSG_CACHE_SECOND_BLOCKS, 0},
    {"SmallCache", true, 0, 3},
};

void PrintTo(const CacheCase &c, std::ostream *out) { *out << c.name; }

// The outcome of one call, as compared between threads.
struct Outcome {
  std::u16string text;
  std::uint32_t status = 0;
  std::uint32_t attribute = 0;
  bool hasSecond = false;
  std::u16string second;
  std::uint16_t secondAttribute = 0;
  bool operator==(const Outcome &) const = default;
};

Outcome call(lxuMsgHandle *handle, std::int32_t number, bool withSecond, lxuCodeUnit (&text)[512],
             lxuCodeUnit (&second)[512]) {
  Outcome o;
  second[0] = 0xFFFF;
  std::uint16_t secondAttr = 0;
  const lxuCodeUnit *result = lxumsgbcmt(handle, number, text, sizeof text, &secondAttr,
                                         withSecond ? second : nullptr, sizeof second, &o.attribute, &o.status);
  for (const lxuCodeUnit *p = result; *p != 0; ++p) o.text += static_cast<char16_t>(*p);
  if (result != text) o.text += u"<not the caller's buffer>";
  if (withSecond) {
    o.secondAttribute = secondAttr;
    o.hasSecond = second[0] != 0xFFFF;
    if (o.hasSecond)
      for (const lxuCodeUnit *p = second; *p != 0; ++p) o.second += static_cast<char16_t>(*p);
  }
  return o;
}

class MessageThreads : public ::testing::TestWithParam<CacheCase> {};

TEST_P(MessageThreads, EveryThreadGetsWhatOneThreadGets) {
  const CacheCase &cacheCase = GetParam();
  Language language(languageFor("de"));
  ASSERT_NE(language.get(), nullptr);
  Handle::Options options;
  options.directory = &fixtureDirectory();

  // The mix: the primary file's messages (with and without secondary texts),
  // fallback-only ones, numbers in no file, numbers beyond 16 bits.
  std::vector<std::int32_t> numbers = {kMissingInRange, 25, 1305, 65556, -5, kEmptyText, kText300, kSecond64, 65535};
  for (std::int32_t n = 10; n <= 1200; n += 10) numbers.push_back(n);

  // What one thread gets, on a handle of its own without locks.
  std::vector<Outcome> alone[2];
  {
    Handle single(language.get(), options);
    lxuCodeUnit text[512], second[512];
    for (bool withSecond : {false, true})
      for (std::int32_t n : numbers) alone[withSecond].push_back(call(single.get(), n, withSecond, text, second));
  }

  options.threadSafe = true;
  Handle shared(language.get(), options);
  ASSERT_NE(pointer(shared.core()->threadContext), nullptr);
  if (cacheCase.attach) {
    const std::uint32_t bytes =
        cacheCase.textEntries == 0
            ? shared.textCacheSize + shared.secondCacheSize
            : NLS_MSG_CACHE_DESCRIPTOR_BYTES + cacheCase.textEntries * NLS_MSG_CACHE_ENTRY_BYTES;
    ASSERT_TRUE(shared.attachCache(cacheCase.flags, bytes));
  }

  const std::uint32_t perThread = iterations();
  std::atomic<std::uint32_t> mismatches{0};
  std::mutex mutex;
  std::condition_variable finished;
  std::uint32_t done = 0;
  std::string firstMismatch;
  std::vector<std::thread> threads;
  for (std::uint32_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      lxuCodeUnit text[512], second[512];
      std::uint32_t state = 0x9E3779B9u * (t + 1);
      for (std::uint32_t i = 0; i < perThread; ++i) {
        state = state * 1664525u + 1013904223u;
        const std::size_t k = (state >> 8) % numbers.size();
        const bool withSecond = (state >> 4) & 1;
        const Outcome got = call(shared.get(), numbers[k], withSecond, text, second);
        if (!(got == alone[withSecond][k]) && mismatches.fetch_add(1) == 0) {
          std::lock_guard<std::mutex> lock(mutex);
          firstMismatch = "thread " + std::to_string(t) + ", message " + std::to_string(numbers[k]) + ": \"" +
                          printable(got.text) + "\" status " + std::to_string(got.status) + ", alone \"" +
                          printable(alone[withSecond][k].text) + "\" status " +
                          std::to_string(alone[withSecond][k].status);
        }
      }
      std::lock_guard<std::mutex> lock(mutex);
      ++done;
      finished.notify_all();
    });
  }
  {
    // A deadlock never ends: give up on the process after a generous time.
    std::unique_lock<std::mutex> lock(mutex);
    if (!finished.wait_for(lock, std::chrono::seconds(240), [&] { return done == kThreads; })) {
      std::fprintf(stderr, "MessageThreads: %u of %u threads still running after 240 s: deadlock\n", kThreads - done,
                   kThreads);
      std::fflush(stderr);
      std::_Exit(1);
    }
  }
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0u) << firstMismatch;
}

INSTANTIATE_TEST_SUITE_P(OneHandle, MessageThreads, ::testing::ValuesIn(kCacheCases),
                         [](const ::testing::TestParamInfo<CacheCase> &info) { return info.param.name; });

} // namespace
} // namespace lxutest::msgtest
