// cli/cliMain.cpp: the entry point of the lxu tool: the list of command entries,
// the global options and the dispatch to a command.
// A command runs only after its options and argument count have been checked and,
// when it needs one, the context of the language has been set up; nothing a
// command throws escapes main, and stdout is checked before the exit code is given.
// Errors are given in the language of --lang from the first one on, even one found
// while the command line is read.
#include <cstdio>
#include <exception>
#include <new>

#include "cli/cliCommand.h"

namespace lxucli {

namespace {

constexpr const char* kVersion = "lxu " LXU_VERSION_TEXT;

// The commands, in the order the help lists them. Each entry lives in the file
// that runs the command.
constexpr const Command* kCommands[] = {
    &kCharCommand, &kValidateCommand, &kCompareCommand, &kFindCommand, &kSearchCommand, &kNormalizeCommand,
    &kCountCommand, &kPadCommand, &kTrimCommand, &kSegmentCommand, &kNumberCommand, &kIdentCommand,
    &kXmlNameCommand, &kLangCommand, &kConvertCommand, &kCharsetsCommand, &kMsgCommand, &kHelpCommand,
};

[[nodiscard]] bool contains(std::span<const std::string_view> list, std::string_view s) {
  for (const std::string_view item : list)
    if (item == s) return true;
  return false;
}

// The global options the tool reads itself.
struct GlobalOptions {
  bool help = false;
  bool version = false;
  bool escapes = false;
  bool haveLang = false;
  std::string lang;
};

// Splits argv into global options and the command line. Options may come before
// or after the command; "--" makes every later argument positional. Returns
// false (after printing the problem) on a usage error.
[[nodiscard]] bool parseArguments(int argc, char** argv, GlobalOptions& global, CommandLine& line) {
  // The command is the first positional argument. Before it only global options
  // can stand, and of those only --lang takes a separate value.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      if (i + 1 < argc) line.command = argv[i + 1];
      break;
    }
    if (arg.size() >= 2 && arg[0] == '-') {
      if (arg == "--lang") ++i;
      continue;
    }
    line.command = arg;
    break;
  }
  const Command* command = line.command.empty() ? nullptr : findCommand(line.command);

  std::vector<std::string> positional;
  bool onlyPositional = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (onlyPositional || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyPositional = true;
      continue;
    }
    std::string name = arg;
    std::string value;
    bool hasValue = false;
    if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    const bool takesValue = name == "--lang" || (command != nullptr && contains(command->valued, name));
    if (takesValue && !hasValue) {
      if (i + 1 >= argc) {
        printMessage(Msg::kOptionNeedsValue, {name});
        return false;
      }
      value = argv[++i];
      hasValue = true;
    }
    if (name == "--help" || name == "-h") {
      global.help = true;
    } else if (name == "--version") {
      global.version = true;
    } else if (name == "--escapes" || name == "-e") {
      global.escapes = true;
    } else if (name == "--lang") {
      global.haveLang = true;
      global.lang = value;
    } else if (command != nullptr && contains(command->flags, name) && !hasValue) {
      line.flags.push_back(name);
    } else if (command != nullptr && contains(command->valued, name)) {
      line.values.emplace_back(name, value);
    } else {
      if (command != nullptr) {
        printMessage(Msg::kUnknownCommandOption, {arg, command->name});
      } else {
        printMessage(Msg::kUnknownOption, {arg});
      }
      return false;
    }
  }
  line.arguments.clear();
  if (!positional.empty()) line.arguments.assign(positional.begin() + 1, positional.end());
  return true;
}

// Releases the session's context when the run ends, also when a command throws.
struct ContextRelease {
  Session& session;
  ~ContextRelease() {
    if (session.ctx != nullptr) (void)lxuFreCtx(nullptr, session.ctx);
  }
};

// The value of the last --lang before "--", for the messages of errors found
// while the command line is read; empty when there is none.
[[nodiscard]] std::string_view languageOption(int argc, char** argv) {
  std::string_view language;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--lang" && i + 1 < argc) language = argv[++i];
    if (arg.starts_with("--lang=")) language = arg.substr(7);
  }
  return language;
}

// Parses the command line and runs the command; returns its exit code.
[[nodiscard]] int runTool(int argc, char** argv) {
  setMessageLanguage(languageOption(argc, argv));
  GlobalOptions global;
  CommandLine line;
  if (!parseArguments(argc, argv, global, line)) return kExitUsage;

  if (global.version) {
    printOut(std::string(kVersion) + "\n");
    return kExitOk;
  }
  if (line.command.empty()) {
    if (global.help) {
      printOut(generalHelp());
      return kExitOk;
    }
    const std::string help = generalHelp();
    std::fwrite(help.data(), 1, help.size(), stderr);
    return kExitUsage;
  }
  const Command* command = findCommand(line.command);
  if (command == nullptr) {
    printMessage(Msg::kUnknownCommand, {line.command});
    return kExitUsage;
  }
  if (global.help) {
    printOut(commandHelp(*command));
    return kExitOk;
  }
  if (line.arguments.size() < command->minArguments || line.arguments.size() > command->maxArguments) {
    printMessage(line.arguments.size() < command->minArguments ? Msg::kTooFewArguments : Msg::kTooManyArguments,
                 {command->synopsis});
    return kExitUsage;
  }

  Session session;
  session.escapes = global.escapes;
  session.languageSpec = global.lang;
  if (command->needsContext) {
    if (global.haveLang && global.lang.empty()) {
      printMessage(Msg::kEmptyLanguage);
      return kExitUsage;
    }
    session.ctx = openContext(session);
    if (session.ctx == nullptr) return kExitNoLanguage;
  }
  const ContextRelease release{session};
  return command->run(session, line);
}

} // namespace

std::span<const Command* const> commands() { return kCommands; }

const Command* findCommand(std::string_view name) {
  for (const Command* c : kCommands)
    if (name == c->name) return c;
  return nullptr;
}

} // namespace lxucli

int main(int argc, char** argv) {
  using namespace lxucli;
  int code = kExitInternal;
  try {
    code = runTool(argc, argv);
  } catch (const std::bad_alloc&) {
    printError("out of memory");
    code = kExitInternal;
  } catch (const std::exception& e) {
    printMessage(Msg::kInternalErrorWhy, {e.what()});
    code = kExitInternal;
  } catch (...) {
    printMessage(Msg::kInternalError);
    code = kExitInternal;
  }
  const bool written = finishOutput();
  closeMessages();
  return written ? code : kExitWriteError;
}
