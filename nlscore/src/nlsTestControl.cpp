// nlscore/src/nlsTestControl.cpp: the test controls (fail the n-th call of an
// operation, count calls) and the per-thread last-error text. While no test has
// turned the controls on, an operation pays one relaxed atomic load for them.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "nlsInternal.h"

namespace nls {

constinit std::atomic<bool> gTestActive{false};

namespace {

constinit std::atomic<std::uint32_t> gCallCount[NLS_TEST_OP_COUNT]{};
// The call count at which op fails; 0 for none.
constinit std::atomic<std::uint32_t> gFailAt[NLS_TEST_OP_COUNT]{};

constinit thread_local char gLastError[kErrorBytes] = {};

[[nodiscard]] bool validOp(nlsTestOp op) noexcept {
  return static_cast<unsigned>(op) < static_cast<unsigned>(NLS_TEST_OP_COUNT);
}

void clearControls() noexcept {
  for (std::uint32_t i = 0; i < NLS_TEST_OP_COUNT; ++i) {
    gCallCount[i].store(0, std::memory_order_relaxed);
    gFailAt[i].store(0, std::memory_order_relaxed);
  }
}

} // namespace

bool testCallFails(nlsTestOp op) noexcept {
  const std::uint32_t n = gCallCount[op].fetch_add(1, std::memory_order_relaxed) + 1;
  const std::uint32_t failAt = gFailAt[op].load(std::memory_order_relaxed);
  if (failAt == 0 || n != failAt) return false;
  gFailAt[op].store(0, std::memory_order_relaxed);
  setLastErrorText("failed by a test control");
  return true;
}

void setLastError(const char *format, ...) noexcept {
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(gLastError, sizeof gLastError, format, arguments);
  va_end(arguments);
}

void formatText(char *out, std::uint32_t bytes, const char *format, ...) noexcept {
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(out, bytes, format, arguments);
  va_end(arguments);
}

void setLastErrorText(const char *text) noexcept {
  std::snprintf(gLastError, sizeof gLastError, "%s", text);
}

void clearLastError() noexcept { gLastError[0] = '\0'; }

} // namespace nls

using namespace nls;

extern "C" {

NLS_API const char *nlsLastError(void) { return gLastError; }

NLS_API void nlsTestReset(void) {
  clearControls();
  gTestActive.store(true, std::memory_order_relaxed);
}

NLS_API void nlsTestOff(void) {
  gTestActive.store(false, std::memory_order_relaxed);
  clearControls();
}

NLS_API void nlsTestFailCall(nlsTestOp op, uint32_t nth) {
  if (!validOp(op)) return;
  if (!gTestActive.load(std::memory_order_relaxed)) nlsTestReset();
  const std::uint32_t now = gCallCount[op].load(std::memory_order_relaxed);
  gFailAt[op].store(nth == 0 ? 0 : now + nth, std::memory_order_relaxed);
}

NLS_API uint32_t nlsTestCallCount(nlsTestOp op) {
  return validOp(op) ? gCallCount[op].load(std::memory_order_relaxed) : 0;
}

NLS_API const unsigned char *nlsTestEmbeddedObject(uint32_t index, uint32_t *imageBytes, const char **fileName) {
  const catalogue::EmbeddedObject *entry = objectEntry(index);
  if (entry == nullptr) return nullptr;
  if (imageBytes != nullptr) *imageBytes = entry->size;
  if (fileName != nullptr) *fileName = entry->fileName;
  return entry->bytes;
}

NLS_API int32_t nlsTestCheckObject(uint32_t index, const unsigned char *image, uint32_t imageBytes, char *message,
                                   uint32_t messageBytes) {
  char scratch[kErrorBytes];
  const catalogue::EmbeddedObject *entry = objectEntry(index);
  if (entry == nullptr) {
    if (messageBytes != 0) formatText(message, messageBytes, "object index %u is not in the catalogue", index);
    return 0;
  }
  const bool accepted = checkObject(image, imageBytes, *entry, scratch, sizeof scratch);
  if (!accepted && messageBytes != 0) formatText(message, messageBytes, "%s", scratch);
  return accepted ? 1 : 0;
}

} // extern "C"
