// cli/cliIdent.cpp: the ident and xmlname commands and their entries: whether
// each text is a valid unquoted identifier (lxuZelIdentifier), and names turned
// into XML names and back (lxuXmlIdConv, measured first, then converted into a
// buffer of exactly that size).
// Every string handed to the library ends with a zero unit after its length.
#include <algorithm>

#include "cli/cliCommand.h"
#include "nls.h"

namespace lxucli {

namespace {

// The units of text the library looks at: up to the first zero unit.
[[nodiscard]] std::size_t untilZero(const Units& text) {
  return static_cast<std::size_t>(std::find(text.begin(), text.end(), std::uint16_t{0}) - text.begin());
}

// A character as the reasons show it: "U+002D -", or "U+D800 (lone surrogate)".
[[nodiscard]] std::string describe(const CharAt& c) {
  std::string s = formatCodePoint(c.codePoint);
  if (c.loneSurrogate) return s + " (a lone surrogate)";
  if (c.codePoint < 0x20 || (c.codePoint >= 0x7F && c.codePoint <= 0x9F)) return s;
  s += ' ';
  appendUtf8(s, c.codePoint);
  return s;
}

// Why the first length units of text, which lxuZelIdentifier refused, are not
// an identifier: the first character whose prefix it refuses. Every prefix that
// holds a refused one is refused too, so halving finds it in a few calls.
[[nodiscard]] std::string whyInvalid(lxuContext* ctx, const Units& text, std::size_t length) {
  if (length == 0) return "the text is empty";
  std::vector<std::size_t> ends; // unit offset after each character
  std::vector<CharAt> chars;
  for (std::size_t i = 0; i < length;) {
    const CharAt c = charAt(text, i);
    i += c.units;
    ends.push_back(i);
    chars.push_back(c);
  }
  std::size_t lo = 0;
  std::size_t hi = ends.size() - 1; // the whole text is refused
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (lxuZelIdentifier(ctx, text.data(), static_cast<std::uint32_t>(ends[mid])) == 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  const CharAt& c = chars[lo];
  if (lo == 0) return "it begins with " + describe(c) + ", not a letter";
  return describe(c) + " at character " + std::to_string(lo) + " is not a letter, a digit, '#', '_' or '$'";
}

int runIdent(const Session& session, const CommandLine& line) {
  std::vector<Units> texts(line.arguments.size());
  for (std::size_t i = 0; i < line.arguments.size(); ++i) {
    const std::string what = line.arguments.size() == 1 ? std::string("TEXT") : "TEXT " + std::to_string(i + 1);
    if (!decodeArgument(session, what, line.arguments[i], texts[i])) return kExitBadInput;
  }
  bool allValid = true;
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    Units& text = texts[i];
    const std::size_t length = untilZero(text);
    const auto units = static_cast<std::uint32_t>(text.size());
    text.push_back(0);
    out += '"';
    appendUtf8(out, text.data(), length);
    out += '"';
    if (lxuZelIdentifier(session.ctx, text.data(), units) != 0) {
      out += " valid";
      if (length < units) out += " (the zero unit at unit " + std::to_string(length) + " ends it)";
    } else {
      allValid = false;
      out += " invalid: " + whyInvalid(session.ctx, text, length);
    }
    out += '\n';
  }
  printOut(out);
  return allValid ? kExitOk : kExitNegative;
}

constexpr std::string_view kXmlFlags[] = {"--encode", "--decode", "--full"};

// consumedUnits holds a 16-bit count: positions in it are known for texts shorter
// than this.
constexpr std::size_t kConsumedModulus = 65536;

// Prints why what cannot be decoded: the message that names the unit where
// decoding stopped (the position consumedUnits gave), or the one without a
// position when the text is too long for the count to say where.
void printDecodeError(Msg withUnit, Msg withoutUnit, const std::string& what, std::size_t textUnits,
                      std::uint32_t consumed) {
  if (textUnits >= kConsumedModulus) {
    printMessage(withoutUnit, {what});
  } else {
    printMessage(withUnit, {what, std::to_string(consumed)});
  }
}

int runXmlName(const Session& session, const CommandLine& line) {
  const bool encode = line.has("--encode");
  const bool decode = line.has("--decode");
  if (encode == decode) {
    printMessage(encode ? Msg::kXmlTwoDirections : Msg::kXmlNoDirection);
    return kExitUsage;
  }
  if (decode && line.has("--full")) {
    printMessage(Msg::kXmlFullDecode);
    return kExitUsage;
  }
  const std::uint32_t flags = encode ? LXU_XML_ENCODE | (line.has("--full") ? LXU_XML_FULL : 0u) : LXU_XML_DECODE;
  std::vector<Units> texts(line.arguments.size());
  for (std::size_t i = 0; i < line.arguments.size(); ++i) {
    const std::string what = line.arguments.size() == 1 ? std::string("TEXT") : "TEXT " + std::to_string(i + 1);
    if (!decodeArgument(session, what, line.arguments[i], texts[i])) return kExitBadInput;
  }
  nlsEnv* env = session.ctx->environment;
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string what = texts.size() == 1 ? std::string("TEXT") : "TEXT " + std::to_string(i + 1);
    Units& text = texts[i];
    const std::size_t length = untilZero(text);
    const auto units = static_cast<std::uint32_t>(text.size());
    text.push_back(0);
    // Measure, then convert into exactly the units measured, terminator included.
    std::uint16_t none = 0;
    const std::uint32_t needed = lxuXmlIdConv(session.ctx, &none, 0, text.data(), units, flags);
    std::uint32_t code = env->errorCode;
    Units result;
    std::uint32_t written = 0;
    if (code == LXU_ERR_NONE) {
      result.assign(std::max<std::uint32_t>(needed, 1), 0);
      written = lxuXmlIdConv(session.ctx, result.data(), needed, text.data(), units, flags);
      code = env->errorCode;
    }
    const std::uint32_t consumed = env->consumedUnits;
    if (code == LXU_ERR_BAD_NUMBER) {
      printDecodeError(Msg::kXmlBadNumberAt, Msg::kXmlBadNumber, what, units, consumed);
      return kExitBadInput;
    }
    if (code != LXU_ERR_NONE) {
      // The buffer holds what was measured and a direction is always given, so
      // either code is the library's fault.
      const Msg id = code == LXU_ERR_BUFFER_TOO_SMALL ? Msg::kXmlCodeBufferSmall
                     : code == LXU_ERR_NO_DIRECTION   ? Msg::kXmlCodeNoDirection
                                                      : Msg::kXmlCode;
      printMessage(id, {std::to_string(code), what, std::to_string(needed)});
      return kExitInternal;
    }
    if (written != needed || needed == 0 || result[needed - 1] != 0) {
      printMessage(Msg::kXmlMeasured, {std::to_string(needed), what, std::to_string(written)});
      return kExitInternal;
    }
    // The whole text is consumed, up to and with the zero unit that ends it, unless
    // an "_x" begins no complete escape: decoding ends there without an error.
    const std::size_t whole = length < units ? length + 1 : length;
    if (consumed != whole % kConsumedModulus) {
      if (decode) {
        printDecodeError(Msg::kXmlIncompleteAt, Msg::kXmlIncomplete, what, units, consumed);
        return kExitBadInput;
      }
      printMessage(Msg::kXmlConsumed, {std::to_string(consumed), std::to_string(whole), what});
      return kExitInternal;
    }
    appendUtf8(out, result.data(), written - 1);
    out += '\n';
  }
  printOut(out);
  return kExitOk;
}

} // namespace

