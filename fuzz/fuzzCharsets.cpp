// fuzz/fuzzCharsets.cpp: the NLS core's string conversions (nlsTextToUtf16,
// nlsUtf16ToText, nlsConvertText) in every character set, on random bytes and
// random UTF-16. Every destination ends its heap block and every source fills
// its own, so AddressSanitizer reports a write past the capacity or a read past
// the source length; each count is at most the capacity, and a smaller capacity
// gives a prefix of whole characters of the full result. Decoding, encoding and
// decoding again is stable: each character of the first decoding comes back
// itself when the set represents it (it does alone), and otherwise as what it
// alone comes back as. A conversion between two sets is the conversion to
// UTF-16 followed by the one from it.
// Input: a byte choosing the source set, a byte choosing the destination set,
// a 16-bit capacity word, then the text (bytes of the source set, or
// little-endian UTF-16 units).
#include <cstring>
#include <string>

#include "fuzzSupport.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Units16 = std::vector<std::uint16_t>;

using fuzz::kCharsetCount;
using fuzz::kCharsets;
// The most bytes one character takes in any set, with a shift byte on each side.
constexpr std::uint32_t kMaxCharBytes = 8;

// The character-set object of each set, through its context.
const unsigned char *charsetOf(std::uint32_t set) {
  const lxuContext *ctx = fuzz::charsetContext(set);
  return ctx->environment->objectDirectory->objectTable[ctx->charsetIndex];
}

Units16 toUtf16(std::uint32_t set, const Bytes &text, std::uint32_t capacity) {
  std::unique_ptr<unsigned char[]> src(new unsigned char[text.size()]);
  if (!text.empty()) std::memcpy(src.get(), text.data(), text.size());
  std::unique_ptr<std::uint16_t[]> dst(new std::uint16_t[capacity]);
  const std::uint32_t n =
      nlsTextToUtf16(dst.get(), capacity, src.get(), charsetOf(set), static_cast<std::uint32_t>(text.size()), 0, nullptr);
  if (n > capacity) fuzz::fail("nlsTextToUtf16(%s, capacity %u) returned %u", kCharsets[set], capacity, n);
  return Units16(dst.get(), dst.get() + n);
}

Bytes toText(std::uint32_t set, const Units16 &text, std::uint32_t capacity) {
  std::unique_ptr<std::uint16_t[]> src(new std::uint16_t[text.size()]);
  if (!text.empty()) std::memcpy(src.get(), text.data(), text.size() * 2);
  std::unique_ptr<unsigned char[]> dst(new unsigned char[capacity]);
  const std::uint32_t n =
      nlsUtf16ToText(dst.get(), charsetOf(set), capacity, src.get(), static_cast<std::uint32_t>(text.size()), 0, nullptr);
  if (n > capacity) fuzz::fail("nlsUtf16ToText(%s, capacity %u) returned %u", kCharsets[set], capacity, n);
  return Bytes(dst.get(), dst.get() + n);
}

Bytes convert(std::uint32_t to, std::uint32_t from, const Bytes &text, std::uint32_t capacity) {
  std::unique_ptr<unsigned char[]> src(new unsigned char[text.size()]);
  if (!text.empty()) std::memcpy(src.get(), text.data(), text.size());
  std::unique_ptr<unsigned char[]> dst(new unsigned char[capacity]);
  const std::uint32_t n = nlsConvertText(dst.get(), charsetOf(to), capacity, src.get(), charsetOf(from),
                                         static_cast<std::uint32_t>(text.size()), nullptr);
  if (n > capacity) fuzz::fail("nlsConvertText(%s -> %s, capacity %u) returned %u", kCharsets[from], kCharsets[to], capacity, n);
  return Bytes(dst.get(), dst.get() + n);
}

// Room for the whole result of each conversion.
std::uint32_t unitsRoom(const Bytes &text) { return 2 * static_cast<std::uint32_t>(text.size()) + 2; }
std::uint32_t bytesRoom(const Units16 &text) { return kMaxCharBytes * static_cast<std::uint32_t>(text.size()) + 2; }

using fuzz::characters;

