// number/lxuNumStr.cpp: signed 32-bit integers to and from UTF-16 numeric strings.
//
// Writing. Decimal and hexadecimal digits are written straight into the caller's
// buffer from the right end of the field leftward, with the language's group
// separator every group-size digits (LXU_NUM_GROUP) and zeros up to the field
// width; a minus sign stays at the first position, before any zeros. With neither
// base option the value is written as a Roman numeral from the NLS core's
// numeral write records (nls.h), read in place.
//
// Reading. The text is read character by character into one value V: each
// character's value v and multiplier m give V = V * m + v. A character's value is
// its numeric value in the character data object (the digits of every script),
// else a hexadecimal letter (LXU_NUM_HEX), a Roman numeral letter sequence
// (LXU_NUM_ROMAN), a Unicode Roman numeral character with the character that may
// follow it (U+2160..U+2183: "IV" as two characters reads 4), or an ideographic
// numeral. Ideographic digits multiply by 10 whatever the base; ideographic
// multipliers (ten, hundred, thousand, ten thousand, hundred million) fold the
// value so far into one accumulator per rank, and the result is V plus the
// accumulators. A multiplier of a rank already taken is invalid.
//
// Group separators. The separator is the first unit of language item
// NLS_ITEM_GROUP_SEPARATOR (0 when the item gives nothing), the group size the
// first byte of NLS_ITEM_GROUP_SIZE. Both are read only when LXU_NUM_GROUP asks for
// them, so the plain paths never call the NLS core, and writing reads the
// separator only when it writes one. A group size of 0 writes no
// separators at all (the item's own meaning: no grouping). Reading skips one
// separator unit after any character; it never needs the group size.
//
// Range. Reading accepts magnitudes up to 0x7FFFFFFF, and 0x80000000 after a minus
// sign, so every value written reads back, -2147483648 included.
//
// Nothing here allocates; the group items are read into one-unit and two-byte
// buffers on the stack.
#include "char/lxuChar.h"
#include "nls.h"

