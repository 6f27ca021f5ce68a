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
#include "nls.h"
#include "nlsConverter.h"

namespace nls {

namespace text {
namespace cd = layout::chardata;

// The encodings the conversions handle. Sets that are neither single-byte nor
// UTF-16 most significant byte first go through their converter family
// (the dispatch of nls.h): UTF-8 with a bulk loop of its own, the other Unicode forms one
// character at a time through their decoder for every length, the table-driven
// multi-byte sets and GB18030 likewise but with a character of one byte read from
// the set's tables (as the one-character bridge reads it), and the
// shift-sensitive sets with the shift state of one string.
enum class Encoding : std::uint8_t {
  None,       // no converter for this set: its texts convert to nothing
  SingleByte, // one byte per character, through the set's two tables
  Utf16Be,    // UTF-16 units, most significant byte first
  Utf8,       // UTF-8 (873)
  Unicode,    // another Unicode form: 871, 872, UTF-16LE, UTF-32
  MultiByte,  // GB18030 and the table-driven multi-byte sets
  Shifted,    // a shift-sensitive set: SO/SI switch between single and double bytes
};

// The encoding of a character-set object, from the header fields the character
// encoding bridge of lxu also reads: the UTF-16 flag first, then a width of one
// byte without shift bytes, then the converter family.
[[nodiscard]] inline Encoding encodingOf(const unsigned char *charset) noexcept {
  const std::uint32_t flags = layout::load(charset, cd::kCharsetFlags);
  if ((flags & cd::kFlagUtf16BigEndian) != 0) return Encoding::Utf16Be;
  const bool shifted = (flags & cd::kFlagShiftSensitive) != 0;
  if (layout::load(charset, cd::kMaxCharWidth) == 1 && !shifted) return Encoding::SingleByte;
  if (shifted) return Encoding::Shifted;
  switch (layout::load(charset, cd::kCharsetId)) {
  case 873: return Encoding::Utf8;
  case 871:
  case 872:
  case NLS_CHARSET_UTF16LE: return Encoding::Unicode;
  default: break;
  }
  return (flags & cd::kFlagFourByteUnicode) != 0 ? Encoding::Unicode : Encoding::MultiByte;
}

// The largest number of bytes one character takes in any encoding above, shift
// bytes included: the converters' output buffer.
inline constexpr std::uint32_t kMaxCharBytes = 20;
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

  // The byte -> UTF-16 table: 256 units in host order.
  [[nodiscard]] const unsigned char *toUnicodeTable() const noexcept { return object_ + cd::kToUnicodeTable.at; }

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

// The bytes of a code unit of charset's encoding: 2 for UTF-16 in either byte
// order, 4 for UTF-32, else 1.
[[nodiscard]] inline std::uint32_t unitBytes(const unsigned char *charset) noexcept {
  switch (encodingOf(charset)) {
  case Encoding::Utf16Be: return 2;
  case Encoding::Unicode:
    if (layout::load(charset, cd::kCharsetId) == NLS_CHARSET_UTF16LE) return 2;
    return (layout::load(charset, cd::kCharsetFlags) & cd::kFlagFourByteUnicode) != 0 ? 4 : 1;
  default: return 1;
  }
}

// A character as UTF-16: one unit, or a surrogate pair; no unit for a shift
// byte, which only changes the state of the text.
struct Character {
  std::uint32_t bytes = 0; // source bytes it took
  std::uint32_t unitCount = 0;
  std::uint16_t units[2] = {};
};

// The UTF-16 units of a converter's result (a unit or a packed pair).
[[nodiscard]] inline Character characterOf(std::uint32_t value, std::uint32_t bytes) noexcept {
  if (value > 0xFFFF && layout::isHighSurrogate(value >> 16) && layout::isLowSurrogate(value & 0xFFFF))
    return {bytes, 2, {static_cast<std::uint16_t>(value >> 16), static_cast<std::uint16_t>(value)}};
  return {bytes, 1, {static_cast<std::uint16_t>(value), 0}};
}

// Reads the characters of one text of a set in order, keeping the shift state of
// a shift-sensitive set from one character to the next (it starts single-byte).
class Reader {
public:
  // The length of a character: nlsCharacterLength's, or the same answer taken
  // straight from the family's length function (the core's own conversions).
  using Length = std::uint32_t (*)(const unsigned char *, const unsigned char *, std::uint32_t);

