// fuzz/fuzzNumFormat.cpp: lxuCnvIntToNumStr with every option word, width and
// capacity. The output block is exactly capacity units, so a write past it is an
// AddressSanitizer report; the result is a count within the capacity or an error
// code; a decimal or hexadecimal field is all or nothing and equals a plain
// reference (digits from the right, the language's separator every group-size
// digits, zeros to the width); every text written reads back to the value:
// digits with the same base, a Roman numeral as letters.
// Input: the value word, the option word, a width word and a capacity word.
#include <string>

#include "fuzzSupport.h"

namespace {

constexpr lxuCodeUnit kUntouched = 0xFFFF;

struct Grouping {
  lxuCodeUnit separator;
  std::uint32_t size;
};

// The separator and group size of the fuzz context's language, read once.
[[nodiscard]] Grouping grouping(lxuContext *ctx) {
  static const Grouping g = [ctx] {
    lxuCodeUnit separator = 0;
    if (lxuGetTxtHnd(ctx, &separator, 1, NLS_ITEM_GROUP_SEPARATOR) == 0) separator = 0;
    char size[2] = {0, 0};
    (void)nlsGetLangInfo(ctx, NLS_ITEM_GROUP_SIZE, size, sizeof size, ctx->environment);
    return Grouping{separator, static_cast<unsigned char>(size[0])};
  }();
  return g;
}

// The field of value by the contract: the digits, with the sign first and zeros
// (and separators where a zero still fits after them) up to width.
[[nodiscard]] std::u16string reference(std::int32_t value, std::uint32_t options, std::uint32_t width, Grouping g) {
  const bool negative = value < 0;
  std::uint32_t m = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const std::uint32_t base = (options & LXU_NUM_DECIMAL) != 0 ? 10 : 16;
  const char16_t a = (options & LXU_NUM_UPPER) != 0 ? u'A' : u'a';
  const std::uint32_t size = (options & LXU_NUM_GROUP) != 0 ? g.size : 0;
  std::u16string reversed;
  std::uint32_t counter = 0;
  do {
    if (size != 0 && counter == size) {
      reversed += static_cast<char16_t>(g.separator);
      counter = 0;
    }
    const std::uint32_t d = m % base;
    reversed += static_cast<char16_t>(d < 10 ? u'0' + d : a + d - 10);
    ++counter;
    m /= base;
  } while (m != 0);
  const std::size_t sign = negative ? 1 : 0;
  while (reversed.size() + sign < width) {
    if (size != 0 && counter == size && reversed.size() + sign + 2 <= width) {
      reversed += static_cast<char16_t>(g.separator);
      counter = 0;
    }
    reversed += u'0';
    ++counter;
  }
  if (negative) reversed += u'-';
  return {reversed.rbegin(), reversed.rend()};
}

void readsBack(lxuContext *ctx, const lxuCodeUnit *text, std::uint32_t n, std::uint32_t options,
               std::int32_t value) {
  std::int32_t back = 0;
  const std::uint32_t r = lxuCnvNumStrToInt(ctx, &back, text, n, options);
  if (r != 0 || back != value) {
    fuzz::dumpUnits("text", text, n);
    fuzz::fail("%d written with options 0x%X reads back as %d (result 0x%X)", value, options, back, r);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const auto value = static_cast<std::int32_t>(in.word());
  const std::uint32_t options = in.word();
  const std::uint32_t widthWord = in.word();
  // Mostly small widths and capacities, where the edges are; now and then any.
  const std::uint32_t width = (widthWord & 0x80000000u) != 0 ? widthWord : widthWord % 40;
  const std::uint32_t capacity = in.byte() % 48;

  fuzz::Units out(capacity, kUntouched);
  const std::uint32_t n = lxuCnvIntToNumStr(ctx, out.data(), capacity, value, width, options);
  std::uint32_t written = 0;
  for (std::uint32_t i = 0; i < capacity; ++i) {
    if (out[i] != kUntouched) written = i + 1;
  }
  const bool error = n == LXU_NUM_NOFIT || n == LXU_NUM_RANGE;
  if (!error && n > capacity) fuzz::fail("result %u above capacity %u", n, capacity);
  if (!error && written > n) fuzz::fail("%u units written, result %u", written, n);

  if ((options & (LXU_NUM_DECIMAL | LXU_NUM_HEX)) != 0) {
    const Grouping g = grouping(ctx);
    const std::u16string expected = reference(value, options, 0, g);
    const std::uint32_t length = static_cast<std::uint32_t>(expected.size());
    const bool fits = length <= capacity && width <= capacity && (width == 0 || length <= width);
    if (!fits) {
      if (n != LXU_NUM_NOFIT || written != 0) fuzz::fail("a field of %u in %u, width %u: result 0x%X, %u written",
                                                          length, capacity, width, n, written);
      return 0;
    }
    const std::u16string field = reference(value, options, width, g);
    if (n != field.size() || field.compare(0, n, reinterpret_cast<const char16_t *>(out.data()), n) != 0) {
      fuzz::dumpUnits("written", out.data(), n <= capacity ? n : 0);
      fuzz::fail("%d with options 0x%X width %u: result 0x%X, expected %zu units", value, options, width, n,
                 field.size());
    }
    const std::uint32_t lower = g.separator | 0x20u;
    const bool separatorIsDigit = (g.separator >= '0' && g.separator <= '9') ||
                                  ((options & LXU_NUM_DECIMAL) == 0 && lower >= 'a' && lower <= 'f');
    const bool separators = (options & LXU_NUM_GROUP) != 0 && g.size != 0;
    if (!separators || (g.separator != 0 && !separatorIsDigit))
      // Writing takes decimal over hexadecimal and reading the other way, so
      // the text is read with the one base it was written in.
      readsBack(ctx, out.data(), n,
                ((options & LXU_NUM_DECIMAL) != 0 ? LXU_NUM_DECIMAL : LXU_NUM_HEX) | (options & LXU_NUM_GROUP), value);
    return 0;
  }

  // A numeral: the range of its record, and letters that read back.
  const nlsNumeralRecord &record = nlsNumeralWriteIndex[(options & LXU_NUM_ROMAN) != 0 ? 0 : 1];
  const bool inRange = value >= record.minimum && value <= record.maximum;
  if ((n == LXU_NUM_RANGE) == inRange) fuzz::fail("%d in range %d: result 0x%X", value, inRange, n);
  if (n == LXU_NUM_RANGE && written != 0) fuzz::fail("out of range, yet %u units written", written);
  if (!error) readsBack(ctx, out.data(), n, LXU_NUM_ROMAN, value);
  return 0;
}
