// search/lxuSchBoundary.cpp: the n-th boundary of a kind before or after a position.
// Grapheme, word and sentence boundaries come from table-driven automata read one
// character at a time (a high and a low surrogate are one character), code points
// from surrogate arithmetic, and lines from the steps of search/lxuLineBreak.cpp.
//
// The automata. Each kind has a backward and a forward table: one row per state
// (state 0 stops and has no row, state 1 starts), one column per class. A forward
// cell holds the next state in bits 0..6 and in bit 7 a mark that makes the
// character just read the boundary candidate; a backward cell holds the next
// state in bits 0..4 and in bits 5..7 an action on the step's candidates, of
// which bit 7 alone is that same mark (see previousElement). Forward, the mark
// left when state 0 is reached is the first character of the next element;
// backward, it is the first character of the element that ends at the start
// position. Forward and backward tables encode the same boundaries: a pair of
// characters is joined or split by the same rule whichever way it is read, and
// backward sentence search finds exactly the boundaries forward search finds. The
// notes beside each table list every cell, class or row that differs from the
// tables this library was designed with, and why.
#include <cstddef>
#include <cstdint>

#include "char/lxuChar.h"
#include "search/lxuBoundary.h"

namespace lxu {
namespace {

enum class Kind { CodePoint, Grapheme, Word, Sentence, Line };

[[nodiscard]] Kind kindOf(std::uint32_t flags) noexcept {
  if ((flags & LXU_BND_GRAPHEME) != 0) return Kind::Grapheme;
  if ((flags & LXU_BND_WORD) != 0) return Kind::Word;
  if ((flags & LXU_BND_SENTENCE) != 0) return Kind::Sentence;
  if ((flags & LXU_BND_LINE) != 0) return Kind::Line;
  return Kind::CodePoint;
}

// ---- Characters ---------------------------------------------------------------

// One character of the text: its lookup key (a unit, or the packed pair) and the
// units it takes. A high surrogate followed by a low one is one character; any
// other surrogate unit stands alone, with category 0.
struct Character {
  std::uint32_t key;
  std::uint32_t units;
};

// The character that starts at text[i], when at most `available` units from i
// belong to the text.
[[nodiscard]] Character characterAt(const lxuCodeUnit *text, std::size_t i, std::size_t available) noexcept {
  const std::uint32_t unit = text[i];
  if (isHighSurrogate(unit) && available >= 2 && isLowSurrogate(text[i + 1])) return {joinPair(unit, text[i + 1]), 2};
  return {unit, 1};
}

// The character that ends at text[i] (i >= 0); its first unit is i + 1 - units.
[[nodiscard]] Character characterEndingAt(const lxuCodeUnit *text, std::size_t i) noexcept {
  const std::uint32_t unit = text[i];
  if (isLowSurrogate(unit) && i > 0 && isHighSurrogate(text[i - 1])) return {joinPair(text[i - 1], unit), 2};
  return {unit, 1};
}

[[nodiscard]] std::uint32_t categoryCode(const unsigned char *object, std::uint32_t key) noexcept {
  return categoryOf(propertyOf(object, key));
}

// The NLS core's segment class (ideograph, kana, jamo, Hangul syllable) of key.
[[nodiscard]] std::uint32_t segmentClassOf(std::uint32_t key) noexcept {
  unsigned char bytes[4];
  std::uint32_t length = 2;
  if (isPacked(key)) {
    bytes[0] = static_cast<unsigned char>(key >> 24);
    bytes[1] = static_cast<unsigned char>(key >> 16);
    bytes[2] = static_cast<unsigned char>(key >> 8);
    bytes[3] = static_cast<unsigned char>(key);
    length = 4;
  } else {
    bytes[0] = static_cast<unsigned char>(key >> 8);
    bytes[1] = static_cast<unsigned char>(key);
  }
  return nlsSegmentClassOf(bytes, length);
}

// Ideographs and kana are letters of category Lo or Lm, so only those ask the core.
[[nodiscard]] std::uint32_t ideographicSegment(std::uint32_t key, std::uint32_t category) noexcept {
  if (category != static_cast<std::uint32_t>(Category::Lo) && category != static_cast<std::uint32_t>(Category::Lm))
    return static_cast<std::uint32_t>(NLS_SEGMENT_OTHER);
  return segmentClassOf(key);
}

// Every conjoining jamo lies in one of the three Hangul Jamo blocks, so other
// characters are answered without asking the core.
[[nodiscard]] std::uint32_t jamoSegment(std::uint32_t key) noexcept {
  const bool inBlocks =
      (key >= 0x1100 && key <= 0x11FF) || (key >= 0xA960 && key <= 0xA97F) || (key >= 0xD7B0 && key <= 0xD7FF);
  return inBlocks ? segmentClassOf(key) : static_cast<std::uint32_t>(NLS_SEGMENT_OTHER);
}

// The class of a category code >= 32 (no category): the table's entry for Cn.
[[nodiscard]] std::uint8_t byCategory(const std::uint8_t (&table)[32], std::uint32_t category) noexcept {
  return table[category < 32 ? category : 0];
}

// ---- Grapheme clusters --------------------------------------------------------

// Classes: 0 CR, 1 line end, 2 control, 3 virama, 4 mark, 5 leading jamo,
// 6 vowel jamo, 7 trailing jamo, 8 other.
//
// The virama class is every character of combining class 9 (the virama class of
// the Unicode data), not a fixed list of eleven Indic viramas: the data names
// the viramas of every script, and a list goes stale. The jamo classes come from
// the NLS core's segment classes, which cover the jamo added after the original
// Hangul Jamo block (Jamo Extended-A and -B, U+11A3..U+11A7, U+11FA..U+11FF).
// Spacing marks (Mc) stay "other", except those of a combining class other than
// 0 (the Hangul tone marks U+302E and U+302F, U+16FF0 and U+16FF1, the musical
// stems and flags U+1D165..U+1D172), which are marks: canonical reordering moves
// them past the nonspacing marks before them, so as "other" they gave "a U+0301
// U+1D165" another grapheme boundary than its reordered form "a U+1D165 U+0301".
//
// Grapheme clusters and the text elements of lxuCntChar (a starter, that is a
// character of combining class 0, with the non-starters after it, and a
// conjoining jamo starter with the jamo run after it) are different units, and
// they differ in these places, each of which stays:
//   - A nonspacing or enclosing mark of combining class 0 (U+034F, U+0E31,
//     U+20DD and about 1100 more) joins the grapheme but starts a new element.
//     Graphemes follow what is drawn as one unit, and such a mark is drawn on
//     the character before it, so a cursor must not stop between them. Elements
//     follow the combining class alone, the property canonical reordering uses,
//     as the counting and editing contracts state; no reordering moves a
//     character across a class-0 mark, so an element boundary there is safe.
//   - A consonant after a virama joins the grapheme (the conjunct is written as
//     one cluster) but is an element of its own: it is a starter and a letter
//     that a count of elements sees.
//   - CR LF is one grapheme, one line end for the cursor, but two elements, LF
//     being a starter like any control.
//   - A non-starter after a control, CR or line end starts a grapheme of its
//     own, since a control is never drawn with a mark, but belongs to the
//     element of that control, since elements attach every non-starter to the
//     starter before it.
// Making either unit follow the other would change a contract callers rely on:
// the cursor would stop inside a drawn cluster, or counts of elements would
// depend on display categories instead of combining classes.
constexpr std::uint8_t kGraphemeByCategory[32] = {8, 4, 8, 4, 8, 8, 8, 8, 8, 8, 2, 2, 8, 8, 8, 8,
                                                  8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 0, 0};

[[nodiscard]] std::uint8_t graphemeClass(const unsigned char *object, std::uint32_t key) noexcept {
  switch (key) {
  case 0x000D: return 0;
  case 0x000A: case 0x000B: case 0x0085: case 0x2028: case 0x2029: return 1;
  default: break;
  }
  const std::uint32_t category = categoryCode(object, key);
  if (category == 1 || category == 2) {
    const std::uint32_t combining = combiningClassOf(object, key);
    if (combining == 9) return 3;
    if (category == 2 && combining != 0) return 4;
  }
  switch (jamoSegment(key)) {
  case NLS_SEGMENT_LEADING_JAMO: return 5;
  case NLS_SEGMENT_VOWEL_JAMO: return 6;
  case NLS_SEGMENT_TRAILING_JAMO: return 7;
  default: break;
  }
  return byCategory(kGraphemeByCategory, category);
}

// Grapheme backward, states 1..8, classes 0..8. The rows now mirror the forward
// table (state = the class of the leftmost character read so far):
//   1 start; 2 right of it is a line end (only CR joins); 3 a mark or virama
//   (everything but CR, line end and control joins); 4 leading jamo; 5 vowel
//   jamo; 6 trailing jamo; 7 other (only a virama, or marks after a virama,
//   join); 8 (new row) marks read left of a base, not yet known to join: they
//   join the base only when a virama precedes them, as forward "virama mark*
//   base" is one cluster.
// Changes from the original table, and why:
//   1: CR 80 (kept); mark/virama 83 (kept); jamo 84/85/86 and other 87 keep
//      their rows, renumbered to mean "right is L/V/T/other".
//   3: was joining only virama, mark, other; now also L, V, T (a mark follows any
//      base; forward joins them) -> 84/85/86 in columns 5..7.
//   4 (L): L 84, virama 83; a mark left of L goes to 8 (was: virama 83, L 84).
//   5 (V): L 84, V 85, virama 83, mark 08 (was: virama 83, L 84, V 85).
//   6 (T): L 84, V 85, T 86, virama 83, mark 08.
//   7 (other): was "mark 87", which joined a mark to the base after it (a U+0301
//      | b read backward gave one cluster for U+0301 b); now mark 08 (pending),
//      virama 83.
//   2 (after line end): unchanged.
constexpr std::uint8_t kGraphemeBackward[8][9] = {
    {0x80, 0x82, 0x80, 0x83, 0x83, 0x84, 0x85, 0x86, 0x87}, // 1
    {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // 2
    {0x00, 0x00, 0x00, 0x83, 0x83, 0x84, 0x85, 0x86, 0x87}, // 3
    {0x00, 0x00, 0x00, 0x83, 0x08, 0x84, 0x00, 0x00, 0x00}, // 4
    {0x00, 0x00, 0x00, 0x83, 0x08, 0x84, 0x85, 0x00, 0x00}, // 5
    {0x00, 0x00, 0x00, 0x83, 0x08, 0x84, 0x85, 0x86, 0x00}, // 6
    {0x00, 0x00, 0x00, 0x83, 0x08, 0x00, 0x00, 0x00, 0x00}, // 7
    {0x00, 0x00, 0x00, 0x83, 0x08, 0x00, 0x00, 0x00, 0x00}, // 8 (new)
};

// Grapheme forward, states 1..9, classes 0..8. Changes, and why:
//   3, 6, 7, 8, column 3 (virama): 80 -> 84. A virama is a combining mark and
//     stays with the character before it whatever that is; only after "other"
//     (state 5) did it, so a jamo or mark followed by a virama split.
//   4, column 3: 80 -> 84, likewise for a second virama.
//   6, 7, 8, column 4 (mark): 86/87/88 -> 83. A mark ends a jamo sequence: a
//     jamo after the mark starts a new cluster (L mark V was one cluster; Unicode
//     and lxuCntChar split it), and the decision stays local to two characters,
//     which a backward reading needs.
constexpr std::uint8_t kGraphemeForward[9][9] = {
    {0x82, 0x89, 0x89, 0x84, 0x83, 0x86, 0x87, 0x88, 0x85}, // 1
    {0x80, 0x89, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // 2
    {0x80, 0x80, 0x80, 0x84, 0x83, 0x80, 0x80, 0x80, 0x80}, // 3
    {0x80, 0x80, 0x80, 0x84, 0x84, 0x86, 0x87, 0x88, 0x85}, // 4
    {0x80, 0x80, 0x80, 0x84, 0x85, 0x80, 0x80, 0x80, 0x80}, // 5
    {0x80, 0x80, 0x80, 0x84, 0x83, 0x86, 0x87, 0x88, 0x80}, // 6
    {0x80, 0x80, 0x80, 0x84, 0x83, 0x80, 0x87, 0x88, 0x80}, // 7
    {0x80, 0x80, 0x80, 0x84, 0x83, 0x80, 0x80, 0x88, 0x80}, // 8
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // 9
};

// ---- Words --------------------------------------------------------------------

// Classes: 0 other, 1 letter, 2 digit, 3 hyphen, 4 quote, 5 prefix, 6 suffix,
// 7 comma, 8 full stop, 9 space, 10 line feed, 11 (never produced), 12 kana,
// 13 ideograph, 14 kana sound mark, 15 CR, 16 mark.
//
// U+000A has class 10 (it had the class of other controls, 0): the CR row of
// the forward table joins class 10 after CR, so with LF in class 0 CR LF was
// always split. Kana, ideographs and Hangul syllables take their members from
// the NLS core's segment classes (the Unicode 3.0 ranges missed every later
// addition, such as the ideographs beyond U+9FA5 and in the supplementary
// planes). Category table: Mc (2) is a mark (was other), so a spacing vowel sign
// no longer ends a word in the middle.
constexpr std::uint8_t kWordByCategory[32] = {0, 16, 16, 16, 2, 1, 2, 9, 0, 0, 0, 0, 0, 0, 1, 1,
                                              1, 1, 1, 0, 3, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0};

[[nodiscard]] std::uint8_t wordClass(const unsigned char *object, std::uint32_t key) noexcept {
  switch (key) {
  case 0x0009: return 9;
  case 0x000A: return 10;
  case 0x000D: return 15;
  case 0x0022: case 0x0027: return 4;
  case 0x0023: case 0x0026: return 5;
  case 0x0025: case 0x00A2: case 0x066A: case 0x2030: case 0x2031: return 6;
  case 0x002C: case 0x066B: return 7;
  case 0x002E: return 8;
  case 0x00AD: case 0x2027: return 3;
  case 0x3099: case 0x309A: case 0x309B: case 0x309C: return 14;
  default: break;
  }
  const std::uint32_t category = categoryCode(object, key);
  switch (ideographicSegment(key, category)) {
  case NLS_SEGMENT_KANA: return 12;
  case NLS_SEGMENT_IDEOGRAPH: return 13;
  case NLS_SEGMENT_HANGUL_SYLLABLE: return 1;
  default: break;
  }
  return byCategory(kWordByCategory, category);
}

// Word boundaries are decided by the two characters on either side, marks left
// out: a mark stays with the character before it (except after CR and line feed,
// and at the start, where marks form an element of their own) and does not
// change what may follow. The pairs that join: letter, hyphen or quote before
// letter, digit, hyphen, quote; digit before letter, digit, quote, comma, full
// stop, suffix; prefix, comma or full stop before digit, quote, comma, full
// stop, suffix; space before space; CR before line feed; kana or sound mark
// before kana or sound mark; ideograph before ideograph. Every other pair splits.
//
// Word forward, states 1..12 (state = what the last non-mark character allows
// next: 2 after letter/hyphen/quote, 3 after prefix/comma/full stop, 4 after
// digit, 10 after other or suffix (marks only), 11 after line feed, 12 after
// space). Changes, and why:
//   1: other and suffix 8B -> 8A, so marks join them (state 11 split them);
//      quote 83 -> 82, prefix, comma, full stop 84 -> 83 (see 3 and 4).
//   2: digit 82 -> 84: digits after a letter take the number punctuation, as
//      digits anywhere do ("a1,2" and "1,2" alike), so the split before a comma
//      no longer depends on an unbounded stretch of text to the left.
//   3: now the state after prefix, comma or full stop (it was "quote at the
//      start", which let "'," join but "a'," not): digit 84, quote 82, prefix,
//      comma, full stop 83, suffix 8A, mark 03; letter and hyphen 82 -> 80.
//   4: letter 80 -> 82 ("0A" split forward while "A0" joined); mark 80 -> 04 (a
//      digit lost its marks); quote 84 -> 82, comma, full stop 84 -> 83, suffix
//      8B -> 8A, after the states above.
//   9 (CR): mark 09 -> 80, since nothing joins CR but line feed; the line feed
//      column (10) is now produced.
//   12 (space): mark 80 -> 0C: a mark stays with the space before it.
constexpr std::uint8_t kWordForward[12][17] = {
    {0x8A, 0x82, 0x84, 0x82, 0x82, 0x83, 0x8A, 0x83, 0x83, 0x8C, 0x8B, 0x85, 0x86, 0x87, 0x88, 0x89, 0x0A}, // 1
    {0x80, 0x82, 0x84, 0x82, 0x82, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02}, // 2
    {0x80, 0x80, 0x84, 0x80, 0x82, 0x80, 0x8A, 0x83, 0x83, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x03}, // 3
    {0x80, 0x82, 0x84, 0x80, 0x82, 0x80, 0x8A, 0x83, 0x83, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x04}, // 4
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x85, 0x80, 0x80, 0x85, 0x80, 0x05}, // 5
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x85, 0x86, 0x80, 0x86, 0x80, 0x06}, // 6
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x87, 0x80, 0x80, 0x07}, // 7
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x85, 0x86, 0x80, 0x88, 0x80, 0x08}, // 8
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x8B, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // 9
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x0A}, // 10
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // 11
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x8C, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x0C}, // 12
};

