// cli/cliMain.cpp: the entry point of the lxu tool: global options, the command
// table and its help texts, and the context every command works in.
// A command runs only after its options and argument count have been checked and
// the language has been set up with its character data.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "cli/cliCommand.h"
#include "nls.h"

namespace lxucli {

bool CommandLine::has(std::string_view flag) const {
  for (const std::string& f : flags)
    if (f == flag) return true;
  return false;
}

const std::string* CommandLine::value(std::string_view option) const {
  const std::string* found = nullptr;
  for (const auto& [name, v] : values)
    if (name == option) found = &v;
  return found;
}

void printError(std::string_view message) {
  std::string line = "lxu: ";
  line.append(message);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void printOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

bool decodeArgument(const Session& session, std::string_view what, std::string_view bytes, Units& out) {
  DecodeError err;
  if (decodeText(bytes, session.escapes, out, err)) return true;
  printError(std::string(err.inEscape ? "bad escape in " : "invalid UTF-8 in ") + std::string(what) + " at byte " +
             std::to_string(err.byteOffset) + ": " + err.reason);
  return false;
}

namespace {

constexpr const char* kVersion = "lxu " LXU_VERSION_TEXT;

constexpr const char* kGeneralHelp =
    "Usage: lxu [--lang NAME] [--escapes] COMMAND [OPTIONS] ARGUMENTS\n"
    "\n"
    "Runs the character and string services of lxu on UTF-8 text. Text is\n"
    "converted to UTF-16, handed to the library, and results are printed in UTF-8.\n"
    "\n"
    "Commands:\n"
    "%s"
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
    "  0  done (validate: every line valid; find: found; compare: equal)\n"
    "  1  validate: some line invalid; find: not found; compare: the strings differ\n"
    "  2  usage error: unknown command or option, a bad option value or CHAR,\n"
    "     wrong number of arguments\n"
    "  3  invalid input: invalid UTF-8, a bad escape, an unreadable file\n"
    "  4  the language could not be set up or has no character data\n";

int runHelpCommand(const Session&, const CommandLine&);

const std::vector<Command>& commandTable() {
  static const std::vector<Command> table = {
      {"char", "char TEXT", "properties, classes, mappings and decompositions of each character",
       "Prints, for each character of TEXT: its code point and UTF-16 units, general\n"
       "category, display-width class, the character classes it belongs to (with\n"
       "their class numbers), its upper, lower and title case mappings and its base\n"
       "letter, its canonical and compatibility decompositions, its canonical\n"
       "combining class and its numeric value.\n"
       "\n"
       "Classes: 0 letter, 1 letter-not-modifier, 2 lowercase, 3 uppercase,\n"
       "4 titlecase, 5 letter-or-number, 6 decimal-digit, 7 hex-digit,\n"
       "8 control (control, format, line and paragraph separators), 9 punctuation,\n"
       "10 space, 11 separator, 12 mark-digit-letter, 13 number-letter-punctuation,\n"
       "14 graphic (assigned, not control, format, surrogate or private use),\n"
       "15 xml-char, 16 xml-letter, 17 xml-space, 18 xml-digit, 19 xml-combining,\n"
       "20 xml-extender, 21 xml-namechar, 22 xml-namestart, 23 xml-pubid.\n"
       "'compatibility-char' is added when the character has a compatibility\n"
       "decomposition and no canonical one.\n"
       "\n"
       "A lone surrogate (given with --escapes, as \\uD800) is shown as one unit.\n"
       "\n"
       "Example: lxu char 'Ǆ'\n",
       {}, {}, 1, 1, runChar},
      {"validate", "validate [FILE|-]", "check that each line is valid UTF-16 after conversion",
       "Reads FILE (or standard input, also for '-') and checks each line, without its\n"
       "line feed, as a UTF-16 string: it is invalid when it is empty, starts with a\n"
       "combining mark, or holds an unpaired surrogate or U+FFFE or U+FFFF. A zero\n"
       "unit (\\u0000 with --escapes) ends the string there. Prints one line per input\n"
       "line: its number and 'valid (N units)' or 'invalid at unit U, character C'\n"
       "with the unit and the reason.\n"
       "\n"
       "Invalid UTF-8 in the input stops the command with exit code 3 and names the\n"
       "line and the byte. With --escapes, \\uD800 and the like put lone surrogates\n"
       "into a line.\n"
       "\n"
       "Exit code 0 when every line is valid, 1 when some line is invalid.\n"
       "\n"
       "Example: printf 'abc\\n\\\\uD800x\\n' | lxu --escapes validate\n",
       {}, {}, 0, 1, runValidate},
      {"compare", "compare [--nocase] [--count N] A B", "binary comparison of two strings",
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
       {"--nocase"}, {"--count"}, 2, 2, runCompare},
      {"find", "find [--nocase] [--backward] [--nth N] CHAR TEXT", "find one character in a string",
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
       {"--nocase", "--backward"}, {"--nth"}, 2, 2, runFind},
      {"lang", "lang", "show the language that --lang or the environment selects",
       "Sets up the language as every command does and prints what the context\n"
       "holds: the language name used, the language id, the character set\n"
       "and whether it is UTF-16, the character data object, and the sort settings.\n"
       "\n"
       "Exit code 4 when the language is unknown or its character data cannot be\n"
       "loaded, with the reason.\n"
       "\n"
       "Example: lxu --lang UNIVERSAL_WORLD.UTF-16 lang\n",
       {}, {}, 0, 0, runLang},
      {"help", "help [COMMAND]", "general help, or the help of one command", "", {}, {}, 0, 1, runHelpCommand},
  };
  return table;
}

[[nodiscard]] const Command* findCommand(std::string_view name) {
  for (const Command& c : commandTable())
    if (name == c.name) return &c;
  return nullptr;
}

void printGeneralHelp(std::FILE* to) {
  std::string list;
  for (const Command& c : commandTable()) {
    std::string entry = "  ";
    entry += c.name;
    entry.resize(12, ' ');
    entry += c.summary;
    entry += '\n';
    list += entry;
  }
  std::fprintf(to, kGeneralHelp, list.c_str());
}

void printCommandHelp(const Command& c) {
  std::string text = "Usage: lxu [--lang NAME] [--escapes] ";
  text += c.synopsis;
  text += "\n\n";
  text += c.help;
  printOut(text);
}

int runHelpCommand(const Session&, const CommandLine& line) {
  if (line.arguments.empty()) {
    printGeneralHelp(stdout);
    return kExitOk;
  }
  const Command* c = findCommand(line.arguments[0]);
  if (c == nullptr) {
    printError("unknown command '" + line.arguments[0] + "'; 'lxu --help' lists the commands");
    return kExitUsage;
  }
  if (c->help[0] == '\0') {
    printGeneralHelp(stdout);
  } else {
    printCommandHelp(*c);
  }
  return kExitOk;
}

[[nodiscard]] bool contains(const std::vector<std::string>& list, std::string_view s) {
  for (const std::string& item : list)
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
        printError("option " + name + " needs a value");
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
      printError("unknown option '" + arg + "'" +
                 (command != nullptr ? "; 'lxu help " + std::string(command->name) + "' lists its options"
                                     : std::string("; 'lxu --help' lists the options")));
      return false;
    }
  }
  line.arguments.clear();
  if (!positional.empty()) line.arguments.assign(positional.begin() + 1, positional.end());
  return true;
}

// After lxuGetCtx failed: true when the NLS core can build the language on its
// own, so that what failed is loading the character data object.
[[nodiscard]] bool languageBuildsWithoutCharacterData(const char* spec) {
  std::uint32_t status = 0;
  void* global = nlsInitGlobal(nullptr, 1, &status);
  if (global == nullptr) return false;
  alignas(std::max_align_t) unsigned char envBlock[NLS_ENV_BYTES];
  alignas(std::max_align_t) unsigned char handleBlock[NLS_LANG_HANDLE_BYTES];
  nlsEnv* env = ::new (envBlock) nlsEnv;
  if (nlsInitEnv(env, global, nullptr, 0) == 0) return false;
  nlsLangHandle* handle = ::new (handleBlock) nlsLangHandle;
  const bool built = (spec != nullptr ? nlsLangFromName(spec, 0, handle, 0, env)
                                      : nlsLangFromEnvironment(handle, 0, env)) != nullptr;
  (void)nlsTermEnv(env);
  return built;
}

// Creates the context of the session's language and checks that its character
// data object is bound. On failure prints why and returns null.
[[nodiscard]] lxuContext* openContext(const Session& session) {
  const char* spec = session.languageSpec.empty() ? nullptr : session.languageSpec.c_str();
  std::string which;
  if (spec != nullptr) {
    which = "the language \"" + session.languageSpec + "\"";
  } else {
    const char* fromEnv = std::getenv(NLS_LANGUAGE_VARIABLE);
    which = (fromEnv != nullptr && fromEnv[0] != '\0')
                ? "the language \"" + std::string(fromEnv) + "\" (from " NLS_LANGUAGE_VARIABLE ")"
                : std::string("the default language");
  }
  lxuContext* ctx = lxuGetCtx(nullptr, nullptr, spec);
  if (ctx == nullptr) {
    const char* last = nlsLastError();
    const std::string reason = last != nullptr && last[0] != '\0' ? last : "the NLS core gave no reason";
    if (languageBuildsWithoutCharacterData(spec)) {
      printError(which + " has no character data: " + reason);
    } else {
      printError("cannot set up " + which + ": " + reason);
    }
    return nullptr;
  }
  const nlsEnv* env = ctx->environment;
  const std::uint32_t index = ctx->unicodeIndex;
  const bool bound = env != nullptr && env->objectDirectory != nullptr && index != 0 &&
                     index < env->objectDirectory->objectCount &&
                     env->objectDirectory->objectTable[index] != nullptr;
  if (!bound) {
    printError(which + " has no character data: the context names object index " + std::to_string(index) +
               ", which is not loaded");
    (void)lxuFreCtx(nullptr, ctx);
    return nullptr;
  }
  return ctx;
}

} // namespace

