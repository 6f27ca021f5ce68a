// tests/nlscore/nlsTextTest.cpp: the NLS core's text conversions (nlsTextToUtf16,
// nlsUtf16ToText, nlsConvertText), nlsTextLen and the character helpers of
// nlsText.h. US7ASCII, ISO-8859-1 and UTF-16: every byte and every BMP unit is
// checked against the sets' definitions. The other sets: the Unicode ones round
// trip every scalar value and write what ICU 72 writes, the shift-sensitive one
// writes what the C library's iconv writes, shift bytes included. In every set of
// the catalogue every capacity of mixed texts must cut after the last whole
// character that fits, return what it wrote and leave the guard after it alone.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iconv.h>
#include <string>
#include <vector>

#include <unicode/ucnv.h>

#include "nlsFixture.h"
#include "nlscore/src/nlsText.h"

namespace nlstest {
namespace {

using Bytes = std::vector<unsigned char>;
using Units = std::vector<std::uint16_t>;

inline constexpr std::uint16_t kLatin1Charset = 4; // ISO-8859-1
inline constexpr unsigned char kSubstitute = 0x3F;   // both byte sets' substitute=
inline constexpr std::uint16_t kReplacement = 0xFFFD;
inline constexpr std::uint32_t kGuard = 8;           // units or bytes checked after the capacity
inline constexpr unsigned char kGuardByte = 0xA5;
inline constexpr std::uint16_t kGuardUnit = 0xA5A5;

bool isHigh(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// ---- The sets as data/charsets/ defines them: the oracle ------------------------

struct ByteSetDefinition {
  const char *name;
  std::uint16_t id;
  std::uint32_t mappedBelow; // bytes below this map to the same code point; the rest read as U+FFFD
};
inline constexpr ByteSetDefinition kAscii{"US7ASCII", kAsciiCharset, 0x80};
inline constexpr ByteSetDefinition kLatin1{"ISO-8859-1", kLatin1Charset, 0x100};

std::uint16_t decodeByte(const ByteSetDefinition &d, unsigned char b) { return b < d.mappedBelow ? b : kReplacement; }
unsigned char encodeUnit(const ByteSetDefinition &d, std::uint32_t u) {
  return u < d.mappedBelow ? static_cast<unsigned char>(u) : kSubstitute;
}

// UTF-16 units as the UTF-16 set's bytes, most significant first.
Bytes bigEndian(const Units &units) {
  Bytes out;
  for (std::uint16_t u : units) {
    out.push_back(static_cast<unsigned char>(u >> 8));
    out.push_back(static_cast<unsigned char>(u));
  }
  return out;
}

// ---- Calls with an exactly sized source and a guard after the capacity ---------------

// Each wrapper copies the source into a block of exactly its size (a read past
// it is an AddressSanitizer report), fills capacity + kGuard with the guard
// value, and checks that the count stays within the capacity and the guard is
// untouched.
Units toUtf16(const unsigned char *set, const Bytes &text, std::uint32_t capacity) {
  const Bytes src(text);
  Units out(capacity + kGuard, kGuardUnit);
  const std::uint32_t n = nlsTextToUtf16(out.data(), capacity, src.data(), set, static_cast<std::uint32_t>(src.size()),
                                         0, nullptr);
  EXPECT_LE(n, capacity);
  for (std::uint32_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], kGuardUnit) << "written past capacity " << capacity;
  out.resize(std::min(n, capacity));
  return out;
}
Units toUtf16(const unsigned char *set, const Bytes &text) {
  return toUtf16(set, text, static_cast<std::uint32_t>(text.size()) + 1);
}

Bytes toText(const unsigned char *set, const Units &text, std::uint32_t capacity) {
  const Units src(text);
  Bytes out(capacity + kGuard, kGuardByte);
  const std::uint32_t n = nlsUtf16ToText(out.data(), set, capacity, src.data(), static_cast<std::uint32_t>(src.size()),
                                         0, nullptr);
  EXPECT_LE(n, capacity);
  for (std::uint32_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], kGuardByte) << "written past capacity " << capacity;
  out.resize(std::min(n, capacity));
  return out;
}
Bytes toText(const unsigned char *set, const Units &text) {
  return toText(set, text, 2 * static_cast<std::uint32_t>(text.size()) + 1);
}

Bytes convert(const unsigned char *to, const unsigned char *from, const Bytes &text, std::uint32_t capacity) {
  const Bytes src(text);
  Bytes out(capacity + kGuard, kGuardByte);
  const std::uint32_t n = nlsConvertText(out.data(), to, capacity, src.data(), from,
                                         static_cast<std::uint32_t>(src.size()), nullptr);
  EXPECT_LE(n, capacity);
  for (std::uint32_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], kGuardByte) << "written past capacity " << capacity;
  out.resize(std::min(n, capacity));
  return out;
}
Bytes convert(const unsigned char *to, const unsigned char *from, const Bytes &text) {
  return convert(to, from, text, 2 * static_cast<std::uint32_t>(text.size()) + 2);
}

