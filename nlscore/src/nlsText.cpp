// nlscore/src/nlsText.cpp: converting texts between a character set and UTF-16,
// and between two sets through UTF-16, one character at a time.
// A character that does not fit the destination ends the conversion, so no
// conversion writes part of a character, and none reads past its source length.
//
// Each call reads the set's header once (text::encodingOf, nlsText.h) and runs
// the bulk loop of that encoding: the single-byte sets (toUnicodeTable and the
// UTF-16 -> byte table of layout/charData.h), the UTF-16 set (units most
// significant byte first) and UTF-8 (873: ASCII runs eight bytes at a time, two-
// and three-byte characters decoded in place), the table-driven multi-byte sets
// and GB18030 (their common codes read from layout/multiByteReader.h's tables in
// place, the rest through their converters) and the other Unicode forms (their
// converters called in one loop). Shift-sensitive sets, and conversions between
// two sets that are not both single-byte, go one character at a time through
// text::Reader and text::Writer over the set's converter family, which also keep
// the shift state of a shift-sensitive set within the one text.
#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "layout/multiByteReader.h"
#include "nlsInternal.h"
#include "nlsCodec.h"
#include "nlsText.h"

namespace nls {
namespace {
using layout::isHighSurrogate;
using layout::isLowSurrogate;
using text::ByteSet;
using text::Encoding;
using text::Character;
namespace cd = layout::chardata;
using text::kReplacement;
using text::pairAt;
using text::unitAt;

// ---- Single-byte sets --------------------------------------------------------

// Long texts first look at how far the set maps bytes (and units) to
// themselves: ISO-8859-1 everywhere, most sets over ASCII. Runs within that range
// are copied eight at a time, which the compiler turns into vector moves.
inline constexpr std::uint32_t kIdentityScanFrom = 32; // characters; shorter texts go byte by byte

// The bytes and units 0..255 in order, in host order as the tables hold them.
inline constexpr auto kOrderedUnits = [] {
  std::array<std::uint16_t, 0x100> units{};
  for (std::uint32_t u = 0; u < 0x100; ++u) units[u] = static_cast<std::uint16_t>(u);
  return units;
}();
inline constexpr auto kOrderedBytes = [] {
  std::array<unsigned char, 0x100> bytes{};
  for (std::uint32_t b = 0; b < 0x100; ++b) bytes[b] = static_cast<unsigned char>(b);
  return bytes;
}();

// How far a set maps bytes to themselves, as far as the bulk loops care: 0x100
// (every byte), 0x80 (ASCII) or 0. Whole-table comparisons, which the C library
// does many bytes at a time, so that a text of a few dozen bytes does not pay a
// walk of 256 table entries.
[[nodiscard]] std::uint32_t identityBytes(const ByteSet &set) noexcept {
  const unsigned char *table = set.toUnicodeTable();
  if (std::memcmp(table, kOrderedUnits.data(), 0x80 * sizeof(std::uint16_t)) != 0) return 0;
  return std::memcmp(table + 0x80 * sizeof(std::uint16_t), kOrderedUnits.data() + 0x80,
                     0x80 * sizeof(std::uint16_t)) == 0
             ? 0x100
             : 0x80;
}

[[nodiscard]] std::uint32_t identityUnits(const unsigned char *latin1) noexcept {
  if (std::memcmp(latin1, kOrderedBytes.data(), 0x80) != 0) return 0;
  return std::memcmp(latin1 + 0x80, kOrderedBytes.data() + 0x80, 0x80) == 0 ? 0x100 : 0x80;
}

[[nodiscard]] std::uint32_t bytesToUtf16(const ByteSet &set, std::uint16_t *dst, std::uint32_t capacity,
                                         const unsigned char *src, std::uint32_t srcBytes) noexcept {
  const std::uint32_t n = srcBytes < capacity ? srcBytes : capacity; // no byte decodes to a surrogate
  std::uint32_t i = 0;
  if (n >= kIdentityScanFrom) {
    const std::uint32_t identity = identityBytes(set);
    if (identity == 0x100) {
      for (; i < n; ++i) dst[i] = src[i];
      return n;
    }
    if (identity >= 0x80) {
      while (i < n) {
        if (n - i >= 8) {
          std::uint64_t word;
          std::memcpy(&word, src + i, 8);
          if ((word & 0x8080808080808080ull) == 0) {
            for (std::uint32_t k = 0; k < 8; ++k) dst[i + k] = src[i + k];
            i += 8;
            continue;
          }
        }
        dst[i] = set.decodeByte(src[i]);
        ++i;
      }
      return n;
    }
  }
  for (; i < n; ++i) dst[i] = set.decodeByte(src[i]);
  return n;
}

[[nodiscard]] std::uint32_t utf16ToBytes(const ByteSet &set, unsigned char *dst, std::uint32_t capacity,
                                         const std::uint16_t *src, std::uint32_t srcUnits) noexcept {
  const unsigned char *latin1 = set.latin1Leaf();
  std::uint32_t written = 0;
  std::uint32_t i = 0;
  // The units a run may hold: below 0x100 when the set maps all of them to
  // themselves, below 0x80 when it does so for ASCII.
  std::uint64_t runMask = 0;
  if (srcUnits >= kIdentityScanFrom) {
    const std::uint32_t identity = identityUnits(latin1);
    runMask = identity == 0x100 ? 0xFF00FF00FF00FF00ull : identity >= 0x80 ? 0xFF80FF80FF80FF80ull : 0;
  }
  while (i < srcUnits && written < capacity) {
#if defined(__SSE2__)
    // Sixteen units at a time: packed to bytes when none leaves the run.
    if (runMask != 0 && srcUnits - i >= 16 && capacity - written >= 16) {
      const __m128i mask = _mm_set1_epi16(static_cast<short>(runMask & 0xFFFF));
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i + 8));
      const __m128i outside = _mm_and_si128(_mm_or_si128(a, b), mask);
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + written), _mm_packus_epi16(a, b));
        i += 16;
        written += 16;
        continue;
      }
    }
