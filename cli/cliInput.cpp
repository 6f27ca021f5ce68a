// cli/cliInput.cpp: the tool's line reader over getline, which keeps one buffer
// for the longest line so far and reports read errors through errno, and the error
// line of a failed read.
// A failed read and the end of the input are told apart by the stream's error flag.
#include "cli/cliInput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/cliMessages.h"

namespace lxucli {

void printReadError(const std::string& name, int error) noexcept {
  if (name == "-") {
    printMessage(Msg::kCannotReadInput, {std::strerror(error)});
  } else {
    printMessage(Msg::kCannotReadFile, {name, std::strerror(error)});
  }
}

LineReader::~LineReader() { std::free(buffer_); }

LineReader::Result LineReader::next() noexcept {
  errno = 0;
  const ssize_t got = ::getline(&buffer_, &capacity_, in_);
  if (got < 0) {
    if (std::ferror(in_) == 0 && errno != ENOMEM) return Result::kEnd;
    error_ = errno != 0 ? errno : EIO;
    return Result::kError;
  }
  auto bytes = static_cast<std::size_t>(got);
  lineOffset_ = nextOffset_;
  nextOffset_ += bytes;
  if (bytes > 0 && buffer_[bytes - 1] == '\n') --bytes;
  lineBytes_ = bytes;
  return Result::kLine;
}

}  // namespace lxucli