namespace lxu {
namespace {

// ---- Writing digits ------------------------------------------------------------

// The decimal digits of 0..99, two units each, so decimal text is written two
// digits per division.
struct DigitPairs {
  char units[200];
};
[[nodiscard]] constexpr DigitPairs makeDigitPairs() noexcept {
  DigitPairs pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs.units[2 * i] = static_cast<char>('0' + i / 10);
    pairs.units[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}
inline constexpr DigitPairs kDigitPairs = makeDigitPairs();

// The number of decimal digits of magnitude (0 has one): what repeated division
// by 10 counts, found by comparisons.
[[nodiscard]] constexpr std::uint32_t decimalDigits(std::uint32_t magnitude) noexcept {
  std::uint32_t digits = 1;
  for (std::uint64_t bound = 10; bound <= magnitude; bound *= 10) ++digits;
  return digits;
}
static_assert(decimalDigits(0) == 1 && decimalDigits(9) == 1 && decimalDigits(10) == 2);
static_assert(decimalDigits(999999999) == 9 && decimalDigits(1000000000) == 10);
static_assert(decimalDigits(0xFFFFFFFFu) == 10);

// The number of hexadecimal digits of magnitude (0 has one).
[[nodiscard]] constexpr std::uint32_t hexDigits(std::uint32_t magnitude) noexcept {
  std::uint32_t digits = 1;
  while (magnitude >= 16) {
    magnitude >>= 4;
    ++digits;
  }
  return digits;
}
static_assert(hexDigits(0) == 1 && hexDigits(15) == 1 && hexDigits(16) == 2 && hexDigits(0x80000000u) == 8);

// Writes the decimal digits of magnitude leftward, ending just before end.
// Returns the position of the first digit.
inline lxuCodeUnit *writeDecimal(lxuCodeUnit *end, std::uint32_t magnitude) noexcept {
  while (magnitude >= 100) {
    const std::uint32_t pair = 2 * (magnitude % 100);
    magnitude /= 100;
    *--end = static_cast<lxuCodeUnit>(kDigitPairs.units[pair + 1]);
    *--end = static_cast<lxuCodeUnit>(kDigitPairs.units[pair]);
  }
  if (magnitude >= 10) {
    *--end = static_cast<lxuCodeUnit>(kDigitPairs.units[2 * magnitude + 1]);
    *--end = static_cast<lxuCodeUnit>(kDigitPairs.units[2 * magnitude]);
  } else {
    *--end = static_cast<lxuCodeUnit>('0' + magnitude);
  }
  return end;
}

// The unit of one digit (0..base-1): a decimal digit, or a letter from 'a' (from
// 'A' when upper) above 9.
[[nodiscard]] inline lxuCodeUnit digitUnit(std::uint32_t digit, lxuCodeUnit letterA) noexcept {
  return static_cast<lxuCodeUnit>(digit < 10 ? '0' + digit : letterA + digit - 10);
}

// Writes the hexadecimal digits of magnitude leftward, ending just before end.
inline lxuCodeUnit *writeHex(lxuCodeUnit *end, std::uint32_t magnitude, lxuCodeUnit letterA) noexcept {
  do {
    *--end = digitUnit(magnitude & 0xF, letterA);
    magnitude >>= 4;
  } while (magnitude != 0);
  return end;
}

// The language's group separator and group size.
struct Grouping {
  lxuCodeUnit separator;
  std::uint32_t size; // 0: no separators
};

// The separator is the first unit of the separator item (0 when it gives none).
[[nodiscard]] lxuCodeUnit groupSeparatorOf(lxuContext *ctx) noexcept {
  lxuCodeUnit separator = 0;
  if (lxuGetTxtHnd(ctx, &separator, 1, NLS_ITEM_GROUP_SEPARATOR) == 0) separator = 0;
  return separator;
}

// The group size is the first byte of the size item, a binary number followed
// by a zero byte.
[[nodiscard]] std::uint32_t groupSizeOf(lxuContext *ctx) noexcept {
  char size[2] = {0, 0};
  (void)nlsGetLangInfo(ctx, NLS_ITEM_GROUP_SIZE, size, sizeof size, ctx->environment);
  return static_cast<unsigned char>(size[0]);
}

// Writes the digits of magnitude in Base leftward from end with a separator
// before every grouping.size-th digit, then fills leftward down to begin with
// zeros, going on with the same count; a separator there is written only when a
// zero still fits after it. The counter counts the digits of the group being
// written. Base is a template argument so that the division is by a constant.
template <std::uint32_t Base>
void writeGrouped(lxuCodeUnit *begin, lxuCodeUnit *end, std::uint32_t magnitude, lxuCodeUnit letterA,
                  Grouping grouping) noexcept {
  std::uint32_t counter = 0;
  do {
    if (counter == grouping.size) {
      *--end = grouping.separator;
      counter = 1;
    } else {
      ++counter;
    }
    *--end = digitUnit(magnitude % Base, letterA);
    magnitude /= Base;
  } while (magnitude != 0);
  while (end > begin) {
    if (counter == grouping.size && end - begin >= 2) {
      *--end = grouping.separator;
      counter = 1;
    } else {
      ++counter;
    }
    *--end = '0';
  }
}

// Decimal or hexadecimal text of value: the whole field, or LXU_NUM_NOFIT before
// anything is written.
std::uint32_t writeDigits(lxuContext *ctx, lxuCodeUnit *dst, std::uint32_t capacity, std::int32_t value,
                          std::uint32_t width, std::uint32_t options) noexcept {
  const bool decimal = (options & LXU_NUM_DECIMAL) != 0;
  const bool negative = value < 0;
  const std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const std::uint32_t digits = decimal ? decimalDigits(magnitude) : hexDigits(magnitude);

  Grouping grouping{0, 0};
  if ((options & LXU_NUM_GROUP) != 0) grouping.size = groupSizeOf(ctx);
  std::uint32_t length = digits + (negative ? 1 : 0);
  if (grouping.size != 0) length += (digits - 1) / grouping.size;

  const std::uint32_t field = width == 0 ? length : width;
  if (length > capacity || width > capacity || (width != 0 && length > width)) return LXU_NUM_NOFIT;
  // The separator is needed only where one is written: between the digits, or
  // among the zeros of a field wider than the text. A short number in a field
  // of its own size is written without asking the language for it.
  if (grouping.size != 0) {
    if (digits <= grouping.size && field == length) {
      grouping.size = 0;
    } else {
      grouping.separator = groupSeparatorOf(ctx);
    }
  }

  const lxuCodeUnit letterA = (options & LXU_NUM_UPPER) != 0 ? 'A' : 'a';
  lxuCodeUnit *const begin = dst + (negative ? 1 : 0);
  lxuCodeUnit *const end = dst + field;
  if (grouping.size != 0) {
    if (decimal) {
      writeGrouped<10>(begin, end, magnitude, letterA, grouping);
    } else {
      writeGrouped<16>(begin, end, magnitude, letterA, grouping);
    }
  } else {
    lxuCodeUnit *first = decimal ? writeDecimal(end, magnitude) : writeHex(end, magnitude, letterA);
    while (first > begin) *--first = '0';
  }
  if (negative) dst[0] = '-';
  return field;
}

// ---- Writing numerals ----------------------------------------------------------

inline constexpr lxuCodeUnit kSmallRomanEleven = 0x217A;
inline constexpr lxuCodeUnit kSmallRomanTwelve = 0x217B;

// value as a numeral of the record LXU_NUM_ROMAN chooses: one write entry per
// decimal position from the highest, leading zeros left out. An entry that
// overflows capacity fails with the entries before it written.
std::uint32_t writeNumeral(lxuCodeUnit *dst, std::uint32_t capacity, std::int32_t value,
                           std::uint32_t options) noexcept {
  const nlsNumeralRecord &record = nlsNumeralWriteIndex[(options & LXU_NUM_ROMAN) != 0 ? 0 : 1];
  if (value < record.minimum || value > record.maximum) return LXU_NUM_RANGE;
  if ((options & LXU_NUM_ROMAN_CHARS) != 0 && capacity != 0 && (value == 11 || value == 12)) {
    dst[0] = value == 11 ? kSmallRomanEleven : kSmallRomanTwelve;
    return 1;
  }
  const std::uint32_t positions = record.positions;
  if (positions == 0) return 0;

  // The value's magnitude: the records hold no negative values, and a digit is
  // never negative.
  const std::uint64_t magnitude = value < 0 ? 0u - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
                                            : static_cast<std::uint64_t>(value);
  std::uint64_t divisor = 1;
  for (std::uint32_t k = 1; k < positions; ++k) divisor *= 10;

  std::uint32_t total = 0;
  bool started = false;
  for (std::uint32_t position = positions; position >= 1; --position, divisor /= 10) {
    const std::uint32_t digit = static_cast<std::uint32_t>((magnitude / divisor) % 10);
    if (digit == 0 && !started) continue;
    started = true;
    const nlsNumeralWriteEntry &entry = record.table[digit * positions + position - 1];
    if (entry.count > capacity - total) return LXU_NUM_NOFIT;
    for (std::uint32_t i = 0; i < entry.count; ++i) dst[total + i] = entry.units[i];
    total += entry.count;
  }
  return total;
}

// ---- Reading ---------------------------------------------------------------------

// The ideographic numerals: digit rows (multiplier 1, radix 10) and multiplier
// rows (digit 0, radix 1), the common forms first, then the financial forms.
struct CjkNumeral {
  std::uint32_t codePoint;
  std::int32_t digit;
  std::int32_t multiplier;
  std::int32_t radix;
};
inline constexpr CjkNumeral kCjkNumerals[] = {
    {0x96F6, 0, 1, 10},         {0x4E00, 1, 1, 10},         {0x4E8C, 2, 1, 10},         {0x4E09, 3, 1, 10},
    {0x56DB, 4, 1, 10},         {0x4E94, 5, 1, 10},         {0x516D, 6, 1, 10},         {0x4E03, 7, 1, 10},
    {0x516B, 8, 1, 10},         {0x4E5D, 9, 1, 10},         {0x5341, 0, 10, 1},         {0x767E, 0, 100, 1},
    {0x5343, 0, 1000, 1},       {0x4E07, 0, 10000, 1},      {0x5104, 0, 100000000, 1},  {0x4EBF, 0, 100000000, 1},
    {0x58F9, 1, 1, 10},         {0x58F1, 1, 1, 10},         {0x5F0C, 1, 1, 10},         {0x8CAE, 2, 1, 10},
    {0x8D30, 2, 1, 10},         {0x5F10, 2, 1, 10},         {0x5F0D, 2, 1, 10},         {0x53C3, 3, 1, 10},
    {0x53C2, 3, 1, 10},         {0x53C1, 3, 1, 10},         {0x5F0E, 3, 1, 10},         {0x8086, 4, 1, 10},
    {0x4F0D, 5, 1, 10},         {0x9678, 6, 1, 10},         {0x9646, 6, 1, 10},         {0x67D2, 7, 1, 10},
    {0x634C, 8, 1, 10},         {0x7396, 9, 1, 10},         {0x62FE, 0, 10, 1},         {0x4F70, 0, 100, 1},
    {0x964C, 0, 100, 1},        {0x4EDF, 0, 1000, 1},       {0x842C, 0, 10000, 1},
};
static_assert(sizeof kCjkNumerals / sizeof kCjkNumerals[0] == 39);
inline constexpr std::uint32_t kCjkFirst = 0x3400; // the block the table is searched for
inline constexpr std::uint32_t kCjkLast = 0x9FA5;

[[nodiscard]] constexpr bool cjkRowsWellFormed() noexcept {
  for (const CjkNumeral &row : kCjkNumerals) {
    if (row.codePoint < kCjkFirst || row.codePoint > kCjkLast) return false;
    const bool digit = row.multiplier == 1 && row.radix == 10 && row.digit >= 0 && row.digit <= 9;
    const bool multiplier = row.digit == 0 && row.radix == 1 && row.multiplier >= 10;
    if (!digit && !multiplier) return false;
  }
  return true;
}
static_assert(cjkRowsWellFormed());

[[nodiscard]] const CjkNumeral *cjkNumeralOf(std::uint32_t unit) noexcept {
  for (const CjkNumeral &row : kCjkNumerals) {
    if (row.codePoint == unit) return &row;
  }
  return nullptr;
}

inline constexpr std::uint32_t kRomanCharFirst = 0x2160;
inline constexpr std::uint32_t kRomanCharLast = 0x2183;
[[nodiscard]] constexpr bool isRomanChar(std::uint32_t unit) noexcept {
  return unit >= kRomanCharFirst && unit <= kRomanCharLast;
}

// lxuCmpBinStr compares exactly under any option but LXU_COL_NOCASE.
inline constexpr std::uint32_t kExactCompare = 0x20;

// What the reading keeps: the text and how far it has been read.
struct Reader {
  lxuContext *ctx;
  const lxuCodeUnit *str;
  std::uint32_t length; // units that may be read, from str
  std::uint32_t next;   // the next unit to read
};

// Whether the count units after the current character equal units exactly: at
// least count units remain, none of them is a zero unit, and all are equal.
[[nodiscard]] bool followedBy(const Reader &r, const std::uint16_t *units, std::uint32_t count) noexcept {
  if (r.length - r.next < count) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (r.str[r.next + i] == 0) return false;
  }
  return lxuCmpBinStr(r.ctx, r.str + r.next, units, count, kExactCompare) == 0;
}

// A Unicode Roman numeral character with a sequence of its group after it: the
// sequence is consumed and value is the entry's. False when no entry matches.
[[nodiscard]] bool readRomanCharSequence(Reader &r, std::uint32_t unit, std::int64_t &value) noexcept {
  const nlsRomanCharEntry *group = nlsRomanCharReadTable + (unit - kRomanCharFirst) * nlsRomanCharReadTableWidth;
  for (std::uint32_t k = 0; k < nlsRomanCharReadTableWidth && group[k].count != 0; ++k) {
    if (followedBy(r, group[k].units, group[k].count)) {
      r.next += group[k].count;
      value = group[k].value;
      return true;
    }
  }
  return false;
}

// A Roman numeral letter sequence from the read table starting with unit: the
// further units are consumed and value is the entry's. The table is walked from
// its first entry; a group whose first unit differs is skipped whole.
[[nodiscard]] bool readNumeralSequence(Reader &r, std::uint32_t unit, std::int64_t &value) noexcept {
  const std::uint32_t width = nlsNumeralReadTableWidth;
  std::uint32_t i = 0;
  while (i < nlsNumeralReadTableLength) {
    const nlsNumeralReadEntry &entry = nlsNumeralReadTable[i];
    if (entry.first != unit) {
      i = (i / width + 1) * width;
      continue;
    }
    if (entry.count == 0 || followedBy(r, entry.units, entry.count)) {
      r.next += entry.count;
      value = entry.value;
      return true;
    }
    ++i;
  }
  return false;
}

// The ideographic accumulators: tens, hundreds, thousands, ten-thousands and
// hundred-millions, each taken at most once.
struct Accumulators {
  std::uint64_t tens = 0;
  std::uint64_t hundreds = 0;
  std::uint64_t thousands = 0;
  std::uint64_t tenThousands = 0;
  std::uint64_t hundredMillions = 0;
};

// Folds the value so far into the accumulator of multiplier's rank; false when
// that rank (or, for a hundred million, ten thousand) is already taken. A count
// of 0 counts as 1, so a multiplier alone stands for itself (ten thousand and a
// hundred million count everything below their rank).
[[nodiscard]] bool fold(Accumulators &a, std::uint64_t &v, std::int32_t multiplier) noexcept {
  const std::uint64_t count = v == 0 ? 1 : v;
  switch (multiplier) {
  case 10:
    if (a.tens != 0) return false;
    a.tens = count * 10;
    break;
  case 100:
    if (a.hundreds != 0) return false;
    a.hundreds = count * 100 + a.tens;
    a.tens = 0;
    break;
  case 1000:
    if (a.thousands != 0) return false;
    a.thousands = count * 1000 + a.hundreds + a.tens;
    a.hundreds = a.tens = 0;
    break;
  case 10000: {
    if (a.tenThousands != 0) return false;
    const std::uint64_t below = v + a.thousands + a.hundreds + a.tens;
    a.tenThousands = (below == 0 ? 1 : below) * 10000;
    a.thousands = a.hundreds = a.tens = 0;
    break;
  }
  default: { // a hundred million
    if (a.hundredMillions != 0 || a.tenThousands != 0) return false;
    const std::uint64_t below = v + a.thousands + a.hundreds + a.tens;
    a.hundredMillions = (below == 0 ? 1 : below) * 100000000;
    a.thousands = a.hundreds = a.tens = 0;
    break;
  }
  }
  v = 0;
  return true;
}

} // namespace
} // namespace lxu

