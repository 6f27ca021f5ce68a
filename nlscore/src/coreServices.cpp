// nlscore/src/coreServices.cpp: the core services library: reader/writer locks in
// a caller's memory and byte-string comparison.
#include "coreServices.h"

extern "C" {
CORE_API int32_t coreRwLockInit(void *) { return 38; }
CORE_API int32_t coreRwLockDestroy(void *) { return 38; }
CORE_API int32_t coreRwLockShared(void *, void *) { return 38; }
CORE_API int32_t coreRwLockExclusive(void *, void *) { return 38; }
CORE_API int32_t coreRwUnlock(void *, void *) { return 38; }
CORE_API int32_t coreStrCompare(const char *, const char *) { return 1; }
}
