// tests/context/threadTest.cpp: separate contexts are independent: threads that
// create, use and release their own contexts at the same time (the character data
// object loaded once and shared) all get the same answers, and every block goes
// back to its own thread's global area.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

TEST(Threads, ContextsOfConcurrentThreadsAreIndependent) {
  const std::string utf16 = utf16Language();
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      CountingArea area;
      for (int round = 0; round < 25; ++round) {
        const char *languageName = (round + t) % 2 == 0 || utf16.empty() ? kByteLanguage : utf16.c_str();
        lxuContext *ctx = lxuGetCtx(area.area(), nullptr, languageName);
        if (ctx == nullptr) {
          ++failures;
          continue;
        }
        const lxuCodeUnit a[] = {'A', 0xD801, 0xDC00, 0x212A, 0};
        const lxuCodeUnit b[] = {'a', 0xD801, 0xDC28, 'k', 0};
        for (std::uint32_t cp = 0x41 + static_cast<std::uint32_t>(t); cp < 0x3000; cp += 7) {
          if (lxu4CnvCase(ctx, cp, LXU_CASE_LOWER) != lowerCase(cp)) ++failures;
        }
        if (lxuCmpBinStr(ctx, a, b, 5, LXU_COL_NOCASE) != 0) ++failures;
        if (lxuFreCtx(area.area(), ctx) != 1) ++failures;
      }
      if (area.liveBlocks() != 0 || !area.misuse().empty()) ++failures;
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

} // namespace
} // namespace lxutest