  explicit Reader(const unsigned char *charset, Length length = nlsCharacterLength) noexcept
      : charset_(charset), encoding_(encodingOf(charset)), codec_(converterOf(charset)), length_(length) {
    if (encoding_ == Encoding::Shifted) {
      shiftIn_ = layout::load(charset, cd::kShiftInByte);
      shiftOut_ = layout::load(charset, cd::kShiftOutByte);
      width_ = layout::load(charset, cd::kMaxCharWidth);
    }
  }

  [[nodiscard]] Encoding encoding() const noexcept { return encoding_; }

  // The character at text (available > 0 readable bytes): at least one byte for
  // every encoding but None, which reads nothing.
  [[nodiscard]] Character next(const unsigned char *text, std::uint32_t available) noexcept {
    switch (encoding_) {
    case Encoding::SingleByte:
      return {1, 1, {layout::load(charset_, cd::kToUnicodeTable, text[0]), 0}};
    case Encoding::Utf16Be:
      if (available < 2) return {1, 1, {kReplacement, 0}};
      if (pairAt(text, available))
        return {4, 2, {static_cast<std::uint16_t>(unitAt(text)), static_cast<std::uint16_t>(unitAt(text + 2))}};
      return {2, 1, {static_cast<std::uint16_t>(unitAt(text)), 0}};
    case Encoding::Utf8:
    case Encoding::Unicode: {
      const std::uint32_t n = length_(charset_, text, available);
      return characterOf(codec_.decode(charset_, text, n), n);
    }
    case Encoding::MultiByte: {
      // A byte the lead-byte table calls a character of its own is one whatever
      // follows, so it needs no length function.
      if ((layout::load(charset_, cd::kLeadByteTable, text[0]) & 3) == 0)
        return {1, 1, {layout::load(charset_, cd::kToUnicodeTable, text[0]), 0}};
      const std::uint32_t n = length_(charset_, text, available);
      if (n == 1) return {1, 1, {kReplacement, 0}}; // a lead byte nothing continues
      return characterOf(codec_.decode(charset_, text, n), n);
    }
    case Encoding::Shifted:
      return shifted(text, available);
    case Encoding::None:
      break;
    }
    return {};
  }

private:
  [[nodiscard]] bool isShift(unsigned char byte) const noexcept {
    return byte != 0 && (byte == shiftIn_ || byte == shiftOut_);
  }

  // A shift byte switches the mode and reads as nothing; in double-byte mode a
  // character stops early at a zero byte or a shift byte (U+FFFD for the bytes
  // before it), as the one-character bridge reads it.
  [[nodiscard]] Character shifted(const unsigned char *text, std::uint32_t available) noexcept {
    if (isShift(text[0])) {
      doubleByte_ = text[0] == shiftOut_;
      return {1, 0, {}};
    }
    if (!doubleByte_) return {1, 1, {layout::load(charset_, cd::kToUnicodeTable, text[0]), 0}};
    std::uint32_t n = 0;
    while (n < width_ && n < available && text[n] != 0 && !isShift(text[n])) ++n;
    if (n == 0) return {1, 1, {kReplacement, 0}}; // a zero byte in double-byte mode
    if (n < width_) return {n, 1, {kReplacement, 0}};
    return characterOf(codec_.decode(charset_, text, n), n);
  }

  const unsigned char *charset_;
  Encoding encoding_;
  Converter codec_;
  Length length_;
  unsigned char shiftIn_ = 0;
  unsigned char shiftOut_ = 0;
  std::uint32_t width_ = 2;
  bool doubleByte_ = false;
};

// Writes characters of one text of a set in order. In a shift-sensitive set an
// SO goes before a run of double-byte characters and an SI after it; finish()
// writes the SI of a text that ends in double-byte mode, and every character is
// only written when the closing SI still fits after it.
class Writer {
public:
  explicit Writer(const unsigned char *charset) noexcept
      : charset_(charset), encoding_(encodingOf(charset)), codec_(converterOf(charset)) {
    if (encoding_ == Encoding::Shifted) {
      shiftIn_ = layout::load(charset, cd::kShiftInByte);
      shiftOut_ = layout::load(charset, cd::kShiftOutByte);
    }
  }

