// cli/cliNumber.cpp: the number command: a signed 32-bit value written as digits
// or a Roman numeral (lxuCnvIntToNumStr), or read back from text in any script's
// digits, hexadecimal, Roman numerals or ideographic numerals (lxuCnvNumStrToInt),
// and its entry. What the library refuses is reported with the meaning of its code.
#include <initializer_list>
#include <span>

#include "cli/cliCommand.h"
#include "nls.h"

namespace lxucli {

namespace {

constexpr std::string_view kNumberFlags[] = {"--hex", "--decimal", "--roman", "--roman-chars", "--upper", "--group"};
constexpr std::string_view kNumberValued[] = {"--format", "--parse", "--width"};

// The widest --width taken: a field wider than this is surely a mistake, and the
// tool would have to hold it whole.
constexpr std::uint32_t kMaxWidth = 65536;

// Room for any decimal, hexadecimal or Roman text of a 32-bit value, its sign
// and separators, besides the width.
constexpr std::uint32_t kSlack = 256;

// What a result code of the numeric-string functions means, in the words the
// tool reports it with.
[[nodiscard]] std::string_view meaning(std::uint32_t code) {
  switch (code) {
  case LXU_NUM_NOFIT: return "does not fit";
  case LXU_NUM_RANGE: return "out of range";
  case LXU_NUM_INVALID: return "invalid text";
  default: return "an unknown result";
  }
}

// The first option of names that the command line has, or empty; with two of
// them prints the conflict and sets clash.
[[nodiscard]] std::string_view oneOf(const CommandLine& line, std::span<const std::string_view> names, bool& clash) {
  std::string_view found;
  for (const std::string_view name : names) {
    if (!line.has(name)) continue;
    if (!found.empty()) {
      printMessage(Msg::kNumberTwoOptions, {found, name});
      clash = true;
      return found;
    }
    found = name;
  }
  return found;
}

// Refuses each of flags (options without a value, and --width) that the command
// line has, since the mode does not use it; why is the message that says so.
[[nodiscard]] bool refuse(const CommandLine& line, std::initializer_list<std::string_view> flags, Msg why) {
  for (const std::string_view flag : flags) {
    if (line.has(flag) || (flag == "--width" && line.value(flag) != nullptr)) {
      printMessage(why, {flag});
      return false;
    }
  }
  return true;
}

int runFormat(const Session& session, const CommandLine& line, const std::string& number) {
  std::int32_t value = 0;
  if (!parseInt32(number, value)) {
    printMessage(Msg::kBadFormatNumber, {number});
    return kExitUsage;
  }
  bool clash = false;
  constexpr std::string_view kForms[] = {"--decimal", "--hex", "--roman"};
  const std::string_view form = oneOf(line, kForms, clash);
  if (clash) return kExitUsage;
  const bool roman = form == "--roman";
  if (roman) {
    if (!refuse(line, {"--group", "--width"}, Msg::kNumberNotRoman)) return kExitUsage;
  } else {
    if (!refuse(line, {"--roman-chars"}, Msg::kNumberRomanOnly)) return kExitUsage;
    if (form != "--hex" && !refuse(line, {"--upper"}, Msg::kNumberHexOrRoman)) return kExitUsage;
  }
  std::uint32_t width = 0;
  if (const std::string* w = line.value("--width"); w != nullptr) {
    if (!parseUint32(*w, width) || width > kMaxWidth) {
      printMessage(Msg::kBadWidth, {std::to_string(kMaxWidth), *w});
      return kExitUsage;
    }
  }

  std::uint32_t options = 0;
  if (roman) {
    // No base option selects the numeral: record 0 (LXU_NUM_ROMAN) writes upper
    // case, record 1 lower case.
    if (line.has("--upper")) options |= LXU_NUM_ROMAN;
    if (line.has("--roman-chars")) options |= LXU_NUM_ROMAN_CHARS;
  } else {
    options |= form == "--hex" ? LXU_NUM_HEX : LXU_NUM_DECIMAL;
    if (line.has("--upper")) options |= LXU_NUM_UPPER;
    if (line.has("--group")) options |= LXU_NUM_GROUP;
  }
  const std::uint32_t capacity = width + kSlack;
  Units out(capacity);
  const std::uint32_t n = lxuCnvIntToNumStr(session.ctx, out.data(), capacity, value, width, options);
  if (n == LXU_NUM_NOFIT || n == LXU_NUM_RANGE) {
    if (roman && n == LXU_NUM_RANGE) {
      const nlsNumeralRecord& record = nlsNumeralWriteIndex[(options & LXU_NUM_ROMAN) != 0 ? 0 : 1];
      printMessage(Msg::kRomanRange, {number, std::to_string(record.minimum), std::to_string(record.maximum)});
    } else if (roman) {
      printMessage(Msg::kRomanNoFit, {number});
    } else if (n == LXU_NUM_NOFIT && width != 0) {
      printMessage(Msg::kWidthNoFit, {number, std::to_string(width)});
    } else {
      printMessage(n == LXU_NUM_NOFIT ? Msg::kNumberNoFit : Msg::kNumberRange, {number});
    }
    return kExitBadInput;
  }
  if (n > capacity) {
    printMessage(Msg::kIntToNumUnits, {std::to_string(n), std::to_string(capacity)});
    return kExitInternal;
  }
  std::string text;
  appendUtf8(text, out.data(), n);
  text += '\n';
  printOut(text);
  return kExitOk;
}

int runParse(const Session& session, const CommandLine& line, const std::string& bytes) {
  bool clash = false;
  constexpr std::string_view kBases[] = {"--decimal", "--hex", "--roman"};
  const std::string_view base = oneOf(line, kBases, clash);
  if (clash) return kExitUsage;
  if (!refuse(line, {"--upper", "--roman-chars", "--width"}, Msg::kNumberFormatOnly)) return kExitUsage;
  Units text;
  if (!decodeArgument(session, "TEXT", bytes, text)) return kExitBadInput;

  // Roman letters are read with no base: the values of the numerals add up.
  std::uint32_t options = base == "--hex" ? LXU_NUM_HEX : base == "--roman" ? LXU_NUM_ROMAN : LXU_NUM_DECIMAL;
  if (line.has("--group")) options |= LXU_NUM_GROUP;
  const auto length = static_cast<std::uint32_t>(text.size());
  text.push_back(0);
  std::int32_t value = 0;
  const std::uint32_t rc = lxuCnvNumStrToInt(session.ctx, &value, text.data(), length, options);
  if (rc == LXU_NUM_RANGE || rc == LXU_NUM_INVALID) {
    // The message of each base, invalid text first, then out of range.
    const bool range = rc == LXU_NUM_RANGE;
    const Msg id = base == "--hex"     ? (range ? Msg::kHexRange : Msg::kHexInvalid)
                   : base == "--roman" ? (range ? Msg::kRomanTextRange : Msg::kRomanInvalid)
                                       : (range ? Msg::kDecimalRange : Msg::kDecimalInvalid);
    printMessage(id, {bytes});
    return kExitBadInput;
  }
  if (rc != 0) {
    printMessage(Msg::kNumToIntResult, {meaning(rc)});
    return kExitInternal;
  }
  printOut(std::to_string(value) + "\n");
  return kExitOk;
}

int runNumber(const Session& session, const CommandLine& line) {
  const std::string* format = line.value("--format");
  const std::string* parse = line.value("--parse");
  if ((format == nullptr) == (parse == nullptr)) {
    if (format == nullptr) {
      printMessage(Msg::kNumberNoMode);
    } else {
      printMessage(Msg::kNumberTwoOptions, {"--format", "--parse"});
    }
    return kExitUsage;
  }
  return format != nullptr ? runFormat(session, line, *format) : runParse(session, line, *parse);
}

} // namespace

constinit const Command kNumberCommand = {
    "number",
    "number --format N [--decimal|--hex|--roman] [FORMAT OPTIONS] | --parse TEXT [--decimal|--hex|--roman] [--group]",
    "write a number as digits or a Roman numeral, or read one back",
    "With --format, writes the whole number N (-2147483648 to 2147483647) with\n"
    "lxuCnvIntToNumStr:\n"
    "\n"
    "  --decimal      decimal digits, the default\n"
    "  --hex          hexadecimal digits, letters a-f (A-F with --upper)\n"
    "  --group        the language's group separator between groups of digits, as\n"
    "                 many as its group size (--lang GERMAN: 1.234.567)\n"
    "  --width W      zeros in front up to W units, sign and separators included\n"
    "  --roman        a Roman numeral in lower-case letters (upper case with --upper)\n"
    "  --roman-chars  with --roman, 11 and 12 as the one characters U+217A and U+217B\n"
    "\n"
    "With --parse, reads TEXT with lxuCnvNumStrToInt and prints its value, after an\n"
    "optional sign:\n"
    "\n"
    "  --decimal      decimal digits of any script, the default: 123, Arabic-Indic\n"
    "                 and fullwidth digits, ideographic numerals with their\n"
    "                 multipliers (二千三百五十六), Roman numeral characters (Ⅻ)\n"
    "  --hex          hexadecimal: the digits and a-f, A-F\n"
    "  --roman        Roman letters (XIV, mmxxvi), whose values add up\n"
    "  --group        skip one group separator of the language after a character\n"
    "\n"
    "Exit code 3 when the library refuses: N does not fit the width, or is out\n"
    "of the range of Roman numerals; TEXT is invalid text, or out of range\n"
    "(beyond 32 bits). The error says which.\n"
    "\n"
    "Examples: lxu --lang GERMAN number --format 1234567 --group\n"
    "          lxu number --parse 二千三百五十六\n",
    kNumberFlags,
    kNumberValued,
    0,
    0,
    true,
    runNumber,
};

} // namespace lxucli
