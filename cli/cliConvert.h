// cli/cliConvert.h: the stream conversion behind the tool's convert command: text
// in one character set read in chunks of fixed size and written in another,
// through UTF-16, with the NLS core's string conversions. The memory it uses is
// fixed when it is made (a chunk of input, its units and their output), whatever
// the length of the stream. The benchmark runs the same loop on a buffer.
//
// A chunk is converted up to its last whole character; the bytes after it (a
// character that may go on in the next chunk) are carried to the front of the
// next one. For a shift-sensitive source, a chunk that ends in the double-byte
// state carries a shift-out byte before those bytes, since every string
// conversion begins in the single-byte state; for a shift-sensitive target, a
// shift-in that ends one chunk's output and the shift-out that begins the next
// are both left out, so the output is the one a single conversion would give.
//
// In strict mode a chunk whose units hold U+FFFD or whose output holds the
// target's substitute is walked again one character at a time, to tell a
// malformed or unmappable character from a U+FFFD or substitute character of the
// text itself; the text before the first such character is written, and the
// conversion stops there with its byte offset in the source.
#ifndef LXU_CLI_CONVERT_H
#define LXU_CLI_CONVERT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "layout/charData.h"
#include "layout/multiByte.h"
#include "nls.h"

namespace lxucli::convert {

namespace cd = layout::chardata;

// How a set's text is cut into characters.
enum class Kind : std::uint8_t {
  SingleByte,     // one byte a character
  Utf8,           // UTF-8 (873): a character starts at a byte that is not 10xxxxxx
  Cesu8,          // as Utf8, and a supplementary character is two 3-byte sequences
  Utf16Be,        // 2000: two bytes a unit, most significant first
  Utf16Le,        // 2002
  Utf32,          // four bytes a character
  ShiftSensitive, // single bytes, and byte pairs between shift-out and shift-in
  MultiByte,      // any other: the NLS core's character length decides
};

// What the listing shows of a kind.
enum class Family : std::uint8_t { SingleByte, MultiByte, ShiftSensitive, Unicode };

[[nodiscard]] inline Kind kindOf(const unsigned char *charset) noexcept {
  const std::uint32_t flags = cd::load(charset, cd::kCharsetFlags);
  switch (cd::load(charset, cd::kCharsetId)) {
  case 873: return Kind::Utf8;
  case 871: return Kind::Cesu8;
  case NLS_CHARSET_UTF16: return Kind::Utf16Be;
  case NLS_CHARSET_UTF16LE: return Kind::Utf16Le;
  case 872: return Kind::MultiByte;
  case 854: return Kind::MultiByte;
  default: break;
  }
  if ((flags & cd::kFlagFourByteUnicode) != 0) return Kind::Utf32;
  if ((flags & cd::kFlagShiftSensitive) != 0) return Kind::ShiftSensitive;
  if (cd::load(charset, cd::kMaxCharWidth) <= 1) return Kind::SingleByte;
  return Kind::MultiByte;
}

[[nodiscard]] inline Family familyOf(const unsigned char *charset) noexcept {
  const std::uint32_t id = cd::load(charset, cd::kCharsetId);
  if (id == 871 || id == 872 || id == 873 || id == NLS_CHARSET_UTF16 || id == NLS_CHARSET_UTF16LE ||
      (cd::load(charset, cd::kCharsetFlags) & cd::kFlagFourByteUnicode) != 0)
    return Family::Unicode;
  switch (kindOf(charset)) {
  case Kind::SingleByte: return Family::SingleByte;
  case Kind::ShiftSensitive: return Family::ShiftSensitive;
  default: return Family::MultiByte;
  }
}

// Why a strict conversion stopped.
enum class Problem : std::uint8_t { None, Malformed, Unmappable };

class StreamConverter {
public:
  // Input bytes read into inputSpace() at a time.
  static constexpr std::uint32_t kChunkBytes = 64u * 1024u;
  // The most bytes carried from one chunk to the next: the longest character
  // (six bytes of a CESU-8 pair), a shift-out, and room to spare.
  static constexpr std::uint32_t kCarryBytes = 16;
  // Output bytes one unit can give at most: four (UTF-EBCDIC, GB18030, UTF-32,
  // a substitute) and a shift byte.
  static constexpr std::uint32_t kOutPerUnit = 5;

