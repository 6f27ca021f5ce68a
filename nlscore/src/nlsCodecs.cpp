// nlscore/src/nlsCodecs.cpp: choosing the converter family of a character set:
// first by its id, then by its four-byte Unicode flag, else its own table-driven
// multi-byte encoding; and the exported character length on top of it.
#include "layout/charData.h"
#include "nlsCodec.h"
#include "nlsInternal.h"

namespace nls {
namespace {

namespace cd = layout::chardata;

constexpr Codec kGb18030{lengthGb18030, nlsDecodeGb18030, nlsEncodeGb18030};
constexpr Codec kUtf8{lengthUtf8, nlsDecodeUtf8, nlsEncodeUtf8};
constexpr Codec kUtfEbcdic{lengthUtfEbcdic, nlsDecodeUtfEbcdic, nlsEncodeUtfEbcdic};
constexpr Codec kUtf8Full{lengthUtf8Full, nlsDecodeUtf8Full, nlsEncodeUtf8Full};
constexpr Codec kUtf16Be{lengthUtf16Be, nlsDecodeUtf16Be, nlsEncodeUtf16Be};
constexpr Codec kUtf16Le{lengthUtf16Le, nlsDecodeUtf16Le, nlsEncodeUtf16Le};
constexpr Codec kUtf32{lengthUtf32, nlsDecodeUtf32, nlsEncodeUtf32};
constexpr Codec kMultiByte{lengthMultiByte, nlsDecodeMultiByte, nlsEncodeMultiByte};

} // namespace

const Codec *codecFor(const unsigned char *charset) noexcept {
  if (charset == nullptr) return nullptr;
  switch (cd::load(charset, cd::kCharsetId)) {
  case 854: return &kGb18030;
  case 871: return &kUtf8;
  case 872: return &kUtfEbcdic;
  case 873: return &kUtf8Full;
  case NLS_CHARSET_UTF16: return &kUtf16Be;
  case NLS_CHARSET_UTF16LE: return &kUtf16Le;
  default: break;
  }
  const std::uint32_t flags = cd::load(charset, cd::kCharsetFlags);
  if ((flags & cd::kFlagFourByteUnicode) != 0) return &kUtf32;
  if (cd::load(charset, cd::kMaxCharWidth) <= 1 && (flags & cd::kFlagShiftSensitive) == 0) return nullptr;
  return &kMultiByte;
}

} // namespace nls

extern "C" NLS_API uint32_t nlsCharacterLength(const unsigned char *charset, const unsigned char *bytes,
                                               uint32_t available) {
  if (bytes == nullptr || available == 0) return 0;
  const nls::Codec *codec = nls::codecFor(charset);
  return codec == nullptr ? 0 : codec->length(charset, bytes, available);
}
