// cli/cliText.cpp: strict UTF-8 decoding into UTF-16 with the tool's backslash
// escapes, and the UTF-8 and hexadecimal output the commands print.
// A decoding error always names the first byte of the sequence or escape at fault.
#include "cli/cliText.h"

#include <cstdio>
#include <initializer_list>

namespace lxucli {

namespace {

// Turns command-line bytes into UTF-16 units and turns units, code points and numbers back into
// printable text. decodeText drives the input side: at each offset it hands over to decodeEscape
// or decodeSequence, which append units and return the bytes consumed, or return 0 after setReason
// has filled the error. On the output side, charAt defines what one character is, characterOffset
// steps with it, and matchPosition words the result. The functions share no state beyond the
// buffers and error record the caller passes.
[[nodiscard]] std::string hexByte(unsigned char b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(b));
  return buf;
}

// Sets the reason of err: the message id with its placeholders args, and its
// built-in text filled with them.
void setReason(DecodeError& err, Msg id, std::initializer_list<std::string> args) {
  err.reasonMessage = id;
  err.reasonArgs.assign(args.begin(), args.end());
  // The views point into err.reasonArgs, so the arguments must be stored there first and stay
  // unchanged until the text is filled.
  const std::vector<std::string_view> views(err.reasonArgs.begin(), err.reasonArgs.end());
  err.reason = fillPlaceholders(builtInText(id), views);
}

[[nodiscard]] bool isContinuation(unsigned char b) noexcept { return (b & 0xC0) == 0x80; }

[[nodiscard]] int hexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends the code point cp (at most 0x10FFFF; a surrogate value stays one unit).
void appendUnits(Units& out, std::uint32_t cp) {
  if (cp <= 0xFFFF) {
    out.push_back(static_cast<std::uint16_t>(cp));
  } else {
    // For 0x1F600, v is 0xF600: its upper bits 0x3D give 0xD83D and its low ten bits 0x200 give
    // 0xDE00.
    const std::uint32_t v = cp - 0x10000;
    out.push_back(static_cast<std::uint16_t>(0xD800 | (v >> 10)));
    out.push_back(static_cast<std::uint16_t>(0xDC00 | (v & 0x3FF)));
  }
}

// Reads the escape that starts with the backslash at bytes[at]. On success
// appends its units and returns the number of bytes it spans; on failure returns
// 0 and fills err.
[[nodiscard]] std::size_t decodeEscape(std::string_view bytes, std::size_t at, Units& out, DecodeError& err) {
  err.byteOffset = at;
  err.inEscape = true;
  err.tooLong = false;
  if (at + 1 >= bytes.size()) {
    setReason(err, Msg::kReasonBackslashAtEnd, {"\\\\"});
    return 0;
  }
  const char kind = bytes[at + 1];
  if (kind == '\\') {
    out.push_back('\\');
    return 2;
  }
  if (kind == 'u') {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      // Running off the end of the input counts as a bad digit, so a short escape and a non-hex
      // character share one error.
      const int h = at + 2 + i < bytes.size() ? hexValue(bytes[at + 2 + i]) : -1;
      if (h < 0) {
        setReason(err, Msg::kReasonShortU, {"\\u"});
        return 0;
      }
      value = value * 16 + static_cast<std::uint32_t>(h);
    }
    out.push_back(static_cast<std::uint16_t>(value));
    return 6;
  }
  if (kind == 'U') {
    if (at + 2 >= bytes.size() || bytes[at + 2] != '{') {
      setReason(err, Msg::kReasonBraces, {"\\U", "\\U{1F600}"});
      return 0;
    }
    std::uint32_t value = 0;
    std::size_t digits = 0;
    std::size_t i = at + 3;
    while (i < bytes.size() && hexValue(bytes[i]) >= 0) {
      // The seventh digit stops the loop before it is added, so value stays within 24 bits and
      // cannot overflow; digits is then 7, which the check below rejects.
      if (++digits > 6) break;
      value = value * 16 + static_cast<std::uint32_t>(hexValue(bytes[i]));
      ++i;
    }
    if (digits == 0 || digits > 6 || i >= bytes.size() || bytes[i] != '}') {
      setReason(err, Msg::kReasonBraceDigits, {"\\U{...}"});
      return 0;
    }
    if (value > 0x10FFFF) {
      setReason(err, Msg::kReasonBraceRange, {"\\U{...}"});
      return 0;
    }
    appendUnits(out, value);
    // i stands on the closing brace here: \U{1F600} at offset 0 leaves i at 8 and spans 9 bytes.
    return i + 1 - at;
  }
  setReason(err, Msg::kReasonUnknownEscape, {"\\" + std::string(1, kind), "\\uXXXX", "\\U{H..}", "\\\\"});
  return 0;
}