// Word backward, states 1..12 (state = what may stand left of the leftmost
// non-mark character read: 2 right of a letter, 3 of a digit or quote, 4 of a
// hyphen, 5 of a space, 6 of a line feed, 7 of class 11, 8 of kana, 9 of an
// ideograph, 10 of a sound mark, 11 of marks at the start, 12 of a comma, full
// stop or suffix). Marks read in any state leave it unchanged and are not
// marked: they join only if the character before them does. Changes, and why:
//   1: quote 84 -> 83, hyphen 82 -> 84, suffix, comma, full stop 83 -> 8C (the
//      pair rules above); mark 0B -> 8B, since the element always includes the
//      unit the step starts from (after "a" U+0301 the step returned NULL).
//   2: digit, quote 82 -> 83, hyphen 82 -> 84 (their own left sets).
//   3: letter 00 -> 82 ("A0" split backward), hyphen 00 -> 84, comma and full
//      stop 83 -> 8C.
//   4: now "right of a hyphen" (was "right of a quote"): letter 82, hyphen 84,
//      quote 83; digit, prefix, comma, full stop -> 00.
//   5 (space): mark 00 -> 05. 6 (line feed): CR 00 -> 80, so CR LF joins.
//   11: every base but CR and line feed now takes the marks after it (they were
//      left without a mark, or split from a letter).
//   12 (new row): right of a comma, full stop or suffix.
constexpr std::uint8_t kWordBackward[12][17] = {
    {0x80, 0x82, 0x83, 0x84, 0x83, 0x80, 0x8C, 0x8C, 0x8C, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x80, 0x8B}, // 1
    {0x00, 0x82, 0x83, 0x84, 0x83, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}, // 2
    {0x00, 0x82, 0x83, 0x84, 0x83, 0x80, 0x00, 0x8C, 0x8C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}, // 3
    {0x00, 0x82, 0x00, 0x84, 0x83, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04}, // 4
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x85, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05}, // 5
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00}, // 6
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x87, 0x00, 0x00, 0x87, 0x00, 0x07}, // 7
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x88, 0x00, 0x88, 0x00, 0x08}, // 8
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x89, 0x00, 0x00, 0x09}, // 9
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x87, 0x88, 0x00, 0x8A, 0x00, 0x0A}, // 10
    {0x80, 0x82, 0x83, 0x84, 0x83, 0x80, 0x8C, 0x8C, 0x8C, 0x85, 0x00, 0x87, 0x88, 0x89, 0x8A, 0x00, 0x8B}, // 11
    {0x00, 0x00, 0x83, 0x00, 0x00, 0x80, 0x00, 0x8C, 0x8C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C}, // 12
};

