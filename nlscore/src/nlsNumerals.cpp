// nlscore/src/nlsNumerals.cpp: the Roman numeral tables lxu reads in place (their
// layouts are in nls.h). Every table is generated at compile time from the three
// letters of each decimal position, so no table is written out by hand.
//
// Writing. Record 0 writes upper-case letters (I V X L C D M) for 1..3999; record
// 1 writes lower-case letters for 1..4999, the thousands of 4000..4999 as "mmmm".
// These are the ranges the roman and romanlow number formats of ICU write in
// letters alone: beyond them the upper-case format turns to U+2181 and up, and the
// lower-case one to decimal digits. Each record has four decimal positions; the
// entries of thousands digits above 4 lie beyond both ranges and stay empty.
//
// Reading letters. One group of three entries per letter and case, the subtractive
// pairs first (IV and IX before I, XL and XC before X, CD and CM before C), so the
// longer sequence wins. A group with fewer sequences is padded with entries whose
// further unit is 0, which never match: a zero unit ends the text being read.
//
// Reading characters. One group of three entries per character U+2160..U+2183:
// the characters that may follow it in a subtractive pair and the value of the
// pair, then a terminating entry of count 0; a character that starts no pair has
// only the terminator.
#include "nlsInternal.h"

namespace nls {
namespace {

// The letters of one case: one, five and ten at each of units, tens and
// hundreds (the ten of one position is the one of the next), then a thousand.
struct RomanLetters {
  char16_t one[3];
  char16_t five[3];
  char16_t thousand;
};
inline constexpr RomanLetters kUpper{{u'I', u'X', u'C'}, {u'V', u'L', u'D'}, u'M'};
inline constexpr RomanLetters kLower{{u'i', u'x', u'c'}, {u'v', u'l', u'd'}, u'm'};

// The digit patterns of one position: 1 = one, 5 = five, X = ten.
inline constexpr const char *kDigitPatterns[10] = {"", "1", "11", "111", "15", "5", "51", "511", "5111", "1X"};

inline constexpr std::uint32_t kPositions = 4;
inline constexpr std::uint32_t kWriteEntries = 10 * kPositions;
inline constexpr std::uint32_t kMostThousands = 4;

struct WriteTable {
  nlsNumeralWriteEntry entries[kWriteEntries];
};

// The write entries of one case: entry d * P + k - 1 writes digit d at position k.
[[nodiscard]] constexpr WriteTable makeWriteTable(const RomanLetters &letters) noexcept {
  WriteTable table{};
  for (std::uint32_t digit = 0; digit < 10; ++digit) {
    for (std::uint32_t position = 1; position <= 3; ++position) {
      nlsNumeralWriteEntry &entry = table.entries[digit * kPositions + position - 1];
      for (const char *p = kDigitPatterns[digit]; *p != 0; ++p) {
        const char16_t letter = *p == '1'   ? letters.one[position - 1]
                                : *p == '5' ? letters.five[position - 1]
                                : position < 3 ? letters.one[position]
                                               : letters.thousand;
        entry.units[entry.count++] = letter;
      }
    }
    nlsNumeralWriteEntry &thousands = table.entries[digit * kPositions + 3];
    if (digit <= kMostThousands) {
      for (std::uint32_t i = 0; i < digit; ++i) thousands.units[thousands.count++] = letters.thousand;
    }
  }
  return table;
}

inline constexpr WriteTable kUpperWrite = makeWriteTable(kUpper);
inline constexpr WriteTable kLowerWrite = makeWriteTable(kLower);

// The units an entry writes, for the checks below.
[[nodiscard]] constexpr bool writes(const WriteTable &table, std::uint32_t digit, std::uint32_t position,
                                    const char16_t *expected) noexcept {
  const nlsNumeralWriteEntry &entry = table.entries[digit * kPositions + position - 1];
  std::uint32_t n = 0;
  while (expected[n] != 0) {
    if (n >= entry.count || entry.units[n] != expected[n]) return false;
    ++n;
  }
  return n == entry.count;
}
static_assert(writes(kUpperWrite, 0, 1, u"") && writes(kUpperWrite, 4, 1, u"IV") && writes(kUpperWrite, 9, 1, u"IX"));
static_assert(writes(kUpperWrite, 8, 2, u"LXXX") && writes(kUpperWrite, 9, 2, u"XC"));
static_assert(writes(kUpperWrite, 4, 3, u"CD") && writes(kUpperWrite, 9, 3, u"CM"));
static_assert(writes(kUpperWrite, 3, 4, u"MMM") && writes(kLowerWrite, 4, 4, u"mmmm"));
static_assert(writes(kLowerWrite, 5, 4, u"") && writes(kUpperWrite, 9, 4, u""));
static_assert(writes(kLowerWrite, 7, 3, u"dcc"));

// ---- Reading letters ----------------------------------------------------------------

inline constexpr std::uint32_t kReadWidth = 3;
inline constexpr std::uint32_t kLettersPerCase = 7;
inline constexpr std::uint32_t kReadEntries = 2 * kLettersPerCase * kReadWidth;

struct ReadTable {
  nlsNumeralReadEntry entries[kReadEntries];
};

// The groups of one case, from entry base: for each letter its subtractive pairs,
// itself, then padding.
constexpr void addLetterGroups(ReadTable &table, std::uint32_t base, const RomanLetters &letters) noexcept {
  struct Letter {
    char16_t unit;
    std::int32_t value;
    char16_t five;  // the letter it goes before to take one off five of the next rank (0: none)
    char16_t ten;   // ... and ten of the next rank
  };
  const Letter all[kLettersPerCase] = {
      {letters.one[0], 1, letters.five[0], letters.one[1]},
      {letters.five[0], 5, 0, 0},
      {letters.one[1], 10, letters.five[1], letters.one[2]},
      {letters.five[1], 50, 0, 0},
      {letters.one[2], 100, letters.five[2], letters.thousand},
      {letters.five[2], 500, 0, 0},
      {letters.thousand, 1000, 0, 0},
  };
  for (std::uint32_t i = 0; i < kLettersPerCase; ++i) {
    const Letter &l = all[i];
    nlsNumeralReadEntry *group = table.entries + base + i * kReadWidth;
    std::uint32_t k = 0;
    if (l.five != 0) {
      group[k++] = {1, l.unit, {l.five, 0, 0}, 4 * l.value};
      group[k++] = {1, l.unit, {l.ten, 0, 0}, 9 * l.value};
    }
    group[k++] = {0, l.unit, {0, 0, 0}, l.value};
    while (k < kReadWidth) group[k++] = {1, l.unit, {0, 0, 0}, 0};
  }
}

[[nodiscard]] constexpr ReadTable makeReadTable() noexcept {
  ReadTable table{};
  addLetterGroups(table, 0, kUpper);
  addLetterGroups(table, kLettersPerCase * kReadWidth, kLower);
  return table;
}
inline constexpr ReadTable kRead = makeReadTable();

// Every group shares its first unit, and every first unit has one group.
[[nodiscard]] constexpr bool readGroupsWellFormed() noexcept {
  for (std::uint32_t g = 0; g < kReadEntries; g += kReadWidth) {
    for (std::uint32_t k = 1; k < kReadWidth; ++k) {
      if (kRead.entries[g + k].first != kRead.entries[g].first) return false;
    }
    for (std::uint32_t h = 0; h < g; h += kReadWidth) {
      if (kRead.entries[h].first == kRead.entries[g].first) return false;
    }
  }
  return true;
}
static_assert(readGroupsWellFormed());
static_assert(kRead.entries[0].first == u'I' && kRead.entries[0].units[0] == u'V' && kRead.entries[0].value == 4);
static_assert(kRead.entries[2].count == 0 && kRead.entries[2].value == 1);
static_assert(kRead.entries[12].first == u'C' && kRead.entries[13].units[0] == u'M' && kRead.entries[13].value == 900);
static_assert(kRead.entries[kReadEntries - 3].first == u'm' && kRead.entries[kReadEntries - 3].value == 1000);

// ---- Reading characters ------------------------------------------------------------

inline constexpr std::uint32_t kCharFirst = 0x2160;
inline constexpr std::uint32_t kCharCount = 0x2183 - kCharFirst + 1;
inline constexpr std::uint32_t kCharWidth = 3;

struct CharTable {
  nlsRomanCharEntry entries[kCharCount * kCharWidth];
};

// A character that starts two subtractive pairs: before five and before ten of
// the next rank, taking off value.
struct CharPairs {
  char16_t character;
  char16_t five;
  char16_t ten;
  std::int32_t value;
};
inline constexpr CharPairs kCharPairs[] = {
    {0x2160, 0x2164, 0x2169, 1},    // I before V, X
    {0x2169, 0x216C, 0x216D, 10},   // X before L, C
    {0x216D, 0x216E, 0x216F, 100},  // C before D, M
    {0x216F, 0x2181, 0x2182, 1000}, // M before five and ten thousand
    {0x2180, 0x2181, 0x2182, 1000}, // one thousand (C I Ↄ) alike
    {0x2170, 0x2174, 0x2179, 1},    // small i before v, x
    {0x2179, 0x217C, 0x217D, 10},   // small x before l, c
    {0x217D, 0x217E, 0x217F, 100},  // small c before d, m
    {0x217F, 0x2181, 0x2182, 1000}, // small m before five and ten thousand
    {0x2182, 0x2187, 0x2188, 10000}, // ten thousand before fifty and a hundred thousand
};

[[nodiscard]] constexpr CharTable makeCharTable() noexcept {
  CharTable table{};
  for (const CharPairs &p : kCharPairs) {
    nlsRomanCharEntry *group = table.entries + (p.character - kCharFirst) * kCharWidth;
    group[0] = {1, {p.five, 0, 0, 0}, 4 * p.value};
    group[1] = {1, {p.ten, 0, 0, 0}, 9 * p.value};
  }
  return table;
}
inline constexpr CharTable kChars = makeCharTable();

// Every group ends with a terminator, and the character groups not listed start with one.
[[nodiscard]] constexpr bool charGroupsTerminated() noexcept {
  for (std::uint32_t g = 0; g < kCharCount; ++g) {
    if (kChars.entries[g * kCharWidth + kCharWidth - 1].count != 0) return false;
  }
  return kChars.entries[(0x2183 - kCharFirst) * kCharWidth].count == 0 &&
         kChars.entries[(0x2164 - kCharFirst) * kCharWidth].count == 0;
}
static_assert(charGroupsTerminated());

} // namespace
} // namespace nls

