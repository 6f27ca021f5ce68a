// nlscore/src/nlsTestControl.cpp: the test controls (fail the n-th call of an
// operation, count calls, record the arguments of message-file opens) and the
// per-thread last-error text. While no test has turned the controls on, an
// operation pays one relaxed atomic load for them.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "nlsInternal.h"

namespace nls {

// While this is false, recordMsgOpen returns before it takes the lock. nlsTestReset raises it,
// nlsTestFailCall does so through nlsTestReset, and nlsTestOff lowers it.
constinit std::atomic<bool> gTestActive{false};

namespace {

constinit std::atomic<std::uint32_t> gCallCount[NLS_TEST_OP_COUNT]{};
// The call count at which op fails; 0 for none.
constinit std::atomic<std::uint32_t> gFailAt[NLS_TEST_OP_COUNT]{};

// One buffer per thread, so a failure on one thread never replaces the text another thread is
// about to read.
constinit thread_local char gLastError[kErrorBytes] = {};

[[nodiscard]] bool validOp(nlsTestOp op) noexcept {
  // The unsigned cast turns a negative op into a huge value, so one comparison rejects both ends
  // of the range.
  return static_cast<unsigned>(op) < static_cast<unsigned>(NLS_TEST_OP_COUNT);
}

// The nlsMsgOpen calls recorded since the last reset: the first
// NLS_TEST_MSG_OPEN_RECORDS of them, and how many there were.
std::mutex gOpenRecordMutex;
nlsTestMsgOpenCall gOpenRecords[NLS_TEST_MSG_OPEN_RECORDS];
std::uint32_t gOpenRecordCount = 0;

void clearControls() noexcept {
  for (std::uint32_t i = 0; i < NLS_TEST_OP_COUNT; ++i) {
    gCallCount[i].store(0, std::memory_order_relaxed);
    gFailAt[i].store(0, std::memory_order_relaxed);
  }
  const std::lock_guard<std::mutex> lock(gOpenRecordMutex);
  // The slots keep their old contents. nlsTestMsgOpenCallAt refuses an index at or above this
  // count, so they cannot be read again until overwritten.
  gOpenRecordCount = 0;
}

// Copies text into field (256 bytes), cut to 255 bytes and terminated; a null text
// leaves it empty and sets bit in mask.
void recordText(char (&field)[256], const char *text, std::uint32_t bit, std::uint32_t &mask) noexcept {
  if (text == nullptr) {
    field[0] = '\0';
    mask |= bit;
    return;
  }
  // Counting here rather than with strlen stops the scan at 255, so no more of a long text is read
  // than is kept.
  std::size_t bytes = 0;
  while (bytes < sizeof field - 1 && text[bytes] != '\0') ++bytes;
  std::memcpy(field, text, bytes);
  field[bytes] = '\0';
}

} // namespace

// Counts the call, then compares its number with the one armed by nlsTestFailCall. op indexes both
// arrays unchecked, so it must be below NLS_TEST_OP_COUNT.
bool testCallFails(nlsTestOp op) noexcept {
  const std::uint32_t n = gCallCount[op].fetch_add(1, std::memory_order_relaxed) + 1;
  const std::uint32_t failAt = gFailAt[op].load(std::memory_order_relaxed);
  if (failAt == 0 || n != failAt) return false;
  // Disarms itself: one nlsTestFailCall gives one failure, and later calls succeed until it is
  // armed again.
  gFailAt[op].store(0, std::memory_order_relaxed);
  setLastErrorText("failed by a test control");
  return true;
}

void recordMsgOpen(const char *openArg1, const char *product, const char *facility, const char *languageCode,
                   const char *openArg2, std::int32_t result) noexcept {
  if (!gTestActive.load(std::memory_order_relaxed)) return;
  const std::lock_guard<std::mutex> lock(gOpenRecordMutex);
  if (gOpenRecordCount < NLS_TEST_MSG_OPEN_RECORDS) {
    nlsTestMsgOpenCall &call = gOpenRecords[gOpenRecordCount];
    // recordText only sets bits, so a slot reused after a reset would otherwise keep the old ones.
    // With product and languageCode null the mask ends as 2 | 8 = 10.
    call.nullMask = 0;
    recordText(call.openArg1, openArg1, 1, call.nullMask);
    recordText(call.product, product, 2, call.nullMask);
    recordText(call.facility, facility, 4, call.nullMask);
    recordText(call.languageCode, languageCode, 8, call.nullMask);
    recordText(call.openArg2, openArg2, 16, call.nullMask);
    call.result = result;
  }
  // Goes on counting once the array is full, and stops at UINT32_MAX because a wrap to 0 would
  // start overwriting the first records.
  if (gOpenRecordCount < UINT32_MAX) ++gOpenRecordCount;
}

// A message longer than the buffer is cut and still terminated. The arguments must not point into
// gLastError, which is being written.
void setLastError(const char *format, ...) noexcept {
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(gLastError, sizeof gLastError, format, arguments);
  va_end(arguments);
}

// bytes includes the terminator.
void formatText(char *out, std::uint32_t bytes, const char *format, ...) noexcept {
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(out, bytes, format, arguments);
  va_end(arguments);
}

void setLastErrorText(const char *text) noexcept {
  // Passed through "%s" so that a percent sign in text is copied, not read as a conversion.
  std::snprintf(gLastError, sizeof gLastError, "%s", text);
}

void clearLastError() noexcept { gLastError[0] = '\0'; }

} // namespace nls