// ---- Sentences ----------------------------------------------------------------

// Classes: 0 other, 1 space, 2 terminator, 3 full stop, 4 open, 5 close,
// 6 ideographic, 7 paragraph, 8 lower, 9 upper, 10 number, 11 quote, 12 mark.
// Ideographic takes kana and ideographs from the NLS core's segment classes (and
// the sound marks U+3099..U+309C by code point). Changes to the classes as
// designed, and why:
//   - Mc (2) is a mark (was other), as for words.
//   - Cf (11) is a mark (was other): a soft hyphen or word joiner after "!" began
//     a sentence of its own. U+FEFF stays other by code point, as U+00A0 does:
//     both are no-break characters, so "Mr.<U+00A0>Smith" holds together.
//   - Pi (28) is open and Pf (29) close (both were other): the closing quotation
//     mark of "Go?" with U+201C and U+201D began a new sentence instead of ending
//     this one, and after ". (" an opening quotation mark broke off the bracket.
//   - U+0085 is a space (was other, as a control), like U+000A and U+2028: after
//     "!" it began a sentence where a line feed did not.
constexpr std::uint8_t kSentenceByCategory[32] = {0, 12, 12, 12, 10, 10, 10, 1, 1, 1, 0, 12, 0, 0, 9, 8,
                                                  0, 0,  0,  0,  0,  4,  5,  0, 0, 0, 0, 0, 4, 5, 0, 0};

