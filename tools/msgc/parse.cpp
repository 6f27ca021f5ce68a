// tools/msgc/parse.cpp: the reader of message sources (syntax in
// data/messages/README.md). A source is UTF-8, one statement a line; every fault
// is reported with the line it is on, and nothing is guessed: an unknown line, a
// stray token or a bad escape refuses the source.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>

#include "layout/messageFileReader.h"
#include "msgc.h"

namespace msgc {
namespace {

std::string located(std::uint32_t line, const std::string &reason) {
  return line != 0 ? std::to_string(line) + ": " + reason : reason;
}

// The length of the well-formed UTF-8 character at text[at], with its code point
// in cp; 0 when the bytes there are not one (overlong forms, surrogates and values
// past U+10FFFF included).
std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t &cp) {
  // Plain char may be signed, so a byte such as 0xE2 would compare as negative in the range tests
  // below; the bytes are read as unsigned for that reason.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t min = 0;
  // C0 and C1 could only begin overlong forms and F5 upwards only values past U+10FFFF, so they
  // fall to the last branch together with stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
    min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  // at must lie inside text, so the subtraction cannot wrap; a character cut off by the end of the
  // line is refused before its missing bytes are read.
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds its low six bits. E2 82 AC goes 0x02, 0x82, 0x20AC, which is
    // U+20AC.
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 gives 0, below the minimum 0x800; ED A0
  // 80 gives the surrogate D800; F4 90 80 80 gives 0x110000.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

// Expects a code point that is no surrogate and not above U+10FFFF, which both callers have
// checked. U+1F600 leaves 0xF600 after the subtraction, whose upper bits 0x3D and lower ten bits
// 0x200 make the pair D83D DE00.
void appendUtf16(std::u16string &text, char32_t cp) {
  if (cp < 0x10000) {
    text += static_cast<char16_t>(cp);
  } else {
    text += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    text += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
}

// One token of a line: a word (anything up to a space, a quote or '#') or a
// quoted string, decoded.
struct Token {
  // Tells which of the other two members is filled. It is needed because an empty string "" is
  // still a valid text, while an unquoted word has at least one character.
  bool quoted = false;
  std::string word;
  std::u16string text;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Returns -1 for anything but a hex digit. Decimal numbers go through here too, so readNumber must
// also compare the result with its base.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the quoted string that starts at line[at] (the opening quote) into token,
// leaving at after its closing quote. False, with reason, for a fault.
bool readString(std::string_view line, std::size_t &at, Token &token, std::string &reason) {
  token.quoted = true;
  ++at;
  while (true) {
    if (at >= line.size()) {
      reason = "the string is not closed";
      return false;
    }
    char32_t cp = 0;
    // The length is not tested for 0 because parseSource has decoded the whole line before it is
    // tokenized. Without that pass, a malformed byte could keep this loop from advancing.
    const std::size_t length = decodeUtf8(line, at, cp);
    if (cp == '"') {
      ++at;
      return true;
    }
    // A raw tab is refused as well, so a tab in a text must be written as an escape.
    if (cp < 0x20 || cp == 0x7F) {
      reason = "a control character in a string (write \\n or \\t)";
      return false;
    }
    if (cp != '\\') {
      appendUtf16(token.text, cp);
      at += length;
      continue;
    }
    if (at + 1 >= line.size()) {
      reason = "the string ends in a lone backslash";
      return false;
    }
    const char escape = line[at + 1];
    at += 2;
    if (escape == '\\' || escape == '"') {
      token.text += static_cast<char16_t>(escape);
    } else if (escape == 'n') {
      token.text += u'\n';
    } else if (escape == 't') {
      token.text += u'\t';
    } else if (escape == 'u' || escape == 'U') {
      const std::size_t digits = escape == 'u' ? 4 : 8;
      char32_t value = 0;
      for (std::size_t i = 0; i < digits; ++i) {
        const int digit = at + i < line.size() ? hexValue(line[at + i]) : -1;
        if (digit < 0) {
          reason = std::string("\\") + escape + " takes exactly " + std::to_string(digits) + " hex digits";
          return false;
        }
        // Eight hex digits fill 32 bits exactly, so the value cannot overflow before its range is
        // checked.
        value = value * 16 + static_cast<char32_t>(digit);
      }
      at += digits;
      if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(value));
        reason = std::string("the escape names ") + hex + ", which no message text may hold";
        return false;
      }
      appendUtf16(token.text, value);
    } else {
      reason = std::string("unknown escape \\") + escape;
      return false;
    }
  }
}

// Splits a line into tokens, up to a '#' outside a string. False, with reason,
// for a fault.
bool tokenize(std::string_view line, std::vector<Token> &tokens, std::string &reason) {
  std::size_t at = 0;
  while (true) {
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at >= line.size() || line[at] == '#') return true;
    Token token;
    // A quote also ends a word, so 12 0"text" gives the same three tokens as it would with a blank
    // before the string.
    if (line[at] == '"') {
      if (!readString(line, at, token, reason)) return false;
    } else {
      const std::size_t start = at;
      while (at < line.size() && !isBlank(line[at]) && line[at] != '"' && line[at] != '#') ++at;
      token.word = std::string(line.substr(start, at - start));
    }
    tokens.push_back(std::move(token));
  }
}

// Reads a number of 0 .. 65535, decimal or 0x hex, from word. False, with reason
// (naming the value as what), otherwise.
bool readNumber(const std::string &word, const char *what, std::uint32_t &value, std::string &reason) {
  std::size_t at = 0;
  int base = 10;
  // A bare "0x" is too short to count as hex and then fails on the x as a decimal number. A
  // leading zero has no meaning of its own: 010 is ten.
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    at = 2;
  }
  std::uint64_t number = 0;
  bool digits = at < word.size();
  for (; at < word.size() && digits; ++at) {
    const int digit = hexValue(word[at]);
    if (digit < 0 || digit >= base) {
      digits = false;
    } else {
      // The cap at 1048576 keeps a long number from overflowing, yet stays above 65535, so the
      // range test still refuses it. The loop runs on after the cap so that a later bad digit is
      // reported as such: 99999999z is "not a number", not "out of range".
      number = std::min<std::uint64_t>(number * static_cast<unsigned>(base) + static_cast<unsigned>(digit), 1u << 20);
    }
  }
  if (!digits) {
    reason = std::string(what) + " '" + word + "' is not a decimal or 0x hex number";
    return false;
  }
  if (number > 0xFFFF) {
    reason = std::string(what) + " " + word + " is out of range 0..65535";
    return false;
  }
  value = static_cast<std::uint32_t>(number);
  return true;
}

