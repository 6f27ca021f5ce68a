// layout/breakData.h: the byte layout of the break data object, which gives every
// code point its line-break class (a row and column of lxu's line pair table) and
// its segment class (nlsSegmentClass), and the mapping of the Unicode line-break
// classes onto the pair table's numbers. The data compiler writes this layout, the
// NLS core checks it on load and reads it through layout/breakDataReader.h.
#ifndef LAYOUT_BREAK_DATA_H
#define LAYOUT_BREAK_DATA_H

#include <array>
#include <cstdint>
#include <string_view>

#include "layout/object.h"

namespace layout::breakdata {

// The object's kind and id in the catalogue: one object, of a kind of its own.
inline constexpr std::uint16_t kObjectKind = 6;
inline constexpr std::uint16_t kObjectId = 1;

// ---- Header and tables: byte offsets from the start of the object. --------------
//
// 0x000..0x05C is the identification header of layout/object.h. A code point cp
// (0..0x10FFFF; a lone surrogate is looked up as the code point of its own value)
// is found in three steps of fixed shape:
//   block = kStage1[cp >> kBlockShift]                     (u16, < kBlockCount)
//   index = kStage2 byte at block * kBlockUnits + (cp & kBlockMask)   (< kValueCount)
//   value = kValues[index]                                 (u16)
// and the value holds the line-break class in bits 0..7 (< kLineClasses) and the
// segment class in bits 8..15 (<= kMaxSegmentClass). Blocks of the same contents are
// stored once. The object ends exactly after the last block.
inline constexpr Field<std::uint32_t> kBlockCount{0x05C}; // blocks in kStage2, at least 1
inline constexpr Field<std::uint16_t> kValueCount{0x060}; // used elements of kValues, 1..256
inline constexpr std::uint32_t kBlockShift = 8;
inline constexpr std::uint32_t kBlockUnits = 1u << kBlockShift;
inline constexpr std::uint32_t kBlockMask = kBlockUnits - 1;
inline constexpr Array<std::uint16_t, 0x110000 / kBlockUnits> kStage1{0x080};
inline constexpr Array<std::uint16_t, 256> kValues{kStage1.end()};
inline constexpr std::uint32_t kStage2 = kValues.end();

static_assert(kBlockCount.end() <= kValueCount.at && kValueCount.end() <= kStage1.at);
static_assert(kStage1.at >= layout::kProducer.end());
static_assert(kStage1.end() == 0x2280 && kValues.end() == 0x2480);

// The bytes of an object with blockCount blocks.
[[nodiscard]] constexpr std::uint64_t objectBytes(std::uint32_t blockCount) noexcept {
  return kStage2 + static_cast<std::uint64_t>(blockCount) * kBlockUnits;
}

inline constexpr std::uint32_t kLineClasses = 36;   // numbers of the pair table
inline constexpr std::uint32_t kMaxSegmentClass = 6; // NLS_SEGMENT_HANGUL_SYLLABLE
inline constexpr std::uint32_t kSpaceClass = 9;

[[nodiscard]] constexpr std::uint16_t packValue(std::uint32_t lineClass, std::uint32_t segmentClass) noexcept {
  return static_cast<std::uint16_t>(lineClass | segmentClass << 8);
}
[[nodiscard]] constexpr std::uint32_t lineClassOf(std::uint16_t value) noexcept { return value & 0xFFu; }
[[nodiscard]] constexpr std::uint32_t segmentClassOf(std::uint16_t value) noexcept { return value >> 8; }

// ---- The Unicode line-break classes and their numbers ------------------------------
//
// The pair table names none of its 36 numbers; the class behind each is read off
// its row (the class before a position) and column (the class after it). Values: 0
// break, 1 break only after spaces, 2 no break even after spaces.
//   0 BK   row all 0 (always break after); every other row has 2 in columns 0..2,
//          the "no break before a hard break" of LB6. NL is a hard break (LB5): BK.
//   1 CR   row all 0 but column 2, which is 2: CR x LF (LB5).
//   2 LF   row all 0, like BK.
//   3 CM   column 1 nearly everywhere (a mark joins what precedes it, LB9) and its row
//          is that of a letter (LB10 treats a mark after a space as AL). Characters of
//          class SA that are marks (Mn, Mc) come here (LB1).
//   5 ZW   row breaks before everything but BK CR LF ZW SP (ZW SP* / LB8); column 2
//          in every row (x ZW, LB7).
//   7 GL   row 1 everywhere (no break after, LB12, unless spaces follow) and column 1
//          nearly everywhere (LB12a). WJ joins the same way on both sides (LB11), and
//          so comes here too; so does ZWJ (no break after it, LB8a, and none before
//          it, LB9), whose row is then GL's rather than a letter's.
//   9 SP   the space class the line steps skip.
//  10 HY, 13 BA: column 1 everywhere (x HY, x BA, LB21); their rows and columns are
//          identical, so which is which changes no result. IN comes to 13 as well:
//          Unicode 15.0 forbids a break before IN after any class (LB22), as this
//          column does, while column 6 only does after letters, ideographs, IN and
//          digits.
//   6 PO   column 1 after letters, ideographs and digits: (AL|HL) x PO (LB24),
//          ID x PO (LB23a), NU x PO (LB25). Number 25, whose column forbids a break
//          after CL, NU and ID instead, fits PO less well on the line-break test file
//          (AL x PO matters more there than CL x PO) and stays unused.
//  11 BB   row 1 everywhere (BB x, LB21) while the column breaks after most classes.
//  12 B2   row 13's row with column 12 as 2: B2 SP* x B2 (LB17).
//  14 NS   column 1 everywhere (x NS, LB21) and 2 in the CL row (CL SP* x NS, LB16).
//          CJ resolves to NS (LB1, the strict default).
//  15 OP   row 2 everywhere: OP SP* x (LB14).
//  16 CL   one of the four columns that are 2 in every row (x CL CP EX IS SY, LB13);
//          the one whose row holds CL SP* x NS. CP has no number of its own: CL.
//  17 QU   row 1 everywhere with 2 before OP (QU SP* x OP, LB15); column 1 everywhere
//          (x QU, LB19).
//  18 EX   the third column of 2s; its row lacks the x NU of IS and SY.
//  19 ID   column 1 only after PR (PR x ID, LB23a); row forbids a break before PO and
//          IN. EB and EM resolve to ID (their rules came later), as do RI (a flag is
//          an ideograph-like symbol: breaking between two indicators costs less than
//          gluing them to letters), CB (breaks on both sides, as ID), and the Hangul
//          classes JL JV JT H2 H3 (syllables break like ideographs; the table has no
//          jamo rules, so conjoining jamo break between themselves too).
//  20 NU   column 1 after AL, NU, PR, IS, SY (LB23, LB25); row x NU, x PO, x AL.
//  21 IS, 22 SY: the last two columns of 2s; identical rows with x NU (LB25).
//  23 AL   column 1 after AL, NU, PR (LB23, LB24, LB28). HL, AI, XX, SG resolve to
//          AL (LB1), and SA characters that are not marks.
//  24 PR   row x OP, x ID, x NU, x AL (LB23a, LB24, LB25).
//  4, 8, 25..35: unused. Rows 4, 8, 26..28 break before nearly everything; 29..35 and
//          their columns break everywhere: no class behaves like that.
// A lone surrogate has class SG and so the class of AL (23); the segment class of
// one is NLS_SEGMENT_OTHER. The mapping was chosen by counting the lines of
// LineBreakTest.txt (Unicode 15.0) whose boundaries all agree: 6815 of 7654 with it,
// forward and backward alike. WJ as a column of 2s (16, 18, 21, 22) would agree on
// 56 more lines, but then a break would follow it: a word joiner that separates
// what follows it makes no sense, so it stays with GL.
struct ClassNumber {
  std::string_view name; // the Line_Break value in LineBreak.txt
  std::uint8_t number;   // its row and column in the pair table
};
inline constexpr std::array<ClassNumber, 43> kClassNumbers = {{
    {"BK", 0},  {"NL", 0},  {"CR", 1},  {"LF", 2},  {"CM", 3},  {"ZW", 5},  {"PO", 6},  {"GL", 7},  {"WJ", 7},
    {"ZWJ", 7}, {"SP", 9},  {"HY", 10}, {"BB", 11}, {"B2", 12}, {"BA", 13}, {"IN", 13}, {"NS", 14}, {"CJ", 14},
    {"OP", 15}, {"CL", 16}, {"CP", 16}, {"QU", 17}, {"EX", 18}, {"ID", 19}, {"EB", 19}, {"EM", 19}, {"RI", 19},
    {"CB", 19}, {"JL", 19}, {"JV", 19}, {"JT", 19}, {"H2", 19}, {"H3", 19}, {"NU", 20}, {"IS", 21}, {"SY", 22},
    {"AL", 23}, {"HL", 23}, {"AI", 23}, {"XX", 23}, {"SG", 23}, {"SA", 23}, {"PR", 24},
}};
// Characters of class SA whose general category is Mn or Mc take CM's number (LB1).
inline constexpr std::uint8_t kCombiningMarkNumber = 3;
inline constexpr std::uint8_t kLoneSurrogateNumber = 23;

// The number of a Line_Break value, or kLineClasses for a name not listed.
[[nodiscard]] constexpr std::uint32_t numberOf(std::string_view name) noexcept {
  for (const ClassNumber &c : kClassNumbers)
    if (c.name == name) return c.number;
  return kLineClasses;
}
static_assert(numberOf("SP") == kSpaceClass && numberOf("SG") == kLoneSurrogateNumber);
static_assert(numberOf("CM") == kCombiningMarkNumber && numberOf("??") == kLineClasses);

} // namespace layout::breakdata

#endif // LAYOUT_BREAK_DATA_H
