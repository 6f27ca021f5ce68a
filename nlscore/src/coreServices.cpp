// nlscore/src/coreServices.cpp: the core services library: reader/writer locks in
// a caller's memory and byte-string comparison. A lock object is a
// pthread_rwlock_t placed at the first address inside the caller's
// CORE_RWLOCK_BYTES that its alignment allows, so the caller's block may start at
// any address (the message handle, packed to 4 bytes, puts it at one).
#include <pthread.h>

#include <cerrno>
#include <cstdint>
#include <new>

#include "coreServices.h"

namespace {

// Even a block at the worst address holds the lock.
static_assert(sizeof(pthread_rwlock_t) + alignof(pthread_rwlock_t) - 1 <= CORE_RWLOCK_BYTES);

// The lock inside the caller's block: the same address for every call on one block.
[[nodiscard]] pthread_rwlock_t *lockIn(void *lockObject) noexcept {
  const auto at = reinterpret_cast<std::uintptr_t>(lockObject);
  const std::uintptr_t aligned = (at + alignof(pthread_rwlock_t) - 1) & ~std::uintptr_t{alignof(pthread_rwlock_t) - 1};
  return reinterpret_cast<pthread_rwlock_t *>(aligned);
}

} // namespace

extern "C" {

CORE_API int32_t coreRwLockInit(void *lockObject) {
  if (lockObject == nullptr) return EINVAL;
  pthread_rwlock_t *lock = ::new (static_cast<void *>(lockIn(lockObject))) pthread_rwlock_t;
  return pthread_rwlock_init(lock, nullptr);
}

CORE_API int32_t coreRwLockDestroy(void *lockObject) {
  if (lockObject == nullptr) return EINVAL;
  return pthread_rwlock_destroy(lockIn(lockObject));
}

CORE_API int32_t coreRwLockShared(void *threadContext, void *lockObject) {
  if (threadContext == nullptr) return 0;
  if (lockObject == nullptr) return EINVAL;
  return pthread_rwlock_rdlock(lockIn(lockObject));
}

CORE_API int32_t coreRwLockExclusive(void *threadContext, void *lockObject) {
  if (threadContext == nullptr) return 0;
  if (lockObject == nullptr) return EINVAL;
  return pthread_rwlock_wrlock(lockIn(lockObject));
}

CORE_API int32_t coreRwUnlock(void *threadContext, void *lockObject) {
  if (threadContext == nullptr) return 0;
  if (lockObject == nullptr) return EINVAL;
  return pthread_rwlock_unlock(lockIn(lockObject));
}

CORE_API int32_t coreStrCompare(const char *left, const char *right) {
  if (left == nullptr || right == nullptr) {
    if (left == right) return 0;
    return left == nullptr ? -1 : 1;
  }
  const auto *l = reinterpret_cast<const unsigned char *>(left);
  const auto *r = reinterpret_cast<const unsigned char *>(right);
  while (*l != 0 && *l == *r) {
    ++l;
    ++r;
  }
  return static_cast<int32_t>(*l) - static_cast<int32_t>(*r);
}

} // extern "C"
