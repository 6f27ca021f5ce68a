// tools/datac/output.cpp: how the compiler writes every file it produces (objects,
// listings, the embedded source): whole or not at all. The bytes go to a temporary
// file beside the target, which replaces the target only once written and closed.
#include <cerrno>
#include <fstream>
#include <system_error>

#include "datac.h"

namespace datac {
namespace {

// The text of an errno value; 0 when the failing step left none.
std::string reason(int error) { return error != 0 ? std::generic_category().message(error) : "unknown error"; }

// Writes bytes to temporary and closes it. Returns whether every step succeeded;
// when one failed, error holds its errno and a temporary file it created is gone.
bool writeTemporary(const std::filesystem::path &temporary, const char *data, std::size_t bytes, int &error) {
  errno = 0;
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = errno;
    return false;
  }
  out.write(data, static_cast<std::streamsize>(bytes));
  if (out) out.flush();
  if (out) out.close();
  if (out) return true;
  error = errno;
  out.close();
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  return false;
}

void replace(const std::filesystem::path &file, const char *data, std::size_t bytes) {
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  int error = 0;
  if (!writeTemporary(temporary, data, bytes, error)) fail(file.string() + ": cannot be written: " + reason(error));
  std::error_code renamed;
  std::filesystem::rename(temporary, file, renamed);
  if (renamed) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    fail(file.string() + ": cannot be replaced: " + renamed.message());
  }
}

} // namespace

void replaceFile(const std::filesystem::path &file, std::string_view contents) {
  replace(file, contents.data(), contents.size());
}

void replaceFile(const std::filesystem::path &file, const std::vector<unsigned char> &contents) {
  replace(file, reinterpret_cast<const char *>(contents.data()), contents.size());
}

} // namespace datac
