// cli/cliSegment.cpp: the segment command: text split at grapheme, word,
// sentence, line or code point boundaries (lxuSchBoundary), one segment a line or
// the boundary offsets, and its entry. Forward, each step asks for the first
// boundary after the last one found; backward, for the first before it, from the
// end. Every boundary the library gives must lie strictly past the last one in
// the direction of the walk and inside the text, so a walk always ends.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "cli/cliCommand.h"

namespace lxucli {

namespace {

// One kind of boundary: its option and the flag word lxuSchBoundary takes.
struct Kind {
  std::string_view flag;
  std::uint32_t flags;
};

constexpr Kind kKinds[] = {
    {"--grapheme", LXU_BND_GRAPHEME}, {"--word", LXU_BND_WORD}, {"--sentence", LXU_BND_SENTENCE},
    {"--line", LXU_BND_LINE},         {"--codepoint", 0u},
};

constexpr std::string_view kSegmentFlags[] = {"--grapheme", "--word",     "--sentence", "--line",
                                              "--codepoint", "--backward", "--offsets"};
static_assert(std::size(kSegmentFlags) == std::size(kKinds) + 2);

// Appends "\uXXXX" for one unit.
void appendEscape(std::string& out, std::uint16_t unit) { out += "\\u" + formatUnit(unit); }

// Appends units in the form --escapes reads, so that a segment shows what it holds
// and reads back the same: a backslash is doubled; controls (line feed and
// carriage return among them), the line and paragraph separators and lone
// surrogates become \uXXXX; everything else, spaces included, is written as it is.
void appendVisible(std::string& out, const std::uint16_t* units, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((std::uint32_t{u} - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
      ++i;
    } else if (u == '\\') {
      out += "\\\\";
    } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || (u >= 0xD800 && u <= 0xDFFF)) {
      appendEscape(out, u);
    } else {
      appendUtf8(out, u);
    }
  }
}

// Walks the boundaries of one text and writes its segments or offsets.
class Segmenter {
public:
  Segmenter(lxuContext* ctx, std::uint32_t flags, bool backward, bool offsets) noexcept
      : ctx_(ctx), flags_(flags), backward_(backward), offsets_(offsets) {}

  // Appends the segments of text (one a line) or its boundary offsets (one line,
  // separated by spaces) to out. text must end with a zero unit after its
  // `length` units. Returns kExitOk, or kExitInternal after printing what the
  // library gave that cannot be a next boundary.
  [[nodiscard]] int run(const std::uint16_t* text, std::uint32_t length, std::string& out) const {
    const int code = backward_ ? walkBackward(text, length, out) : walkForward(text, length, out);
    if (offsets_) out += '\n';
    return code;
  }

private:
  [[nodiscard]] int walkForward(const std::uint16_t* text, std::uint32_t length, std::string& out) const {
    std::uint32_t at = 0;
    bool first = true;
    while (at < length) {
      const lxuCodeUnit* next = lxuSchBoundary(ctx_, text + at, length - at, 1, flags_);
      if (next == nullptr) break;
      if (next <= text + at || next > text + length) return badBoundary(next - text, at, length);
      const auto to = static_cast<std::uint32_t>(next - text);
      emit(text, at, to, to, first, out);
      first = false;
      at = to;
    }
    // The end is not a boundary forward; the last segment runs up to it.
    if (!offsets_ && at < length) appendSegment(text + at, length - at, out);
    return kExitOk;
  }

  [[nodiscard]] int walkBackward(const std::uint16_t* text, std::uint32_t length, std::string& out) const {
    std::uint32_t end = length;
    bool first = true;
    while (end > 0) {
      const lxuCodeUnit* previous = lxuSchBoundary(ctx_, text, end, 1, flags_ | LXU_SCH_BACKWARD);
      if (previous == nullptr) {
        printMessage(Msg::kBoundaryNone, {std::to_string(end)});
        return kExitInternal;
      }
      if (previous < text || previous >= text + end) return badBoundary(previous - text, end, length);
      const auto from = static_cast<std::uint32_t>(previous - text);
      emit(text, from, end, from, first, out);
      first = false;
      end = from;
    }
    return kExitOk;
  }

  // Writes the segment [from, to) or the offset of the boundary just found.
  void emit(const std::uint16_t* text, std::uint32_t from, std::uint32_t to, std::uint32_t boundary, bool first,
            std::string& out) const {
    if (offsets_) {
      if (!first) out += ' ';
      out += std::to_string(boundary);
    } else {
      appendSegment(text + from, to - from, out);
    }
  }

  static void appendSegment(const std::uint16_t* units, std::size_t count, std::string& out) {
    appendVisible(out, units, count);
    out += '\n';
  }

  [[nodiscard]] static int badBoundary(std::ptrdiff_t got, std::uint32_t last, std::uint32_t length) {
    printMessage(Msg::kBoundaryNext, {std::to_string(got), std::to_string(last), std::to_string(length)});
    return kExitInternal;
  }

