// cli/cliEdit.cpp: the editing commands of the lxu tool: pad (lxuPadStr) and trim
// (lxuTrimStr), with their entries. Both edit a zero-terminated string in place,
// so the buffer is sized before the call from the most the result can need, with
// slack and a guard after it: a result longer than that room, or a guard that
// changed, is reported and never printed.
#include <algorithm>

#include "cli/cliCommand.h"

namespace lxucli {

namespace {

// The most units the tool lets a padded string take (128 MiB of UTF-16); a larger
// --to is refused rather than allocated.
constexpr std::size_t kMaxPadUnits = std::size_t{1} << 26;

// The units after the room a result can need, filled with kGuardUnit and checked
// after the call.
constexpr std::size_t kGuardUnits = 16;
constexpr std::uint16_t kGuardUnit = 0xFDD0; // a noncharacter, never written as a result

// The units before the first zero unit of the first `limit` units of s.
[[nodiscard]] std::size_t unitsToZero(const std::uint16_t* s, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && s[n] != 0) ++n;
  return n;
}

// A zero-terminated string that may grow to `room` units (the zero not
// counted), in a buffer with `slack` more units, its zero, and the guard. The
// slack takes a library that overshoots by less than one copy of what it writes,
// so that the fault is reported rather than written past the allocation.
class EditBuffer {
public:
  // text is zero-terminated; what follows its first zero unit is left out, and
  // room must be at least the units before it.
  EditBuffer(const Units& text, std::size_t room, std::size_t slack)
      : units_(room + slack + 1 + kGuardUnits, 0), room_(room), end_(room + slack + 1) {
    const std::size_t textUnits = unitsToZero(text.data(), text.size());
    std::copy_n(text.begin(), std::min(textUnits, room), units_.begin());
    std::fill(units_.begin() + static_cast<std::ptrdiff_t>(end_), units_.end(), kGuardUnit);
  }

  [[nodiscard]] std::uint16_t* data() noexcept { return units_.data(); }

  // False when the call left a string longer than the room or no zero unit
  // before the guard, or changed the guard.
  [[nodiscard]] bool intact() const {
    return std::all_of(units_.begin() + static_cast<std::ptrdiff_t>(end_), units_.end(),
                       [](std::uint16_t u) { return u == kGuardUnit; }) &&
           unitsToZero(units_.data(), end_) <= room_;
  }