[[nodiscard]] std::uint8_t sentenceClass(const unsigned char *object, std::uint32_t key) noexcept {
  switch (key) {
  case 0x00A0: case 0xFEFF: return 0;
  case 0x0009: case 0x000A: case 0x000D: case 0x0085: case 0x2028: return 1;
  case 0x000C: case 0x0021: case 0x003F: case 0x3002: case 0xFF01: case 0xFF1F: return 2;
  case 0x002E: case 0xFF0E: return 3;
  case 0x2029: return 7;
  case 0x0022: case 0x0027: return 11;
  case 0x3099: case 0x309A: case 0x309B: case 0x309C: return 6;
  default: break;
  }
  const std::uint32_t category = categoryCode(object, key);
  switch (ideographicSegment(key, category)) {
  case NLS_SEGMENT_KANA: case NLS_SEGMENT_IDEOGRAPH: return 6;
  default: break;
  }
  return byCategory(kSentenceByCategory, category);
}

// Sentence backward, states 1..27, classes 0..12, in the register format of the
// backward step (see previousElement). The table as designed (6 states, one
// mark) gave other boundaries backward than forward on 86 break-test lines and
// on 680 of the seeded random texts, and no repair of its cells could mend that:
// whether a unit starts a sentence depends on text left of it that may be of any
// length ("!", then closes and spaces, then a capital), and a mark can only be set
// on the unit being read, so the step had to commit to a candidate before it
// could know. Its 6 rows are replaced whole by these 27, which find exactly the
// boundaries of the forward table below.
//
// How the rows are built. Forward, the state before a unit depends only on the
// text left of it: 4 right after a paragraph separator; 2 after a terminator and
// 5 after a full stop, each followed by closes, quotes and marks; 3 and 6 the
// same followed by spaces (and marks); 7 after state 6 and opening brackets;
// 1 otherwise. A backward state records, for each of the seven forward states
// the text further left may leave, what the units read so far then give: no
// boundary among them, the boundary at a unit held in a register, or (forward
// state 7) the boundary at the first bracket of a run that began further left.
// Reading one more unit maps that record through one forward transition; when
// every forward state gives the same unit the step stops with it, otherwise it
// goes on. A capital read after spaces, for instance, starts a sentence only if
// closes and quotes left of the spaces lead back to a terminator or full stop;
// until the step has read that far the capital waits as a candidate, and a
// space found right after a paragraph separator on the way is one too. At most
// three candidates are open at once: `mark`, `pending` and the unit read last.
// The 27 states are all the records, with the register that holds each
// candidate, reachable from the start (row 1), numbered in the order a
// breadth-first walk over the classes first meets them. The forward table is
// unchanged by this.
//
// The table was checked against the forward table on every string of up to five
// classes and on random strings of up to 24: the backward steps from the end of a
// string give exactly the forward boundaries and its start.
// tests/search/boundaryTest.cpp repeats the exhaustive check on characters.
constexpr std::uint8_t kSentenceBackward[27][13] = {
    {0x42, 0x43, 0x44, 0x44, 0x45, 0x46, 0x47, 0x43, 0x45, 0x42, 0x48, 0x44, 0x49}, // 1
    {0x42, 0x2A, 0xA0, 0x44, 0x42, 0x2B, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x2C, 0x2D}, // 2
    {0x42, 0x43, 0x44, 0x44, 0x42, 0x46, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x44, 0x43}, // 3
    {0x42, 0x2A, 0x44, 0x44, 0x42, 0x46, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x44, 0x2E}, // 4
    {0x42, 0x2F, 0xA0, 0x44, 0x45, 0x2B, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x2C, 0x30}, // 5
    {0x42, 0x2F, 0x44, 0x44, 0x42, 0x46, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x44, 0x31}, // 6
    {0x42, 0x2A, 0xA0, 0xA0, 0x42, 0x32, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x33, 0x2A}, // 7
    {0x42, 0x2F, 0xA0, 0x44, 0x42, 0x2B, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x2C, 0x2F}, // 8
    {0x42, 0x43, 0x44, 0x44, 0x45, 0x46, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x44, 0x49}, // 9
    {0x42, 0x0A, 0x60, 0x60, 0x42, 0x12, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x13, 0x0A}, // 10
    {0x42, 0x2F, 0x60, 0x44, 0x42, 0x0B, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x0C, 0x74}, // 11
    {0x42, 0x2A, 0x60, 0x44, 0x42, 0x0B, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x0C, 0x75}, // 12
    {0x42, 0x0A, 0x60, 0x44, 0x42, 0x0B, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x0C, 0x0D}, // 13
    {0x42, 0x0A, 0x44, 0x44, 0x42, 0x46, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x44, 0x0E}, // 14
    {0x42, 0x0F, 0x60, 0x44, 0x42, 0x0B, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x0C, 0x0F}, // 15
    {0x42, 0x0F, 0x60, 0x44, 0x45, 0x0B, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x0C, 0x10}, // 16
    {0x42, 0x0F, 0x44, 0x44, 0x42, 0x46, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x44, 0x11}, // 17
    {0x42, 0x2F, 0x60, 0x60, 0x42, 0x12, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x13, 0x76}, // 18
    {0x42, 0x2A, 0x60, 0x60, 0x42, 0x12, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x13, 0x77}, // 19
    {0x42, 0x0F, 0x00, 0x44, 0x42, 0x58, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x59, 0x14}, // 20
    {0x42, 0x0A, 0x00, 0x44, 0x42, 0x58, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x59, 0x15}, // 21
    {0x42, 0x0F, 0x00, 0x00, 0x42, 0x5A, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x5B, 0x16}, // 22
    {0x42, 0x0A, 0x00, 0x00, 0x42, 0x5A, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x5B, 0x17}, // 23
    {0x42, 0x2F, 0x00, 0x44, 0x42, 0x58, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x59, 0x34}, // 24
    {0x42, 0x2A, 0x00, 0x44, 0x42, 0x58, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x59, 0x35}, // 25
    {0x42, 0x2F, 0x00, 0x00, 0x42, 0x5A, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x5B, 0x36}, // 26
    {0x42, 0x2A, 0x00, 0x00, 0x42, 0x5A, 0x47, 0xA0, 0x45, 0x42, 0x48, 0x5B, 0x37}, // 27
};
// At the start of the text the forward state is 1, and no backward state records
// a boundary for forward state 1, so every state marks the start (the unit read
// last, at position 0). The table as designed held 0 for every state.
constexpr std::uint8_t kSentenceBackwardAtStart[27] = {
    0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0,
    0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0};