  lxuContext* ctx_;
  std::uint32_t flags_;
  bool backward_;
  bool offsets_;
};

// Frees the line buffer of getline.
struct LineBuffer {
  char* bytes = nullptr;
  std::size_t capacity = 0;
  ~LineBuffer() { std::free(bytes); }
};

// Segments standard input line by line, each line with its line feed, so that a
// carriage return and line feed stay together as they would in the whole text;
// the answer to each line is written once its line feed has been read.
[[nodiscard]] int segmentInput(const Session& session, const Segmenter& segmenter) {
  LineBuffer buffer;
  std::uint64_t lineNumber = 0;
  std::uint64_t lineAt = 0;
  Units units;
  std::string out;
  for (;;) {
    errno = 0;
    const ssize_t got = ::getline(&buffer.bytes, &buffer.capacity, stdin);
    if (got < 0) {
      // getline also fails without setting the error indicator (ENOMEM), so only
      // a clean end of input ends the command well.
      if (std::feof(stdin) != 0 && std::ferror(stdin) == 0) return kExitOk;
      printMessage(Msg::kCannotReadInput, {std::strerror(errno != 0 ? errno : EIO)});
      return kExitBadInput;
    }
    ++lineNumber;
    const std::string_view bytes(buffer.bytes, static_cast<std::size_t>(got));
    units.clear();
    DecodeError err;
    // One unit fewer than a 32-bit length can give, so that the length never
    // reads as LXU_LENGTH_TO_ZERO.
    if (!decodeText(bytes, session.escapes, units, err, kMaxStringUnits - 1)) {
      const std::string byteOfLine = std::to_string(err.byteOffset);
      const std::string byteOfInput = std::to_string(lineAt + err.byteOffset);
      if (err.tooLong) {
        printMessage(Msg::kLineTooLong,
                     {std::to_string(lineNumber), std::to_string(kMaxStringUnits - 1), byteOfLine, byteOfInput});
      } else {
        printMessage(err.inEscape ? Msg::kLineEscape : Msg::kLineUtf8,
                     {std::to_string(lineNumber), byteOfLine, byteOfInput, reasonText(err)});
      }
      return kExitBadInput;
    }
    lineAt += static_cast<std::uint64_t>(got);
    const auto length = static_cast<std::uint32_t>(units.size());
    units.push_back(0);
    out.clear();
    if (const int code = segmenter.run(units.data(), length, out); code != kExitOk) return code;
    printOut(out);
    if (!flushOut()) return kExitWriteError;
  }
}

int runSegment(const Session& session, const CommandLine& line) {
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds) {
    if (!line.has(k.flag)) continue;
    if (kind != nullptr) {
      printMessage(Msg::kSegmentTwoKinds, {kind->flag, k.flag});
      return kExitUsage;
    }
    kind = &k;
  }
  if (kind == nullptr) {
    printMessage(Msg::kSegmentNoKind);
    return kExitUsage;
  }
  const Segmenter segmenter(session.ctx, kind->flags, line.has("--backward"), line.has("--offsets"));
  if (line.arguments.empty() || line.arguments[0] == "-") return segmentInput(session, segmenter);
  Units units;
  if (!decodeArgument(session, "TEXT", line.arguments[0], units)) return kExitBadInput;
  const auto length = static_cast<std::uint32_t>(units.size());
  units.push_back(0);
  std::string out;
  if (const int code = segmenter.run(units.data(), length, out); code != kExitOk) return code;
  printOut(out);
  return kExitOk;
}

} // namespace

constinit const Command kSegmentCommand = {
    "segment",
    "segment --grapheme|--word|--sentence|--line|--codepoint [--backward] [--offsets] [TEXT|-]",
    "split text at grapheme, word, sentence, line or code point boundaries",
    "Splits TEXT, or each line of standard input (without TEXT, or for '-'), at\n"
    "the boundaries of one kind (lxuSchBoundary) and prints one segment a line:\n"
    "\n"
    "  --grapheme    user-perceived characters (grapheme clusters)\n"
    "  --word        words, and the runs of spaces and punctuation between them\n"
    "  --sentence    sentences\n"
    "  --line        the places a line may be broken\n"
    "  --codepoint   code points (a surrogate pair is one)\n"
    "  --backward    walk from the end: segments and offsets come last first\n"
    "  --offsets     print the boundaries instead, as unit offsets from 0 on one\n"
    "                line: forward the boundaries after the start (the end is not\n"
    "                one, except a mandatory line break there), backward those\n"
    "                before the end, down to the start, which is one\n"
    "\n"
    "A segment is printed in the form --escapes reads: a backslash is doubled,\n"
    "controls (line feed \\u000A, carriage return \\u000D, tab \\u0009), U+2028,\n"
    "U+2029 and lone surrogates are written as \\uXXXX, and everything else, spaces\n"
    "included, as it is. Standard input is segmented one line at a time, each line\n"
    "with its line feed, and each line is answered once read; with --offsets each\n"
    "input line gives one output line, offsets counted from its start.\n"
    "\n"
    "Example: lxu segment --word 'Hello, world.'\n",
    kSegmentFlags,
    {},
    0,
    1,
    true,
    runSegment,
};

} // namespace lxucli
