// cli/cliConvert.cpp: the convert command, which streams text from one character
// set to another in bounded memory (cli/cliConvert.h), and the charsets command,
// which lists the character sets of the NLS core. Neither needs a language: both
// set up an NLS environment of their own and load the character-set objects they
// name into it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "cli/cliCommand.h"
#include "cli/cliConvert.h"
#include "cli/cliInput.h"
#include "nls.h"

namespace lxucli {

namespace {

namespace cv = lxucli::convert;

// runConvert reads --substitute only to reject it together with --strict; alone it selects what
// happens anyway.
constexpr std::string_view kConvertFlags[] = {"--substitute", "--strict"};
constexpr std::string_view kConvertValued[] = {"--from", "--to"};

// An NLS environment of the tool's own, for loading character-set objects.
class Environment {
public:
  // False, after printing why, when the NLS core cannot be set up.
  [[nodiscard]] bool open() {
    // Stays 0 when there is no global area, since nlsInitGlobal is then not called; the message
    // prints it either way.
    std::uint32_t status = 0;
    void* global = nlsGetGlobalArea(0, 0) != nullptr ? nlsInitGlobal(nullptr, 1, &status) : nullptr;
    if (global == nullptr) {
      printMessage(Msg::kNlsCoreSetUp, {std::to_string(status)});
      return false;
    }
    // The environment is constructed inside block_, so it needs no allocation of its own. From
    // here on env_ is not null, which tells the destructor that there is something to terminate.
    env_ = ::new (block_) nlsEnv;
    (void)nlsInitEnv(env_, global, nullptr, 0);
    return true;
  }
  ~Environment() {
    // env_ is still null when open failed or was never called.
    if (env_ != nullptr) (void)nlsTermEnv(env_);
  }

  // The object-index bound of the catalogue: indexes below it may name objects.
  [[nodiscard]] std::uint32_t objectCount() const noexcept {
    // Reads env_ without a test, so open must have returned true. Without an object directory the
    // count is 0, and the loops that start at index 1 do not run.
    return env_->objectDirectory != nullptr ? env_->objectDirectory->objectCount : 0;
  }

