// cli/cliText.h: text handling of the lxu tool: strict UTF-8 to UTF-16 decoding
// with optional backslash escapes, and UTF-8 output of code points and units.
// Every decoding error names the byte offset, in the original bytes, where the
// offending sequence or escape begins.
#ifndef LXU_CLI_TEXT_H
#define LXU_CLI_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cliMessages.h"

namespace lxucli {

// A UTF-16 string as the library takes it; zero units may occur inside.
using Units = std::vector<std::uint16_t>;

// The most units a string handed to the library can have: its lengths are 32-bit.
inline constexpr std::size_t kMaxStringUnits = 0xFFFFFFFF;

// Why and where decoding stopped.
struct DecodeError {
  std::size_t byteOffset = 0;  // first byte of the bad sequence or escape
  std::string reason;          // plain words, for an error message: the built-in text of
                               // reasonMessage, filled with reasonArgs
  Msg reasonMessage{};         // the reason as a message (250 .. 264), for its translations
  std::vector<std::string> reasonArgs; // its placeholders %1, %2, ...
  bool inEscape = false;       // the fault is a malformed escape, not malformed UTF-8
  bool tooLong = false;        // the units would pass maxUnits; the bytes are well formed so far
};

// Decodes the UTF-8 bytes into UTF-16 units appended to out. Rejects stray
// continuation bytes, bytes 0xC0, 0xC1 and 0xF5..0xFF, overlong forms, encoded
// surrogates, values above U+10FFFF and truncated sequences. With escapes set,
// a backslash starts an escape: \uXXXX (exactly four hex digits, any code unit,
// lone surrogates and zero included), \U{H..} (one to six hex digits, at most
// 10FFFF; a value up to FFFF gives that one unit, a larger one a surrogate
// pair) and \\ (a backslash); any other escape is an error. out never grows past
// maxUnits units: the character or escape that would pass it is an error (tooLong),
// a surrogate pair included, which is never split. Returns true, or false with err
// filled (out then holds what was decoded before the error).
[[nodiscard]] bool decodeText(std::string_view bytes, bool escapes, Units& out, DecodeError& err,
                              std::size_t maxUnits = kMaxStringUnits);

// Appends the UTF-8 form of the code point cp to out; a surrogate code point or
// a value above 0x10FFFF becomes U+FFFD, since UTF-8 cannot carry it.
void appendUtf8(std::string& out, std::uint32_t cp);

// Appends the UTF-8 form of count UTF-16 units: a surrogate pair as its code
// point, a lone surrogate as U+FFFD.
void appendUtf8(std::string& out, const std::uint16_t* units, std::size_t count);

// "U+XXXX": four hex digits at least, upper case.
[[nodiscard]] std::string formatCodePoint(std::uint32_t cp);

// Four upper-case hex digits of one code unit, without prefix.
[[nodiscard]] std::string formatUnit(std::uint16_t unit);

// One character of a UTF-16 string as the tool walks it: a surrogate pair, or
// a single unit (a BMP character or a lone surrogate).
struct CharAt {
  std::uint32_t codePoint = 0;  // scalar value; a lone surrogate's own unit value
  std::uint32_t packed = 0;     // (high << 16) | low for a pair, else the unit
  std::size_t units = 1;        // 1 or 2
  bool loneSurrogate = false;
};

// The character that begins at units[index]; index must be below units.size().
[[nodiscard]] CharAt charAt(const Units& units, std::size_t index);

// The number of characters (pairs count once, lone surrogates once) that begin
// before unit offset; inside a pair the pair is not counted and *insidePair set.
[[nodiscard]] std::size_t characterOffset(const Units& units, std::size_t offset, bool* insidePair);

// Where a search found its match at unit `at` of text: "unit N, character M",
// and a note when the unit is the low half of a pair.
[[nodiscard]] std::string matchPosition(const Units& text, std::size_t at);

// Parses an unsigned decimal 32-bit number (digits only, no sign); false when
// text is empty, has a non-digit or exceeds 0xFFFFFFFF.
[[nodiscard]] bool parseUint32(std::string_view text, std::uint32_t& value);

// Parses a signed decimal 32-bit number: an optional '+' or '-', then one or more
// ASCII digits, nothing else; false when text is anything else or out of range.
[[nodiscard]] bool parseInt32(std::string_view text, std::int32_t& value);

}  // namespace lxucli

#endif  // LXU_CLI_TEXT_H