  [[nodiscard]] Encoding encoding() const noexcept { return encoding_; }

  // Writes c into dst if its bytes fit in room; returns the bytes written, 0
  // when they do not fit (or the set has no converter).
  [[nodiscard]] std::uint32_t put(const Character &c, unsigned char *dst, std::uint32_t room) noexcept {
    if (c.unitCount == 0) return 0;
    unsigned char out[kMaxCharBytes];
    std::uint32_t n = 0;
    const std::uint32_t value = c.unitCount == 2 ? static_cast<std::uint32_t>(c.units[0]) << 16 | c.units[1] : c.units[0];
    switch (encoding_) {
    case Encoding::SingleByte:
      n = 1;
      out[0] = encodeUnit(c.units[0]);
      break;
    case Encoding::Utf16Be:
      for (std::uint32_t k = 0; k < c.unitCount; ++k) {
        out[2 * k] = static_cast<unsigned char>(c.units[k] >> 8);
        out[2 * k + 1] = static_cast<unsigned char>(c.units[k]);
      }
      n = 2 * c.unitCount;
      break;
    case Encoding::Utf8:
    case Encoding::Unicode:
    case Encoding::MultiByte:
      n = codec_.encode(charset_, out, value, 0, nullptr) & 0xFFFF;
      break;
    case Encoding::Shifted:
      return putShifted(value, dst, room);
    case Encoding::None:
      return 0;
    }
    if (n == 0 || n > kMaxCharBytes || n > room) return 0;
    for (std::uint32_t k = 0; k < n; ++k) dst[k] = out[k];
    return n;
  }

  // The SI a text left in double-byte mode ends with (room was kept for it).
  [[nodiscard]] std::uint32_t finish(unsigned char *dst) noexcept {
    if (!doubleByte_) return 0;
    dst[0] = shiftIn_;
    doubleByte_ = false;
    return 1;
  }

private:
  [[nodiscard]] unsigned char encodeUnit(std::uint32_t unit) const noexcept {
    const unsigned char *fromUnicode = cd::table(charset_, cd::kFromUnicodeOffset);
    const auto leaf = layout::load<std::uint32_t>(fromUnicode, (unit >> 8) * cd::kNodeBytes + cd::kNodeOffset);
    return fromUnicode[leaf + (unit & 0xFF)];
  }

  [[nodiscard]] std::uint32_t putShifted(std::uint32_t value, unsigned char *dst, std::uint32_t room) noexcept {
    unsigned char out[kMaxCharBytes];
    const std::uint32_t n = codec_.encode(charset_, out, value, 0, nullptr) & 0xFFFF;
    if (n == 0 || n > kMaxCharBytes - 1) return 0;
    const bool doubleByte = n > 1;
    const std::uint32_t shift = doubleByte != doubleByte_ ? 1 : 0;
    const std::uint32_t closing = doubleByte ? 1 : 0;
    if (shift + n + closing > room) return 0;
    std::uint32_t w = 0;
    if (shift != 0) dst[w++] = doubleByte ? shiftOut_ : shiftIn_;
    for (std::uint32_t k = 0; k < n; ++k) dst[w++] = out[k];
    doubleByte_ = doubleByte;
    return w;
  }

