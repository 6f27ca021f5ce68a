// normalize/lxuDecomposition.cpp: decomposition of a text in resumable steps
// (lxuDecomposition) and canonical ordering of a copy (lxuCanonicalize).
//
// The decomposition is built in the destination itself. A segment is a character
// whose decomposition begins with a starter and the characters after it whose
// decompositions begin with a mark; its units are appended behind the segments
// already complete, and each mark is moved into canonical order as it arrives.
// A segment is complete when the next one begins or the source ends; only
// complete segments count as written, so a call that runs out of room returns
// them and leaves the position at the segment that did not fit. A segment is
// bounded by nothing but the destination: a base with any number of marks comes
// out in exact order whenever the destination holds it.
#include "char/lxuChar.h"
#include "normalize/lxuNormalize.h"

namespace lxu {
namespace {

using normalize::Character;
using normalize::characterAt;
using normalize::CombiningClasses;

// Units below this have no decomposition of any kind and class 0.
constexpr std::uint32_t kFirstDecomposable = cd::kFirstDecomposable;
static_assert(kFirstDecomposable <= CombiningClasses::kFirstMark);

// The units a Hangul syllable decomposes into (another unit of its block stays one).
[[nodiscard]] constexpr std::uint32_t jamoUnits(std::uint32_t unit) noexcept {
  using namespace layout::hangul;
  if (!isSyllable(unit)) return 1;
  return (unit - kSyllableBase) % kTrailingCount == 0 ? 2 : 3;
}
static_assert(jamoUnits(0xAC00) == 2 && jamoUnits(0xAC01) == 3 && jamoUnits(0xD7A4) == 1);

constexpr std::uint32_t kHangulFirst = layout::hangul::kSyllableBase;
constexpr std::uint32_t kHangulLast = 0xD7FF; // the jamo operation takes the block's tail too

class Decomposer {
public:
  Decomposer(const unsigned char *object, lxuCodeUnit *dst, std::uint32_t dstLen, const lxuCodeUnit *src,
             std::uint32_t srcLen, std::uint8_t mode) noexcept
      : classes_(object), area_(object), dst_(dst), dstLen_(dstLen), src_(src), srcLen_(srcLen), mode_(mode) {}

  // Decomposes from *position on; returns the units written.
  std::uint32_t run(std::int32_t *position) noexcept {
    std::uint32_t at = static_cast<std::uint32_t>(*position);
    segmentSource_ = at;
    while (at < srcLen_) {
      const std::uint32_t unit = src_[at];
      if (unit < kFirstDecomposable) {
        if (!copyStarters(at)) return stop(position);
      } else if (unit >= kHangulFirst && unit <= kHangulLast) {
        if (!decomposeHangul(at, position)) return written_;
      } else if (!decomposeCharacter(at)) {
        return stop(position);
      }
    }
    written_ = end_;
    *position = LXU_NORM_ENDED;
    return written_;
  }

private:
  // Ends the call at the open segment, which did not fit.
  std::uint32_t stop(std::int32_t *position) const noexcept {
    *position = static_cast<std::int32_t>(segmentSource_);
    return written_;
  }

  // The open segment is complete: a new one begins at source index at.
  void beginSegment(std::uint32_t at) noexcept {
    written_ = end_;
    segmentSource_ = at;
  }

  // A run of units below kFirstDecomposable, each a starter that is its own
  // decomposition: copied as far as there is room. The last one copied stays the
  // open segment, since marks may follow it. False when not even the first fits.
  bool copyStarters(std::uint32_t &at) noexcept {
    beginSegment(at);
    const std::uint32_t room = dstLen_ - end_;
    if (room == 0) return false;
    const std::uint32_t limit = srcLen_ - at > room ? at + room : srcLen_;
    const std::uint32_t copied = normalize::unitsBelow(src_, at, limit, kFirstDecomposable);
    normalize::copyUnits(dst_ + end_, src_ + at, copied);
    end_ += copied;
    at += copied;
    lastClass_ = 0;
    written_ = end_ - 1;
    segmentSource_ = at - 1;
    return true;
  }

  // A run of characters known to be their own decomposition and starters (and
  // of units below kFirstDecomposable among them): copied as far as there is
  // room, the last one staying the open segment. False when not even the first
  // fits.
  bool copyPlain(std::uint32_t &at) noexcept {
    beginSegment(at);
    if (end_ == dstLen_) return false;
    do {
      dst_[end_++] = src_[at++];
    } while (at < srcLen_ && end_ < dstLen_ && (src_[at] < kFirstDecomposable || plain_.has(src_[at])));
    lastClass_ = 0;
    written_ = end_ - 1;
    segmentSource_ = at - 1;
    return true;
  }

