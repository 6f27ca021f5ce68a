// char/lxu4AbstChar.cpp: one character between the language's own character set
// and Unicode. Single-byte sets and UTF-16 most significant byte first are read
// from the set's own tables here; every other set goes through the NLS core's
// converter of its family, chosen by the set's id and flags. The length of a
// multi-byte character comes from nlsCharacterLength, which reads the bytes after
// the first one only as far as they can continue the character, so a text ended
// by a zero byte is never read past it.
#include "context/lxuUnicode.h"
#include "layout/charDataReader.h"
#include "layout/multiByteReader.h"
#include "nls.h"
#include "nlsConverter.h"

namespace lxu {
namespace {

namespace cd = layout::chardata;

using nls::converterOf;

[[nodiscard]] const unsigned char *languageCharset(const lxuContext *ctx) noexcept {
  return ctx->environment->objectDirectory->objectTable[ctx->charsetIndex];
}

[[nodiscard]] bool singleByte(const unsigned char *charset, std::uint32_t flags) noexcept {
  return layout::load(charset, cd::kMaxCharWidth) == 1 && (flags & cd::kFlagShiftSensitive) == 0;
}

// The converters give a packed pair for a supplementary character.
[[nodiscard]] std::uint32_t codePointOf(std::uint32_t result) noexcept {
  return isPacked(result) ? packedToCodePoint(result) : result & 0xFFFF;
}

inline constexpr std::uint32_t kReplacement = 0xFFFD;
inline constexpr std::uint32_t kUnlimited = 0xFFFFFFFF;
// A value no converter represents (above 0xFFFF and not a packed pair): what a
// value above 0x10FFFF is handed on as, so the converter writes its substitute.
inline constexpr std::uint32_t kUnrepresentable = 0xFFFFFFFF;
// The converters' output buffer.
inline constexpr std::uint32_t kEncodeBuffer = 20;

// The character of a shift-sensitive set at b: shift bytes first, the last of
// them choosing single- or double-byte mode (single-byte when there is none),
// then one character of that mode. In double-byte mode the character's bytes
// stop early at a zero byte or a shift byte, which cannot continue it: the bytes
// read so far are an ill-formed character (U+FFFD), and a zero byte right after
// the shift bytes leaves only them consumed.
struct Read {
  std::uint32_t value;
  std::uint32_t bytes;
};

[[nodiscard]] Read readShifted(const unsigned char *charset, const unsigned char *b) noexcept {
  const unsigned char shiftIn = layout::load(charset, cd::kShiftInByte);
  const unsigned char shiftOut = layout::load(charset, cd::kShiftOutByte);
  const auto isShift = [&](unsigned char byte) { return byte != 0 && (byte == shiftIn || byte == shiftOut); };
  std::uint32_t skipped = 0;
  bool doubleByte = false;
  while (isShift(b[skipped])) doubleByte = b[skipped++] == shiftOut;
  const unsigned char *first = b + skipped;
  if (!doubleByte) return {layout::load(charset, cd::kToUnicodeTable, first[0]), skipped + 1};
  const std::uint32_t width = layout::load(charset, cd::kMaxCharWidth);
  std::uint32_t n = 0;
  while (n < width && first[n] != 0 && !isShift(first[n])) ++n;
  if (n == 0) return {kReplacement, skipped};
  if (n < width) return {kReplacement, skipped + n};
  return {codePointOf(converterOf(charset).decode(charset, first, n)), skipped + n};
}

enum class Family : std::uint8_t { Utf8, TableDriven, Other };

// UTF-8 (873), a table-driven multi-byte set (converterOf's last choice), or
// another family; for a set that is neither single-byte nor shift-sensitive.
[[nodiscard]] Family familyOf(const unsigned char *charset, std::uint32_t flags) noexcept {
  switch (layout::load(charset, cd::kCharsetId)) {
  case 873: return Family::Utf8;
  case 854:
  case 871:
  case 872:
  case NLS_CHARSET_UTF16:
  case NLS_CHARSET_UTF16LE: return Family::Other;
  default: break;
  }
  return (flags & cd::kFlagFourByteUnicode) != 0 ? Family::Other : Family::TableDriven;
}

// A two-byte code of a table-driven set at b whose second byte continues it
// (lead, the lead-byte table's length less one, is 1), decoded through its row
// as the converter decodes it; bytes 0 for any other, left to the converter.
[[nodiscard]] Read readTwoBytes(const unsigned char *charset, const unsigned char *b, std::uint32_t lead) noexcept {
  if (lead != 1 || !layout::multibyte::isTrailByte(charset, b[1])) return {0, 0};
  return {codePointOf(layout::multibyte::decodeRows(charset, b, 2)), 2};
}

// A well-formed UTF-8 character of two or three bytes at b, read in place (what
// the converter of 873 gives for it); bytes 0 for any other, left to the
// converter. A byte is read only after the one before it continues the
// character, so a terminator is never passed.
[[nodiscard]] Read readUtf8(const unsigned char *b) noexcept {
  const std::uint32_t b0 = b[0];
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if ((b[1] & 0xC0) != 0x80) return {0, 0};
    return {(b0 & 0x1F) << 6 | (b[1] & 0x3Fu), 2};
  }
  if ((b0 & 0xF0) != 0xE0) return {0, 0};
  const std::uint32_t b1 = b[1];
  if ((b1 & 0xC0) != 0x80 || (b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 > 0x9F)) return {0, 0};
  const std::uint32_t b2 = b[2];
  if ((b2 & 0xC0) != 0x80) return {0, 0};
  return {(b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F), 3};
}

} // namespace
} // namespace lxu

