// string/lxuStrLen.cpp: the length of a zero-terminated UTF-16 string.
#include "context/lxuUnicode.h"
#include "string/lxuScan.h"

LXU_EXPORT uint32_t lxuStrLen(lxuContext *, const lxuCodeUnit *str) noexcept {
  if (str == nullptr) return 0;
  return static_cast<uint32_t>(lxu::scan::findZero(str) - str);
}
