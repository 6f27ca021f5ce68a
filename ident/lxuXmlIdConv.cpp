// ident/lxuXmlIdConv.cpp: database names to XML names and back. Encoding replaces
// each character XML does not allow where it stands by "_xHHHH_" (up to U+FFFF) or
// "_xHHHHHHHH_" (above), escapes a '_' that comes before 'x' so that the output
// holds no escape the source did not ask for, and with full escaping also escapes
// ':' and marks a name beginning "xml" with "_xFFFF_"; decoding reverses both.
// Kept units are copied in runs; with no buffer the same walk only counts. A
// name that needs no escape and fits (most of them) takes a plain pass instead,
// which copies each unit as it tests it and hands anything else to the walk.
#include <cstring>

#include "char/lxuChar.h"
#include "nls.h"
#include "string/lxuScan.h"

namespace lxu {
namespace {

constexpr lxuCodeUnit kLowLine = 0x5F;
constexpr lxuCodeUnit kSmallX = 0x78;
constexpr lxuCodeUnit kColon = 0x3A;
constexpr lxuCodeUnit kHyphen = 0x2D;
constexpr lxuCodeUnit kFullStop = 0x2E;
constexpr scan::OrZero<scan::OneUnit> kLowLineOrZero{{kLowLine}};

constexpr std::uint32_t kShortEscapeUnits = 7; // '_' 'x' 4 digits '_'
constexpr std::uint32_t kLongEscapeUnits = 11; // '_' 'x' 8 digits '_'
constexpr lxuCodeUnit kMarker[] = {0x5F, 0x78, 0x46, 0x46, 0x46, 0x46, 0x5F}; // "_xFFFF_"
constexpr std::uint32_t kMarkerUnits = sizeof kMarker / sizeof kMarker[0];
constexpr std::uint32_t kMarkedPrefixUnits = kMarkerUnits + 3; // the marker and "xml"
static_assert(kMarkerUnits == kShortEscapeUnits);

// The XML name classes a character may belong to after the first position.
constexpr std::uint32_t kXmlLetterCategories =
    categories({Category::Nl, Category::Lu, Category::Ll, Category::Lt, Category::Lo});
constexpr std::uint32_t kXmlDigitOrMark = categories({Category::Nd, Category::Mn, Category::Mc, Category::Me});
constexpr std::uint32_t kKeptBelowA0 = kXmlLetterCategories | kXmlDigitOrMark;

// The name tests of one call over the character data object, with the tables they
// read (the property trie, the decomposition area) found once.
class NameTests {
public:
  explicit NameTests(const unsigned char *object) noexcept
      : object_(object), propertyTrie_(cd::table(object, cd::kPropertyTrie.offset)), decompositions_(object) {}

  // The category of c, a code point, as propertyOf gives it.
  [[nodiscard]] std::uint32_t category(std::uint32_t c) const noexcept {
    if (c > 0xFFFF) return categoryOf(propertyOf(object_, c));
    if (isSurrogate(c)) return categoryOf(0);
    return unitCategory(c);
  }

  // The compatibility test of c, a letter's code point of 0xA0 or more, read in
  // place: its decomposition entry e names a compatibility decomposition and no
  // canonical one exactly when 0 <= e < the region split (as
  // isCompatibilityCharacter decodes it, without building the sequences).
  [[nodiscard]] bool isCompatibility(std::uint32_t c) const noexcept {
    const std::uint32_t key = characterKey(c);
    if (key == kNoCharacter || (key <= 0xFFFF && isSurrogate(key))) return false;
    const std::int16_t e = decompositions_.entry(key);
    return e >= 0 && static_cast<std::uint16_t>(e) < decompositions_.regionSplit();
  }

  // True when c (a code point) passes unchanged after the first position: when
  // lxu4TstClass puts it in class 16, 18, 19 or 20 (XML Letter, Digit,
  // CombiningChar, Extender). One property lookup answers most characters:
  // - below 0xA0 the four classes are decided by category alone (no extender and
  //   no listed letter lies there, and the compatibility test starts at 0xA0);
  // - in 0xF900-0xFFFE all four exclude every character (neither list has a
  //   value there);
  // - a letter of the XML categories that is no compatibility character is an
  //   XML Letter, and a decimal digit or mark outside that range is a Digit or a
  //   CombiningChar.
  // What remains (compatibility letters, modifier letters, symbols, punctuation,
  // unassigned code points, lone surrogates) is asked of the classes themselves.
  [[nodiscard]] bool isKeptAfterFirst(std::uint32_t c) const noexcept {
    const std::uint32_t cat = category(c);
    if (c < 0xA0) return inCategories(cat, kKeptBelowA0);
    return isKeptFromA0(c, cat);
  }

