// message/lxumsicmt.cpp: preparing a message handle: which message files open, in
// which order, and the handle fields retrieval reads.
#include "lxu.h"
#include "nls.h"

extern "C" LXU_API lxuMsgHandle *lxumsicmt(lxuMsgHandle *handle, const lxuCodeUnit *, const lxuCodeUnit *,
                                           const lxuCodeUnit *, lxuContext *, uint32_t *textCacheSize,
                                           uint32_t *, const lxuCodeUnit *, uint8_t, uint8_t *) noexcept {
  if (textCacheSize != nullptr) *textCacheSize = 0;
  return handle;
}
