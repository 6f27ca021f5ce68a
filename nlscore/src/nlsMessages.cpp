// nlscore/src/nlsMessages.cpp: a message handle's thread safety (its mutexes and
// reader/writer lock, kept inside the handle's fields), closing a handle, and the
// language substitution table. The files themselves are nlsMsgFiles.cpp's, the
// cache nlsMsgCache.cpp's.
#include <pthread.h>

#include <cerrno>
#include <cstdint>
#include <new>

#include "coreServices.h"
#include "nlsInternal.h"
#include "nlsMsgInternal.h"

namespace nls::msg {
namespace {

// What threadContext points to while a handle is thread-safe: the locks are in
// the handle itself, so one object serves every handle; its address is all a
// caller sees.
struct ThreadContext {
  std::uint32_t mark;
};
constinit ThreadContext gThreadContext = {0x4E4C5354u}; // "NLST"

inline constexpr std::size_t kMutexFieldBytes = sizeof(nlsMsgHandle::cacheMutex);
static_assert(sizeof(nlsMsgHandle::bufferMutex) == kMutexFieldBytes);
// Even a field at the worst address holds the mutex.
static_assert(sizeof(pthread_mutex_t) + alignof(pthread_mutex_t) - 1 <= kMutexFieldBytes);
static_assert(sizeof(nlsMsgHandle::handleLock) == CORE_RWLOCK_BYTES);

// The mutex inside a mutex field: the first address of the field its alignment
// allows, the same for every call on one handle.
[[nodiscard]] pthread_mutex_t *mutexIn(void *field) noexcept {
  const auto at = reinterpret_cast<std::uintptr_t>(field);
  const std::uintptr_t aligned = (at + alignof(pthread_mutex_t) - 1) & ~std::uintptr_t{alignof(pthread_mutex_t) - 1};
  return reinterpret_cast<pthread_mutex_t *>(aligned);
}

// Sets up the mutex of field, recursive or not: 0 or an errno value.
[[nodiscard]] int setUpMutex(void *field, bool recursive) noexcept {
  pthread_mutexattr_t attributes;
  int rc = pthread_mutexattr_init(&attributes);
  if (rc != 0) return rc;
  rc = pthread_mutexattr_settype(&attributes, recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL);
  if (rc == 0) rc = pthread_mutex_init(::new (static_cast<void *>(mutexIn(field))) pthread_mutex_t, &attributes);
  (void)pthread_mutexattr_destroy(&attributes);
  return rc;
}

} // namespace
} // namespace nls::msg

using namespace nls;
using namespace nls::msg;

extern "C" {

const char *const nlsMsgFallbackLangs[] = {"zh-hant", nullptr};
const char *const nlsMsgFallbackTargets[] = {"zh-hans", nullptr};

NLS_API int32_t nlsMsgThreadInit(nlsMsgHandle *handle) {
  if (failByTest(NLS_TEST_MSG_THREAD_INIT)) return 0;
  if (handle == nullptr) return 0;
  if (handle->threadContext != nullptr) return 1;
  if (setUpMutex(handle->cacheMutex, true) != 0) return 0;
  if (setUpMutex(handle->bufferMutex, false) != 0) {
    (void)pthread_mutex_destroy(mutexIn(handle->cacheMutex));
    return 0;
  }
  if (coreRwLockInit(handle->handleLock) != 0) {
    (void)pthread_mutex_destroy(mutexIn(handle->bufferMutex));
    (void)pthread_mutex_destroy(mutexIn(handle->cacheMutex));
    return 0;
  }
  handle->threadContext = &gThreadContext;
  return 1;
}

NLS_API int32_t nlsMsgMutexLock(void *threadContext, void *mutexObject) {
  if (threadContext == nullptr) return 0;
  if (mutexObject == nullptr) return EINVAL;
  return pthread_mutex_lock(mutexIn(mutexObject));
}

NLS_API int32_t nlsMsgMutexUnlock(void *threadContext, void *mutexObject) {
  if (threadContext == nullptr) return 0;
  if (mutexObject == nullptr) return EINVAL;
  return pthread_mutex_unlock(mutexIn(mutexObject));
}

NLS_API int32_t nlsMsgClose(nlsMsgHandle *handle) {
  if (handle == nullptr) return 0;
  if (handle->primaryFile != 0) closeFile(handle->primaryFile - 1);
  if (handle->reserved48 != 0) closeFile(handle->reserved48 - 1);
  handle->primaryFile = 0;
  handle->reserved48 = 0;
  handle->fallbackFile = -1;
  if (handle->threadContext != nullptr) {
    (void)coreRwLockDestroy(handle->handleLock);
    (void)pthread_mutex_destroy(mutexIn(handle->bufferMutex));
    (void)pthread_mutex_destroy(mutexIn(handle->cacheMutex));
    handle->threadContext = nullptr;
  }
  // A handle that served texts serves its cache now, or nothing; one that never
  // did keeps the state it had.
  const std::uint8_t after = handle->cacheDescriptor != nullptr ? NLS_MSG_STATE_CACHE_ONLY : NLS_MSG_STATE_NO_FILE;
  for (std::uint8_t *state : {&handle->textState, &handle->secondState})
    if (*state == NLS_MSG_STATE_OPEN || *state == NLS_MSG_STATE_CACHE_ONLY) *state = after;
  return 1;
}

} // extern "C"