// The exported arrays are C arrays, so they are initialised entry by entry from
// the generated tables: three entries (one group) at a time.
#define NLS_GROUP(table, g) table.entries[3 * (g)], table.entries[3 * (g) + 1], table.entries[3 * (g) + 2]
#define NLS_SIX_GROUPS(table, g)                                                                                      \
  NLS_GROUP(table, g), NLS_GROUP(table, (g) + 1), NLS_GROUP(table, (g) + 2), NLS_GROUP(table, (g) + 3),               \
      NLS_GROUP(table, (g) + 4), NLS_GROUP(table, (g) + 5)
static_assert(nls::kReadWidth == 3 && nls::kCharWidth == 3);
static_assert(nls::kReadEntries == 14 * 3 && nls::kCharCount == 36);

extern "C" {

const nlsNumeralRecord nlsNumeralWriteIndex[2] = {
    {1, 3999, nls::kPositions, {0, 0, 0}, nls::kUpperWrite.entries},
    {1, 4999, nls::kPositions, {0, 0, 0}, nls::kLowerWrite.entries},
};
const nlsNumeralReadEntry nlsNumeralReadTable[nls::kReadEntries] = {
    NLS_SIX_GROUPS(nls::kRead, 0), NLS_SIX_GROUPS(nls::kRead, 6), NLS_GROUP(nls::kRead, 12), NLS_GROUP(nls::kRead, 13)};
const uint32_t nlsNumeralReadTableLength = nls::kReadEntries;
const uint32_t nlsNumeralReadTableWidth = nls::kReadWidth;
const nlsRomanCharEntry nlsRomanCharReadTable[nls::kCharCount * nls::kCharWidth] = {
    NLS_SIX_GROUPS(nls::kChars, 0),  NLS_SIX_GROUPS(nls::kChars, 6),  NLS_SIX_GROUPS(nls::kChars, 12),
    NLS_SIX_GROUPS(nls::kChars, 18), NLS_SIX_GROUPS(nls::kChars, 24), NLS_SIX_GROUPS(nls::kChars, 30)};
const uint32_t nlsRomanCharReadTableWidth = nls::kCharWidth;

} // extern "C"

#undef NLS_SIX_GROUPS
#undef NLS_GROUP
