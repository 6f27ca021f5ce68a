// nlscore/src/nlsUnicode.cpp: the Unicode services lxu takes from the NLS core:
// Hangul syllable decomposition into conjoining jamo and composition back into
// syllables, the combining class of a character given by its bytes, and the XML
// PubidChar table.
#include "layout/charDataReader.h"
#include "layout/unicode.h"
#include "nlsInternal.h"

namespace nls {
namespace {

using namespace layout::hangul;

// The run the operation consumes: the syllables and the units after them up to
// the end of the surrogate-free block (0xD7A4..0xD7FF are copied unchanged).
inline constexpr std::uint32_t kRunLast = 0xD7FF;

// Writes the jamo of syllable s (or s itself outside the syllables) to out and
// returns how many units that is: 1, 2 or 3. A trailing index of 0 means no
// trailing consonant.
[[nodiscard]] std::uint32_t decomposeUnit(std::uint32_t s, std::uint16_t out[3]) noexcept {
  if (!isSyllable(s)) {
    out[0] = static_cast<std::uint16_t>(s);
    return 1;
  }
  const std::uint32_t index = s - kSyllableBase;
  out[0] = static_cast<std::uint16_t>(kLeadingBase + index / kSyllablesPerLeading);
  out[1] = static_cast<std::uint16_t>(kVowelBase + (index % kSyllablesPerLeading) / kTrailingCount);
  const std::uint32_t trailing = index % kTrailingCount;
  if (trailing == 0) return 2;
  out[2] = static_cast<std::uint16_t>(kTrailingBase + trailing);
  return 3;
}

// The units the composition hands over: conjoining jamo and the syllable block.
[[nodiscard]] constexpr bool isHangulUnit(std::uint32_t u) noexcept {
  return (u >= 0x1100 && u <= 0x11FF) || (u >= kSyllableBase && u <= kRunLast);
}
[[nodiscard]] constexpr bool isLeading(std::uint32_t u) noexcept {
  return u >= kLeadingBase && u < kLeadingBase + kLeadingCount;
}
[[nodiscard]] constexpr bool isVowel(std::uint32_t u) noexcept {
  return u >= kVowelBase && u < kVowelBase + kVowelCount;
}
[[nodiscard]] constexpr bool isTrailing(std::uint32_t u) noexcept {
  return u > kTrailingBase && u < kTrailingBase + kTrailingCount;
}
// An LV syllable: a syllable without a trailing jamo, which can take one.
[[nodiscard]] constexpr bool isLvSyllable(std::uint32_t u) noexcept {
  return isSyllable(u) && (u - kSyllableBase) % kTrailingCount == 0;
}

[[nodiscard]] std::uint16_t unitAt(const unsigned char *bytes, std::uint32_t index) noexcept {
  return static_cast<std::uint16_t>(bytes[2 * index] << 8 | bytes[2 * index + 1]);
}

} // namespace
} // namespace nls

using namespace nls;

extern "C" {

NLS_API int32_t nlsJamoDecompose(uint16_t *dst, uint32_t *written, uint32_t dstLen, const uint16_t *src,
                                 int32_t *position, uint32_t srcLen) {
  if (failByTest(NLS_TEST_JAMO_DECOMPOSE)) return -1;
  if (written == nullptr || position == nullptr || src == nullptr) return 0;
  if (*position < 0 || static_cast<std::uint32_t>(*position) > srcLen) return 0;

  std::uint32_t at = static_cast<std::uint32_t>(*position);
  std::uint32_t out = *written;
  std::int32_t consumed = 0;
  int32_t result = 0;
  while (at < srcLen && src[at] >= kSyllableBase && src[at] <= kRunLast && consumed < INT32_MAX - 1) {
    std::uint16_t units[3];
    const std::uint32_t count = decomposeUnit(src[at], units);
    // Room is checked before anything of the unit is written: all or nothing.
    if (dst == nullptr || out > dstLen || dstLen - out < count) {
      result = -1 - consumed;
      break;
    }
    for (std::uint32_t i = 0; i < count; ++i) dst[out + i] = units[i];
    out += count;
    ++at;
    ++consumed;
    result = consumed;
  }
  *written = out;
  *position = static_cast<std::int32_t>(at);
  return result;
}

NLS_API int32_t nlsJamoCompose(uint16_t *dst, uint32_t *written, const uint16_t *src, uint32_t *position,
                               uint32_t *anchor, uint32_t count) {
  if (dst == nullptr || written == nullptr || src == nullptr || position == nullptr || anchor == nullptr) return -1;
  if (*anchor > *position || *position > count) return -1;

  std::uint32_t out = *written;
  for (std::uint32_t i = *anchor; i < *position; ++i) dst[out++] = src[i];
  const std::uint32_t start = *position;
  std::uint32_t at = start;
  while (at < count && isHangulUnit(src[at])) {
    std::uint32_t unit = src[at++];
    if (isLeading(unit) && at < count && isVowel(src[at])) {
      unit = kSyllableBase + ((unit - kLeadingBase) * kVowelCount + (src[at] - kVowelBase)) * kTrailingCount;
      ++at;
    }
    if (isLvSyllable(unit) && at < count && isTrailing(src[at])) unit += src[at++] - kTrailingBase;
    dst[out++] = static_cast<std::uint16_t>(unit);
  }
  *written = out;
  *position = at;
  *anchor = at;
  return static_cast<int32_t>(at - start);
}

NLS_API uint32_t nlsGetCombiningClass(const unsigned char *object, const unsigned char *bytes, uint32_t length) {
  if (object == nullptr || bytes == nullptr || (length != 2 && length != 4)) return 0;
  std::uint32_t key = unitAt(bytes, 0);
  if (layout::isSurrogate(key)) {
    if (length != 4 || !layout::isHighSurrogate(key) || !layout::isLowSurrogate(unitAt(bytes, 1))) return 0;
    key = layout::joinPair(key, unitAt(bytes, 1));
  }
  std::uint32_t value = 0;
  return layout::chardata::pairTable(object, layout::chardata::kCombiningPairs).find(key, value) ? value : 0;
}

// XML 1.0 production [13] PubidChar ::= #x20 | #xD | #xA | [a-zA-Z0-9] | [-'()+,./:=?;!*#@$_%]
const uint8_t nlsXmlPubidCharTable[0x7B] = {
    // 0x00..0x0F: LF and CR
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0,
    // 0x10..0x1F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x20..0x2F: space ! " # $ % & ' ( ) * + , - . /  (not " and &)
    1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // 0x30..0x3F: 0-9 : ; < = > ?  (not < and >)
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1,
    // 0x40..0x4F: @ A-O
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // 0x50..0x5F: P-Z [ \ ] ^ _  (only _ of the brackets and signs)
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1,
    // 0x60..0x6F: ` a-o
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // 0x70..0x7A: p-z
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};

} // extern "C"