// Sentence forward, states 1..7, classes 0..12. Change, and why:
//   7 (full stop, spaces, opening brackets): other columns 80 -> 00 but lower
//     (81) and open (07), and mark 87 -> 07: the boundary falls before the
//     brackets, not between a bracket and the character it opens.
constexpr std::uint8_t kSentenceForward[7][13] = {
    {0x81, 0x81, 0x82, 0x85, 0x81, 0x81, 0x81, 0x84, 0x81, 0x81, 0x81, 0x81, 0x81}, // 1
    {0x80, 0x83, 0x82, 0x85, 0x80, 0x82, 0x80, 0x84, 0x80, 0x80, 0x80, 0x82, 0x82}, // 2
    {0x80, 0x83, 0x80, 0x80, 0x80, 0x80, 0x80, 0x84, 0x80, 0x80, 0x80, 0x80, 0x83}, // 3
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // 4
    {0x81, 0x86, 0x82, 0x85, 0x81, 0x85, 0x80, 0x84, 0x81, 0x81, 0x81, 0x85, 0x85}, // 5
    {0x80, 0x86, 0x80, 0x80, 0x87, 0x81, 0x80, 0x84, 0x81, 0x80, 0x81, 0x80, 0x86}, // 6
    {0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x81, 0x00, 0x00, 0x00, 0x07}, // 7
};

