// nlscore/src/nlsUtf.cpp: the converters of the Unicode encodings.
#include "nlsCodec.h"
#include "nlsInternal.h"

namespace nls {
std::uint32_t lengthUtf8(const unsigned char *, const unsigned char *, std::uint32_t available) noexcept { return available == 0 ? 0 : 1; }
std::uint32_t lengthUtf8Full(const unsigned char *, const unsigned char *, std::uint32_t available) noexcept { return available == 0 ? 0 : 1; }
std::uint32_t lengthUtfEbcdic(const unsigned char *, const unsigned char *, std::uint32_t available) noexcept { return available == 0 ? 0 : 1; }
std::uint32_t lengthUtf16Be(const unsigned char *, const unsigned char *, std::uint32_t available) noexcept { return available == 0 ? 0 : 1; }
std::uint32_t lengthUtf16Le(const unsigned char *, const unsigned char *, std::uint32_t available) noexcept { return available == 0 ? 0 : 1; }
std::uint32_t lengthUtf32(const unsigned char *, const unsigned char *, std::uint32_t available) noexcept { return available == 0 ? 0 : 1; }
} // namespace nls

extern "C" {

NLS_API uint32_t nlsDecodeUtf8(const unsigned char *, const unsigned char *, uint32_t) { return 0xFFFD; }
NLS_API uint32_t nlsEncodeUtf8(const unsigned char *, unsigned char *, uint32_t, uint32_t, nlsEnv *) { return 0; }
NLS_API uint32_t nlsDecodeUtf8Full(const unsigned char *, const unsigned char *, uint32_t) { return 0xFFFD; }
NLS_API uint32_t nlsEncodeUtf8Full(const unsigned char *, unsigned char *, uint32_t, uint32_t, nlsEnv *) { return 0; }
NLS_API uint32_t nlsDecodeUtfEbcdic(const unsigned char *, const unsigned char *, uint32_t) { return 0xFFFD; }
NLS_API uint32_t nlsEncodeUtfEbcdic(const unsigned char *, unsigned char *, uint32_t, uint32_t, nlsEnv *) { return 0; }
NLS_API uint32_t nlsDecodeUtf16Be(const unsigned char *, const unsigned char *, uint32_t) { return 0xFFFD; }
NLS_API uint32_t nlsEncodeUtf16Be(const unsigned char *, unsigned char *, uint32_t, uint32_t, nlsEnv *) { return 0; }
NLS_API uint32_t nlsDecodeUtf16Le(const unsigned char *, const unsigned char *, uint32_t) { return 0xFFFD; }
NLS_API uint32_t nlsEncodeUtf16Le(const unsigned char *, unsigned char *, uint32_t, uint32_t, nlsEnv *) { return 0; }
NLS_API uint32_t nlsDecodeUtf32(const unsigned char *, const unsigned char *, uint32_t) { return 0xFFFD; }
NLS_API uint32_t nlsEncodeUtf32(const unsigned char *, unsigned char *, uint32_t, uint32_t, nlsEnv *) { return 0; }

} // extern "C"
