// fuzz/fuzzBoundary.cpp: lxuSchBoundary of every kind in both directions, counts
// 1 up to the last boundary. Every result lies within the text and never inside
// a surrogate pair; successive counts move strictly away from the start point;
// the boundaries found forwards are those found backwards; code points (no kind)
// are exactly the code-point boundaries; a flags word with several kinds acts as
// the first of them; the zero-terminated form finds what the measured one does.
// Input: a kind byte, a mode byte, a flags word, then the text's units.
#include <algorithm>

#include "fuzzSupport.h"

namespace {

constexpr std::uint32_t kKindBits = LXU_BND_GRAPHEME | LXU_BND_WORD | LXU_BND_SENTENCE | LXU_BND_LINE;
constexpr std::uint32_t kKinds[] = {0, LXU_BND_GRAPHEME, LXU_BND_WORD, LXU_BND_SENTENCE, LXU_BND_LINE};

// The kind a flags word names: the first of grapheme, word, sentence and line
// that is set, 0 (code points) when none is.
[[nodiscard]] std::uint32_t kindOf(std::uint32_t flags) noexcept {
  for (std::uint32_t kind : kKinds)
    if (kind != 0 && (flags & kind) != 0) return kind;
  return 0;
}

[[nodiscard]] const char *nameOf(std::uint32_t kind) noexcept {
  switch (kind) {
  case LXU_BND_GRAPHEME: return "grapheme";
  case LXU_BND_WORD: return "word";
  case LXU_BND_SENTENCE: return "sentence";
  case LXU_BND_LINE: return "line";
  default: return "code point";
  }
}

// True when position i of s (0 < i < n) falls between the halves of a pair.
[[nodiscard]] bool insidePair(const lxuCodeUnit *s, std::uint32_t i, std::uint32_t n) noexcept {
  return i > 0 && i < n && fuzz::isHigh(s[i - 1]) && fuzz::isLow(s[i]);
}

struct Walk {
  std::vector<std::uint32_t> offsets; // in the order found
  bool stalled = false;               // a count gave a result that does not move on
};

// The results of counts 1, 2, ... in one direction until the first null, as
// offsets from s, checking each on the way. A broken order ends the walk, so
// that a faulty search cannot keep the run going for ever.
Walk walk(lxuContext *ctx, const fuzz::Units &buffer, std::uint32_t len, std::uint32_t lenArgument,
          std::uint32_t flags, bool backward) {
  const lxuCodeUnit *s = buffer.data();
  const std::uint32_t kind = kindOf(flags);
  Walk w;
  std::uint32_t previous = backward ? len : 0;
  for (std::uint32_t count = 1; count <= len + 2; ++count) {
    const lxuCodeUnit *got = lxuSchBoundary(ctx, s, lenArgument, count, flags);
    if (got == nullptr) return w;
    const long at = fuzz::offsetOf(got, s);
    // Forwards a result lies after the start and before the end, which counts
    // only for lines; backwards it lies before the end, the start included.
    const bool endAllowed = kind == LXU_BND_LINE;
    const bool inside = backward ? at >= 0 && at < static_cast<long>(len)
                                 : at > 0 && (at < static_cast<long>(len) || (endAllowed && at == static_cast<long>(len)));
    if (!inside) {
      fuzz::dumpUnits("text", s, len);
      fuzz::fail("%s boundary %s, count %u (flags 0x%X, length %u): offset %ld is outside the text", nameOf(kind),
                 backward ? "backwards" : "forwards", count, flags, len, at);
    }
    const auto offset = static_cast<std::uint32_t>(at);
    if (insidePair(s, offset, len)) {
      fuzz::dumpUnits("text", s, len);
      fuzz::fail("%s boundary %s, count %u (flags 0x%X): offset %u splits a surrogate pair", nameOf(kind),
                 backward ? "backwards" : "forwards", count, flags, offset);
    }
    if (backward ? offset >= previous : offset <= previous) {
      fuzz::dumpUnits("text", s, len);
      fuzz::fail("%s boundary %s: count %u gives offset %u, count %u gave %u", nameOf(kind),
                 backward ? "backwards" : "forwards", count, offset, count - 1, previous);
    }
    w.offsets.push_back(offset);
    previous = offset;
  }
  w.stalled = true;
  return w;
}

// The code-point boundaries of s strictly between 0 and n: every position but
// those between the halves of a pair.
std::vector<std::uint32_t> codePointBoundaries(const lxuCodeUnit *s, std::uint32_t n) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t i = 1; i < n; ++i)
    if (!insidePair(s, i, n)) out.push_back(i);
  return out;
}