  StreamConverter(const unsigned char *from, const unsigned char *to, bool strict)
      : from_(from), to_(to), strict_(strict), fromKind_(kindOf(from)), toKind_(kindOf(to)),
        input_(kCarryBytes + kChunkBytes), units_(kCarryBytes + kChunkBytes),
        output_(kOutPerUnit * (kCarryBytes + kChunkBytes) + 16) {
    shiftOut_ = cd::load(from, cd::kShiftOutByte);
    shiftIn_ = cd::load(from, cd::kShiftInByte);
    targetShiftOut_ = cd::load(to, cd::kShiftOutByte);
    targetShiftIn_ = cd::load(to, cd::kShiftInByte);
    // How the source writes U+FFFD, when it can: those bytes are U+FFFD of the
    // text, not a malformed character.
    const std::uint16_t replacement = 0xFFFD;
    replacementBytes_ = nlsUtf16ToText(replacementText_, from, sizeof replacementText_, &replacement, 1, 0, nullptr);
    std::uint16_t back[4];
    if (nlsTextToUtf16(back, 4, replacementText_, from, replacementBytes_, 0, nullptr) != 1 || back[0] != 0xFFFD)
      replacementBytes_ = 0;
    // The target's substitute, as a lone surrogate (which no set but the UTF-16
    // ones represents) gives it, and the character it reads back as.
    targetKeepsAll_ = toKind_ == Kind::Utf16Be || toKind_ == Kind::Utf16Le;
    const std::uint16_t lone = 0xD800;
    substituteBytes_ = nlsUtf16ToText(substitute_, to, sizeof substitute_, &lone, 1, 0, nullptr);
    substituteUnitCount_ = nlsTextToUtf16(substituteUnits_, 4, substitute_, to, substituteBytes_, 0, nullptr);
    fillSourceTables();
  }

  // Where the next read puts up to kChunkBytes bytes.
  [[nodiscard]] unsigned char *inputSpace() noexcept { return input_.data() + carried_; }

  // Converts the carried bytes and the got bytes just read after them, sending
  // the output to sink(const unsigned char *, std::size_t); end says the input
  // has no more. Returns false when a strict conversion stopped at a problem
  // (problem(), problemOffset() say which and where) after sending the output
  // before it.
  template <class Sink>
  bool process(std::size_t got, bool end, Sink &&sink) {
    const std::uint32_t n = carried_ + static_cast<std::uint32_t>(got);
    bool doubleByte = false;
    const std::uint32_t cut = end ? n : boundary(n, doubleByte);
    if (!convertPart(cut, end, sink)) return false;
    // The source offset of the byte at the cut, and what goes to the front.
    const std::uint64_t cutOffset = start_ + cut - synthetic_;
    const std::uint32_t rest = n - cut;
    std::uint32_t front = 0;
    synthetic_ = 0;
    if (doubleByte) {
      std::memmove(input_.data() + 1, input_.data() + cut, rest);
      input_[0] = shiftOut_;
      front = 1;
      synthetic_ = 1;
    } else {
      std::memmove(input_.data(), input_.data() + cut, rest);
    }
    carried_ = front + rest;
    start_ = cutOffset;
    return true;
  }

