// cli/cliMessages.cpp: the tool's messages: the built-in English texts, the
// filling of their placeholders, and the message handle through which their
// texts in the session's language are retrieved (lxumsicmt, lxumsgbcmt). The
// handle is opened at the first message of the run, for its own context, and
// kept until closeMessages; a message that cannot be retrieved in any language
// is given in its built-in text.
#include "cli/cliMessages.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "cli/cliText.h"
#include "lxu.h"
#include "nls.h"

namespace lxucli {

namespace {

// The built-in texts, the same as data/messages/lxu-cli-us.txt (a test holds
// them equal), in ascending numbers.
constexpr BuiltInMessage kMessages[] = {
    {101, "unknown command '%1'; 'lxu --help' lists the commands"}, // kUnknownCommand
    {102, "unknown option '%1'; 'lxu help %2' lists its options"}, // kUnknownCommandOption
    {103, "unknown option '%1'; 'lxu --help' lists the options"}, // kUnknownOption
    {104, "option %1 needs a value"}, // kOptionNeedsValue
    {105, "too few arguments; usage: lxu %1"}, // kTooFewArguments
    {106, "too many arguments; usage: lxu %1"}, // kTooManyArguments
    {107, "--lang needs a language, as in --lang AMERICAN_AMERICA.US7ASCII"}, // kEmptyLanguage
    {110, "%1 needs a number from 0 to 4294967295, not '%2'"}, // kBadUnsigned
    {111, "--count needs a number of units from 0 to 4294967295, not '%1'"}, // kBadCount
    {112, "--format needs a whole number from -2147483648 to 2147483647, not '%1'"}, // kBadFormatNumber
    {113, "--width needs a number from 0 to %1, not '%2'"}, // kBadWidth
    {114, "N needs a whole number from -2147483648 to 2147483647, not '%1'"}, // kBadMessageNumber
    {115, "--dir needs a directory of at most 255 ASCII characters, not '%1'"}, // kBadMessageDir
    {120, "CHAR %1 is above U+10FFFF"}, // kCharAboveMaximum
    {121, "CHAR must be one character or U+XXXX; '%1' has %2"}, // kCharNotOne
    {122, "count takes one unit, not both %1 and %2"}, // kCountTwoUnits
    {123, "count needs a unit: --codepoints, --elements or --columns"}, // kCountNoUnit
    {124, "normalize takes one form, not both %1 and %2"}, // kNormalizeTwoForms
    {125, "normalize needs a form: --nfd, --nfkd, --nfc, --nfkc or --order"}, // kNormalizeNoForm
    {126, "segment takes one kind, not both %1 and %2"}, // kSegmentTwoKinds
    {127, "segment needs a kind: --grapheme, --word, --sentence, --line or --codepoint"}, // kSegmentNoKind
    {128, "number takes one of %1 and %2, not both"}, // kNumberTwoOptions
    {129, "number needs --format N or --parse TEXT"}, // kNumberNoMode
    {130, "%1 goes with decimal and hexadecimal digits, not --roman"}, // kNumberNotRoman
    {131, "%1 goes with --roman"}, // kNumberRomanOnly
    {132, "%1 goes with --hex or --roman"}, // kNumberHexOrRoman
    {133, "%1 goes with --format, not --parse"}, // kNumberFormatOnly
    {134, "pad needs --to N; usage: lxu %1"}, // kPadNoTarget
    {135, "pad needs --with PAD; usage: lxu %1"}, // kPadNoText
    {136, "PAD takes no display columns, so no number of copies pads to %1 columns"}, // kPadNoColumns
    {137, "--to %1 gives a string of up to %2 units; the tool pads to at most %3"}, // kPadTooLong
    {138, "xmlname takes one of --encode and --decode, not both"}, // kXmlTwoDirections
    {139, "xmlname needs a direction: --encode or --decode"}, // kXmlNoDirection
    {140, "--full goes with --encode; decoding always drops the _xFFFF_ mark"}, // kXmlFullDecode
    {141, "--nth counts pattern occurrences and cannot go with --set, which "
         "finds the first (or last) one"}, // kSearchNthWithSet
    {142, "--strict and --substitute exclude each other; usage: lxu %1"}, // kConvertStrictSubstitute
    {143, "unknown character set '%1' for %2; 'lxu charsets' lists them"}, // kUnknownCharset
    {144, "--check takes message files only, not %1"}, // kMsgCheckAlone
    {201, "invalid UTF-8 in %1 at byte %2: %3"}, // kArgumentUtf8
    {202, "bad escape in %1 at byte %2: %3"}, // kArgumentEscape
    {203, "invalid UTF-8 in line %1 at byte %2 of the line (byte %3 of the input): %4"}, // kLineUtf8
    {204, "bad escape in line %1 at byte %2 of the line (byte %3 of the input): %4"}, // kLineEscape
    {205, "line %1 is too long: more than %2 UTF-16 units, the most a string can "
         "have (passed at byte %3 of the line, byte %4 of the input)"}, // kLineTooLongString
    {206, "line %1 is too long: more than %2 UTF-16 units, the most a chunk can "
         "have (passed at byte %3 of the line, byte %4 of the input)"}, // kLineTooLongChunk
    {207, "line %1 is too long: more than %2 UTF-16 units (passed in line %1 at "
         "byte %3 of the line (byte %4 of the input))"}, // kLineTooLong
    {210, "cannot read '%1': %2"}, // kCannotReadFile
    {211, "cannot read standard input: %1"}, // kCannotReadInput
    {212, "malformed %1 input (%2) at byte %3"}, // kMalformedInput
    {213, "%1 cannot be written in %2, at byte %3"}, // kUnmappable
    {220, "cannot decode %1 at unit %2: a bad number in an escape (its digits "
         "are not hexadecimal, or a long escape is not U+10000 to U+10FFFF)"}, // kXmlBadNumberAt
    {221, "cannot decode %1: a bad number in an escape (its digits are not "
         "hexadecimal, or a long escape is not U+10000 to U+10FFFF)"}, // kXmlBadNumber
    {222, "cannot decode %1 at unit %2: '_x' begins no complete escape (_xHHHH_ or _xHHHHHHHH_)"}, // kXmlIncompleteAt
    {223, "cannot decode %1: '_x' begins no complete escape (_xHHHH_ or _xHHHHHHHH_)"}, // kXmlIncomplete
    {250, "backslash at the end of the text (write %1 for a backslash)"}, // kReasonBackslashAtEnd
    {251, "escape %1 needs exactly four hex digits"}, // kReasonShortU
    {252, "escape %1 needs braces, as in %2"}, // kReasonBraces
    {253, "escape %1 needs one to six hex digits and a closing brace"}, // kReasonBraceDigits
    {254, "escape %1 is above 10FFFF"}, // kReasonBraceRange
    {255, "unknown escape %1 (known: %2, %3, %4)"}, // kReasonUnknownEscape
    {256, "stray continuation byte %1"}, // kReasonStray
    {257, "overlong encoding (lead byte %1)"}, // kReasonOverlongLead
    {258, "byte %1 never appears in UTF-8"}, // kReasonNeverUtf8
    {259, "truncated sequence: the text ends after lead byte %1"}, // kReasonTruncatedEnd
    {260, "truncated sequence: lead byte %1 is followed by %2"}, // kReasonTruncated
    {261, "overlong encoding of %1"}, // kReasonOverlong
    {262, "encoded surrogate %1 (use the escape %2 with --escapes)"}, // kReasonSurrogate
    {263, "value above U+10FFFF"}, // kReasonAboveMaximum
    {264, "more than %1 UTF-16 units"}, // kReasonTooManyUnits
    {301, "cannot set up the language \"%1\": %2"}, // kLanguageUnknown
    {302, "cannot set up the language \"%1\" (from NLSCORE_LANGUAGE): %2"}, // kEnvLanguageUnknown
    {303, "cannot set up the default language: %1"}, // kDefaultLanguageUnknown
    {304, "cannot set up the language \"%1\": the NLS core gave no reason"}, // kLanguageNoReason
    {305, "cannot set up the language \"%1\" (from NLSCORE_LANGUAGE): the NLS "
         "core gave no reason"}, // kEnvLanguageNoReason
    {306, "cannot set up the default language: the NLS core gave no reason"}, // kDefaultLanguageNoReason
    {307, "cannot load the data of the language \"%1\": %2"}, // kLanguageData
    {308, "cannot load the data of the language \"%1\" (from NLSCORE_LANGUAGE): %2"}, // kEnvLanguageData
    {309, "cannot load the data of the default language: %1"}, // kDefaultLanguageData
    {310, "the language \"%1\" has no character data: the context names object "
         "index %2, which is not loaded"}, // kLanguageNoCharData
    {311, "the language \"%1\" (from NLSCORE_LANGUAGE) has no character data: "
         "the context names object index %2, which is not loaded"}, // kEnvLanguageNoCharData
    {312, "the default language has no character data: the context names object "
         "index %1, which is not loaded"}, // kDefaultLanguageNoCharData
    {320, "cannot load the character set %1: %2"}, // kCharsetNotLoaded
    {321, "cannot set up the NLS core (status %1)"}, // kNlsCoreSetUp
    {330, "cannot write %1 as a Roman numeral: does not fit"}, // kRomanNoFit
    {331, "cannot write %1 as a Roman numeral: out of range (Roman numerals go from %2 to %3)"}, // kRomanRange
    {332, "cannot write %1 in a width of %2: it does not fit"}, // kWidthNoFit
    {333, "cannot write %1: does not fit"}, // kNumberNoFit
    {334, "cannot write %1: out of range"}, // kNumberRange
    {335, "cannot read '%1' as a decimal number: invalid text"}, // kDecimalInvalid
    {336, "cannot read '%1' as a decimal number: out of range (beyond 32 bits)"}, // kDecimalRange
    {337, "cannot read '%1' as a hexadecimal number: invalid text"}, // kHexInvalid
    {338, "cannot read '%1' as a hexadecimal number: out of range (beyond 32 bits)"}, // kHexRange
    {339, "cannot read '%1' as a Roman numeral: invalid text"}, // kRomanInvalid
    {340, "cannot read '%1' as a Roman numeral: out of range (beyond 32 bits)"}, // kRomanTextRange
    {401, "cannot write standard output: %1"}, // kCannotWriteOutput
    {901, "lxuPadStr wrote past the %1 units its result can take"}, // kPadWrotePast
    {902, "lxuPadStr returned the length %1 for a result of %2 columns"}, // kPadLengthColumns
    {903, "lxuPadStr returned the length %1 for a result of %2 units"}, // kPadLengthUnits
    {904, "lxuTrimStr wrote past the %1 units of its string"}, // kTrimWrotePast
    {905, "lxuTrimStr returned the length %1 for a result of %2 units"}, // kTrimLength
    {906, "lxuXmlIdConv left error code %1 (the buffer is too small) for %2 "
         "after measuring %3 units"}, // kXmlCodeBufferSmall
    {907, "lxuXmlIdConv left error code %1 (no direction) for %2 after measuring %3 units"}, // kXmlCodeNoDirection
    {908, "lxuXmlIdConv left error code %1 for %2 after measuring %3 units"}, // kXmlCode
    {909, "lxuXmlIdConv measured %1 units for %2 but wrote %3"}, // kXmlMeasured
    {910, "lxuXmlIdConv consumed %1 of the %2 units of %3"}, // kXmlConsumed
    {911, "lxuCnvIntToNumStr gave %1 units for a buffer of %2"}, // kIntToNumUnits
    {912, "lxuCnvNumStrToInt gave %1"}, // kNumToIntResult
    {913, "%1 gave a match at unit %2, outside the text of %3 units"}, // kSearchOutside
    {914, "lxuSchBoundary found no boundary before unit %1, though the start of the text is one"}, // kBoundaryNone
    {915, "lxuSchBoundary gave unit %1 as the next boundary after unit %2 of a text of %3 units"}, // kBoundaryNext
    {916, "a chunk decomposes into more than 4294967295 units, more than lxuComposition takes"}, // kComposeTooLong
    {917, "lxuComposition gave no result for a chunk of %1 units"}, // kComposeNoResult
    {918, "lxuDecomposition gave no result at unit %1 of a chunk of %2 units"}, // kDecomposeNoResult
    {919, "lxuDecomposition left the position at %1 after unit %2 of a chunk of %3 units"}, // kDecomposePosition
    {920, "lxuDecomposition takes no segment at unit %1 into %2 units"}, // kDecomposeNoSegment
    {921, "internal error: %1"}, // kInternalErrorWhy
    {922, "internal error"}, // kInternalError
};

[[nodiscard]] constexpr bool ascending() {
  for (std::size_t i = 1; i < std::size(kMessages); ++i)
    if (kMessages[i - 1].number >= kMessages[i].number) return false;
  return true;
}
static_assert(ascending(), "the built-in messages must be in strictly ascending numbers");

// The product and facility of the tool's messages, as lxumsicmt takes them; the
// handle keeps them by reference.
constexpr lxuCodeUnit kProduct[] = {'l', 'x', 'u', 0};
constexpr lxuCodeUnit kFacility[] = {'c', 'l', 'i', 0};

// The language tried last: that of the base language's messages.
constexpr const char* kBaseLanguage = "AMERICAN_AMERICA.US7ASCII";

// Room for any text of a message file: at most 498 bytes, hence at most 498
// units, and the zero unit.
constexpr std::size_t kTextUnits = 512;

// The message handle of the run and the context it was opened for.
struct Catalogue {
  enum class State { kClosed, kOpen, kUnavailable };
  State state = State::kClosed;
  std::string languageSpec;
  lxuContext* ctx = nullptr;
  lxuMsgHandle handle{};
};

Catalogue gCatalogue;

// Opens the handle for the first language of the session's, the environment's
// and the base language that can be set up; unavailable when none can.
void openCatalogue(Catalogue& c) {
  c.state = Catalogue::State::kUnavailable;
  const char* specs[] = {c.languageSpec.empty() ? nullptr : c.languageSpec.c_str(), nullptr, kBaseLanguage};
  for (std::size_t i = c.languageSpec.empty() ? 1 : 0; i < std::size(specs) && c.ctx == nullptr; ++i)
    c.ctx = lxuGetCtx(nullptr, nullptr, specs[i]);
  if (c.ctx == nullptr) return;
  std::uint32_t textCacheBytes = 0;
  (void)lxumsicmt(&c.handle, nullptr, kProduct, kFacility, c.ctx, &textCacheBytes, nullptr, nullptr, 0, nullptr);
  c.state = Catalogue::State::kOpen;
}

// The text of message number in the handle's language or the base language, in
// UTF-8, appended to out; false when neither has it (the not-found text is not
// taken) or the text is empty.
[[nodiscard]] bool retrieve(Catalogue& c, std::uint16_t number, std::string& out) {
  lxuCodeUnit text[kTextUnits] = {};
  std::uint32_t status = LXU_MSG_NOT_FOUND;
  (void)lxumsgbcmt(&c.handle, number, text, sizeof text, nullptr, nullptr, 0, nullptr, &status);
  if (status != LXU_MSG_FOUND && status != LXU_MSG_FALLBACK) return false;
  const std::size_t units = static_cast<std::size_t>(std::find(text, text + kTextUnits, 0) - text);
  if (units == 0) return false;
  appendUtf8(out, text, units);
  return true;
}

// Writes s to stderr as it is.
void writeError(std::string_view s) noexcept {
  if (!s.empty()) (void)std::fwrite(s.data(), 1, s.size(), stderr);
}

} // namespace

std::span<const BuiltInMessage> builtInMessages() noexcept { return kMessages; }

std::string_view builtInText(Msg id) noexcept {
  const auto number = static_cast<std::uint16_t>(id);
  const auto* found = std::lower_bound(std::begin(kMessages), std::end(kMessages), number,
                                       [](const BuiltInMessage& m, std::uint16_t n) { return m.number < n; });
  return found != std::end(kMessages) && found->number == number ? found->text : std::string_view();
}

std::string fillPlaceholders(std::string_view pattern, std::span<const std::string_view> args) {
  std::string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size()) {
      const char next = pattern[i + 1];
      if (next == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < args.size()) {
        out += args[static_cast<std::size_t>(next - '1')];
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

void setMessageLanguage(std::string_view language) {
  if (language == gCatalogue.languageSpec) return;
  closeMessages();
  gCatalogue.languageSpec = std::string(language);
}

std::string messageText(Msg id, std::initializer_list<std::string_view> args) {
  return messageText(id, std::span<const std::string_view>(args.begin(), args.size()));
}

std::string messageText(Msg id, std::span<const std::string_view> args) {
  // The arguments are copied first: one may be the NLS core's last error, which
  // setting up the message language overwrites.
  const std::vector<std::string> copies(args.begin(), args.end());
  const std::vector<std::string_view> views(copies.begin(), copies.end());
  if (gCatalogue.state == Catalogue::State::kClosed) openCatalogue(gCatalogue);
  std::string text;
  if (gCatalogue.state == Catalogue::State::kOpen && retrieve(gCatalogue, static_cast<std::uint16_t>(id), text))
    return fillPlaceholders(text, views);
  return fillPlaceholders(builtInText(id), views);
}

void printMessage(Msg id, std::initializer_list<std::string_view> args) noexcept {
  try {
    std::string line = "lxu: " + messageText(id, args);
    line += '\n';
    writeError(line);
  } catch (...) {
    // No memory for the text: the built-in one, written a piece at a time.
    const std::string_view pattern = builtInText(id);
    const std::span<const std::string_view> values(args.begin(), args.size());
    writeError("lxu: ");
    std::size_t from = 0;
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
      if (pattern[i] != '%') continue;
      if (pattern[i + 1] == '%') {
        writeError(pattern.substr(from, i + 1 - from));
        from = i + 2;
        ++i;
        continue;
      }
      if (pattern[i + 1] < '1' || pattern[i + 1] > '9') continue;
      const auto which = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (which >= values.size()) continue;
      writeError(pattern.substr(from, i - from));
      writeError(values[which]);
      from = i + 2;
      ++i;
    }
    writeError(pattern.substr(from));
    writeError("\n");
  }
}

void closeMessages() noexcept {
  if (gCatalogue.state == Catalogue::State::kOpen) (void)nlsMsgClose(reinterpret_cast<nlsMsgHandle*>(&gCatalogue.handle));
  if (gCatalogue.ctx != nullptr) (void)lxuFreCtx(nullptr, gCatalogue.ctx);
  gCatalogue.ctx = nullptr;
  gCatalogue.state = Catalogue::State::kClosed;
}

} // namespace lxucli
