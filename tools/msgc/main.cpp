// tools/msgc/main.cpp: the command line of the message compiler.
//   msgc build --out DIR [--embed FILE.cpp] SOURCE...
//       builds DIR/<product>-<facility>-<code>.nlm from each source (which must be
//       named <product>-<facility>-<code>.txt after its own header), removes any
//       other .nlm file from DIR, and writes the C++ source embedding the files.
//   msgc check FILE...
//       checks message files as the NLS core does when it opens them.
// Faults of a source are reported as "SOURCE:LINE: reason". A file is rewritten
// only when its bytes change, so a rebuild with the same sources touches nothing.
// Exit status 0 on success, 1 on a refused source or file, 2 on a usage error.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "layout/messageFileReader.h"
#include "msgc.h"

namespace {

namespace fs = std::filesystem;
namespace lm = layout::message;

int usage() {
  std::cerr << "usage: msgc build --out DIR [--embed FILE.cpp] SOURCE...\n"
               "       msgc check FILE...\n";
  return 2;
}

// The bytes of file; false when it cannot be read.
bool readFile(const fs::path &file, std::string &bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes bytes to file unless it already holds them, through a temporary file
// beside it that replaces it once written. False, with error, on failure.
bool replaceFile(const fs::path &file, std::string_view bytes, std::string &error) {
  std::string old;
  if (fs::exists(file) && readFile(file, old) && old == bytes) return true;
  fs::path temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      error = file.string() + ": cannot be written";
      return false;
    }
  }
  std::error_code renamed;
  fs::rename(temporary, file, renamed);
  if (renamed) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    error = file.string() + ": cannot be replaced: " + renamed.message();
    return false;
  }
  return true;
}

// Where a source's fault goes: "SOURCE:LINE: reason" (or "SOURCE: reason").
void report(const std::string &source, const std::string &error) {
  const bool hasLine = !error.empty() && error[0] >= '0' && error[0] <= '9';
  std::cerr << source << (hasLine ? ":" : ": ") << error << "\n";
}

int build(const fs::path &outDir, const fs::path &embed, const std::vector<std::string> &sources) {
  std::vector<msgc::BuiltFile> files;
  int status = 0;
  for (const std::string &path : sources) {
    std::string text;
    if (!readFile(path, text)) {
      std::cerr << path << ": cannot be read\n";
      status = 1;
      continue;
    }
    msgc::Source source;
    std::string error;
    if (!msgc::parseSource(text, source, error)) {
      report(path, error);
      status = 1;
      continue;
    }
    // The build rule names its outputs after the sources, so a source must be
    // named after its header.
    const std::string name = msgc::fileName(source);
    const std::string expected = fs::path(name).replace_extension(".txt").string();
    if (fs::path(path).filename().string() != expected) {
      report(path, std::to_string(source.productLine) + ": the header names the file " + expected +
                       ", but the source is named " + fs::path(path).filename().string());
      status = 1;
      continue;
    }
    const auto same = [&name](const msgc::BuiltFile &f) { return f.fileName == name; };
    if (std::find_if(files.begin(), files.end(), same) != files.end()) {
      report(path, "a second source of " + name);
      status = 1;
      continue;
    }
    msgc::BuiltFile built{name, fs::path(path).filename().string(), {}};
    if (!msgc::buildFile(source, built.image, error)) {
      report(path, error);
      status = 1;
      continue;
    }
    files.push_back(std::move(built));
  }
  if (status != 0) return status;
  std::sort(files.begin(), files.end(),
            [](const msgc::BuiltFile &a, const msgc::BuiltFile &b) { return a.fileName < b.fileName; });

  std::error_code created;
  fs::create_directories(outDir, created);
  if (created) {
    std::cerr << outDir.string() << ": cannot be created: " << created.message() << "\n";
    return 1;
  }
  std::string error;
  for (const msgc::BuiltFile &f : files) {
    const std::string_view bytes(reinterpret_cast<const char *>(f.image.data()), f.image.size());
    if (!replaceFile(outDir / f.fileName, bytes, error)) {
      std::cerr << error << "\n";
      return 1;
    }
    const unsigned char *image = f.image.data();
    std::cout << f.fileName << ": " << lm::messageCountOf(image) << " messages, " << lm::textBlocksOf(image)
              << " text and " << lm::secondBlocksOf(image) << " secondary blocks, character set "
              << lm::charsetIdOf(image) << ", " << f.image.size() << " bytes\n";
  }
  // The directory holds the built files and nothing else of the kind: a file of a
  // source since removed must not be found by the NLS core.
  for (const fs::directory_entry &entry : fs::directory_iterator(outDir)) {
    const std::string file = entry.path().filename().string();
    const auto same = [&file](const msgc::BuiltFile &f) { return f.fileName == file; };
    if (entry.path().extension() == ".nlm" && std::find_if(files.begin(), files.end(), same) == files.end()) {
      std::error_code ignored;
      fs::remove(entry.path(), ignored);
    }
  }
  if (!embed.empty()) {
    if (embed.has_parent_path()) fs::create_directories(embed.parent_path());
    if (!replaceFile(embed, msgc::embeddedSource(files), error)) {
      std::cerr << error << "\n";
      return 1;
    }
  }
  return 0;
}

int check(const std::vector<std::string> &files) {
  int status = 0;
  for (const std::string &file : files) {
    std::string bytes;
    if (!readFile(file, bytes)) {
      std::cerr << file << ": cannot be read\n";
      status = 1;
      continue;
    }
    if (bytes.size() > 0xFFFFFFFFu) {
      std::cerr << file << ": too large for a message file\n";
      status = 1;
      continue;
    }
    const auto *image = reinterpret_cast<const unsigned char *>(bytes.data());
    char reason[200];
    if (!lm::checkFile(image, static_cast<std::uint32_t>(bytes.size()), reason, sizeof reason)) {
      std::cerr << file << ": " << reason << "\n";
      status = 1;
      continue;
    }
    std::cout << file << ": ok: " << lm::productOf(image) << " " << lm::facilityOf(image) << " "
              << lm::languageCodeOf(image) << ", " << lm::messageCountOf(image) << " messages, "
              << lm::textBlocksOf(image) << " text and " << lm::secondBlocksOf(image)
              << " secondary blocks, character set " << lm::charsetIdOf(image) << "\n";
  }
  return status;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  fs::path outDir, embed;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--out" && hasValue)
      outDir = argv[++i];
    else if (arg == "--embed" && hasValue)
      embed = argv[++i];
    else if (!arg.empty() && arg[0] != '-')
      files.push_back(arg);
    else
      return usage();
  }
  try {
    if (command == "build" && !outDir.empty()) return build(outDir, embed, files);
    if (command == "check" && outDir.empty() && embed.empty() && !files.empty()) return check(files);
  } catch (const std::exception &e) {
    std::cerr << "msgc: error: " << e.what() << "\n";
    return 1;
  }
  return usage();
}
