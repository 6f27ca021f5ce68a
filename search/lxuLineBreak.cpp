// search/lxuLineBreak.cpp: line-break opportunities through the pair table, over
// the line-break classes the NLS core gives each character. A surrogate pair is one
// character, so no boundary falls inside it, and both directions find the same
// boundaries: a run of spaces stays with the segment before it, the boundary
// coming at the first character after the spaces.
#include <array>
#include <iterator>

#include "nls.h"
#include "search/lxuBoundary.h"

namespace lxu::boundary {
namespace {

inline constexpr std::uint32_t kClasses = 36;
inline constexpr std::uint32_t kSpace = 9; // skipped while scanning
using PairTable = std::array<std::array<std::uint8_t, kClasses>, kClasses>;

// Rows 3..28 of the pair table, columns 0..35 in the groups of three the table is
// written in (rows 0 and 2 and 29..35 are all 0, row 1 all 0 but column 2). The
// class of the earlier character picks the row, that of the later one the column:
// 0 break, 1 break only when spaces came between, 2 (and any other value) no break.
inline constexpr const char *kRows[] = {
    /* 3 */ "222 102 110 210 011 021 201 221 000 000 000 000",
    /* 4 */ "222 202 020 220 022 022 200 220 000 000 000 000",
    /* 5 */ "222 002 000 200 000 000 000 000 000 000 000 000",
    /* 6 */ "222 102 110 210 011 021 200 220 000 000 000 000",
    /* 7 */ "222 122 112 211 111 121 211 221 112 220 000 000",
    /* 8 */ "222 202 020 220 022 022 200 220 000 000 000 000",
    /* 9 */ "222 202 020 020 022 022 200 220 000 000 000 000",
    /* 10 */ "222 102 010 210 011 021 200 220 000 000 000 000",
    /* 11 */ "222 122 112 211 111 121 211 221 112 220 000 000",
    /* 12 */ "222 102 010 210 211 021 200 220 000 000 000 000",
    /* 13 */ "222 102 010 210 011 021 200 220 000 000 000 000",
    /* 14 */ "222 102 010 210 011 021 200 220 010 000 000 000",
    /* 15 */ "222 122 222 222 222 222 222 222 222 220 000 000",
    /* 16 */ "222 102 010 210 012 021 200 220 010 000 000 000",
    /* 17 */ "222 122 112 211 111 221 211 221 112 220 000 000",
    /* 18 */ "222 102 010 210 011 021 200 220 010 000 000 000",
    /* 19 */ "222 102 110 210 011 021 200 220 010 000 000 000",
    /* 20 */ "222 102 110 210 011 021 201 221 010 000 000 000",
    /* 21 */ "222 102 010 210 011 021 201 220 000 000 000 000",
    /* 22 */ "222 102 010 210 011 021 201 220 000 000 000 000",
    /* 23 */ "222 102 110 210 011 021 201 221 000 000 000 000",
    /* 24 */ "222 102 010 210 011 121 211 221 000 000 000 000",
    /* 25 */ "222 102 010 210 011 021 200 220 000 000 000 000",
    /* 26 */ "222 202 020 220 022 022 200 220 000 000 000 000",
    /* 27 */ "222 202 020 220 022 022 200 220 000 000 000 000",
    /* 28 */ "222 202 020 220 022 022 200 220 000 000 000 000",
};
inline constexpr std::uint32_t kFirstListedRow = 3;

[[nodiscard]] consteval PairTable makePairTable() {
  PairTable table{};
  table[1][2] = 2; // CR x LF
  for (std::uint32_t r = 0; r < std::size(kRows); ++r) {
    std::uint32_t column = 0;
    for (const char *c = kRows[r]; *c != '\0' && column < kClasses; ++c)
      if (*c != ' ') table[kFirstListedRow + r][column++] = static_cast<std::uint8_t>(*c - '0');
  }
  return table;
}

// Every listed row has 36 digits 0..2, in groups of three.
[[nodiscard]] consteval bool rowsWellFormed() {
  for (const char *row : kRows) {
    std::uint32_t digits = 0;
    for (const char *c = row; *c != '\0'; ++c) {
      if (*c == ' ') continue;
      if (*c < '0' || *c > '2') return false;
      ++digits;
    }
    if (digits != kClasses) return false;
  }
  return std::size(kRows) == 26;
}
static_assert(rowsWellFormed());
inline constexpr PairTable kPairs = makePairTable();
static_assert(kPairs[1][2] == 2 && kPairs[15][9] == 2 && kPairs[24][15] == 1 && kPairs[28][35] == 0);

// Whether a break falls between a character of class before and one of class
// after, given whether space units were skipped between them.
[[nodiscard]] bool breaksBetween(std::uint32_t before, std::uint32_t after, bool spacesBetween) noexcept {
  const std::uint8_t v = kPairs[before][after];
  return v == 0 || (v == 1 && spacesBetween);
}

// The object of the context's own character set, which nlsLineBreakClass takes
// (its classes do not depend on it); null when the context has none loaded.
[[nodiscard]] const unsigned char *charsetObject(const lxuContext *ctx) noexcept {
  if (ctx == nullptr || ctx->environment == nullptr) return nullptr;
  const nlsObjectDirectory *directory = ctx->environment->objectDirectory;
  if (directory == nullptr || ctx->charsetIndex >= directory->objectCount) return nullptr;
  return directory->objectTable[ctx->charsetIndex];
}

// lxuLineClass: the class of unit, or of the pair unit and next form (next 0 when
// nothing follows). A class beyond the table (the NLS core's load check rules it
// out) is read as the last one, which breaks everywhere.
[[nodiscard]] std::uint32_t lineClass(lxuContext *ctx, std::uint32_t unit, std::uint32_t next) noexcept {
  const unsigned char bytes[4] = {static_cast<unsigned char>(unit >> 8), static_cast<unsigned char>(unit),
                                  static_cast<unsigned char>(next >> 8), static_cast<unsigned char>(next)};
  const std::uint32_t length = isHighSurrogate(unit) && isLowSurrogate(next) ? 4 : 2;
  const std::uint32_t c = nlsLineBreakClass(charsetObject(ctx), bytes, length) & 0xFFFFu;
  LXU_ASSERT(c < kClasses);
  return c < kClasses ? c : kClasses - 1;
}

// One character read backward: units first..last of the text, last being where
// the backward scan met it; a pair when the unit there is the low half of one.
struct BackChar {
  std::size_t first;
  std::size_t last;
  std::uint32_t lineClass;
};
[[nodiscard]] BackChar charEndingAt(lxuContext *ctx, const lxuCodeUnit *text, std::size_t last) noexcept {
  if (last > 0 && isLowSurrogate(text[last]) && isHighSurrogate(text[last - 1]))
    return {last - 1, last, lineClass(ctx, text[last - 1], text[last])};
  return {last, last, lineClass(ctx, text[last], 0)};
}

} // namespace

// The forward step as a segment boundary is defined: a boundary falls before a
// non-space character when the pair table breaks between the last non-space
// character before it and it (with "spaces between" when space units separate
// them); a text that starts with spaces has the space class itself before its
// first non-space character. The backward step looks for the same boundaries,
// scanning from p back over spaces to a non-space character and then pairing each
// non-space character with the one before it; it returns the later of the two, the
// position the forward step returns, never the end of the earlier one.
const lxuCodeUnit *previousLine(lxuContext *ctx, const lxuCodeUnit *p, const lxuCodeUnit *start) noexcept {
  if (p < start || *p == 0) return nullptr;
  // The last non-space character at or before p.
  BackChar later = charEndingAt(ctx, start, static_cast<std::size_t>(p - start));
  while (later.lineClass == kSpace) {
    if (later.first == 0) return start;
    later = charEndingAt(ctx, start, later.first - 1);
  }
  for (;;) {
    if (later.first == 0) return start;
    // The non-space character before it, or the space at the start of the text.
    BackChar earlier = charEndingAt(ctx, start, later.first - 1);
    while (earlier.lineClass == kSpace && earlier.first > 0) earlier = charEndingAt(ctx, start, earlier.first - 1);
    const bool spacesBetween = earlier.last + 1 < later.first;
    if (breaksBetween(earlier.lineClass, later.lineClass, spacesBetween)) return start + later.first;
    if (earlier.lineClass == kSpace) return start; // only spaces before it
    later = earlier;
  }
}

const lxuCodeUnit *nextLine(lxuContext *ctx, const lxuCodeUnit *p, std::uint32_t &budget) noexcept {
  // The budget first: an empty counted text has no unit at p to read.
  if (budget == 0 || *p == 0) return nullptr;
  // A pair is one character when both units lie within the budget.
  const auto widthAt = [&](const lxuCodeUnit *q) -> std::uint32_t {
    return budget >= 2 && isHighSurrogate(q[0]) && isLowSurrogate(q[1]) ? 2 : 1;
  };
  const auto classAt = [&](const lxuCodeUnit *q, std::uint32_t width) {
    return lineClass(ctx, q[0], width == 2 ? q[1] : 0);
  };
  std::uint32_t width = widthAt(p);
  std::uint32_t previous = classAt(p, width);
  budget -= width;
  if (budget == 0) return nullptr;
  const lxuCodeUnit *q = p + width;
  const lxuCodeUnit *previousEnd = q; // one past the last non-space character
  for (;;) {
    if (*q == 0) return q; // the end of a zero-terminated text is a line boundary
    width = widthAt(q);
    const std::uint32_t c = classAt(q, width);
    if (c != kSpace) {
      if (breaksBetween(previous, c, q > previousEnd)) return q;
      previous = c;
      previousEnd = q + width;
    }
    budget -= width;
    q += width;
    if (budget == 0) return nullptr;
  }
}

} // namespace lxu::boundary
