// tests/char/abstCharTest.cpp: one character between a language's own character
// set and Unicode (lxu4GUb1AbstChar, lxu4PUb1AbstChar). A table of byte strings
// per set gives the code point and the bytes consumed: well-formed characters of
// every length, lengths the first byte cannot tell (GB18030, UTF-EBCDIC,
// UTF-16LE, CESU-8), ill-formed sequences that read as U+FFFD with the length of
// their maximal ill-formed part, zero bytes that end a character early, and runs
// of shift bytes. Every input ends its heap block, so a read past the character
// is an AddressSanitizer report. The writing side is checked for counting with a
// null output (the shift byte included), for values beyond Unicode and
// surrogates, and for round trips.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lxu.h"
#include "nls.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint32_t kReplacement = 0xFFFD;
constexpr std::uint32_t kUntouched = 0xA5A5A5A5;

// The context of AMERICAN_AMERICA in set, made once per process. A set that does
// not build fails the test that asked for it, naming the set.
// The contexts made, released when the process ends.
struct Contexts {
  std::map<std::string, lxuContext *> made;
  ~Contexts() {
    for (auto &entry : made)
      if (entry.second != nullptr) lxuFreCtx(nullptr, entry.second);
  }
};

lxuContext *contextFor(const std::string &set) {
  static Contexts contexts;
  auto found = contexts.made.find(set);
  if (found != contexts.made.end()) return found->second;
  lxuContext *ctx = lxuGetCtx(nullptr, nullptr, ("AMERICAN_AMERICA." + set).c_str());
  contexts.made[set] = ctx;
  return ctx;
}

#define CONTEXT_OR_FAIL(ctx, set)                                                            \
  lxuContext *ctx = contextFor(set);                                                           \
  if (ctx == nullptr) {                                                                        \
    FAIL() << "no context for AMERICAN_AMERICA." << (set) << ": " << nlsLastError();           \
  }

struct Decoded {
  std::uint32_t cp;
  std::uint32_t length; // lastLength after the call
};

// Decodes the first character of bytes, copied to the end of a heap block of
// exactly their size.
Decoded decode(lxuContext *ctx, const Bytes &bytes) {
  std::unique_ptr<unsigned char[]> block(new unsigned char[bytes.size()]);
  std::memcpy(block.get(), bytes.data(), bytes.size());
  ctx->environment->lastLength = kUntouched;
  const std::uint32_t cp = lxu4GUb1AbstChar(ctx, block.get());
  return {cp, ctx->environment->lastLength};
}

// Encodes cp into a heap block of exactly the size the null-output call reports.
Bytes encode(lxuContext *ctx, std::uint32_t cp) {
  const std::uint32_t n = lxu4PUb1AbstChar(ctx, nullptr, cp);
  std::unique_ptr<unsigned char[]> block(new unsigned char[n == 0 ? 1 : n]);
  const std::uint32_t written = lxu4PUb1AbstChar(ctx, block.get(), cp);
  EXPECT_EQ(written, n) << "cp " << std::hex << cp << ": counted " << n << ", wrote " << written;
  return Bytes(block.get(), block.get() + written);
}

std::string hex(const Bytes &bytes) {
  std::string s;
  char buf[4];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    s += buf;
  }
  return s;
}

struct DecodeCase {
  const char *set;
  Bytes bytes;
  std::uint32_t cp;
  std::uint32_t length; // kUntouched: lastLength must not change
};