// ---- Character boundaries of a full result, for the cut checks ----------------------

// Offsets 0..size at which a UTF-16 result may be cut: not between the units of a pair.
std::vector<bool> unitBoundaries(const Units &u) {
  std::vector<bool> b(u.size() + 1, true);
  for (std::size_t i = 1; i < u.size(); ++i) b[i] = !(isHigh(u[i - 1]) && isLow(u[i]));
  return b;
}
// Offsets of a text of the UTF-16 set: even, not inside a pair (an odd result is
// never made, since every character written is whole units).
std::vector<bool> utf16TextBoundaries(const Bytes &t) {
  std::vector<bool> b(t.size() + 1, false);
  for (std::size_t i = 0; i <= t.size(); i += 2) b[i] = true;
  for (std::size_t i = 2; i + 2 <= t.size(); i += 2) {
    const std::uint32_t prev = t[i - 2] << 8 | t[i - 1], here = t[i] << 8 | t[i + 1];
    if (isHigh(prev) && isLow(here)) b[i] = false;
  }
  return b;
}

// At every capacity from 0 to past the full result: the longest prefix of the full
// result that ends at a boundary and fits.
template <class Out>
void expectCutsAtBoundaries(const Out &full, const std::vector<bool> &boundary,
                            const std::function<Out(std::uint32_t)> &convertWithin) {
  for (std::uint32_t capacity = 0; capacity <= full.size() + 2; ++capacity) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    std::uint32_t expected = std::min<std::uint32_t>(capacity, static_cast<std::uint32_t>(full.size()));
    while (!boundary[expected]) --expected;
    const Out got = convertWithin(capacity);
    ASSERT_EQ(got, Out(full.begin(), full.begin() + expected));
  }
}

// ---- Fixture: the three sets' objects, loaded into an environment ----------------------

class NlsText : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(env_.initialised());
    ascii_ = load(kAsciiCharset);
    latin1_ = load(kLatin1Charset);
    utf16_ = load(NLS_CHARSET_UTF16);
  }

  const unsigned char *load(std::uint32_t id) {
    const std::uint32_t index = charsetIndex(id);
    EXPECT_NE(index, 0u) << "character set " << id << " is not in the catalogue";
    if (index == 0 || nlsLoadObject(index, NLS_KIND_CHARSET, env_.get()) == 0) {
      ADD_FAILURE() << "character set " << id << ": " << nlsLastError();
      return nullptr;
    }
    return env_.object(index);
  }

  struct ByteSet {
    const ByteSetDefinition &definition;
    const unsigned char *object;
  };
  std::vector<ByteSet> byteSets() const { return {{kAscii, ascii_}, {kLatin1, latin1_}}; }
  std::vector<const unsigned char *> allSets() const { return {ascii_, latin1_, utf16_}; }

  Environment env_;
  const unsigned char *ascii_ = nullptr;
  const unsigned char *latin1_ = nullptr;
  const unsigned char *utf16_ = nullptr;
};

// Mixed UTF-16 texts: ASCII, Latin-1, beyond Latin-1, pairs, lone surrogates at
// the start, in the middle and at the end.
const std::vector<Units> &mixedTexts() {
  static const std::vector<Units> texts = {
      {},
      {0x41, 0xE9, 0x20AC, 0xD83D, 0xDE00, 0x7A},
      {0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0x10FF},
      {0xDC00, 0x41, 0xD800},                 // lone low first, lone high last
      {0xD800, 0xD800, 0xDC00, 0xDC00, 0xFF}, // lone high, pair, lone low
      {0xDFFF, 0xDBFF, 0x00, 0x80, 0xFFFF},   // reversed pair, zero unit, U+0080, U+FFFF
  };
  return texts;
}

// ---- Single-byte sets, each direction, exhaustively ----------------------------------

TEST_F(NlsText, SingleByteSetsDecodeEveryByte) {
  Bytes all(256);
  for (std::uint32_t b = 0; b < 256; ++b) all[b] = static_cast<unsigned char>(b);
  for (const ByteSet &s : byteSets()) {
    SCOPED_TRACE(s.definition.name);
    ASSERT_NE(s.object, nullptr);
    const Units got = toUtf16(s.object, all);
    ASSERT_EQ(got.size(), 256u);
    for (std::uint32_t b = 0; b < 256; ++b) EXPECT_EQ(got[b], decodeByte(s.definition, b)) << "byte " << b;
  }
}

