// cli/cliString.cpp: the string commands of the lxu tool: validate (lxuVldStr per
// input line), compare (lxuCmpBinStr) and find (lxu4SchChar), with their entries.
// Every string handed to the library carries a zero unit after its last unit, so
// that a zero-terminated walk never leaves the buffer. validate answers each line
// as it is read and holds one line at a time.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/cliCommand.h"
#include "cli/cliInput.h"

namespace lxucli {

namespace {


// Why lxuVldStr stopped at unit `at` of a string of `length` units.
[[nodiscard]] std::string invalidReason(lxuContext* ctx, const Units& units, std::size_t at, std::size_t length) {
  // Both an empty line and a line whose first unit is zero land here. With length 0, units[0] is
  // still readable because validateLine has already appended the terminator. The test has to come
  // first: a leading zero unit would otherwise fall through to the combining mark case.
  if (at == 0 && (length == 0 || units[0] == 0)) return "the string is empty";
  const std::uint16_t u = units[at];
  if (u == 0xFFFE || u == 0xFFFF) return "noncharacter " + formatCodePoint(u);
  if (u >= 0xDC00 && u <= 0xDFFF) return "unpaired low surrogate " + formatUnit(u);
  if (u >= 0xD800 && u <= 0xDBFF) return "unpaired high surrogate " + formatUnit(u);
  if (at == 0) {
    const CharAt c = charAt(units, 0);
    return "starts with the combining mark " + formatCodePoint(c.codePoint) + " (combining class " +
           std::to_string(lxu4GCombiningClass(ctx, c.packed)) + ")";
  }
  // Fallback when none of the known reasons fits: the unit is named without a cause, so the report
  // line is still complete.
  return "unit " + formatUnit(u);
}

// Checks one line and appends the report line. Returns true when it is valid.
[[nodiscard]] bool validateLine(lxuContext* ctx, std::size_t lineNumber, Units units, std::string& out) {
  // Taken before the terminator is appended, so the counts in the report cover the units of the
  // line alone. units is this function's own copy, which is why it can be extended here.
  const std::size_t length = units.size();
  units.push_back(0);
  const lxuCodeUnit* bad = lxuVldStr(ctx, units.data(), static_cast<std::uint32_t>(length));
  out += std::to_string(lineNumber) + ": ";
  if (bad == nullptr) {
    std::size_t zeroAt = 0;
    while (zeroAt < length && units[zeroAt] != 0) ++zeroAt;
    out += "valid (" + std::to_string(length) + (length == 1 ? " unit" : " units");
    if (zeroAt < length) out += "; the zero unit at unit " + std::to_string(zeroAt) + " ends the string";
    out += ")\n";
    return true;
  }
  // bad points into the buffer of units, so nothing may be appended between the library call and
  // this subtraction: a reallocation would leave the pointer dangling.
  const auto at = static_cast<std::size_t>(bad - units.data());
  bool insidePair = false;
  const std::size_t character = characterOffset(units, at, &insidePair);
  out += "invalid at unit " + std::to_string(at) + ", character " + std::to_string(character) + ": " +
         invalidReason(ctx, units, at, length) + "\n";
  return false;
}

// CHAR of the find command: "U+XXXX" (one to six hex digits), or text of exactly
// one character (a pair or a single unit). Returns kExitOk, or after printing
// why not kExitBadInput for text that does not decode and kExitUsage otherwise.
[[nodiscard]] int parseSoughtCharacter(const Session& session, const std::string& arg, std::uint32_t& ch) {
  // Sizes 3 to 8 are "U+" with one to six digits, which also keeps v within 32 bits. Anything
  // else, such as a bare "U+" or seven digits, is taken as literal text below and refused there
  // for having more than one character.
  if (arg.size() > 2 && arg.size() <= 8 && (arg[0] == 'U' || arg[0] == 'u') && arg[1] == '+') {
    std::uint32_t v = 0;
    bool hex = true;
    for (std::size_t i = 2; i < arg.size() && hex; ++i) {
      const char d = arg[i];
      const int h = (d >= '0' && d <= '9')   ? d - '0'
                    : (d >= 'a' && d <= 'f') ? d - 'a' + 10
                    : (d >= 'A' && d <= 'F') ? d - 'A' + 10
                                             : -1;
      // After a bad digit the next line still mixes -1 into v, but the loop ends and v is dropped.
      // An argument like "U+XY" then goes on as plain text and is refused as four characters.
      if (h < 0) hex = false;
      v = v * 16 + static_cast<std::uint32_t>(h);
    }
    if (hex) {
      // Six digits can reach 0xFFFFFF, so the upper limit needs its own test. Surrogate values
      // pass: U+D834 is accepted as a lone surrogate.
      if (v > 0x10FFFF) {
        printMessage(Msg::kCharAboveMaximum, {arg});
        return kExitUsage;
      }
      ch = v;
      return kExitOk;
    }
  }
  Units units;
  if (!decodeArgument(session, "CHAR", arg, units)) return kExitBadInput;
  std::size_t characters = 0;
  // Steps by whole characters, two units for a pair and one otherwise. If no units were decoded
  // the count stays 0 and is refused too, so charAt below has a unit to read.
  for (std::size_t i = 0; i < units.size(); i += charAt(units, i).units) ++characters;
  if (characters != 1) {
    printMessage(Msg::kCharNotOne, {arg, std::to_string(characters)});
    return kExitUsage;
  }
  ch = charAt(units, 0).codePoint;
  return kExitOk;
}

// An invalid line only lowers the final exit code and reading goes on, whereas a read error, a
// line that does not decode or a failed write ends the command at once. Reports of earlier lines
// have been flushed by then.
int runValidate(const Session& session, const CommandLine& line) {
  const std::string name = line.arguments.empty() ? std::string("-") : line.arguments[0];
  const InputFile in = openInput(name);
  if (in == nullptr) {
    printReadError(name, errno);
    return kExitBadInput;
  }
  // The reader borrows the file from in, which is declared first and therefore outlives it.
  LineReader reader(in.get());
  bool allValid = true;
  for (std::size_t lineNumber = 1;; ++lineNumber) {
    const LineReader::Result got = reader.next();
    if (got == LineReader::Result::kEnd) break;
    if (got == LineReader::Result::kError) {
      printReadError(name, reader.error());
      return kExitBadInput;
    }
    // A line of more units than a 32-bit length can give is refused rather than
    // cut; kMaxStringUnits itself passes, since lxuVldStr reading 0xFFFFFFFF as
    // "up to the first zero unit" meets the zero put after the line.
    Units units;
    DecodeError err;
    if (!decodeText(reader.line(), session.escapes, units, err)) {
      const std::string byteOfLine = std::to_string(err.byteOffset);
      // The decoder counts from the start of the line, so the line's own offset is added: an error
      // at byte 3 of a line starting at byte 10 is byte 13 of the input.
      const std::string byteOfInput = std::to_string(reader.lineOffset() + err.byteOffset);
      if (err.tooLong) {
        printMessage(Msg::kLineTooLongString,
                     {std::to_string(lineNumber), std::to_string(kMaxStringUnits), byteOfLine, byteOfInput});
      } else {
        printMessage(err.inEscape ? Msg::kLineEscape : Msg::kLineUtf8,
                     {std::to_string(lineNumber), byteOfLine, byteOfInput, reasonText(err)});
      }
      return kExitBadInput;
    }
    std::string report;
    if (!validateLine(session.ctx, lineNumber, std::move(units), report)) allValid = false;
    printOut(report);
    // Flushing after each line also shows a closed output early, so the rest of the input is not
    // read for nothing.
    if (!flushOut()) return kExitWriteError;
  }
  return allValid ? kExitOk : kExitNegative;
}

// Both arguments are indexed without a check, so the caller must have made sure that there are
// two.
int runCompare(const Session& session, const CommandLine& line) {
  Units a;
  Units b;
  if (!decodeArgument(session, "A", line.arguments[0], a)) return kExitBadInput;
  if (!decodeArgument(session, "B", line.arguments[1], b)) return kExitBadInput;
  // Both strings whole: one position past the longer one reaches a terminator.
  auto count = static_cast<std::uint32_t>(std::max(a.size(), b.size()) + 1);
  // Without --count, "abc" and "ab" give max(3, 2) + 1 = 4 units. The sizes must be read before
  // the terminators are appended below, or the default would grow by one.
  if (const std::string* n = line.value("--count"); n != nullptr && !parseUint32(*n, count)) {
    printMessage(Msg::kBadCount, {*n});
    return kExitUsage;
  }
  a.push_back(0);
  b.push_back(0);
  const std::int32_t result =
      lxuCmpBinStr(session.ctx, a.data(), b.data(), count, line.has("--nocase") ? LXU_COL_NOCASE : 0u);
  printOut(std::string(result < 0 ? "<" : result > 0 ? ">" : "=") + " " + std::to_string(result) + "\n");
  // Either order of unequal strings gives the same exit code; only the printed sign and number
  // tell which one is smaller.
  return result == 0 ? kExitOk : kExitNegative;
}

// CHAR is checked first, then TEXT, then --nth, and the first one that fails decides the message
// and the exit code.
int runFind(const Session& session, const CommandLine& line) {
  std::uint32_t ch = 0;
  if (const int code = parseSoughtCharacter(session, line.arguments[0], ch); code != kExitOk) return code;
  Units text;
  if (!decodeArgument(session, "TEXT", line.arguments[1], text)) return kExitBadInput;
  std::uint32_t occurrence = 1;
  if (const std::string* n = line.value("--nth"); n != nullptr && !parseUint32(*n, occurrence)) {
    printMessage(Msg::kBadUnsigned, {"--nth", *n});
    return kExitUsage;
  }
  std::uint32_t flags = 0;
  if (line.has("--nocase")) flags |= LXU_SCH_NOCASE;
  if (line.has("--backward")) flags |= LXU_SCH_BACKWARD;
  // lxu4SchChar is given no length, unlike the calls of the search command, so this zero unit is
  // what marks the end of the text. It must be in place before the search, also because appending
  // later could move the buffer that match points into.
  text.push_back(0);
  const lxuCodeUnit* match = lxu4SchChar(session.ctx, text.data(), ch, occurrence, flags);
  if (match == nullptr) {
    printOut("not found\n");
    return kExitNegative;
  }
  const auto at = static_cast<std::size_t>(match - text.data());
  printOut(matchPosition(text, at) + "\n");
  return kExitOk;
}

// The names must be spelled exactly as the functions above ask for them, since CommandLine::has
// and CommandLine::value compare whole strings.
constexpr std::string_view kNoCaseFlag[] = {"--nocase"};
constexpr std::string_view kCountOption[] = {"--count"};
constexpr std::string_view kFindFlags[] = {"--nocase", "--backward"};
constexpr std::string_view kNthOption[] = {"--nth"};

} // namespace

// The argument counts 0 and 1 fit runValidate, which reads a missing FILE as "-". Both option
// lists are empty because --escapes reaches the command through the session.
constinit const Command kValidateCommand = {
    "validate",
    "validate [FILE|-]",
    "check that each line is valid UTF-16 after conversion",
    "Reads FILE (or standard input, also for '-') and checks each line, without its\n"
    "line feed, as a UTF-16 string: it is invalid when it is empty, starts with a\n"
    "combining mark, or holds an unpaired surrogate or U+FFFE or U+FFFF. A zero\n"
    "unit (\\u0000 with --escapes) ends the string there. Prints one line per input\n"
    "line: its number and 'valid (N units)' or 'invalid at unit U, character C'\n"
    "with the unit and the reason. Each result is written as soon as its line has\n"
    "been read.\n"
    "\n"
    "Invalid UTF-8 in the input, or a line of more than 4294967295 UTF-16 units,\n"
    "stops the command with exit code 3 and names the line and the byte; so does\n"
    "a read error, with the system's reason. With --escapes, \\uD800 and the like\n"
    "put lone surrogates into a line.\n"
    "\n"
    "Exit code 0 when every line is valid, 1 when some line is invalid.\n"
    "\n"
    "Example: printf 'abc\\n\\\\uD800x\\n' | lxu --escapes validate\n",
    {},
    {},
    0,
    1,
    true,
    runValidate,
};

// The counts 2 and 2 are what lets runCompare index A and B directly; lowering the first would
// need a check there.
constinit const Command kCompareCommand = {
    "compare",
    "compare [--nocase] [--count N] A B",
    "binary comparison of two strings",
    "Compares A and B by the values of their UTF-16 code units and prints '<', '='\n"
    "or '>' with the library's result (the difference of the units, or with\n"
    "--nocase of the lower-case mappings, that decided).\n"
    "\n"
    "  --nocase    compare the lower-case mappings of the characters\n"
    "  --count N   compare at most N units (default: both strings whole)\n"
    "\n"
    "Exit code 0 when the strings compare equal, 1 when they differ.\n"
    "\n"
    "Example: lxu compare --nocase Straße STRASSE\n",
    kNoCaseFlag,
    kCountOption,
    2,
    2,
    true,
    runCompare,
};

// As with compare, runFind relies on exactly two arguments.
constinit const Command kFindCommand = {
    "find",
    "find [--nocase] [--backward] [--nth N] CHAR TEXT",
    "find one character in a string",
    "Finds the N-th occurrence (default 1) of the character CHAR in TEXT and prints\n"
    "its unit offset and character offset (both from 0), or 'not found'.\n"
    "CHAR is one character: the character itself, U+XXXX, or with --escapes\n"
    "an escape (\\uD834 gives a lone surrogate, which matches a unit of a pair).\n"
    "A supplementary CHAR matches only whole surrogate pairs.\n"
    "\n"
    "  --nocase     compare the lower-case mappings\n"
    "  --backward   search from the end of TEXT; N counts from the end\n"
    "  --nth N      the occurrence to find, from 1 (0 never matches)\n"
    "\n"
    "Exit code 0 when found, 1 when not found.\n"
    "\n"
    "Example: lxu find --nth 2 a banana\n",
    kFindFlags,
    kNthOption,
    2,
    2,
    true,
    runFind,
};

} // namespace lxucli