  const unsigned char *charset_;
  Encoding encoding_;
  Converter codec_;
  unsigned char shiftIn_ = 0;
  unsigned char shiftOut_ = 0;
  bool doubleByte_ = false;
};

} // namespace text

// The bytes of the whole character at the start of text, at most available
// bytes, in charset: 1 in a single-byte set; 2, or 4 for a surrogate pair, in
// the UTF-16 set (a high surrogate whose low surrogate does not lie within
// available is a lone surrogate, a character of 2 bytes, as the conversions read
// it); in the other sets what nlsCharacterLength gives (a maximal ill-formed
// subpart counts as one character). In a shift-sensitive set it is the bytes
// the one-character bridge takes: the shift bytes before a character, the last
// of them choosing its mode, and the character. 0 when available holds no whole
// character (an empty text, an odd last byte of a UTF-16 text, a cut UTF-32
// value), for a null charset or text, and for a set without a converter.
[[nodiscard]] inline std::uint32_t characterBytes(const unsigned char *charset, const unsigned char *text,
                                                  std::uint32_t available) noexcept {
  if (charset == nullptr || text == nullptr || available == 0) return 0;
  const text::Encoding encoding = text::encodingOf(charset);
  switch (encoding) {
  case text::Encoding::SingleByte:
    return 1;
  case text::Encoding::Utf16Be:
    if (available < 2) return 0;
    return text::pairAt(text, available) ? 4 : 2;
  case text::Encoding::Shifted: {
    // As the one-character bridge reads it: the shift bytes before the character,
    // the last of them choosing its mode.
    const unsigned char shiftIn = layout::load(charset, text::cd::kShiftInByte);
    const unsigned char shiftOut = layout::load(charset, text::cd::kShiftOutByte);
    std::uint32_t i = 0;
    bool doubleByte = false;
    while (i < available && text[i] != 0 && (text[i] == shiftIn || text[i] == shiftOut))
      doubleByte = text[i++] == shiftOut;
    if (i == available) return i;
    if (!doubleByte) return i + 1;
    const std::uint32_t width = layout::load(charset, text::cd::kMaxCharWidth);
    std::uint32_t n = 0;
    while (n < width && i + n < available && text[i + n] != 0 && text[i + n] != shiftIn && text[i + n] != shiftOut)
      ++n;
    return i + (n == 0 ? 1 : n);
  }
  case text::Encoding::Utf8:
  case text::Encoding::Unicode:
  case text::Encoding::MultiByte: {
    const std::uint32_t n = nlsCharacterLength(charset, text, available);
    const std::uint32_t unit = text::unitBytes(charset);
    return n < unit ? 0 : n;
  }
  case text::Encoding::None:
    break;
  }
  return 0;
}

// The bytes of the terminator of a text in charset: 2 for UTF-16 in either byte
// order, 4 for UTF-32, else 1 (also for a null charset).
[[nodiscard]] inline std::uint32_t terminatorBytes(const unsigned char *charset) noexcept {
  if (charset == nullptr) return 1;
  const text::Encoding encoding = text::encodingOf(charset);
  if (encoding == text::Encoding::Utf16Be) return 2;
  return text::unitBytes(charset);
}

// True when the bytes bytes of text are whole characters that charset maps
// (none reads as U+FFFD unless its bytes are the set's own U+FFFD, no character
// is cut). In the UTF-16 sets lone surrogates count, since they pass through the
// conversions unchanged, and so do the surrogate sequences of 871 that stand
// alone; shift bytes count in a shift-sensitive set. An empty text is well
// formed; a null charset, a null text of some bytes and a set without a
// converter are not.
[[nodiscard]] inline bool wellFormedText(const unsigned char *charset, const unsigned char *text,
                                         std::uint32_t bytes) noexcept {
  if (charset == nullptr) return false;
  if (bytes == 0) return true;
  if (text == nullptr) return false;
  text::Reader reader(charset);
  switch (reader.encoding()) {
  case text::Encoding::SingleByte: {
    const text::ByteSet set(charset);
    for (std::uint32_t i = 0; i < bytes; ++i)
      if (!set.maps(text[i])) return false;
    return true;
  }
  case text::Encoding::Utf16Be:
    return bytes % 2 == 0;
  case text::Encoding::None:
    return false;
  default:
    break;
  }
  // A U+FFFD read is well formed only when its bytes are what U+FFFD encodes to
  // (for a shift-sensitive set, in the mode the text is in).
  const text::Character replacement{0, 1, {text::kReplacement, 0}};
  std::uint32_t i = 0;
  while (i < bytes) {
    const text::Character c = reader.next(text + i, bytes - i);
    if (c.bytes == 0 || c.bytes > bytes - i) return false;
    if (c.unitCount == 1 && c.units[0] == text::kReplacement) {
      unsigned char own[text::kMaxCharBytes];
      text::Writer fresh(charset);
      const std::uint32_t n = fresh.put(replacement, own, text::kMaxCharBytes);
      // Compare the character's own bytes, without a shift byte put before them.
      const std::uint32_t skip = reader.encoding() == text::Encoding::Shifted && n > c.bytes ? n - c.bytes : 0;
      if (n - skip != c.bytes) return false;
      for (std::uint32_t k = 0; k < c.bytes; ++k)
        if (own[skip + k] != text[i + k]) return false;
    }
    i += c.bytes;
  }
  return true;
}

} // namespace nls

#endif // NLS_TEXT_H