  // The same for a BMP unit, with one table read for most, but false for a
  // surrogate: the walk's test of the units it adds to a run.
  [[nodiscard]] bool isKeptUnitAfterFirst(std::uint32_t unit) const noexcept {
    if (unit < 0xA0) return inCategories(unitCategory(unit), kKeptBelowA0);
    return !isSurrogate(unit) && isKeptFromA0(unit, unitCategory(unit));
  }

  // lxu4TstClass class 16 (XML Letter) of c, a code point: a letter of the XML
  // categories that is no compatibility character (outside 0xF900-0xFFFE from
  // 0xA0 up) is one at once; anything else is asked of the class.
  [[nodiscard]] bool isXmlLetter(std::uint32_t c) const noexcept {
    if (inCategories(category(c), kXmlLetterCategories) &&
        (c < 0xA0 || (!(c >= 0xF900 && c <= 0xFFFE) && !isCompatibility(c))))
      return true;
    return testClass(object_, c, 16);
  }

private:
  // The category of a BMP unit that is no surrogate: the Latin-1 array, or the
  // trie found at construction.
  [[nodiscard]] std::uint32_t unitCategory(std::uint32_t unit) const noexcept {
    if (unit < 0x100) return categoryOf(cd::load(object_, cd::kPropertiesLatin1, unit));
    return categoryOf(cd::leafValue(propertyTrie_, cd::trieNode(propertyTrie_, unit >> 8).offset, unit & 0xFF));
  }

  // isKeptAfterFirst for c of 0xA0 or more, of category cat.
  [[nodiscard]] bool isKeptFromA0(std::uint32_t c, std::uint32_t cat) const noexcept {
    if (c >= 0xF900 && c <= 0xFFFE) return false;
    if (inCategories(cat, kXmlDigitOrMark)) return true;
    if (inCategories(cat, kXmlLetterCategories) && !isCompatibility(c)) return true;
    return testClass(object_, c, 16) || testClass(object_, c, 20);
  }

  const unsigned char *object_;
  const unsigned char *propertyTrie_;
  cd::DecompositionArea decompositions_;
};

// The character at src[pos]: a code point and its length in units. A high
// surrogate followed, within the source, by a low one is one character.
struct Character {
  std::uint32_t value;
  std::uint32_t units;
};
[[nodiscard]] inline Character characterAt(const lxuCodeUnit *src, std::uint32_t srcLen, std::uint32_t pos) noexcept {
  const std::uint32_t unit = src[pos];
  if (isHighSurrogate(unit) && pos + 1 < srcLen && isLowSurrogate(src[pos + 1]))
    return {0x10000 + (((unit & 0x3FF) << 10) | (src[pos + 1] & 0x3FFu)), 2};
  return {unit, 1};
}

// Writes the escape of code point c, escapeUnits long (7 or 11), at dst, which has
// room for it: '_', 'x', the code point in escapeUnits - 3 zero-padded hexadecimal
// digits, '_'. The digits are upper case unless lowerCase. Returns escapeUnits, or
// 0 with errorCode 20 when the digits cannot be written as asked.
[[nodiscard]] std::uint32_t lxuXmlEscapeChar(lxuContext *ctx, lxuCodeUnit *dst, std::uint32_t c,
                                             std::uint32_t escapeUnits, bool lowerCase = false) noexcept {
  const std::uint32_t digits = escapeUnits - 3;
  dst[0] = kLowLine;
  dst[1] = kSmallX;
  const std::uint32_t written = lxuCnvIntToNumStr(ctx, dst + 2, kLengthToZero, static_cast<std::int32_t>(c), digits,
                                                  lowerCase ? LXU_NUM_HEX : LXU_NUM_HEX | LXU_NUM_UPPER);
  // A result other than the width (the two error codes, or a count that would
  // leave the escape shorter than the room checked for it) is a failure.
  if (written != digits) {
    ctx->environment->errorCode = LXU_ERR_BAD_NUMBER;
    return 0;
  }
  dst[escapeUnits - 1] = kLowLine;
  return escapeUnits;
}

// Copies units units from src to dst. Names are short: a plain loop beats a call
// for a few units.
inline void copyUnits(lxuCodeUnit *dst, const lxuCodeUnit *src, std::uint32_t units) noexcept {
  if (units <= 16) {
    for (std::uint32_t i = 0; i < units; ++i) dst[i] = src[i];
  } else {
    std::memcpy(dst, src, units * sizeof(lxuCodeUnit));
  }
}

// The output of one call: units written (or, measuring, counted) so far, and the
// run of source units kept unchanged that is not yet copied. The run always ends
// at the walk's position, so it is the source units from runStart to there.
class Output {
public:
  Output(lxuCodeUnit *dst, std::uint32_t dstLen, const lxuCodeUnit *src) noexcept
      : dst_(dst), capacity_(dstLen), src_(src) {}