using namespace nls;

extern "C" {

// The pointer is to the calling thread's own buffer, so the next error set or cleared on that
// thread changes what it shows.
NLS_API const char *nlsLastError(void) { return gLastError; }

// Calling it again while the controls are on drops armed failures, counts and recorded opens
// alike.
NLS_API void nlsTestReset(void) {
  clearControls();
  gTestActive.store(true, std::memory_order_relaxed);
}

NLS_API void nlsTestOff(void) {
  gTestActive.store(false, std::memory_order_relaxed);
  // The counts and records go too, so a test must read them before turning the controls off.
  clearControls();
}

NLS_API void nlsTestFailCall(nlsTestOp op, uint32_t nth) {
  if (!validOp(op)) return;
  if (!gTestActive.load(std::memory_order_relaxed)) nlsTestReset();
  const std::uint32_t now = gCallCount[op].load(std::memory_order_relaxed);
  // nth is relative to the calls already counted: with 5 counted, nth 2 stores 7, so the next call
  // passes and the one after it fails. An nth of 0 disarms.
  gFailAt[op].store(nth == 0 ? 0 : now + nth, std::memory_order_relaxed);
}

NLS_API uint32_t nlsTestCallCount(nlsTestOp op) {
  return validOp(op) ? gCallCount[op].load(std::memory_order_relaxed) : 0;
}

// Returns the catalogue's own bytes, not a copy. For an unknown index both outputs are left
// untouched.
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
  // message is written only on a rejection, so after a result of 1 it holds whatever the caller
  // left there.
  if (!accepted && messageBytes != 0) formatText(message, messageBytes, "%s", scratch);
  return accepted ? 1 : 0;
}

NLS_API int32_t nlsTestMsgOpenCallAt(uint32_t index, nlsTestMsgOpenCall *call) {
  if (call == nullptr) return 0;
  const std::lock_guard<std::mutex> lock(gOpenRecordMutex);
  // Both limits are needed, since the count can exceed the number of slots. The copy is made under
  // the lock, so a concurrent open cannot change the record halfway.
  if (index >= gOpenRecordCount || index >= NLS_TEST_MSG_OPEN_RECORDS) return 0;
  *call = gOpenRecords[index];
  return 1;
}

NLS_API const unsigned char *nlsTestEmbeddedMessageFile(uint32_t index, uint32_t *imageBytes, const char **fileName) {
  if (index >= catalogue::kMessageFileCount) return nullptr;
  const catalogue::EmbeddedMessageFile &file = catalogue::kMessageFiles[index];
  if (imageBytes != nullptr) *imageBytes = file.size;
  if (fileName != nullptr) *fileName = file.fileName;
  return file.bytes;
}

} // extern "C"
