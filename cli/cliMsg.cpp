// cli/cliMsg.cpp: the msg command and its entry: the texts of messages of any
// product and facility in the session's language with the outcome of each
// retrieval (lxumsicmt, lxumsgbcmt, through a cache of the handle's blocks), and
// with --check the check the NLS core runs on a message file when it opens one
// (nlsMsgCheckFile). A text is printed on one line: its line feeds, tabs,
// backslashes, other controls and lone surrogates as escapes.
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "cli/cliCommand.h"
#include "cli/cliInput.h"
#include "layout/messageFile.h"
#include "nls.h"

namespace lxucli {

namespace {

constexpr std::string_view kMsgFlags[] = {"--second", "--check"};
constexpr std::string_view kMsgValued[] = {"--dir"};

// Room for any text of a message file: at most 498 bytes, hence at most 498
// units, and the zero unit.
constexpr std::uint32_t kTextUnits = 512;

// The most bytes of a file --check reads: one more than a message file can have,
// so that a longer file is refused by the check for its size.
constexpr std::size_t kMostFileBytes = std::size_t{layout::message::kMaxBlocks} * layout::message::kBlockBytes + 1;

// The longest directory lxumsicmt passes on whole (it converts at most 255 bytes).
constexpr std::size_t kMostDirBytes = 255;

// The words of a retrieval's status.
[[nodiscard]] std::string_view statusName(std::uint32_t status) {
  switch (status) {
  case LXU_MSG_FOUND: return "primary";
  case LXU_MSG_FALLBACK: return "fallback";
  default: return "not found";
  }
}

// Appends the units of text up to its zero unit (kTextUnits at most) to out in
// UTF-8, on one line: a line feed as \n, a tab as \t, a backslash as \\, any other
// control character and a lone surrogate as \uXXXX.
void appendShown(std::string& out, const lxuCodeUnit* text) {
  Units units;
  for (std::uint32_t i = 0; i < kTextUnits && text[i] != 0; ++i) units.push_back(text[i]);
  for (std::size_t i = 0; i < units.size();) {
    const CharAt c = charAt(units, i);
    i += c.units;
    if (c.codePoint == '\n') {
      out += "\\n";
    } else if (c.codePoint == '\t') {
      out += "\\t";
    } else if (c.codePoint == '\\') {
      out += "\\\\";
    } else if (c.loneSurrogate || c.codePoint < 0x20 || (c.codePoint >= 0x7F && c.codePoint <= 0x9F)) {
      out += "\\u" + formatUnit(static_cast<std::uint16_t>(c.codePoint));
    } else {
      appendUtf8(out, c.codePoint);
    }
  }
}

// The message handle of one run of the command, with the context, the names and
// the cache it refers to; its files are closed before any of them goes.
struct Lookup {
  lxuContext* ctx = nullptr;
  Units product;
  Units facility;
  Units directory;
  std::vector<std::uint64_t> cache; // pointer-aligned memory for nlsMsgCacheAttach
  lxuMsgHandle handle{};
  bool open = false;