const std::vector<Command>& commands() { return commandTable(); }

int runLang(const Session& session, const CommandLine&) {
  const lxuContext* ctx = session.ctx;
  char buf[512];
  std::string text;
  const char* fromEnv = std::getenv(NLS_LANGUAGE_VARIABLE);
  if (!session.languageSpec.empty()) {
    text += "language        " + session.languageSpec + " (from --lang)\n";
  } else if (fromEnv != nullptr && fromEnv[0] != '\0') {
    text += "language        " + std::string(fromEnv) + " (from " NLS_LANGUAGE_VARIABLE ")\n";
  } else {
    text += "language        the default (" NLS_LANGUAGE_VARIABLE " is not set)\n";
  }
  std::snprintf(buf, sizeof buf, "language id     %u\n", static_cast<unsigned>(ctx->languageId));
  text += buf;
  const bool utf16 = (ctx->handleFlags & NLS_HANDLE_UTF16) != 0;
  std::snprintf(buf, sizeof buf, "character set   id %u, object index %u%s\n", static_cast<unsigned>(ctx->charsetId),
                static_cast<unsigned>(ctx->charsetIndex), utf16 ? ", UTF-16" : "");
  text += buf;
  std::snprintf(buf, sizeof buf, "character data  object index %u, loaded%s\n", static_cast<unsigned>(ctx->unicodeIndex),
                ctx->unicodeIndex == ctx->charsetIndex ? " (the language's own character set)" : "");
  text += buf;
  if (ctx->collationIndex == 0) {
    std::snprintf(buf, sizeof buf, "sort            binary, sort flags 0x%08X\n", static_cast<unsigned>(ctx->sortFlags));
  } else {
    std::snprintf(buf, sizeof buf, "sort            linguistic sort object index %u, sort flags 0x%08X\n",
                  static_cast<unsigned>(ctx->collationIndex), static_cast<unsigned>(ctx->sortFlags));
  }
  text += buf;
  printOut(text);
  return kExitOk;
}

} // namespace lxucli