// The texts of tokens[from..]: every token a string, at least one, joined.
bool joinStrings(const std::vector<Token> &tokens, std::size_t from, std::u16string &text, std::string &reason) {
  if (tokens.size() <= from) {
    reason = "the text is missing (a quoted string)";
    return false;
  }
  for (std::size_t i = from; i < tokens.size(); ++i) {
    if (!tokens[i].quoted) {
      reason = "'" + tokens[i].word + "' after the text (only quoted strings may follow it)";
      return false;
    }
    // Strings are joined with nothing between them, "ab" "cd" giving abcd. The text is appended
    // to, so callers pass one that is still empty.
    text += tokens[i].text;
  }
  return true;
}

// Checks a header value: product and facility names, language codes, set names.
bool checkHeaderValue(const std::string &keyword, const std::string &value, std::string &reason) {
  const bool code = keyword == "language";
  const bool name = keyword == "product" || keyword == "facility";
  // The limit of 64 applies to the character-set name. Only its form is checked here; whether such
  // a set exists is found out in buildFile.
  const std::size_t maxBytes = code ? layout::message::kMaxCodeBytes : name ? layout::message::kMaxNameBytes : 64;
  bool good = !value.empty() && value.size() <= maxBytes;
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (name && !layout::message::isNameByte(byte)) good = false;
    if (code && !layout::message::isCodeByte(byte)) good = false;
    // Bytes above 0x7F fail whichever way char is signed: as negative values they are below the
    // space, as positive ones above '~'.
    if (!name && !code && (c <= ' ' || c > '~')) good = false;
  }
  if (good) return true;
  if (name)
    reason = "bad " + keyword + " name '" + value + "' (1..31 ASCII letters, digits or '_')";
  else if (code)
    reason = "bad language code '" + value + "' (1..99 ASCII letters, digits, '-' or '_')";
  else
    reason = "bad character-set name '" + value + "'";
  return false;
}

} // namespace

