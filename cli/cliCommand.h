// cli/cliCommand.h: what the commands of the lxu tool share: exit codes, the
// parsed command line, the session (context and settings) and the command table.
// Each command reads its own options and arguments and prints UTF-8 to stdout;
// problems go to stderr as one line starting with "lxu: ".
#ifndef LXU_CLI_COMMAND_H
#define LXU_CLI_COMMAND_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cliText.h"
#include "lxu.h"

namespace lxucli {

// Exit codes of the tool.
enum ExitCode : int {
  kExitOk = 0,          // done; for validate every line valid, for find a match, for compare equal
  kExitNegative = 1,    // validate: some line invalid; find: not found; compare: the strings differ
  kExitUsage = 2,       // unknown command or option, missing or extra argument
  kExitBadInput = 3,    // invalid UTF-8, a bad escape, an unreadable file
  kExitNoLanguage = 4,  // the language could not be set up or has no character data
};

// The command line after the global options: the command's options (each with
// its value, if it takes one) and positional arguments, in order.
struct CommandLine {
  std::string command;
  std::vector<std::string> flags;                          // e.g. "--nocase"
  std::vector<std::pair<std::string, std::string>> values; // e.g. {"--nth", "2"}
  std::vector<std::string> arguments;

  [[nodiscard]] bool has(std::string_view flag) const;
  // The value of the last occurrence of option, or null.
  [[nodiscard]] const std::string* value(std::string_view option) const;
};

// What every command gets: the context of the chosen language and the settings.
struct Session {
  lxuContext* ctx = nullptr;
  bool escapes = false;      // --escapes: backslash escapes in text arguments and input
  std::string languageSpec;  // as given with --lang; empty: from the environment
};

// Decodes a text argument (UTF-8, with the session's escapes). On failure prints
// an error naming the argument and the byte offset and returns false.
[[nodiscard]] bool decodeArgument(const Session& session, std::string_view what, std::string_view bytes, Units& out);

// Prints "lxu: <message>" to stderr.
void printError(std::string_view message);

// Writes text to stdout as it is.
void printOut(std::string_view text);

// One command: name, its options, whether it needs a context, its help.
struct Command {
  const char* name;
  const char* synopsis;           // one line, after "lxu "
  const char* summary;            // one line for the general help
  const char* help;               // the full help text after the synopsis
  std::vector<std::string> flags; // options without a value
  std::vector<std::string> valued;// options that take a value
  std::size_t minArguments;
  std::size_t maxArguments;
  int (*run)(const Session&, const CommandLine&);
};

// The command table, in the order the help lists it.
[[nodiscard]] const std::vector<Command>& commands();

int runChar(const Session& session, const CommandLine& line);
int runValidate(const Session& session, const CommandLine& line);
int runCompare(const Session& session, const CommandLine& line);
int runFind(const Session& session, const CommandLine& line);
int runLang(const Session& session, const CommandLine& line);

} // namespace lxucli

#endif // LXU_CLI_COMMAND_H
