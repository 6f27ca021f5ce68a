// char/lxuChar.h: the character services inside lxu: property value, class tests,
// case mapping, decomposition, combining class and numeric value of one character.
// The exported lxu4 functions are thin shells over these; the string subsystems
// call them directly.
#ifndef LXU_CHAR_CHAR_H
#define LXU_CHAR_CHAR_H

#include <cstdint>
#include <initializer_list>

#include "context/lxuCharData.h"

namespace lxu {

using cd::Category;

// A key that names no character (a value above 0x10FFFF that is not packed).
inline constexpr std::uint32_t kNoCharacter = 0xFFFFFFFFu;

// The table key of a character given as a code point or a packed pair, or
// kNoCharacter for a value that is neither.
[[nodiscard]] constexpr std::uint32_t characterKey(std::uint32_t ch) noexcept {
  if (ch <= 0xFFFF || isPacked(ch)) return ch;
  return ch <= 0x10FFFF ? codePointToPacked(ch) : kNoCharacter;
}

// The property value of ch (code point or packed pair); 0 for a lone surrogate
// unit and for a value that is no character.
[[nodiscard]] inline std::uint16_t propertyOf(const unsigned char *object, std::uint32_t ch) noexcept {
  const std::uint32_t key = characterKey(ch);
  return key == kNoCharacter ? 0 : propertyValue(object, key);
}

[[nodiscard]] constexpr std::uint32_t categoryOf(std::uint16_t property) noexcept {
  return property & cd::kCategoryMask;
}

// Category sets are bit masks over category codes 0..31.
[[nodiscard]] constexpr std::uint32_t categories(std::initializer_list<Category> list) noexcept {
  std::uint32_t mask = 0;
  for (Category c : list) mask |= 1u << static_cast<unsigned>(c);
  return mask;
}
[[nodiscard]] constexpr bool inCategories(std::uint32_t category, std::uint32_t mask) noexcept {
  return category < 32 && ((mask >> category) & 1u) != 0;
}

// lxu4TstClass: 1 when ch is in class classNumber (0..23), else 0.
[[nodiscard]] bool testClass(const unsigned char *object, std::uint32_t ch, std::uint32_t classNumber) noexcept;

// 1 when ch has a compatibility decomposition and no canonical one.
[[nodiscard]] bool isCompatibilityCharacter(const unsigned char *object, std::uint32_t ch) noexcept;

// lxu4CnvCase: ch mapped by the LXU_CASE_ options, as a code point.
[[nodiscard]] std::uint32_t convertCase(const unsigned char *object, std::uint32_t ch, std::uint32_t options) noexcept;

// lxu4Decomposition on a loaded object.
[[nodiscard]] std::int32_t decompose(const unsigned char *object, lxuCodeUnit *dst, std::uint32_t capacity,
                                     std::uint32_t ch, std::uint32_t type) noexcept;

// The canonical combining class of ch (code point or packed pair). The table's
// first key is the smallest character with a class, so everything below it
// answers 0 with one compare.
[[nodiscard]] inline std::uint32_t combiningClassOf(const unsigned char *object, std::uint32_t ch) noexcept {
  const PairTable classes = boundedTable(object, cd::kCombiningStart, cd::kCombiningEnd);
  const std::uint32_t key = characterKey(ch);
  if (classes.last < 0 || key < cd::load<std::uint32_t>(classes.entries, 0)) return 0;
  std::uint32_t value = 0;
  return pairSearch(classes.entries, classes.last, key, value) ? value : 0;
}

// The numeric value of ch, LXU_NO_NUMERIC_VALUE when it has none.
[[nodiscard]] inline std::int32_t numericValueOf(const unsigned char *object, std::uint32_t ch) noexcept {
  const PairTable numbers = boundedTable(object, cd::kNumericStart, cd::kNumericEnd);
  std::uint32_t value = 0;
  return pairSearch(numbers.entries, numbers.last, characterKey(ch), value) ? static_cast<std::int32_t>(value)
                                                                           : LXU_NO_NUMERIC_VALUE;
}

// A single-option case mapping of ch as a code point: the Latin-1 array, or for
// a letter of the gating category the pair table; everything else unchanged.
[[nodiscard]] inline std::uint32_t simpleCaseOf(const unsigned char *object, std::uint32_t ch,
                                                std::uint32_t latin1Field, Category gate,
                                                std::uint32_t offsetField, std::uint32_t countField) noexcept {
  if (ch < 0x100) return cd::load<std::uint16_t>(object, latin1Field + ch * 2);
  const std::uint32_t key = characterKey(ch);
  if (key == kNoCharacter || categoryOf(propertyValue(object, key)) != static_cast<std::uint32_t>(gate))
    return toCodePoint(ch);
  std::uint32_t mapped = key;
  const PairTable mappings = countedTable(object, offsetField, countField);
  (void)pairSearch(mappings.entries, mappings.last, key, mapped);
  return toCodePoint(mapped);
}

// The lower-case mapping of ch, exactly lxu4CnvCase with LXU_CASE_LOWER alone.
[[nodiscard]] inline std::uint32_t lowerCaseOf(const unsigned char *object, std::uint32_t ch) noexcept {
  return simpleCaseOf(object, ch, cd::kLowerLatin1, Category::Lu, cd::kLowerOffset, cd::kLowerCount);
}

// The upper-case mapping of ch, exactly lxu4CnvCase with LXU_CASE_UPPER alone.
[[nodiscard]] inline std::uint32_t upperCaseOf(const unsigned char *object, std::uint32_t ch) noexcept {
  return simpleCaseOf(object, ch, cd::kUpperLatin1, Category::Ll, cd::kUpperOffset, cd::kUpperCount);
}

} // namespace lxu

#endif // LXU_CHAR_CHAR_H
