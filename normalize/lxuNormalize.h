// normalize/lxuNormalize.h: what decomposition, canonical ordering and
// composition share: reading one character of a UTF-16 text, its combining
// class, and the canonical ordering of combining marks in place.
#ifndef LXU_NORMALIZE_NORMALIZE_H
#define LXU_NORMALIZE_NORMALIZE_H

#include <cstdint>
#include <cstring>

#include "char/lxuChar.h"
#include "string/lxuScan.h"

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

// A set of character keys that remembers the last key of each of its slots:
// what a call has learnt about the characters of its text, kept in a small
// direct-mapped table (consecutive characters of a script block take
// different slots). It is cleared on its first use, so a call that never needs
// it pays nothing.
class KeySet {
public:
  static constexpr std::uint32_t kSlots = 256;
  using Slot = std::uint32_t;

  [[nodiscard]] static constexpr Slot slotOf(std::uint32_t key) noexcept { return key & (kSlots - 1); }
  [[nodiscard]] bool has(std::uint32_t key) const noexcept { return ready_ && keys_[slotOf(key)] == key; }
  // Adds key, in place of the key its slot held.
  void add(std::uint32_t key) noexcept {
    if (!ready_) {
      for (std::uint32_t &k : keys_) k = kNoCharacter;
      ready_ = true;
    }
    keys_[slotOf(key)] = key;
  }

private:
  bool ready_ = false;
  std::uint32_t keys_[kSlots];
};

// Canonical combining classes of the character data object. Every character
// with a non-zero class is a mark of category Mn or Mc, which the NLS core
// checks when it loads the object, so one property-trie read answers 0 for
// every other character before the class table is searched; no character below
// U+0300 has a class at all. A text repeats few marks, so the answers are kept
// in a small direct-mapped cache, which lives as long as the call that made it.
class CombiningClasses {
public:
  static constexpr std::uint32_t kFirstMark = 0x300;

  explicit CombiningClasses(const unsigned char *object) noexcept : object_(object) {}

  [[nodiscard]] std::uint32_t of(std::uint32_t key) noexcept {
    if (key < kFirstMark) return 0;
    const std::uint32_t slot = KeySet::slotOf(key);
    if (known_.has(key)) return classes_[slot];
    const std::uint32_t found = search(key);
    known_.add(key);
    classes_[slot] = static_cast<std::uint8_t>(found);
    return found;
  }

private:

  [[nodiscard]] std::uint32_t search(std::uint32_t key) const noexcept {
    const std::uint32_t category = cd::categoryOf(cd::propertyValue(object_, key));
    if (category != static_cast<std::uint32_t>(cd::Category::Mn) &&
        category != static_cast<std::uint32_t>(cd::Category::Mc))
      return 0;
    return combiningClassOf(object_, key) & 0xFF;
  }

  const unsigned char *object_;
  KeySet known_;
  std::uint8_t classes_[KeySet::kSlots];
};

// The units of text[at..end) before the first one at or above bound (or any
// surrogate). Runs between accented letters are short, so the first units are
// tested one by one; a run that goes on is scanned eight units at a time.
[[nodiscard]] inline std::uint32_t unitsBelow(const lxuCodeUnit *text, std::uint32_t at, std::uint32_t end,
                                              std::uint32_t bound) noexcept {
  constexpr std::uint32_t kOneByOne = 16;
  const std::uint32_t first = end - at < kOneByOne ? end : at + kOneByOne;
  for (std::uint32_t k = at; k < first; ++k)
    if (text[k] >= bound) return k - at;
  return first - at + static_cast<std::uint32_t>(scan::findInRange(
                          text + first, end - first, scan::SurrogateOrAbove{static_cast<scan::Unit>(bound)}));
}

// Copies n units; a short run, the usual one between accented letters, without
// a call.
inline void copyUnits(lxuCodeUnit *dst, const lxuCodeUnit *src, std::uint32_t n) noexcept {
  constexpr std::uint32_t kShort = 16;
  if (n > kShort) {
    std::memcpy(dst, src, n * sizeof(lxuCodeUnit));
    return;
  }
  for (std::uint32_t k = 0; k < n; ++k) dst[k] = src[k];
}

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
