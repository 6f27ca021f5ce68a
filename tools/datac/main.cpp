// tools/datac/main.cpp: the command line of the data compiler.
//   datac build --data DIR --out OBJDIR [--embed FILE.cpp]
//       builds every object, writes OBJDIR/<name>.nlo with a listing beside it
//       (<name>.txt), and the C++ source embedding them and the catalogue.
//   datac check --data DIR OBJFILE...
//       re-reads built objects against the data and reports every fault.
// Exit status 0 on success, 1 on a failed build or check, 2 on a usage error.
#include <fstream>
#include <iostream>
#include <iterator>

#include "datac.h"

namespace {

int usage() {
  std::cerr << "usage: datac build --data DIR --out OBJDIR [--embed FILE.cpp]\n"
               "       datac check --data DIR OBJFILE...\n";
  return 2;
}

int build(const std::filesystem::path &dataDir, const std::filesystem::path &outDir,
          const std::filesystem::path &embed) {
  const datac::BuildResult result = datac::buildAll(dataDir);
  std::filesystem::create_directories(outDir);
  for (const datac::BuiltObject &o : result.objects) {
    datac::replaceFile(outDir / o.fileName, o.bytes);
    const std::string text = datac::listing(o, result.unicodeVersion);
    datac::replaceFile(outDir / std::filesystem::path(o.fileName).replace_extension(".txt"), text);
    std::cout << text.substr(text.find("\nobject ") + 1);
  }
  if (!embed.empty()) {
    if (embed.has_parent_path()) std::filesystem::create_directories(embed.parent_path());
    datac::writeEmbeddedSource(embed, result.objects, result.definitions, result.unicodeVersion);
  }
  return 0;
}

int check(const std::filesystem::path &dataDir, const std::vector<std::string> &files) {
  const datac::UnicodeData ucd = datac::readUnicodeData(dataDir);
  const datac::Definitions definitions = datac::readDefinitions(dataDir);
  int status = 0;
  for (const std::string &file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) datac::fail(file + ": cannot be read");
    const std::vector<unsigned char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> faults = datac::checkObject(image, ucd, definitions);
    for (const std::string &f : faults) std::cerr << file << ": " << f << "\n";
    std::cout << file << ": " << (faults.empty() ? "ok" : std::to_string(faults.size()) + " fault(s)") << "\n";
    if (!faults.empty()) status = 1;
  }
  return status;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  std::filesystem::path dataDir, outDir, embed;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--data" && hasValue)
      dataDir = argv[++i];
    else if (arg == "--out" && hasValue)
      outDir = argv[++i];
    else if (arg == "--embed" && hasValue)
      embed = argv[++i];
    else if (!arg.empty() && arg[0] != '-')
      files.push_back(arg);
    else
      return usage();
  }
  try {
    if (command == "build" && !dataDir.empty() && !outDir.empty() && files.empty()) return build(dataDir, outDir, embed);
    if (command == "check" && !dataDir.empty() && !files.empty()) return check(dataDir, files);
  } catch (const datac::DatacError &e) {
    std::cerr << "datac: error: " << e.what() << "\n";
    return 1;
  } catch (const std::exception &e) {
    std::cerr << "datac: error: " << e.what() << "\n";
    return 1;
  }
  return usage();
}
