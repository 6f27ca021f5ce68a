// tools/embedLiteral.h: how the data compiler and the message compiler write
// bytes into the C++ sources that embed them in the NLS core: names as quoted
// string literals, images as one literal of printable characters and 3-digit
// octal escapes (which g++ compiles in a moment even for a megabyte), 96
// characters a line, so that the output depends on the bytes alone.
#ifndef TOOLS_EMBED_LITERAL_H
#define TOOLS_EMBED_LITERAL_H

#include <cstdio>
#include <string>
#include <vector>

namespace embed {

// text as a C++ string literal (text holds no control characters).
[[nodiscard]] inline std::string quoted(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// bytes as the lines of one string literal, each indented by four spaces, the
// last ended by ";". '?' is escaped too, so no trigraph can form.
[[nodiscard]] inline std::string bytesLiteral(const std::vector<unsigned char> &bytes) {
  std::string out;
  std::string line;
  for (unsigned char b : bytes) {
    if (b >= 0x20 && b <= 0x7E && b != '"' && b != '\\' && b != '?') {
      line += static_cast<char>(b);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", b);
      line += escape;
    }
    if (line.size() >= 96) {
      out += "    \"" + line + "\"\n";
      line.clear();
    }
  }
  out += "    \"" + line + "\";\n";
  return out;
}

} // namespace embed

#endif // TOOLS_EMBED_LITERAL_H
