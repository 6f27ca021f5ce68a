// ident/lxuZelIdentifier.cpp: unquoted identifiers.
#include "context/lxuUnicode.h"

LXU_EXPORT int32_t lxuZelIdentifier(lxuContext *, const lxuCodeUnit *, uint32_t) noexcept { return 0; }
