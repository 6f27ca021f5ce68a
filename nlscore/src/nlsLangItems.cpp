// nlscore/src/nlsLangItems.cpp: the items of a language handle.
#include "nlsInternal.h"

extern "C" {

NLS_API const char *nlsLangItemName(uint32_t) { return nullptr; }

NLS_API char *nlsGetLangInfo(const nlsLangHandle *, uint32_t, char *, uint32_t, nlsEnv *) { return nullptr; }

NLS_API int32_t nlsFindLangItem(const nlsLangHandle *, const unsigned char *, uint32_t, uint32_t, uint32_t, nlsEnv *) {
  return NLS_FIND_NOT_FOUND;
}

NLS_API int32_t nlsModifyLangItem(nlsLangHandle *, const unsigned char *, uint32_t, uint32_t, uint32_t, uint32_t,
                                  nlsEnv *) {
  return NLS_ITEM_UNKNOWN;
}

} // extern "C"