  [[nodiscard]] bool measuring() const noexcept { return capacity_ == 0; }
  [[nodiscard]] lxuCodeUnit *next() const noexcept { return dst_ + written_; }

  // True when units more units fit after the written ones and the run up to pos
  // (always true when measuring).
  [[nodiscard]] bool fits(std::uint32_t pos, std::uint32_t units) const noexcept {
    return measuring() || units <= capacity_ - written_ - (pos - runStart_);
  }

  // The end of the longest run from pos that fits: srcLen, or less when the room
  // left runs out first.
  [[nodiscard]] std::uint32_t runLimit(std::uint32_t pos, std::uint32_t srcLen) const noexcept {
    if (measuring()) return srcLen;
    const std::uint32_t room = capacity_ - written_ - (pos - runStart_);
    return srcLen - pos <= room ? srcLen : pos + room;
  }

  // Copies the run that ends at pos.
  void flush(std::uint32_t pos) noexcept {
    const std::uint32_t runUnits = pos - runStart_;
    if (!measuring()) {
      copyUnits(dst_ + written_, src_ + runStart_, runUnits);
    }
    written_ += runUnits;
    runStart_ = pos;
  }

  // Counts units written at next() (or, measuring, units that would be).
  void advance(std::uint32_t units) noexcept { written_ += units; }

  // The run starts at pos (units before it were consumed by something else).
  void startRun(std::uint32_t pos) noexcept { runStart_ = pos; }

