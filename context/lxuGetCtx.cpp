// context/lxuGetCtx.cpp: creating, converting and releasing contexts.
// A context is an NLS language handle bound to the character data object; one made
// here owns exactly its two blocks, and every failure releases what was obtained.
#include <new>

#include "context/lxuUnicode.h"
#include "nls.h"

namespace {

// The object kind code the NLS core uses for character-set objects.
constexpr std::uint32_t kCharsetKind = NLS_KIND_CHARSET;

void releaseBlock(const nlsGlobalArea *area, void *block) noexcept {
  area->release(area->releaseContext, block);
}

// Gives back both blocks of a context that is not returned, the environment
// block first; an initialised environment is terminated before that.
[[nodiscard]] lxuContext *abandon(const nlsGlobalArea *area, void *envBlock, void *handleBlock,
                                  nlsEnv *initialisedEnv) noexcept {
  if (initialisedEnv != nullptr) (void)nlsTermEnv(initialisedEnv);
  releaseBlock(area, envBlock);
  releaseBlock(area, handleBlock);
  return nullptr;
}

// The object index of the character data object (0 when the NLS core has none).
[[nodiscard]] std::uint32_t characterDataIndex(const nlsEnv *env) noexcept {
  return nlsCharsetIdToIndex(NLS_CHARSET_UTF16, env->objectDirectory->objectTable, kCharsetKind, nullptr, 0);
}

} // namespace

// The environment block is allocated before the handle; after that the NLS core
// is initialised, the language built in the handle and the character data object
// bound. Every failure goes through abandon(), which terminates an initialised
// environment before either block goes back.
LXU_EXPORT lxuContext *lxuGetCtx(nlsGlobalArea *globalArea, void *initArgument,
                                 const char *languageSpec) noexcept {
  const nlsGlobalArea *area = globalArea != nullptr ? globalArea : nlsGetGlobalArea(0, 0);
  if (area == nullptr) return nullptr;

  void *envBlock = area->allocate(area->allocateContext, NLS_ENV_BYTES);
  if (envBlock == nullptr) return nullptr;
  void *handleBlock = area->allocate(area->allocateContext, NLS_LANG_HANDLE_BYTES);
  if (handleBlock == nullptr) {
    releaseBlock(area, envBlock);
    return nullptr;
  }

  std::uint32_t status = 0; // the NLS core reports here; the result alone decides
  void *global = nlsInitGlobal(initArgument, 1, &status);
  if (global == nullptr) return abandon(area, envBlock, handleBlock, nullptr);

  nlsEnv *env = ::new (envBlock) nlsEnv;
  (void)nlsInitEnv(env, global, initArgument, 0);

  nlsLangHandle *handle = ::new (handleBlock) nlsLangHandle;
  nlsLangHandle *ctx = (languageSpec != nullptr && languageSpec[0] != '\0')
                           ? nlsLangFromName(languageSpec, 0, handle, 0, env)
                           : nlsLangFromEnvironment(handle, 0, env);
  // An unknown language: the handle holds no language and is never returned.
  if (ctx == nullptr) return abandon(area, envBlock, handleBlock, env);

  env->ownedByContext = 1;
  ctx->environment = env;
  ctx->handleFlags |= NLS_HANDLE_OWNED;

  if ((ctx->handleFlags & NLS_HANDLE_UTF16) != 0) {
    // The language's own character set is UTF-16: its object is the character
    // data object, which the NLS core loaded when it built the language.
    ctx->unicodeIndex = ctx->charsetIndex;
    return ctx;
  }

  const std::uint32_t index = characterDataIndex(env);
  ctx->unicodeIndex = static_cast<std::uint16_t>(index);
  if (nlsLoadObject(index, kCharsetKind, env) != 0) return ctx;
  return abandon(area, envBlock, handleBlock, env);
}

// Ownership is proven by both marks lxuGetCtx set, the environment's and the
// handle's, before anything is terminated.
LXU_EXPORT int32_t lxuFreCtx(nlsGlobalArea *globalArea, lxuContext *ctx) noexcept {
  if (ctx == nullptr) return 0;
  nlsEnv *env = ctx->environment;
  if (env == nullptr || env->ownedByContext == 0) return 0;
  if ((ctx->handleFlags & NLS_HANDLE_OWNED) == 0) return 0;
  if (nlsTermEnv(env) == 0) return 0;

  const nlsGlobalArea *area = globalArea != nullptr ? globalArea : nlsGetGlobalArea(0, 0);
  if (area == nullptr) return 0;
  releaseBlock(area, env);
  releaseBlock(area, ctx);
  return 1;
}

// The object index is stored only once the load succeeded, so a failure leaves
// the handle as it was.
LXU_EXPORT lxuContext *lxuCvtToCtx(nlsLangHandle *languageHandle, nlsEnv *environment) noexcept {
  if (environment == nullptr || languageHandle == nullptr) return nullptr;
  if (languageHandle->unicodeIndex == 0) {
    const std::uint32_t index = characterDataIndex(environment);
    if (nlsLoadObject(index, kCharsetKind, environment) == 0) return nullptr;
    languageHandle->unicodeIndex = static_cast<std::uint16_t>(index);
  }
  languageHandle->environment = environment;
  return languageHandle;
}