using namespace lxu;

LXU_EXPORT uint32_t lxuCnvIntToNumStr(lxuContext *ctx, lxuCodeUnit *dst, uint32_t capacity, int32_t value,
                                      uint32_t width, uint32_t options) noexcept {
  if ((options & (LXU_NUM_DECIMAL | LXU_NUM_HEX)) != 0) return writeDigits(ctx, dst, capacity, value, width, options);
  return writeNumeral(dst, capacity, value, options);
}

// Every value is kept in 64 bits, where no step can wrap: the text's value stays
// at most 0x80000000 and a multiplier at most 10^8. The ASCII digits are read
// without the object: their numeric value there is their digit.
LXU_EXPORT uint32_t lxuCnvNumStrToInt(lxuContext *ctx, int32_t *result, const lxuCodeUnit *str, uint32_t length,
                                      uint32_t options) noexcept {
  Reader r{ctx, str, length, 0};
  bool negative = false;
  if (length > 0 && (str[0] == '+' || str[0] == '-')) {
    negative = str[0] == '-';
    r.next = 1;
  }
  const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  const bool hex = (options & LXU_NUM_HEX) != 0;
  const std::uint32_t base = hex ? 16 : (options & LXU_NUM_DECIMAL) != 0 ? 10 : 1;
  const lxuCodeUnit separator = (options & LXU_NUM_GROUP) != 0 ? groupSeparatorOf(ctx) : 0;
  const unsigned char *object = charData(ctx);

  std::uint64_t v = 0;
  Accumulators a;
  while (r.next < length && str[r.next] != 0) {
    const std::uint32_t unit = str[r.next++];
    std::int64_t value;
    std::uint32_t multiplier = base;
    if (unit - '0' < 10) {
      value = unit - '0';
    } else {
      value = numericValueOf(object, unit);
      if (value >= 0 && isRomanChar(unit)) {
        (void)readRomanCharSequence(r, unit, value);
        multiplier = 1;
      } else if (value < 0 && unit >= kCjkFirst && unit <= kCjkLast) {
        if (const CjkNumeral *row = cjkNumeralOf(unit)) {
          if (row->multiplier == 1) {
            value = row->digit;
            multiplier = 10;
          } else {
            if (!fold(a, v, row->multiplier)) return LXU_NUM_INVALID;
            value = 0;
            multiplier = 1;
          }
        }
      }
      if (value < 0) {
        if (hex) {
          if (unit - 'A' < 6) value = unit - 'A' + 10;
          if (unit - 'a' < 6) value = unit - 'a' + 10;
        } else if ((options & LXU_NUM_ROMAN) != 0) {
          (void)readNumeralSequence(r, unit, value);
        } else if (isRomanChar(unit)) {
          (void)readRomanCharSequence(r, unit, value);
          multiplier = 1;
        }
      }
      if (value < 0) return LXU_NUM_INVALID;
    }
    const std::uint64_t product = v * multiplier;
    if (product > limit || product + static_cast<std::uint64_t>(value) > limit) return LXU_NUM_RANGE;
    v = product + static_cast<std::uint64_t>(value);
    if (separator != 0 && r.next < length && str[r.next] == separator) ++r.next;
  }

  if (a.tens > limit || a.hundreds > limit || a.thousands > limit || a.tenThousands > limit ||
      a.hundredMillions > limit)
    return LXU_NUM_RANGE;
  const std::uint64_t sum = v + a.tens + a.hundreds + a.thousands + a.tenThousands + a.hundredMillions;
  if (sum > limit) return LXU_NUM_RANGE;
  *result = negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(sum)) : static_cast<std::int32_t>(sum);
  return 0;
}
