// nlscore/src/nlsMultiByte.cpp: the converters of the table-driven multi-byte sets
// (Shift_JIS, EUC-JP, EUC-KR, Big5, GBK and the double-byte codes of a
// shift-sensitive set) and of GB18030, reading the tables of layout/multiByte.h in
// place, and their character lengths. Nothing is allocated; every index into a
// table comes from a byte or a BMP unit, which the tables cover whole.
#include "layout/multiByteReader.h"
#include "nlsCodec.h"
#include "nlsInternal.h"

namespace nls {
namespace {

namespace cd = layout::chardata;
namespace mb = layout::multibyte;

constexpr std::uint32_t kReplacement = 0xFFFD;

[[nodiscard]] bool isShifted(const unsigned char *charset) noexcept {
  return (cd::load(charset, cd::kCharsetFlags) & cd::kFlagShiftSensitive) != 0;
}

// GB18030's byte classes: the first byte of a two- or four-byte code, the second
// byte of a two-byte code, and the second and fourth bytes of a four-byte code.
[[nodiscard]] constexpr bool gbLead(std::uint32_t b) noexcept { return b >= 0x81 && b <= 0xFE; }
[[nodiscard]] constexpr bool gbTrail(std::uint32_t b) noexcept { return b >= 0x40 && b <= 0xFE && b != 0x7F; }
[[nodiscard]] constexpr bool gbDigit(std::uint32_t b) noexcept { return b >= 0x30 && b <= 0x39; }

// Writes the code of an encode entry (not 0) to out; returns its length.
std::uint32_t writeEntry(unsigned char *out, std::uint32_t entry) noexcept {
  const std::uint32_t n = mb::entryLength(entry);
  const std::uint32_t bytes = n == 4 ? mb::gb18030Bytes(mb::entryBytes(entry)) : mb::entryBytes(entry);
  if (out != nullptr)
    for (std::uint32_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(bytes >> (8 * (n - 1 - i)));
  return n;
}

// The encode entry of ch (a BMP unit or a packed pair) in the set's tables; 0 when
// the set has none for it. Surrogate units and values that are neither have none.
std::uint32_t tableEntry(const unsigned char *charset, std::uint32_t ch) noexcept {
  if (ch <= 0xFFFF) return layout::isSurrogate(ch) ? 0 : mb::bmpEntry(charset, ch);
  return layout::isPacked(ch) ? mb::supplementaryEntry(charset, ch) : 0;
}

} // namespace

// A character of a shift-sensitive set is one byte in the single-byte mode, the
// only mode a position tells without its text's shift state; the string
// conversions and the one-character bridge take two bytes after a shift-out.
std::uint32_t lengthMultiByte(const unsigned char *charset, const unsigned char *bytes,
                              std::uint32_t available) noexcept {
  if (available == 0) return 0;
  if (isShifted(charset)) return 1;
  const std::uint32_t n = (cd::load(charset, cd::kLeadByteTable, bytes[0]) & 3u) + 1;
  for (std::uint32_t i = 1; i < n; ++i)
    if (i >= available || !mb::isTrailByte(charset, bytes[i])) return i;
  return n;
}

// One byte for 0x00..0x80 and 0xFF; after a lead byte, a two-byte trail makes two
// bytes, a digit begins a four-byte code, which needs a lead byte and a digit.
std::uint32_t lengthGb18030(const unsigned char *, const unsigned char *bytes, std::uint32_t available) noexcept {
  if (available == 0) return 0;
  if (!gbLead(bytes[0]) || available < 2) return 1;
  if (gbTrail(bytes[1])) return 2;
  if (!gbDigit(bytes[1])) return 1;
  if (available < 3 || !gbLead(bytes[2])) return 2;
  if (available < 4 || !gbDigit(bytes[3])) return 3;
  return 4;
}

} // namespace nls

using namespace nls;

extern "C" {

NLS_API uint32_t nlsDecodeMultiByte(const unsigned char *charset, const unsigned char *bytes, uint32_t length) {
  if (charset == nullptr || bytes == nullptr || length == 0) return kReplacement;
  if (length == 1) return cd::load(charset, cd::kToUnicodeTable, bytes[0]);
  return mb::decodeRows(charset, bytes, length);
}

NLS_API uint32_t nlsEncodeMultiByte(const unsigned char *charset, unsigned char *out, uint32_t ch, uint32_t,
                                    nlsEnv *) {
  if (charset == nullptr) return 0;
  const std::uint32_t entry = tableEntry(charset, ch);
  return writeEntry(out, entry != 0 ? entry : cd::load(charset, mb::kSubstitute));
}

NLS_API uint32_t nlsDecodeGb18030(const unsigned char *charset, const unsigned char *bytes, uint32_t length) {
  if (charset == nullptr || bytes == nullptr) return kReplacement;
  switch (length) {
  case 1: return cd::load(charset, cd::kToUnicodeTable, bytes[0]);
  case 2: return mb::decodeRows(charset, bytes, 2);
  case 4: break;
  default: return kReplacement;
  }
  if (!gbLead(bytes[0]) || !gbDigit(bytes[1]) || !gbLead(bytes[2]) || !gbDigit(bytes[3])) return kReplacement;
  return mb::gb18030Value(charset, mb::gb18030Index(bytes[0], bytes[1], bytes[2], bytes[3]));
}

NLS_API uint32_t nlsEncodeGb18030(const unsigned char *charset, unsigned char *out, uint32_t ch, uint32_t,
                                  nlsEnv *) {
  if (charset == nullptr) return 0;
  std::uint32_t entry = tableEntry(charset, ch);
  if (entry == 0 && ch > 0xFFFF && layout::isPacked(ch))
    entry = mb::encodeEntry(4, mb::kGb18030SupplementaryBase + (layout::packedToCodePoint(ch) - 0x10000));
  return writeEntry(out, entry != 0 ? entry : cd::load(charset, mb::kSubstitute));
}

} // extern "C"
