// nlscore/src/nlsText.h: what the core's own files need of a character set's
// text beyond the exported conversions: the length of one character and of a
// terminator, and whether a text is made of characters the set maps. The
// encoding of a set and the readers of its tables live here once, for these
// helpers and for the conversions of nlsText.cpp alike.
#ifndef NLS_TEXT_H
#define NLS_TEXT_H

#include <cstdint>

#include "layout/charDataReader.h"
#include "layout/unicode.h"

namespace nls {

namespace text {
namespace cd = layout::chardata;

// The encodings the conversions handle. A multi-byte encoding joins by adding a
// value here, its case in encodingOf (by charsetId, or by charsetFlags for UTF-32)
// and its cases in characterBytes, wellFormedText and nlsText.cpp's decodeOne
// and encodeOne.
enum class Encoding : std::uint8_t {
  None,       // no converter for this set: its texts convert to nothing
  SingleByte, // one byte per character, through the set's two tables
  Utf16Be,    // UTF-16 units, most significant byte first
};

// The encoding of a character-set object, from the header fields the character
// encoding bridge of lxu also reads: the UTF-16 flag first, then a width of one
// byte without shift bytes.
[[nodiscard]] inline Encoding encodingOf(const unsigned char *charset) noexcept {
  const std::uint32_t flags = layout::load(charset, cd::kCharsetFlags);
  if ((flags & cd::kFlagUtf16BigEndian) != 0) return Encoding::Utf16Be;
  if (layout::load(charset, cd::kMaxCharWidth) == 1 && (flags & cd::kFlagShiftSensitive) == 0)
    return Encoding::SingleByte;
  return Encoding::None;
}

// The largest number of bytes one character takes in any encoding above.
inline constexpr std::uint32_t kMaxCharBytes = 4;
// U+FFFD, what bytes that do not decode read as.
inline constexpr std::uint16_t kReplacement = 0xFFFD;

// The two tables of a single-byte set. A unit the set does not map has the
// set's substitute byte in the UTF-16 -> byte table; since the data compiler
// maps no byte to a surrogate code unit, every surrogate has it too, and
// encodeUnit of a pair's high surrogate gives the one substitute of the pair.
class ByteSet {
public:
  explicit ByteSet(const unsigned char *charset) noexcept
      : object_(charset), fromUnicode_(cd::table(charset, cd::kFromUnicodeOffset)) {}

  [[nodiscard]] std::uint16_t decodeByte(unsigned char byte) const noexcept {
    return layout::load(object_, cd::kToUnicodeTable, byte);
  }

  [[nodiscard]] unsigned char encodeUnit(std::uint32_t unit) const noexcept {
    const auto leaf = layout::load<std::uint32_t>(fromUnicode_, (unit >> 8) * cd::kNodeBytes + cd::kNodeOffset);
    return fromUnicode_[leaf + (unit & 0xFF)];
  }

  // The leaf of the units below 0x100, the ones item texts are mostly made of.
  [[nodiscard]] const unsigned char *latin1Leaf() const noexcept {
    return fromUnicode_ + layout::load<std::uint32_t>(fromUnicode_, cd::kNodeOffset);
  }

  // Whether byte is one the set maps: an unmapped byte reads as U+FFFD, and a
  // byte the set maps to U+FFFD is the one U+FFFD encodes back to.
  [[nodiscard]] bool maps(unsigned char byte) const noexcept {
    return decodeByte(byte) != kReplacement || encodeUnit(kReplacement) == byte;
  }

private:
  const unsigned char *object_;
  const unsigned char *fromUnicode_;
};

// The UTF-16 unit at bytes of a text of the UTF-16 set.
[[nodiscard]] inline std::uint32_t unitAt(const unsigned char *bytes) noexcept {
  return static_cast<std::uint32_t>(bytes[0]) << 8 | bytes[1];
}

// Whether the bytes at text, of which available are readable, begin with a pair.
[[nodiscard]] inline bool pairAt(const unsigned char *text, std::uint32_t available) noexcept {
  return available >= 4 && layout::isHighSurrogate(unitAt(text)) && layout::isLowSurrogate(unitAt(text + 2));
}

} // namespace text

// The bytes of the whole character at the start of text, at most available
// bytes, in charset: 1 in a single-byte set; 2, or 4 for a surrogate pair, in
// the UTF-16 set. available is what is left of the text: a high surrogate whose
// low surrogate does not lie within it is a lone surrogate, a character of 2
// bytes, as the conversions read it. 0 when available holds no whole character
// (an empty text, an odd last byte of a UTF-16 text), for a null charset or
// text, and for a set without a converter.
[[nodiscard]] inline std::uint32_t characterBytes(const unsigned char *charset, const unsigned char *text,
                                                  std::uint32_t available) noexcept {
  if (charset == nullptr || text == nullptr) return 0;
  switch (text::encodingOf(charset)) {
  case text::Encoding::SingleByte:
    return available >= 1 ? 1 : 0;
  case text::Encoding::Utf16Be:
    if (available < 2) return 0;
    return text::pairAt(text, available) ? 4 : 2;
  case text::Encoding::None:
    break;
  }
  return 0;
}

// The bytes of the terminator of a text in charset: 2 for UTF-16, else 1
// (also for a null charset).
[[nodiscard]] inline std::uint32_t terminatorBytes(const unsigned char *charset) noexcept {
  return charset != nullptr && text::encodingOf(charset) == text::Encoding::Utf16Be ? 2 : 1;
}

// True when the bytes bytes of text are whole characters that charset maps
// (none reads as U+FFFD unless the set maps it to U+FFFD, no unit is cut). In the
// UTF-16 set that is any even length, lone surrogates included, since they pass
// through the conversions unchanged. An empty text is well formed; a null
// charset, a null text of some bytes and a set without a converter are not.
[[nodiscard]] inline bool wellFormedText(const unsigned char *charset, const unsigned char *text,
                                         std::uint32_t bytes) noexcept {
  if (charset == nullptr) return false;
  if (bytes == 0) return true;
  if (text == nullptr) return false;
  switch (text::encodingOf(charset)) {
  case text::Encoding::SingleByte: {
    const text::ByteSet set(charset);
    for (std::uint32_t i = 0; i < bytes; ++i)
      if (!set.maps(text[i])) return false;
    return true;
  }
  case text::Encoding::Utf16Be:
    return bytes % 2 == 0;
  case text::Encoding::None:
    break;
  }
  return false;
}

} // namespace nls

#endif // NLS_TEXT_H
