// nlscore/src/nlsInternal.h: what the NLS core's own files share: the test-control
// hook every operation starts with, the thread's last-error text, the process-wide
// object directory and the object checker. Nothing here is exported.
#ifndef NLS_INTERNAL_H
#define NLS_INTERNAL_H

#include <atomic>
#include <cstdint>

#include "nls.h"
#include "nlsCatalogue.h"
#include "nlsTest.h"

namespace nls {

// ---- Test controls --------------------------------------------------------------

// True while a test has the controls on. The normal path costs this one relaxed load.
extern std::atomic<bool> gTestActive;

// Counts a call of op and says whether a test planned it to fail (slow path).
[[nodiscard]] bool testCallFails(nlsTestOp op) noexcept;

// Every controlled operation starts with this: true when the call must fail.
[[nodiscard]] inline bool failByTest(nlsTestOp op) noexcept {
  return gTestActive.load(std::memory_order_relaxed) && testCallFails(op);
}

// ---- Last error -------------------------------------------------------------------

// Replaces this thread's last-error text (printf format, truncated to fit).
void setLastError(const char *format, ...) noexcept __attribute__((format(printf, 1, 2)));

// ---- Process-wide object directory -----------------------------------------------

// The directory every environment points to: objectTable has one element per
// catalogue object plus element 0, which stays null. Created once, never freed.
// Null only when its table could not be allocated.
[[nodiscard]] nlsObjectDirectory *processDirectory() noexcept;

// ---- Object checks ------------------------------------------------------------------

// Checks the image of catalogue object `entry` (kind, id, sizes, checksum and every
// table the readers walk) without reading outside [image, image + imageBytes).
// Returns true when the readers may trust it; otherwise writes into message (at most
// messageBytes bytes, zero-terminated) which check failed.
[[nodiscard]] bool checkObject(const unsigned char *image, std::uint32_t imageBytes,
                               const catalogue::EmbeddedObject &entry, char *message,
                               std::uint32_t messageBytes) noexcept;

} // namespace nls

#endif // NLS_INTERNAL_H