  [[nodiscard]] Problem problem() const noexcept { return problem_; }
  [[nodiscard]] std::uint64_t problemOffset() const noexcept { return problemOffset_; }
  // The malformed bytes, or the unmappable character's units.
  [[nodiscard]] const unsigned char *problemBytes() const noexcept { return problemBytes_; }
  [[nodiscard]] std::uint32_t problemByteCount() const noexcept { return problemByteCount_; }
  [[nodiscard]] std::uint32_t problemCodePoint() const noexcept { return problemCodePoint_; }

private:
  // The end of the last character of input_[0, n) that surely ends there: the
  // bytes after it may belong to a character that goes on in the next chunk.
  // doubleByte is set when a shift-sensitive source is in its double-byte state
  // at that point.
  [[nodiscard]] std::uint32_t boundary(std::uint32_t n, bool &doubleByte) const noexcept {
    const unsigned char *p = input_.data();
    switch (fromKind_) {
    case Kind::SingleByte: return n;
    case Kind::Utf8:
    case Kind::Cesu8: {
      std::uint32_t cut = n;
      for (std::uint32_t back = 1; back <= 4 && back <= n; ++back) {
        const unsigned char b = p[n - back];
        if ((b & 0xC0) == 0x80) continue;
        if (b >= 0xC0) cut = n - back;
        break;
      }
      // A high surrogate's sequence just before: its pair may be cut.
      if (fromKind_ == Kind::Cesu8 && cut >= 3 && p[cut - 3] == 0xED && (p[cut - 2] & 0xF0) == 0xA0) cut -= 3;
      return cut;
    }
    case Kind::Utf16Be:
    case Kind::Utf16Le: {
      std::uint32_t cut = n & ~1u;
      if (cut >= 2) {
        const unsigned char high = fromKind_ == Kind::Utf16Be ? p[cut - 2] : p[cut - 1];
        if ((high & 0xFC) == 0xD8) cut -= 2;
      }
      return cut;
    }
    case Kind::Utf32: return n & ~3u;
    case Kind::ShiftSensitive: {
      // The mode at the end is the last shift byte's (the chunk begins in the
      // single-byte mode, or with a shift-out carried); after a shift-out the
      // bytes pair up from it, and from each zero byte, which is a character of
      // its own and cuts the character before it short.
      std::uint32_t last = n;
      while (last > 0 && !isShift(p[last - 1])) --last;
      doubleByte = last > 0 && p[last - 1] == shiftOut_;
      if (!doubleByte) return n;
      std::uint32_t run = n;
      while (run > last && p[run - 1] != 0) --run;
      // An odd byte at the end is a double-byte character cut by the chunk.
      return (n - run) % 2 == 0 ? n : n - 1;
    }
    case Kind::MultiByte: {
      // Walk from the last byte that surely begins a character, not from the
      // start of the chunk.
      std::uint32_t i = anchor(n);
      if (i >= n) return n;
      std::uint32_t last = i;
      while (i < n) {
        // From a character's start, a run of bytes each of which begins a pair
        // and can end one is read as pairs: text without single bytes is
        // crossed a byte test at a time, not a character's length at a time.
        std::uint32_t run = i;
        while (run + 8 <= n && (sourceRun_[p[run]] & sourceRun_[p[run + 1]] & sourceRun_[p[run + 2]] &
                                sourceRun_[p[run + 3]] & sourceRun_[p[run + 4]] & sourceRun_[p[run + 5]] &
                                sourceRun_[p[run + 6]] & sourceRun_[p[run + 7]]) != 0)
          run += 8;
        while (run < n && sourceRun_[p[run]] != 0) ++run;
        if (run - i >= 2) {
          i += (run - i) & ~1u;
          last = i - 2;
          continue;
        }
        last = i;
        i += sourceLength(p + i, n - i);
      }
      // The last character reaches the end: it may go on.
      return last;
    }
    }
    return n;
  }

  // The position of input_[0, n) nearest its end at which a character surely
  // begins whatever the bytes before it, for a multi-byte source: after the
  // last byte that cannot continue a character, or after a single-byte
  // character that can only end one, as sourceAnchor_ tells; 0 if none.
  [[nodiscard]] std::uint32_t anchor(std::uint32_t n) const noexcept {
    const unsigned char *p = input_.data();
    for (std::uint32_t i = n; i > 0; --i) {
      const std::uint8_t kind = sourceAnchor_[p[i - 1]];
      if (kind == kAnchorBegins) return i - 1;
      if (kind == kAnchorEnds) return i;
    }
    return 0;
  }

  // The length of the multi-byte source character at p (left > 0 readable) as
  // nlsCharacterLength gives it: a single byte and a whole pair of the kinds
  // sourceStep_ names are told here, any other through the NLS core.
  [[nodiscard]] std::uint32_t sourceLength(const unsigned char *p, std::uint32_t left) const noexcept {
    const std::uint8_t step = sourceStep_[p[0]];
    if (step == kStepOne) return 1;
    if (step == kStepPair && left >= 2 && sourceTrail_[p[1]] != 0) return 2;
    const std::uint32_t length = nlsCharacterLength(from_, p, left);
    return length == 0 ? 1 : length;
  }

