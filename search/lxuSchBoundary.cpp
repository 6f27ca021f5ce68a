// search/lxuSchBoundary.cpp: the n-th boundary of a kind before or after a position.
#include "search/lxuBoundary.h"

LXU_EXPORT const lxuCodeUnit *lxuSchBoundary(lxuContext *, const lxuCodeUnit *, uint32_t, uint32_t,
                                             uint32_t) noexcept {
  return nullptr;
}
