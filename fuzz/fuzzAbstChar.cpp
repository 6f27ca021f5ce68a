// fuzz/fuzzAbstChar.cpp: the one-character bridge (lxu4GUb1AbstChar,
// lxu4PUb1AbstChar) in every character set. Random bytes, ended by the set's
// terminator at the very end of a heap block, are read one character at a time
// from start to terminator: no read goes past the block (AddressSanitizer), each
// character is a code point, and lastLength is at least 1 and at most what is
// left (UTF-16 most significant byte first leaves lastLength alone and moves by
// units). Random values are written into a block of exactly the size a
// null-output call reports, which each write must fill and not pass; a scalar
// value comes back from its bytes with lastLength their length, unless the set
// wrote its substitute for it or a one-way code (read back as a character that
// writes those same bytes). Each character read is also what the string
// conversion reads from its bytes.
// Input: a byte choosing the set, a byte choosing the mode, two bytes unused,
// then the text (or, to write, little-endian 32-bit values).
#include <cstring>
#include <string>

#include "fuzzSupport.h"

namespace {

using fuzz::kCharsetCount;
using fuzz::kCharsets;
constexpr std::uint32_t kUntouched = 0xA5A5A5A5;

// The width of the set's terminator, and of its units where a zero byte is no
// terminator: the UTF-16 and UTF-32 sets.
std::size_t unitBytes(std::uint32_t set) {
  if (std::strcmp(kCharsets[set], "UTF-32BE") == 0) return 4;
  if (std::strncmp(kCharsets[set], "UTF-16", 6) == 0) return 2;
  return 1;
}

void readText(std::uint32_t set, const std::uint8_t *data, std::size_t size) {
  lxuContext *ctx = fuzz::charsetContext(set);
  const std::size_t unit = unitBytes(set);
  const bool bigEndian16 = std::strcmp(kCharsets[set], "UTF-16") == 0;
  const bool shiftSensitive = std::strcmp(kCharsets[set], "IBM939") == 0;
  const unsigned char *charset = ctx->environment->objectDirectory->objectTable[ctx->charsetIndex];
  // Whole units of text, then a zero terminator that ends the block.
  const std::size_t textBytes = size - size % unit;
  const std::size_t blockBytes = textBytes + unit;
  std::unique_ptr<unsigned char[]> block(new unsigned char[blockBytes]);
  if (textBytes != 0) std::memcpy(block.get(), data, textBytes);
  std::memset(block.get() + textBytes, 0, unit);
  // A zero byte is a terminator in the byte-oriented sets: stop there.
  std::size_t end = textBytes;
  if (unit == 1) end = std::strlen(reinterpret_cast<char *>(block.get()));
  std::size_t at = 0;
  while (at < end) {
    ctx->environment->lastLength = kUntouched;
    const std::uint32_t cp = lxu4GUb1AbstChar(ctx, block.get() + at);
    if (cp > 0x10FFFF) fuzz::fail("%s at byte %zu: 0x%X is no code point", kCharsets[set], at, cp);
    std::size_t length = ctx->environment->lastLength;
    if (bigEndian16) {
      if (length != kUntouched) fuzz::fail("UTF-16 at byte %zu: lastLength changed to %zu", at, length);
      length = cp > 0xFFFF ? 4 : 2;
    }
    if (length < 1 || length > blockBytes - at)
      fuzz::fail("%s at byte %zu of %zu: lastLength %zu (U+%04X)", kCharsets[set], at, blockBytes, length, cp);
    // The string conversion reads the same bytes as the same one character
    // (outside the shift-sensitive set, whose texts keep a shift state).
    if (!shiftSensitive && length <= end - at) {
      std::uint16_t units[4] = {};
      const std::uint32_t n = nlsTextToUtf16(units, 4, block.get() + at, charset, static_cast<std::uint32_t>(length),
                                             0, nullptr);
      const std::uint32_t fromText =
          n == 1 ? units[0] : n == 2 && fuzz::isHigh(units[0]) && fuzz::isLow(units[1]) ? fuzz::codePoint(units[0], units[1]) : 0xFFFFFFFF;
      if (fromText != cp)
        fuzz::fail("%s at byte %zu: U+%04X in %zu bytes, which nlsTextToUtf16 reads as %u units (U+%04X)", kCharsets[set],
                   at, cp, length, n, fromText);
    }
    at += length;
  }
}

void writeValues(std::uint32_t set, fuzz::Input &in) {
  lxuContext *ctx = fuzz::charsetContext(set);
  const std::size_t unit = unitBytes(set);
  const std::uint32_t subCount = lxu4PUb1AbstChar(ctx, nullptr, 0x110000);
  std::unique_ptr<unsigned char[]> substitute(new unsigned char[subCount]);
  lxu4PUb1AbstChar(ctx, substitute.get(), 0x110000);
  while (in.restBytes() >= 4) {
    std::uint32_t value = in.word();
    // Mostly values in Unicode's range, where the sets have their characters.
    switch (value >> 30) {
    case 0: value &= 0xFFFF; break;
    case 1: value %= 0x110000; break;
    case 2: value &= 0xFF; break;
    default: break;
    }
    const std::uint32_t n = lxu4PUb1AbstChar(ctx, nullptr, value);
    if (n < 1 || n > 21) fuzz::fail("%s: U+%04X counts %u bytes", kCharsets[set], value, n);
    std::unique_ptr<unsigned char[]> out(new unsigned char[n]);
    const std::uint32_t written = lxu4PUb1AbstChar(ctx, out.get(), value);
    if (written != n) fuzz::fail("%s: U+%04X wrote %u bytes, counted %u", kCharsets[set], value, written, n);
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      if (unit != 2 || value > 0x10FFFF) {
        if (n != subCount || std::memcmp(out.get(), substitute.get(), n) != 0)
          fuzz::fail("%s: 0x%X is not written as the substitute", kCharsets[set], value);
      }
      continue;
    }
    // Read it back from a block that ends with the terminator.
    std::unique_ptr<unsigned char[]> text(new unsigned char[n + unit]);
    std::memcpy(text.get(), out.get(), n);
    std::memset(text.get() + n, 0, unit);
    ctx->environment->lastLength = kUntouched;
    const std::uint32_t cp = lxu4GUb1AbstChar(ctx, text.get());
    const bool isSubstitute = n == subCount && std::memcmp(out.get(), substitute.get(), n) == 0;
    if (cp != value && !isSubstitute) {
      // A one-way encoding (IBM939 writes U+007E as the code of U+203E, as the
      // reference does) reads as another character, which must write the same
      // bytes: the code is that character's own.
      unsigned char again[24];
      const std::uint32_t m = lxu4PUb1AbstChar(ctx, again, cp);
      if (m != n || std::memcmp(again, out.get(), n) != 0)
        fuzz::fail("%s: U+%04X wrote %u bytes that read as U+%04X, which writes other bytes", kCharsets[set], value,
                   n, cp);
    }
    if (cp == value && std::strcmp(kCharsets[set], "UTF-16") != 0 && ctx->environment->lastLength != n)
      fuzz::fail("%s: U+%04X took %u bytes, read back with lastLength %u", kCharsets[set], value, n,
                 ctx->environment->lastLength);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::uint32_t set = in.byte() % kCharsetCount;
  const std::uint32_t mode = in.byte();
  (void)in.byte();
  (void)in.byte();
  if (mode % 2 == 0)
    readText(set, in.rest(), in.restBytes());
  else
    writeValues(set, in);
  return 0;
}