  // A run of units of the Hangul syllable block, each a starter, through the NLS
  // core's jamo operation. The last syllable stays the open segment. False when
  // the call must end: the destination had no room for the next syllable's jamo,
  // and the position is where the operation stopped.
  bool decomposeHangul(std::uint32_t &at, std::int32_t *position) noexcept {
    beginSegment(at);
    std::int32_t next = static_cast<std::int32_t>(at);
    const std::int32_t consumed = nlsJamoDecompose(dst_, &end_, dstLen_, src_, &next, srcLen_);
    if (consumed <= 0) {
      // Each syllable written is complete: the one after it did not fit.
      written_ = end_;
      *position = next;
      return false;
    }
    at = static_cast<std::uint32_t>(next);
    lastClass_ = 0;
    written_ = end_ - jamoUnits(src_[at - 1]);
    segmentSource_ = at - 1;
    return true;
  }

  // What a character decomposes into, and what placing it needs. (No member
  // initializers: the table of them is filled as characters are seen, not
  // cleared on every call.)
  struct Decomposed {
    const unsigned char *sequence; // pool units; null: the character itself
    std::uint32_t count;           // units
    std::uint32_t firstUnits;      // units of the first character
    std::uint32_t firstClass;      // and its class
    std::uint32_t lastClass;       // when ordered: the class of the last character
    bool ordered;                  // begins with a starter and is in canonical order by itself
  };

  // One character at src[at]: its decomposition appended to the open segment, or
  // beginning a new one when it begins with a starter, and its marks put in
  // order. False when it does not fit.
  bool decomposeCharacter(std::uint32_t &at) noexcept {
    if (plain_.has(src_[at])) return copyPlain(at);
    const Character c = characterAt(src_, at, srcLen_);
    const bool bmp = c.units == 1 && !isSurrogate(c.key);
    Decomposed d; // filled on both paths below
    if (bmp && described_.has(c.key)) {
      d = known_[normalize::KeySet::slotOf(c.key)];
    } else {
      d = describe(c);
      if (bmp && d.sequence == nullptr && d.firstClass == 0) {
        plain_.add(c.key);
      } else if (bmp) {
        described_.add(c.key);
        known_[normalize::KeySet::slotOf(c.key)] = d;
      }
    }
    if (d.count == 0) { // an empty decomposition: nothing to write
      at += c.units;
      return true;
    }

    if (d.firstClass == 0) beginSegment(at);
    if (dstLen_ - end_ < d.count) return false;
    const std::uint32_t from = end_;
    if (d.sequence == nullptr) {
      dst_[end_] = src_[at];
      if (c.units == 2) dst_[end_ + 1] = src_[at + 1];
    } else {
      for (std::uint32_t k = 0; k < d.count; ++k) dst_[end_ + k] = unitOf(d.sequence, k);
    }
    end_ += d.count;
    at += c.units;
    if (d.ordered) {
      lastClass_ = d.lastClass;
      return true;
    }
    normalize::placeCharacter(classes_, dst_, written_, from, d.firstUnits, d.firstClass, lastClass_);
    if (d.count > d.firstUnits)
      normalize::orderMarks(classes_, dst_, written_, from + d.firstUnits, end_, lastClass_);
    return true;
  }

  [[nodiscard]] static lxuCodeUnit unitOf(const unsigned char *sequence, std::uint32_t index) noexcept {
    return layout::load<std::uint16_t>(sequence, index * 2);
  }
  // The character at index of a pool sequence of count units.
  [[nodiscard]] static Character sequenceCharacter(const unsigned char *sequence, std::uint32_t index,
                                                   std::uint32_t count) noexcept {
    const std::uint32_t unit = unitOf(sequence, index);
    if (isHighSurrogate(unit) && index + 1 < count) {
      const std::uint32_t low = unitOf(sequence, index + 1);
      if (isLowSurrogate(low)) return {joinPair(unit, low), 2};
    }
    return {unit, 1};
  }

