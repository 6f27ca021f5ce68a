// cli/cliString.cpp: the string commands of the lxu tool: validate (lxuVldStr per
// input line), compare (lxuCmpBinStr) and find (lxu4SchChar).
// Every string handed to the library carries a zero unit after its last unit, so
// that a zero-terminated walk never leaves the buffer.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "cli/cliCommand.h"

namespace lxucli {

namespace {

// The number of characters (pairs count once, lone surrogates once) that begin
// before unit `offset`; inside a pair the pair is not counted and *insidePair set.
[[nodiscard]] std::size_t characterOffset(const Units& units, std::size_t offset, bool* insidePair) {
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

// Why lxuVldStr stopped at unit `at` of a string of `length` units.
[[nodiscard]] std::string invalidReason(lxuContext* ctx, const Units& units, std::size_t at, std::size_t length) {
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
  return "unit " + formatUnit(u);
}

// Checks one line and appends the report line. Returns true when it is valid.
[[nodiscard]] bool validateLine(lxuContext* ctx, std::size_t lineNumber, Units units, std::string& out) {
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
  const auto at = static_cast<std::size_t>(bad - units.data());
  bool insidePair = false;
  const std::size_t character = characterOffset(units, at, &insidePair);
  out += "invalid at unit " + std::to_string(at) + ", character " + std::to_string(character) + ": " +
         invalidReason(ctx, units, at, length) + "\n";
  return false;
}

[[nodiscard]] bool readAll(const std::string& name, std::string& bytes) {
  if (name.empty() || name == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// CHAR of the find command: "U+XXXX" (one to six hex digits), or text of exactly
// one character (a pair or a single unit). Returns kExitOk, or after printing
// why not kExitBadInput for text that does not decode and kExitUsage otherwise.
[[nodiscard]] int parseSoughtCharacter(const Session& session, const std::string& arg, std::uint32_t& ch) {
  if (arg.size() > 2 && arg.size() <= 8 && (arg[0] == 'U' || arg[0] == 'u') && arg[1] == '+') {
    std::uint32_t v = 0;
    bool hex = true;
    for (std::size_t i = 2; i < arg.size() && hex; ++i) {
      const char d = arg[i];
      const int h = (d >= '0' && d <= '9')   ? d - '0'
                    : (d >= 'a' && d <= 'f') ? d - 'a' + 10
                    : (d >= 'A' && d <= 'F') ? d - 'A' + 10
                                             : -1;
      if (h < 0) hex = false;
      v = v * 16 + static_cast<std::uint32_t>(h);
    }
    if (hex) {
      if (v > 0x10FFFF) {
        printError("CHAR " + arg + " is above U+10FFFF");
        return kExitUsage;
      }
      ch = v;
      return kExitOk;
    }
  }
  Units units;
  if (!decodeArgument(session, "CHAR", arg, units)) return kExitBadInput;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < units.size(); i += charAt(units, i).units) ++characters;
  if (characters != 1) {
    printError("CHAR must be one character or U+XXXX; '" + arg + "' has " + std::to_string(characters));
    return kExitUsage;
  }
  ch = charAt(units, 0).codePoint;
  return kExitOk;
}

} // namespace

int runValidate(const Session& session, const CommandLine& line) {
  const std::string name = line.arguments.empty() ? std::string("-") : line.arguments[0];
  std::string bytes;
  if (!readAll(name, bytes)) {
    printError("cannot read " + (name == "-" ? std::string("standard input") : "'" + name + "'"));
    return kExitBadInput;
  }
  bool allValid = true;
  std::size_t lineStart = 0;
  std::size_t lineNumber = 1;
  while (lineStart < bytes.size()) {
    std::size_t lineEnd = bytes.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = bytes.size();
    const std::string_view lineBytes(bytes.data() + lineStart, lineEnd - lineStart);
    Units units;
    DecodeError err;
    if (!decodeText(lineBytes, session.escapes, units, err)) {
      std::fflush(stdout);
      printError(std::string(err.inEscape ? "bad escape" : "invalid UTF-8") + " in line " + std::to_string(lineNumber) +
                 " at byte " + std::to_string(err.byteOffset) + " of the line (byte " +
                 std::to_string(lineStart + err.byteOffset) + " of the input): " + err.reason);
      return kExitBadInput;
    }
    std::string report;
    if (!validateLine(session.ctx, lineNumber, std::move(units), report)) allValid = false;
    printOut(report);
    lineStart = lineEnd + 1;
    ++lineNumber;
  }
  return allValid ? kExitOk : kExitNegative;
}

int runCompare(const Session& session, const CommandLine& line) {
  Units a;
  Units b;
  if (!decodeArgument(session, "A", line.arguments[0], a)) return kExitBadInput;
  if (!decodeArgument(session, "B", line.arguments[1], b)) return kExitBadInput;
  // Both strings whole: one position past the longer one reaches a terminator.
  auto count = static_cast<std::uint32_t>(std::max(a.size(), b.size()) + 1);
  if (const std::string* n = line.value("--count"); n != nullptr && !parseUint32(*n, count)) {
    printError("--count needs a number of units from 0 to 4294967295, not '" + *n + "'");
    return kExitUsage;
  }
  a.push_back(0);
  b.push_back(0);
  const std::int32_t result =
      lxuCmpBinStr(session.ctx, a.data(), b.data(), count, line.has("--nocase") ? LXU_SCH_NOCASE : 0u);
  printOut(std::string(result < 0 ? "<" : result > 0 ? ">" : "=") + " " + std::to_string(result) + "\n");
  return result == 0 ? kExitOk : kExitNegative;
}

int runFind(const Session& session, const CommandLine& line) {
  std::uint32_t ch = 0;
  if (const int code = parseSoughtCharacter(session, line.arguments[0], ch); code != kExitOk) return code;
  Units text;
  if (!decodeArgument(session, "TEXT", line.arguments[1], text)) return kExitBadInput;
  std::uint32_t occurrence = 1;
  if (const std::string* n = line.value("--nth"); n != nullptr && !parseUint32(*n, occurrence)) {
    printError("--nth needs a number from 0 to 4294967295, not '" + *n + "'");
    return kExitUsage;
  }
  std::uint32_t flags = 0;
  if (line.has("--nocase")) flags |= LXU_SCH_NOCASE;
  if (line.has("--backward")) flags |= LXU_SCH_BACKWARD;
  text.push_back(0);
  const lxuCodeUnit* match = lxu4SchChar(session.ctx, text.data(), ch, occurrence, flags);
  if (match == nullptr) {
    printOut("not found\n");
    return kExitNegative;
  }
  const auto at = static_cast<std::size_t>(match - text.data());
  bool insidePair = false;
  const std::size_t character = characterOffset(text, at, &insidePair);
  std::string out = "unit " + std::to_string(at) + ", character " + std::to_string(character);
  if (insidePair) out += " (the low half of that character's surrogate pair)";
  printOut(out + "\n");
  return kExitOk;
}

} // namespace lxucli