  Lookup() = default;
  Lookup(const Lookup&) = delete;
  Lookup& operator=(const Lookup&) = delete;
  ~Lookup() {
    if (open) (void)nlsMsgClose(reinterpret_cast<nlsMsgHandle*>(&handle));
    if (ctx != nullptr) (void)lxuFreCtx(nullptr, ctx);
  }
};

int runCheck(const Session&, const CommandLine& line) {
  if (line.has("--second") || line.value("--dir") != nullptr) {
    printMessage(Msg::kMsgCheckAlone, {line.has("--second") ? "--second" : "--dir"});
    return kExitUsage;
  }
  bool allWell = true;
  std::vector<unsigned char> bytes;
  for (const std::string& name : line.arguments) {
    const InputFile in = openInput(name);
    if (in == nullptr) {
      printReadError(name, errno);
      allWell = false;
      continue;
    }
    bytes.clear();
    unsigned char chunk[65536];
    bool failed = false;
    while (bytes.size() < kMostFileBytes) {
      errno = 0;
      const std::size_t got = std::fread(chunk, 1, std::min(sizeof chunk, kMostFileBytes - bytes.size()), in.get());
      bytes.insert(bytes.end(), chunk, chunk + got);
      if (got == 0 || std::ferror(in.get()) != 0) {
        failed = std::ferror(in.get()) != 0;
        break;
      }
    }
    if (failed) {
      printReadError(name, errno != 0 ? errno : EIO);
      allWell = false;
      continue;
    }
    char reason[256] = {};
    const unsigned char none = 0;
    const bool well = nlsMsgCheckFile(bytes.empty() ? &none : bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                      reason, sizeof reason) != 0;
    printOut(name + ": " + (well ? std::string("ok") : std::string(reason)) + "\n");
    allWell = allWell && well;
  }
  return allWell ? kExitOk : kExitBadInput;
}

int runLookup(const Session& session, const CommandLine& line) {
  if (line.arguments.size() < 3) {
    printMessage(Msg::kTooFewArguments, {kMsgCommand.synopsis});
    return kExitUsage;
  }
  std::vector<std::int32_t> numbers;
  for (std::size_t i = 2; i < line.arguments.size(); ++i) {
    std::int32_t n = 0;
    if (!parseInt32(line.arguments[i], n)) {
      printMessage(Msg::kBadMessageNumber, {line.arguments[i]});
      return kExitUsage;
    }
    numbers.push_back(n);
  }
  Lookup lookup;
  if (const std::string* dir = line.value("--dir"); dir != nullptr) {
    const bool ascii = std::all_of(dir->begin(), dir->end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    if (dir->empty() || dir->size() > kMostDirBytes || !ascii) {
      printMessage(Msg::kBadMessageDir, {*dir});
      return kExitUsage;
    }
    lookup.directory.assign(dir->begin(), dir->end());
    lookup.directory.push_back(0);
  }
  if (!decodeArgument(session, "PRODUCT", line.arguments[0], lookup.product)) return kExitBadInput;
  if (!decodeArgument(session, "FACILITY", line.arguments[1], lookup.facility)) return kExitBadInput;
  lookup.product.push_back(0);
  lookup.facility.push_back(0);
  lookup.ctx = openContext(session);
  if (lookup.ctx == nullptr) return kExitNoLanguage;

  std::uint32_t textCacheBytes = 0;
  std::uint32_t secondCacheBytes = 0;
  (void)lxumsicmt(&lookup.handle, lookup.directory.empty() ? nullptr : lookup.directory.data(),
                  lookup.product.data(), lookup.facility.data(), lookup.ctx, &textCacheBytes, &secondCacheBytes,
                  nullptr, 0, nullptr);
  lookup.open = true;
  // A cache for every block the files have, so that a block is read once however
  // many of its messages are asked for; without one (no files, or refused) every
  // retrieval reads its block.
  if (const std::uint64_t cacheBytes = std::uint64_t{textCacheBytes} + secondCacheBytes;
      cacheBytes > 0 && cacheBytes <= 0xFFFFFFFF) {
    lookup.cache.assign(static_cast<std::size_t>((cacheBytes + 7) / 8), 0);
    (void)nlsMsgCacheAttach(reinterpret_cast<nlsMsgHandle*>(&lookup.handle), lookup.cache.data(),
                            static_cast<std::uint32_t>(cacheBytes),
                            NLS_MSG_CACHE_TEXT_BLOCKS | NLS_MSG_CACHE_SECOND_BLOCKS);
  }

  const bool second = line.has("--second");
  bool allFound = true;
  std::string out;
  for (const std::int32_t n : numbers) {
    lxuCodeUnit text[kTextUnits] = {};
    lxuCodeUnit secondText[kTextUnits] = {};
    std::uint16_t secondAttribute = 0;
    std::uint32_t status = LXU_MSG_NOT_FOUND;
    (void)lxumsgbcmt(&lookup.handle, n, text, sizeof text, &secondAttribute, second ? secondText : nullptr,
                     sizeof secondText, nullptr, &status);
    allFound = allFound && (status == LXU_MSG_FOUND || status == LXU_MSG_FALLBACK);
    out = std::to_string(n) + "\t" + std::string(statusName(status)) + "\t";
    appendShown(out, text);
    out += '\n';
    if (second && secondText[0] != 0) {
      out += '\t';
      appendShown(out, secondText);
      out += '\n';
    }
    printOut(out);
  }
  return allFound ? kExitOk : kExitNegative;
}

int runMsg(const Session& session, const CommandLine& line) {
  return line.has("--check") ? runCheck(session, line) : runLookup(session, line);
}

} // namespace

constinit const Command kMsgCommand = {
    "msg",
    "msg [--second] [--dir DIR] PRODUCT FACILITY N... | msg --check FILE...",
    "print messages of a product in the chosen language, or check message files",
    "Prints, one line per message number N, the number, the outcome and the\n"
    "text of the message of PRODUCT and FACILITY in the language of --lang\n"
    "(lxumsgbcmt), separated by tabs:\n"
    "\n"
    "  primary     the text is from the language's own message file (or from\n"
    "              the one it reaches through a substitute, or from the base\n"
    "              language's when the language has no file)\n"
    "  fallback    the language's file lacks the message; the text is from the\n"
    "              base language's file \"us\"\n"
    "  not found   neither file has it (or there is no file): the text is the\n"
    "              one the library composes, naming product, facility and number\n"
    "\n"
    "A text stays on one line: a line feed is shown as \\n, a tab as \\t, a\n"
    "backslash as \\\\, another control character or a lone surrogate as \\uXXXX.\n"
    "Placeholders %1 .. %9 are shown as they are.\n"
    "\n"
    "  --second    below each message, indented by a tab, its secondary text\n"
    "              (cause and action), when it has one\n"
    "  --dir DIR   read the message files from the directory DIR (an ASCII\n"
    "              path of at most 255 characters) in place of those the NLS\n"
    "              core embeds or NLSCORE_MESSAGE_DIR names\n"
    "\n"
    "N is a whole number; put -- before a negative one. Numbers outside 0 to\n"
    "65535 are not found.\n"
    "\n"
    "With --check, checks each FILE ('-': standard input) as the NLS core does\n"
    "when it opens a message file, and prints 'FILE: ok' or 'FILE: ' and why\n"
    "the file is refused.\n"
    "\n"
    "Exit code 0 when every message was found (or every file is well-formed),\n"
    "1 when some message was not found, 3 when some file is refused or cannot\n"
    "be read.\n"
    "\n"
    "Examples: lxu msg --lang GERMAN --second lxu cli 101 901\n"
    "          lxu msg --check lxu-cli-de.nlm\n",
    kMsgFlags,
    kMsgValued,
    1,
    static_cast<std::size_t>(-1),
    false,
    runMsg,
};

} // namespace lxucli
