// cli/cliNormalize.cpp: the normalize command: NFD, NFKD, NFC, NFKC or canonical
// ordering alone (lxuDecomposition, then lxuComposition for the composed forms) of
// text arguments or of standard input, and its entry. Standard input is cut into
// chunks only where normalization restarts independently, so the output is that
// of the whole input while memory stays bounded by a chunk, not by a line.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <unistd.h>

#include "cli/cliCommand.h"

namespace lxucli {

namespace {

// The bytes one read of standard input asks for.
constexpr std::size_t kReadBytes = std::size_t{1} << 20;

// A chunk with no cut of the first choice grows up to this; then it is cut before
// a character of combining class 0, which is exact unless that character combines
// with the one before it (a Hangul vowel or trailing jamo, a few Indic vowel signs).
constexpr std::size_t kHardCapBytes = std::size_t{16} << 20;

// The units of the decomposition destination the command starts with.
constexpr std::size_t kFirstDestinationUnits = std::size_t{64} << 10;

// The most UTF-16 units one source unit decomposes into (U+FDFA gives 18), so a
// segment of n source units never needs more than n times this.
constexpr std::size_t kMostUnitsPerUnit = 18;

// The most units a chunk may have: lxuDecomposition's position is a signed 32-bit
// unit offset.
constexpr std::size_t kMaxChunkUnits = 0x7FFFFFFF;

// One form the command computes: its option, the lxuDecomposition mode, and
// whether lxuComposition follows.
struct Form {
  std::string_view flag;
  std::uint8_t mode;
  bool compose;
};

constexpr Form kForms[] = {
    {"--nfd", LXU_DECOMP_CANONICAL, false},     {"--nfkd", LXU_DECOMP_COMPATIBILITY, false},
    {"--nfc", LXU_DECOMP_CANONICAL, true},      {"--nfkc", LXU_DECOMP_COMPATIBILITY, true},
    {"--order", LXU_DECOMP_NONE, false},
};

constexpr std::string_view kFormFlags[] = {"--nfd", "--nfkd", "--nfc", "--nfkc", "--order"};
static_assert(std::size(kFormFlags) == std::size(kForms));

// Normalizes chunks of UTF-16 text, each one beginning where normalization can
// restart, into UTF-8. The destination and the buffers of the composed forms are
// kept from chunk to chunk, so a run allocates only while a chunk is larger than
// every one before it.
class Normalizer {
public:
  Normalizer(lxuContext* ctx, const Form& form) : ctx_(ctx), form_(form), destination_(kFirstDestinationUnits) {}

