/* nlscore/include/coreServices.h: the core services library (libcoresvc), the
** platform layer under the NLS core and lxu: reader/writer locks kept in a
** caller's memory, and byte-string comparison. */
#ifndef CORE_SERVICES_H
#define CORE_SERVICES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(CORE_BUILDING_LIBRARY)
#define CORE_API __attribute__((visibility("default")))
#else
#define CORE_API
#endif

/* Bytes a reader/writer lock object takes in a caller's memory, at any address
** (the lock sits inside at the first address its type's alignment allows). */
#define CORE_RWLOCK_BYTES 168u

/* Sets up the lock object at lockObject (CORE_RWLOCK_BYTES). Returns 0, or an
** errno value. */
CORE_API int32_t coreRwLockInit(void *lockObject);

/* Releases what coreRwLockInit set up. The lock must not be held. Returns 0, or an
** errno value. */
CORE_API int32_t coreRwLockDestroy(void *lockObject);

/* Takes the lock shared or exclusive; coreRwUnlock releases whichever the calling
** thread took. threadContext is the handle's thread context: with a null one the
** calls do nothing and return 0. Return 0, or an errno value. */
CORE_API int32_t coreRwLockShared(void *threadContext, void *lockObject);
CORE_API int32_t coreRwLockExclusive(void *threadContext, void *lockObject);
CORE_API int32_t coreRwUnlock(void *threadContext, void *lockObject);

/* Compares two zero-terminated byte strings byte by byte as unsigned values:
** negative, 0 (exactly when they are equal) or positive. A null string sorts
** before every other, two nulls are equal. */
CORE_API int32_t coreStrCompare(const char *left, const char *right);

#ifdef __cplusplus
}
#endif

#endif /* CORE_SERVICES_H */