TEST_F(NlsText, SingleByteSetsEncodeEveryUnitAndPair) {
  for (const ByteSet &s : byteSets()) {
    SCOPED_TRACE(s.definition.name);
    ASSERT_NE(s.object, nullptr);
    // Every BMP unit alone, lone surrogates included: its byte or the substitute.
    for (std::uint32_t u = 0; u <= 0xFFFF; ++u)
      ASSERT_EQ(toText(s.object, {static_cast<std::uint16_t>(u)}), Bytes{encodeUnit(s.definition, u)}) << "unit " << u;
    // A pair is one character: one substitute byte, whatever surrounds it.
    for (std::uint32_t high = 0xD800; high <= 0xDBFF; high += 0x3F)
      for (std::uint32_t low : {0xDC00u, 0xDD55u, 0xDFFFu})
        ASSERT_EQ(toText(s.object, {0x41, static_cast<std::uint16_t>(high), static_cast<std::uint16_t>(low), 0x42}),
                  (Bytes{0x41, kSubstitute, 0x42}));
  }
}

// ---- The UTF-16 set, each direction --------------------------------------------------

TEST_F(NlsText, Utf16SetCarriesEveryUnitAndPair) {
  ASSERT_NE(utf16_, nullptr);
  // Every BMP unit alone, lone surrogates included, both ways.
  for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
    const Units unit{static_cast<std::uint16_t>(u)};
    ASSERT_EQ(toText(utf16_, unit), bigEndian(unit)) << "unit " << u;
    ASSERT_EQ(toUtf16(utf16_, bigEndian(unit)), unit) << "unit " << u;
  }
  // A sample of pairs: every high surrogate with three lows, every low with two highs.
  std::vector<Units> pairs;
  for (std::uint32_t high = 0xD800; high <= 0xDBFF; ++high)
    for (std::uint32_t low : {0xDC00u, 0xDE01u, 0xDFFFu}) pairs.push_back({static_cast<std::uint16_t>(high), static_cast<std::uint16_t>(low)});
  for (std::uint32_t low = 0xDC00; low <= 0xDFFF; ++low)
    for (std::uint32_t high : {0xD800u, 0xDBFFu}) pairs.push_back({static_cast<std::uint16_t>(high), static_cast<std::uint16_t>(low)});
  for (const Units &pair : pairs) {
    ASSERT_EQ(toText(utf16_, pair), bigEndian(pair));
    ASSERT_EQ(toUtf16(utf16_, bigEndian(pair)), pair);
  }
  // Mixed texts, lone surrogates anywhere, round trip unchanged.
  for (const Units &text : mixedTexts()) {
    EXPECT_EQ(toText(utf16_, text), bigEndian(text));
    EXPECT_EQ(toUtf16(utf16_, bigEndian(text)), text);
  }
}

TEST_F(NlsText, Utf16SetReadsAnOddLastByteAsReplacement) {
  ASSERT_NE(utf16_, nullptr);
  struct Case {
    Bytes text;
    Units expected;
  };
  for (const Case &c : {
           Case{{0x41}, {kReplacement}},
           Case{{0x00, 0x41, 0x42}, {0x41, kReplacement}},
           Case{{0xD8, 0x00, 0xDC}, {0xD800, kReplacement}},             // a pair cut in its low half
           Case{{0xD8, 0x3D, 0xDE, 0x00, 0x7A}, {0xD83D, 0xDE00, kReplacement}},
       }) {
    EXPECT_EQ(toUtf16(utf16_, c.text), c.expected);
    // The replacement is a character of its own: it is written only when it fits.
    EXPECT_EQ(toUtf16(utf16_, c.text, static_cast<std::uint32_t>(c.expected.size()) - 1),
              Units(c.expected.begin(), c.expected.end() - 1));
  }
}

// ---- Cuts at every capacity ----------------------------------------------------------------

TEST_F(NlsText, EveryCapacityCutsAtACharacterBoundary) {
  for (const unsigned char *set : allSets()) {
    ASSERT_NE(set, nullptr);
    const bool utf16 = set == utf16_;
    for (const Units &text : mixedTexts()) {
      // UTF-16 -> text.
      const Bytes fullText = toText(set, text);
      const std::vector<bool> textBoundaries =
          utf16 ? utf16TextBoundaries(fullText) : std::vector<bool>(fullText.size() + 1, true);
      expectCutsAtBoundaries<Bytes>(fullText, textBoundaries,
                                    [&](std::uint32_t capacity) { return toText(set, text, capacity); });
      // Text -> UTF-16, from the text just made and, for UTF-16, with an odd byte after it.
      std::vector<Bytes> sources{fullText};
      if (utf16) {
        sources.push_back(fullText);
        sources.back().push_back(0x99);
      }
      for (const Bytes &source : sources) {
        const Units fullUnits = toUtf16(set, source);
        expectCutsAtBoundaries<Units>(fullUnits, unitBoundaries(fullUnits),
                                      [&](std::uint32_t capacity) { return toUtf16(set, source, capacity); });
      }
    }
  }
}