// ---- The steps ----------------------------------------------------------------

// An automaton: its cells, row r - 1 for state r, `classes` columns. atStart,
// when not null, gives per state the action (bits 5..7 of a backward cell) taken
// when a backward step runs off the start of the text, the unit read last then
// being the first unit of the text.
struct Automaton {
  const std::uint8_t *cells;
  std::uint32_t classes;
  const std::uint8_t *atStart;
  [[nodiscard]] std::uint8_t cell(std::uint32_t state, std::uint32_t cls) const noexcept {
    return cells[(state - 1) * classes + cls];
  }
};

struct KindTables {
  Automaton backward;
  Automaton forward;
  std::uint8_t (*classOf)(const unsigned char *, std::uint32_t) noexcept;
};

[[nodiscard]] KindTables tablesOf(Kind kind) noexcept {
  switch (kind) {
  case Kind::Grapheme:
    return {{&kGraphemeBackward[0][0], 9, nullptr}, {&kGraphemeForward[0][0], 9, nullptr}, graphemeClass};
  case Kind::Word:
    return {{&kWordBackward[0][0], 17, nullptr}, {&kWordForward[0][0], 17, nullptr}, wordClass};
  default:
    return {{&kSentenceBackward[0][0], 13, kSentenceBackwardAtStart},
            {&kSentenceForward[0][0], 13, nullptr},
            sentenceClass};
  }
}

