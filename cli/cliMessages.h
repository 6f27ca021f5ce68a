// cli/cliMessages.h: the error messages of the lxu tool: their numbers, their
// built-in English texts, and their texts in the language of the session, taken
// from the message files of product "lxu", facility "cli" (data/messages, whose
// base-language file lxu-cli-us.txt says how the numbers are grouped).
// A message that cannot be retrieved is given in its built-in English text, so
// that no error is lost; the built-in texts equal the base language's file.
#ifndef LXU_CLI_MESSAGES_H
#define LXU_CLI_MESSAGES_H

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace lxucli {

// The number of each message. Placeholders %1 .. %9 of the text are listed
// beside it, in order.
enum class Msg : std::uint16_t {
  // The command line (exit code 2).
  kUnknownCommand = 101,        // command
  kUnknownCommandOption = 102,  // option, command
  kUnknownOption = 103,         // option
  kOptionNeedsValue = 104,      // option
  kTooFewArguments = 105,       // synopsis
  kTooManyArguments = 106,      // synopsis
  kEmptyLanguage = 107,
  kBadUnsigned = 110,           // option, value
  kBadCount = 111,              // value
  kBadFormatNumber = 112,       // value
  kBadWidth = 113,              // widest, value
  kBadMessageNumber = 114,      // value
  kBadMessageDir = 115,         // value
  kCharAboveMaximum = 120,      // argument
  kCharNotOne = 121,            // argument, characters
  kCountTwoUnits = 122,         // option, option
  kCountNoUnit = 123,
  kNormalizeTwoForms = 124,     // option, option
  kNormalizeNoForm = 125,
  kSegmentTwoKinds = 126,       // option, option
  kSegmentNoKind = 127,
  kNumberTwoOptions = 128,      // option, option
  kNumberNoMode = 129,
  kNumberNotRoman = 130,        // option
  kNumberRomanOnly = 131,       // option
  kNumberHexOrRoman = 132,      // option
  kNumberFormatOnly = 133,      // option
  kPadNoTarget = 134,           // synopsis
  kPadNoText = 135,             // synopsis
  kPadNoColumns = 136,          // columns
  kPadTooLong = 137,            // target, units, most
  kXmlTwoDirections = 138,
  kXmlNoDirection = 139,
  kXmlFullDecode = 140,
  kSearchNthWithSet = 141,
  kConvertStrictSubstitute = 142, // synopsis
  kUnknownCharset = 143,        // name, option
  kMsgCheckAlone = 144,         // option
  // Input (exit code 3).
  kArgumentUtf8 = 201,          // argument, byte, reason
  kArgumentEscape = 202,        // argument, byte, reason
  kLineUtf8 = 203,              // line, byte of the line, byte of the input, reason
  kLineEscape = 204,            // line, byte of the line, byte of the input, reason
  kLineTooLongString = 205,     // line, units, byte of the line, byte of the input
  kLineTooLongChunk = 206,      // line, units, byte of the line, byte of the input
  kLineTooLong = 207,           // line, units, byte of the line, byte of the input
  kCannotReadFile = 210,        // file, system's reason
  kCannotReadInput = 211,       // system's reason
  kMalformedInput = 212,        // set, bytes, byte
  kUnmappable = 213,            // code point, set, byte
  kXmlBadNumberAt = 220,        // argument, unit
  kXmlBadNumber = 221,          // argument
  kXmlIncompleteAt = 222,       // argument, unit
  kXmlIncomplete = 223,         // argument
  // Why a text does not decode: parts of 201-204.
  kReasonBackslashAtEnd = 250,  // "\\"
  kReasonShortU = 251,          // "\u"
  kReasonBraces = 252,          // "\U", "\U{1F600}"
  kReasonBraceDigits = 253,     // "\U{...}"
  kReasonBraceRange = 254,      // "\U{...}"
  kReasonUnknownEscape = 255,   // the escape, and the three escapes known
  kReasonStray = 256,           // byte
  kReasonOverlongLead = 257,    // byte
  kReasonNeverUtf8 = 258,       // byte
  kReasonTruncatedEnd = 259,    // byte
  kReasonTruncated = 260,       // byte, byte
  kReasonOverlong = 261,        // code point
  kReasonSurrogate = 262,       // code point, its escape
  kReasonAboveMaximum = 263,
  kReasonTooManyUnits = 264,    // units
  // Languages and character sets (exit code 4).
  kLanguageUnknown = 301,       // name, reason
  kEnvLanguageUnknown = 302,    // name, reason
  kDefaultLanguageUnknown = 303, // reason
  kLanguageNoReason = 304,      // name
  kEnvLanguageNoReason = 305,   // name
  kDefaultLanguageNoReason = 306,
  kLanguageData = 307,          // name, reason
  kEnvLanguageData = 308,       // name, reason
  kDefaultLanguageData = 309,   // reason
  kLanguageNoCharData = 310,    // name, object index
  kEnvLanguageNoCharData = 311, // name, object index
  kDefaultLanguageNoCharData = 312, // object index
  kCharsetNotLoaded = 320,      // set, reason
  kNlsCoreSetUp = 321,          // status
  // Numbers the library refuses (exit code 3).
  kRomanNoFit = 330,            // number
  kRomanRange = 331,            // number, minimum, maximum
  kWidthNoFit = 332,            // number, width
  kNumberNoFit = 333,           // number
  kNumberRange = 334,           // number
  kDecimalInvalid = 335,        // text
  kDecimalRange = 336,          // text
  kHexInvalid = 337,            // text
  kHexRange = 338,              // text
  kRomanInvalid = 339,          // text
  kRomanTextRange = 340,        // text
  // Output (exit code 5).
  kCannotWriteOutput = 401,     // system's reason
  // Internal faults (exit code 6), in the base language only.
  kPadWrotePast = 901,          // units
  kPadLengthColumns = 902,      // length, columns
  kPadLengthUnits = 903,        // length, units
  kTrimWrotePast = 904,         // units
  kTrimLength = 905,            // length, units
  kXmlCodeBufferSmall = 906,    // code, argument, units
  kXmlCodeNoDirection = 907,    // code, argument, units
  kXmlCode = 908,               // code, argument, units
  kXmlMeasured = 909,           // units, argument, written
  kXmlConsumed = 910,           // consumed, units, argument
  kIntToNumUnits = 911,         // units, capacity
  kNumToIntResult = 912,        // meaning
  kSearchOutside = 913,         // function, unit, units
  kBoundaryNone = 914,          // unit
  kBoundaryNext = 915,          // unit, unit, units
  kComposeTooLong = 916,
  kComposeNoResult = 917,       // units
  kDecomposeNoResult = 918,     // unit, units
  kDecomposePosition = 919,     // position, unit, units
  kDecomposeNoSegment = 920,    // unit, units
  kInternalErrorWhy = 921,      // what
  kInternalError = 922,
};

// One message as the tool has it built in: its number and its English text.
struct BuiltInMessage {
  std::uint16_t number;
  std::string_view text;
};

// Every message, in ascending numbers.
[[nodiscard]] std::span<const BuiltInMessage> builtInMessages() noexcept;

// The built-in English text of id.
[[nodiscard]] std::string_view builtInText(Msg id) noexcept;

// pattern with %1 .. %9 replaced by args[0] .. args[8] and %% by one '%'; a
// placeholder without its argument, and any other '%', stay as they are.
[[nodiscard]] std::string fillPlaceholders(std::string_view pattern, std::span<const std::string_view> args);

// The language the messages are given in: a language name as --lang takes it, empty for the
// language of the environment. Takes effect at the next message (the handle is
// opened at the first message after closeMessages).
void setMessageLanguage(std::string_view language);

// The text of id in the messages' language, else (no usable language, no file,
// no such message in the language or the base language) its built-in English
// text; UTF-8, the placeholders filled with args. The language is tried as given,
// then the environment's, then AMERICAN_AMERICA.US7ASCII.
[[nodiscard]] std::string messageText(Msg id, std::initializer_list<std::string_view> args = {});
[[nodiscard]] std::string messageText(Msg id, std::span<const std::string_view> args);

// Prints "lxu: <messageText>" and a line feed to stderr. When the text cannot be
// built (out of memory) the built-in text is printed with its placeholders filled
// piece by piece, which allocates nothing.
void printMessage(Msg id, std::initializer_list<std::string_view> args = {}) noexcept;

// Closes the message handle and releases the context it was opened for; the next
// message opens them again. Called at the end of the run.
void closeMessages() noexcept;

} // namespace lxucli

#endif // LXU_CLI_MESSAGES_H
