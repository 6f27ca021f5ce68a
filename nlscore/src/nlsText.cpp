// nlscore/src/nlsText.cpp: converting texts between a character set and UTF-16,
// and between two sets through UTF-16, one character at a time.
// A character that does not fit the destination ends the conversion, so no
// conversion writes part of a character, and none reads past its source length.
//
// Each call reads the set's header once (text::encodingOf, nlsText.h) and runs
// the bulk loop of that encoding: the single-byte sets (toUnicodeTable and the
// UTF-16 -> byte table of layout/charData.h) and the UTF-16 set (units most
// significant byte first). Conversions between two sets that have no bulk loop
// of their own go one character at a time through decodeOne and encodeOne, so a
// multi-byte encoding needs those two cases to convert to and from every other
// set, and a bulk loop only where speed asks for one.
#include <cstring>

#include "nlsInternal.h"
#include "nlsText.h"

namespace nls {
namespace {
using layout::isHighSurrogate;
using layout::isLowSurrogate;
using text::ByteSet;
using text::Encoding;
using text::kMaxCharBytes;
using text::kReplacement;
using text::pairAt;
using text::unitAt;

// ---- Single-byte sets --------------------------------------------------------

[[nodiscard]] std::uint32_t bytesToUtf16(const ByteSet &set, std::uint16_t *dst, std::uint32_t capacity,
                                         const unsigned char *src, std::uint32_t srcBytes) noexcept {
  const std::uint32_t n = srcBytes < capacity ? srcBytes : capacity; // no byte decodes to a surrogate
  for (std::uint32_t i = 0; i < n; ++i) dst[i] = set.decodeByte(src[i]);
  return n;
}

[[nodiscard]] std::uint32_t utf16ToBytes(const ByteSet &set, unsigned char *dst, std::uint32_t capacity,
                                         const std::uint16_t *src, std::uint32_t srcUnits) noexcept {
  const unsigned char *latin1 = set.latin1Leaf();
  std::uint32_t written = 0;
  std::uint32_t i = 0;
  while (i < srcUnits && written < capacity) {
    const std::uint32_t unit = src[i++];
    if (unit < 0x100) {
      dst[written++] = latin1[unit];
      continue;
    }
    // A pair is one character the set cannot represent: one substitute.
    if (isHighSurrogate(unit) && i < srcUnits && isLowSurrogate(src[i])) ++i;
    dst[written++] = set.encodeUnit(unit);
  }
  return written;
}

[[nodiscard]] std::uint32_t bytesToBytes(const ByteSet &to, unsigned char *dst, std::uint32_t capacity,
                                         const ByteSet &from, const unsigned char *src,
                                         std::uint32_t srcBytes) noexcept {
  const std::uint32_t n = srcBytes < capacity ? srcBytes : capacity;
  for (std::uint32_t i = 0; i < n; ++i) dst[i] = to.encodeUnit(from.decodeByte(src[i]));
  return n;
}

// ---- UTF-16, most significant byte first -------------------------------------------
[[nodiscard]] std::uint32_t utf16BeToUtf16(std::uint16_t *dst, std::uint32_t capacity, const unsigned char *src,
                                           std::uint32_t srcBytes) noexcept {
  std::uint32_t written = 0;
  std::uint32_t i = 0;
  while (srcBytes - i >= 2 && written < capacity) {
    const std::uint32_t unit = unitAt(src + i);
    if (isHighSurrogate(unit) && pairAt(src + i, srcBytes - i)) {
      if (capacity - written < 2) return written; // the pair does not fit whole
      dst[written++] = static_cast<std::uint16_t>(unit);
      dst[written++] = static_cast<std::uint16_t>(unitAt(src + i + 2));
      i += 4;
      continue;
    }
    dst[written++] = static_cast<std::uint16_t>(unit); // lone surrogates too
    i += 2;
  }
  if (srcBytes - i == 1 && written < capacity) dst[written++] = kReplacement; // an odd last byte
  return written;
}

[[nodiscard]] std::uint32_t utf16ToUtf16Be(unsigned char *dst, std::uint32_t capacity, const std::uint16_t *src,
                                           std::uint32_t srcUnits) noexcept {
  std::uint32_t written = 0;
  std::uint32_t i = 0;
  while (i < srcUnits && capacity - written >= 2) {
    const std::uint32_t unit = src[i];
    if (isHighSurrogate(unit) && i + 1 < srcUnits && isLowSurrogate(src[i + 1])) {
      if (capacity - written < 4) break; // the pair does not fit whole
      dst[written++] = static_cast<unsigned char>(unit >> 8);
      dst[written++] = static_cast<unsigned char>(unit);
      ++i;
    }
    dst[written++] = static_cast<unsigned char>(src[i] >> 8);
    dst[written++] = static_cast<unsigned char>(src[i]);
    ++i;
  }
  return written;
}

// ---- One character, for conversions between two sets ------------------------------

// A character as UTF-16: one unit, or a surrogate pair.
struct Character {
  std::uint32_t bytes = 0; // source bytes it took
  std::uint32_t unitCount = 0;
  std::uint16_t units[2] = {};
};

// Decodes the character at the start of text (available > 0 readable bytes).
[[nodiscard]] Character decodeOne(Encoding encoding, const unsigned char *charset, const unsigned char *text,
                                  std::uint32_t available) noexcept {
  Character c;
  switch (encoding) {
  case Encoding::SingleByte:
    c.bytes = 1;
    c.unitCount = 1;
    c.units[0] = ByteSet(charset).decodeByte(text[0]);
    break;
  case Encoding::Utf16Be:
    if (available < 2) {
      c = {1, 1, {kReplacement, 0}};
    } else if (pairAt(text, available)) {
      c = {4, 2, {static_cast<std::uint16_t>(unitAt(text)), static_cast<std::uint16_t>(unitAt(text + 2))}};
    } else {
      c = {2, 1, {static_cast<std::uint16_t>(unitAt(text)), 0}};
    }
    break;
  case Encoding::None:
    break;
  }
  return c;
}

// Encodes c into out (kMaxCharBytes); returns the bytes it takes.
[[nodiscard]] std::uint32_t encodeOne(Encoding encoding, const unsigned char *charset, const Character &c,
                                      unsigned char *out) noexcept {
  switch (encoding) {
  case Encoding::SingleByte:
    out[0] = ByteSet(charset).encodeUnit(c.units[0]);
    return 1;
  case Encoding::Utf16Be:
    for (std::uint32_t k = 0; k < c.unitCount; ++k) {
      out[2 * k] = static_cast<unsigned char>(c.units[k] >> 8);
      out[2 * k + 1] = static_cast<unsigned char>(c.units[k]);
    }
    return 2 * c.unitCount;
  case Encoding::None:
    break;
  }
  return 0;
}

[[nodiscard]] std::uint32_t convertByCharacter(unsigned char *dst, Encoding to, const unsigned char *dstCharset,
                                               std::uint32_t capacity, const unsigned char *src, Encoding from,
                                               const unsigned char *srcCharset, std::uint32_t srcBytes) noexcept {
  std::uint32_t written = 0;
  std::uint32_t i = 0;
  unsigned char out[kMaxCharBytes];
  while (i < srcBytes) {
    const Character c = decodeOne(from, srcCharset, src + i, srcBytes - i);
    const std::uint32_t n = encodeOne(to, dstCharset, c, out);
    if (c.bytes == 0 || n == 0 || capacity - written < n) break;
    std::memcpy(dst + written, out, n);
    written += n;
    i += c.bytes;
  }
  return written;
}

} // namespace

} // namespace nls