// ---- Between two sets -----------------------------------------------------------------------

// nlsConvertText gives what nlsTextToUtf16 then nlsUtf16ToText give, for every
// pair of sets, cut at every capacity like the direct conversion.
TEST_F(NlsText, ConvertTextGoesThroughUtf16) {
  std::vector<Bytes> sources;
  Bytes all(256);
  for (std::uint32_t b = 0; b < 256; ++b) all[b] = static_cast<unsigned char>(b);
  sources.push_back(all);
  for (const Units &text : mixedTexts()) sources.push_back(bigEndian(text));
  sources.push_back({0xD8, 0x00, 0xDC, 0x00, 0x41}); // odd length: the last byte of a UTF-16 text reads as U+FFFD
  for (const unsigned char *from : allSets()) {
    ASSERT_NE(from, nullptr);
    for (const unsigned char *to : allSets()) {
      for (const Bytes &source : sources) {
        const Bytes expected = toText(to, toUtf16(from, source));
        const Bytes full = convert(to, from, source);
        ASSERT_EQ(full, expected);
        const std::vector<bool> boundaries =
            to == utf16_ ? utf16TextBoundaries(full) : std::vector<bool>(full.size() + 1, true);
        expectCutsAtBoundaries<Bytes>(full, boundaries,
                                      [&](std::uint32_t capacity) { return convert(to, from, source, capacity); });
      }
    }
  }
}

TEST_F(NlsText, ConvertTextBetweenByteSets) {
  ASSERT_NE(ascii_, nullptr);
  ASSERT_NE(latin1_, nullptr);
  // Latin-1 -> ASCII keeps ASCII and substitutes the rest; ASCII -> Latin-1 keeps
  // ASCII, and an unmapped byte reads as U+FFFD, which Latin-1 substitutes.
  EXPECT_EQ(convert(ascii_, latin1_, {0x41, 0xE9, 0x7F, 0x80}), (Bytes{0x41, kSubstitute, 0x7F, kSubstitute}));
  EXPECT_EQ(convert(latin1_, ascii_, {0x41, 0xE9, 0x7F, 0x80}), (Bytes{0x41, kSubstitute, 0x7F, kSubstitute}));
  // Latin-1 -> UTF-16 -> Latin-1 gives every byte back.
  Bytes all(256);
  for (std::uint32_t b = 0; b < 256; ++b) all[b] = static_cast<unsigned char>(b);
  EXPECT_EQ(convert(latin1_, utf16_, convert(utf16_, latin1_, all)), all);
}

// ---- Null arguments, nlsTextLen --------------------------------------------------------------

TEST_F(NlsText, NullArgumentsConvertNothing) {
  ASSERT_NE(utf16_, nullptr);
  const unsigned char bytes[4] = {0, 0x41, 0, 0x42};
  const std::uint16_t units[2] = {0x41, 0x42};
  unsigned char outBytes[4] = {kGuardByte, kGuardByte, kGuardByte, kGuardByte};
  std::uint16_t outUnits[4] = {kGuardUnit, kGuardUnit, kGuardUnit, kGuardUnit};
  EXPECT_EQ(nlsTextToUtf16(nullptr, 4, bytes, utf16_, 4, 0, nullptr), 0u);
  EXPECT_EQ(nlsTextToUtf16(outUnits, 4, nullptr, utf16_, 4, 0, nullptr), 0u);
  EXPECT_EQ(nlsTextToUtf16(outUnits, 4, bytes, nullptr, 4, 0, nullptr), 0u);
  EXPECT_EQ(nlsUtf16ToText(nullptr, utf16_, 4, units, 2, 0, nullptr), 0u);
  EXPECT_EQ(nlsUtf16ToText(outBytes, utf16_, 4, nullptr, 2, 0, nullptr), 0u);
  EXPECT_EQ(nlsUtf16ToText(outBytes, nullptr, 4, units, 2, 0, nullptr), 0u);
  EXPECT_EQ(nlsConvertText(nullptr, utf16_, 4, bytes, utf16_, 4, nullptr), 0u);
  EXPECT_EQ(nlsConvertText(outBytes, nullptr, 4, bytes, utf16_, 4, nullptr), 0u);
  EXPECT_EQ(nlsConvertText(outBytes, utf16_, 4, nullptr, utf16_, 4, nullptr), 0u);
  EXPECT_EQ(nlsConvertText(outBytes, utf16_, 4, bytes, nullptr, 4, nullptr), 0u);
  for (unsigned char b : outBytes) EXPECT_EQ(b, kGuardByte);
  for (std::uint16_t u : outUnits) EXPECT_EQ(u, kGuardUnit);
  // The environment is accepted and left alone.
  nlsEnv *env = env_.get();
  const nlsEnv before = *env;
  EXPECT_EQ(nlsTextToUtf16(outUnits, 4, bytes, utf16_, 4, 0, env), 2u);
  EXPECT_EQ(std::memcmp(&before, env, sizeof before), 0);
}