int main(int argc, char** argv) {
  using namespace lxucli;
  GlobalOptions global;
  CommandLine line;
  if (!parseArguments(argc, argv, global, line)) return kExitUsage;

  if (global.version) {
    printOut(std::string(kVersion) + "\n");
    return kExitOk;
  }
  if (line.command.empty()) {
    if (global.help) {
      printGeneralHelp(stdout);
      return kExitOk;
    }
    printGeneralHelp(stderr);
    return kExitUsage;
  }
  const Command* command = findCommand(line.command);
  if (command == nullptr) {
    printError("unknown command '" + line.command + "'; 'lxu --help' lists the commands");
    return kExitUsage;
  }
  Session session;
  if (global.help) {
    CommandLine helpLine;
    helpLine.arguments.push_back(command->name);
    return runHelpCommand(session, helpLine);
  }
  if (line.arguments.size() < command->minArguments || line.arguments.size() > command->maxArguments) {
    printError(std::string(line.arguments.size() < command->minArguments ? "too few" : "too many") +
               " arguments; usage: lxu " + command->synopsis);
    return kExitUsage;
  }
  if (command->run == runHelpCommand) return runHelpCommand(session, line);

  session.escapes = global.escapes;
  session.languageSpec = global.lang;
  if (global.haveLang && global.lang.empty()) {
    printError("--lang needs a language, as in --lang AMERICAN_AMERICA.US7ASCII");
    return kExitUsage;
  }
  session.ctx = openContext(session);
  if (session.ctx == nullptr) return kExitNoLanguage;
  const int code = command->run(session, line);
  (void)lxuFreCtx(nullptr, session.ctx);
  return code;
}
