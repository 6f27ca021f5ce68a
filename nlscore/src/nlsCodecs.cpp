// nlscore/src/nlsCodecs.cpp: the codec of a character set's converter family
// (nlsConverter.h has the rule that picks the family), and the exported
// character length on top of it.
#include "layout/charData.h"
#include "nlsCodec.h"
#include "nlsConverter.h"
#include "nlsInternal.h"

namespace nls {
namespace {

namespace cd = layout::chardata;

// The codecs in the order of nls::Family.
constexpr Codec kCodecs[kFamilyCount] = {
    {lengthGb18030, nlsDecodeGb18030, nlsEncodeGb18030},       {lengthUtf8, nlsDecodeUtf8, nlsEncodeUtf8},
    {lengthUtfEbcdic, nlsDecodeUtfEbcdic, nlsEncodeUtfEbcdic}, {lengthUtf8Full, nlsDecodeUtf8Full, nlsEncodeUtf8Full},
    {lengthUtf16Be, nlsDecodeUtf16Be, nlsEncodeUtf16Be},       {lengthUtf16Le, nlsDecodeUtf16Le, nlsEncodeUtf16Le},
    {lengthUtf32, nlsDecodeUtf32, nlsEncodeUtf32},             {lengthMultiByte, nlsDecodeMultiByte, nlsEncodeMultiByte}};

} // namespace

const Codec *codecFor(const unsigned char *charset) noexcept {
  if (charset == nullptr) return nullptr;
  const Family family = familyOf(charset);
  // A set the rule leaves to its own tables that is single-byte has no codec.
  if (family == Family::MultiByte && cd::load(charset, cd::kMaxCharWidth) <= 1 &&
      (cd::load(charset, cd::kCharsetFlags) & cd::kFlagShiftSensitive) == 0)
    return nullptr;
  return &kCodecs[static_cast<std::uint32_t>(family)];
}

} // namespace nls

extern "C" NLS_API uint32_t nlsCharacterLength(const unsigned char *charset, const unsigned char *bytes,
                                               uint32_t available) {
  if (bytes == nullptr || available == 0) return 0;
  const nls::Codec *codec = nls::codecFor(charset);
  return codec == nullptr ? 0 : codec->length(charset, bytes, available);
}