TEST(NlsTextLen, CountsBytesToTheFirstZeroUnitAtAnyAlignment) {
  // Units with one zero byte do not end the text; only 0x00 0x00 at an even offset does.
  const Bytes text = {0x00, 0x41, 0x41, 0x00, 0x00, 0xFF, 0x10, 0x00, 0x00, 0x00, 0x42, 0x43};
  for (std::size_t offset = 0; offset < 4; ++offset) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    std::vector<unsigned char> block(offset + text.size());
    std::copy(text.begin(), text.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
    EXPECT_EQ(nlsTextLen(block.data() + offset), 8u);
    EXPECT_EQ(nlsTextLen(block.data() + offset + 8), 0u);
    EXPECT_EQ(nlsTextLen(block.data() + offset + 2), 6u);
  }
  EXPECT_EQ(nlsTextLen(nullptr), 0u);
}

// ---- The helpers of nlsText.h ----------------------------------------------------------------

TEST_F(NlsText, CharacterBytesAndTerminators) {
  ASSERT_NE(utf16_, nullptr);
  struct Case {
    Bytes text;
    std::uint32_t available, expected;
  };
  for (const Case &c : {
           Case{{0x00, 0x41}, 2, 2},
           Case{{0x00, 0x41}, 1, 0},                         // an odd last byte is no character
           Case{{0x00, 0x41}, 0, 0},
           Case{{0xD8, 0x3D, 0xDE, 0x00}, 4, 4},             // a pair
           Case{{0xD8, 0x3D, 0xDE, 0x00}, 3, 2},             // its low half cut off: a lone high
           Case{{0xD8, 0x3D, 0xDE, 0x00}, 2, 2},
           Case{{0xD8, 0x3D, 0x00, 0x41}, 4, 2},             // high, not followed by a low
           Case{{0xDE, 0x00, 0xD8, 0x3D}, 4, 2},             // low first
       }) {
    EXPECT_EQ(nls::characterBytes(utf16_, c.text.data(), c.available), c.expected);
  }
  for (const unsigned char *set : {ascii_, latin1_}) {
    const unsigned char text[2] = {0x80, 0x41};
    EXPECT_EQ(nls::characterBytes(set, text, 2), 1u);
    EXPECT_EQ(nls::characterBytes(set, text, 1), 1u);
    EXPECT_EQ(nls::characterBytes(set, text, 0), 0u);
    EXPECT_EQ(nls::terminatorBytes(set), 1u);
  }
  EXPECT_EQ(nls::terminatorBytes(utf16_), 2u);
  EXPECT_EQ(nls::characterBytes(nullptr, Bytes{0x41}.data(), 1), 0u);
  EXPECT_EQ(nls::characterBytes(utf16_, nullptr, 2), 0u);
}

TEST_F(NlsText, WellFormedText) {
  ASSERT_NE(utf16_, nullptr);
  // Byte sets: every byte the set maps, and no other.
  for (const ByteSet &s : byteSets()) {
    SCOPED_TRACE(s.definition.name);
    for (std::uint32_t b = 0; b < 256; ++b) {
      const unsigned char text[3] = {0x41, static_cast<unsigned char>(b), 0x42};
      EXPECT_EQ(nls::wellFormedText(s.object, text, 3), b < s.definition.mappedBelow) << "byte " << b;
    }
  }
  // UTF-16: whole units, lone surrogates included.
  const Bytes units = bigEndian({0x41, 0xD800, 0xDC00, 0xDC00, 0xD800});
  EXPECT_TRUE(nls::wellFormedText(utf16_, units.data(), static_cast<std::uint32_t>(units.size())));
  EXPECT_FALSE(nls::wellFormedText(utf16_, units.data(), static_cast<std::uint32_t>(units.size()) - 1));
  EXPECT_FALSE(nls::wellFormedText(utf16_, units.data(), 1));
  // Degenerate arguments.
  EXPECT_TRUE(nls::wellFormedText(utf16_, nullptr, 0));
  EXPECT_FALSE(nls::wellFormedText(utf16_, nullptr, 2));
  EXPECT_FALSE(nls::wellFormedText(nullptr, units.data(), 2));
}

// ---- Every set of the catalogue ---------------------------------------------------------

