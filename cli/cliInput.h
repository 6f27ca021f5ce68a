// cli/cliInput.h: opening a command's input, reading it one line at a time, so that
// a command can answer each line as it arrives, in memory bounded by the longest
// line rather than by the input, and the error line of a failed read. A failed read
// keeps the system's reason for the error line.
#ifndef LXU_CLI_INPUT_H
#define LXU_CLI_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace lxucli {

// Closes a file a command opened; standard input stays open.
struct FileClose {
  void operator()(std::FILE* f) const noexcept {
    if (f != nullptr && f != stdin) (void)std::fclose(f);
  }
};
using InputFile = std::unique_ptr<std::FILE, FileClose>;

// A command's input named name: standard input for "-", else the file, opened
// for reading bytes. Null, with errno set, when the file cannot be opened.
[[nodiscard]] inline InputFile openInput(const std::string& name) {
  if (name == "-") return InputFile(stdin);
  return InputFile(std::fopen(name.c_str(), "rb"));
}

// Prints the error line of a failed open or read of the input named name (as
// openInput takes it), with the system's reason for error (an errno value).
void printReadError(const std::string& name, int error) noexcept;

// The lines of a stream. Each line is its bytes up to a line feed, without it
// (a carriage return stays part of the line, zero bytes too); a last line without
// a line feed is a line, and the end of the input just after a line feed is not.
// The stream is not closed.
class LineReader {
public:
  explicit LineReader(std::FILE* in) noexcept : in_(in) {}
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  enum class Result { kLine, kEnd, kError };

  // Reads the next line: kLine with line() and lineOffset() set, kEnd when the
  // input is exhausted, kError when a read failed (error() then gives errno;
  // running out of memory for a long line is ENOMEM).
  [[nodiscard]] Result next() noexcept;

  // The bytes of the line the last kLine gave; valid until the next call.
  [[nodiscard]] std::string_view line() const noexcept { return {buffer_, lineBytes_}; }
  // The byte offset of that line's first byte in the input.
  [[nodiscard]] std::uint64_t lineOffset() const noexcept { return lineOffset_; }
  // The errno of the failed read after kError.
  [[nodiscard]] int error() const noexcept { return error_; }

private:
  std::FILE* in_;
  char* buffer_ = nullptr;     // from getline; grows to the longest line read
  std::size_t capacity_ = 0;
  std::size_t lineBytes_ = 0;
  std::uint64_t lineOffset_ = 0;
  std::uint64_t nextOffset_ = 0; // the offset the next line starts at
  int error_ = 0;
};

}  // namespace lxucli

#endif  // LXU_CLI_INPUT_H
