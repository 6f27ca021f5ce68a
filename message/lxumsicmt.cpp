// message/lxumsicmt.cpp: preparing a message handle: which message files open, in
// which order, and the handle fields retrieval reads. The language's own files
// are tried first, then its substitute's, then the base language's; a handle
// whose files are not the base language's also opens "us" as the per-message
// fallback. Nothing is allocated: every string passes through local buffers.
#include <cstring>

#include "context/lxuItemText.h"
#include "message/lxuMessage.h"

namespace lxu::msg {
namespace {

inline constexpr std::uint32_t kInfoBytes = 100;     // a language item read from the core
inline constexpr std::uint32_t kCodeBytes = 99;      // a language code, without its zero byte
inline constexpr const char kAsciiName[] = "US7ASCII";
inline constexpr std::uint32_t kAsciiNameBytes = sizeof kAsciiName - 1;
inline constexpr const char kBaseLanguage[] = "AMERICAN_AMERICA.US7ASCII";
inline constexpr const char kBaseCode[] = "us";

// The message language code (item 61) of language into code (kCodeBytes + 1), a
// zero-terminated US7ASCII string; empty when the core gives no item. A language
// in US7ASCII gives its bytes as they are, any other set is converted.
void languageCode(const lxuContext *language, const unsigned char *languageSet, const unsigned char *asciiSet,
                  nlsEnv *env, char (&code)[kCodeBytes + 1]) noexcept {
  unsigned char item[kInfoBytes] = {};
  code[0] = '\0';
  if (nlsGetLangInfo(language, NLS_ITEM_MESSAGE_LANGUAGE, reinterpret_cast<char *>(item), kInfoBytes, env) ==
      nullptr)
    return;
  std::uint32_t bytes = 0;
  if (languageSet != nullptr && languageSet == asciiSet) {
    while (bytes < kCodeBytes && item[bytes] != 0) ++bytes;
    std::memcpy(code, item, bytes);
  } else {
    const std::uint32_t itemLength = itemTextBytes(item, kInfoBytes, itemTerminatorWidth(language, languageSet));
    bytes = nlsConvertText(reinterpret_cast<unsigned char *>(code), asciiSet, kCodeBytes, item, languageSet,
                           itemLength, env);
  }
  code[bytes < kCodeBytes ? bytes : kCodeBytes] = '\0';
}

// The base language's code into code, from a language handle built in a block of
// its own; false when that handle cannot be built or gives no code. *charsetId
// receives the id of the handle's character set when it was built.
bool baseLanguageCode(nlsEnv *env, char (&code)[kCodeBytes + 1], std::uint16_t *charsetId) noexcept {
  union {
    nlsLangHandle handle;
    unsigned char bytes[NLS_LANG_HANDLE_BYTES];
  } block;
  static_assert(sizeof block == NLS_LANG_HANDLE_BYTES);
  std::memset(&block, 0, sizeof block);
  const nlsLangHandle *base = nlsLangFromName(kBaseLanguage, 0, &block.handle, 0, env);
  if (base == nullptr) return false;
  *charsetId = base->charsetId;
  char item[kInfoBytes] = {};
  if (nlsGetLangInfo(base, NLS_ITEM_MESSAGE_LANGUAGE, item, kInfoBytes, env) == nullptr) return false;
  std::uint32_t bytes = 0;
  while (bytes < kCodeBytes && item[bytes] != 0) ++bytes;
  std::memcpy(code, item, bytes);
  code[bytes] = '\0';
  return true;
}

// Thread safety, when asked for: the core's locks, or the report that they could
// not be set up (the handle then works without them).
void setUpThreads(nlsMsgHandle *h, std::uint8_t threadSafe, std::uint8_t *threadFailed) noexcept {
  std::uint8_t failed = 0;
  if (threadSafe == 1 && nlsMsgThreadInit(h) == 0) {
    h->threadContext = nullptr;
    failed = 1;
  }
  if (threadFailed != nullptr) *threadFailed = failed;
}

} // namespace
} // namespace lxu::msg

using namespace lxu::msg;