bool parseSource(std::string_view text, Source &source, std::string &error) {
  // Clears what an earlier parse left, above all the header line numbers, which would otherwise
  // make every header look given twice. After a failure source holds whatever was read up to the
  // fault.
  source = Source{};
  std::map<std::uint32_t, std::uint32_t> numberLines; // message number -> its line
  // The message the next line may give a secondary text for, or none.
  std::size_t previous = SIZE_MAX;
  std::uint32_t lineNumber = 0;
  std::size_t start = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") start = 3; // a byte order mark
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline is still read; start then passes the end of the text and the
    // loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Covers the entire line, comments included, so bad bytes after a '#' refuse the source too.
    // readString relies on this pass.
    for (std::size_t at = 0; at < line.size();) {
      char32_t cp = 0;
      const std::size_t length = decodeUtf8(line, at, cp);
      if (length == 0) {
        error = located(lineNumber, "invalid UTF-8 at byte " + std::to_string(at + 1));
        return false;
      }
      at += length;
    }

    std::vector<Token> tokens;
    std::string reason;
    if (!tokenize(line, tokens, reason)) {
      error = located(lineNumber, reason);
      return false;
    }
    // Leaves before previous is touched, so blank and comment lines may stand between a message
    // and its secondary text.
    if (tokens.empty()) continue; // a blank or comment line
    if (tokens[0].quoted) {
      error = located(lineNumber, "a line starts with a message number, 'second' or a header keyword");
      return false;
    }
    const std::string &keyword = tokens[0].word;
    const std::size_t wasPrevious = previous;
    // Cleared for every other line and set again only once a message is stored. A header line in
    // between, or a first "second" line, therefore makes a following "second" a fault.
    previous = SIZE_MAX;

    if (keyword == "product" || keyword == "facility" || keyword == "language" || keyword == "charset") {
      std::string &value = keyword == "product"    ? source.product
                           : keyword == "facility" ? source.facility
                           : keyword == "language" ? source.language
                                                   : source.charset;
      std::uint32_t &valueLine = keyword == "product"    ? source.productLine
                                 : keyword == "facility" ? source.facilityLine
                                 : keyword == "language" ? source.languageLine
                                                         : source.charsetLine;
      // The line number doubles as the "already given" mark, which works because lines count from
      // 1.
      if (valueLine != 0) {
        error = located(lineNumber, keyword + " given twice (first on line " + std::to_string(valueLine) + ")");
        return false;
      }
      if (tokens.size() != 2 || tokens[1].quoted) {
        error = located(lineNumber, keyword + " takes one unquoted value");
        return false;
      }
      if (!checkHeaderValue(keyword, tokens[1].word, reason)) {
        error = located(lineNumber, reason);
        return false;
      }
      value = tokens[1].word;
      valueLine = lineNumber;
      continue;
    }

    if (keyword == "second") {
      if (wasPrevious == SIZE_MAX) {
        error = located(lineNumber, "a secondary text must come right after its message");
        return false;
      }
      std::uint32_t attribute = 0;
      // previous is an index, not a pointer, since messages may move in memory as the vector
      // grows; this reference is used only while nothing is added.
      Message &message = source.messages[wasPrevious];
      if (tokens.size() < 2 || tokens[1].quoted) {
        error = located(lineNumber, "second takes an attribute, then the text");
        return false;
      }
      if (!readNumber(tokens[1].word, "attribute", attribute, reason) ||
          !joinStrings(tokens, 2, message.second, reason)) {
        error = located(lineNumber, reason);
        return false;
      }
      message.hasSecond = true;
      message.secondAttribute = static_cast<std::uint16_t>(attribute);
      message.secondLine = lineNumber;
      continue;
    }

    const char first = keyword[0];
    // Signs are let through here so that -5 is reported as out of range rather than as an unknown
    // keyword.
    if (!(first >= '0' && first <= '9') && first != '-' && first != '+') {
      error = located(lineNumber, "unknown keyword '" + keyword + "'");
      return false;
    }
    Message message;
    std::uint32_t attribute = 0;
    if (first == '-' || first == '+') {
      error = located(lineNumber, "message number " + keyword + " is out of range 0..65535");
      return false;
    }
    if (tokens.size() < 2 || tokens[1].quoted) {
      error = located(lineNumber, "a message takes its number, an attribute, then the text");
      return false;
    }
    if (!readNumber(keyword, "message number", message.number, reason) ||
        !readNumber(tokens[1].word, "attribute", attribute, reason) || !joinStrings(tokens, 2, message.text, reason)) {
      error = located(lineNumber, reason);
      return false;
    }
    // emplace keeps an existing entry, so seen gives the line of the first use. The key is the
    // parsed value, so 16 and 0x10 clash.
    const auto [seen, added] = numberLines.emplace(message.number, lineNumber);
    if (!added) {
      error = located(lineNumber, "message " + std::to_string(message.number) + " given twice (first on line " +
                                      std::to_string(seen->second) + ")");
      return false;
    }
    message.attribute = static_cast<std::uint16_t>(attribute);
    message.line = lineNumber;
    source.messages.push_back(std::move(message));
    previous = source.messages.size() - 1;
  }

  const std::uint32_t lastLine = std::max<std::uint32_t>(lineNumber, 1);
  // Checked only after the last line, so header lines may come in any order and even after
  // messages. The first missing one in this order is reported.
  for (const auto &[keyword, valueLine] : {std::pair<const char *, std::uint32_t>{"product", source.productLine},
                                           {"facility", source.facilityLine},
                                           {"language", source.languageLine},
                                           {"charset", source.charsetLine}}) {
    if (valueLine == 0) {
      error = located(lastLine, std::string("no ") + keyword + " line");
      return false;
    }
  }
  if (source.messages.empty()) {
    error = located(lastLine, "no messages");
    return false;
  }
  // Must wait until all lines are read, because previous indexes the messages in source order.
  std::stable_sort(source.messages.begin(), source.messages.end(),
                   [](const Message &a, const Message &b) { return a.number < b.number; });
  return true;
}

} // namespace msgc