  // Loads the character-set object at index; null, with reason set, on failure.
  [[nodiscard]] const unsigned char* load(std::uint32_t index, std::string& reason) {
    if (nlsLoadObject(index, NLS_KIND_CHARSET, env_) == 0) {
      // The NLS core may have no error text, and a std::string must not be built from a null
      // pointer.
      reason = nlsLastError() != nullptr ? nlsLastError() : "the NLS core gave no reason";
      return nullptr;
    }
    // The pointer comes from this environment's own table, so use it only while the Environment
    // exists.
    return env_->objectDirectory->objectTable[index];
  }

private:
  // env_ points into this member, so an Environment has to stay where it was opened and must not
  // be copied.
  alignas(nlsEnv) unsigned char block_[sizeof(nlsEnv)] = {};
  nlsEnv* env_ = nullptr;
};

// The object index of the set named name (case-insensitive), 0 when none is.
[[nodiscard]] std::uint32_t findCharset(const Environment& env, std::string_view name) {
  // Starts at 1 because 0 is the answer for "not found".
  for (std::uint32_t index = 1; index < env.objectCount(); ++index) {
    const char* setName = nlsCharsetName(index, nullptr);
    // Indexes without a set give a null name and are skipped. Comparing the lengths first also
    // keeps setName[i] within the name in the loop below.
    if (setName == nullptr || std::strlen(setName) != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      // Folds only a to z, independent of the C locale, so "utf-8" finds "UTF-8".
      const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
      same = upper(setName[i]) == upper(name[i]);
    }
    if (same) return index;
  }
  return 0;
}

[[nodiscard]] std::string_view familyName(cv::Family family) {
  switch (family) {
  case cv::Family::SingleByte: return "single-byte";
  case cv::Family::MultiByte: return "multi-byte";
  case cv::Family::ShiftSensitive: return "shift-sensitive";
  case cv::Family::Unicode: return "Unicode";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

// A set that cannot be loaded does not end the listing: it keeps its row, the reason goes to
// stderr, and the exit code becomes 4 after all the others are shown.
int runCharsets(const Session&, const CommandLine&) {
  Environment env;
  if (!env.open()) return kExitNoLanguage;
  // The heading is spaced by hand to match the row formats below: 5 and 5 columns for the numbers,
  // 12 for the name and 16 for the kind. Change them together.
  std::string text = "index    id  name         kind             width\n";
  int code = kExitOk;
  char buf[256];
  for (std::uint32_t index = 1; index < env.objectCount(); ++index) {
    std::uint16_t id = 0;
    const char* name = nlsCharsetName(index, &id);
    if (name == nullptr) continue;
    std::string reason;
    const unsigned char* set = env.load(index, reason);
    if (set == nullptr) {
      std::snprintf(buf, sizeof buf, "%5u %5u  %-12s (cannot be loaded)\n", static_cast<unsigned>(index),
                    static_cast<unsigned>(id), name);
      text += buf;
      printMessage(Msg::kCharsetNotLoaded, {name, reason});
      code = kExitNoLanguage;
      continue;
    }
    std::snprintf(buf, sizeof buf, "%5u %5u  %-12s %-16.*s %u\n", static_cast<unsigned>(index),
                  static_cast<unsigned>(id), name, static_cast<int>(familyName(cv::familyOf(set)).size()),
                  familyName(cv::familyOf(set)).data(),
                  static_cast<unsigned>(layout::chardata::load(set, layout::chardata::kMaxCharWidth)));
    text += buf;
  }
  printOut(text);
  return code;
}

// The bytes 0x81 and 0x20 give "0x81 0x20". One item takes at most 6 characters with its blank and
// the ending zero, so buf holds it.
[[nodiscard]] std::string hexBytes(const unsigned char* bytes, std::uint32_t count) {
  std::string text;
  char buf[8];
  for (std::uint32_t i = 0; i < count; ++i) {
    std::snprintf(buf, sizeof buf, "%s0x%02X", i == 0 ? "" : " ", static_cast<unsigned>(bytes[i]));
    text += buf;
  }
  return text;
}

// Options, sets and input file are all checked before the first byte is written, so these failures
// leave standard output empty.
int runConvert(const Session&, const CommandLine& line) {
  if (line.has("--strict") && line.has("--substitute")) {
    printMessage(Msg::kConvertStrictSubstitute, {kConvertCommand.synopsis});
    return kExitUsage;
  }
  const bool strict = line.has("--strict");
  // Declared before the converter and therefore destroyed after it, so the loaded set objects last
  // as long as the converter does.
  Environment env;
  if (!env.open()) return kExitNoLanguage;
  const std::string* fromName = line.value("--from");
  const std::string* toName = line.value("--to");
  const std::string from = fromName != nullptr ? *fromName : std::string("UTF-8");
  const std::string to = toName != nullptr ? *toName : std::string("UTF-8");
  const std::uint32_t fromIndex = findCharset(env, from);
  const std::uint32_t toIndex = findCharset(env, to);
  // When both names are unknown, only the one for --from is reported.
  if (fromIndex == 0 || toIndex == 0) {
    printMessage(Msg::kUnknownCharset, {fromIndex == 0 ? from : to, fromIndex == 0 ? "--from" : "--to"});
    return kExitUsage;
  }
  // Messages name the sets as the catalogue spells them.
  const std::string fromSetName = nlsCharsetName(fromIndex, nullptr);
  const std::string toSetName = nlsCharsetName(toIndex, nullptr);
  std::string reason;
  const unsigned char* fromSet = env.load(fromIndex, reason);
  // The second load is skipped when the first fails, so reason still describes the set that the
  // message names.
  const unsigned char* toSet = fromSet != nullptr ? env.load(toIndex, reason) : nullptr;
  if (fromSet == nullptr || toSet == nullptr) {
    printMessage(Msg::kCharsetNotLoaded, {fromSet == nullptr ? fromSetName : toSetName, reason});
    return kExitNoLanguage;
  }

  const std::string name = line.arguments.empty() ? std::string("-") : line.arguments[0];
  const InputFile in = openInput(name);
  if (in == nullptr) {
    printReadError(name, errno);
    return kExitBadInput;
  }

  auto converter = std::make_unique<cv::StreamConverter>(fromSet, toSet, strict);
  // The count is passed explicitly, so zero bytes, which UTF-16 output is full of, do not end the
  // text early.
  const auto sink = [](const unsigned char* bytes, std::size_t count) {
    printOut(std::string_view(reinterpret_cast<const char*>(bytes), count));
  };
  for (;;) {
    // fread need not set errno when it fails. Clearing it first keeps an older value out of the
    // message; if it is still 0 after an error, EIO is reported.
    errno = 0;
    const std::size_t got = std::fread(converter->inputSpace(), 1, cv::StreamConverter::kChunkBytes, in.get());
    // A short read can mean an error or the end of the input, so the error is tested first. The
    // bytes of a failed read are not converted.
    if (got < cv::StreamConverter::kChunkBytes && std::ferror(in.get()) != 0) {
      printReadError(name, errno != 0 ? errno : EIO);
      return kExitBadInput;
    }
    // An input of exactly one chunk fills the first read, so end is still false. The next read
    // gets 0 bytes, and process is called once more with end set, which tells the converter that
    // nothing follows.
    const bool end = got < cv::StreamConverter::kChunkBytes && std::feof(in.get()) != 0;
    // A false result means the converter stopped at a character; its problem fields then say which
    // and where. Any problem other than Malformed is reported as a code point the target set
    // lacks.
    if (!converter->process(got, end, sink)) {
      const std::string offset = std::to_string(converter->problemOffset());
      if (converter->problem() == cv::Problem::Malformed) {
        printMessage(Msg::kMalformedInput,
                     {fromSetName, hexBytes(converter->problemBytes(), converter->problemByteCount()), offset});
      } else {
        printMessage(Msg::kUnmappable, {formatCodePoint(converter->problemCodePoint()), toSetName, offset});
      }
      return kExitBadInput;
    }
    // printOut drops everything after a failed write, so reading on would be wasted work, and with
    // an endless input the loop would not finish.
    if (std::ferror(stdout) != 0) return kExitOk; // finishOutput reports the failed write
    if (end) break;
  }
  return kExitOk;
}

} // namespace

// needsContext is false, so runConvert leaves its Session unused and opens its own Environment. At
// most one argument, the file, is accepted.
constinit const Command kConvertCommand = {
    "convert",
    "convert [--from SET] [--to SET] [--substitute|--strict] [FILE|-]",
    "convert text from one character set to another, streamed",
    "Reads FILE (standard input without one, or with '-') as text in the\n"
    "character set --from and writes it in the character set --to on standard\n"
    "output, through UTF-16, a chunk of 64 KiB at a time, so that memory stays\n"
    "the same whatever the length of the input. Both sets default to UTF-8.\n"
    "Set names are those 'lxu charsets' lists, in any case.\n"
    "\n"
    "  --substitute  (the default) bytes that do not decode read as U+FFFD, and\n"
    "                a character the target set cannot represent is written as\n"
    "                its substitute character\n"
    "  --strict      stop at the first malformed or unmappable character, after\n"
    "                writing everything before it, naming its byte offset in the\n"
    "                input; exit code 3\n"
    "\n"
    "A U+FFFD or substitute character that is part of the text is not an error.\n"
    "\n"
    "Example: lxu convert --from SHIFT_JIS --to UTF-8 notes.sjis > notes.txt\n",
    kConvertFlags,
    kConvertValued,
    0,
    1,
    false,
    runConvert,
};

// Takes no options or arguments and, like convert, runs without a language context.
constinit const Command kCharsetsCommand = {
    "charsets",
    "charsets",
    "list the character sets convert and language names can use",
    "Lists every character set of the NLS core: its object index, its NLS id,\n"
    "its name (as convert --from/--to and language names take it), its kind\n"
    "(single-byte, multi-byte, shift-sensitive or Unicode) and the most bytes one\n"
    "character takes.\n"
    "\n"
    "Exit code 4, with the reason, when a set's object cannot be loaded.\n"
    "\n"
    "Example: lxu charsets\n",
    {},
    {},
    0,
    0,
    false,
    runCharsets,
};

} // namespace lxucli