  // Copies the run, ends the output with a zero unit (counted when measuring,
  // written when a unit is left) and returns the units of the output.
  [[nodiscard]] std::uint32_t finish(std::uint32_t pos) noexcept {
    flush(pos);
    if (measuring()) return written_ + 1;
    if (written_ < capacity_) dst_[written_++] = 0;
    return written_;
  }

private:
  lxuCodeUnit *dst_;
  std::uint32_t capacity_;
  const lxuCodeUnit *src_;
  std::uint32_t written_ = 0;
  std::uint32_t runStart_ = 0;
};

// The source units consumed when the walk stopped at pos: all of them when it
// reached srcLen, else those before pos and the zero unit that ended the source,
// when that is where it stopped; as a 16-bit count.
[[nodiscard]] inline std::uint32_t consumedAt(const lxuCodeUnit *src, std::uint32_t srcLen, std::uint32_t pos) noexcept {
  const std::uint32_t consumed = pos >= srcLen ? srcLen : pos + (src[pos] == 0 ? 1 : 0);
  return consumed & 0xFFFF;
}

[[nodiscard]] inline bool isLetterIgnoringCase(lxuCodeUnit unit, lxuCodeUnit lower) noexcept {
  return unit == lower || unit == lower - 0x20;
}

// True when src[pos], after the first position, is one of the punctuation units
// kept whatever their category: '-', '.', ':' unless escaping fully, and '_'
// unless 'x' follows (so that no escape appears that the source lacks). The
// category test keeps none of the four.
[[nodiscard]] inline bool isKeptPunctuation(const lxuCodeUnit *src, std::uint32_t srcLen, std::uint32_t pos,
                                            bool full) noexcept {
  switch (src[pos]) {
  case kHyphen:
  case kFullStop:
    return true;
  case kColon:
    return !full;
  case kLowLine:
    return !(pos + 1 < srcLen && src[pos + 1] == kSmallX);
  default:
    return false;
  }
}

// True when the source begins "xml" in any case.
[[nodiscard]] inline bool beginsWithXml(const lxuCodeUnit *src, std::uint32_t srcLen) noexcept {
  return srcLen >= 3 && isLetterIgnoringCase(src[0], 0x78) && isLetterIgnoringCase(src[1], 0x6D) &&
         isLetterIgnoringCase(src[2], 0x6C);
}

// The general walk of encoding, from the start or after the plain units the
// plain case below wrote (kept units that fit, none of them a surrogate). It and
// the general walk of decoding are kept out of line, so that the plain cases
// save no registers they do not use.
[[gnu::noinline]] [[nodiscard]] std::uint32_t encodeEscaped(lxuContext *ctx, lxuCodeUnit *dst, std::uint32_t dstLen,
                                                            const lxuCodeUnit *src, std::uint32_t srcLen, bool full,
                                                            std::uint32_t plain) noexcept {
  nlsEnv *env = ctx->environment;
  const NameTests tests(charData(ctx));
  Output out(dst, dstLen, src);
  std::uint32_t pos = 0;
  std::uint32_t runStart = 0;

  if (plain != 0) {
    out.advance(plain);
    pos = plain;
    runStart = plain;
  } else if (full && beginsWithXml(src, srcLen)) {
    // A name beginning "xml" in any case: the marker, then the three letters,
    // which stay in the run.
    if (!out.measuring() && dstLen < kMarkedPrefixUnits) {
      env->errorCode = LXU_ERR_BUFFER_TOO_SMALL;
      dst[0] = 0;
      env->consumedUnits = 3;
      return 1;
    }
    if (!out.measuring()) std::memcpy(out.next(), kMarker, sizeof kMarker);
    out.advance(kMarkerUnits);
    pos = 3;
  } else {
    // A first character that cannot begin a name is escaped at once. A name that
    // begins with U+FFFF gets lower-case digits: "_xFFFF_" there would read back
    // as the marker and the character would be lost.
    const Character first = characterAt(src, srcLen, 0);
    if (first.value != kLowLine && !tests.isXmlLetter(first.value)) {
      const std::uint32_t escapeUnits = first.value > 0xFFFF ? kLongEscapeUnits : kShortEscapeUnits;
      if (!out.measuring()) {
        if (dstLen < escapeUnits) env->errorCode = LXU_ERR_BUFFER_TOO_SMALL;
        if (dstLen < escapeUnits || lxuXmlEscapeChar(ctx, dst, first.value, escapeUnits, first.value == 0xFFFF) == 0) {
          dst[0] = 0;
          env->consumedUnits = 1;
          return 1;
        }
      }
      out.advance(escapeUnits);
      pos = first.units;
      runStart = pos;
    }
  }
  out.startRun(runStart);

  while (pos < srcLen && src[pos] != 0) {
    // Units that pass unchanged join the run here, one property lookup each; the
    // walk below takes the rest (the four punctuation units, surrogates, the zero
    // unit, what is escaped, what does not fit).
    for (const std::uint32_t limit = out.runLimit(pos, srcLen);
         pos < limit && tests.isKeptUnitAfterFirst(src[pos]);)
      ++pos;
    if (pos >= srcLen || src[pos] == 0) break;

    const Character c = characterAt(src, srcLen, pos);
    const bool escape = !isKeptPunctuation(src, srcLen, pos, full) && !tests.isKeptAfterFirst(c.value);

    if (!escape) {
      if (!out.fits(pos, c.units)) {
        env->errorCode = LXU_ERR_BUFFER_TOO_SMALL;
        break;
      }
      pos += c.units;
      continue;
    }
    out.flush(pos);
    const std::uint32_t escapeUnits = c.value > 0xFFFF ? kLongEscapeUnits : kShortEscapeUnits;
    if (!out.measuring()) {
      if (!out.fits(pos, escapeUnits)) {
        env->errorCode = LXU_ERR_BUFFER_TOO_SMALL;
        break;
      }
      if (lxuXmlEscapeChar(ctx, out.next(), c.value, escapeUnits) == 0) break;
    }
    out.advance(escapeUnits);
    pos += c.units;
    out.startRun(pos);
  }
  const std::uint32_t result = out.finish(pos);
  env->consumedUnits = consumedAt(src, srcLen, pos);
  return result;
}

// The units before a zero unit among the at most limit units at s.
[[nodiscard]] inline std::uint32_t unitsBeforeZero(const lxuCodeUnit *s, std::uint32_t limit) noexcept {
  std::uint32_t n = 0;
  while (n < limit && s[n] != 0) ++n;
  return n;
}

// The value of the hexadecimal digits of an escape, read by lxuCnvNumStrToInt
// with its own leniency (a sign, digits of other scripts); false when they do not
// read as a number.
// Digits that are all ASCII hexadecimal digits are read here, with the value the
// reader gives them (the ASCII digits' numeric values are their digits, and the
// letters have none, so they count 10 to 15).
[[nodiscard]] inline bool readDigits(lxuContext *ctx, const lxuCodeUnit *digits, std::uint32_t units,
                                     std::int32_t &value) noexcept {
  std::uint32_t v = 0;
  for (std::uint32_t i = 0; i < units; ++i) {
    const std::uint32_t u = digits[i];
    std::uint32_t d;
    if (u - '0' < 10)
      d = u - '0';
    else if ((u | 0x20) - 'a' < 6)
      d = (u | 0x20) - 'a' + 10;
    else
      return lxuCnvNumStrToInt(ctx, &value, digits, units, LXU_NUM_HEX) == 0;
    v = v * 16 + d;
  }
  if (v > 0x7FFFFFFF) return false; // beyond 32 bits signed, as the reader reports it
  value = static_cast<std::int32_t>(v);
  return true;
}

// The general walk of decoding, from the start or after the plain units the
// plain case below wrote (units that fit, with no "_x" among them and no pair
// cut).
[[gnu::noinline]] [[nodiscard]] std::uint32_t decodeEscaped(lxuContext *ctx, lxuCodeUnit *dst, std::uint32_t dstLen,
                                                            const lxuCodeUnit *src, std::uint32_t srcLen,
                                                            std::uint32_t plain) noexcept {
  nlsEnv *env = ctx->environment;
  Output out(dst, dstLen, src);
  std::uint32_t pos = plain;
  out.advance(plain);
  if (plain == 0 && srcLen >= kMarkerUnits) {
    // Compared unit by unit, so that a shorter terminated source stops at its zero.
    std::uint32_t same = 0;
    while (same < kMarkerUnits && src[same] == kMarker[same]) ++same;
    if (same == kMarkerUnits) pos = kMarkerUnits;
  }
  out.startRun(pos);

  while (pos < srcLen) {
    // The units before the next '_' or zero unit pass unchanged: one scan finds
    // them, and they join the run whole when they fit.
    const auto end = pos + static_cast<std::uint32_t>(scan::findInRange(src + pos, srcLen - pos, kLowLineOrZero));
    if (!out.fits(pos, end - pos)) {
      // As many as the room holds, but never half of a surrogate pair.
      std::uint32_t cut = out.runLimit(pos, srcLen);
      if (cut > pos && isHighSurrogate(src[cut - 1]) && isLowSurrogate(src[cut])) --cut;
      pos = cut;
      env->errorCode = LXU_ERR_BUFFER_TOO_SMALL;
      break;
    }
    pos = end;
    if (pos >= srcLen || src[pos] == 0) break;

    // A '_': the start of an escape when 'x' follows, else a unit like the others.
    if (pos + 1 < srcLen && src[pos + 1] == kSmallX) {
      out.flush(pos);
      const std::uint32_t left = srcLen - pos;
      // The units of the source from here, at most a long escape's: a zero unit
      // ends the source, so the escape cannot reach past it.
      const std::uint32_t available = unitsBeforeZero(src + pos, left < kLongEscapeUnits ? left : kLongEscapeUnits);
      if (available < kShortEscapeUnits) break; // no complete escape: ends without an error
      std::int32_t value = 0;
      // The digits are read before the room is checked, so that an escape that
      // does not read is reported as such at any buffer size: a buffer of the
      // measured size then gets the measured result.
      if (src[pos + kShortEscapeUnits - 1] == kLowLine) {
        if (!readDigits(ctx, src + pos + 2, kShortEscapeUnits - 3, value)) {
          env->errorCode = LXU_ERR_BAD_NUMBER;
          break;
        }
        if (!out.fits(pos, 1)) {
          env->errorCode = LXU_ERR_BUFFER_TOO_SMALL;
          break;
        }
        if (!out.measuring()) *out.next() = static_cast<lxuCodeUnit>(value & 0xFFFF);
        out.advance(1);
        pos += kShortEscapeUnits;
      } else if (available >= kLongEscapeUnits && src[pos + kLongEscapeUnits - 1] == kLowLine) {
        if (!readDigits(ctx, src + pos + 2, kLongEscapeUnits - 3, value) || value < 0x10000 || value > 0x10FFFF) {
          env->errorCode = LXU_ERR_BAD_NUMBER;
          break;
        }
        if (!out.fits(pos, 2)) {
          env->errorCode = LXU_ERR_BUFFER_TOO_SMALL;
          break;
        }
        if (!out.measuring()) {
          const auto v = static_cast<std::uint32_t>(value) - 0x10000;
          out.next()[0] = static_cast<lxuCodeUnit>(0xD800 | (v >> 10));
          out.next()[1] = static_cast<lxuCodeUnit>(0xDC00 | (v & 0x3FF));
        }
        out.advance(2);
        pos += kLongEscapeUnits;
      } else {
        break; // "_x" without a complete short or long form: ends without an error
      }
      out.startRun(pos);
      continue;
    }
    if (!out.fits(pos, 1)) {
      env->errorCode = LXU_ERR_BUFFER_TOO_SMALL;
      break;
    }
    ++pos;
  }
  const std::uint32_t result = out.finish(pos);
  env->consumedUnits = consumedAt(src, srcLen, pos);
  return result;
}

// Most names keep every character and fit: their units are copied as they are
// tested, and only a unit to escape or a surrogate, a first unit that is no XML
// letter, a name the marker begins or a buffer that may be too small hands the
// source to the general walk, which goes on after the units written. Out of line
// too: inlined, its registers would be saved for decoding as well.
[[gnu::noinline]] [[nodiscard]] std::uint32_t encode(lxuContext *ctx, lxuCodeUnit *dst, std::uint32_t dstLen,
                                                     const lxuCodeUnit *src, std::uint32_t srcLen, bool full) noexcept {
  const NameTests tests(charData(ctx));
  const std::uint32_t first = src[0];
  if (dstLen < 2 || isSurrogate(first) || !tests.isXmlLetter(first) || (full && beginsWithXml(src, srcLen)))
    return encodeEscaped(ctx, dst, dstLen, src, srcLen, full, 0);
  dst[0] = static_cast<lxuCodeUnit>(first);
  std::uint32_t n = 1;
  for (; n < srcLen && src[n] != 0; ++n) {
    if (n + 1 >= dstLen || (!tests.isKeptUnitAfterFirst(src[n]) && !isKeptPunctuation(src, srcLen, n, full)))
      return encodeEscaped(ctx, dst, dstLen, src, srcLen, full, n);
    dst[n] = src[n];
  }
  dst[n] = 0;
  ctx->environment->consumedUnits = consumedAt(src, srcLen, n);
  return n + 1;
}

// Most names hold no escape and fit: their units are copied as they are read, and
// only a "_x" or a buffer that may be too small hands the source to the general
// walk, which goes on after the units written.
[[nodiscard]] inline std::uint32_t decode(lxuContext *ctx, lxuCodeUnit *dst, std::uint32_t dstLen,
                                          const lxuCodeUnit *src, std::uint32_t srcLen) noexcept {
  std::uint32_t n = 0;
  for (; n < srcLen && src[n] != 0; ++n) {
    if (src[n] == kLowLine && n + 1 < srcLen && src[n + 1] == kSmallX)
      return decodeEscaped(ctx, dst, dstLen, src, srcLen, n);
    // The walk goes on before a high surrogate, which may begin a pair.
    if (n + 1 >= dstLen)
      return decodeEscaped(ctx, dst, dstLen, src, srcLen, n != 0 && isHighSurrogate(src[n - 1]) ? n - 1 : n);
    dst[n] = src[n];
  }
  dst[n] = 0;
  ctx->environment->consumedUnits = consumedAt(src, srcLen, n);
  return n + 1;
}

} // namespace
} // namespace lxu

LXU_EXPORT uint32_t lxuXmlIdConv(lxuContext *ctx, lxuCodeUnit *dst, uint32_t dstLen, const lxuCodeUnit *src,
                                 uint32_t srcLen, uint32_t flags) noexcept {
  nlsEnv *env = ctx->environment;
  env->errorCode = LXU_ERR_NONE;
  if (srcLen == 0 || src[0] == 0) {
    if (dstLen != 0) dst[0] = 0;
    env->consumedUnits = srcLen != 0 ? 1 : 0;
    return 1;
  }
  if ((flags & LXU_XML_ENCODE) != 0) return lxu::encode(ctx, dst, dstLen, src, srcLen, (flags & LXU_XML_FULL) != 0);
  if ((flags & LXU_XML_DECODE) != 0) return lxu::decode(ctx, dst, dstLen, src, srcLen);
  env->errorCode = LXU_ERR_NO_DIRECTION;
  env->consumedUnits = 0;
  return 0;
}
