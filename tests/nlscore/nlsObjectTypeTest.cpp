// tests/nlscore/nlsObjectTypeTest.cpp: files in NLSCORE_OBJECT_DIR that are not
// regular files. A FIFO, a directory or a device named like an object is refused
// promptly, with a message that names the file and says what it is; the loader
// neither waits for a writer nor reads a device. Each case runs in a process of
// its own, since an object is loaded at most once per process.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <system_error>
#include <utility>

#include "nlsFixture.h"

namespace nlstest {
namespace {

// How long a load may take before the test calls it a hang.
inline constexpr std::chrono::seconds kPrompt{10};

enum class Kind { Fifo, Directory, DeviceLink };

struct Case {
  const char *name;
  Kind kind;
  const char *says; // expected in the message, after the file's name
};

const Case kCases[] = {
    // A FIFO would block an ordinary open() until a writer came.
    {"Fifo", Kind::Fifo, ": a FIFO, not a regular file"},
    // open() succeeds on a directory; only its type tells it apart.
    {"Directory", Kind::Directory, ": a directory, not a regular file"},
    // A link to a device is followed, and the device refused unread.
    {"LinkToDevice", Kind::DeviceLink, ": a character device, not a regular file"},
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

using ObjectType = ObjectDirectoryTest<Case>;

TEST_P(ObjectType, IsRefusedPromptlyWithItsKind) {
  const Case &c = GetParam();
  const std::uint32_t index = charsetIndex(NLS_CHARSET_UTF16);
  const char *fileName = nullptr;
  ASSERT_NE(nlsTestEmbeddedObject(index, nullptr, &fileName), nullptr);
  const std::string path = directory_ + "/" + fileName;
  switch (c.kind) {
  case Kind::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
  case Kind::Directory: ASSERT_EQ(mkdir(path.c_str(), 0700), 0); break;
  case Kind::DeviceLink: ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); break;
  }

  Environment env;
  ASSERT_TRUE(env.initialised());
  // The load runs on a thread of its own so that a hang fails the test instead of
  // stalling it; the last-error text is per thread, so the thread returns it.
  auto load = std::async(std::launch::async, [&] {
    const int32_t loaded = nlsLoadObject(index, NLS_KIND_CHARSET, env.get());
    return std::pair<int32_t, std::string>(loaded, nlsLastError());
  });
  if (load.wait_for(kPrompt) != std::future_status::ready) {
    // Release a loader blocked in open() on the FIFO: a writer arriving lets it go.
    const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    load.wait();
    if (writer >= 0) close(writer);
    FAIL() << "the load of " << path << " did not return within " << kPrompt.count() << " s";
  }
  const auto [loaded, why] = load.get();
  EXPECT_EQ(loaded, 0);
  EXPECT_NE(why.find(path + c.says), std::string::npos) << why;
  EXPECT_EQ(env.object(index), nullptr);
  // The refusal is remembered: a second load fails the same way at once.
  EXPECT_EQ(nlsLoadObject(index, NLS_KIND_CHARSET, env.get()), 0);
  EXPECT_EQ(nlsLastError(), why);
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectType, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
} // namespace nlstest
