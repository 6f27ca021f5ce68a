// number/lxuCount.cpp: code points, text elements and display columns of a text.
#include "char/lxuChar.h"

LXU_EXPORT uint32_t lxuCntElementGivenCodepoint(lxuContext *, const lxuCodeUnit *, uint32_t, uint32_t) noexcept {
  return 0;
}
LXU_EXPORT uint32_t lxuCntCodepointGivenElement(lxuContext *, const lxuCodeUnit *, uint32_t, uint32_t) noexcept {
  return 0;
}
