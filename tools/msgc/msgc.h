// tools/msgc/msgc.h: the message compiler: reads the readable source of the
// messages of one product, facility and language, and builds its message file
// (layout/messageFile.h), and writes the C++ source that embeds built files in the
// NLS core. The conversions into the file's character set go through the NLS
// core's interface (nls.h), so whoever links this library links one NLS core with
// it. The source syntax is described in data/messages/README.md.
#ifndef MSGC_H
#define MSGC_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace msgc {

// One message of a source.
struct Message {
  std::uint32_t number = 0;     // 0 .. 65535
  std::uint16_t attribute = 0;  // attribute word of the text
  std::u16string text;          // UTF-16
  bool hasSecond = false;       // a secondary text follows
  std::uint16_t secondAttribute = 0;
  std::u16string second;        // UTF-16
  // The source lines of the message and of its secondary text, for the reasons of
  // buildFile; 0 when the message was not read from a source.
  std::uint32_t line = 0;
  std::uint32_t secondLine = 0;
};

// One source file: its header lines and its messages, in ascending numbers.
struct Source {
  std::string product;
  std::string facility;
  std::string language; // the language code the file is named by, e.g. "us"
  std::string charset;  // the character-set name its texts are written in, e.g. "US7ASCII"
  std::vector<Message> messages;
  // The source lines of the header lines, 0 when not read from a source.
  std::uint32_t productLine = 0;
  std::uint32_t facilityLine = 0;
  std::uint32_t languageLine = 0;
  std::uint32_t charsetLine = 0;
};

// Errors of parseSource and buildFile read "N: reason", N being the source line
// the fault is on (a caller puts the file name before it), or just "reason" when
// the fault has no line (a source built in memory, a fault of the whole file).

// Parses the UTF-8 text of a source file into source, its messages sorted by
// number. False, with error, for any fault: invalid UTF-8, a syntax error, a bad
// escape, a header line missing or given twice, a bad product, facility or
// language code, a number or attribute out of range, a number given twice, a
// secondary text that does not follow its message, no messages at all.
[[nodiscard]] bool parseSource(std::string_view text, Source &source, std::string &error);

// Builds the file image of source (the NLS core must be initialisable:
// nlsInitGlobal). The messages may come in any order. False, with error, for
// duplicate numbers, numbers out of range, texts too long for a block
// (layout::message::kMaxTextBytes in the file's set), characters the file's set
// cannot hold (the text must come back unchanged from the set), bad names, an
// unknown set, no messages, a file of too many blocks. The image built passes
// layout::message::checkFile.
[[nodiscard]] bool buildFile(const Source &source, std::vector<unsigned char> &image, std::string &error);

// parseSource then buildFile: the image of the source text.
[[nodiscard]] bool compileSource(std::string_view text, std::vector<unsigned char> &image, std::string &error);

// The file name of source: "<product>-<facility>-<language>.nlm".
[[nodiscard]] std::string fileName(const Source &source);

// One built file, for embeddedSource.
struct BuiltFile {
  std::string fileName;             // e.g. "lxu-cli-us.nlm"
  std::string sourceName;           // the source it was built from, e.g. "lxu-cli-us.txt"
  std::vector<unsigned char> image; // the file image
};

// The C++ source that defines nls::catalogue::kMessageFiles and kMessageFileCount
// (nlsCatalogue.h) for files, in the order given: each image one string literal
// with octal escapes, aligned to 8 bytes. With no files, kMessageFiles holds one
// null element and the count is 0. The text depends on its arguments only.
[[nodiscard]] std::string embeddedSource(const std::vector<BuiltFile> &files);

} // namespace msgc

#endif // MSGC_H
