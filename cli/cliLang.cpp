// cli/cliLang.cpp: the lang command: what the context of the chosen language
// holds, as lxuGetCtx made it, and with --items every item of the language with
// its code, name and value (lxuGetTxtHnd). The language was set up, with its
// character data, before the command runs.
#include <cstdio>
#include <cstdlib>

#include "cli/cliCommand.h"
#include "nls.h"

namespace lxucli {

namespace {

constexpr std::string_view kLangFlags[] = {"--items"};

// The item codes the NLS core may define: nlsLangItemName answers for each.
constexpr std::uint32_t kItemCodes = 256;

// Room for any item value: the core gives at most 102 bytes, so fewer units.
constexpr std::uint32_t kItemUnits = 128;

// True for a character that shows nothing by itself: spaces, separators,
// controls, format characters, unassigned and private-use code points, lone
// surrogates. The items list writes its code point beside it.
[[nodiscard]] bool showsNothing(lxuContext* ctx, const CharAt& c) {
  if (c.loneSurrogate || c.codePoint == 0x20) return true;
  switch (lxu4Property(ctx, c.packed) & 0x3F) {
  case 0:  // Cn
  case 7:  // Zs
  case 8:  // Zl
  case 9:  // Zp
  case 10: // Cc
  case 11: // Cf
  case 12: // Co
    return true;
  default:
    return false;
  }
}

// The value of item: its text in UTF-8, each character that shows nothing named
// after it as (U+XXXX); the group size, a binary byte, as its number.
[[nodiscard]] std::string itemValue(lxuContext* ctx, std::uint32_t item) {
  if (item == NLS_ITEM_GROUP_SIZE) {
    char byte[8] = {};
    if (nlsGetLangInfo(ctx, item, byte, sizeof byte, ctx->environment) == nullptr) return "(none)";
    return std::to_string(static_cast<unsigned char>(byte[0]));
  }
  Units value(kItemUnits);
  value.resize(lxuGetTxtHnd(ctx, value.data(), kItemUnits, item));
  if (value.empty()) return "(none)";
  std::string text;
  appendUtf8(text, value.data(), value.size());
  std::string unseen;
  for (std::size_t i = 0; i < value.size();) {
    const CharAt c = charAt(value, i);
    if (showsNothing(ctx, c)) {
      if (!unseen.empty()) unseen += ' ';
      unseen += formatCodePoint(c.codePoint);
    }
    i += c.units;
  }
  if (!unseen.empty()) text += " (" + unseen + ")";
  return text;
}

// One line per item the core names: code, name, value.
[[nodiscard]] std::string itemLines(lxuContext* ctx) {
  std::string text = "\nitems\n";
  char buf[64];
  for (std::uint32_t item = 0; item < kItemCodes; ++item) {
    const char* name = nlsLangItemName(item);
    if (name == nullptr) continue;
    std::snprintf(buf, sizeof buf, "  %3u  %-18s ", static_cast<unsigned>(item), name);
    text += buf + itemValue(ctx, item) + "\n";
  }
  return text;
}

int runLang(const Session& session, const CommandLine& line) {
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
  if (line.has("--items")) text += itemLines(session.ctx);
  printOut(text);
  return kExitOk;
}

} // namespace

constinit const Command kLangCommand = {
    "lang",
    "lang [--items]",
    "show the language that --lang or the environment selects, and its items",
    "Sets up the language as every command does and prints what the context\n"
    "holds: the language name used, the language id, the character set\n"
    "and whether it is UTF-16, the character data object, and the sort settings.\n"
    "\n"
    "  --items   then every item of the language: its code, its name and its\n"
    "            value (lxuGetTxtHnd), a character that shows nothing (a space,\n"
    "            U+00A0) named beside it as (U+00A0), the group size as a number\n"
    "\n"
    "Exit code 4 when the language is unknown or its data cannot be loaded,\n"
    "with the reason.\n"
    "\n"
    "Example: lxu --lang UNIVERSAL_WORLD.UTF-16 lang --items\n",
    kLangFlags,
    {},
    0,
    0,
    true,
    runLang,
};

} // namespace lxucli