  // How sourceLength reads a first byte.
  static constexpr std::uint8_t kStepAsk = 0;  // through the NLS core
  static constexpr std::uint8_t kStepOne = 1;  // a character of one byte
  static constexpr std::uint8_t kStepPair = 2; // two bytes when the next is in sourceTrail_

  // What a byte tells of the character boundaries of a multi-byte source.
  static constexpr std::uint8_t kAnchorNone = 0;   // it may begin or continue a character
  static constexpr std::uint8_t kAnchorBegins = 1; // it continues none: a character begins there
  static constexpr std::uint8_t kAnchorEnds = 2;   // every character it is part of ends with it

  // Fills sourceAnchor_, sourceStep_, sourceTrail_ and sourceRun_ for the
  // source. A table-driven set's character is its lead byte's length, cut short
  // at the first byte not in its trail-byte set; a byte outside that set begins a
  // character, and where no character is longer than two bytes, a byte whose own
  // length is one ends any it is part of (it is the second byte of a pair or a
  // character alone). GB18030 follows its own structure (two-byte trails
  // 0x40..0xFE but 0x7F, digits in the second and fourth bytes of four-byte
  // codes, leads 0x81..0xFE). UTF-EBCDIC, whose bytes all may continue a
  // character once mapped, has no anchors and asks the core every length: its
  // chunks are walked from the start.
  void fillSourceTables() noexcept {
    std::memset(sourceAnchor_, kAnchorNone, sizeof sourceAnchor_);
    std::memset(sourceStep_, kStepAsk, sizeof sourceStep_);
    std::memset(sourceTrail_, 0, sizeof sourceTrail_);
    std::memset(sourceRun_, 0, sizeof sourceRun_);
    if (fromKind_ != Kind::MultiByte) return;
    const std::uint32_t id = cd::load(from_, cd::kCharsetId);
    if (id == 872) return;
    if (id == 854) {
      for (std::uint32_t b = 0; b < 256; ++b) {
        const bool digit = b >= 0x30 && b <= 0x39;
        const bool trail = b >= 0x40 && b <= 0xFE && b != 0x7F;
        const bool lead = b >= 0x81 && b <= 0xFE;
        if (!digit && !trail) sourceAnchor_[b] = kAnchorBegins;
        else if (!digit && !lead) sourceAnchor_[b] = kAnchorEnds;
        // A lead byte and a two-byte trail are a pair; a digit after a lead
        // begins a four-byte code, which the core reads.
        sourceStep_[b] = lead ? kStepPair : kStepOne;
        sourceTrail_[b] = trail ? 1 : 0;
        sourceRun_[b] = lead && trail ? 1 : 0;
      }
      return;
    }
    std::uint32_t longest = 1;
    for (std::uint32_t b = 0; b < 256; ++b) {
      const std::uint32_t length = (cd::load(from_, cd::kLeadByteTable, b) & 3u) + 1;
      if (length > longest) longest = length;
    }
    for (std::uint32_t b = 0; b < 256; ++b) {
      const bool trail = (cd::load(from_, layout::multibyte::kTrailBytes, b >> 3) >> (b & 7) & 1) != 0;
      const std::uint32_t length = (cd::load(from_, cd::kLeadByteTable, b) & 3u) + 1;
      if (!trail) sourceAnchor_[b] = kAnchorBegins;
      else if (longest <= 2 && length == 1) sourceAnchor_[b] = kAnchorEnds;
      sourceStep_[b] = length == 1 ? kStepOne : length == 2 ? kStepPair : kStepAsk;
      sourceTrail_[b] = trail ? 1 : 0;
      sourceRun_[b] = length == 2 && trail ? 1 : 0;
    }
  }

  // The length of the source character at input_[i] of input_[0, n), and in
  // shifted whether the shift-sensitive walk is in the double-byte state
  // (shift bytes are characters of their own, with no units).
  [[nodiscard]] std::uint32_t characterLength(std::uint32_t i, std::uint32_t n, bool &shifted) const noexcept {
    const unsigned char *p = input_.data() + i;
    const std::uint32_t left = n - i;
    switch (fromKind_) {
    case Kind::SingleByte: return 1;
    case Kind::Utf16Be:
    case Kind::Utf16Le: {
      if (left < 2) return left;
      const unsigned char high = fromKind_ == Kind::Utf16Be ? p[0] : p[1];
      const unsigned char low = left >= 4 ? (fromKind_ == Kind::Utf16Be ? p[2] : p[3]) : 0;
      return (high & 0xFC) == 0xD8 && left >= 4 && (low & 0xFC) == 0xDC ? 4 : 2;
    }
    case Kind::Utf32: return left < 4 ? left : 4;
    case Kind::ShiftSensitive: return shiftedLength(p, left, shifted);
    default: {
      const std::uint32_t length = nlsCharacterLength(from_, p, left);
      return length == 0 ? 1 : length;
    }
    }
  }