constinit const Command kIdentCommand = {
    "ident",
    "ident TEXT...",
    "whether each text is a valid unquoted identifier",
    "Prints, one line per TEXT, whether it is a valid unquoted identifier\n"
    "(lxuZelIdentifier): a letter of any script first, then letters, decimal\n"
    "digits of any script, '#', '_' and '$'. An invalid one is shown with the\n"
    "first character that makes it so; a zero unit (\\u0000 with --escapes) ends\n"
    "a text.\n"
    "\n"
    "Exit code 0 when every TEXT is valid, 1 when some is not, 3 for invalid\n"
    "UTF-8 or a bad escape.\n"
    "\n"
    "Example: lxu ident A1_\\$# Größe 1A\n",
    {},
    {},
    1,
    static_cast<std::size_t>(-1),
    true,
    runIdent,
};

constinit const Command kXmlNameCommand = {
    "xmlname",
    "xmlname --encode|--decode [--full] TEXT...",
    "turn names into XML names and back",
    "Prints, one line per TEXT, the name converted by lxuXmlIdConv:\n"
    "\n"
    "  --encode   each character an XML name cannot have where it stands becomes\n"
    "             _xHHHH_ (_xHHHHHHHH_ above U+FFFF): 'a b' gives a_x0020_b, '1a'\n"
    "             gives _x0031_a, and an '_' before 'x' is escaped too\n"
    "  --full     with --encode, also escape ':' and mark a name that begins with\n"
    "             'xml' in any case with _xFFFF_ in front\n"
    "  --decode   the escapes back into characters, a leading _xFFFF_ dropped\n"
    "\n"
    "A lone surrogate that decoding gives is written as U+FFFD. A zero unit\n"
    "(\\u0000 with --escapes) ends a text.\n"
    "\n"
    "Exit code 3 when an escape holds a bad number (not hexadecimal, or a long\n"
    "escape outside U+10000 to U+10FFFF), or when '_x' begins no complete escape,\n"
    "and for invalid UTF-8 or a bad escape of --escapes; nothing is printed then.\n"
    "\n"
    "Example: lxu xmlname --encode 'order date' 2024 && lxu xmlname --decode a_x0020_b\n",
    kXmlFlags,
    {},
    1,
    static_cast<std::size_t>(-1),
    true,
    runXmlName,
};

} // namespace lxucli
