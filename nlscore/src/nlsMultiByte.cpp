// nlscore/src/nlsMultiByte.cpp: the converters of GB18030 and of the table-driven multi-byte sets.
#include "nlsCodec.h"
#include "nlsInternal.h"

namespace nls {
std::uint32_t lengthGb18030(const unsigned char *, const unsigned char *, std::uint32_t available) noexcept { return available == 0 ? 0 : 1; }
std::uint32_t lengthMultiByte(const unsigned char *, const unsigned char *, std::uint32_t available) noexcept { return available == 0 ? 0 : 1; }
} // namespace nls

extern "C" {

NLS_API uint32_t nlsDecodeGb18030(const unsigned char *, const unsigned char *, uint32_t) { return 0xFFFD; }
NLS_API uint32_t nlsEncodeGb18030(const unsigned char *, unsigned char *, uint32_t, uint32_t, nlsEnv *) { return 0; }
NLS_API uint32_t nlsDecodeMultiByte(const unsigned char *, const unsigned char *, uint32_t) { return 0xFFFD; }
NLS_API uint32_t nlsEncodeMultiByte(const unsigned char *, unsigned char *, uint32_t, uint32_t, nlsEnv *) { return 0; }

} // extern "C"
