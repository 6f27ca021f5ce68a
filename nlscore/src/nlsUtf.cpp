// nlscore/src/nlsUtf.cpp: the converters of the Unicode encodings: UTF-8 (873),
// the UTF-8 form that writes a supplementary character as two three-byte
// surrogate sequences (871, CESU-8), UTF-EBCDIC (872), UTF-16 in either byte
// order (2000, 2002) and UTF-32 most significant byte first (the four-byte
// Unicode flag). None of them needs more of the set's object than its id.
//
// Lengths. Each length function reads a character one byte at a time and stops
// at the first byte that cannot continue it, so bytes that are not a character
// give the length of their maximal ill-formed subpart, as Unicode chapter 3
// defines it ("U+FFFD substitution of maximal subparts"): the longest prefix of
// a well-formed sequence, or else one byte. A zero byte never continues a
// character of a byte-oriented form, so a zero-terminated text is never read
// past its terminator. The decoders take those lengths and read U+FFFD for
// every ill-formed subpart, one per subpart.
//
// Byte-oriented forms, well formed and ill formed:
// - 873 is UTF-8 as the Unicode Standard defines it (table 3-7): surrogates
//   (ED A0..BF), overlongs (C0, C1, E0 80..9F, F0 80..8F) and values above
//   U+10FFFF (F4 90.., F5..FF) are ill formed, and a lead byte is its own
//   subpart when the byte after it cannot follow it.
// - 871 reads a three-byte sequence of any surrogate (ED 80..BF xx), and a high
//   one followed by a low one is one supplementary character of six bytes; a
//   surrogate sequence on its own reads as that lone surrogate unit. A four-byte
//   UTF-8 form (F0..F4) is not a character of 871: its well-formed bytes are one
//   ill-formed subpart of up to four bytes, one U+FFFD. This is what the
//   "CESU-8" converter of ICU does, byte for byte.
// - 872 is UTR #16: a UTF-8-like transform into "I8" bytes whose trail bytes
//   carry five bits (101xxxxx, A0..BF) and whose single bytes are 00..9F, then a
//   one-to-one byte mapping to EBCDIC bytes (kI8ToEbcdic). Characters are 1 to 5
//   bytes, the 5-byte ones from U+40000; overlongs, surrogates and values above
//   U+10FFFF are ill formed, with subparts found as in UTF-8.
//
// Substitutes: a value an encoder cannot represent (a lone surrogate in every
// set but the UTF-16 ones, a value above 0xFFFF that is not a packed pair) is
// written as U+FFFD in that set, the substitute ICU's converters of these
// encodings write (EF BF BD, FF FD, FD FF, 00 00 FF FD); UTF-EBCDIC, which ICU
// has no converter of, does the same (DD 73 73 71).
#include "layout/unicode.h"
#include "nlsCodec.h"
#include "nlsInternal.h"

