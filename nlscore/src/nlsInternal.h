// nlscore/src/nlsInternal.h: what the NLS core's own files share: the test-control
// hook every operation starts with, the thread's last-error text, the process-wide
// object directory, catalogue look-ups and the object checker. Nothing here is exported.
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

// Records one nlsMsgOpen call (its arguments as given and its result) for
// nlsTestMsgOpenCallAt; nothing is done while the controls are off.
void recordMsgOpen(const char *openArg1, const char *product, const char *facility, const char *languageCode,
                   const char *openArg2, std::int32_t result) noexcept;

// ---- Last error -------------------------------------------------------------------

// Bytes of the last-error text, terminator included.
inline constexpr std::uint32_t kErrorBytes = 512;

// Replaces this thread's last-error text (printf format, truncated to fit).
void setLastError(const char *format, ...) noexcept __attribute__((format(printf, 1, 2)));

// Formats into out (bytes long, always terminated), truncating what does not fit.
void formatText(char *out, std::uint32_t bytes, const char *format, ...) noexcept
    __attribute__((format(printf, 3, 4)));

// Replaces this thread's last-error text with text as it is.
void setLastErrorText(const char *text) noexcept;

// Empties this thread's last-error text.
void clearLastError() noexcept;

// ---- Process-wide object directory -----------------------------------------------

// The directory every initialised environment points to: objectTable has one
// element per catalogue object plus element 0, which stays null; an element is
// set once, when its object first loads. Created once, never freed. Null only
// when its table could not be allocated.
[[nodiscard]] nlsObjectDirectory *processDirectory() noexcept;

// A directory with no objects (one null element), which an environment points to
// while it is not initialised, so that a reader of its table finds nothing
// instead of stray memory.
[[nodiscard]] const nlsObjectDirectory *emptyDirectory() noexcept;

// ---- Catalogue ----------------------------------------------------------------------

// The catalogue entry of object index, null for 0 or an index past the catalogue.
[[nodiscard]] const catalogue::EmbeddedObject *objectEntry(std::uint32_t index) noexcept;

// The object index of the object of kind and id, 0 when the catalogue has none.
[[nodiscard]] std::uint32_t findObject(std::uint32_t kind, std::uint32_t id) noexcept;

// Loads object index of kind into the process directory (once per process) and
// returns its image, or null with the last-error text set. No test control.
[[nodiscard]] const unsigned char *loadObject(std::uint32_t index, std::uint32_t kind) noexcept;

// ---- Files ---------------------------------------------------------------------------

// Reads the whole regular file at path into a new block of the C allocator (the
// caller frees it) and its size into *imageBytes. Null, with the reason in reason
// (kErrorBytes), when it cannot be opened, is not a regular file (a FIFO, a device
// or a directory is refused without blocking on it), is larger than maxBytes
// (reason: "more than <what> may have") or cannot be read whole.
[[nodiscard]] unsigned char *readWholeFile(const char *path, std::uint64_t maxBytes, const char *what,
                                           std::uint32_t *imageBytes, char *reason) noexcept;

// ---- Language items -------------------------------------------------------------------

// Fills the changeable items of a handle whose catalogue fields are set with its
// language's own values, written in charset (the handle's character-set object).
void initLanguageItems(nlsLangHandle *handle, const unsigned char *charset) noexcept;

// ---- Object checks ------------------------------------------------------------------

// Checks the image of catalogue object `entry` (kind, id, sizes, checksum and every
// table the readers walk) without reading outside [image, image + imageBytes).
// Returns true when the readers may trust it; otherwise writes into message (at most
// messageBytes bytes, zero-terminated) which check failed.
// The case lookup index of a character data object that passed checkObject, in
// memory of its own that is never freed; null when it cannot be built or does
// not give the object's own answer for every code point.
[[nodiscard]] const void *buildCaseIndex(const unsigned char *object) noexcept;

[[nodiscard]] bool checkObject(const unsigned char *image, std::uint32_t imageBytes,
                               const catalogue::EmbeddedObject &entry, char *message,
                               std::uint32_t messageBytes) noexcept;

} // namespace nls

#endif // NLS_INTERNAL_H
