// tools/msgc/msgc.h: the message compiler: reads the readable source of the
// messages of one product, facility and language, and builds its message file.
// The conversions into the file's character set go through the NLS core's
// interface (nls.h), so whoever links this library links one NLS core with it.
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
};

// One source file: its header lines and its messages, in ascending numbers.
struct Source {
  std::string product;
  std::string facility;
  std::string language; // the language code the file is named by, e.g. "us"
  std::string charset;  // the character-set name its texts are written in, e.g. "US7ASCII"
  std::vector<Message> messages;
};

// Parses the UTF-8 text of a source file. False, with error ("line N: ..."),
// for any fault.
[[nodiscard]] bool parseSource(std::string_view text, Source &source, std::string &error);

// Builds the file image of source (the NLS core must be initialisable: nlsInitGlobal).
// False, with error, for duplicate numbers, texts too long for a block, characters
// the file's set cannot hold, bad names, an unknown set.
[[nodiscard]] bool buildFile(const Source &source, std::vector<unsigned char> &image, std::string &error);

// The file name of source: "<product>-<facility>-<language>.nlm".
[[nodiscard]] std::string fileName(const Source &source);

} // namespace msgc

#endif // MSGC_H