  [[nodiscard]] Decomposed describe(const Character &c) noexcept {
    Decomposed d{nullptr, c.units, 1, 0, 0, false};
    if (c.units == 2 || !isSurrogate(c.key)) {
      const cd::Sequence sequence = sequenceOfType(area_.lookup(c.key), mode_);
      if (sequence.present()) {
        d.sequence = sequence.first;
        d.count = sequence.units;
      }
    }
    if (d.count == 0) return d;
    const Character first = d.sequence == nullptr ? c : sequenceCharacter(d.sequence, 0, d.count);
    d.firstUnits = first.units;
    d.firstClass = classes_.of(first.key);
    if (d.firstClass != 0) return d;
    // A decomposition that begins with a starter and is in order by itself
    // begins a segment and needs no ordering.
    std::uint32_t last = 0;
    for (std::uint32_t k = first.units; k < d.count;) {
      const Character next = sequenceCharacter(d.sequence, k, d.count);
      const std::uint32_t cls = classes_.of(next.key);
      if (cls != 0 && cls < last) return d;
      last = cls;
      k += next.units;
    }
    d.ordered = true;
    d.lastClass = last;
    return d;
  }

  CombiningClasses classes_;
  // BMP characters seen that are starters and their own decomposition in this
  // mode: the next time, they are copied without a lookup.
  normalize::KeySet plain_;
  // The other BMP characters seen (marks, and characters with a decomposition
  // in this mode), and what each decomposes into.
  normalize::KeySet described_;
  Decomposed known_[normalize::KeySet::kSlots];
  cd::DecompositionArea area_;
  lxuCodeUnit *dst_;
  std::uint32_t dstLen_;
  const lxuCodeUnit *src_;
  std::uint32_t srcLen_;
  std::uint8_t mode_;

  std::uint32_t written_ = 0;       // units of the complete segments
  std::uint32_t end_ = 0;           // units in dst, the open segment's included
  std::uint32_t segmentSource_ = 0; // where the open segment begins in src
  std::uint32_t lastClass_ = 0;     // class of the last character in dst
};

// Mode NONE: copies a chunk and orders its marks.
std::uint32_t orderChunk(const unsigned char *object, lxuCodeUnit *dst, std::uint32_t dstLen, const lxuCodeUnit *src,
                         std::uint32_t srcLen, std::int32_t *position) noexcept {
  const std::uint32_t at = static_cast<std::uint32_t>(*position);
  const std::uint32_t remaining = srcLen - at;
  const std::uint32_t count = remaining < dstLen ? remaining : dstLen;
  for (std::uint32_t k = 0; k < count; ++k) dst[k] = src[at + k];
  CombiningClasses classes(object);
  std::uint32_t lastClass = 0;
  normalize::orderMarks(classes, dst, 0, 0, count, lastClass);
  *position = count == remaining ? LXU_NORM_ENDED : static_cast<std::int32_t>(at + count);
  return count;
}

} // namespace
} // namespace lxu

using namespace lxu;

LXU_EXPORT uint32_t lxuDecomposition(lxuContext *ctx, lxuCodeUnit *dst, uint32_t dstLen, const lxuCodeUnit *src,
                                     uint32_t srcLen, int32_t *position, uint8_t mode) noexcept {
  if (position == nullptr || (src == nullptr && srcLen != 0) || (dst == nullptr && dstLen != 0))
    return LXU_NORM_ERROR;
  if (*position < 0) return 0;
  if (static_cast<std::uint32_t>(*position) > srcLen) return LXU_NORM_ERROR;
  const unsigned char *object = charDataIfLoaded(ctx);
  if (object == nullptr) {
    const std::uint32_t count = srcLen < dstLen ? srcLen : dstLen;
    for (std::uint32_t k = 0; k < count; ++k) dst[k] = src[k];
    return LXU_NORM_ERROR;
  }
  if (mode == LXU_DECOMP_NONE) return orderChunk(object, dst, dstLen, src, srcLen, position);
  return Decomposer(object, dst, dstLen, src, srcLen, mode).run(position);
}

LXU_EXPORT uint32_t lxuCanonicalize(lxuContext *ctx, lxuCodeUnit *dst, const lxuCodeUnit *src,
                                    uint32_t count) noexcept {
  if (dst == nullptr || src == nullptr) return 0;
  for (std::uint32_t k = 0; k < count; ++k) dst[k] = src[k];
  const unsigned char *object = charDataIfLoaded(ctx);
  if (object != nullptr) {
    CombiningClasses classes(object);
    std::uint32_t lastClass = 0;
    normalize::orderMarks(classes, dst, 0, 0, count, lastClass);
  }
  return count;
}
