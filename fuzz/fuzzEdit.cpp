// fuzz/fuzzEdit.cpp: lxuAddToStr, lxuRmFromStr, lxuPadStr and lxuTrimStr on
// buffers of exactly the size of their results. Additions, removals and trims
// are compared unit for unit with plain edits written from the contracts; a
// padded string is the original beside whole copies of the pad and a last copy
// cut at an element (or column) boundary, never at half a pair, as long as the
// target allows and no longer; padding with separators and trimming the same
// side gives what trimming alone gives. Input: a flags byte, a count byte, a
// target byte, a split byte and a pad byte, then units: the string's, then
// those of the source or pad.
#include <algorithm>

#include "fuzzSupport.h"

namespace {

using UnitVector = std::vector<lxuCodeUnit>;

// The space, line and paragraph separators (Zs, Zl, Zp): all in the BMP.
constexpr lxuCodeUnit kSeparators[] = {0x0020, 0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005,
                                       0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F,
                                       0x3000};

[[nodiscard]] bool isSeparator(lxuCodeUnit u) noexcept {
  return std::find(std::begin(kSeparators), std::end(kSeparators), u) != std::end(kSeparators);
}

[[nodiscard]] bool insidePair(const lxuCodeUnit *s, std::size_t i, std::size_t n) noexcept {
  return i > 0 && i < n && fuzz::isHigh(s[i - 1]) && fuzz::isLow(s[i]);
}

// The units of v before its first zero unit.
UnitVector toZero(const UnitVector &v) {
  return UnitVector(v.begin(), std::find(v.begin(), v.end(), lxuCodeUnit{0}));
}

// A block of capacity units holding s and its zero unit, the rest filled with a
// letter, so that a result that loses its terminator shows.
fuzz::Units inBlock(const UnitVector &s, std::size_t capacity) {
  fuzz::Units block(capacity, u'#');
  for (std::size_t i = 0; i < s.size(); ++i) block[i] = s[i];
  block[s.size()] = 0;
  return block;
}

// The zero-terminated string now in the block; a block without a zero unit is a
// broken result.
UnitVector resultOf(const fuzz::Units &block, const char *what) {
  const std::uint32_t n = fuzz::unitsBeforeZero(block.data(), block.size());
  if (n == block.size()) {
    fuzz::dumpUnits("buffer", block.data(), block.size());
    fuzz::fail("%s left no zero unit in the buffer", what);
  }
  return UnitVector(block.data(), block.data() + n);
}

[[noreturn]] void differ(const char *what, const UnitVector &str, const UnitVector &other, const UnitVector &got,
                         const UnitVector &want) {
  fuzz::dumpUnits("string", str.data(), str.size());
  fuzz::dumpUnits("source or pad", other.data(), other.size());
  fuzz::dumpUnits("result", got.data(), got.size());
  fuzz::dumpUnits("expected", want.data(), want.size());
  fuzz::fail("%s", what);
}

UnitVector trimmed(const UnitVector &s, bool trailing) {
  std::size_t from = 0;
  std::size_t to = s.size();
  if (trailing) {
    while (to > 0 && isSeparator(s[to - 1])) --to;
  } else {
    while (from < to && isSeparator(s[from])) ++from;
  }
  return UnitVector(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(to));
}

void checkAdd(lxuContext *ctx, const UnitVector &str, const UnitVector &source, std::uint32_t count,
              std::uint32_t flags) {
  const bool trailing = (flags & LXU_STR_TRAILING) != 0;
  std::size_t take = std::min<std::size_t>(count, source.size());
  if (take > 0 && fuzz::isHigh(source[take - 1])) --take;
  // The source: exactly count units when they end before its zero unit.
  const fuzz::Units src = count <= source.size()
                              ? fuzz::Units(UnitVector(source.begin(), source.begin() + count), false)
                              : fuzz::Units(source, true);
  fuzz::Units block = inBlock(str, str.size() + take + 1);
  const std::uint32_t added = lxuAddToStr(ctx, block.data(), src.data(), count, flags);
  const UnitVector taken(source.begin(), source.begin() + static_cast<long>(take));
  UnitVector want = trailing ? str : taken;
  want.insert(want.end(), trailing ? taken.begin() : str.begin(), trailing ? taken.end() : str.end());
  if (added != take) {
    fuzz::dumpUnits("string", str.data(), str.size());
    fuzz::dumpUnits("source", source.data(), source.size());
    fuzz::fail("lxuAddToStr(count %u, flags 0x%X) added %u units, not %zu", count, flags, added, take);
  }
  const UnitVector got = resultOf(block, "lxuAddToStr");
  if (got != want) differ("lxuAddToStr gave another string", str, source, got, want);
}

void checkRemove(lxuContext *ctx, const UnitVector &str, std::uint32_t count) {
  std::size_t cut = std::min<std::size_t>(count, str.size());
  if (insidePair(str.data(), cut, str.size())) --cut;
  fuzz::Units block = inBlock(str, str.size() + 1);
  const std::uint32_t removed = lxuRmFromStr(ctx, block.data(), count);
  // A cut that ends on a lone high surrogate may keep it, as additions and
  // counts do with a high surrogate they end on (the interface speaks only of
  // pairs here).
  if (removed != cut && !(removed + 1 == cut && fuzz::isHigh(str[cut - 1]))) {
    fuzz::dumpUnits("string", str.data(), str.size());
    fuzz::fail("lxuRmFromStr(count %u) removed %u units, not %zu", count, removed, cut);
  }
  const UnitVector want(str.begin() + static_cast<long>(removed), str.end());
  const UnitVector got = resultOf(block, "lxuRmFromStr");
  if (got != want) differ("lxuRmFromStr left another string", str, {}, got, want);
}

UnitVector checkTrim(lxuContext *ctx, const UnitVector &str, std::uint32_t flags) {
  const UnitVector want = trimmed(str, (flags & LXU_STR_TRAILING) != 0);
  fuzz::Units block = inBlock(str, str.size() + 1);
  const std::uint32_t length = lxuTrimStr(ctx, block.data(), flags);
  const UnitVector got = resultOf(block, "lxuTrimStr");
  if (length != want.size()) {
    fuzz::dumpUnits("string", str.data(), str.size());
    fuzz::fail("lxuTrimStr(flags 0x%X) returned %u, not %zu", flags, length, want.size());
  }
  if (got != want) differ("lxuTrimStr left another string", str, {}, got, want);
  return got;
}

std::uint32_t columnsOf(lxuContext *ctx, const UnitVector &s) {
  const fuzz::Units block(s, true);
  return lxuCntElementGivenCodepoint(ctx, block.data(), LXU_LENGTH_TO_ZERO, LXU_CNT_COLUMN);
}

// Pads str (no zero unit in it) with pad, first into a block with room to spare
// to learn the result's length, then again into a block of exactly that length
// plus its zero unit; checks the result and returns it.
UnitVector checkPad(lxuContext *ctx, const UnitVector &str, const UnitVector &pad, std::uint32_t target,
                    std::uint32_t flags) {
  const bool trailing = (flags & LXU_STR_TRAILING) != 0;
  const bool columns = (flags & LXU_CNT_COLUMN) != 0;
  const fuzz::Units padBlock(pad, true);
  const std::size_t padUnits = pad.size();
  const std::uint32_t strMeasure = columns ? columnsOf(ctx, str) : static_cast<std::uint32_t>(str.size());
  const std::uint32_t padColumns = columns ? columnsOf(ctx, pad) : 0;

  // A pad without width never reaches a column target; what it then does is
  // not said, so it is not asked.
  if (columns && padUnits > 0 && padColumns == 0 && strMeasure < target) return str;

  // Room: every whole copy adds one column at least.
  const std::size_t room =
      str.size() + (target > strMeasure ? (static_cast<std::size_t>(target - strMeasure) + 1) * (padUnits + 1) : 0) + 1;
  fuzz::Units wide = inBlock(str, room);
  const std::uint32_t measure = lxuPadStr(ctx, wide.data(), padBlock.data(), target, flags);
  const UnitVector got = resultOf(wide, "lxuPadStr");
  fuzz::Units exact = inBlock(str, got.size() + 1);
  const std::uint32_t again = lxuPadStr(ctx, exact.data(), padBlock.data(), target, flags);
  if (again != measure || resultOf(exact, "lxuPadStr") != got)
    differ("lxuPadStr gave another result in a buffer of exactly the result's size", str, pad,
           resultOf(exact, "lxuPadStr"), got);

  auto fail = [&](const char *what) {
    fuzz::dumpUnits("string", str.data(), str.size());
    fuzz::dumpUnits("pad", pad.data(), pad.size());
    fuzz::dumpUnits("result", got.data(), got.size());
    fuzz::fail("lxuPadStr(target %u, flags 0x%X) returned %u: %s", target, flags, measure, what);
  };

  // Unchanged when already as long or with nothing to pad with.
  if (strMeasure >= target || padUnits == 0) {
    if (got != str) fail("the string changed");
    if (measure != strMeasure) fail("not the string's length");
    return got;
  }

  // The string beside the padding, which is copies of the pad and a prefix of it.
  if (got.size() < str.size()) fail("shorter than the string");
  const std::size_t added = got.size() - str.size();
  const std::size_t at = trailing ? 0 : added;
  if (!std::equal(str.begin(), str.end(), got.begin() + static_cast<long>(at))) fail("the string is not kept whole");
  const lxuCodeUnit *padding = got.data() + (trailing ? str.size() : 0);
  for (std::size_t i = 0; i < added; ++i)
    if (padding[i] != pad[i % padUnits]) fail("the padding is not copies of the pad");
  const std::size_t part = added % padUnits;
  if (insidePair(pad.data(), part, padUnits)) fail("the last copy ends inside a pair");

  if (!columns) {
    const std::size_t need = target - str.size();
    if (measure != got.size()) fail("not the new length");
    if (added > need) fail("longer than the target");
    if (added / padUnits != need / padUnits) fail("not as many whole copies as fit");
    // The last copy ends at the last element boundary of the pad within the
    // units left, as counting finds them: the end of the elements begun in those
    // units, or of one fewer when the last one's marks reach past them.
    const std::size_t left = need % padUnits;
    const std::uint32_t begun =
        lxuCntElementGivenCodepoint(ctx, padBlock.data(), static_cast<std::uint32_t>(left), LXU_CNT_ELEMENT);
    std::uint32_t want = lxuCntCodepointGivenElement(ctx, padBlock.data(), begun, LXU_CNT_ELEMENT);
    if (want > left && begun > 0) want = lxuCntCodepointGivenElement(ctx, padBlock.data(), begun - 1, LXU_CNT_ELEMENT);
    if (part != want) fail("the last copy does not end at the last element boundary of the pad that fits");
  } else {
    // Lone halves at the seams between copies, or between the padding and the
    // string, can join into a pair the copies did not hold; the width of the
    // result is then not the sum of its pieces, and is not asked.
    const bool seams = fuzz::isLow(pad.front()) || fuzz::isHigh(pad.back()) ||
                       (!str.empty() && (fuzz::isLow(str.front()) || fuzz::isHigh(str.back())));
    if (!seams && measure != columnsOf(ctx, got)) fail("not the new width in columns");
    if (measure > target) fail("wider than the target");
    // Each character takes at most two columns, so a pad with width stops at
    // most one column short.
    if (measure + 1 < target) fail("more than one column short of the target");
  }
  return got;
}

// A pad of one to three separators chosen by the bits of choice.
UnitVector separatorPad(std::uint8_t choice) {
  UnitVector pad;
  const std::size_t n = 1 + choice % 3;
  for (std::size_t i = 0; i < n; ++i) pad.push_back(kSeparators[(choice >> (2 + 2 * i)) % std::size(kSeparators)]);
  return pad;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::context();
  fuzz::Input in(data, size);
  const std::uint8_t flagBits = in.byte();
  const std::uint32_t count = in.byte();
  const std::uint8_t targetByte = in.byte();
  const std::uint8_t split = in.byte();
  const std::uint8_t padChoice = in.byte();
  const UnitVector units = in.units();

  // The string and the other operand (source or pad), each up to a zero unit.
  const std::size_t at = units.empty() ? 0 : split % (units.size() + 1);
  const UnitVector str = toZero(UnitVector(units.begin(), units.begin() + static_cast<long>(at)));
  const UnitVector other = toZero(UnitVector(units.begin() + static_cast<long>(at), units.end()));

  // Flags: the side, and (bit 1) bits that mean nothing to these functions.
  std::uint32_t flags = (flagBits & 1) != 0 ? LXU_STR_TRAILING : 0;
  if ((flagBits & 2) != 0) flags |= 0x1u | LXU_SCH_NOCASE | LXU_COL_NULTERM;

  checkAdd(ctx, str, other, count, flags);
  checkRemove(ctx, str, count);
  const UnitVector trimmedAlone = checkTrim(ctx, str, flags);

  // Pad in units or (bit 2) columns, to a target around the string's length,
  // with the other operand or (pad byte bit 0) separators.
  const std::uint32_t padFlags = flags | ((flagBits & 4) != 0 ? LXU_CNT_COLUMN : 0);
  const bool separators = (padChoice & 1) != 0;
  const UnitVector pad = separators ? separatorPad(padChoice >> 1) : other;
  const std::uint32_t base =
      (padFlags & LXU_CNT_COLUMN) != 0 ? columnsOf(ctx, str) : static_cast<std::uint32_t>(str.size());
  const std::uint32_t target = base + targetByte % 48 >= 8 ? base + targetByte % 48 - 8 : 0;
  const UnitVector padded = checkPad(ctx, str, pad, target, padFlags);

  // Separators padded on one side and trimmed from it leave what trimming alone
  // leaves.
  if (separators) {
    const UnitVector back = checkTrim(ctx, padded, flags);
    if (back != trimmedAlone) differ("padding with separators and trimming them gave another string", str, pad, back,
                                     trimmedAlone);
  }
  return 0;
}