namespace nls {
namespace {

using layout::isHighSurrogate;
using layout::isLowSurrogate;

inline constexpr std::uint32_t kReplacement = 0xFFFD;

// The character a packed-pair-or-unit value stands for, or kNoScalar when it is
// a lone surrogate or a value above 0xFFFF that is not a packed pair.
inline constexpr std::uint32_t kNoScalar = 0xFFFFFFFF;
[[nodiscard]] std::uint32_t scalarOf(std::uint32_t ch) noexcept {
  if (ch <= 0xFFFF) return layout::isSurrogate(ch) ? kNoScalar : ch;
  const std::uint32_t high = ch >> 16;
  const std::uint32_t low = ch & 0xFFFF;
  if (!isHighSurrogate(high) || !isLowSurrogate(low)) return kNoScalar;
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The decoders' result for a scalar value: the unit, or the packed pair.
[[nodiscard]] std::uint32_t resultOf(std::uint32_t scalar) noexcept {
  if (scalar <= 0xFFFF) return scalar;
  const std::uint32_t v = scalar - 0x10000;
  return (0xD800 | v >> 10) << 16 | (0xDC00 | (v & 0x3FF));
}

// The same for a unit or pair taken as it is (UTF-16 keeps lone surrogates).
[[nodiscard]] bool packedPair(std::uint32_t ch) noexcept {
  return ch > 0xFFFF && isHighSurrogate(ch >> 16) && isLowSurrogate(ch & 0xFFFF);
}

// ---- UTF-8 and CESU-8 ------------------------------------------------------------

// The bytes a UTF-8 lead byte begins and the range its first trail byte must
// fall in; need 0 for a byte that begins no character. In the surrogate form
// ED takes every trail byte.
struct Lead {
  std::uint8_t need;
  std::uint8_t low;
  std::uint8_t high;
};

[[nodiscard]] Lead utf8Lead(unsigned char b, bool surrogates) noexcept {
  if (b < 0xC2) return {0, 0, 0};
  if (b < 0xE0) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return surrogates ? Lead{3, 0x80, 0xBF} : Lead{3, 0x80, 0x9F};
  if (b < 0xF0) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b < 0xF4) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// A scan of one UTF-8 sequence: the bytes it covers, and whether they are the
// whole sequence the lead byte begins (else a maximal ill-formed subpart).
struct Scan {
  std::uint32_t length;
  bool complete;
};

[[nodiscard]] Scan scanUtf8(const unsigned char *b, std::uint32_t available, bool surrogates) noexcept {
  if (b[0] < 0x80) return {1, true};
  const Lead lead = utf8Lead(b[0], surrogates);
  if (lead.need == 0) return {1, false};
  std::uint32_t i = 1;
  for (; i < lead.need; ++i) {
    if (i >= available) return {i, false};
    const unsigned char t = b[i];
    const bool ok = i == 1 ? t >= lead.low && t <= lead.high : (t & 0xC0) == 0x80;
    if (!ok) return {i, false};
  }
  return {i, true};
}

// The value of a complete UTF-8 sequence of n bytes.
[[nodiscard]] std::uint32_t utf8Value(const unsigned char *b, std::uint32_t n) noexcept {
  if (n == 1) return b[0];
  std::uint32_t v = b[0] & (0x7F >> n);
  for (std::uint32_t i = 1; i < n; ++i) v = v << 6 | (b[i] & 0x3F);
  return v;
}

// Whether the three bytes at b are a complete surrogate sequence of 871 of the
// kind wanted (high: ED A0..AF; low: ED B0..BF), reading no further than a byte
// that does not fit.
[[nodiscard]] bool surrogateSequence(const unsigned char *b, std::uint32_t available, bool high) noexcept {
  if (available < 3 || b[0] != 0xED) return false;
  if ((b[1] & 0xF0) != (high ? 0xA0 : 0xB0)) return false;
  return (b[2] & 0xC0) == 0x80;
}

// Writes scalar as UTF-8 (1 to 4 bytes).
std::uint32_t putUtf8(unsigned char *out, std::uint32_t v) noexcept {
  if (v < 0x80) {
    out[0] = static_cast<unsigned char>(v);
    return 1;
  }
  if (v < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | v >> 6);
    out[1] = static_cast<unsigned char>(0x80 | (v & 0x3F));
    return 2;
  }
  if (v < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | v >> 12);
    out[1] = static_cast<unsigned char>(0x80 | (v >> 6 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (v & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | v >> 18);
  out[1] = static_cast<unsigned char>(0x80 | (v >> 12 & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | (v >> 6 & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (v & 0x3F));
  return 4;
}

// ---- UTF-EBCDIC ------------------------------------------------------------------

// UTR #16's byte mapping, I8 byte -> UTF-EBCDIC byte. I8 00..9F (the C0 controls,
// ASCII and the C1 controls) go where EBCDIC code page 1047 has those characters,
// with line feed at 15 and next line at 25 as UTR #16 places them; the 96 other
// I8 bytes (A0..FF) go, in ascending order, to the 96 EBCDIC bytes left over.
inline constexpr unsigned char kI8ToEbcdic[256] = {
    0x00, 0x01, 0x02, 0x03, 0x37, 0x2D, 0x2E, 0x2F, 0x16, 0x05, 0x15, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, // 0_
    0x10, 0x11, 0x12, 0x13, 0x3C, 0x3D, 0x32, 0x26, 0x18, 0x19, 0x3F, 0x27, 0x1C, 0x1D, 0x1E, 0x1F, // 1_
    0x40, 0x5A, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61, // 2_
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F, // 3_
    0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, // 4_
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xAD, 0xE0, 0xBD, 0x5F, 0x6D, // 5_
    0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, // 6_
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0x4F, 0xD0, 0xA1, 0x07, // 7_
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x06, 0x17, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x09, 0x0A, 0x1B, // 8_
    0x30, 0x31, 0x1A, 0x33, 0x34, 0x35, 0x36, 0x08, 0x38, 0x39, 0x3A, 0x3B, 0x04, 0x14, 0x3E, 0xFF, // 9_
    0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, // A_
    0x57, 0x58, 0x59, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x70, 0x71, 0x72, 0x73, // B_
    0x74, 0x75, 0x76, 0x77, 0x78, 0x80, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9B, 0x9C, // C_
    0x9D, 0x9E, 0x9F, 0xA0, 0xAA, 0xAB, 0xAC, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, // D_
    0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBE, 0xBF, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xDA, 0xDB, // E_
    0xDC, 0xDD, 0xDE, 0xDF, 0xE1, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, // F_
};

struct ByteMap {
  unsigned char bytes[256];
};

// The inverse of kI8ToEbcdic.
[[nodiscard]] constexpr ByteMap invert(const unsigned char (&map)[256]) noexcept {
  ByteMap inverse{};
  for (unsigned i = 0; i < 256; ++i) inverse.bytes[map[i]] = static_cast<unsigned char>(i);
  return inverse;
}
inline constexpr ByteMap kEbcdicToI8 = invert(kI8ToEbcdic);

[[nodiscard]] constexpr bool isPermutation(const unsigned char (&map)[256]) noexcept {
  bool seen[256] = {};
  for (unsigned i = 0; i < 256; ++i) {
    if (seen[map[i]]) return false;
    seen[map[i]] = true;
  }
  return true;
}
static_assert(isPermutation(kI8ToEbcdic), "the UTF-EBCDIC byte mapping is one to one");

[[nodiscard]] unsigned char i8(unsigned char ebcdic) noexcept { return kEbcdicToI8.bytes[ebcdic]; }

// The I8 lead bytes: bytes of the character and the range of its first trail
// byte (I8 values), need 0 for a byte that begins no character. The ranges rule
// out the overlongs (C0..C4, E0, F0 A0..AF, F8 A0..A7), the surrogates (F1 B6,
// F1 B7) and the values above U+10FFFF (F9 A2.., FA..FF).
[[nodiscard]] Lead i8Lead(unsigned char b) noexcept {
  if (b < 0xC5) return {0, 0, 0}; // single bytes and trails are handled before; C0..C4 are overlong
  if (b < 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xE0) return {0, 0, 0};
  if (b < 0xF0) return {3, 0xA0, 0xBF};
  if (b == 0xF0) return {4, 0xB0, 0xBF};
  if (b == 0xF1) return {4, 0xA0, 0xBF}; // surrogates are checked apart
  if (b < 0xF8) return {4, 0xA0, 0xBF};
  if (b == 0xF8) return {5, 0xA8, 0xBF};
  if (b == 0xF9) return {5, 0xA0, 0xA1};
  return {0, 0, 0};
}

[[nodiscard]] Scan scanUtfEbcdic(const unsigned char *b, std::uint32_t available) noexcept {
  const unsigned char first = i8(b[0]);
  if (first < 0xA0) return {1, true};
  const Lead lead = i8Lead(first);
  if (lead.need == 0) return {1, false};
  std::uint32_t i = 1;
  for (; i < lead.need; ++i) {
    if (i >= available) return {i, false};
    const unsigned char t = i8(b[i]);
    bool ok = (t & 0xE0) == 0xA0;
    if (i == 1) ok = t >= lead.low && t <= lead.high && !(first == 0xF1 && (t == 0xB6 || t == 0xB7));
    if (!ok) return {i, false};
  }
  return {i, true};
}

[[nodiscard]] std::uint32_t utfEbcdicValue(const unsigned char *b, std::uint32_t n) noexcept {
  const unsigned char first = i8(b[0]);
  if (n == 1) return first;
  std::uint32_t v = first & (0x3F >> (n - 1)); // 5, 4, 3, 2 bits for n = 2..5
  for (std::uint32_t i = 1; i < n; ++i) v = v << 5 | (i8(b[i]) & 0x1F);
  return v;
}

std::uint32_t putUtfEbcdic(unsigned char *out, std::uint32_t v) noexcept {
  unsigned char seq[5];
  std::uint32_t n;
  if (v < 0xA0) {
    seq[0] = static_cast<unsigned char>(v);
    n = 1;
  } else {
    n = v < 0x400 ? 2 : v < 0x4000 ? 3 : v < 0x40000 ? 4 : 5;
    for (std::uint32_t i = n - 1; i > 0; --i) {
      seq[i] = static_cast<unsigned char>(0xA0 | (v & 0x1F));
      v >>= 5;
    }
    const unsigned marker = (0xFF00u >> n) & 0xFF; // 110, 1110, 11110, 111110
    seq[0] = static_cast<unsigned char>(marker | v);
  }
  for (std::uint32_t i = 0; i < n; ++i) out[i] = kI8ToEbcdic[seq[i]];
  return n;
}

// ---- UTF-16 and UTF-32 -----------------------------------------------------------

[[nodiscard]] std::uint32_t unitBe(const unsigned char *b) noexcept { return static_cast<std::uint32_t>(b[0]) << 8 | b[1]; }
[[nodiscard]] std::uint32_t unitLe(const unsigned char *b) noexcept { return static_cast<std::uint32_t>(b[1]) << 8 | b[0]; }

template <std::uint32_t (*unit)(const unsigned char *)>
std::uint32_t lengthUtf16(const unsigned char *b, std::uint32_t available) noexcept {
  if (available < 2) return available;
  if (available >= 4 && isHighSurrogate(unit(b)) && isLowSurrogate(unit(b + 2))) return 4;
  return 2;
}

template <std::uint32_t (*unit)(const unsigned char *)>
std::uint32_t decodeUtf16(const unsigned char *b, std::uint32_t length) noexcept {
  if (length == 2) return unit(b); // lone surrogates too
  if (length == 4 && isHighSurrogate(unit(b)) && isLowSurrogate(unit(b + 2))) return unit(b) << 16 | unit(b + 2);
  return kReplacement;
}

template <bool bigEndian>
std::uint32_t encodeUtf16(unsigned char *out, std::uint32_t ch) noexcept {
  std::uint32_t units[2] = {ch, 0};
  std::uint32_t n = 1;
  if (packedPair(ch)) {
    units[0] = ch >> 16;
    units[1] = ch & 0xFFFF;
    n = 2;
  } else if (ch > 0xFFFF) {
    units[0] = kReplacement;
  }
  for (std::uint32_t k = 0; k < n; ++k) {
    out[2 * k + (bigEndian ? 0 : 1)] = static_cast<unsigned char>(units[k] >> 8);
    out[2 * k + (bigEndian ? 1 : 0)] = static_cast<unsigned char>(units[k]);
  }
  return 2 * n;
}

} // namespace

std::uint32_t lengthUtf8(const unsigned char *, const unsigned char *bytes, std::uint32_t available) noexcept {
  if (available == 0) return 0;
  const Scan scan = scanUtf8(bytes, available, true);
  if (scan.complete && scan.length == 3 && surrogateSequence(bytes, available, true) &&
      surrogateSequence(bytes + 3, available - 3, false))
    return 6;
  return scan.length;
}

std::uint32_t lengthUtf8Full(const unsigned char *, const unsigned char *bytes, std::uint32_t available) noexcept {
  return available == 0 ? 0 : scanUtf8(bytes, available, false).length;
}

std::uint32_t lengthUtfEbcdic(const unsigned char *, const unsigned char *bytes, std::uint32_t available) noexcept {
  return available == 0 ? 0 : scanUtfEbcdic(bytes, available).length;
}

std::uint32_t lengthUtf16Be(const unsigned char *, const unsigned char *bytes, std::uint32_t available) noexcept {
  return lengthUtf16<unitBe>(bytes, available);
}

std::uint32_t lengthUtf16Le(const unsigned char *, const unsigned char *bytes, std::uint32_t available) noexcept {
  return lengthUtf16<unitLe>(bytes, available);
}

std::uint32_t lengthUtf32(const unsigned char *, const unsigned char *, std::uint32_t available) noexcept {
  return available < 4 ? available : 4;
}

} // namespace nls

extern "C" {

NLS_API uint32_t nlsDecodeUtf8(const unsigned char *, const unsigned char *bytes, uint32_t length) {
  if (bytes == nullptr || length == 0) return nls::kReplacement;
  if (length == 6) {
    if (!nls::surrogateSequence(bytes, 6, true) || !nls::surrogateSequence(bytes + 3, 3, false))
      return nls::kReplacement;
    return nls::utf8Value(bytes, 3) << 16 | nls::utf8Value(bytes + 3, 3);
  }
  const nls::Scan scan = nls::scanUtf8(bytes, length, true);
  // A four-byte form is no character of this set; a surrogate sequence alone
  // reads as its unit.
  if (!scan.complete || scan.length != length || length > 3) return nls::kReplacement;
  return nls::utf8Value(bytes, length);
}

NLS_API uint32_t nlsEncodeUtf8(const unsigned char *, unsigned char *out, uint32_t ch, uint32_t, nlsEnv *) {
  if (out == nullptr) return 0;
  const std::uint32_t scalar = nls::scalarOf(ch);
  if (scalar == nls::kNoScalar) return nls::putUtf8(out, nls::kReplacement);
  if (scalar <= 0xFFFF) return nls::putUtf8(out, scalar);
  const std::uint32_t pair = nls::resultOf(scalar);
  nls::putUtf8(out, pair >> 16);
  nls::putUtf8(out + 3, pair & 0xFFFF);
  return 6;
}

NLS_API uint32_t nlsDecodeUtf8Full(const unsigned char *, const unsigned char *bytes, uint32_t length) {
  if (bytes == nullptr || length == 0) return nls::kReplacement;
  const nls::Scan scan = nls::scanUtf8(bytes, length, false);
  if (!scan.complete || scan.length != length) return nls::kReplacement;
  return nls::resultOf(nls::utf8Value(bytes, length));
}

NLS_API uint32_t nlsEncodeUtf8Full(const unsigned char *, unsigned char *out, uint32_t ch, uint32_t, nlsEnv *) {
  if (out == nullptr) return 0;
  const std::uint32_t scalar = nls::scalarOf(ch);
  return nls::putUtf8(out, scalar == nls::kNoScalar ? nls::kReplacement : scalar);
}

NLS_API uint32_t nlsDecodeUtfEbcdic(const unsigned char *, const unsigned char *bytes, uint32_t length) {
  if (bytes == nullptr || length == 0) return nls::kReplacement;
  const nls::Scan scan = nls::scanUtfEbcdic(bytes, length);
  if (!scan.complete || scan.length != length) return nls::kReplacement;
  return nls::resultOf(nls::utfEbcdicValue(bytes, length));
}

NLS_API uint32_t nlsEncodeUtfEbcdic(const unsigned char *, unsigned char *out, uint32_t ch, uint32_t, nlsEnv *) {
  if (out == nullptr) return 0;
  const std::uint32_t scalar = nls::scalarOf(ch);
  return nls::putUtfEbcdic(out, scalar == nls::kNoScalar ? nls::kReplacement : scalar);
}

NLS_API uint32_t nlsDecodeUtf16Be(const unsigned char *, const unsigned char *bytes, uint32_t length) {
  return bytes == nullptr ? nls::kReplacement : nls::decodeUtf16<nls::unitBe>(bytes, length);
}

NLS_API uint32_t nlsEncodeUtf16Be(const unsigned char *, unsigned char *out, uint32_t ch, uint32_t, nlsEnv *) {
  return out == nullptr ? 0 : nls::encodeUtf16<true>(out, ch);
}

NLS_API uint32_t nlsDecodeUtf16Le(const unsigned char *, const unsigned char *bytes, uint32_t length) {
  return bytes == nullptr ? nls::kReplacement : nls::decodeUtf16<nls::unitLe>(bytes, length);
}

NLS_API uint32_t nlsEncodeUtf16Le(const unsigned char *, unsigned char *out, uint32_t ch, uint32_t, nlsEnv *) {
  return out == nullptr ? 0 : nls::encodeUtf16<false>(out, ch);
}

NLS_API uint32_t nlsDecodeUtf32(const unsigned char *, const unsigned char *bytes, uint32_t length) {
  if (bytes == nullptr || length != 4) return nls::kReplacement;
  const std::uint32_t v = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
                          static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
  if (v > 0x10FFFF || layout::isSurrogate(v)) return nls::kReplacement;
  return nls::resultOf(v);
}

NLS_API uint32_t nlsEncodeUtf32(const unsigned char *, unsigned char *out, uint32_t ch, uint32_t, nlsEnv *) {
  if (out == nullptr) return 0;
  std::uint32_t v = nls::scalarOf(ch);
  if (v == nls::kNoScalar) v = nls::kReplacement;
  out[0] = 0;
  out[1] = static_cast<unsigned char>(v >> 16);
  out[2] = static_cast<unsigned char>(v >> 8);
  out[3] = static_cast<unsigned char>(v);
  return 4;
}

} // extern "C"