  // Appends the normalized form of src to out. Returns kExitOk, or kExitInternal
  // after printing why the library gave no result.
  [[nodiscard]] int run(const Units& src, std::string& out) {
    if (!form_.compose) {
      return decompose(src, [&out](const std::uint16_t* units, std::uint32_t count) { appendUtf8(out, units, count); });
    }
    decomposed_.clear();
    const int code = decompose(src, [this](const std::uint16_t* units, std::uint32_t count) {
      decomposed_.insert(decomposed_.end(), units, units + count);
    });
    if (code != kExitOk || decomposed_.empty()) return code;
    if (decomposed_.size() > 0xFFFFFFFF) {
      printMessage(Msg::kComposeTooLong);
      return kExitInternal;
    }
    // lxuComposition never writes more units than its source has.
    composed_.resize(decomposed_.size());
    const auto count = static_cast<std::uint32_t>(decomposed_.size());
    const std::uint32_t written = lxuComposition(ctx_, composed_.data(), decomposed_.data(), count);
    if (written == LXU_NORM_ERROR || written > count) {
      printMessage(Msg::kComposeNoResult, {std::to_string(count)});
      return kExitInternal;
    }
    appendUtf8(out, composed_.data(), written);
    return kExitOk;
  }

private:
  // Runs lxuDecomposition over src until the position reads LXU_NORM_ENDED and
  // hands every batch it writes to emit. A call that writes nothing and leaves the
  // position where it was met a segment longer than the destination, which is
  // then doubled, up to what the rest of the chunk can decompose into.
  template <class Emit> [[nodiscard]] int decompose(const Units& src, Emit emit) {
    if (src.empty()) return kExitOk;
    const auto srcUnits = static_cast<std::uint32_t>(src.size());
    // Ordering alone orders what one call copies, so the chunk goes in one call.
    if (form_.mode == LXU_DECOMP_NONE && destination_.size() < src.size()) destination_.resize(src.size());
    std::int32_t position = 0;
    while (position != LXU_NORM_ENDED) {
      const std::int32_t before = position;
      const std::uint32_t written = lxuDecomposition(ctx_, destination_.data(),
                                                     static_cast<std::uint32_t>(destination_.size()), src.data(),
                                                     srcUnits, &position, form_.mode);
      if (written == LXU_NORM_ERROR || written > destination_.size()) {
        printMessage(Msg::kDecomposeNoResult, {std::to_string(before), std::to_string(srcUnits)});
        return kExitInternal;
      }
      if (written > 0) emit(destination_.data(), written);
      if (position == LXU_NORM_ENDED) break;
      if (position < before || (position == before && written > 0) || static_cast<std::uint32_t>(position) > srcUnits) {
        printMessage(Msg::kDecomposePosition,
                     {std::to_string(position), std::to_string(before), std::to_string(srcUnits)});
        return kExitInternal;
      }
      if (position != before) continue;
      const std::size_t most = std::min<std::size_t>(
          (srcUnits - static_cast<std::size_t>(position)) * kMostUnitsPerUnit, 0xFFFFFFFF);
      if (destination_.size() >= most) {
        printMessage(Msg::kDecomposeNoSegment, {std::to_string(position), std::to_string(destination_.size())});
        return kExitInternal;
      }
      destination_.resize(std::min(destination_.size() * 2, most));
    }
    return kExitOk;
  }

