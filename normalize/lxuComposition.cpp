// normalize/lxuComposition.cpp: canonical composition (lxuComposition).
//
// The text is composed straight into the destination, character by character.
// The last starter written keeps its place there together with its trie state:
// the state reached by walking the starter's full decomposition, or that of the
// composite that replaced it. A later character that is not blocked from the
// starter walks on from that state over its bytes (each unit high byte first);
// when the walk ends on a final record, the composite replaces the starter in
// its place and the character is consumed. Every other character is written
// behind the starter as it comes: a mark that does not combine, or a starter,
// which then takes the starter's place. So marks that do not combine follow the
// composite or starter they came after, in source order, every source unit is
// written exactly once, and no list of set-aside marks can overflow: a base
// with any number of marks composes exactly.
//
// A character is blocked from the starter when a character written between them
// has class 0 or a class at least its own (the marks between are in canonical
// order, so the last of them has the highest class). Hangul jamo and syllables
// go, a run at a time, to the NLS core's jamo composition.
#include "normalize/lxuNormalize.h"

namespace lxu {
namespace {

using normalize::Character;
using normalize::characterAt;
using normalize::CombiningClasses;
using Trie = cd::CompositionTrie;

// Units below this have class 0 and never follow another character in a
// composition (the NLS core refuses a trie that says otherwise), so a run of them
// composes with nothing but its last unit as a starter.
constexpr std::uint32_t kFirstCombining = cd::kFirstFollowingUnit;
static_assert(kFirstCombining <= CombiningClasses::kFirstMark);

// The units the NLS core's jamo composition takes: conjoining jamo and the whole
// syllable block.
[[nodiscard]] constexpr bool isHangulUnit(std::uint32_t unit) noexcept {
  return (unit >= 0x1100 && unit <= 0x11FF) || (unit >= layout::hangul::kSyllableBase && unit <= 0xD7FF);
}

// No starter can combine with what follows: none written yet, a Hangul unit, or
// one whose walk the trie does not continue.
constexpr std::uint32_t kNoWalk = 0;
// No character written since the starter blocks a later one.
constexpr std::int32_t kNothingBetween = -1;

class Composer {
public:
  Composer(const unsigned char *object, lxuCodeUnit *dst, const lxuCodeUnit *src, std::uint32_t count) noexcept
      : object_(object), classes_(object), trie_(cd::DecompositionArea(object).compositionTrie()),
        dst_(dst), src_(src), count_(count) {}

  // Composes the whole source; returns the units written, LXU_NORM_ERROR when the
  // trie proves inconsistent.
  std::uint32_t run() noexcept {
    std::uint32_t at = 0;
    while (at < count_) {
      const std::uint32_t unit = src_[at];
      if (state_ == kNoWalk && plain_.has(unit)) {
        copyPlain(at);
      } else if (unit < kFirstCombining) {
        if (!copyStarters(at)) return LXU_NORM_ERROR;
      } else if (isHangulUnit(unit)) {
        composeHangul(at);
      } else if (!composeCharacter(at)) {
        return LXU_NORM_ERROR;
      }
    }
    return end_;
  }

private:
  enum class Walk : std::uint8_t { NoMatch, Composite, Inconsistent };

  // The bytes of a character, its units high byte first.
  struct Bytes {
    std::uint8_t byte[4];
    std::uint32_t count;
  };
  [[nodiscard]] static Bytes bytesOf(const Character &c) noexcept {
    if (c.units == 1)
      return {{static_cast<std::uint8_t>(c.key >> 8), static_cast<std::uint8_t>(c.key), 0, 0}, 2};
    return {{static_cast<std::uint8_t>(c.key >> 24), static_cast<std::uint8_t>(c.key >> 16),
             static_cast<std::uint8_t>(c.key >> 8), static_cast<std::uint8_t>(c.key)},
            4};
  }

  // The class of a character; a supplementary one's through the NLS core.
  [[nodiscard]] std::uint32_t classOf(const Character &c) noexcept {
    if (c.units == 1) return classes_.of(c.key);
    const Bytes bytes = bytesOf(c);
    return nlsGetCombiningClass(object_, bytes.byte, bytes.count) & 0xFFFF;
  }

  // Walks the bytes of c on from state. A composite sets record to its final
  // record; a final record before the last byte (on a high byte, or after the
  // high surrogate of a pair) means the trie is inconsistent.
  [[nodiscard]] Walk walk(std::uint32_t state, const Character &c, std::uint32_t &record) const noexcept {
    const Bytes bytes = bytesOf(c);
    for (std::uint32_t k = 0; k < bytes.count; ++k) {
      const Trie::Step step = trie_.step(state, bytes.byte[k]);
      if (step.kind == Trie::StepKind::None) return Walk::NoMatch;
      if (step.kind == Trie::StepKind::Final) {
        if (k + 1 != bytes.count) return Walk::Inconsistent;
        record = step.target;
        return Walk::Composite;
      }
      state = step.target;
    }
    // A key that stops inside the trie without a composite: nothing to take.
    return Walk::NoMatch;
  }