extern "C" {

NLS_API uint32_t nlsTextToUtf16(uint16_t *dst, uint32_t capacity, const unsigned char *src,
                                const unsigned char *charset, uint32_t srcBytes, uint32_t, nlsEnv *) {
  if (dst == nullptr || src == nullptr || charset == nullptr) return 0;
  switch (nls::text::encodingOf(charset)) {
  case nls::text::Encoding::SingleByte:
    return nls::bytesToUtf16(nls::text::ByteSet(charset), dst, capacity, src, srcBytes);
  case nls::text::Encoding::Utf16Be:
    return nls::utf16BeToUtf16(dst, capacity, src, srcBytes);
  case nls::text::Encoding::None:
    break;
  }
  return 0;
}

NLS_API uint32_t nlsUtf16ToText(unsigned char *dst, const unsigned char *charset, uint32_t capacity,
                                const uint16_t *src, uint32_t srcUnits, uint32_t, nlsEnv *) {
  if (dst == nullptr || src == nullptr || charset == nullptr) return 0;
  switch (nls::text::encodingOf(charset)) {
  case nls::text::Encoding::SingleByte:
    return nls::utf16ToBytes(nls::text::ByteSet(charset), dst, capacity, src, srcUnits);
  case nls::text::Encoding::Utf16Be:
    return nls::utf16ToUtf16Be(dst, capacity, src, srcUnits);
  case nls::text::Encoding::None:
    break;
  }
  return 0;
}

NLS_API uint32_t nlsConvertText(unsigned char *dst, const unsigned char *dstCharset, uint32_t capacity,
                                const unsigned char *src, const unsigned char *srcCharset, uint32_t srcBytes,
                                nlsEnv *) {
  if (dst == nullptr || dstCharset == nullptr || src == nullptr || srcCharset == nullptr) return 0;
  const nls::text::Encoding to = nls::text::encodingOf(dstCharset);
  const nls::text::Encoding from = nls::text::encodingOf(srcCharset);
  if (to == nls::text::Encoding::None || from == nls::text::Encoding::None) return 0;
  if (to == nls::text::Encoding::SingleByte && from == nls::text::Encoding::SingleByte)
    return nls::bytesToBytes(nls::text::ByteSet(dstCharset), dst, capacity, nls::text::ByteSet(srcCharset), src, srcBytes);
  return nls::convertByCharacter(dst, to, dstCharset, capacity, src, from, srcCharset, srcBytes);
}

NLS_API uint32_t nlsTextLen(const void *text) {
  if (text == nullptr) return 0;
  const auto *bytes = static_cast<const unsigned char *>(text);
  std::uint32_t n = 0;
  while ((bytes[n] | bytes[n + 1]) != 0) n += 2;
  return n;
}

} // extern "C"