  lxuContext* ctx_;
  const Form& form_;
  Units destination_;
  Units decomposed_;
  Units composed_;
};

// The code point whose UTF-8 form begins at bytes[at], or -1 when the bytes there
// are not one complete, well-formed sequence (the input may be invalid, or the
// sequence may go on in bytes not read yet).
[[nodiscard]] std::int32_t codePointAt(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return lead;
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > bytes.size()) return -1;
  std::uint32_t cp = lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[at + i]);
    if ((next & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  return static_cast<std::int32_t>(cp);
}

// True when bytes[at] begins a code point before which normalization restarts
// independently in every form: one below U+0300 (all of class 0, none composing
// with what precedes it, none decomposing into a mark first) or a CJK ideograph.
[[nodiscard]] bool safeBefore(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80 || (lead >= 0xC2 && lead < 0xCC)) return true; // U+0000..U+02FF
  if (lead < 0xE3 || lead > 0xF0) return false;
  const std::int32_t cp = codePointAt(bytes, at);
  return (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// True for a UTF-8 continuation byte, which never begins a code point.
[[nodiscard]] bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The fallback cut of a chunk that reached kHardCapBytes without a safe one:
// before the last character of combining class 0 whose decomposition begins with
// a character of class 0 too (U+0F73, of class 0, decomposes into two marks);
// failing that, before the last character, so the chunk still ends on a whole
// sequence. Never 0.
[[nodiscard]] std::size_t fallbackCut(lxuContext* ctx, std::string_view bytes) {
  std::size_t lastStart = 0;
  for (std::size_t at = bytes.size(); at-- > 1;) {
    if (isContinuation(bytes[at])) continue;
    if (lastStart == 0) lastStart = at;
    const std::int32_t cp = codePointAt(bytes, at);
    if (cp < 0 || lxu4GCombiningClass(ctx, static_cast<std::uint32_t>(cp)) != 0) continue;
    std::uint16_t first[32];
    const std::int32_t n = lxu4Decomposition(ctx, first, 32, static_cast<std::uint32_t>(cp), LXU_DECOMP_COMPATIBILITY);
    if (n <= 0) continue;
    const std::uint32_t head =
        (first[0] >= 0xD800 && first[0] <= 0xDBFF && n >= 2) ? (std::uint32_t{first[0]} << 16) | first[1] : first[0];
    if (lxu4GCombiningClass(ctx, head) == 0) return at;
  }
  return lastStart != 0 ? lastStart : bytes.size();
}

// Where the bytes read so far are cut: the chunk is bytes[0..cut), the rest waits
// for more input. With escapes a chunk is whole lines, since an escape can stand
// for a mark that the bytes do not show; without, the cut is the later of "after
// the last line feed" (a line feed combines with nothing) and "before the last
// safe code point", and past kHardCapBytes the fallback. The bytes searched in
// vain are remembered, so a long run without a cut is searched once, not once
// per read.
class CutFinder {
public:
  CutFinder(lxuContext* ctx, bool escapes) noexcept : ctx_(ctx), escapes_(escapes) {}

  // The cut for bytes, or 0 to read more.
  [[nodiscard]] std::size_t find(std::string_view bytes) {
    const std::string_view fresh = bytes.substr(std::min(searched_, bytes.size()));
    const std::size_t newline = fresh.rfind('\n');
    const std::size_t afterNewline = newline == std::string_view::npos ? 0 : bytes.size() - fresh.size() + newline + 1;
    std::size_t cut = afterNewline;
    if (!escapes_) {
      const std::size_t lowest = std::max({afterNewline + 1, bytes.size() - fresh.size(), std::size_t{1}});
      for (std::size_t at = bytes.size(); at-- > lowest;) {
        if (safeBefore(bytes, at)) {
          cut = at;
          break;
        }
      }
      if (cut == 0 && bytes.size() >= kHardCapBytes) cut = fallbackCut(ctx_, bytes);
    }
    // What follows the cut, or all the bytes when there is none, has no cut but
    // perhaps in its last three bytes, the start of a sequence not read whole.
    const std::size_t rest = bytes.size() - cut;
    searched_ = rest > 3 ? rest - 3 : 0;
    return cut;
  }

private:
  lxuContext* ctx_;
  bool escapes_;
  std::size_t searched_ = 0; // the leading bytes known to hold no cut
};

// Decodes, normalizes and writes one chunk of standard input.
[[nodiscard]] int writeChunk(Normalizer& normalizer, const Units& units, std::string& out) {
  out.clear();
  if (const int code = normalizer.run(units, out); code != kExitOk) return code;
  printOut(out);
  return flushOut() ? kExitOk : kExitWriteError;
}

// Normalizes standard input chunk by chunk, writing each chunk's result as soon
// as it is cut; an input line is answered once its line feed has been read.
[[nodiscard]] int normalizeInput(const Session& session, Normalizer& normalizer) {
  const int fd = fileno(stdin);
  std::string buffer;            // bytes read and not yet normalized
  std::uint64_t bufferAt = 0;    // the input offset of buffer[0]
  std::uint64_t lineNumber = 1;  // the line buffer[0] belongs to
  std::uint64_t lineAt = 0;      // the input offset of that line's first byte
  bool ended = false;
  CutFinder cuts(session.ctx, session.escapes);
  Units units;
  std::string out;
  while (!ended || !buffer.empty()) {
    if (!ended) {
      const std::size_t held = buffer.size();
      buffer.resize(held + kReadBytes);
      ssize_t got = 0;
      do {
        got = ::read(fd, buffer.data() + held, kReadBytes);
      } while (got < 0 && errno == EINTR);
      if (got < 0) {
        printMessage(Msg::kCannotReadInput, {std::strerror(errno)});
        return kExitBadInput;
      }
      buffer.resize(held + static_cast<std::size_t>(got));
      ended = got == 0;
    }
    const std::size_t cut = ended ? buffer.size() : cuts.find(buffer);
    if (cut == 0) continue;
    const std::string_view chunk(buffer.data(), cut);
    units.clear();
    DecodeError err;
    if (!decodeText(chunk, session.escapes, units, err, kMaxChunkUnits)) {
      // The lines before the faulty one are written first, as validate reports them.
      const std::string_view before = chunk.substr(0, err.byteOffset);
      const std::size_t newline = before.rfind('\n');
      std::uint64_t errorLine = lineNumber;
      std::uint64_t errorLineAt = lineAt;
      if (newline != std::string_view::npos) {
        errorLine += static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
        errorLineAt = bufferAt + newline + 1;
        units.clear();
        DecodeError unused;
        if (decodeText(chunk.substr(0, newline + 1), session.escapes, units, unused, kMaxChunkUnits)) {
          if (const int code = writeChunk(normalizer, units, out); code != kExitOk) return code;
        }
      }
      const std::uint64_t errorAt = bufferAt + err.byteOffset;
      const std::string byteOfLine = std::to_string(errorAt - errorLineAt);
      const std::string byteOfInput = std::to_string(errorAt);
      if (err.tooLong) {
        printMessage(Msg::kLineTooLongChunk,
                     {std::to_string(errorLine), std::to_string(kMaxChunkUnits), byteOfLine, byteOfInput});
      } else {
        printMessage(err.inEscape ? Msg::kLineEscape : Msg::kLineUtf8,
                     {std::to_string(errorLine), byteOfLine, byteOfInput, reasonText(err)});
      }
      return kExitBadInput;
    }
    if (const int code = writeChunk(normalizer, units, out); code != kExitOk) return code;
    if (const std::size_t newline = chunk.rfind('\n'); newline != std::string_view::npos) {
      lineNumber += static_cast<std::uint64_t>(std::count(chunk.begin(), chunk.end(), '\n'));
      lineAt = bufferAt + newline + 1;
    }
    buffer.erase(0, cut);
    bufferAt += cut;
  }
  return kExitOk;
}

int runNormalize(const Session& session, const CommandLine& line) {
  const Form* form = nullptr;
  for (const Form& f : kForms) {
    if (!line.has(f.flag)) continue;
    if (form != nullptr) {
      printMessage(Msg::kNormalizeTwoForms, {form->flag, f.flag});
      return kExitUsage;
    }
    form = &f;
  }
  if (form == nullptr) {
    printMessage(Msg::kNormalizeNoForm);
    return kExitUsage;
  }
  Normalizer normalizer(session.ctx, *form);
  if (line.arguments.empty() || (line.arguments.size() == 1 && line.arguments[0] == "-")) {
    return normalizeInput(session, normalizer);
  }
  Units units;
  std::string out;
  for (std::size_t i = 0; i < line.arguments.size(); ++i) {
    const std::string what = line.arguments.size() == 1 ? std::string("TEXT") : "TEXT " + std::to_string(i + 1);
    units.clear();
    if (!decodeArgument(session, what, line.arguments[i], units)) return kExitBadInput;
    out.clear();
    if (const int code = normalizer.run(units, out); code != kExitOk) return code;
    out.push_back('\n');
    printOut(out);
  }
  return kExitOk;
}

} // namespace

constinit const Command kNormalizeCommand = {
    "normalize",
    "normalize --nfd|--nfkd|--nfc|--nfkc|--order [TEXT...|-]",
    "NFD, NFKD, NFC, NFKC or canonical order of text",
    "Prints each TEXT, one per line, or standard input (without TEXT, or for a\n"
    "lone '-'), in the chosen form:\n"
    "\n"
    "  --nfd     canonical decomposition (lxuDecomposition, canonical mode)\n"
    "  --nfkd    compatibility decomposition (compatibility mode)\n"
    "  --nfc     canonical decomposition, then composition (lxuComposition)\n"
    "  --nfkc    compatibility decomposition, then composition\n"
    "  --order   combining marks put into canonical order, nothing decomposed\n"
    "\n"
    "The result is exact to the Unicode version of the character data, for any\n"
    "number of marks on one base. Standard input streams: it is cut into chunks\n"
    "only where normalization restarts independently (before a code point below\n"
    "U+0300 or a CJK ideograph, or after a line feed), so a file of any size, even\n"
    "one single line, runs in bounded memory and each line is written once read.\n"
    "A run of 16 MiB without such a point is cut before a character of combining\n"
    "class 0. With --escapes, standard input is read in whole lines.\n"
    "\n"
    "Invalid UTF-8 stops the command with exit code 3 and names the line and the\n"
    "byte; the lines before it have been written. A lone surrogate (from an\n"
    "escape) is written as U+FFFD, which UTF-8 can carry.\n"
    "\n"
    "Example: lxu normalize --nfc $'e\\u0301'\n",
    kFormFlags,
    {},
    0,
    static_cast<std::size_t>(-1),
    true,
    runNormalize,
};

} // namespace lxucli
