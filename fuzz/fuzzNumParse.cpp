// fuzz/fuzzNumParse.cpp: lxuCnvNumStrToInt on arbitrary UTF-16 with every option
// word. The text is a block of exactly its units; the result is 0, LXU_NUM_RANGE
// or LXU_NUM_INVALID, and a failure leaves the value stored at result alone. On a
// text of ASCII units (no Roman letters when LXU_NUM_ROMAN asks for them) a plain
// reference of the contract decides the result and the value: a sign, digits of
// the base (hexadecimal letters with LXU_NUM_HEX; values added with no base), one
// separator skipped after a character with LXU_NUM_GROUP, a magnitude of at most
// 0x7FFFFFFF or 0x80000000 after a minus sign.
// Input: the option word (bit 31 set: the length is bits 16..30, at most the
// text), then the text's units.
#include <cstring>

#include "fuzzSupport.h"

namespace {

constexpr std::int32_t kUntouched = 0x13572468;

[[nodiscard]] lxuCodeUnit separatorOf(lxuContext *ctx) {
  static const lxuCodeUnit separator = [ctx] {
    lxuCodeUnit s = 0;
    if (lxuGetTxtHnd(ctx, &s, 1, NLS_ITEM_GROUP_SEPARATOR) == 0) s = 0;
    return s;
  }();
  return separator;
}

struct Expected {
  bool known;
  std::uint32_t result;
  std::int32_t value;
};

[[nodiscard]] bool isRomanLetter(lxuCodeUnit u) noexcept {
  return u < 0x80 && std::strchr("IVXLCDMivxlcdm", u) != nullptr;
}

[[nodiscard]] Expected reference(const lxuCodeUnit *s, std::uint32_t length, std::uint32_t options,
                                 lxuCodeUnit separator) {
  std::uint32_t i = 0;
  bool negative = false;
  if (length > 0 && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    i = 1;
  }
  const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  const bool hex = (options & LXU_NUM_HEX) != 0;
  const std::uint64_t base = hex ? 16 : (options & LXU_NUM_DECIMAL) != 0 ? 10 : 1;
  const bool group = (options & LXU_NUM_GROUP) != 0;
  std::uint64_t v = 0;
  for (; i < length && s[i] != 0; ++i) {
    const lxuCodeUnit u = s[i];
    if (u >= 0x80) return {false, 0, 0};
    std::uint64_t d;
    if (u >= '0' && u <= '9') {
      d = u - '0';
    } else if (hex && (u | 0x20) >= 'a' && (u | 0x20) <= 'f') {
      d = (u | 0x20) - 'a' + 10;
    } else if (!hex && (options & LXU_NUM_ROMAN) != 0 && isRomanLetter(u)) {
      return {false, 0, 0};
    } else {
      return {true, LXU_NUM_INVALID, kUntouched};
    }
    if (v * base > limit || v * base + d > limit) return {true, LXU_NUM_RANGE, kUntouched};
    v = v * base + d;
    if (group && separator != 0 && i + 1 < length && s[i + 1] == separator) ++i;
  }
  const std::int64_t signedValue = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  return {true, 0, static_cast<std::int32_t>(signedValue)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const std::uint32_t options = in.word();
  const fuzz::Units text(in.units(), false);
  auto length = static_cast<std::uint32_t>(text.size());
  if ((options & 0x80000000u) != 0) {
    const std::uint32_t cut = (options >> 16) & 0x7FFF;
    if (cut < length) length = cut;
  }

  std::int32_t value = kUntouched;
  const std::uint32_t r = lxuCnvNumStrToInt(ctx, &value, text.data(), length, options);
  if (r != 0 && r != LXU_NUM_RANGE && r != LXU_NUM_INVALID) fuzz::fail("result 0x%X", r);
  if (r != 0 && value != kUntouched) fuzz::fail("result 0x%X, yet %d stored", r, value);

  const Expected e = reference(text.data(), length, options, separatorOf(ctx));
  if (e.known && (e.result != r || e.value != value)) {
    fuzz::dumpUnits("text", text.data(), length);
    fuzz::fail("options 0x%X: result 0x%X value %d, the reference 0x%X value %d", options, r, value, e.result,
               e.value);
  }
  return 0;
}