// Every scalar value once, as UTF-16 units.
const Units &everyScalar() {
  static const Units all = [] {
    Units u;
    for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      if (c <= 0xFFFF) {
        u.push_back(static_cast<std::uint16_t>(c));
      } else {
        u.push_back(static_cast<std::uint16_t>(0xD800 | (c - 0x10000) >> 10));
        u.push_back(static_cast<std::uint16_t>(0xDC00 | (c & 0x3FF)));
      }
    }
    return u;
  }();
  return all;
}

// ICU's bytes for units, in the converter named.
Bytes icuFromUnicode(const char *name, const Units &units) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter *cnv = ucnv_open(name, &status);
  EXPECT_TRUE(U_SUCCESS(status)) << name;
  Bytes out(units.size() * 4 + 16);
  const int32_t n = ucnv_fromUChars(cnv, reinterpret_cast<char *>(out.data()), static_cast<int32_t>(out.size()),
                                    reinterpret_cast<const UChar *>(units.data()), static_cast<int32_t>(units.size()),
                                    &status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  ucnv_close(cnv);
  out.resize(static_cast<std::size_t>(std::max(n, 0)));
  return out;
}

class NlsTextEverySet : public NlsText {
protected:
  // Every set of the catalogue but the three of the fixture's own tests.
  std::vector<std::pair<std::uint32_t, const unsigned char *>> sets() {
    std::vector<std::pair<std::uint32_t, const unsigned char *>> out;
    for (std::uint32_t id : {3u, 4u, 2000u, 5u, 8u, 10u, 111u, 2250u, 2252u, 2028u, 2102u, 2084u, 873u, 871u, 872u,
                             2002u, 1018u, 17u, 18u, 38u, 2026u, 113u, 854u, 939u}) {
      if (charsetIndex(id) == 0) continue; // a set not built in this tree yet
      out.emplace_back(id, load(id));
    }
    return out;
  }
};

// The Unicode sets hold every scalar value: UTF-16 -> set -> UTF-16 gives it back,
// and the bytes are ICU's.
TEST_F(NlsTextEverySet, UnicodeSetsRoundTripEveryScalarValue) {
  const std::pair<std::uint32_t, const char *> unicodeSets[] = {
      {873, "UTF-8"}, {871, "CESU-8"}, {872, nullptr}, {2002, "UTF-16LE"}, {1018, "UTF-32BE"}, {2000, "UTF-16BE"}};
  const Units &all = everyScalar();
  for (const auto &[id, icu] : unicodeSets) {
    SCOPED_TRACE(id);
    const unsigned char *set = load(id);
    ASSERT_NE(set, nullptr);
    Bytes text(all.size() * 4);
    const std::uint32_t n = nlsUtf16ToText(text.data(), set, static_cast<std::uint32_t>(text.size()), all.data(),
                                           static_cast<std::uint32_t>(all.size()), 0, nullptr);
    text.resize(n);
    if (icu != nullptr) {
      ASSERT_TRUE(text == icuFromUnicode(icu, all));
    }
    Units back(all.size() + 1);
    const std::uint32_t m = nlsTextToUtf16(back.data(), static_cast<std::uint32_t>(back.size()), text.data(), set, n,
                                           0, nullptr);
    back.resize(m);
    ASSERT_TRUE(back == all);
    EXPECT_TRUE(nls::wellFormedText(set, text.data(), n));
  }
}

// Texts that reach every kind of character somewhere: ASCII, Latin, Greek and
// Cyrillic, Japanese, Chinese and Korean, pairs, lone surrogates.
const std::vector<Units> &worldTexts() {
  static const std::vector<Units> texts = [] {
    std::vector<Units> t = mixedTexts();
    t.push_back({0x41, 0x3042, 0x3044, 0x42, 0x65E5, 0x672C});          // A, two kana, B, two kanji
    t.push_back({0x3042, 0x20, 0x0416, 0x03A9, 0xAC00, 0x4E2D, 0x6587}); // kana, space, Zhe, Omega, Hangul, hanzi
    t.push_back({0x65E5, 0x41, 0x65E5, 0xD840, 0xDC0B, 0x00E9, 0x20AC});
    return t;
  }();
  return texts;
}

