// cli/cliCommand.h: what the commands of the lxu tool share: exit codes, the
// parsed command line, the session (context and settings), the command entry each
// command file declares beside its run function, and the output every command uses.
// Commands print UTF-8 to stdout; problems go to stderr as one line starting "lxu: ",
// a message of cli/cliMessages.h in the session's language.
#ifndef LXU_CLI_COMMAND_H
#define LXU_CLI_COMMAND_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/cliMessages.h"
#include "cli/cliText.h"
#include "lxu.h"

namespace lxucli {

// Exit codes of the tool.
enum ExitCode : int {
  kExitOk = 0,          // done; for validate (ident) every line (text) valid, for find a match, for compare equal,
                        // for msg every message found, for msg --check every file well-formed
  kExitNegative = 1,    // validate: some line invalid; ident: some text invalid; find: not found; compare: differ;
                        // msg: some message not found
  kExitUsage = 2,       // unknown command or option, missing or extra argument
  kExitBadInput = 3,    // invalid UTF-8, a bad escape, a line too long, a file that cannot be read; a number
                        // or XML name the library refuses (number, xmlname); a malformed message file (msg --check)
  kExitNoLanguage = 4,  // the language could not be set up or has no character data
  kExitWriteError = 5,  // standard output could not be written
  kExitInternal = 6,    // out of memory, or another failure inside the tool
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

// One command, declared as a constant beside its run function. The dispatcher
// checks the options and the argument count before run is called, and sets up
// the session's context first when needsContext is set.
struct Command {
  std::string_view name;
  std::string_view synopsis;               // one line, after "lxu "
  std::string_view summary;                // one line for the general help
  std::string_view help;                   // the full help text after the synopsis
  std::span<const std::string_view> flags; // options without a value
  std::span<const std::string_view> valued;// options that take a value
  std::size_t minArguments;
  std::size_t maxArguments;
  bool needsContext;
  int (*run)(const Session&, const CommandLine&);
};

// The entries, each defined in the file that runs the command.
extern const Command kCharCommand;     // cliChar.cpp
extern const Command kValidateCommand; // cliString.cpp
extern const Command kCompareCommand;  // cliString.cpp
extern const Command kFindCommand;     // cliString.cpp
extern const Command kNormalizeCommand; // cliNormalize.cpp
extern const Command kCountCommand;    // cliCount.cpp
extern const Command kPadCommand;      // cliEdit.cpp
extern const Command kTrimCommand;     // cliEdit.cpp
extern const Command kSegmentCommand;  // cliSegment.cpp
extern const Command kSearchCommand;   // cliSearch.cpp
extern const Command kNumberCommand;   // cliNumber.cpp
extern const Command kIdentCommand;    // cliIdent.cpp
extern const Command kXmlNameCommand;  // cliIdent.cpp
extern const Command kLangCommand;     // cliLang.cpp
extern const Command kConvertCommand;  // cliConvert.cpp
extern const Command kCharsetsCommand; // cliConvert.cpp
extern const Command kMsgCommand;      // cliMsg.cpp
extern const Command kHelpCommand;     // cliHelp.cpp

// The command list, in the order the help shows it (cliMain.cpp).
[[nodiscard]] std::span<const Command* const> commands();

// The command named name, or null.
[[nodiscard]] const Command* findCommand(std::string_view name);

// The general help: usage, the command list, global options and exit codes.
[[nodiscard]] std::string generalHelp();

// The help of one command: its usage line and help text; the general help for a
// command without a help text of its own (help itself).
[[nodiscard]] std::string commandHelp(const Command& command);

// The reason of a decoding error in the messages' language.
[[nodiscard]] std::string reasonText(const DecodeError& err);

// Decodes a text argument (UTF-8, with the session's escapes). On failure prints
// an error naming the argument and the byte offset and returns false.
[[nodiscard]] bool decodeArgument(const Session& session, std::string_view what, std::string_view bytes, Units& out);

// Creates the context of the session's language with its character data bound.
// On failure prints why, from the NLS core's last error, and returns null.
[[nodiscard]] lxuContext* openContext(const Session& session);

// Prints "lxu: <message>" and a line feed to stderr, message as it is. Allocates
// nothing, so it may report running out of memory; every other error is a
// message of cli/cliMessages.h, printed with printMessage.
void printError(std::string_view message) noexcept;

// Writes text to stdout as it is. The first failed write is remembered with the
// system's reason; from then on output is dropped, and finishOutput reports it.
void printOut(std::string_view text);

// Writes out what stdout holds in its buffer, so that a reader waiting for a
// result line gets it now. False when this or any earlier write failed.
[[nodiscard]] bool flushOut();

// Flushes and closes stdout at the end of the run. True when every write of the
// run succeeded; otherwise prints one error line naming standard output and the
// reason, and returns false.
[[nodiscard]] bool finishOutput() noexcept;

} // namespace lxucli

#endif // LXU_CLI_COMMAND_H
