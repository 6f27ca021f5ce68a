// nlscore/src/nlsText.cpp: converting texts between a character set and UTF-16.
#include "nlsInternal.h"
#include "nlsText.h"

extern "C" {

NLS_API uint32_t nlsTextToUtf16(uint16_t *, uint32_t, const unsigned char *, const unsigned char *, uint32_t, uint32_t,
                                nlsEnv *) {
  return 0;
}

NLS_API uint32_t nlsUtf16ToText(unsigned char *, const unsigned char *, uint32_t, const uint16_t *, uint32_t, uint32_t,
                                nlsEnv *) {
  return 0;
}

NLS_API uint32_t nlsConvertText(unsigned char *, const unsigned char *, uint32_t, const unsigned char *,
                                const unsigned char *, uint32_t, nlsEnv *) {
  return 0;
}

NLS_API uint32_t nlsTextLen(const void *) { return 0; }

} // extern "C"

namespace nls {

std::uint32_t characterBytes(const unsigned char *, const unsigned char *, std::uint32_t) noexcept { return 0; }
std::uint32_t terminatorBytes(const unsigned char *) noexcept { return 1; }
bool wellFormedText(const unsigned char *, const unsigned char *, std::uint32_t) noexcept { return false; }

} // namespace nls
