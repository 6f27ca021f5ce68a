// char/lxu4Decomposition.cpp: the mappings of one character other than case:
// canonical and compatibility decomposition, the base the string normalization
// builds on; canonical combining class; numeric value; narrowing to 8 bits.
// Each is one walk of the decomposition index or one pair-table search.
#include "char/lxuChar.h"

namespace lxu {
namespace {

// The units of a character given by its table key: one for a BMP value, the two
// surrogates (high first) of a packed pair.
[[nodiscard]] std::uint32_t writeKey(std::uint32_t key, lxuCodeUnit *units) noexcept {
  if (key <= 0xFFFF) {
    units[0] = static_cast<lxuCodeUnit>(key);
    return 1;
  }
  units[0] = static_cast<lxuCodeUnit>(key >> 16);
  units[1] = static_cast<lxuCodeUnit>(key & 0xFFFF);
  return 2;
}

// Writes the first min(units, capacity) units of a decomposition, unitAt(i)
// giving unit i, and returns units as the result of the decomposition.
template <class UnitAt>
[[nodiscard]] std::int32_t copyOut(lxuCodeUnit *dst, std::uint32_t capacity, std::uint32_t units,
                                   UnitAt unitAt) noexcept {
  const std::uint32_t copied = units < capacity ? units : capacity;
  for (std::uint32_t i = 0; i < copied; ++i) dst[i] = unitAt(i);
  return static_cast<std::int32_t>(units);
}

} // namespace

std::int32_t decompose(const unsigned char *object, lxuCodeUnit *dst, std::uint32_t capacity, std::uint32_t ch,
                       std::uint32_t type) noexcept {
  const std::uint32_t key = characterKey(ch);
  if (key == kNoCharacter) return LXU_DECOMP_SURROGATE;

  lxuCodeUnit self[3]; // the character itself, or its jamo
  std::uint32_t length = 0;
  if (type == LXU_DECOMP_NONE) {
    length = writeKey(key, self);
  } else if (key <= 0xFFFF && isSurrogate(key)) {
    return LXU_DECOMP_SURROGATE;
  } else if (key >= layout::hangul::kSyllableBase && key <= 0xD7FF) {
    // Hangul syllables and the units after them in their block go to the NLS
    // core's jamo operation. The jamo go to a local buffer first, so that a
    // destination too small for them gets their leading units and the full
    // length like every other decomposition, instead of nothing and a length
    // that looks complete.
    const lxuCodeUnit source = static_cast<lxuCodeUnit>(key);
    std::uint32_t written = 0;
    std::int32_t position = 0;
    (void)nlsJamoDecompose(self, &written, 3, &source, &position, 1);
    length = written;
  } else {
    const cd::Sequence sequence = sequenceOfType(cd::DecompositionArea(object).lookup(key), type);
    if (sequence.present())
      return copyOut(dst, capacity, sequence.units, [&sequence](std::uint32_t i) { return sequence.unit(i); });
    length = writeKey(key, self);
  }
  return copyOut(dst, capacity, length, [&self](std::uint32_t i) { return self[i]; });
}

} // namespace lxu

LXU_EXPORT int32_t lxu4Decomposition(lxuContext *ctx, lxuCodeUnit *dst, uint32_t capacity, uint32_t ch,
                                     uint32_t type) noexcept {
  // The one character service that tests for a missing object.
  const unsigned char *object = lxu::charDataIfLoaded(ctx);
  if (object == nullptr) return LXU_DECOMP_NO_DATA;
  return lxu::decompose(object, dst, capacity, ch, type);
}

LXU_EXPORT uint32_t lxu4GCombiningClass(lxuContext *ctx, uint32_t ch) noexcept {
  return lxu::combiningClassOf(lxu::charData(ctx), ch);
}

LXU_EXPORT int32_t lxu4GNumValue(lxuContext *ctx, uint32_t ch) noexcept {
  return lxu::numericValueOf(lxu::charData(ctx), ch);
}

LXU_EXPORT uint32_t lxu4CvCplrChar(lxuContext *, uint32_t ch) noexcept { return ch & 0xFF; }
