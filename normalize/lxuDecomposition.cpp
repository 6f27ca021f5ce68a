// normalize/lxuDecomposition.cpp: resumable decomposition and canonical ordering.
#include "char/lxuChar.h"

LXU_EXPORT uint32_t lxuDecomposition(lxuContext *, lxuCodeUnit *, uint32_t, const lxuCodeUnit *, uint32_t,
                                     int32_t *, uint8_t) noexcept {
  return LXU_NORM_ERROR;
}

LXU_EXPORT uint32_t lxuCanonicalize(lxuContext *, lxuCodeUnit *, const lxuCodeUnit *, uint32_t count) noexcept {
  return count;
}
