// nlscore/src/nlsSetup.cpp: the process-wide global area, the once-per-process
// initialisation and the environments. Every initialised environment points to
// the one process directory, so an object loaded once serves every environment.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "nlsInternal.h"

namespace nls {
namespace {

void *allocateBlock(void *, size_t bytes) noexcept { return std::malloc(bytes); }
void releaseBlock(void *, void *block) noexcept { std::free(block); }

constinit nlsGlobalArea gGlobalArea = {allocateBlock, nullptr, releaseBlock, nullptr};

// The handle nlsInitGlobal returns: its address is all a caller needs; the
// directory it names is the one every environment uses.
struct GlobalHandle {
  std::uint32_t mark;
  nlsObjectDirectory *directory;
};
inline constexpr std::uint32_t kGlobalMark = 0x4E4C5347u; // "NLSG"
constinit GlobalHandle gGlobalHandle = {0, nullptr};
std::once_flag gGlobalOnce;

// nlsInitGlobal status codes.
inline constexpr std::uint32_t kStatusOk = 0;
inline constexpr std::uint32_t kStatusBadMode = 1;
inline constexpr std::uint32_t kStatusNoMemory = 2;
inline constexpr std::uint32_t kStatusTest = 3;

void setStatus(std::uint32_t *status, std::uint32_t value) noexcept {
  if (status != nullptr) *status = value;
}

// Zeroes the block and leaves it pointing to the empty directory, not initialised.
void blankEnv(nlsEnv *env) noexcept {
  std::memset(static_cast<void *>(env), 0, NLS_ENV_BYTES);
  env->objectDirectory = emptyDirectory();
}

} // namespace
} // namespace nls

using namespace nls;

extern "C" {

NLS_API nlsGlobalArea *nlsGetGlobalArea(uint32_t, uint32_t) {
  if (failByTest(NLS_TEST_GET_GLOBAL_AREA)) return nullptr;
  return &gGlobalArea;
}

NLS_API void *nlsInitGlobal(void *, uint32_t mode, uint32_t *status) {
  if (failByTest(NLS_TEST_INIT_GLOBAL)) {
    setStatus(status, kStatusTest);
    return nullptr;
  }
  if (mode != 1) {
    setLastError("nlsInitGlobal: mode %u is not 1", mode);
    setStatus(status, kStatusBadMode);
    return nullptr;
  }
  std::call_once(gGlobalOnce, [] {
    gGlobalHandle.directory = processDirectory();
    gGlobalHandle.mark = kGlobalMark;
  });
  if (gGlobalHandle.directory == nullptr) {
    setLastErrorText("nlsInitGlobal: no memory for the object directory");
    setStatus(status, kStatusNoMemory);
    return nullptr;
  }
  setStatus(status, kStatusOk);
  return &gGlobalHandle;
}

NLS_API int32_t nlsInitEnv(nlsEnv *env, void *globalHandle, void *, uint32_t) {
  if (env == nullptr) return 0;
  // A failed initialisation still leaves a block a reader can walk safely.
  blankEnv(env);
  if (failByTest(NLS_TEST_INIT_ENV)) return 0;
  if (globalHandle == nullptr) return 0;
  nlsObjectDirectory *directory = processDirectory();
  if (directory == nullptr) return 0;
  env->objectDirectory = directory;
  env->initMark = NLS_ENV_MARK;
  return 1;
}

NLS_API int32_t nlsTermEnv(nlsEnv *env) {
  if (failByTest(NLS_TEST_TERM_ENV)) return 0;
  if (env == nullptr || env->initMark != NLS_ENV_MARK) return 0;
  env->initMark = 0;
  env->objectDirectory = emptyDirectory();
  return 1;
}

} // extern "C"
