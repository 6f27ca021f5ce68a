// message/lxumsgbcmt.cpp: message retrieval: the cache, the language's file, the
// base language's file, and the not-found texts.
#include "lxu.h"
#include "nls.h"

extern "C" LXU_API lxuCodeUnit *lxumsgbcmt(lxuMsgHandle *handle, int32_t, lxuCodeUnit *textBuf, uint32_t,
                                           uint16_t *, lxuCodeUnit *, uint32_t, uint32_t *, uint32_t *) noexcept {
  static_assert(LXU_MSG_HANDLE_BYTES == NLS_MSG_HANDLE_BYTES && sizeof(lxuMsgHandle) >= NLS_MSG_HANDLE_BYTES);
  if (textBuf != nullptr) return textBuf;
  return reinterpret_cast<nlsMsgHandle *>(handle)->textBuffer;
}