// Each input ends where its block ends; a zero byte is the text's terminator.
const std::vector<DecodeCase> kDecodeCases = {
    // Single-byte sets: one byte through toUnicodeTable.
    {"US7ASCII", {0x41}, 0x41, 1},
    {"ISO-8859-1", {0xE9}, 0xE9, 1},
    {"ISO-8859-15", {0xA4}, 0x20AC, 1},
    {"IBM037", {0xC1}, 0x41, 1},
    // UTF-16, most significant byte first: lastLength is left alone.
    {"UTF-16", {0xD8, 0x00, 0xDC, 0x00}, 0x10000, kUntouched},
    {"UTF-16", {0x30, 0x42}, 0x3042, kUntouched},
    {"UTF-16", {0xD8, 0x00, 0x00, 0x41}, 0xD800, kUntouched}, // a lone surrogate passes through
    // UTF-8: trail bytes checked, maximal ill-formed parts.
    {"UTF-8", {0xE3, 0x81, 0x82}, 0x3042, 3},
    {"UTF-8", {0xE3, 0x81, 0x00}, kReplacement, 2}, // the terminator is no trail byte
    {"UTF-8", {0xE3, 0x00}, kReplacement, 1},
    {"UTF-8", {0xF0, 0x9F, 0x98, 0x80}, 0x1F600, 4},
    {"UTF-8", {0xF0, 0x9F, 0x98, 0x00}, kReplacement, 3},
    {"UTF-8", {0xED, 0xA0, 0x80}, kReplacement, 1},       // a surrogate
    {"UTF-8", {0xC0, 0x80}, kReplacement, 1},             // overlong
    {"UTF-8", {0xF4, 0x90, 0x80, 0x80}, kReplacement, 1}, // beyond U+10FFFF
    {"UTF-8", {0x80, 0x41}, kReplacement, 1},
    {"UTF-8", {0x00}, 0, 1},
    // CESU-8: a supplementary character is two 3-byte surrogate sequences.
    {"CESU-8", {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, 0x1F600, 6},
    {"CESU-8", {0xE3, 0x81, 0x82}, 0x3042, 3},
    // UTF-16LE: the first byte cannot tell a unit from a pair.
    {"UTF-16LE", {0x41, 0x00}, 0x41, 2},
    {"UTF-16LE", {0x3D, 0xD8, 0x00, 0xDE}, 0x1F600, 4},
    {"UTF-16LE", {0x00, 0xD8, 0x41, 0x00}, 0xD800, 2}, // a lone surrogate passes through
    // UTF-32: values beyond Unicode are U+FFFD, not their low half.
    {"UTF-32BE", {0x00, 0x01, 0xF6, 0x00}, 0x1F600, 4},
    {"UTF-32BE", {0x00, 0x11, 0x00, 0x41}, kReplacement, 4},
    // GB18030: first bytes that begin both 2- and 4-byte codes.
    {"GB18030", {0x81, 0x40}, 0x4E02, 2},
    {"GB18030", {0x81, 0x30, 0x81, 0x30}, 0x80, 4},
    {"GB18030", {0x90, 0x30, 0x81, 0x30}, 0x10000, 4},
    {"GB18030", {0xE3, 0x32, 0x9A, 0x35}, 0x10FFFF, 4},
    {"GB18030", {0x81, 0x30, 0x00}, kReplacement, 2},
    {"GB18030", {0x81, 0x30, 0x81, 0x00}, kReplacement, 3},
    {"GB18030", {0x81, 0x00}, kReplacement, 1},
    // Table-driven multi-byte sets.
    {"SHIFT_JIS", {0x82, 0xA0}, 0x3042, 2},
    {"SHIFT_JIS", {0x82, 0x00}, kReplacement, 1},
    {"SHIFT_JIS", {0xB1}, 0xFF71, 1},
    {"EUC-JP", {0xA4, 0xA2}, 0x3042, 2},
    {"EUC-JP", {0x8F, 0xB0, 0xA1}, 0x4E02, 3},
    {"EUC-JP", {0x8F, 0xB0, 0x00}, kReplacement, 2},
    {"EUC-KR", {0xB0, 0xA1}, 0xAC00, 2},
    {"BIG5", {0xA4, 0x40}, 0x4E00, 2},
    {"GBK", {0x81, 0x40}, 0x4E02, 2},
    // IBM939: shift bytes do not toggle; the last one skipped chooses the width.
    {"IBM939", {0x0E, 0x44, 0x5C}, 0x4EDD, 3},
    {"IBM939", {0x0E, 0x0E, 0x44, 0x5C}, 0x4EDD, 4},
    {"IBM939", {0x0F, 0x0E, 0x44, 0x5C}, 0x4EDD, 4},
    {"IBM939", {0x0E, 0x0F, 0xC1}, 0x41, 3},
    {"IBM939", {0xC1}, 0x41, 1},
    {"IBM939", {0x0E, 0x44, 0x00}, kReplacement, 2},
    {"IBM939", {0x0E, 0x00}, kReplacement, 1}, // only the shift byte is consumed
};

TEST(AbstChar, DecodesTableOfCharacters) {
  for (const DecodeCase &c : kDecodeCases) {
    lxuContext *ctx = contextFor(c.set);
    if (ctx == nullptr) {
      ADD_FAILURE() << "no context for AMERICAN_AMERICA." << c.set << ": " << nlsLastError();
      continue;
    }
    const Decoded d = decode(ctx, c.bytes);
    EXPECT_EQ(d.cp, c.cp) << c.set << " " << hex(c.bytes);
    EXPECT_EQ(d.length, c.length) << c.set << " " << hex(c.bytes);
  }
}

// UTF-EBCDIC writes U+40000 and above in 5 bytes; each character read back
// takes exactly the bytes written, and a character cut by the terminator at any
// byte after the first reads as U+FFFD consuming the bytes before it.
TEST(AbstChar, UtfEbcdicCharactersOfEveryLength) {
  CONTEXT_OR_FAIL(ctx, "UTF-EBCDIC");
  const std::uint32_t samples[][2] = {{0x41, 1},     {0x9F, 1},    {0xA0, 2},    {0x3FF, 2},     {0x400, 3},
                                      {0x3FFF, 3},   {0x4000, 4},  {0x3FFFF, 4}, {0x40000, 5},   {0x10000, 4},
                                      {0xFFFD, 4},   {0x10FFFF, 5}, {0x100000, 5}};
  for (const auto &s : samples) {
    const Bytes bytes = encode(ctx, s[0]);
    ASSERT_EQ(bytes.size(), s[1]) << std::hex << s[0] << ": " << hex(bytes);
    const Decoded d = decode(ctx, bytes);
    EXPECT_EQ(d.cp, s[0]) << hex(bytes);
    EXPECT_EQ(d.length, s[1]) << hex(bytes);
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      Bytes shortened(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      shortened.push_back(0);
      const Decoded t = decode(ctx, shortened);
      EXPECT_EQ(t.cp, kReplacement) << hex(shortened);
      EXPECT_EQ(t.length, cut) << hex(shortened);
    }
  }
}

// Writing: a null output counts what would be written, the shift byte included;
// a double-byte character of a shift-sensitive set is its shift-out byte and the
// two bytes, with no shift-in after it.
TEST(AbstChar, WritesShiftOutBeforeEachDoubleByteCharacter) {
  CONTEXT_OR_FAIL(ctx, "IBM939");
  EXPECT_EQ(lxu4PUb1AbstChar(ctx, nullptr, 0x4EDD), 3u);
  EXPECT_EQ(encode(ctx, 0x4EDD), (Bytes{0x0E, 0x44, 0x5C}));
  EXPECT_EQ(lxu4PUb1AbstChar(ctx, nullptr, 'A'), 1u);
  EXPECT_EQ(encode(ctx, 'A'), (Bytes{0xC1}));
  // Two characters written one after another read back one at a time.
  Bytes text = encode(ctx, 0x4EDD);
  const Bytes second = encode(ctx, 0x3042);
  text.insert(text.end(), second.begin(), second.end());
  text.push_back(0);
  const Decoded first = decode(ctx, text);
  EXPECT_EQ(first.cp, 0x4EDDu);
  ASSERT_EQ(first.length, 3u);
  EXPECT_EQ(decode(ctx, Bytes(text.begin() + 3, text.end())).cp, 0x3042u);
}

TEST(AbstChar, Utf16BigEndianPairsAndCounts) {
  CONTEXT_OR_FAIL(ctx, "UTF-16");
  EXPECT_EQ(lxu4PUb1AbstChar(ctx, nullptr, 0x10000), 4u);
  EXPECT_EQ(lxu4PUb1AbstChar(ctx, nullptr, 0xFFFF), 2u);
  EXPECT_EQ(encode(ctx, 0x10000), (Bytes{0xD8, 0x00, 0xDC, 0x00}));
  EXPECT_EQ(encode(ctx, 0x10FFFF), (Bytes{0xDB, 0xFF, 0xDF, 0xFF}));
  EXPECT_EQ(encode(ctx, 0xDC00), (Bytes{0xDC, 0x00})); // lone surrogates pass through
  EXPECT_EQ(encode(ctx, 0x110000), (Bytes{0xFF, 0xFD}));
  EXPECT_EQ(encode(ctx, 0xFFFFFFFF), (Bytes{0xFF, 0xFD}));
}

// A surrogate and every value beyond Unicode are characters no byte set
// represents: each writes what the set's string conversion writes for a lone
// surrogate, its substitute. In the UTF-16 sets surrogates pass through.
TEST(AbstChar, UnrepresentableValuesWriteTheSubstitute) {
  const char *sets[] = {"US7ASCII", "ISO-8859-1", "IBM037",   "KOI8-R",  "UTF-8",   "CESU-8", "UTF-EBCDIC",
                        "UTF-32BE", "GB18030",    "SHIFT_JIS", "EUC-JP", "EUC-KR", "BIG5",   "GBK",
                        "IBM939",   "UTF-16LE"};
  for (const char *set : sets) {
    lxuContext *ctx = contextFor(set);
    if (ctx == nullptr) {
      ADD_FAILURE() << "no context for AMERICAN_AMERICA." << set << ": " << nlsLastError();
      continue;
    }
    const unsigned char *charset = ctx->environment->objectDirectory->objectTable[ctx->charsetIndex];
    const bool utf16 = std::strcmp(set, "UTF-16LE") == 0;
    const std::uint16_t lone = 0xD800;
    unsigned char out[16] = {};
    const std::uint32_t n = nlsUtf16ToText(out, charset, sizeof out, &lone, 1, 0, nullptr);
    const Bytes substitute(out, out + n);
    if (utf16) {
      EXPECT_EQ(encode(ctx, 0xD800), (Bytes{0x00, 0xD8})) << set;
    } else {
      EXPECT_EQ(encode(ctx, 0xD800), substitute) << set;
      EXPECT_EQ(encode(ctx, 0xDFFF), substitute) << set;
    }
    for (std::uint32_t cp : {0x110000u, 0x7FFFFFFFu, 0xD800DC00u, 0xFFFFFFFFu}) {
      const Bytes got = encode(ctx, cp);
      const Bytes want = utf16 ? Bytes{0xFD, 0xFF} : substitute;
      EXPECT_EQ(got, want) << set << " " << std::hex << cp;
    }
  }
}

// Every byte of a single-byte set reads as its table entry with lastLength 1,
// and every mapped byte writes back as itself.
TEST(AbstChar, SingleByteSetsRoundTripEveryByte) {
  for (const char *set : {"ISO-8859-1", "ISO-8859-7", "WINDOWS-1252", "IBM1047"}) {
    lxuContext *ctx = contextFor(set);
    if (ctx == nullptr) {
      ADD_FAILURE() << "no context for AMERICAN_AMERICA." << set << ": " << nlsLastError();
      continue;
    }
    for (std::uint32_t b = 0; b < 256; ++b) {
      const Decoded d = decode(ctx, {static_cast<unsigned char>(b)});
      EXPECT_EQ(d.length, 1u) << set << " " << b;
      if (d.cp == kReplacement) continue;
      EXPECT_EQ(encode(ctx, d.cp), (Bytes{static_cast<unsigned char>(b)})) << set << " " << b;
    }
  }
}

// Encoding then decoding a sample of characters in every multi-byte set gives
// the character back with lastLength the bytes written, whenever the set
// represents it (a substitute reads as something else); the UTF sets and
// GB18030 represent every one.
TEST(AbstChar, MultiByteRoundTripsTakeTheBytesWritten) {
  const std::uint32_t samples[] = {0x0A, 0x41, 0x85, 0xE9, 0x3B1, 0x416, 0x3042, 0x4E00, 0x4EDD, 0xAC00, 0xFF71, 0x20AC,
                                   0xFFFD, 0x10000, 0x1F600, 0x20000, 0x10FFFF};
  for (const char *set : {"UTF-8", "CESU-8", "UTF-EBCDIC", "UTF-16LE", "UTF-32BE", "GB18030", "SHIFT_JIS",
                          "EUC-JP", "EUC-KR", "BIG5", "GBK", "IBM939"}) {
    lxuContext *ctx = contextFor(set);
    if (ctx == nullptr) {
      ADD_FAILURE() << "no context for AMERICAN_AMERICA." << set << ": " << nlsLastError();
      continue;
    }
    for (std::uint32_t cp : samples) {
      Bytes bytes = encode(ctx, cp);
      ASSERT_FALSE(bytes.empty()) << set << " " << std::hex << cp;
      const std::uint32_t written = static_cast<std::uint32_t>(bytes.size());
      bytes.push_back(0);
      const Decoded d = decode(ctx, bytes);
      const bool everyCharacter = std::strncmp(set, "UTF", 3) == 0 || std::strcmp(set, "CESU-8") == 0 ||
                                  std::strcmp(set, "GB18030") == 0;
      if (everyCharacter) {
        EXPECT_EQ(d.cp, cp) << set << ": " << hex(bytes);
      }
      if (d.cp != cp) continue; // written as the substitute
      EXPECT_EQ(d.length, written) << set << " " << std::hex << cp << ": " << hex(bytes);
    }
  }
}

} // namespace
