// nlscore/src/nlsText.cpp: converting texts between a character set and UTF-16.
#include "nlsInternal.h"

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
