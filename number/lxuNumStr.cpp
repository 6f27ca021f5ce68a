// number/lxuNumStr.cpp: integers to and from numeric strings.
#include "context/lxuUnicode.h"

LXU_EXPORT uint32_t lxuCnvIntToNumStr(lxuContext *, lxuCodeUnit *, uint32_t, int32_t, uint32_t, uint32_t) noexcept {
  return LXU_NUM_NOFIT;
}

LXU_EXPORT uint32_t lxuCnvNumStrToInt(lxuContext *, int32_t *, const lxuCodeUnit *, uint32_t, uint32_t) noexcept {
  return LXU_NUM_INVALID;
}
