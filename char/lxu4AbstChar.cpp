// char/lxu4AbstChar.cpp: one character between the language's own character set and Unicode.
#include "context/lxuUnicode.h"

LXU_EXPORT uint32_t lxu4GUb1AbstChar(lxuContext *, const unsigned char *) noexcept { return 0xFFFD; }

LXU_EXPORT uint32_t lxu4PUb1AbstChar(lxuContext *, unsigned char *, uint32_t) noexcept { return 0; }
