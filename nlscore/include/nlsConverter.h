// nlscore/include/nlsConverter.h: which of the exported converters of nls.h
// ("One character") a character set takes: by its id (854 GB18030, 871 the UTF-8
// form with surrogate sequences, 872 UTF-EBCDIC, 873 UTF-8, 2000 and 2002 UTF-16
// either way round), then a set with the four-byte Unicode flag is UTF-32, and any
// other set its own table-driven encoding. The one statement of that rule, for
// the core's own conversions and for callers that convert one character
// themselves; it reads the set's header in place and names only exported
// functions, so whoever includes it links against the interface alone. C++ only.
#ifndef NLS_CONVERTER_H
#define NLS_CONVERTER_H

#include <cstdint>

#include "layout/charData.h"
#include "nls.h"

namespace nls {

// The converter families, in the order of the tables indexed by them.
enum class Family : std::uint8_t { Gb18030, Utf8, UtfEbcdic, Utf8Full, Utf16Be, Utf16Le, Utf32, MultiByte };
inline constexpr std::uint32_t kFamilyCount = 8;

// The family of charset. A single-byte set falls under MultiByte too: the rule
// does not tell it apart, its callers do (they read such sets from their tables).
[[nodiscard]] inline Family familyOf(const unsigned char *charset) noexcept {
  namespace cd = layout::chardata;
  switch (cd::load(charset, cd::kCharsetId)) {
  case 854: return Family::Gb18030;
  case 871: return Family::Utf8;
  case 872: return Family::UtfEbcdic;
  case 873: return Family::Utf8Full;
  case NLS_CHARSET_UTF16: return Family::Utf16Be;
  case NLS_CHARSET_UTF16LE: return Family::Utf16Le;
  default: break;
  }
  if ((cd::load(charset, cd::kCharsetFlags) & cd::kFlagFourByteUnicode) != 0) return Family::Utf32;
  return Family::MultiByte;
}

// The decoder and encoder of a family (their contracts are in nls.h).
struct Converter {
  std::uint32_t (*decode)(const unsigned char *, const unsigned char *, std::uint32_t);
  std::uint32_t (*encode)(const unsigned char *, unsigned char *, std::uint32_t, std::uint32_t, nlsEnv *);
};

[[nodiscard]] inline Converter converterOf(const unsigned char *charset) noexcept {
  constexpr Converter kConverters[kFamilyCount] = {
      {nlsDecodeGb18030, nlsEncodeGb18030},   {nlsDecodeUtf8, nlsEncodeUtf8},
      {nlsDecodeUtfEbcdic, nlsEncodeUtfEbcdic}, {nlsDecodeUtf8Full, nlsEncodeUtf8Full},
      {nlsDecodeUtf16Be, nlsEncodeUtf16Be},   {nlsDecodeUtf16Le, nlsEncodeUtf16Le},
      {nlsDecodeUtf32, nlsEncodeUtf32},       {nlsDecodeMultiByte, nlsEncodeMultiByte}};
  return kConverters[static_cast<std::uint32_t>(familyOf(charset))];
}

} // namespace nls

#endif // NLS_CONVERTER_H
