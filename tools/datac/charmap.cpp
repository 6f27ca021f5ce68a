// tools/datac/charmap.cpp: reading a character map in the format of the C
// library's locale sources (/usr/share/i18n/charmaps), plain or gzip-compressed:
// the lines between CHARMAP and END CHARMAP, each "<UXXXX> /xHH... name" or a
// range "<UXXXX>..<UYYYY> /xHH... name" whose codes count up in their last byte.
// The header's <escape_char> and <comment_char> are honoured. A code line behind
// "%IRREVERSIBLE%" (the comment character, as the C library's maps write it) is
// a code that decodes to its character but does not encode it; one behind
// "%ENCODE-ONLY%" is the other way round, a one-way encoding: the character
// encodes to the code, which decodes to another character or to none (the
// generated map of IBM939 writes them, where iconv's encoder is not the inverse
// of its decoder). To readers of the C library's format both are comments.
#include <zlib.h>

#include <sstream>

#include "datac.h"

namespace datac {
namespace {

std::string readCompressedOrPlain(const std::filesystem::path &path) {
  gzFile in = gzopen(path.string().c_str(), "rb"); // reads a plain file unchanged
  if (in == nullptr) fail(path.string() + ": cannot be read");
  std::string text;
  char buffer[65536];
  int got = 0;
  while ((got = gzread(in, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  const bool failed = got < 0;
  gzclose(in);
  if (failed) fail(path.string() + ": cannot be decompressed");
  return text;
}

std::uint32_t hexValue(const std::string &digits, const std::string &at) {
  std::uint32_t v = 0;
  if (digits.empty() || digits.size() > 8) fail(at + "bad hexadecimal number '" + digits + "'");
  for (char c : digits) {
    const int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (d < 0) fail(at + "bad hexadecimal number '" + digits + "'");
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  return v;
}

// "<UXXXX>" at text[pos]; advances pos past it.
std::uint32_t symbol(const std::string &text, std::size_t &pos, const std::string &at) {
  if (text.compare(pos, 2, "<U") != 0) fail(at + "expected <UXXXX>");
  const std::size_t close = text.find('>', pos);
  if (close == std::string::npos) fail(at + "unterminated <U...>");
  const std::uint32_t cp = hexValue(text.substr(pos + 2, close - pos - 2), at);
  if (cp > 0x10FFFF || layout::isSurrogate(cp)) fail(at + "code point out of range");
  pos = close + 1;
  return cp;
}

} // namespace

std::vector<CharmapCode> readCharmap(const std::filesystem::path &dataDir, const std::string &file) {
  const std::string text = readCompressedOrPlain(dataDir / file);
  std::istringstream lines(text);
  std::string line;
  char escape = '\\', comment = '#';
  bool inMap = false;
  unsigned number = 0;
  std::vector<CharmapCode> codes;
  while (std::getline(lines, line)) {
    ++number;
    const std::string at = file + ":" + std::to_string(number) + ": ";
    if (!inMap) {
      std::istringstream words(line);
      std::string key, value;
      words >> key >> value;
      if (key == "<escape_char>" && value.size() == 1) escape = value[0];
      if (key == "<comment_char>" && value.size() == 1) comment = value[0];
      if (key == "CHARMAP") inMap = true;
      continue;
    }
    bool decodeOnly = false, encodeOnly = false;
    const std::string irreversible = std::string(1, comment) + "IRREVERSIBLE" + comment;
    const std::string oneWay = std::string(1, comment) + "ENCODE-ONLY" + comment;
    if (line.rfind(irreversible + "<U", 0) == 0) {
      line.erase(0, irreversible.size());
      decodeOnly = true;
    } else if (line.rfind(oneWay + "<U", 0) == 0) {
      line.erase(0, oneWay.size());
      encodeOnly = true;
    }
    if (line.empty() || line[0] == comment) continue;
    if (line.rfind("END CHARMAP", 0) == 0) return codes;
    std::size_t pos = 0;
    const std::uint32_t first = symbol(line, pos, at);
    std::uint32_t last = first;
    if (line.compare(pos, 2, "..") == 0) {
      pos += 2;
      last = symbol(line, pos, at);
      if (last < first) fail(at + "empty range");
    }
    if (line.compare(pos, 2, "<U") == 0)
      fail(at + "a code that reads as more than one code point");
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    std::uint32_t bytes = 0, length = 0;
    while (pos + 4 <= line.size() && line[pos] == escape && line[pos + 1] == 'x') {
      if (++length > 4) fail(at + "a code longer than four bytes");
      bytes = bytes << 8 | hexValue(line.substr(pos + 2, 2), at);
      pos += 4;
    }
    if (length == 0) fail(at + "no byte code");
    for (std::uint32_t cp = first; cp <= last; ++cp) {
      const std::uint32_t step = cp - first;
      if ((bytes & 0xFF) + step > 0xFF) fail(at + "a range that carries out of its last byte");
      if (layout::isSurrogate(cp)) fail(at + "a range over the surrogates");
      codes.push_back({bytes + step, static_cast<std::uint8_t>(length), cp, decodeOnly, encodeOnly});
    }
  }
  fail(file + ": no END CHARMAP");
}

} // namespace datac
