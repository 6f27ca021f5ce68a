// cli/cliCount.cpp: the count command: code points, text elements or display
// columns of each text (lxuCntElementGivenCodepoint), or the code units the first
// N of them take (lxuCntCodepointGivenElement), and its entry.
// Every string handed to the library ends with a zero unit, so that the unit
// count, which reads up to a zero unit, never leaves the buffer.
#include <iterator>

#include "cli/cliCommand.h"

namespace lxucli {

namespace {

// One unit of measure: its option and the library's unit word.
struct Measure {
  std::string_view flag;
  std::uint32_t unit;
};

constexpr Measure kMeasures[] = {
    {"--codepoints", LXU_CNT_CODEPOINT},
    {"--elements", LXU_CNT_ELEMENT},
    {"--columns", LXU_CNT_COLUMN},
};

constexpr std::string_view kMeasureFlags[] = {"--codepoints", "--elements", "--columns"};
static_assert(std::size(kMeasureFlags) == std::size(kMeasures));

constexpr std::string_view kUnitsOption[] = {"--units"};

int runCount(const Session& session, const CommandLine& line) {
  const Measure* measure = nullptr;
  for (const Measure& m : kMeasures) {
    if (!line.has(m.flag)) continue;
    if (measure != nullptr) {
      printMessage(Msg::kCountTwoUnits, {measure->flag, m.flag});
      return kExitUsage;
    }
    measure = &m;
  }
  if (measure == nullptr) {
    printMessage(Msg::kCountNoUnit);
    return kExitUsage;
  }
  const std::string* unitsOf = line.value("--units");
  std::uint32_t first = 0;
  if (unitsOf != nullptr && !parseUint32(*unitsOf, first)) {
    printMessage(Msg::kBadUnsigned, {"--units", *unitsOf});
    return kExitUsage;
  }
  // All arguments are decoded before anything is printed, so that a bad one
  // leaves no partial answer behind.
  std::vector<Units> texts(line.arguments.size());
  for (std::size_t i = 0; i < line.arguments.size(); ++i) {
    const std::string what = line.arguments.size() == 1 ? std::string("TEXT") : "TEXT " + std::to_string(i + 1);
    if (!decodeArgument(session, what, line.arguments[i], texts[i])) return kExitBadInput;
  }
  std::string out;
  for (Units& text : texts) {
    // The length goes as the units given: an argument is far shorter than
    // LXU_LENGTH_TO_ZERO, and a zero unit inside it ends the count there.
    const auto length = static_cast<std::uint32_t>(text.size());
    text.push_back(0);
    const std::uint32_t n = unitsOf != nullptr
                                ? lxuCntCodepointGivenElement(session.ctx, text.data(), first, measure->unit)
                                : lxuCntElementGivenCodepoint(session.ctx, text.data(), length, measure->unit);
    out += std::to_string(n) + "\n";
  }
  printOut(out);
  return kExitOk;
}

} // namespace

constinit const Command kCountCommand = {
    "count",
    "count --codepoints|--elements|--columns [--units N] TEXT...",
    "code points, text elements or display columns of text",
    "Prints, one line per TEXT, how many code points, text elements or display\n"
    "columns it has (lxuCntElementGivenCodepoint):\n"
    "\n"
    "  --codepoints   code points; a surrogate pair is one, a lone surrogate one\n"
    "  --elements     text elements: a starter with the combining marks after it,\n"
    "                 a run of conjoining jamo, a surrogate pair\n"
    "  --columns      display columns: wide characters take two, and ambiguous ones\n"
    "                 two in the languages that use East Asian widths (--lang)\n"
    "  --units N      instead, how many UTF-16 code units the first N code points,\n"
    "                 elements or columns take (lxuCntCodepointGivenElement); an\n"
    "                 element is never cut from its marks, nor a wide character or\n"
    "                 a pair split, so the answer may cover fewer than N\n"
    "\n"
    "A zero unit (\\u0000 with --escapes) ends a text for both counts.\n"
    "\n"
    "Example: lxu count --elements $'e\\u0301t'\n",
    kMeasureFlags,
    kUnitsOption,
    1,
    static_cast<std::size_t>(-1),
    true,
    runCount,
};

} // namespace lxucli