void report(const char *what, std::uint32_t flags, const lxuCodeUnit *s, std::uint32_t len,
            const std::vector<std::uint32_t> &a, const std::vector<std::uint32_t> &b) {
  fuzz::dumpUnits("text", s, len);
  std::fprintf(stderr, "  first: ");
  for (std::size_t i = 0; i < a.size() && i < 48; ++i) std::fprintf(stderr, " %u", a[i]);
  std::fprintf(stderr, "\n  second:");
  for (std::size_t i = 0; i < b.size() && i < 48; ++i) std::fprintf(stderr, " %u", b[i]);
  std::fprintf(stderr, "\n");
  fuzz::fail("%s boundaries (flags 0x%X, length %u): %s", nameOf(kindOf(flags)), flags, len, what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const std::uint8_t kindByte = in.byte();
  const std::uint8_t mode = in.byte();
  const std::uint32_t word = in.word();
  std::vector<lxuCodeUnit> units = in.units();

  // The flags: one kind, or with bit 3 of the kind byte any combination of kind
  // bits from the word; with bit 4 unrelated bits of the word besides. A stray
  // LXU_SCH_BACKWARD in the word is taken out: the walk sets it itself.
  std::uint32_t flags = kKinds[kindByte % 5];
  if ((kindByte & 8) != 0) flags = word & kKindBits;
  if ((kindByte & 16) != 0) flags |= word & ~(kKindBits | LXU_SCH_BACKWARD);
  const std::uint32_t kind = kindOf(flags);

  // The text: measured, in a block of exactly its units, or (mode bit 0)
  // zero-terminated, when it ends at its first zero unit. A measured text holds
  // zero units only with mode bit 3: whether they end it the interface does not
  // say, so such a text is held only to the checks of each result on its own.
  const bool terminated = (mode & 1) != 0;
  const bool zeros = !terminated && (mode & 8) != 0;
  if (!terminated && !zeros) std::replace(units.begin(), units.end(), lxuCodeUnit{0}, lxuCodeUnit{0x000A});
  const fuzz::Units text(units, terminated);
  const auto len = terminated ? fuzz::unitsBeforeZero(text.data(), units.size())
                              : static_cast<std::uint32_t>(units.size());
  const std::uint32_t lenArgument = terminated ? LXU_LENGTH_TO_ZERO : len;
  const lxuCodeUnit *s = text.data();

  // Count 0 gives the start point itself, an empty text included, but for code
  // points: forward they have no start where the text is empty or begins with a
  // zero unit.
  const bool codePoints = (flags & (LXU_BND_GRAPHEME | LXU_BND_WORD | LXU_BND_SENTENCE | LXU_BND_LINE)) == 0;
  const bool noStart = codePoints && (len == 0 || s[0] == 0);
  if (lxuSchBoundary(ctx, s, lenArgument, 0, flags) != (noStart ? nullptr : s))
    fuzz::fail("count 0 forwards (flags 0x%X) does not give the start of the text", flags);
  if (lxuSchBoundary(ctx, s, lenArgument, 0, flags | LXU_SCH_BACKWARD) != s + len)
    fuzz::fail("count 0 backwards (flags 0x%X) does not give the end of the text", flags);

  // An empty text has no boundary after its start and at most the start before
  // its end.
  if (len == 0) {
    for (std::uint32_t count = 1; count <= 2; ++count) {
      const lxuCodeUnit *ahead = lxuSchBoundary(ctx, s, lenArgument, count, flags);
      const lxuCodeUnit *behind = lxuSchBoundary(ctx, s, lenArgument, count, flags | LXU_SCH_BACKWARD);
      if ((ahead != nullptr && ahead != s) || (behind != nullptr && behind != s))
        fuzz::fail("an empty text (flags 0x%X, count %u) gave offsets %ld and %ld", flags, count,
                   fuzz::offsetOf(ahead, s), fuzz::offsetOf(behind, s));
    }
    return 0;
  }

  const Walk forward = walk(ctx, text, len, lenArgument, flags, false);
  const Walk backward = walk(ctx, text, len, lenArgument, flags | LXU_SCH_BACKWARD, true);
  if (forward.stalled || backward.stalled) fuzz::fail("more boundaries than units (flags 0x%X)", flags);

  if (zeros) return 0;

  // Both directions find the same boundaries: forwards adds the start, drops the
  // end a line search may report; backwards comes in reverse order.
  std::vector<std::uint32_t> ahead = forward.offsets;
  if (!ahead.empty() && ahead.back() == len) ahead.pop_back();
  ahead.insert(ahead.begin(), 0);
  std::vector<std::uint32_t> behind(backward.offsets.rbegin(), backward.offsets.rend());
  if (ahead != behind) report("forwards and backwards differ", flags, s, len, ahead, behind);

  // Without a kind the boundaries are those of the code points.
  if (kind == 0) {
    const std::vector<std::uint32_t> inner(ahead.begin() + 1, ahead.end());
    const std::vector<std::uint32_t> want = codePointBoundaries(s, len);
    if (inner != want) report("code-point boundaries differ from the code points", flags, s, len, inner, want);
  }

  // Several kinds act as the first of them: compare a few counts with the kind
  // alone (mode bit 1), each direction.
  if ((mode & 2) != 0 && (flags & kKindBits) != kind) {
    const std::uint32_t alone = (flags & ~kKindBits) | kind;
    for (std::uint32_t count = 1; count <= 4; ++count)
      for (std::uint32_t direction : {0u, static_cast<std::uint32_t>(LXU_SCH_BACKWARD)})
        if (lxuSchBoundary(ctx, s, lenArgument, count, flags | direction) !=
            lxuSchBoundary(ctx, s, lenArgument, count, alone | direction))
          fuzz::fail("flags 0x%X and the first kind alone (0x%X) differ at count %u%s", flags, alone, count,
                     direction != 0 ? " backwards" : "");
  }

  // The zero-terminated form finds the boundaries the measured form finds over
  // the units before the zero unit (mode bit 2), apart from the end itself,
  // which a line search may count at a zero unit.
  if (terminated && (mode & 4) != 0) {
    const fuzz::Units measured(std::vector<lxuCodeUnit>(units.begin(), units.begin() + len), false);
    const Walk mForward = walk(ctx, measured, len, len, flags, false);
    const Walk mBackward = walk(ctx, measured, len, len, flags | LXU_SCH_BACKWARD, true);
    auto strip = [len](std::vector<std::uint32_t> v) {
      if (!v.empty() && v.back() == len) v.pop_back();
      return v;
    };
    if (strip(mForward.offsets) != strip(forward.offsets))
      report("forwards, the zero-terminated and the measured text differ", flags, s, len, forward.offsets,
             mForward.offsets);
    if (mBackward.offsets != backward.offsets)
      report("backwards, the zero-terminated and the measured text differ", flags, s, len, backward.offsets,
             mBackward.offsets);
  }
  return 0;
}
