// tests/nlscore/nlsFixture.h: what the NLS core tests share: an initialised
// environment that is terminated again, the object index of a character set, and
// the catalogue facts the tests rely on (from data/languages.txt and charsets.txt).
#ifndef LXU_TESTS_NLSCORE_FIXTURE_H
#define LXU_TESTS_NLSCORE_FIXTURE_H

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "nls.h"
#include "nlsTest.h"

namespace nlstest {

inline constexpr std::uint16_t kAsciiCharset = 3; // US7ASCII
inline constexpr std::uint16_t kAmericanId = 1;
inline constexpr std::uint16_t kUniversalId = 2;

// The object index of character set id, 0 when the core has none.
inline std::uint32_t charsetIndex(std::uint32_t id) {
  return nlsCharsetIdToIndex(id, nullptr, NLS_KIND_CHARSET, nullptr, 0);
}

// An environment initialised for the process's global handle, terminated at the end.
class Environment {
public:
  Environment() {
    std::uint32_t status = 0;
    global_ = nlsInitGlobal(nullptr, 1, &status);
    std::memset(static_cast<void *>(&env_), 0xA5, sizeof env_); // nlsInitEnv must set every field
    initialised_ = nlsInitEnv(&env_, global_, nullptr, 0) == 1;
  }
  ~Environment() {
    if (initialised_) (void)nlsTermEnv(&env_);
  }
  Environment(const Environment &) = delete;
  Environment &operator=(const Environment &) = delete;

  nlsEnv *get() { return &env_; }
  [[nodiscard]] bool initialised() const { return initialised_; }
  // Element index of the environment's object table.
  [[nodiscard]] const unsigned char *object(std::uint32_t index) const {
    return env_.objectDirectory->objectTable[index];
  }

private:
  void *global_ = nullptr;
  nlsEnv env_;
  bool initialised_ = false;
};

// A language handle block with guard bytes around it, filled with a pattern so a
// field the core forgets to set shows.
struct HandleBlock {
  nlsLangHandle handle;
  HandleBlock() { std::memset(static_cast<void *>(&handle), 0x5A, sizeof handle); }
};

// Test controls on for one test, off again afterwards.
class Controls {
public:
  Controls() { nlsTestReset(); }
  ~Controls() { nlsTestOff(); }
  Controls(const Controls &) = delete;
  Controls &operator=(const Controls &) = delete;
};

// True (once) when no object has been loaded or tried in this process yet: a
// process may try a load only once, since a second case would see the first's
// result.
inline bool claimFreshProcess() {
  static bool used = false;
  if (used) return false;
  Environment env;
  for (std::uint32_t index = 1; nlsTestEmbeddedObject(index, nullptr, nullptr) != nullptr; ++index)
    if (env.object(index) != nullptr) return false;
  used = true;
  return true;
}

// A parameterised test in a fresh process whose NLS_OBJECT_DIR_VARIABLE names a
// temporary directory of its own, removed again afterwards.
template <class Param>
class ObjectDirectoryTest : public ::testing::TestWithParam<Param> {
protected:
  void SetUp() override {
    if (!claimFreshProcess()) GTEST_SKIP() << "needs a process of its own (ctest runs each test alone)";
    char pattern[] = "/tmp/nlscore-objects-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    ASSERT_EQ(setenv(NLS_OBJECT_DIR_VARIABLE, directory_.c_str(), 1), 0);
  }
  void TearDown() override {
    unsetenv(NLS_OBJECT_DIR_VARIABLE);
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
  }
  std::string directory_;
};

} // namespace nlstest

#endif // LXU_TESTS_NLSCORE_FIXTURE_H
