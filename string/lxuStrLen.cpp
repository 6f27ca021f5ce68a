// string/lxuStrLen.cpp: the length of a zero-terminated UTF-16 string.
#include "context/lxuUnicode.h"

LXU_EXPORT uint32_t lxuStrLen(lxuContext *, const lxuCodeUnit *str) noexcept {
  if (str == nullptr) return 0;
  const lxuCodeUnit *end = str;
  while (*end != 0) ++end;
  return static_cast<uint32_t>(end - str);
}
