// tools/msgc/compile.cpp: the message compiler's parser and file builder.
#include "msgc.h"

namespace msgc {

bool parseSource(std::string_view, Source &, std::string &error) {
  error = "not built yet";
  return false;
}

bool buildFile(const Source &, std::vector<unsigned char> &, std::string &error) {
  error = "not built yet";
  return false;
}

std::string fileName(const Source &source) {
  return source.product + "-" + source.facility + "-" + source.language + ".nlm";
}

} // namespace msgc
