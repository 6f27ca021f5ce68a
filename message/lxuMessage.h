// message/lxuMessage.h: what lxumsicmt and lxumsgbcmt share: the caller's handle
// block read as the NLS core's message handle, the locks taken only when the
// handle is thread-safe, and names turned into the US7ASCII strings the core's
// message operations take.
#ifndef LXU_MESSAGE_LXU_MESSAGE_H
#define LXU_MESSAGE_LXU_MESSAGE_H

#include <cstdint>

#include "context/lxuUnicode.h"
#include "coreServices.h"
#include "nls.h"

namespace lxu::msg {

// The caller allocates LXU_MSG_HANDLE_BYTES; the NLS core reads and writes the
// same block as its nlsMsgHandle, so the two sizes are one.
static_assert(LXU_MSG_HANDLE_BYTES == NLS_MSG_HANDLE_BYTES && sizeof(lxuMsgHandle) >= NLS_MSG_HANDLE_BYTES);
static_assert(alignof(lxuMsgHandle) >= alignof(nlsMsgHandle));

[[nodiscard]] inline nlsMsgHandle *coreHandle(lxuMsgHandle *handle) noexcept {
  return reinterpret_cast<nlsMsgHandle *>(handle);
}

// Longest product, facility or opening argument handed to the core, in bytes,
// without the zero byte that ends it.
inline constexpr std::uint32_t kNameBytes = 255;
inline constexpr std::uint32_t kAsciiLimit = 0x80;

// text (UTF-16, zero-terminated) as a zero-terminated US7ASCII string in out, at
// most kNameBytes bytes, converted by the core in asciiSet; a character US7ASCII
// lacks becomes the set's substitute. Without the set object each unit below 0x80
// is copied and any other becomes '?', so a name still reads. Null for a null text.
inline const char *toAscii(const lxuCodeUnit *text, const unsigned char *asciiSet, nlsEnv *env,
                           char (&out)[kNameBytes + 1]) noexcept {
  if (text == nullptr) return nullptr;
  const std::uint32_t units = nlsTextLen(text) / 2;
  std::uint32_t bytes = 0;
  if (asciiSet != nullptr) {
    bytes = nlsUtf16ToText(reinterpret_cast<unsigned char *>(out), asciiSet, kNameBytes, text, units, 0, env);
  } else {
    for (; bytes < units && bytes < kNameBytes; ++bytes)
      out[bytes] = text[bytes] < kAsciiLimit ? static_cast<char>(text[bytes]) : '?';
  }
  out[bytes < kNameBytes ? bytes : kNameBytes] = '\0';
  return out;
}

// The handle's mutexes (cacheMutex, bufferMutex), taken only on a thread-safe
// handle: with a null thread context no lock call is made at all.
inline void lockMutex(void *threadContext, unsigned char *mutex) noexcept {
  if (threadContext != nullptr) (void)nlsMsgMutexLock(threadContext, mutex);
}
inline void unlockMutex(void *threadContext, unsigned char *mutex) noexcept {
  if (threadContext != nullptr) (void)nlsMsgMutexUnlock(threadContext, mutex);
}

} // namespace lxu::msg

#endif // LXU_MESSAGE_LXU_MESSAGE_H
