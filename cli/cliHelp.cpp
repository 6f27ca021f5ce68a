// cli/cliHelp.cpp: the help command and the help texts of the lxu tool: the
// general help, built around the command list, and each command's own help.
// The exit codes listed here are those of ExitCode in cli/cliCommand.h.
#include <algorithm>
#include <string_view>

#include "cli/cliCommand.h"

namespace lxucli {

namespace {

// Ends in a space with no line feed because both help texts continue the same line: generalHelp
// with "COMMAND [OPTIONS] ARGUMENTS", commandHelp with a synopsis such as "lang [--items]".
constexpr std::string_view kUsage = "Usage: lxu [--lang NAME] [--escapes] ";

constexpr std::string_view kIntroduction =
    "COMMAND [OPTIONS] ARGUMENTS\n"
    "\n"
    "Runs the character and string services of lxu on UTF-8 text. Text is\n"
    "converted to UTF-16, handed to the library, and results are printed in UTF-8.\n"
    "\n"
    "Commands:\n";

constexpr std::string_view kOptionsAndExitCodes =
    "\n"
    "Global options (before or after the command):\n"
    "  --lang NAME   the language, LANGUAGE_TERRITORY.CHARSET, each part optional\n"
    "                (default: $NLSCORE_LANGUAGE, else AMERICAN_AMERICA.US7ASCII)\n"
    "  --escapes, -e read \\uXXXX, \\U{H..} and \\\\ in text as escapes, so that lone\n"
    "                surrogates and any code unit can be given\n"
    "  --help, -h    this help; 'lxu help COMMAND' or 'lxu COMMAND --help' for one command\n"
    "  --version     the version of the tool\n"
    "  --            ends the options: later arguments starting with '-' are text\n"
    "\n"
    "Exit codes:\n"
    "  0  done (validate, ident: every text valid; find: found; compare: equal;\n"
    "     msg: every message found)\n"
    "  1  validate, ident: some text invalid; find: not found; compare: the strings\n"
    "     differ; msg: some message not found\n"
    "  2  usage error: unknown command or option, a bad option value or CHAR,\n"
    "     wrong number of arguments\n"
    "  3  invalid input: invalid UTF-8, a bad escape, a line too long, a file that\n"
    "     cannot be read; a number or XML name the library refuses (number,\n"
    "     xmlname); a malformed message file (msg --check)\n"
    "  4  the language could not be set up or has no character data\n"
    "  5  standard output could not be written\n"
    "  6  out of memory, or another failure inside the tool\n"
    "\n"
    "Errors are printed in the language of --lang (else of the environment), from\n"
    "the message files of product lxu, facility cli; 'lxu msg lxu cli N' shows one.\n";

// The session goes unused, since kHelpCommand asks for no context and session.ctx is therefore
// null here. The entry's limits of 0 and 1 arguments are checked before the call, so arguments[0]
// is the only one there can be.
int runHelp(const Session&, const CommandLine& line) {
  if (line.arguments.empty()) {
    printOut(generalHelp());
    return kExitOk;
  }
  const Command* c = findCommand(line.arguments[0]);
  if (c == nullptr) {
    printMessage(Msg::kUnknownCommand, {line.arguments[0]});
    return kExitUsage;
  }
  printOut(commandHelp(*c));
  return kExitOk;
}

} // namespace

// The empty help text makes commandHelp fall back to the general help, so "lxu help help" prints
// that. The false keeps runTool from opening a language context, so help still works when the
// language cannot be set up.
constinit const Command kHelpCommand = {
    "help", "help [COMMAND]", "general help, or the help of one command", "", {}, {}, 0, 1, false, runHelp,
};

// Walks commands() twice, first to measure the names and then to write the entries, so a command
// added to that list shows up here in list order with no change to this function. runTool also
// writes this text to stderr when no command is given.
std::string generalHelp() {
  std::string text(kUsage);
  text += kIntroduction;
  // Summaries line up two columns after the longest command name.
  std::size_t column = 0;
  for (const Command* c : commands()) column = std::max(column, std::string_view(c->name).size());
  // Two of the four are the indent before each name, two the gap after the longest.
  column += 4;
  for (const Command* c : commands()) {
    std::string entry = "  ";
    entry += c->name;
    // Only ever pads, as column exceeds every indented name: with a longest name of 9, column is
    // 13 and "  pad" gains 8 spaces.
    entry.resize(column, ' ');
    entry += c->summary;
    entry += '\n';
    text += entry;
  }
  text += kOptionsAndExitCodes;
  return text;
}

std::string commandHelp(const Command& command) {
  if (command.help.empty()) return generalHelp();
  std::string text(kUsage);
  text += command.synopsis;
  // A synopsis carries no line feed, so the first ends the usage line and the second leaves a
  // blank one.
  text += "\n\n";
  text += command.help;
  return text;
}

} // namespace lxucli
