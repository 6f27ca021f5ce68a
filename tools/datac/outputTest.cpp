// tools/datac/outputTest.cpp: replaceFile, through which the compiler writes every
// output: a file is replaced whole or not at all, and a failure names the file and
// the system's reason and leaves the old file and nothing else behind.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "datac.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory for one test, removed afterwards.
class Scratch {
public:
  Scratch() {
    dir_ = fs::temp_directory_path() /
           ("datac-output-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~Scratch() { fs::remove_all(dir_); }
  [[nodiscard]] const fs::path &dir() const { return dir_; }

private:
  fs::path dir_;
};

std::string contents(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path &file, const std::string &text) { std::ofstream(file, std::ios::binary) << text; }

// The message of the failed replaceFile, or "" when it succeeded.
std::string replaceError(const fs::path &file, const std::string &text) {
  try {
    datac::replaceFile(file, text);
    return "";
  } catch (const datac::DatacError &e) {
    return e.what();
  }
}

TEST(DatacOutput, ReplacesWholeFiles) {
  const Scratch scratch;
  const fs::path file = scratch.dir() / "charset-1.nlo";
  // A new file, then a shorter one over it: nothing of the old one remains.
  EXPECT_EQ(replaceError(file, "first contents"), "");
  EXPECT_EQ(replaceError(file, "second"), "");
  EXPECT_EQ(contents(file), "second");
  // Binary contents as they are, zero bytes included.
  const std::vector<unsigned char> bytes = {0x4E, 0x00, 0xFF, 0x0A, 0x00};
  datac::replaceFile(file, bytes);
  EXPECT_EQ(contents(file), std::string("\x4E\x00\xFF\x0A\x00", 5));
  EXPECT_FALSE(fs::exists(scratch.dir() / "charset-1.nlo.tmp"));
}

TEST(DatacOutput, FailuresKeepTheOldFile) {
  struct Case {
    const char *what;
    std::function<void(const fs::path &file)> arrange; // breaks the write of file
    const char *message;                               // after "<file>: "
  };
  const Case cases[] = {
      // The temporary cannot be created: a directory holds its name.
      {"temporary blocked", [](const fs::path &f) { fs::create_directory(fs::path(f) += ".tmp"); },
       "cannot be written: Is a directory"},
      // The temporary is created but its bytes cannot be written.
      {"device full", [](const fs::path &f) { fs::create_symlink("/dev/full", fs::path(f) += ".tmp"); },
       "cannot be written: No space left on device"},
  };
  for (const Case &c : cases) {
    const Scratch scratch;
    const fs::path file = scratch.dir() / "charset-2000.txt";
    put(file, "old listing");
    c.arrange(file);
    const std::string error = replaceError(file, "new listing");
    EXPECT_EQ(error, file.string() + ": " + c.message) << c.what;
    EXPECT_EQ(contents(file), "old listing") << c.what;
  }
}

TEST(DatacOutput, FailuresLeaveNoTemporary) {
  const Scratch scratch;
  // The temporary is written, but a directory stands where the file goes.
  const fs::path file = scratch.dir() / "nlsEmbedded.cpp";
  fs::create_directories(file / "in-the-way");
  const std::string error = replaceError(file, "// source\n");
  EXPECT_EQ(error.rfind(file.string() + ": cannot be replaced: ", 0), 0u) << error;
  EXPECT_TRUE(fs::is_directory(file / "in-the-way"));
  EXPECT_FALSE(fs::exists(fs::path(file) += ".tmp"));

  // No directory to write into.
  const fs::path orphan = scratch.dir() / "missing" / "charset-1.nlo";
  EXPECT_EQ(replaceError(orphan, "x"), orphan.string() + ": cannot be written: No such file or directory");
  EXPECT_FALSE(fs::exists(scratch.dir() / "missing"));
}

} // namespace
