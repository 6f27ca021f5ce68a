// normalize/lxuComposition.cpp: canonical composition.
#include "char/lxuChar.h"

LXU_EXPORT uint32_t lxuComposition(lxuContext *, lxuCodeUnit *, const lxuCodeUnit *, uint32_t) noexcept {
  return LXU_NORM_ERROR;
}