  [[nodiscard]] bool isShift(unsigned char byte) const noexcept {
    return byte != 0 && (byte == shiftIn_ || byte == shiftOut_);
  }

  // The bytes of a shift-sensitive set's character at p (left > 0 readable) as
  // its string conversions read it: a shift byte is one byte that switches the
  // mode; in double-byte mode a character is two bytes, cut short by a zero
  // byte or a shift byte (one byte at least).
  [[nodiscard]] std::uint32_t shiftedLength(const unsigned char *p, std::uint32_t left, bool &shifted) const noexcept {
    if (isShift(p[0])) {
      shifted = p[0] == shiftOut_;
      return 1;
    }
    if (!shifted) return 1;
    std::uint32_t n = 0;
    while (n < 2 && n < left && p[n] != 0 && !isShift(p[n])) ++n;
    return n == 0 ? 1 : n;
  }

  // Converts input_[0, cut) and sends its output; in strict mode stops at the
  // first problem, sending what comes before it.
  template <class Sink>
  bool convertPart(std::uint32_t cut, bool end, Sink &sink) {
    std::uint32_t units = nlsTextToUtf16(units_.data(), static_cast<std::uint32_t>(units_.size()), input_.data(),
                                         from_, cut, 0, nullptr);
    std::uint32_t bytes = nlsUtf16ToText(output_.data(), to_, static_cast<std::uint32_t>(output_.size()),
                                         units_.data(), units, 0, nullptr);
    if (strict_ && suspect(units, bytes)) {
      const std::uint32_t at = firstProblem(cut);
      if (problem_ != Problem::None) {
        units = nlsTextToUtf16(units_.data(), static_cast<std::uint32_t>(units_.size()), input_.data(), from_, at, 0,
                               nullptr);
        bytes = nlsUtf16ToText(output_.data(), to_, static_cast<std::uint32_t>(output_.size()), units_.data(), units,
                               0, nullptr);
        send(bytes, true, sink);
        return false;
      }
    }
    send(bytes, end, sink);
    return true;
  }

  // Sends output_[0, bytes), joining a shift-sensitive target's chunks.
  template <class Sink>
  void send(std::uint32_t bytes, bool end, Sink &sink) {
    const unsigned char *out = output_.data();
    if (toKind_ == Kind::ShiftSensitive) {
      // A chunk with no output (its bytes all carried, or shift bytes only)
      // leaves a held shift-in held.
      if (heldShiftIn_ && (bytes > 0 || end)) {
        heldShiftIn_ = false;
        if (bytes > 0 && out[0] == targetShiftOut_) {
          ++out;
          --bytes;
        } else {
          sink(&targetShiftIn_, 1);
        }
      }
      if (!end && bytes > 0 && out[bytes - 1] == targetShiftIn_) {
        heldShiftIn_ = true;
        --bytes;
      }
    }
    if (bytes > 0) sink(out, bytes);
  }

  // Whether a strict conversion must look at the chunk character by character.
  [[nodiscard]] bool suspect(std::uint32_t units, std::uint32_t bytes) const noexcept {
    for (std::uint32_t i = 0; i < units; ++i)
      if (units_[i] == 0xFFFD) return true;
    if (targetKeepsAll_ || substituteBytes_ == 0) return false;
    const unsigned char *out = output_.data();
    for (std::uint32_t i = 0; i + substituteBytes_ <= bytes; ++i)
      if (out[i] == substitute_[0] && std::memcmp(out + i, substitute_, substituteBytes_) == 0) return true;
    // A shift-sensitive target writes a double-byte substitute inside a run.
    return toKind_ == Kind::ShiftSensitive;
  }