bool isPrefix(const Units16 &part, const Units16 &whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// A cut result of decoding ends on a character boundary of the full one.
bool endsOnCharacter(const Units16 &part, const Units16 &whole) {
  std::size_t at = 0;
  for (const Units16 &c : characters(whole)) {
    if (at == part.size()) return true;
    at += c.size();
  }
  return at == part.size();
}

// A cut result holds every character that fits: the next one does not.
bool nextDoesNotFit(const Units16 &part, const Units16 &whole, std::uint32_t capacity) {
  if (part.size() == whole.size()) return true;
  const std::size_t next = fuzz::isHigh(whole[part.size()]) && part.size() + 1 < whole.size() &&
                                   fuzz::isLow(whole[part.size() + 1])
                               ? 2
                               : 1;
  return part.size() + next > capacity;
}

bool shiftSensitive(std::uint32_t set) { return std::strcmp(kCharsets[set], "IBM939") == 0; }

void checkStable(std::uint32_t set, const Units16 &decoded) {
  const Bytes encoded = toText(set, decoded, bytesRoom(decoded));
  const Units16 again = toUtf16(set, encoded, unitsRoom(encoded));
  Units16 want;
  for (const Units16 &c : characters(decoded)) {
    const Bytes alone = toText(set, c, bytesRoom(c));
    const Units16 back = toUtf16(set, alone, unitsRoom(alone));
    want.insert(want.end(), back.begin(), back.end());
  }
  if (again != want) {
    fuzz::dumpUnits("decoded", decoded.data(), decoded.size());
    fuzz::dumpUnits("again", again.data(), again.size());
    fuzz::dumpUnits("want", want.data(), want.size());
    fuzz::fail("%s: decode -> encode -> decode is not stable (%zu units)", kCharsets[set], decoded.size());
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::uint32_t from = in.byte() % kCharsetCount;
  const std::uint32_t to = in.byte() % kCharsetCount;
  const std::uint32_t word = in.byte() | static_cast<std::uint32_t>(in.byte()) << 8;
  const Bytes text(in.rest(), in.rest() + in.restBytes());

  // Random bytes of the source set.
  const Units16 decoded = toUtf16(from, text, unitsRoom(text));
  const std::uint32_t cut = word % (static_cast<std::uint32_t>(decoded.size()) + 2);
  const Units16 part = toUtf16(from, text, cut);
  if (!isPrefix(part, decoded) || !endsOnCharacter(part, decoded) || !nextDoesNotFit(part, decoded, cut))
    fuzz::fail("nlsTextToUtf16(%s, capacity %u): %zu units, not the whole characters that fit of the %zu of the "
               "full result", kCharsets[from], cut, part.size(), decoded.size());
  checkStable(from, decoded);

  // The same bytes to another set, through UTF-16 or in one call.
  const Bytes through = toText(to, decoded, bytesRoom(decoded));
  const Bytes direct = convert(to, from, text, static_cast<std::uint32_t>(through.size()) + kMaxCharBytes);
  if (direct != through)
    fuzz::fail("nlsConvertText(%s -> %s, %zu bytes): %zu bytes, not the %zu through UTF-16", kCharsets[from], kCharsets[to],
               text.size(), direct.size(), through.size());
  const std::uint32_t shortCapacity = word % (static_cast<std::uint32_t>(through.size()) + 1);
  const Bytes shortened = convert(to, from, text, shortCapacity);
  if (!shiftSensitive(to) && !std::equal(shortened.begin(), shortened.end(), through.begin()))
    fuzz::fail("nlsConvertText(%s -> %s, capacity %u): not a prefix of the full result", kCharsets[from], kCharsets[to],
               shortCapacity);

  // The bytes read as random UTF-16, into the destination set.
  Units16 units;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) units.push_back(static_cast<std::uint16_t>(text[i] | text[i + 1] << 8));
  const Bytes encoded = toText(to, units, bytesRoom(units));
  const std::uint32_t textCut = word % (static_cast<std::uint32_t>(encoded.size()) + 2);
  const Bytes encodedPart = toText(to, units, textCut);
  if (!shiftSensitive(to) && !std::equal(encodedPart.begin(), encodedPart.end(), encoded.begin()))
    fuzz::fail("nlsUtf16ToText(%s, capacity %u): not a prefix of the full result", kCharsets[to], textCut);
  if (textCut >= encoded.size() && encodedPart != encoded)
    fuzz::fail("nlsUtf16ToText(%s, capacity %u): not the full result", kCharsets[to], textCut);
  checkStable(to, toUtf16(to, encoded, unitsRoom(encoded)));
  return 0;
}