// The handle keeps the caller's product and facility strings and language, not
// copies. The open calls come in a fixed order that the tests hold it to: the
// language's code with openArg2; on failure, the substitute of the first table
// entry equal to the code (no further entry is tried); then the base language;
// and after the language's or its substitute's files, "us" as the fallback. Only
// the first open sees openArg2.
LXU_EXPORT lxuMsgHandle *lxumsicmt(lxuMsgHandle *handle, const lxuCodeUnit *openArg1, const lxuCodeUnit *product,
                                   const lxuCodeUnit *facility, lxuContext *language, uint32_t *textCacheSize,
                                   uint32_t *secondCacheSize, const lxuCodeUnit *openArg2, uint8_t threadSafe,
                                   uint8_t *threadFailed) noexcept {
  nlsMsgHandle *h = coreHandle(handle);
  std::memset(h, 0, sizeof *h);
  h->productName = product;
  h->facilityName = facility;
  nlsEnv *env = language != nullptr ? language->environment : nullptr;
  h->msgEnvironment = env;
  h->language = language;
  h->fallbackFile = -1;
  h->noFallback = 1;

  const unsigned char *asciiSet = nlsCharsetNameToHandle(kAsciiName, kAsciiNameBytes, env);
  h->asciiCharsetId = nlsHandleToCharsetId(asciiSet, env);

  char code[kCodeBytes + 1] = {};
  if (language != nullptr && env != nullptr && env->objectDirectory != nullptr) {
    const nlsObjectDirectory *directory = env->objectDirectory;
    const unsigned char *languageSet =
        language->charsetIndex < directory->objectCount ? directory->objectTable[language->charsetIndex] : nullptr;
    languageCode(language, languageSet, asciiSet, env, code);
  }

  char arg1Text[kNameBytes + 1], productText[kNameBytes + 1], facilityText[kNameBytes + 1],
      arg2Text[kNameBytes + 1];
  const char *arg1 = toAscii(openArg1, asciiSet, env, arg1Text);
  const char *productName = toAscii(product, asciiSet, env, productText);
  const char *facilityName = toAscii(facility, asciiSet, env, facilityText);
  const char *arg2 = toAscii(openArg2, asciiSet, env, arg2Text);

  // The language's own files, else its substitute's: opened names the code whose
  // files are now the primary ones.
  const char *opened = nullptr;
  if (nlsMsgOpen(h, arg1, productName, facilityName, code, arg2) != 0) {
    opened = code;
  } else {
    for (std::uint32_t i = 0; nlsMsgFallbackLangs[i] != nullptr; ++i) {
      if (coreStrCompare(nlsMsgFallbackLangs[i], code) != 0) continue;
      const char *target = nlsMsgFallbackTargets[i];
      if (target != nullptr && nlsMsgOpen(h, arg1, productName, facilityName, target, nullptr) != 0) opened = target;
      break;
    }
  }

  if (opened != nullptr) {
    // Another language's files: the base language's file backs up each message.
    if (coreStrCompare(opened, kBaseCode) != 0) {
      h->noFallback = 0;
      if (nlsMsgOpen(h, arg1, productName, facilityName, kBaseCode, nullptr) == 0) h->noFallback = 1;
    }
  } else {
    char baseCode[kCodeBytes + 1] = {};
    // Without a base language handle there is no set to name; the texts that
    // follow (the not-found ones) are US7ASCII.
    std::uint16_t baseCharsetId = h->asciiCharsetId;
    const bool haveBase = env != nullptr && baseLanguageCode(env, baseCode, &baseCharsetId);
    if (!haveBase || nlsMsgOpen(h, arg1, productName, facilityName, baseCode, nullptr) == 0) {
      h->lastStatus = LXU_MSG_NO_FILE;
      h->textState = NLS_MSG_STATE_NO_FILE;
      h->secondState = NLS_MSG_STATE_NO_FILE;
      h->textCharsetId = baseCharsetId;
      if (textCacheSize != nullptr) *textCacheSize = 0;
      if (secondCacheSize != nullptr) *secondCacheSize = 0;
      // A handle without files is still shared by the caller's threads: its
      // retrievals write the handle's status and buffer under the same locks.
      setUpThreads(h, threadSafe, threadFailed);
      return handle;
    }
    h->noFallback = 1;
  }

  h->textState = NLS_MSG_STATE_OPEN;
  h->secondState = NLS_MSG_STATE_OPEN;
  if (textCacheSize != nullptr)
    *textCacheSize = h->textBlockCount * NLS_MSG_CACHE_ENTRY_BYTES + NLS_MSG_CACHE_DESCRIPTOR_BYTES;
  if (secondCacheSize != nullptr) *secondCacheSize = h->secondBlockCount * NLS_MSG_CACHE_ENTRY_BYTES;
  h->cacheDescriptor = nullptr;
  h->textCacheList = nullptr;
  h->secondCacheList = nullptr;
  h->cleared38 = 0;
  h->cleared5C = 0;
  setUpThreads(h, threadSafe, threadFailed);
  return handle;
}