// In every set, at every capacity, nlsUtf16ToText writes what it writes for the
// longest run of whole leading characters whose bytes fit (in a shift-sensitive
// set, with the closing shift-in), and nlsTextToUtf16 of what it wrote never cuts a pair.
TEST_F(NlsTextEverySet, EveryCapacityCutsAfterTheLastWholeCharacter) {
  for (const auto &[id, set] : sets()) {
    SCOPED_TRACE(id);
    ASSERT_NE(set, nullptr);
    for (const Units &text : worldTexts()) {
      // The results for the first k characters, k = 0..all.
      std::vector<Bytes> prefixes{{}};
      for (std::size_t i = 0; i < text.size();) {
        i += isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1]) ? 2 : 1;
        prefixes.push_back(toText(set, Units(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(i)), 4 * 32));
      }
      const Bytes &full = prefixes.back();
      for (std::uint32_t capacity = 0; capacity <= full.size() + 2; ++capacity) {
        const Bytes *want = &prefixes.front();
        for (const Bytes &p : prefixes)
          if (p.size() <= capacity) want = &p;
        ASSERT_EQ(toText(set, text, capacity), *want) << "capacity " << capacity;
      }
      const Units units = toUtf16(set, full);
      expectCutsAtBoundaries<Units>(units, unitBoundaries(units),
                                    [&, set = set](std::uint32_t capacity) { return toUtf16(set, full, capacity); });
      // Characters between two sets: through UTF-8 and back, as the two steps give it.
      const unsigned char *utf8 = load(873);
      ASSERT_EQ(convert(utf8, set, full, 4 * 64), toText(utf8, units, 4 * 64));
      const Bytes asUtf8 = toText(utf8, text, 4 * 64);
      ASSERT_EQ(convert(set, utf8, asUtf8, 4 * 64), toText(set, toUtf16(utf8, asUtf8), 4 * 64));
    }
  }
}

// A shift-sensitive set writes what the C library's iconv writes for the same
// text: SO before each run of double-byte characters, SI after it and at the end;
// and it reads those bytes back, shift bytes switching the mode as they say.
TEST_F(NlsTextEverySet, ShiftSensitiveTextsKeepTheirShiftState) {
  if (charsetIndex(939) == 0) GTEST_SKIP() << "no IBM939 in this tree";
  const unsigned char *set = load(939);
  ASSERT_NE(set, nullptr);
  iconv_t cd = iconv_open("IBM939", "UTF-16LE");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (const Units &text : worldTexts()) {
    // Only texts iconv maps whole: lone surrogates and unmapped characters aside.
    Units in(text);
    Bytes want(64);
    char *inp = reinterpret_cast<char *>(in.data());
    char *outp = reinterpret_cast<char *>(want.data());
    std::size_t inLeft = 2 * in.size(), outLeft = want.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1)) continue;
    if (iconv(cd, nullptr, nullptr, &outp, &outLeft) == static_cast<std::size_t>(-1)) continue;
    want.resize(want.size() - outLeft);
    SCOPED_TRACE(testing::PrintToString(want));
    EXPECT_EQ(toText(set, text, 64), want);
    EXPECT_EQ(toUtf16(set, want), text);
  }
  iconv_close(cd);
  // Decoding: shift bytes set the mode (a second SO keeps double-byte mode), and
  // a double-byte character cut by a shift byte or the end is U+FFFD.
  struct Case {
    Bytes text;
    Units expected;
  };
  for (const Case &c : {
           Case{{0x0E, 0x0E, 0x44, 0x81, 0x0F, 0xC1}, {0x3042, 0x41}},
           Case{{0x0F, 0xC1, 0x0E, 0x44, 0x81, 0x44, 0x82}, {0x41, 0x3042, 0x3044}},
           Case{{0x0E, 0x44, 0x0F, 0xC1}, {kReplacement, 0x41}},
           Case{{0x0E, 0x44, 0x81, 0x44}, {0x3042, kReplacement}},
       }) {
    EXPECT_EQ(toUtf16(set, c.text), c.expected) << testing::PrintToString(c.text);
  }
  // Encoding: a double-byte character is written only with room for its SO, its
  // bytes and the closing SI.
  const Units kana{0x41, 0x3042};
  EXPECT_EQ(toText(set, kana, 5), (Bytes{0xC1, 0x0E, 0x44, 0x81, 0x0F}));
  EXPECT_EQ(toText(set, kana, 4), (Bytes{0xC1}));
  EXPECT_EQ(toText(set, Units{0x3042, 0x41}, 4), (Bytes{0x0E, 0x44, 0x81, 0x0F}));
  EXPECT_EQ(toText(set, Units{0x3042, 0x41}, 5), (Bytes{0x0E, 0x44, 0x81, 0x0F, 0xC1}));
}

