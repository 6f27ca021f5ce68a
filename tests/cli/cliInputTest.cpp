// tests/cli/cliInputTest.cpp: the lxu tool's line reader: where lines split, what
// stays in a line, the byte offset of each line, and read errors with their errno.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cliInput.h"

namespace {

using lxucli::LineReader;

struct Line {
  std::string bytes;
  std::uint64_t offset;
  bool operator==(const Line&) const = default;
};

// Every line of input, read through a real file.
std::vector<Line> readLines(const std::string& input) {
  std::FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  if (f == nullptr) return {};
  EXPECT_EQ(std::fwrite(input.data(), 1, input.size(), f), input.size());
  std::rewind(f);
  std::vector<Line> lines;
  {
    LineReader reader(f);
    LineReader::Result r;
    while ((r = reader.next()) == LineReader::Result::kLine)
      lines.push_back({std::string(reader.line()), reader.lineOffset()});
    EXPECT_EQ(r, LineReader::Result::kEnd);
    EXPECT_EQ(reader.next(), LineReader::Result::kEnd) << "the end stays the end";
  }
  std::fclose(f);
  return lines;
}

// A line feed ends a line and is not part of it; everything else, a carriage
// return and zero bytes included, is. The end of the input ends a last line
// that has no line feed, but makes no empty line after a final line feed.
TEST(CliInput, LinesSplitAtLineFeedsOnly) {
  using namespace std::string_literals;
  struct Case {
    std::string input;
    std::vector<Line> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"\n", {{"", 0}}},
      {"a", {{"a", 0}}},
      {"a\n", {{"a", 0}}},
      {"a\n\nbc", {{"a", 0}, {"", 2}, {"bc", 3}}},
      {"one\r\ntwo\r", {{"one\r", 0}, {"two\r", 5}}},
      {"a\0b\n\0"s, {{"a\0b"s, 0}, {"\0"s, 4}}},
  };
  for (const Case& c : cases) EXPECT_EQ(readLines(c.input), c.lines) << "input of " << c.input.size() << " bytes";
}

// A line far longer than any buffer comes back whole, and the offsets after it
// count all of its bytes.
TEST(CliInput, LongLinesComeBackWhole) {
  const std::string longLine(1u << 20, 'x');
  const std::vector<Line> lines = readLines(longLine + "\n" + longLine + "y\nz");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (Line{longLine, 0}));
  EXPECT_EQ(lines[1], (Line{longLine + "y", longLine.size() + 1}));
  EXPECT_EQ(lines[2], (Line{"z", 2 * longLine.size() + 3}));
}

// Reading a directory fails: the reader says so, with the system's errno, and
// does not take the failure for the end of the input.
TEST(CliInput, ReadErrorsKeepTheirErrno) {
  std::FILE* dir = std::fopen(std::filesystem::temp_directory_path().c_str(), "rb");
  ASSERT_NE(dir, nullptr) << "opening a directory for reading succeeds on Linux; reading it fails";
  LineReader reader(dir);
  EXPECT_EQ(reader.next(), LineReader::Result::kError);
  EXPECT_EQ(reader.error(), EISDIR);
  std::fclose(dir);
}

} // namespace
