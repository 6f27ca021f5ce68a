// search/lxuSchSet.cpp: the first or last character of a text in a set.
#include "context/lxuUnicode.h"

LXU_EXPORT const lxuCodeUnit *lxuSchSet(lxuContext *, const lxuCodeUnit *, uint32_t, const lxuCodeUnit *, uint32_t,
                                        uint32_t) noexcept {
  return nullptr;
}