#endif
    if (runMask != 0 && srcUnits - i >= 8 && capacity - written >= 8) {
      std::uint64_t a, b;
      std::memcpy(&a, src + i, 8);
      std::memcpy(&b, src + i + 4, 8);
      if (((a | b) & runMask) == 0) {
        for (std::uint32_t k = 0; k < 8; ++k) dst[written + k] = static_cast<unsigned char>(src[i + k]);
        i += 8;
        written += 8;
        continue;
      }
    }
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
// Units are copied as they are, lone surrogates too, so the only character that
// can be split is a pair cut by the capacity: a high surrogate that would come
// last, with a low one after it in the source, is left out (and not written). (A high surrogate only ever begins a
// pair, so that test finds exactly the pairs a walk from the start would.)
[[nodiscard]] std::uint32_t utf16BeToUtf16(std::uint16_t *dst, std::uint32_t capacity, const unsigned char *src,
                                           std::uint32_t srcBytes) noexcept {
  const std::uint32_t units = srcBytes / 2;
  std::uint32_t n = units < capacity ? units : capacity;
  if (n < units && n != 0 && isHighSurrogate(unitAt(src + 2 * (n - 1))) && isLowSurrogate(unitAt(src + 2 * n))) --n;
  for (std::uint32_t i = 0; i < n; ++i) dst[i] = static_cast<std::uint16_t>(unitAt(src + 2 * i));
  if (n == units && (srcBytes & 1) != 0 && n < capacity) dst[n++] = kReplacement; // an odd last byte
  return n;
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

// ---- UTF-8 (873) ----------------------------------------------------------------

// Whether b (n readable bytes, n >= 3) begins with a three-byte character of
// UTF-8 that is no surrogate: the bulk loop's test before it decodes in place.
[[nodiscard]] inline bool threeByteAt(const unsigned char *b) noexcept {
  const unsigned lead = b[0];
  if ((lead & 0xF0) != 0xE0 || (b[1] & 0xC0) != 0x80 || (b[2] & 0xC0) != 0x80) return false;
  const std::uint32_t v = (lead & 0x0F) << 12 | (b[1] & 0x3Fu) << 6 | (b[2] & 0x3Fu);
  return v >= 0x800 && !layout::isSurrogate(v);
}

[[nodiscard]] std::uint32_t utf8ToUtf16(const unsigned char *charset, std::uint16_t *dst, std::uint32_t capacity,
                                        const unsigned char *src, std::uint32_t srcBytes) noexcept {
  std::uint32_t written = 0;
  std::uint32_t i = 0;
  while (i < srcBytes && written < capacity) {
    // ASCII runs, eight bytes at a time where both sides have room.
    while (srcBytes - i >= 8 && capacity - written >= 8) {
      std::uint64_t word;
      std::memcpy(&word, src + i, 8);
      if ((word & 0x8080808080808080ull) != 0) break;
      for (std::uint32_t k = 0; k < 8; ++k) dst[written + k] = src[i + k];
      i += 8;
      written += 8;
    }
    if (i >= srcBytes || written >= capacity) break;
    const unsigned char b = src[i];
    if (b < 0x80) {
      dst[written++] = b;
      ++i;
      continue;
    }
    if (b >= 0xC2 && b < 0xE0 && srcBytes - i >= 2 && (src[i + 1] & 0xC0) == 0x80) {
      dst[written++] = static_cast<std::uint16_t>((b & 0x1F) << 6 | (src[i + 1] & 0x3F));
      i += 2;
      continue;
    }
    if (srcBytes - i >= 3 && threeByteAt(src + i)) {
      dst[written++] = static_cast<std::uint16_t>((b & 0x0F) << 12 | (src[i + 1] & 0x3F) << 6 | (src[i + 2] & 0x3F));
      i += 3;
      continue;
    }
    // Four-byte characters and ill-formed bytes through the converter.
    const std::uint32_t n = lengthUtf8Full(charset, src + i, srcBytes - i);
    const Character c = text::characterOf(nlsDecodeUtf8Full(charset, src + i, n), n);
    if (capacity - written < c.unitCount) break;
    for (std::uint32_t k = 0; k < c.unitCount; ++k) dst[written++] = c.units[k];
    i += n;
  }
  return written;
}

[[nodiscard]] std::uint32_t utf16ToUtf8(unsigned char *dst, std::uint32_t capacity, const std::uint16_t *src,
                                        std::uint32_t srcUnits) noexcept {
  std::uint32_t written = 0;
  std::uint32_t i = 0;
  while (i < srcUnits && written < capacity) {
    // ASCII runs, four units at a time where both sides have room.
    while (srcUnits - i >= 4 && capacity - written >= 4) {
      std::uint64_t word;
      std::memcpy(&word, src + i, 8);
      if ((word & 0xFF80FF80FF80FF80ull) != 0) break;
      for (std::uint32_t k = 0; k < 4; ++k) dst[written + k] = static_cast<unsigned char>(src[i + k]);
      i += 4;
      written += 4;
    }
    if (i >= srcUnits || written >= capacity) break;
    std::uint32_t u = src[i];
    if (u < 0x80) {
      dst[written++] = static_cast<unsigned char>(u);
      ++i;
      continue;
    }
    std::uint32_t units = 1;
    if (isHighSurrogate(u) && i + 1 < srcUnits && isLowSurrogate(src[i + 1])) {
      u = 0x10000 + ((u - 0xD800) << 10) + (src[i + 1] - 0xDC00u);
      units = 2;
    } else if (layout::isSurrogate(u)) {
      u = kReplacement; // a lone surrogate is no character of UTF-8: the substitute
    }
    const std::uint32_t n = u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
    if (capacity - written < n) break;
    unsigned char *out = dst + written;
    if (n == 2) {
      out[0] = static_cast<unsigned char>(0xC0 | u >> 6);
      out[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
    } else if (n == 3) {
      out[0] = static_cast<unsigned char>(0xE0 | u >> 12);
      out[1] = static_cast<unsigned char>(0x80 | (u >> 6 & 0x3F));
      out[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
    } else {
      out[0] = static_cast<unsigned char>(0xF0 | u >> 18);
      out[1] = static_cast<unsigned char>(0x80 | (u >> 12 & 0x3F));
      out[2] = static_cast<unsigned char>(0x80 | (u >> 6 & 0x3F));
      out[3] = static_cast<unsigned char>(0x80 | (u & 0x3F));
    }
    written += n;
    i += units;
  }
  return written;
}

// ---- The other Unicode forms (871, 872, UTF-16LE, UTF-32) ----------------------------

// A text of such a set, decoded in one loop with the family's functions called
// directly.
[[nodiscard]] std::uint32_t familyToUtf16(const unsigned char *charset, std::uint16_t *dst, std::uint32_t capacity,
                                          const unsigned char *src, std::uint32_t srcBytes) noexcept {
  const Codec &codec = *codecFor(charset);
  std::uint32_t written = 0;
  std::uint32_t i = 0;
  while (i < srcBytes && written < capacity) {
    const std::uint32_t n = codec.length(charset, src + i, srcBytes - i);
    const std::uint32_t v = codec.decode(charset, src + i, n);
    if (v > 0xFFFF && isHighSurrogate(v >> 16) && isLowSurrogate(v & 0xFFFF)) {
      if (capacity - written < 2) break;
      dst[written++] = static_cast<std::uint16_t>(v >> 16);
    }
    dst[written++] = static_cast<std::uint16_t>(v);
    i += n;
  }
  return written;
}

// UTF-16 into such a set: each character encoded straight into the destination
// while 20 bytes are left, else through a buffer so a character that does not fit
// is never written.
[[nodiscard]] std::uint32_t utf16ToFamily(const unsigned char *charset, unsigned char *dst, std::uint32_t capacity,
                                          const std::uint16_t *src, std::uint32_t srcUnits) noexcept {
  const Codec &codec = *codecFor(charset);
  std::uint32_t written = 0;
  std::uint32_t i = 0;
  unsigned char buffer[text::kMaxCharBytes];
  while (i < srcUnits) {
    std::uint32_t value = src[i];
    std::uint32_t units = 1;
    if (isHighSurrogate(value) && i + 1 < srcUnits && isLowSurrogate(src[i + 1])) {
      value = value << 16 | src[i + 1];
      units = 2;
    }
    if (capacity - written >= text::kMaxCharBytes) {
      const std::uint32_t n = codec.encode(charset, dst + written, value, 0, nullptr) & 0xFFFF;
      if (n == 0 || n > text::kMaxCharBytes) break;
      written += n;
    } else {
      const std::uint32_t n = codec.encode(charset, buffer, value, 0, nullptr) & 0xFFFF;
      if (n == 0 || n > text::kMaxCharBytes || n > capacity - written) break;
      std::memcpy(dst + written, buffer, n);
      written += n;
    }
    i += units;
  }
  return written;
}

// ---- Table-driven multi-byte sets and GB18030 ------------------------------------

// The loops of familyToUtf16 and utf16ToFamily, for these sets with the common
// characters read from the tables in place. Decoding: a byte the lead-byte table
// calls a character of its own, a two-byte code whose second byte continues it
// (for GB18030 one of its two-byte trail bytes, whatever the lead-byte table
// says) through one row, and a whole four-byte code of GB18030 through its
// ranges. Encoding: a BMP unit whose entry holds one to three bytes (or, in
// GB18030, a four-byte code) through the two-level table. Everything else
// (cut or ill-formed codes, EUC-JP's three-byte codes, surrogates and pairs,
// unmapped units) goes through the family's functions as before, so every
// result is theirs.
[[nodiscard]] constexpr bool gbLead(std::uint32_t b) noexcept { return b >= 0x81 && b <= 0xFE; }
[[nodiscard]] constexpr bool gbTrail(std::uint32_t b) noexcept { return b >= 0x40 && b <= 0xFE && b != 0x7F; }
[[nodiscard]] constexpr bool gbDigit(std::uint32_t b) noexcept { return b >= 0x30 && b <= 0x39; }

template <bool gb18030>
[[nodiscard]] std::uint32_t multiByteToUtf16(const unsigned char *charset, std::uint16_t *dst, std::uint32_t capacity,
                                             const unsigned char *src, std::uint32_t srcBytes) noexcept {
  const Codec &codec = *codecFor(charset);
  const layout::multibyte::Tables tables(charset);
  const unsigned char *lead = charset + cd::kLeadByteTable.at;
  const unsigned char *toUnicode = charset + cd::kToUnicodeTable.at;
  std::uint32_t written = 0;
  std::uint32_t i = 0;
  while (i < srcBytes && written < capacity) {
    const std::uint32_t b = src[i];
    const std::uint32_t kind = layout::load<std::uint16_t>(lead, b * 2) & 3;
    if (kind == 0) {
      dst[written++] = layout::load<std::uint16_t>(toUnicode, b * 2);
      ++i;
      continue;
    }
    std::uint32_t n;
    std::uint32_t v;
    const std::uint32_t t = srcBytes - i >= 2 ? src[i + 1] : 0;
    if (gb18030 ? gbLead(b) && gbTrail(t) : kind == 1 && t != 0 && tables.isTrailByte(t)) {
      n = 2;
      v = !gb18030 || tables.isTrailByte(t) ? tables.decodeTwo(b, t) : kReplacement;
    } else if (gb18030 && gbLead(b) && gbDigit(t) && srcBytes - i >= 4 && gbLead(src[i + 2]) &&
               gbDigit(src[i + 3])) {
      n = 4;
      v = layout::multibyte::gb18030Value(charset, layout::multibyte::gb18030Index(b, t, src[i + 2], src[i + 3]));
    } else {
      n = gb18030 ? lengthGb18030(charset, src + i, srcBytes - i) : codec.length(charset, src + i, srcBytes - i);
      v = n == 1 ? kReplacement
                 : gb18030 ? nlsDecodeGb18030(charset, src + i, n) : codec.decode(charset, src + i, n);
    }
    if (v > 0xFFFF && isHighSurrogate(v >> 16) && isLowSurrogate(v & 0xFFFF)) {
      if (capacity - written < 2) break;
      dst[written++] = static_cast<std::uint16_t>(v >> 16);
    }
    dst[written++] = static_cast<std::uint16_t>(v);
    i += n;
  }
  return written;
}

// The run of units from src[i] whose codes are one to three bytes (or GB18030's
// four-byte codes of BMP units), written four
// bytes at a time (the code first) while seven more units follow (at least three
// more characters, at most four bytes each) and sixteen bytes are left: the
// bytes past a code are then always written over by the characters after it.
// Stops at the first unit it leaves to the exact loop; returns the bytes written
// and advances i.
template <bool gb18030>
[[nodiscard]] std::uint32_t multiByteRun(const layout::multibyte::Tables &tables, unsigned char *dst,
                                         std::uint32_t capacity, const std::uint16_t *src, std::uint32_t &i,
                                         std::uint32_t srcUnits) noexcept {
  constexpr std::uint32_t kAfter = 8, kRoom = 16;
  if (srcUnits < kAfter || capacity < kRoom) return 0;
  const std::uint32_t lastUnit = srcUnits - kAfter, lastByte = capacity - kRoom;
  std::uint32_t written = 0;
  std::uint32_t k = i;
  while (k <= lastUnit && written <= lastByte) {
    // The units that stay within both bounds whatever their codes (four bytes
    // at most each), so the inner loop checks only its end.
    const std::uint32_t byRoom = (lastByte - written) / 4 + 1;
    const std::uint32_t end = k + (lastUnit + 1 - k < byRoom ? lastUnit + 1 - k : byRoom);
    // Two units at a time while both have codes of one to three bytes.
    for (; end - k >= 2; k += 2) {
      const std::uint32_t u0 = src[k], u1 = src[k + 1];
      if (layout::isSurrogate(u0) || layout::isSurrogate(u1)) break;
      const std::uint32_t e0 = tables.bmpEntry(u0), e1 = tables.bmpEntry(u1);
      const std::uint32_t n0 = layout::multibyte::entryLength(e0), n1 = layout::multibyte::entryLength(e1);
      if (n0 - 1 >= 3 || n1 - 1 >= 3) break;
      const std::uint32_t w0 = __builtin_bswap32(layout::multibyte::entryBytes(e0) << (32 - 8 * n0));
      const std::uint32_t w1 = __builtin_bswap32(layout::multibyte::entryBytes(e1) << (32 - 8 * n1));
      std::memcpy(dst + written, &w0, 4);
      std::memcpy(dst + written + n0, &w1, 4);
      written += n0 + n1;
    }
    for (; k < end; ++k) {
      const std::uint32_t unit = src[k];
      if (layout::isSurrogate(unit)) goto done;
      const std::uint32_t entry = tables.bmpEntry(unit);
      const std::uint32_t n = layout::multibyte::entryLength(entry);
      std::uint32_t word;
      if (n - 1 < 3) {
        word = __builtin_bswap32(layout::multibyte::entryBytes(entry) << (32 - 8 * n));
      } else if (gb18030 && n == 4) {
        word = __builtin_bswap32(layout::multibyte::gb18030Bytes(layout::multibyte::entryBytes(entry)));
      } else {
        goto done;
      }
      std::memcpy(dst + written, &word, 4);
      written += n;
    }
  }
done:
  i = k;
  return written;
}

template <bool gb18030>
[[nodiscard]] std::uint32_t utf16ToMultiByte(const unsigned char *charset, unsigned char *dst, std::uint32_t capacity,
                                             const std::uint16_t *src, std::uint32_t srcUnits) noexcept {
  const Codec &codec = *codecFor(charset);
  const layout::multibyte::Tables tables(charset);
  std::uint32_t written = 0;
  std::uint32_t i = 0;
  unsigned char buffer[text::kMaxCharBytes];
  while (i < srcUnits) {
    written += multiByteRun<gb18030>(tables, dst + written, capacity - written, src, i, srcUnits);
    if (i >= srcUnits) break;
    // One character exactly: through the table when its code is one to three
    // bytes, else through the family's encoder.
    std::uint32_t value = src[i];
    if (!layout::isSurrogate(value)) {
      const std::uint32_t entry = tables.bmpEntry(value);
      const std::uint32_t n = layout::multibyte::entryLength(entry);
      if (n - 1 < 3) {
        if (capacity - written < n) break;
        const std::uint32_t bytes = layout::multibyte::entryBytes(entry);
        for (std::uint32_t k = 0; k < n; ++k) dst[written + k] = static_cast<unsigned char>(bytes >> (8 * (n - 1 - k)));
        written += n;
        ++i;
        continue;
      }
    }
    std::uint32_t units = 1;
    if (isHighSurrogate(value) && i + 1 < srcUnits && isLowSurrogate(src[i + 1])) {
      value = value << 16 | src[i + 1];
      units = 2;
    }
    const std::uint32_t n = codec.encode(charset, buffer, value, 0, nullptr) & 0xFFFF;
    if (n == 0 || n > text::kMaxCharBytes || n > capacity - written) break;
    std::memcpy(dst + written, buffer, n);
    written += n;
    i += units;
  }
  return written;
}

// ---- Any set, one character at a time ----------------------------------------------

[[nodiscard]] std::uint32_t textToUtf16(const unsigned char *charset, std::uint16_t *dst, std::uint32_t capacity,
                                        const unsigned char *src, std::uint32_t srcBytes) noexcept {
  text::Reader reader(charset, codecFor(charset)->length);
  std::uint32_t written = 0;
  std::uint32_t i = 0;
  while (i < srcBytes) {
    const Character c = reader.next(src + i, srcBytes - i);
    if (c.bytes == 0 || capacity - written < c.unitCount) break;
    if (c.unitCount == 0 && written == capacity) break; // nothing more can be written
    for (std::uint32_t k = 0; k < c.unitCount; ++k) dst[written++] = c.units[k];
    i += c.bytes;
  }
  return written;
}

// The character of UTF-16 at src[i] (i < srcUnits): a pair or one unit.
[[nodiscard]] Character utf16Character(const std::uint16_t *src, std::uint32_t i, std::uint32_t srcUnits) noexcept {
  if (isHighSurrogate(src[i]) && i + 1 < srcUnits && isLowSurrogate(src[i + 1])) return {2, 2, {src[i], src[i + 1]}};
  return {1, 1, {src[i], 0}};
}

[[nodiscard]] std::uint32_t utf16ToText(const unsigned char *charset, unsigned char *dst, std::uint32_t capacity,
                                        const std::uint16_t *src, std::uint32_t srcUnits) noexcept {
  text::Writer writer(charset);
  std::uint32_t written = 0;
  std::uint32_t i = 0;
  while (i < srcUnits) {
    const Character c = utf16Character(src, i, srcUnits);
    const std::uint32_t n = writer.put(c, dst + written, capacity - written);
    if (n == 0) break;
    written += n;
    i += c.bytes;
  }
  return written + writer.finish(dst + written);
}

[[nodiscard]] std::uint32_t convertByCharacter(unsigned char *dst, const unsigned char *dstCharset,
                                               std::uint32_t capacity, const unsigned char *src,
                                               const unsigned char *srcCharset, std::uint32_t srcBytes) noexcept {
  const Codec *codec = codecFor(srcCharset);
  text::Reader reader(srcCharset, codec != nullptr ? codec->length : nlsCharacterLength);
  text::Writer writer(dstCharset);
  std::uint32_t written = 0;
  std::uint32_t i = 0;
  while (i < srcBytes) {
    const Character c = reader.next(src + i, srcBytes - i);
    if (c.bytes == 0) break;
    if (c.unitCount != 0) {
      const std::uint32_t n = writer.put(c, dst + written, capacity - written);
      if (n == 0) break;
      written += n;
    }
    i += c.bytes;
  }
  return written + writer.finish(dst + written);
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
  case nls::text::Encoding::Utf8:
    return nls::utf8ToUtf16(charset, dst, capacity, src, srcBytes);
  case nls::text::Encoding::MultiByte:
    if (layout::load(charset, layout::chardata::kCharsetId) == 854)
      return nls::multiByteToUtf16<true>(charset, dst, capacity, src, srcBytes);
    return nls::multiByteToUtf16<false>(charset, dst, capacity, src, srcBytes);
  case nls::text::Encoding::Unicode:
    return nls::familyToUtf16(charset, dst, capacity, src, srcBytes);
  case nls::text::Encoding::None:
    return 0;
  default:
    break;
  }
  return nls::textToUtf16(charset, dst, capacity, src, srcBytes);
}

NLS_API uint32_t nlsUtf16ToText(unsigned char *dst, const unsigned char *charset, uint32_t capacity,
                                const uint16_t *src, uint32_t srcUnits, uint32_t, nlsEnv *) {
  if (dst == nullptr || src == nullptr || charset == nullptr) return 0;
  switch (nls::text::encodingOf(charset)) {
  case nls::text::Encoding::SingleByte:
    return nls::utf16ToBytes(nls::text::ByteSet(charset), dst, capacity, src, srcUnits);
  case nls::text::Encoding::Utf16Be:
    return nls::utf16ToUtf16Be(dst, capacity, src, srcUnits);
  case nls::text::Encoding::Utf8:
    return nls::utf16ToUtf8(dst, capacity, src, srcUnits);
  case nls::text::Encoding::MultiByte:
    if (layout::load(charset, layout::chardata::kCharsetId) == 854)
      return nls::utf16ToMultiByte<true>(charset, dst, capacity, src, srcUnits);
    return nls::utf16ToMultiByte<false>(charset, dst, capacity, src, srcUnits);
  case nls::text::Encoding::Unicode:
    return nls::utf16ToFamily(charset, dst, capacity, src, srcUnits);
  case nls::text::Encoding::None:
    return 0;
  default:
    break;
  }
  return nls::utf16ToText(charset, dst, capacity, src, srcUnits);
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
  return nls::convertByCharacter(dst, dstCharset, capacity, src, srcCharset, srcBytes);
}

NLS_API uint32_t nlsTextLen(const void *text) {
  if (text == nullptr) return 0;
  const auto *bytes = static_cast<const unsigned char *>(text);
  std::uint32_t n = 0;
  while ((bytes[n] | bytes[n + 1]) != 0) n += 2;
  return n;
}

} // extern "C"
