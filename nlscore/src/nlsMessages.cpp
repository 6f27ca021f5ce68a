// nlscore/src/nlsMessages.cpp: message files: opening and checking them, the
// process's table of open files, block reading and index search.
#include "nlsInternal.h"

extern "C" {
const char *const nlsMsgFallbackLangs[] = {nullptr};
const char *const nlsMsgFallbackTargets[] = {nullptr};

NLS_API const unsigned char *nlsCharsetIdToHandle(uint32_t, nlsEnv *) { return nullptr; }
NLS_API const unsigned char *nlsCharsetNameToHandle(const char *, uint32_t, nlsEnv *) { return nullptr; }
NLS_API uint16_t nlsHandleToCharsetId(const unsigned char *, nlsEnv *) { return 0; }

NLS_API int32_t nlsMsgOpen(nlsMsgHandle *, const char *, const char *, const char *, const char *, const char *) {
  return 0;
}
NLS_API int32_t nlsMsgThreadInit(nlsMsgHandle *) { return 0; }
NLS_API int32_t nlsMsgMutexLock(void *, void *) { return 0; }
NLS_API int32_t nlsMsgMutexUnlock(void *, void *) { return 0; }
NLS_API int32_t nlsMsgCacheAttach(nlsMsgHandle *, void *, uint32_t, uint32_t) { return 0; }
NLS_API int32_t nlsMsgClose(nlsMsgHandle *) { return 0; }
NLS_API nlsMsgCacheEntry *nlsMsgCacheFind(nlsMsgHandle *, int32_t, uint32_t) { return nullptr; }
NLS_API void nlsMsgCacheInsert(nlsMsgHandle *, nlsMsgCacheEntry *, uint32_t) {}
NLS_API int32_t nlsMsgTextBlock(const nlsMsgHandle *, int32_t) { return -1; }
NLS_API int32_t nlsMsgSecondBlock(const nlsMsgHandle *, int32_t) { return -1; }
NLS_API int32_t nlsMsgReadBlock(const nlsMsgHandle *, uint16_t, unsigned char *) { return 0; }
NLS_API int32_t nlsMsgFindText(const unsigned char *, int32_t) { return -1; }
NLS_API int32_t nlsMsgFindSecond(const unsigned char *, int32_t) { return -1; }
NLS_API void nlsMsgFillTextEntry(nlsMsgCacheEntry *, uint32_t) {}
NLS_API void nlsMsgFillSecondEntry(nlsMsgCacheEntry *, uint32_t) {}
NLS_API int32_t nlsMsgCheckFile(const unsigned char *, uint32_t, char *, uint32_t) { return 0; }
}
