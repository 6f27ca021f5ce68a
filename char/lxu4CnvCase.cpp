// char/lxu4CnvCase.cpp: the mappings of one character: case conversion (upper,
// lower, title and the accent-stripping fold), canonical and compatibility
// decomposition, canonical combining class, numeric value and the narrowing of an
// 8-bit character. Every lookup is one array read, one binary search of a pair
// table or one walk of the decomposition index; nothing is allocated.
#include "char/lxuChar.h"

namespace lxu {
namespace {

constexpr std::uint32_t kUpper = LXU_CASE_UPPER;
constexpr std::uint32_t kLower = LXU_CASE_LOWER;
constexpr std::uint32_t kTitle = LXU_CASE_TITLE;
constexpr std::uint32_t kNoAccent = LXU_CASE_NOACCENT;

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

// The first character of a canonical decomposition of key, as a code point: what
// the accent fold keeps of a character. A character whose decomposition is empty,
// or that has none, keeps itself.
[[nodiscard]] std::uint32_t baseLetter(const unsigned char *object, std::uint32_t key) noexcept {
  lxuCodeUnit units[5];
  const std::int32_t length = decompose(object, units, 5, key, LXU_DECOMP_CANONICAL);
  if (length <= 0) return toCodePoint(key);
  if (length >= 2 && isHighSurrogate(units[0]) && isLowSurrogate(units[1]))
    return packedToCodePoint(joinPair(units[0], units[1]));
  return units[0];
}

// The pair table of the options: upper wins over lower and the fold, which win
// over title.
[[nodiscard]] PairTable caseTableFor(const unsigned char *object, std::uint32_t options) noexcept {
  if (options & kUpper) return countedTable(object, cd::kUpperOffset, cd::kUpperCount);
  if (options & (kLower | kNoAccent)) return countedTable(object, cd::kLowerOffset, cd::kLowerCount);
  return countedTable(object, cd::kTitleOffset, cd::kTitleCount);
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

std::uint32_t convertCase(const unsigned char *object, std::uint32_t ch, std::uint32_t options) noexcept {
  std::uint32_t key = characterKey(ch);
  if (key == kNoCharacter) return ch;

  if (key < 0x100 && (options & (kUpper | kLower | kNoAccent))) {
    if (options & kUpper) return cd::load<std::uint16_t>(object, cd::kUpperLatin1 + key * 2);
    key = cd::load<std::uint16_t>(object, cd::kLowerLatin1 + key * 2);
    if (options & kLower) return key;
  }

  const std::uint32_t category = categoryOf(propertyOf(object, key));
  const bool search =
      ((options & kUpper) && category == static_cast<std::uint32_t>(Category::Ll)) ||
      ((options & (kLower | kNoAccent)) && category == static_cast<std::uint32_t>(Category::Lu)) ||
      ((options & kTitle) && category != static_cast<std::uint32_t>(Category::Lt));
  if (search) {
    const PairTable mappings = caseTableFor(object, options);
    std::uint32_t mapped = 0;
    if (pairSearch(mappings.entries, mappings.last, key, mapped)) {
      if (!(options & kNoAccent)) return toCodePoint(mapped);
      key = toKey(mapped);
    }
  }
  return (options & kNoAccent) ? baseLetter(object, key) : toCodePoint(key);
}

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
  } else if (key >= 0xAC00 && key <= 0xD7FF) {
    // The jamo go to a local buffer first, so that a destination too small for
    // them gets their leading units and the full length like every other
    // decomposition, instead of nothing and a length that looks complete.
    const lxuCodeUnit source = static_cast<lxuCodeUnit>(key);
    std::uint32_t written = 0;
    std::int32_t position = 0;
    (void)nlsJamoDecompose(self, &written, 3, &source, &position, 1);
    length = written;
  } else {
    const DecompositionArea area(object);
    const std::int16_t e = area.entry(key);
    std::int32_t poolIndex = -1;
    if (e >= 0) {
      if (type != LXU_DECOMP_CANONICAL || static_cast<std::uint16_t>(e) >= area.regionSplit()) poolIndex = e;
    } else if (e <= -2) {
      poolIndex = type == LXU_DECOMP_COMPATIBILITY ? -e : -e + area.regionSplit();
    }
    if (poolIndex < 0) {
      length = writeKey(key, self);
    } else {
      const DecompositionArea::Sequence sequence = area.sequence(static_cast<std::uint16_t>(poolIndex));
      return copyOut(dst, capacity, sequence.units, [&sequence](std::uint32_t i) { return sequence.unit(i); });
    }
  }
  return copyOut(dst, capacity, length, [&self](std::uint32_t i) { return self[i]; });
}

} // namespace lxu

// ch (a code point or a packed pair) mapped by the LXU_CASE_ options, returned as
// a code point; a character without a mapping comes back unchanged.
LXU_EXPORT uint32_t lxu4CnvCase(lxuContext *ctx, uint32_t ch, uint32_t options) noexcept {
  const unsigned char *object = lxu::charData(ctx);
  // The two options asked for most often alone take their short path.
  if (options == LXU_CASE_LOWER) return lxu::lowerCaseOf(object, ch);
  if (options == LXU_CASE_UPPER) return lxu::upperCaseOf(object, ch);
  return lxu::convertCase(object, ch, options);
}

// Writes at most capacity units of the decomposition of ch of the given type into
// dst and returns its full length.
LXU_EXPORT int32_t lxu4Decomposition(lxuContext *ctx, lxuCodeUnit *dst, uint32_t capacity, uint32_t ch,
                                     uint32_t type) noexcept {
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

// The low 8 bits of ch; the context is not used.
LXU_EXPORT uint32_t lxu4CvCplrChar(lxuContext *, uint32_t ch) noexcept { return ch & 0xFF; }
