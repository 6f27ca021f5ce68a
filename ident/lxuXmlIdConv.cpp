// ident/lxuXmlIdConv.cpp: XML name escaping.
#include "context/lxuUnicode.h"

LXU_EXPORT uint32_t lxuXmlIdConv(lxuContext *, lxuCodeUnit *, uint32_t, const lxuCodeUnit *, uint32_t,
                                 uint32_t) noexcept {
  return 0;
}
