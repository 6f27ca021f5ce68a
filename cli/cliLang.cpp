// cli/cliLang.cpp: the lang command: what the context of the chosen language
// holds, as lxuGetCtx made it. It reads the context's fields and nothing else;
// the language was set up, with its character data, before the command runs.
#include <cstdio>
#include <cstdlib>

#include "cli/cliCommand.h"
#include "nls.h"

namespace lxucli {

namespace {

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

} // namespace

constinit const Command kLangCommand = {
    "lang",
    "lang",
    "show the language that --lang or the environment selects",
    "Sets up the language as every command does and prints what the context\n"
    "holds: the language name used, the language id, the character set\n"
    "and whether it is UTF-16, the character data object, and the sort settings.\n"
    "\n"
    "Exit code 4 when the language is unknown or its data cannot be loaded,\n"
    "with the reason.\n"
    "\n"
    "Example: lxu --lang UNIVERSAL_WORLD.UTF-16 lang\n",
    {},
    {},
    0,
    0,
    true,
    runLang,
};

} // namespace lxucli