// Backward cells: bits 0..4 the next state, bits 5..7 an action on the step's
// registers `mark` (the result), `pending` (a candidate held back) and `last`
// (the first unit of the character read one step earlier). The actions, all
// reading the registers as they were before the cell:
//   0 none                          3 mark = pending, pending = last
//   1 pending = last                4 mark = this character (the mark bit 0x80)
//   2 pending = mark                5 mark = last
// Then `last` becomes this character. The grapheme and word tables use only
// actions 0 and 4 and states below 32, so their cells read as they were designed:
// bit 7 the mark, the rest the state.
enum class BackAction : std::uint8_t { None, PendingLast, PendingMark, MarkPending, MarkThis, MarkLast };

// Whether every cell of a backward table holds an action of BackAction and a
// state with a row; the grapheme and word tables must hold actions 0 and 4 only.
template <std::size_t Rows, std::size_t Columns>
[[nodiscard]] constexpr bool backwardCellsValid(const std::uint8_t (&cells)[Rows][Columns], bool markOnly) noexcept {
  for (const auto &row : cells)
    for (const std::uint8_t cell : row) {
      const std::uint8_t action = static_cast<std::uint8_t>(cell >> 5);
      if ((cell & 0x1F) > Rows || action > 5 || (markOnly && action != 0 && action != 4)) return false;
    }
  return true;
}
static_assert(backwardCellsValid(kGraphemeBackward, true));
static_assert(backwardCellsValid(kWordBackward, true));
static_assert(backwardCellsValid(kSentenceBackward, false));

// Applies one action; `here` is the first unit of the character just read.
void applyBackAction(std::uint8_t action, std::ptrdiff_t here, std::ptrdiff_t &mark, std::ptrdiff_t &pending,
                     std::ptrdiff_t last) noexcept {
  switch (static_cast<BackAction>(action)) {
  case BackAction::None: break;
  case BackAction::PendingLast: pending = last; break;
  case BackAction::PendingMark: pending = mark; break;
  case BackAction::MarkPending: mark = pending; pending = last; break;
  case BackAction::MarkThis: mark = here; break;
  case BackAction::MarkLast: mark = last; break;
  default: LXU_ASSERT(false); break;
  }
}

// The backward step: `lastUnit` is the index of the last unit before the boundary
// searched from (so lastUnit >= 0); returns the index of the first unit of the
// element that ends there, or -1. One class and one cell per character.
[[nodiscard]] std::ptrdiff_t previousElement(const unsigned char *object, const KindTables &t, const lxuCodeUnit *text,
                                             std::ptrdiff_t lastUnit) noexcept {
  std::uint32_t state = 1;
  std::ptrdiff_t mark = -1, pending = -1, last = -1;
  std::ptrdiff_t i = lastUnit;
  while (state != 0 && i >= 0) {
    const Character c = characterEndingAt(text, static_cast<std::size_t>(i));
    const std::ptrdiff_t first = i + 1 - static_cast<std::ptrdiff_t>(c.units);
    const std::uint8_t cell = t.backward.cell(state, t.classOf(object, c.key));
    applyBackAction(static_cast<std::uint8_t>(cell >> 5), first, mark, pending, last);
    last = first;
    state = cell & 0x1F;
    i = first - 1;
  }
  if (state != 0 && t.backward.atStart != nullptr)
    applyBackAction(static_cast<std::uint8_t>(t.backward.atStart[state - 1] >> 5), 0, mark, pending, last);
  return mark;
}