// Reads the UTF-8 sequence that starts at bytes[at]. On success appends its
// units and returns its length in bytes; on failure returns 0 and fills err.
[[nodiscard]] std::size_t decodeSequence(std::string_view bytes, std::size_t at, Units& out, DecodeError& err) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  err.byteOffset = at;
  err.inEscape = false;
  err.tooLong = false;
  if (lead < 0x80) {
    out.push_back(lead);
    return 1;
  }
  if (isContinuation(lead)) {
    setReason(err, Msg::kReasonStray, {hexByte(lead)});
    return 0;
  }
  if (lead == 0xC0 || lead == 0xC1) {
    setReason(err, Msg::kReasonOverlongLead, {hexByte(lead)});
    return 0;
  }
  if (lead > 0xF4) {
    setReason(err, Msg::kReasonNeverUtf8, {hexByte(lead)});
    return 0;
  }
  // The checks above leave only leads 0xC2 to 0xF4, so the lead alone fixes the length, and the
  // mask on the next line keeps its payload bits.
  const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  std::uint32_t cp = lead & (lead < 0xE0 ? 0x1F : lead < 0xF0 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= bytes.size()) {
      setReason(err, Msg::kReasonTruncatedEnd, {hexByte(lead)});
      return 0;
    }
    const auto b = static_cast<unsigned char>(bytes[at + i]);
    if (!isContinuation(b)) {
      setReason(err, Msg::kReasonTruncated, {hexByte(lead), hexByte(b)});
      return 0;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Indexed by sequence length, the smallest code point that needs that many bytes. E0 9F BF
  // decodes to 0x7FF, below 0x800, and is therefore overlong.
  static constexpr std::uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length]) {
    setReason(err, Msg::kReasonOverlong, {formatCodePoint(cp)});
    return 0;
  }
  if (cp >= 0xD800 && cp <= 0xDFFF) {
    setReason(err, Msg::kReasonSurrogate,
              {formatCodePoint(cp), "\\u" + formatUnit(static_cast<std::uint16_t>(cp))});
    return 0;
  }
  // Only lead 0xF4 can get here, as in F4 90 80 80, which gives 0x110000.
  if (cp > 0x10FFFF) {
    setReason(err, Msg::kReasonAboveMaximum, {});
    return 0;
  }
  appendUnits(out, cp);
  return length;
}

} // namespace

// maxUnits limits the total size of out, including units it held on entry. The decoders write some
// fields of err even when they succeed, so err has meaning only after a false return.
bool decodeText(std::string_view bytes, bool escapes, Units& out, DecodeError& err, std::size_t maxUnits) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t unitsBefore = out.size();
    const std::size_t used = (escapes && bytes[at] == '\\') ? decodeEscape(bytes, at, out, err)
                                                            : decodeSequence(bytes, at, out, err);
    if (used == 0) return false;
    // The limit is tested after appending, and the resize drops everything this step added. With a
    // limit of 3 and 2 units held, a surrogate pair makes 4 and out goes back to 2, so no half
    // pair remains.
    if (out.size() > maxUnits) {
      out.resize(unitsBefore);
      err.byteOffset = at;
      // decodeEscape may have set this flag, but here the escape was well formed and only the
      // length is at fault.
      err.inEscape = false;
      err.tooLong = true;
      setReason(err, Msg::kReasonTooManyUnits, {std::to_string(maxUnits)});
      return false;
    }
    at += used;
  }
  return true;
}

// The replacement comes first, so the branches see only encodable values. U+20AC takes the
// three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string formatCodePoint(std::uint32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

std::string formatUnit(std::uint16_t unit) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(unit));
  return buf;
}

// Looks only forward: an index on the low half of a pair reports a lone surrogate, so callers
// walking a string must advance by units. D83D DE00 gives code point 0x1F600 and packed
// 0xD83DDE00.
CharAt charAt(const Units& units, std::size_t index) {
  CharAt c;
  const std::uint16_t u = units[index];
  c.codePoint = u;
  c.packed = u;
  if (u >= 0xD800 && u <= 0xDBFF && index + 1 < units.size() && units[index + 1] >= 0xDC00 &&
      units[index + 1] <= 0xDFFF) {
    const std::uint16_t low = units[index + 1];
    c.codePoint = 0x10000 + ((static_cast<std::uint32_t>(u - 0xD800) << 10) | (low - 0xDC00u));
    c.packed = (static_cast<std::uint32_t>(u) << 16) | low;
    c.units = 2;
  } else if (u >= 0xD800 && u <= 0xDFFF) {
    c.loneSurrogate = true;
  }
  return c;
}

// The range test after each digit keeps the 64-bit total small however long the text is, so
// leading zeros are harmless. value is written only on success.
bool parseUint32(std::string_view text, std::uint32_t& value) {
  if (text.empty()) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > 0xFFFFFFFFu) return false;
  }
  value = static_cast<std::uint32_t>(v);
  return true;
}

bool parseInt32(std::string_view text, std::int32_t& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  std::int64_t magnitude = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    // Allows 2147483648 because it is valid after a minus sign; the check after the loop refuses
    // it for positive numbers.
    if (magnitude > 2147483648LL) return false;
  }
  if (!negative && magnitude > 2147483647LL) return false;
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

// Walks from the start, so the cost grows with offset, which must not exceed units.size(). For
// units 0041 D83D DE00 and offset 2, the pair would end at 3, so the result is 1 with *insidePair
// set.
std::size_t characterOffset(const Units& units, std::size_t offset, bool* insidePair) {
  std::size_t characters = 0;
  std::size_t i = 0;
  *insidePair = false;
  while (i < offset) {
    const CharAt c = charAt(units, i);
    if (i + c.units > offset) {
      *insidePair = true;
      break;
    }
    i += c.units;
    ++characters;
  }
  return characters;
}

// Pairs are recognised only within count, so text passed in pieces must not be cut inside a pair,
// or each half becomes U+FFFD.
void appendUtf8(std::string& out, const std::uint16_t* units, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t u = units[i];
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
      // Skips the low half already written, which would otherwise follow as U+FFFD.
      ++i;
    } else {
      appendUtf8(out, u);
    }
  }
}

// Both numbers count from zero. Inside a pair, the character number is that of the pair itself.
std::string matchPosition(const Units& text, std::size_t at) {
  bool insidePair = false;
  const std::size_t character = characterOffset(text, at, &insidePair);
  std::string out = "unit " + std::to_string(at) + ", character " + std::to_string(character);
  if (insidePair) out += " (the low half of that character's surrogate pair)";
  return out;
}

} // namespace lxucli