  // Walks input_[0, cut) one character at a time; returns the position of the
  // first malformed or unmappable character with problem_ set, else cut.
  [[nodiscard]] std::uint32_t firstProblem(std::uint32_t cut) noexcept {
    bool shifted = false;
    std::uint32_t i = 0;
    while (i < cut) {
      const bool wasShifted = shifted;
      const std::uint32_t length = characterLength(i, cut, shifted);
      const unsigned char *p = input_.data() + i;
      if (fromKind_ == Kind::ShiftSensitive && isShift(p[0])) {
        i += length;
        continue;
      }
      unsigned char one[8];
      std::uint32_t oneBytes = 0;
      if (fromKind_ == Kind::ShiftSensitive && wasShifted) one[oneBytes++] = shiftOut_;
      std::memcpy(one + oneBytes, p, length);
      oneBytes += length;
      std::uint16_t units[4];
      const std::uint32_t count = nlsTextToUtf16(units, 4, one, from_, oneBytes, 0, nullptr);
      const bool ownReplacement =
          length == replacementBytes_ && std::memcmp(p, replacementText_, replacementBytes_) == 0;
      if (count == 1 && units[0] == 0xFFFD && !ownReplacement) {
        problem_ = Problem::Malformed;
        problemOffset_ = start_ + i - synthetic_;
        problemByteCount_ = length < sizeof problemBytes_ ? length : sizeof problemBytes_;
        std::memcpy(problemBytes_, p, problemByteCount_);
        return i;
      }
      if (!targetKeepsAll_ && count > 0) {
        unsigned char encoded[32];
        const std::uint32_t encodedBytes = nlsUtf16ToText(encoded, to_, sizeof encoded, units, count, 0, nullptr);
        const bool isSubstitute =
            encodedBytes == substituteBytes_ && std::memcmp(encoded, substitute_, substituteBytes_) == 0;
        const bool substituteOfText = count == substituteUnitCount_ &&
                                      std::memcmp(units, substituteUnits_, count * sizeof(std::uint16_t)) == 0;
        if (isSubstitute && !substituteOfText) {
          problem_ = Problem::Unmappable;
          problemOffset_ = start_ + i - synthetic_;
          problemCodePoint_ = count == 2 && (units[0] & 0xFC00) == 0xD800 && (units[1] & 0xFC00) == 0xDC00
                                  ? 0x10000 + ((units[0] - 0xD800u) << 10) + (units[1] - 0xDC00u)
                                  : units[0];
          return i;
        }
      }
      i += length;
    }
    return cut;
  }

  const unsigned char *from_;
  const unsigned char *to_;
  bool strict_;
  Kind fromKind_;
  Kind toKind_;
  std::vector<unsigned char> input_;
  std::vector<std::uint16_t> units_;
  std::vector<unsigned char> output_;
  std::uint32_t carried_ = 0;   // bytes at the front of input_ before the next read
  std::uint32_t synthetic_ = 0; // of them, a shift-out the source does not have
  std::uint64_t start_ = 0;     // the source offset of input_[synthetic_]
  unsigned char shiftOut_ = 0;
  unsigned char shiftIn_ = 0;
  unsigned char targetShiftOut_ = 0;
  unsigned char targetShiftIn_ = 0;
  bool heldShiftIn_ = false; // a shift-in ending the last output, not yet sent
  std::uint8_t sourceAnchor_[256] = {}; // kAnchor* of each source byte
  std::uint8_t sourceStep_[256] = {};   // kStep* of each source byte
  std::uint8_t sourceTrail_[256] = {};  // 1 for a byte that continues a pair
  std::uint8_t sourceRun_[256] = {};    // 1 for a byte that begins a pair and continues one
  unsigned char replacementText_[16] = {};
  std::uint32_t replacementBytes_ = 0;
  bool targetKeepsAll_ = false;
  unsigned char substitute_[16] = {};
  std::uint32_t substituteBytes_ = 0;
  std::uint16_t substituteUnits_[4] = {};
  std::uint32_t substituteUnitCount_ = 0;
  Problem problem_ = Problem::None;
  std::uint64_t problemOffset_ = 0;
  unsigned char problemBytes_[8] = {};
  std::uint32_t problemByteCount_ = 0;
  std::uint32_t problemCodePoint_ = 0;
};

} // namespace lxucli::convert

#endif // LXU_CLI_CONVERT_H