  // Makes the character just written at dst[at..at + units) the starter: its walk
  // from the root, kNoWalk when the trie has no key beginning with it. False
  // when the trie holds a one-character key, which no composition can have.
  bool becomeStarter(std::uint32_t at, std::uint32_t units, const Character &c) noexcept {
    starterAt_ = at;
    starterUnits_ = units;
    between_ = kNothingBetween;
    state_ = kNoWalk;
    if (c.units == 1 && isSurrogate(c.key)) return true; // a lone surrogate begins no key
    // Remembered for the characters past the run copier's reach only: a Latin
    // letter's two steps from the root cost less than the look-up.
    const bool remembered = c.units == 1 && c.key >= kFirstCombining;
    const normalize::KeySet::Slot slot = normalize::KeySet::slotOf(c.key);
    if (remembered && beginners_.has(c.key)) {
      state_ = beginnerState_[slot];
      return true;
    }
    const Bytes bytes = bytesOf(c);
    std::uint32_t state = 0;
    for (std::uint32_t k = 0; k < bytes.count; ++k) {
      const Trie::Step step = trie_.step(state, bytes.byte[k]);
      if (step.kind == Trie::StepKind::None) return true;
      if (step.kind == Trie::StepKind::Final) return false;
      state = step.target;
    }
    state_ = state;
    if (remembered) {
      beginners_.add(c.key);
      beginnerState_[slot] = static_cast<std::uint16_t>(state);
    }
    return true;
  }

  // A run of units below kFirstCombining: copied, the last one made the starter.
  bool copyStarters(std::uint32_t &at) noexcept {
    const std::uint32_t units = normalize::unitsBelow(src_, at, count_, kFirstCombining);
    normalize::copyUnits(dst_ + end_, src_ + at, units);
    end_ += units;
    at += units;
    const lxuCodeUnit last = dst_[end_ - 1];
    if (!becomeStarter(end_ - 1, 1, Character{last, 1})) return false;
    if (state_ == kNoWalk) plain_.add(last);
    return true;
  }

  // A run of starters known to begin no key, after a starter that combines with
  // nothing: copied, and nothing is left to combine with.
  void copyPlain(std::uint32_t &at) noexcept {
    do {
      dst_[end_++] = src_[at++];
    } while (at < count_ && plain_.has(src_[at]));
  }

  // A run of Hangul units through the NLS core: written composed, after which no
  // starter combines with what follows (no composition begins with Hangul).
  void composeHangul(std::uint32_t &at) noexcept {
    std::uint32_t position = at;
    std::uint32_t anchor = at;
    (void)nlsJamoCompose(dst_, &end_, src_, &position, &anchor, count_);
    at = position;
    state_ = kNoWalk;
    between_ = kNothingBetween;
  }

  // One character: combined with the starter when the trie has the composite and
  // nothing blocks it, else written.
  bool composeCharacter(std::uint32_t &at) noexcept {
    const Character c = characterAt(src_, at, count_);
    const std::uint32_t cls = classOf(c);
    if (state_ != kNoWalk && between_ < static_cast<std::int32_t>(cls)) {
      std::uint32_t record = 0;
      const Walk result = walk(state_, c, record);
      if (result == Walk::Inconsistent) return false;
      if (result == Walk::Composite) {
        replaceStarter(trie_.composite(record));
        at += c.units;
        return true;
      }
    }
    const std::uint32_t written = end_;
    dst_[end_++] = src_[at];
    if (c.units == 2) dst_[end_++] = src_[at + 1];
    at += c.units;
    if (cls == 0) {
      if (!becomeStarter(written, c.units, c)) return false;
      if (state_ == kNoWalk && c.units == 1 && !isSurrogate(c.key)) plain_.add(c.key);
      return true;
    }
    if (c.units == 1) plain_.add(c.key);
    if (static_cast<std::int32_t>(cls) > between_) between_ = static_cast<std::int32_t>(cls);
    return true;
  }

  // The composite takes the starter's place; the marks written after the starter
  // move when the composite is wider or narrower than what it replaces.
  void replaceStarter(const Trie::Composite &composite) noexcept {
    const std::uint32_t units = composite.low != 0 ? 2 : 1;
    const std::uint32_t after = starterAt_ + starterUnits_;
    if (units > starterUnits_) {
      for (std::uint32_t k = end_; k > after; --k) dst_[k] = dst_[k - 1];
      ++end_;
    } else if (units < starterUnits_) {
      for (std::uint32_t k = after; k < end_; ++k) dst_[k - 1] = dst_[k];
      --end_;
    }
    dst_[starterAt_] = composite.first;
    if (units == 2) dst_[starterAt_ + 1] = composite.low;
    starterUnits_ = units;
    state_ = composite.continuation;
  }

  const unsigned char *object_;
  CombiningClasses classes_;
  // BMP starters seen that begin no key of the trie: after a starter that
  // combines with nothing, such a character is written without a lookup and
  // leaves nothing to combine with either.
  normalize::KeySet plain_;
  // BMP starters seen that begin keys, and the state their walk reaches (states
  // are 16-bit cell numbers).
  normalize::KeySet beginners_;
  std::uint16_t beginnerState_[normalize::KeySet::kSlots];
  Trie trie_;
  lxuCodeUnit *dst_;
  const lxuCodeUnit *src_;
  std::uint32_t count_;

  std::uint32_t end_ = 0;                 // units written
  std::uint32_t starterAt_ = 0;           // where the starter lies in dst
  std::uint32_t starterUnits_ = 0;        // and its units
  std::uint32_t state_ = kNoWalk;         // the starter's trie state
  std::int32_t between_ = kNothingBetween; // highest class written since the starter
};

} // namespace
} // namespace lxu

using namespace lxu;

LXU_EXPORT uint32_t lxuComposition(lxuContext *ctx, lxuCodeUnit *dst, const lxuCodeUnit *src,
                                   uint32_t count) noexcept {
  if ((dst == nullptr || src == nullptr) && count != 0) return LXU_NORM_ERROR;
  const unsigned char *object = charDataIfLoaded(ctx);
  if (object == nullptr) {
    for (std::uint32_t k = 0; k < count; ++k) dst[k] = src[k];
    return LXU_NORM_ERROR;
  }
  if (count == 0) return 0;
  return Composer(object, dst, src, count).run();
}
