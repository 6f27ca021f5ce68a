// nlscore/src/nlsLineBreak.cpp: the line-break class and the segment class of a
// character, read from the break data object (layout/breakData.h), which is loaded
// and checked once per process like every other object. The classes depend on the
// character alone, never on a character set.
#include <atomic>

#include "layout/breakDataReader.h"
#include "layout/unicode.h"
#include "nlsInternal.h"

namespace nls {
namespace {

namespace bd = layout::breakdata;

// The loaded break data object, once found; loadObject keeps a failed load's
// reason, so a missing object is looked for again at no more cost than a lock.
constinit std::atomic<const unsigned char *> gBreakObject{nullptr};

[[nodiscard]] const unsigned char *breakObject() noexcept {
  if (const unsigned char *object = gBreakObject.load(std::memory_order_acquire)) return object;
  const std::uint32_t index = findObject(bd::kObjectKind, bd::kObjectId);
  if (index == 0) return nullptr;
  const unsigned char *object = loadObject(index, bd::kObjectKind);
  if (object != nullptr) gBreakObject.store(object, std::memory_order_release);
  return object;
}

[[nodiscard]] std::uint32_t unitAt(const unsigned char *bytes, std::uint32_t index) noexcept {
  return static_cast<std::uint32_t>(bytes[2 * index] << 8 | bytes[2 * index + 1]);
}

// The code point bytes holds (length 2: one unit; 4: a unit and the next, one
// character when they are a high and a low surrogate), a lone surrogate as its own
// value; false for null bytes or another length.
[[nodiscard]] bool codePointOf(const unsigned char *bytes, std::uint32_t length, std::uint32_t &cp) noexcept {
  if (bytes == nullptr || (length != 2 && length != 4)) return false;
  cp = unitAt(bytes, 0);
  if (length == 4 && layout::isHighSurrogate(cp) && layout::isLowSurrogate(unitAt(bytes, 1)))
    cp = layout::packedToCodePoint(layout::joinPair(cp, unitAt(bytes, 1)));
  return true;
}

// The value of what bytes holds; without the object (which only a damaged object
// file can cause) every character is a letter, AL, between which lines never break.
[[nodiscard]] std::uint16_t valueOf(const unsigned char *bytes, std::uint32_t length) noexcept {
  std::uint32_t cp = 0;
  const unsigned char *object = breakObject();
  if (object == nullptr || !codePointOf(bytes, length, cp)) return bd::packValue(bd::numberOf("AL"), NLS_SEGMENT_OTHER);
  return bd::valueOf(object, cp);
}

} // namespace
} // namespace nls

// A lone surrogate has the Unicode class SG, which resolves to AL (the pair table
// number 23) and to segment class other; the object holds exactly that at
// U+D800..U+DFFF, so no case of its own is needed here.
extern "C" NLS_API uint32_t nlsLineBreakClass(const unsigned char *, const unsigned char *bytes, uint32_t length) {
  return nls::bd::lineClassOf(nls::valueOf(bytes, length));
}

extern "C" NLS_API uint32_t nlsSegmentClassOf(const unsigned char *bytes, uint32_t length) {
  return nls::bd::segmentClassOf(nls::valueOf(bytes, length));
}
