// string/lxuEdit.cpp: adding to, removing from, padding and trimming a string in place.
#include "char/lxuChar.h"

LXU_EXPORT uint32_t lxuAddToStr(lxuContext *, lxuCodeUnit *, const lxuCodeUnit *, uint32_t, uint32_t) noexcept {
  return 0;
}
LXU_EXPORT uint32_t lxuRmFromStr(lxuContext *, lxuCodeUnit *, uint32_t) noexcept { return 0; }
LXU_EXPORT uint32_t lxuPadStr(lxuContext *, lxuCodeUnit *, const lxuCodeUnit *, uint32_t, uint32_t) noexcept {
  return 0;
}
LXU_EXPORT uint32_t lxuTrimStr(lxuContext *, lxuCodeUnit *, uint32_t) noexcept { return 0; }
