// normalize/lxuNormalize.h: what decomposition, canonical ordering and
// composition share: reading one character of a UTF-16 text, its combining
// class, and the canonical ordering of combining marks in place.
#ifndef LXU_NORMALIZE_NORMALIZE_H
#define LXU_NORMALIZE_NORMALIZE_H

#include <cstdint>

#include "context/lxuCharData.h"

namespace lxu::normalize {

// One character of a text: its table key (a BMP unit, or a packed pair) and how
// many units it takes. A high surrogate pairs only with a low surrogate right
// after it; any other surrogate unit is a character of its own.
struct Character {
  std::uint32_t key;
  std::uint32_t units;
};

[[nodiscard]] inline Character characterAt(const lxuCodeUnit *text, std::uint32_t at, std::uint32_t end) noexcept {
  const std::uint32_t unit = text[at];
  if (isHighSurrogate(unit) && at + 1 < end && isLowSurrogate(text[at + 1]))
    return {layout::joinPair(unit, text[at + 1]), 2};
  return {unit, 1};
}

// The character that ends just before end, begin being the lowest unit it may
// start at.
[[nodiscard]] inline Character characterBefore(const lxuCodeUnit *text, std::uint32_t begin,
                                               std::uint32_t end) noexcept {
  const std::uint32_t unit = text[end - 1];
  if (isLowSurrogate(unit) && end - 1 > begin && isHighSurrogate(text[end - 2]))
    return {layout::joinPair(text[end - 2], unit), 2};
  return {unit, 1};
}

// Canonical combining classes of the character data object. Every character
// with a non-zero class is a mark of category Mn or Mc, which the NLS core
// checks when it loads the object, so one property-trie read answers 0 for
// every other character before the class table is searched; no character below
// U+0300 has a class at all. A text repeats few marks, so the answers are kept
// in a small direct-mapped cache, which lives as long as the call that made it.
class CombiningClasses {
public:
  static constexpr std::uint32_t kFirstMark = 0x300;

  explicit CombiningClasses(const unsigned char *object) noexcept
      : object_(object), table_(cd::pairTable(object, cd::kCombiningPairs)) {
    for (std::uint32_t &key : keys_) key = kNoCharacter;
  }

  [[nodiscard]] std::uint32_t of(std::uint32_t key) noexcept {
    if (key < kFirstMark) return 0;
    const std::uint32_t slot = (key ^ (key >> 10)) & (kSlots - 1);
    if (keys_[slot] == key) return classes_[slot];
    const std::uint32_t found = search(key);
    keys_[slot] = key;
    classes_[slot] = static_cast<std::uint8_t>(found);
    return found;
  }

private:
  static constexpr std::uint32_t kSlots = 64;

  [[nodiscard]] std::uint32_t search(std::uint32_t key) const noexcept {
    const std::uint32_t category = cd::categoryOf(cd::propertyValue(object_, key));
    if (category != static_cast<std::uint32_t>(cd::Category::Mn) &&
        category != static_cast<std::uint32_t>(cd::Category::Mc))
      return 0;
    std::uint32_t value = 0;
    return table_.find(key, value) ? value & 0xFF : 0;
  }

  const unsigned char *object_;
  cd::PairTable table_;
  std::uint32_t keys_[kSlots];
  std::uint8_t classes_[kSlots];
};

// Moves the character of units units at text[at..) down to text[to..), shifting
// text[to..at) up to make room.
inline void moveDown(lxuCodeUnit *text, std::uint32_t to, std::uint32_t at, std::uint32_t units) noexcept {
  const lxuCodeUnit first = text[at];
  const lxuCodeUnit second = units == 2 ? text[at + 1] : 0;
  for (std::uint32_t k = at; k > to; --k) text[k + units - 1] = text[k - 1];
  text[to] = first;
  if (units == 2) text[to + 1] = second;
}

// Canonical ordering, one character at a time: text[begin..at) is in canonical
// order, and the mark of class markClass (non-zero) at text[at..at + units) is
// moved down past every mark of a higher class before it. Characters of class 0
// are never passed, and marks of equal class keep their order, so inserting the
// characters of a text one by one is a stable sort of each run of marks by class.
inline void insertMark(CombiningClasses &classes, lxuCodeUnit *text, std::uint32_t begin, std::uint32_t at,
                       std::uint32_t units, std::uint32_t markClass) noexcept {
  std::uint32_t to = at;
  while (to > begin) {
    const Character before = characterBefore(text, begin, to);
    if (classes.of(before.key) <= markClass) break;
    to -= before.units;
  }
  if (to < at) moveDown(text, to, at, units);
}

// Places the character at text[at..at + units) of class markClass behind the
// ordered text[begin..at), whose last character has class lastClass: a starter
// or a mark of a class no lower than the last stays where it is (the common
// case, which needs no look back); any other mark is moved down. lastClass
// becomes the class of the last character again.
inline void placeCharacter(CombiningClasses &classes, lxuCodeUnit *text, std::uint32_t begin, std::uint32_t at,
                           std::uint32_t units, std::uint32_t markClass, std::uint32_t &lastClass) noexcept {
  if (markClass == 0 || lastClass <= markClass) {
    lastClass = markClass;
    return;
  }
  insertMark(classes, text, begin, at, units, markClass);
}

// Puts the marks of text[from..end) into canonical order, text[begin..from)
// being in order already, ending in a character of class lastClass, and the
// lowest place a mark may move to.
inline void orderMarks(CombiningClasses &classes, lxuCodeUnit *text, std::uint32_t begin, std::uint32_t from,
                       std::uint32_t end, std::uint32_t &lastClass) noexcept {
  for (std::uint32_t at = from; at < end;) {
    const Character c = characterAt(text, at, end);
    placeCharacter(classes, text, begin, at, c.units, classes.of(c.key), lastClass);
    at += c.units;
  }
}

} // namespace lxu::normalize

#endif // LXU_NORMALIZE_NORMALIZE_H
