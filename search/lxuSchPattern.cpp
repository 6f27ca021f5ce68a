// search/lxuSchPattern.cpp: the n-th occurrence of a pattern.
#include "context/lxuUnicode.h"

LXU_EXPORT const lxuCodeUnit *lxuSchPattern(lxuContext *, const lxuCodeUnit *, uint32_t, const lxuCodeUnit *,
                                            uint32_t, uint32_t, uint32_t) noexcept {
  return nullptr;
}