// The forward step from text[from], with budget units left (kLengthToZero: up to
// the zero unit); returns the index of the first unit of the next element and
// lowers the budget by the distance, or -1.
[[nodiscard]] std::ptrdiff_t nextElement(const unsigned char *object, const KindTables &t, const lxuCodeUnit *text,
                                         std::size_t from, std::uint32_t &budget) noexcept {
  // The budget first: a counted text has no unit to read at its end.
  if (budget == 0 || text[from] == 0) return -1;
  std::uint32_t state = 1;
  std::size_t mark = from;
  std::size_t q = from;
  for (;;) {
    const std::size_t used = q - from;
    if (used == budget) break;
    const Character c = characterAt(text, q, budget - used);
    const std::uint8_t cell = t.forward.cell(state, t.classOf(object, c.key));
    if ((cell & 0x80) != 0) mark = q;
    state = cell & 0x7F;
    if (state == 0) break;
    q += c.units;
    if (q - from != budget && text[q] == 0) break;
  }
  if (state != 0) return -1;
  LXU_ASSERT(mark > from);
  budget -= static_cast<std::uint32_t>(mark - from);
  return static_cast<std::ptrdiff_t>(mark);
}

// Code points backward from text[len): the first unit of the count-th character
// before the end, or null. A step covers a high and a low surrogate together,
// and a surrogate of any other kind alone, as forward.
[[nodiscard]] const lxuCodeUnit *previousCodePoints(const lxuCodeUnit *text, std::uint32_t len,
                                                    std::uint32_t count) noexcept {
  std::size_t end = len;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (end == 0) return nullptr;
    const Character c = characterEndingAt(text, end - 1);
    end -= c.units;
    if (text[end + c.units - 1] == 0) return nullptr;
  }
  return text + end;
}

// Code points forward: the first unit after count characters, or null when the
// text (budget units, or up to its zero unit) ends first. The end of the text is
// not a boundary, so a step that reaches it gives null.
[[nodiscard]] const lxuCodeUnit *nextCodePoints(const lxuCodeUnit *text, std::uint32_t budget,
                                                std::uint32_t count) noexcept {
  std::size_t pos = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (budget == 0 || text[pos] == 0) return nullptr;
    const Character c = characterAt(text, pos, budget);
    pos += c.units;
    budget -= c.units;
    if (budget == 0 || text[pos] == 0) return nullptr;
  }
  return text + pos;
}

[[nodiscard]] std::uint32_t lengthToZero(const lxuCodeUnit *text) noexcept {
  std::uint32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

[[nodiscard]] const lxuCodeUnit *searchBackward(lxuContext *ctx, Kind kind, const lxuCodeUnit *text,
                                                std::uint32_t len, std::uint32_t count) noexcept {
  if (len == kLengthToZero) len = lengthToZero(text);
  if (count == 0) return text + len;
  if (kind == Kind::CodePoint) return previousCodePoints(text, len, count);
  if (kind == Kind::Line) {
    const lxuCodeUnit *pos = text + len;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (pos == nullptr || pos == text) return nullptr;
      pos = boundary::previousLine(ctx, pos - 1, text);
    }
    return pos;
  }
  const unsigned char *object = charData(ctx);
  const KindTables tables = tablesOf(kind);
  std::ptrdiff_t pos = len;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (pos <= 0) return nullptr;
    pos = previousElement(object, tables, text, pos - 1);
  }
  return pos < 0 ? nullptr : text + pos;
}

[[nodiscard]] const lxuCodeUnit *searchForward(lxuContext *ctx, Kind kind, const lxuCodeUnit *text,
                                               std::uint32_t len, std::uint32_t count) noexcept {
  if (kind == Kind::CodePoint && (len == 0 || text[0] == 0)) return nullptr;
  if (count == 0) return text;
  std::uint32_t budget = len;
  if (kind == Kind::CodePoint) return nextCodePoints(text, budget, count);
  if (kind == Kind::Line) {
    const lxuCodeUnit *pos = text;
    for (std::uint32_t i = 0; i < count && pos != nullptr; ++i) pos = boundary::nextLine(ctx, pos, budget);
    return pos;
  }
  if (budget == 0) return nullptr;
  const unsigned char *object = charData(ctx);
  const KindTables tables = tablesOf(kind);
  std::ptrdiff_t pos = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (budget == 0) return nullptr;
    pos = nextElement(object, tables, text, static_cast<std::size_t>(pos), budget);
    if (pos < 0) return nullptr;
  }
  return text + pos;
}

} // namespace
} // namespace lxu

LXU_EXPORT const lxuCodeUnit *lxuSchBoundary(lxuContext *ctx, const lxuCodeUnit *text, uint32_t len, uint32_t count,
                                             uint32_t flags) noexcept {
  const lxu::Kind kind = lxu::kindOf(flags);
  return (flags & LXU_SCH_BACKWARD) != 0 ? lxu::searchBackward(ctx, kind, text, len, count)
                                         : lxu::searchForward(ctx, kind, text, len, count);
}