using namespace lxu;

LXU_EXPORT uint32_t lxu4GUb1AbstChar(lxuContext *ctx, const unsigned char *b) noexcept {
  const unsigned char *charset = languageCharset(ctx);
  const std::uint32_t flags = layout::load(charset, cd::kCharsetFlags);
  if ((flags & cd::kFlagUtf16BigEndian) != 0) {
    if ((b[0] & 0xFC) == 0xD8 && (b[2] & 0xFC) == 0xDC)
      return ((static_cast<std::uint32_t>(b[0] & 3) << 18 | static_cast<std::uint32_t>(b[1]) << 10 |
               static_cast<std::uint32_t>(b[2] & 3) << 8 | b[3]) +
              0x10000);
    return static_cast<std::uint32_t>(b[0]) << 8 | b[1];
  }
  nlsEnv *env = ctx->environment;
  if (singleByte(charset, flags)) {
    env->lastLength = 1;
    return layout::load(charset, cd::kToUnicodeTable, b[0]);
  }
  if ((flags & cd::kFlagShiftSensitive) != 0) {
    const Read read = readShifted(charset, b);
    env->lastLength = read.bytes;
    return read.value;
  }
  // The common characters of UTF-8 and of the table-driven multi-byte sets read
  // in place, with what the length function and converter give for them.
  const Family family = familyOf(charset, flags);
  if (family == Family::Utf8 || family == Family::TableDriven) {
    const std::uint32_t lead = layout::load(charset, cd::kLeadByteTable, b[0]) & 3;
    const bool oneByte = family == Family::Utf8 ? b[0] < 0x80 : lead == 0;
    if (oneByte) {
      env->lastLength = 1;
      return lead != 0 ? kReplacement : layout::load(charset, cd::kToUnicodeTable, b[0]);
    }
    const Read read = family == Family::Utf8 ? readUtf8(b) : readTwoBytes(charset, b, lead);
    if (read.bytes != 0) {
      env->lastLength = read.bytes;
      return read.value;
    }
  }
  std::uint32_t n = nlsCharacterLength(charset, b, kUnlimited);
  if (n == 0) n = 1;
  env->lastLength = n;
  if (n == 1) {
    // A byte the lead-byte table says begins a longer character stands alone
    // only when what follows cannot continue it.
    if ((layout::load(charset, cd::kLeadByteTable, b[0]) & 3) != 0) return kReplacement;
    return layout::load(charset, cd::kToUnicodeTable, b[0]);
  }
  return codePointOf(converterOf(charset).decode(charset, b, n));
}

LXU_EXPORT uint32_t lxu4PUb1AbstChar(lxuContext *ctx, unsigned char *out, uint32_t cp) noexcept {
  const unsigned char *charset = languageCharset(ctx);
  const std::uint32_t flags = layout::load(charset, cd::kCharsetFlags);
  if ((flags & cd::kFlagUtf16BigEndian) != 0) {
    // Lone surrogates pass through; a value above 0x10FFFF is the set's U+FFFD.
    if (cp > 0x10FFFF) cp = kReplacement;
    if (out == nullptr) return cp > 0xFFFF ? 4 : 2;
    if (cp > 0xFFFF) {
      const std::uint32_t v = cp - 0x10000;
      out[0] = static_cast<unsigned char>(0xD8 | (v >> 18));
      out[1] = static_cast<unsigned char>(v >> 10);
      out[2] = static_cast<unsigned char>(0xDC | ((cp & 0x3FF) >> 8));
      out[3] = static_cast<unsigned char>(cp);
      return 4;
    }
    out[0] = static_cast<unsigned char>(cp >> 8);
    out[1] = static_cast<unsigned char>(cp);
    return 2;
  }
  // The character as the converters take it: a BMP unit (surrogates included,
  // which every set but the UTF-16 ones writes as its substitute), a packed pair,
  // or for a value beyond Unicode one they cannot represent.
  const std::uint32_t ch = cp <= 0xFFFF ? cp : cp <= 0x10FFFF ? codePointToPacked(cp) : kUnrepresentable;
  if (singleByte(charset, flags)) {
    if (out != nullptr) {
      // A pair reads as its high surrogate and a value beyond Unicode as a
      // surrogate: both find the set's substitute, since no byte maps to one.
      const std::uint32_t unit = ch <= 0xFFFF ? ch : isPacked(ch) ? ch >> 16 : 0xD800;
      const unsigned char *table = cd::table(charset, cd::kFromUnicodeOffset);
      const auto leaf = layout::load<std::uint32_t>(table, (unit >> 8) * cd::kNodeBytes + cd::kNodeOffset);
      out[0] = table[leaf + (unit & 0xFF)];
    }
    return 1;
  }
  unsigned char buffer[kEncodeBuffer];
  std::uint32_t n = converterOf(charset).encode(charset, buffer, ch, 0, ctx->environment) & 0xFFFF;
  if (n > kEncodeBuffer) n = kEncodeBuffer;
  std::uint32_t shift = 0;
  if ((flags & cd::kFlagShiftSensitive) != 0 && n > 1) {
    if (out != nullptr) out[0] = layout::load(charset, cd::kShiftOutByte);
    shift = 1;
  }
  if (out != nullptr)
    for (std::uint32_t i = 0; i < n; ++i) out[shift + i] = buffer[i];
  return (n + shift) & 0xFFFF;
}