  // The units of the string, up to its zero unit.
  [[nodiscard]] std::size_t length() const { return unitsToZero(units_.data(), end_); }

private:
  Units units_;
  std::size_t room_;
  std::size_t end_; // the first unit of the guard
};

// The units a result of lxuPadStr can take: the target, or the text's when it
// is already as long. In columns, the text's plus the copies of the pad: columns
// add up character by character, so whole copies take at most missing / padColumns
// of them, and a partial copy fewer units than one whole. Returns false, after
// printing why, when no number of copies reaches the target or the result would
// pass kMaxPadUnits.
[[nodiscard]] bool padRoom(lxuContext* ctx, const Units& text, const Units& pad, std::uint32_t target, bool columns,
                           std::size_t& room) {
  const std::size_t textUnits = unitsToZero(text.data(), text.size());
  const std::size_t padUnits = unitsToZero(pad.data(), pad.size());
  std::uint64_t need = std::max<std::uint64_t>(textUnits, target);
  if (columns) {
    const std::uint32_t textColumns = lxuCntElementGivenCodepoint(ctx, text.data(), LXU_LENGTH_TO_ZERO, LXU_CNT_COLUMN);
    need = textUnits;
    if (textColumns < target && padUnits > 0) {
      const std::uint32_t padColumns = lxuCntElementGivenCodepoint(ctx, pad.data(), LXU_LENGTH_TO_ZERO, LXU_CNT_COLUMN);
      if (padColumns == 0) {
        printMessage(Msg::kPadNoColumns, {std::to_string(target)});
        return false;
      }
      const std::uint64_t copies = (std::uint64_t{target} - textColumns) / padColumns + 1;
      need = textUnits + copies * padUnits;
    }
  }
  if (need > kMaxPadUnits) {
    printMessage(Msg::kPadTooLong, {std::to_string(target), std::to_string(need), std::to_string(kMaxPadUnits)});
    return false;
  }
  room = static_cast<std::size_t>(need);
  return true;
}

int runPad(const Session& session, const CommandLine& line) {
  const std::string* to = line.value("--to");
  const std::string* with = line.value("--with");
  if (to == nullptr || with == nullptr) {
    printMessage(to == nullptr ? Msg::kPadNoTarget : Msg::kPadNoText, {kPadCommand.synopsis});
    return kExitUsage;
  }
  std::uint32_t target = 0;
  if (!parseUint32(*to, target)) {
    printMessage(Msg::kBadUnsigned, {"--to", *to});
    return kExitUsage;
  }
  Units pad;
  Units text;
  if (!decodeArgument(session, "PAD", *with, pad)) return kExitBadInput;
  if (!decodeArgument(session, "TEXT", line.arguments[0], text)) return kExitBadInput;
  pad.push_back(0);
  text.push_back(0);
  const bool columns = line.has("--columns");
  std::size_t room = 0;
  if (!padRoom(session.ctx, text, pad, target, columns, room)) return kExitUsage;

  EditBuffer buffer(text, room, unitsToZero(pad.data(), pad.size()));
  const std::uint32_t flags = (columns ? LXU_CNT_COLUMN : 0u) | (line.has("--right") ? LXU_STR_TRAILING : 0u);
  const std::uint32_t result = lxuPadStr(session.ctx, buffer.data(), pad.data(), target, flags);
  if (!buffer.intact()) {
    printMessage(Msg::kPadWrotePast, {std::to_string(room)});
    return kExitInternal;
  }
  const std::size_t units = buffer.length();
  const std::uint32_t measured =
      columns ? lxuCntElementGivenCodepoint(session.ctx, buffer.data(), LXU_LENGTH_TO_ZERO, LXU_CNT_COLUMN)
              : static_cast<std::uint32_t>(units);
  if (result != measured) {
    printMessage(columns ? Msg::kPadLengthColumns : Msg::kPadLengthUnits,
                 {std::to_string(result), std::to_string(measured)});
    return kExitInternal;
  }
  std::string out;
  appendUtf8(out, buffer.data(), units);
  printOut(out + "\n");
  return kExitOk;
}

int runTrim(const Session& session, const CommandLine& line) {
  Units text;
  if (!decodeArgument(session, "TEXT", line.arguments[0], text)) return kExitBadInput;
  text.push_back(0);
  // Trimming never lengthens the string.
  const std::size_t room = unitsToZero(text.data(), text.size());
  EditBuffer buffer(text, room, 0);
  const std::uint32_t result =
      lxuTrimStr(session.ctx, buffer.data(), line.has("--right") ? LXU_STR_TRAILING : 0u);
  if (!buffer.intact()) {
    printMessage(Msg::kTrimWrotePast, {std::to_string(room)});
    return kExitInternal;
  }
  const std::size_t units = buffer.length();
  if (result != units) {
    printMessage(Msg::kTrimLength, {std::to_string(result), std::to_string(units)});
    return kExitInternal;
  }
  std::string out;
  appendUtf8(out, buffer.data(), units);
  printOut(out + "\n");
  return kExitOk;
}

constexpr std::string_view kPadFlags[] = {"--columns", "--right"};
constexpr std::string_view kPadOptions[] = {"--to", "--with"};
constexpr std::string_view kTrimFlags[] = {"--right"};

} // namespace

constinit const Command kPadCommand = {
    "pad",
    "pad --to N [--columns] [--right] --with PAD TEXT",
    "pad text to a length with copies of a pad",
    "Pads TEXT at its start (at its end with --right) with copies of PAD until it\n"
    "is N UTF-16 code units long, or N display columns with --columns\n"
    "(lxuPadStr), and prints the result. A last copy that does not fit whole is cut\n"
    "at a text-element boundary of PAD (a column boundary with --columns), so the\n"
    "result may be a little shorter than N. TEXT already as long, or an empty PAD,\n"
    "comes back unchanged. A zero unit (\\u0000 with --escapes) ends TEXT or PAD.\n"
    "\n"
    "  --to N       the length to reach, in units or columns\n"
    "  --columns    measure in display columns; --lang decides the width of\n"
    "               ambiguous characters\n"
    "  --right      pad at the end\n"
    "  --with PAD   the text copied in\n"
    "\n"
    "The result may take at most 67108864 units. With --columns a PAD of no\n"
    "width (combining marks alone) is refused, since no number of copies reaches N.\n"
    "A lone surrogate is written as U+FFFD.\n"
    "\n"
    "Example: lxu pad --to 6 --with '*' abc\n",
    kPadFlags,
    kPadOptions,
    1,
    1,
    true,
    runPad,
};

constinit const Command kTrimCommand = {
    "trim",
    "trim [--right] TEXT",
    "remove spaces and separators at the start or end of text",
    "Removes the space, line and paragraph separators (categories Zs, Zl, Zp, as\n"
    "U+0020, U+00A0, U+3000, U+2028) at the start of TEXT, or at its end with\n"
    "--right (lxuTrimStr), and prints the rest. Tabs, line feeds and other\n"
    "controls are not separators and stay. A zero unit (\\u0000 with --escapes)\n"
    "ends TEXT; a lone surrogate is written as U+FFFD.\n"
    "\n"
    "  --right   trim the end instead of the start\n"
    "\n"
    "Example: lxu trim --right 'abc   '\n",
    kTrimFlags,
    {},
    1,
    1,
    true,
    runTrim,
};

} // namespace lxucli
