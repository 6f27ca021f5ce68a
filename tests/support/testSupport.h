// tests/support/testSupport.h: what the tests share: a context per test suite, a
// counting global area whose allocator can be made to fail, a collector of
// per-character disagreements, and readers of the Unicode data files in data/.
#ifndef LXU_TESTS_SUPPORT_TEST_SUPPORT_H
#define LXU_TESTS_SUPPORT_TEST_SUPPORT_H

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lxu.h"
#include "nls.h"

namespace lxutest {

// The language of most tests: a byte character set, so lxuGetCtx loads the
// character data object itself.
inline constexpr const char *kByteLanguage = "AMERICAN_AMERICA.US7ASCII";

// The name of a language whose own character set is UTF-16, read from
// data/languages.txt (the first language whose default character set is UTF-16);
// empty when there is none.
[[nodiscard]] std::string utf16Language();

// A suite whose tests share one context for kByteLanguage on the process-wide
// global area, created before the first test and released after the last.
class ContextTest : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static lxuContext *ctx;
};

// A context whose environment holds no object where the context looks for its
// character data object, as a hand-built or damaged context may: what the
// functions that test for a missing object must cope with.
class ContextWithoutCharacterData {
public:
  ContextWithoutCharacterData() {
    std::memset(&env_, 0, sizeof env_);
    env_.objectDirectory = &directory_;
    std::memset(&handle_, 0, sizeof handle_);
    handle_.environment = &env_;
    handle_.unicodeIndex = 1;
  }
  ContextWithoutCharacterData(const ContextWithoutCharacterData &) = delete;
  ContextWithoutCharacterData &operator=(const ContextWithoutCharacterData &) = delete;

  lxuContext *get() { return &handle_; }

private:
  const unsigned char *none_[2] = {nullptr, nullptr};
  nlsObjectDirectory directory_{none_, 2, nullptr};
  nlsEnv env_;
  nlsLangHandle handle_;
};

// A global area that counts its calls, keeps every live block, can fail the n-th
// allocation and logs what it does. allocateContext and releaseContext are
// different values, so a callback given the wrong one is caught.
class CountingArea {
public:
  struct Event {
    bool allocate; // false: release
    std::size_t bytes; // requested (allocate) or originally requested (release)
    void *block;
    // nlsTermEnv calls the NLS core had counted when this happened (counting on),
    // so a test can tell whether an environment was ended before its block went.
    std::uint32_t termEnvCalls;
  };

  CountingArea();
  CountingArea(const CountingArea &) = delete;
  CountingArea &operator=(const CountingArea &) = delete;
  ~CountingArea();

  nlsGlobalArea *area() { return &area_; }
  // The nth allocation from now fails (1 = the next one); 0 cancels.
  void failAllocation(std::uint32_t nth) { failAt_ = nth == 0 ? 0 : allocations_ + nth; }
  std::uint32_t allocations() const { return allocations_; }
  std::uint32_t releases() const { return releases_; }
  std::size_t liveBlocks() const { return live_.size(); }
  const std::vector<Event> &events() const { return events_; }
  // Calls that gave a wrong context value or released a block that is not live.
  const std::vector<std::string> &misuse() const { return misuse_; }

private:
  static void *allocateBlock(void *self, std::size_t bytes);
  static void releaseBlock(void *tag, void *block);

  struct ReleaseTag {
    CountingArea *owner;
  };
  nlsGlobalArea area_;
  ReleaseTag releaseTag_;
  std::uint32_t allocations_ = 0;
  std::uint32_t releases_ = 0;
  std::uint32_t failAt_ = 0;
  std::map<void *, std::size_t> live_;
  std::vector<Event> events_;
  std::vector<std::string> misuse_;
};

// Collects disagreements of an exhaustive loop and reports the first few with
// their count, so one fault does not print a million lines.
class Mismatches {
public:
  explicit Mismatches(std::string what) : what_(std::move(what)) {}
  void add(const std::string &line) {
    if (count_ < kShown) lines_ += "\n  " + line;
    ++count_;
  }
  std::size_t count() const { return count_; }
  // A gtest assertion result: success when nothing was added.
  ::testing::AssertionResult none() const {
    if (count_ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count_ << " disagreements in " << what_ << ":" << lines_;
  }

private:
  static constexpr std::size_t kShown = 20;
  std::string what_;
  std::string lines_;
  std::size_t count_ = 0;
};

// ---- The Unicode data files ------------------------------------------------------

// Field `field` (0-based; 8 is the numeric value) of every code point in
// UnicodeData.txt, indexed by code point; ranges given by First/Last lines are
// filled in; empty for unlisted code points.
[[nodiscard]] const std::vector<std::string> &unicodeDataField(unsigned field);

// The East Asian width of every code point as written in EastAsianWidth.txt
// ("W", "Na", ...), empty where the file has no explicit entry.
[[nodiscard]] const std::vector<std::string> &eastAsianWidths();

} // namespace lxutest

#endif // LXU_TESTS_SUPPORT_TEST_SUPPORT_H
