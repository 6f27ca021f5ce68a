// cli/cliSearch.cpp: the search command: the N-th occurrence of a pattern
// (lxuSchPattern) or the first character of a set (lxuSchSet) in a text, printed
// as unit and character offsets, and its entry. Lengths go to the library as the
// units given, with a zero unit after them all the same.
#include "cli/cliCommand.h"

namespace lxucli {

namespace {


int runSearch(const Session& session, const CommandLine& line) {
  const std::string* set = line.value("--set");
  const std::string* nth = line.value("--nth");
  const std::size_t wanted = set != nullptr ? 1 : 2;
  if (line.arguments.size() != wanted) {
    printMessage(line.arguments.size() < wanted ? Msg::kTooFewArguments : Msg::kTooManyArguments,
                 {kSearchCommand.synopsis});
    return kExitUsage;
  }
  if (set != nullptr && nth != nullptr) {
    printMessage(Msg::kSearchNthWithSet);
    return kExitUsage;
  }
  std::uint32_t occurrence = 1;
  if (nth != nullptr && !parseUint32(*nth, occurrence)) {
    printMessage(Msg::kBadUnsigned, {"--nth", *nth});
    return kExitUsage;
  }
  Units sought;
  Units text;
  if (!decodeArgument(session, set != nullptr ? "SET" : "PATTERN", set != nullptr ? *set : line.arguments[0], sought))
    return kExitBadInput;
  if (!decodeArgument(session, "TEXT", line.arguments.back(), text)) return kExitBadInput;
  std::uint32_t flags = 0;
  if (line.has("--nocase")) flags |= LXU_SCH_NOCASE;
  if (line.has("--backward")) flags |= LXU_SCH_BACKWARD;
  // An argument is far shorter than LXU_LENGTH_TO_ZERO, so its length is taken
  // as given: a zero unit inside it is searched like any other.
  const auto soughtUnits = static_cast<std::uint32_t>(sought.size());
  const auto textUnits = static_cast<std::uint32_t>(text.size());
  sought.push_back(0);
  text.push_back(0);
  const lxuCodeUnit* match =
      set != nullptr ? lxuSchSet(session.ctx, text.data(), textUnits, sought.data(), soughtUnits, flags)
                     : lxuSchPattern(session.ctx, text.data(), textUnits, sought.data(), soughtUnits, occurrence, flags);
  if (match == nullptr) {
    printOut("not found\n");
    return kExitNegative;
  }
  if (match < text.data() || match >= text.data() + textUnits) {
    printMessage(Msg::kSearchOutside, {set != nullptr ? "lxuSchSet" : "lxuSchPattern",
                                       std::to_string(match - text.data()), std::to_string(textUnits)});
    return kExitInternal;
  }
  const auto at = static_cast<std::size_t>(match - text.data());
  printOut(matchPosition(text, at) + "\n");
  return kExitOk;
}

constexpr std::string_view kSearchFlags[] = {"--nocase", "--backward"};
constexpr std::string_view kSearchOptions[] = {"--nth", "--set"};

} // namespace

constinit const Command kSearchCommand = {
    "search",
    "search [--nocase] [--backward] [--nth N] PATTERN TEXT | --set SET TEXT",
    "find a pattern, or a character of a set, in a string",
    "Finds the N-th occurrence (default 1) of PATTERN in TEXT (lxuSchPattern) and\n"
    "prints its unit offset and character offset (both from 0), or 'not found'.\n"
    "Occurrences may overlap: 'aa' is found twice in 'aaa'. With --set, finds the\n"
    "first character of TEXT that is one of the characters of SET (lxuSchSet).\n"
    "\n"
    "  --nocase     compare the lower-case mappings of the characters\n"
    "  --backward   search from the end of TEXT; N counts from the end, and with\n"
    "               --set the last such character is found\n"
    "  --nth N      the occurrence to find, from 1 (0 never matches); not with --set\n"
    "  --set SET    the characters to look for, instead of a pattern\n"
    "\n"
    "A surrogate pair matches only a pair; a lone surrogate (with --escapes, as\n"
    "\\uD834) only itself. An empty PATTERN or SET is never found.\n"
    "\n"
    "Exit code 0 when found, 1 when not found.\n"
    "\n"
    "Example: lxu search --nth 2 ana bananas\n",
    kSearchFlags,
    kSearchOptions,
    1,
    2,
    true,
    runSearch,
};

} // namespace lxucli
