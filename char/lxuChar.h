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
using cd::categoryOf;

// The property value of ch (code point or packed pair); 0 for a lone surrogate
// unit and for a value that is no character.
[[nodiscard]] inline std::uint16_t propertyOf(const unsigned char *object, std::uint32_t ch) noexcept {
  const std::uint32_t key = characterKey(ch);
  return key == kNoCharacter ? 0 : cd::propertyValue(object, key);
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
[[nodiscard]] constexpr bool is(std::uint32_t category, Category c) noexcept {
  return category == static_cast<std::uint32_t>(c);
}

// lxu4TstClass: 1 when ch is in class classNumber (0..23), else 0.
[[nodiscard]] bool testClass(const unsigned char *object, std::uint32_t ch, std::uint32_t classNumber) noexcept;

// 1 when ch has a compatibility decomposition and no canonical one.
[[nodiscard]] bool isCompatibilityCharacter(const unsigned char *object, std::uint32_t ch) noexcept;

// What the case mappings read: the character data object and, when the NLS core
// built one, its case index, which answers each mapping with one table read.
struct CaseData {
  const unsigned char *object;
  const layout::caseindex::CaseIndex *index; // null: search the pair tables
};
[[nodiscard]] inline CaseData caseDataOf(const lxuContext *ctx) noexcept { return {charData(ctx), caseIndex(ctx)}; }

// lxu4CnvCase: ch mapped by the LXU_CASE_ options, as a code point.
[[nodiscard]] std::uint32_t convertCase(const CaseData &data, std::uint32_t ch, std::uint32_t options) noexcept;

// The sequence a decomposition type (or a decomposition mode of the string
// functions) asks for: the compatibility one for COMPATIBILITY, the canonical one
// for CANONICAL, and for any other type the canonical one when there is one,
// else the compatibility one.
[[nodiscard]] inline cd::Sequence sequenceOfType(const cd::Entry &entry, std::uint32_t type) noexcept {
  if (type == LXU_DECOMP_COMPATIBILITY) return entry.compatibility;
  if (type == LXU_DECOMP_CANONICAL || entry.canonical.present()) return entry.canonical;
  return entry.compatibility;
}

// lxu4Decomposition on a loaded object.
[[nodiscard]] std::int32_t decompose(const unsigned char *object, lxuCodeUnit *dst, std::uint32_t capacity,
                                     std::uint32_t ch, std::uint32_t type) noexcept;

// The canonical combining class of ch (code point or packed pair). The table's
// first key is the smallest character with a class, so everything below it
// answers 0 with one compare.
[[nodiscard]] inline std::uint32_t combiningClassOf(const unsigned char *object, std::uint32_t ch) noexcept {
  const cd::PairTable classes = cd::pairTable(object, cd::kCombiningPairs);
  const std::uint32_t key = characterKey(ch);
  if (classes.last < 0 || key < classes.key(0)) return 0;
  std::uint32_t value = 0;
  return classes.find(key, value) ? value : 0;
}

// The numeric value of ch, LXU_NO_NUMERIC_VALUE when it has none.
[[nodiscard]] inline std::int32_t numericValueOf(const unsigned char *object, std::uint32_t ch) noexcept {
  std::uint32_t value = 0;
  return cd::pairTable(object, cd::kNumericPairs).find(characterKey(ch), value) ? static_cast<std::int32_t>(value)
                                                                                 : LXU_NO_NUMERIC_VALUE;
}

// A single-option case mapping of ch as a code point: the Latin-1 array, or for
// a letter of the gating category the pair table; everything else unchanged.
// The case index holds the same answer for every code point, so with one the
// mapping is one table read.
[[nodiscard]] inline std::uint32_t simpleCaseOf(const CaseData &data, std::uint32_t ch,
                                                cd::Array<std::uint16_t, 256> latin1, Category gate,
                                                const cd::CountedPairs &pairs,
                                                layout::caseindex::Map alone) noexcept {
  if (ch < 0x100) return cd::load(data.object, latin1, ch);
  const std::uint32_t key = characterKey(ch);
  if (key == kNoCharacter) return ch;
  if (data.index != nullptr) return layout::caseindex::mapped(*data.index, alone, toCodePoint(key));
  if (!is(categoryOf(cd::propertyValue(data.object, key)), gate)) return toCodePoint(key);
  std::uint32_t mapped = key;
  (void)cd::pairTable(data.object, pairs).find(key, mapped);
  return toCodePoint(mapped);
}

// The lower-case mapping of ch, exactly lxu4CnvCase with LXU_CASE_LOWER alone.
[[nodiscard]] inline std::uint32_t lowerCaseOf(const CaseData &data, std::uint32_t ch) noexcept {
  return simpleCaseOf(data, ch, cd::kLowerLatin1, Category::Lu, cd::kLowerPairs, layout::caseindex::Map::LowerAlone);
}

// The upper-case mapping of ch, exactly lxu4CnvCase with LXU_CASE_UPPER alone.
[[nodiscard]] inline std::uint32_t upperCaseOf(const CaseData &data, std::uint32_t ch) noexcept {
  return simpleCaseOf(data, ch, cd::kUpperLatin1, Category::Ll, cd::kUpperPairs, layout::caseindex::Map::UpperAlone);
}

// The lower-case mapping from the object's tables alone, whose category test
// answers most characters at once (the folded search's candidates).
[[nodiscard]] inline std::uint32_t lowerCaseOf(const unsigned char *object, std::uint32_t ch) noexcept {
  return lowerCaseOf(CaseData{object, nullptr}, ch);
}

} // namespace lxu

#endif // LXU_CHAR_CHAR_H