// Long texts take the bulk loops (runs a single-byte set maps to themselves are
// copied many at a time): they must give what the characters give one by one, in
// every set, the runs broken anywhere.
TEST_F(NlsTextEverySet, LongTextsMatchTheirCharactersOneByOne) {
  Units units;
  for (std::uint32_t u = 0; u < 0x300; ++u) units.push_back(static_cast<std::uint16_t>(u));
  for (std::uint32_t u = 0x20; u < 0x7F; ++u) units.push_back(static_cast<std::uint16_t>(u)); // a long ASCII run
  units.insert(units.end(), {0x3042, 0xD83D, 0xDE00, 0x20AC, 0x41, 0xD800, 0x42});
  Bytes bytes;
  for (std::uint32_t round = 0; round < 3; ++round)
    for (std::uint32_t b = 0; b < 256; ++b) bytes.push_back(static_cast<unsigned char>((b * 7 + round) & 0xFF));
  for (const auto &[id, set] : sets()) {
    SCOPED_TRACE(id);
    ASSERT_NE(set, nullptr);
    if (nls::text::encodingOf(set) == nls::text::Encoding::Shifted) continue; // the shift state spans characters
    Bytes oneByOne;
    for (std::size_t i = 0; i < units.size();) {
      const std::size_t n = isHigh(units[i]) && i + 1 < units.size() && isLow(units[i + 1]) ? 2 : 1;
      const Bytes piece = toText(set, Units(units.begin() + i, units.begin() + i + n), 32);
      oneByOne.insert(oneByOne.end(), piece.begin(), piece.end());
      i += n;
    }
    ASSERT_EQ(toText(set, units, static_cast<std::uint32_t>(oneByOne.size())), oneByOne);
    if (nls::text::encodingOf(set) == nls::text::Encoding::SingleByte) {
      Units decoded;
      for (unsigned char b : bytes) decoded.push_back(toUtf16(set, Bytes{b})[0]);
      ASSERT_EQ(toUtf16(set, bytes), decoded);
    }
  }
}

// The helpers of nlsText.h in the other sets: a character's bytes are what
// nlsCharacterLength gives, a cut unit is no character, a terminator is one code
// unit, and a text is well formed when every character decodes (U+FFFD only as
// the set's own bytes for it).
TEST_F(NlsTextEverySet, HelpersReadEverySet) {
  struct Case {
    std::uint32_t id;
    Bytes text;
    std::uint32_t characterBytes;
    bool wellFormed;
  };
  const Case cases[] = {
      {873, {0xE3, 0x81, 0x82, 0x41}, 3, true},
      {873, {0xE3, 0x81, 0x00}, 2, false},
      {873, {0xEF, 0xBF, 0xBD}, 3, true}, // U+FFFD itself
      {873, {0xED, 0xA0, 0x80}, 1, false},
      {871, {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, 6, true},
      {871, {0xF0, 0x9F, 0x98, 0x80}, 4, false},
      {872, {0xDD, 0x73, 0x73, 0x71}, 4, true},
      {872, {0xB8, 0x41}, 2, false},
      {2002, {0x3D, 0xD8, 0x00, 0xDE}, 4, true},
      {2002, {0x3D, 0xD8, 0x00}, 2, false}, // an odd last byte
      {2002, {0x41}, 0, false},
      {1018, {0x00, 0x11, 0x00, 0x41}, 4, false},
      {1018, {0x00, 0x00, 0x00}, 0, false},
      {1018, {0x00, 0x00, 0x30, 0x42}, 4, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + testing::PrintToString(c.text));
    const unsigned char *set = load(c.id);
    ASSERT_NE(set, nullptr);
    const auto n = static_cast<std::uint32_t>(c.text.size());
    EXPECT_EQ(nls::characterBytes(set, c.text.data(), n), c.characterBytes);
    EXPECT_EQ(nls::wellFormedText(set, c.text.data(), n), c.wellFormed);
  }
  EXPECT_EQ(nls::terminatorBytes(load(873)), 1u);
  EXPECT_EQ(nls::terminatorBytes(load(2002)), 2u);
  EXPECT_EQ(nls::terminatorBytes(load(1018)), 4u);
}

// ---- The Latin-1 set in a language name ------------------------------------------------------

TEST(NlsTextLatin1, LanguageNameBuildsWithIso88591) {
  Environment env;
  ASSERT_TRUE(env.initialised());
  HandleBlock block;
  ASSERT_EQ(nlsLangFromName("AMERICAN_AMERICA.ISO-8859-1", 0, &block.handle, 0, env.get()), &block.handle)
      << nlsLastError();
  EXPECT_EQ(block.handle.charsetId, kLatin1Charset);
  EXPECT_EQ(block.handle.charsetIndex, charsetIndex(kLatin1Charset));
  EXPECT_EQ(block.handle.handleFlags & NLS_HANDLE_UTF16, 0u);
  const unsigned char *set = env.object(block.handle.charsetIndex);
  ASSERT_NE(set, nullptr);
  const unsigned char text[2] = {0xE9, 0xFF};
  std::uint16_t units[2] = {};
  EXPECT_EQ(nlsTextToUtf16(units, 2, text, set, 2, 0, env.get()), 2u);
  EXPECT_EQ(units[0], 0xE9);
  EXPECT_EQ(units[1], 0xFF);
}

} // namespace
} // namespace nlstest
