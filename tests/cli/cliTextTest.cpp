// tests/cli/cliTextTest.cpp: the lxu tool's UTF-8 decoder against ICU, its escapes,
// and its UTF-8 output. The decoder must accept exactly the well-formed UTF-8 that
// ICU accepts, give the same units, and place the first error where ICU finds it.
#include <gtest/gtest.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/cliText.h"

namespace {

using lxucli::DecodeError;
using lxucli::Units;

// ICU's reading of bytes: the UTF-16 units, or the offset of the first
// ill-formed sequence (-1 when the whole text is well formed).
struct IcuReading {
  Units units;
  long firstError = -1;
};

IcuReading icuDecode(const std::string& bytes) {
  IcuReading r;
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) {
      r.firstError = start;
      return r;
    }
    UChar buf[2];
    int32_t n = 0;
    U16_APPEND_UNSAFE(buf, n, c);
    r.units.insert(r.units.end(), buf, buf + n);
  }
  return r;
}

// Decodes with the tool and checks against ICU; returns false on the first
// disagreement so that loops stop after one reported failure.
bool agreesWithIcu(const std::string& bytes) {
  Units ours;
  DecodeError err;
  const bool ok = lxucli::decodeText(bytes, false, ours, err);
  const IcuReading icu = icuDecode(bytes);
  const auto hex = [&bytes] {
    std::string h;
    for (unsigned char b : bytes) h += lxucli::formatUnit(b).substr(2) + " ";
    return h;
  };
  if (ok != (icu.firstError < 0)) {
    ADD_FAILURE() << "bytes " << hex() << ": tool says " << (ok ? "valid" : "invalid (" + err.reason + ")")
                  << ", ICU the opposite";
    return false;
  }
  if (ok && ours != icu.units) {
    ADD_FAILURE() << "bytes " << hex() << ": different units";
    return false;
  }
  if (!ok && static_cast<long>(err.byteOffset) != icu.firstError) {
    ADD_FAILURE() << "bytes " << hex() << ": error at byte " << err.byteOffset << ", ICU at " << icu.firstError;
    return false;
  }
  if (!ok && err.reason.empty()) {
    ADD_FAILURE() << "bytes " << hex() << ": error without a reason";
    return false;
  }
  return true;
}

// Every scalar value, encoded by ICU into one text, decodes to ICU's UTF-16 form
// of it, and appendUtf8 writes the same bytes as ICU for each of them.
TEST(CliText, EveryScalarValueRoundTripsAsIcuEncodesIt) {
  std::string icuBytes;
  std::string ourBytes;
  Units icuUnits;
  for (UChar32 cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    uint8_t buf[4];
    int32_t n = 0;
    U8_APPEND_UNSAFE(buf, n, cp);
    icuBytes.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
    UChar units[2];
    int32_t m = 0;
    U16_APPEND_UNSAFE(units, m, cp);
    icuUnits.insert(icuUnits.end(), units, units + m);
    lxucli::appendUtf8(ourBytes, static_cast<std::uint32_t>(cp));
  }
  ASSERT_EQ(ourBytes.size(), icuBytes.size());
  const auto firstByteDifference = std::mismatch(ourBytes.begin(), ourBytes.end(), icuBytes.begin()).first;
  EXPECT_TRUE(firstByteDifference == ourBytes.end()) << "appendUtf8 differs at byte " << (firstByteDifference - ourBytes.begin());

  Units ours;
  DecodeError err;
  ASSERT_TRUE(lxucli::decodeText(icuBytes, false, ours, err)) << "byte " << err.byteOffset << ": " << err.reason;
  ASSERT_EQ(ours.size(), icuUnits.size());
  const auto firstUnitDifference = std::mismatch(ours.begin(), ours.end(), icuUnits.begin()).first;
  EXPECT_TRUE(firstUnitDifference == ours.end()) << "decoding differs at unit " << (firstUnitDifference - ours.begin());
}

// All one- and two-byte texts, and every lead byte with every second byte and a
// set of third and fourth bytes chosen at the edges of the continuation ranges:
// valid or not, and where the first error is, exactly as ICU says.
TEST(CliText, MalformedSequencesRejectedWhereIcuRejectsThem) {
  for (int a = 0; a < 256; ++a) {
    if (!agreesWithIcu(std::string(1, static_cast<char>(a)))) return;
    for (int b = 0; b < 256; ++b)
      if (!agreesWithIcu({static_cast<char>(a), static_cast<char>(b)})) return;
  }
  const int edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xE0, 0xF0, 0xFF};
  for (int a = 0xC0; a < 256; ++a)
    for (int b = 0; b < 256; ++b)
      for (int c : edges) {
        const std::string three = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
        if (!agreesWithIcu(three) || !agreesWithIcu(three + "x")) return;
        for (int d : {0x41, 0x7F, 0x80, 0xBF, 0xC0})
          if (!agreesWithIcu(three + static_cast<char>(d))) return;
      }
}

// Each kind of error names the byte where its sequence begins and says why.
TEST(CliText, ErrorsNameTheByteAndTheReason) {
  struct Case {
    const char* bytes;
    std::size_t offset;
    const char* reasonPart;
  };
  const Case cases[] = {
      {"ab\x80", 2, "stray continuation byte 0x80"},
      {"\xC0\xAF", 0, "overlong"},
      {"x\xE0\x80\xAF", 1, "overlong"},
      {"\xED\xA0\x80", 0, "encoded surrogate U+D800"},
      {"\xF4\x90\x80\x80", 0, "above U+10FFFF"},
      {"\xF5\x80\x80\x80", 0, "0xF5 never appears"},
      {"abc\xE2\x82", 3, "text ends after lead byte 0xE2"},
      {"\xE2\x82" "A", 0, "0xE2 is followed by 0x41"},
  };
  for (const Case& c : cases) {
    Units out;
    DecodeError err;
    EXPECT_FALSE(lxucli::decodeText(c.bytes, false, out, err)) << c.bytes;
    EXPECT_EQ(err.byteOffset, c.offset) << c.bytes;
    EXPECT_NE(err.reason.find(c.reasonPart), std::string::npos) << c.bytes << ": " << err.reason;
  }
}

// Escapes give any code unit, lone surrogates and zero included; without
// escapes a backslash is an ordinary character.
TEST(CliText, EscapesGiveAnyUnit) {
  struct Case {
    const char* text;
    Units units;
  };
  const std::vector<Case> cases = {
      {"\\uD800", {0xD800}},
      {"a\\udc00b", {0x61, 0xDC00, 0x62}},
      {"\\uD834\\uDD1E", {0xD834, 0xDD1E}},
      {"\\u0000x", {0x0000, 0x78}},
      {"\\U{1D11E}", {0xD834, 0xDD1E}},
      {"\\U{10FFFF}", {0xDBFF, 0xDFFF}},
      {"\\U{41}\\U{dfff}", {0x41, 0xDFFF}},
      {"\\\\u0041", {0x5C, 0x75, 0x30, 0x30, 0x34, 0x31}},
      {"\xC3\xA9\\u0301", {0xE9, 0x301}},
  };
  for (const Case& c : cases) {
    Units out;
    DecodeError err;
    ASSERT_TRUE(lxucli::decodeText(c.text, true, out, err)) << c.text << ": " << err.reason;
    EXPECT_EQ(out, c.units) << c.text;
  }
  Units out;
  DecodeError err;
  ASSERT_TRUE(lxucli::decodeText("\\uD800", false, out, err));
  EXPECT_EQ(out, (Units{0x5C, 0x75, 0x44, 0x38, 0x30, 0x30}));
}

// Malformed escapes are errors at their backslash.
TEST(CliText, MalformedEscapesRejectedAtTheBackslash) {
  struct Case {
    const char* text;
    std::size_t offset;
  };
  const Case cases[] = {
      {"ab\\", 2},          {"\\u12", 0},          {"x\\u12G4", 1},      {"\\x41", 0},
      {"\\U1234", 0},       {"\\U{}", 0},          {"\\U{1234567}", 0}, {"\\U{110000}", 0},
      {"\\U{12", 0},        {"ok\\n", 2},
  };
  for (const Case& c : cases) {
    Units out;
    DecodeError err;
    EXPECT_FALSE(lxucli::decodeText(c.text, true, out, err)) << c.text;
    EXPECT_EQ(err.byteOffset, c.offset) << c.text;
  }
}

// The unit limit refuses the character or escape that would pass it, a pair
// whole, at that character's first byte, and keeps what fitted; an earlier
// malformed sequence is still reported as such.
TEST(CliText, UnitLimitRefusesTheCharacterThatPassesIt) {
  struct Case {
    const char* text;
    bool escapes;
    std::size_t maxUnits;
    bool tooLong;      // false: decodes whole
    std::size_t offset; // of the refused character
    Units units;       // decoded, up to the refused character
  };
  const std::vector<Case> cases = {
      // exactly at the limit, and one unit past it
      {"", false, 0, false, 0, {}},
      {"abc", false, 3, false, 0, {0x61, 0x62, 0x63}},
      {"a", false, 0, true, 0, {}},
      {"abcd", false, 3, true, 3, {0x61, 0x62, 0x63}},
      // a pair that would straddle the limit is left out whole
      {"ab\xF0\x9D\x84\x9E", false, 3, true, 2, {0x61, 0x62}},
      {"ab\xF0\x9D\x84\x9E", false, 4, false, 0, {0x61, 0x62, 0xD834, 0xDD1E}},
      {"a\\U{1D11E}", true, 2, true, 1, {0x61}},
      {"\xC3\xA9\\u0301x", true, 2, true, 8, {0xE9, 0x301}},
  };
  for (const Case& c : cases) {
    Units out;
    DecodeError err;
    const bool ok = lxucli::decodeText(c.text, c.escapes, out, err, c.maxUnits);
    EXPECT_EQ(ok, !c.tooLong) << c.text << " within " << c.maxUnits;
    EXPECT_EQ(out, c.units) << c.text << " within " << c.maxUnits;
    if (ok) continue;
    EXPECT_TRUE(err.tooLong) << c.text;
    EXPECT_FALSE(err.inEscape) << c.text;
    EXPECT_EQ(err.byteOffset, c.offset) << c.text;
  }
  Units out;
  DecodeError err;
  EXPECT_FALSE(lxucli::decodeText("a\x80" "bcd", false, out, err, 2));
  EXPECT_FALSE(err.tooLong) << "the stray byte comes before the limit is reached";
  EXPECT_EQ(err.byteOffset, 1u);
  EXPECT_EQ(lxucli::kMaxStringUnits, 0xFFFFFFFFu) << "the most a 32-bit length can give";
}

// charAt joins a pair only when a low surrogate follows a high one.
TEST(CliText, CharAtJoinsOnlyRealPairs) {
  const Units units = {0xD834, 0xDD1E, 0xDD1E, 0xD834, 0x41, 0xD834};
  const lxucli::CharAt pair = lxucli::charAt(units, 0);
  EXPECT_EQ(pair.codePoint, 0x1D11Eu);
  EXPECT_EQ(pair.packed, 0xD834DD1Eu);
  EXPECT_EQ(pair.units, 2u);
  EXPECT_FALSE(pair.loneSurrogate);
  for (std::size_t i : {2u, 3u, 5u}) {
    const lxucli::CharAt lone = lxucli::charAt(units, i);
    EXPECT_TRUE(lone.loneSurrogate) << i;
    EXPECT_EQ(lone.units, 1u) << i;
    EXPECT_EQ(lone.codePoint, units[i]) << i;
  }
}

TEST(CliText, NumbersAndFormats) {
  std::uint32_t v = 7;
  EXPECT_TRUE(lxucli::parseUint32("4294967295", v));
  EXPECT_EQ(v, 0xFFFFFFFFu);
  EXPECT_TRUE(lxucli::parseUint32("0", v));
  EXPECT_EQ(v, 0u);
  for (const char* bad : {"", "4294967296", "-1", "+1", "12a", " 1"}) EXPECT_FALSE(lxucli::parseUint32(bad, v)) << bad;
  EXPECT_EQ(lxucli::formatCodePoint(0x41), "U+0041");
  EXPECT_EQ(lxucli::formatCodePoint(0x10FFFF), "U+10FFFF");
  EXPECT_EQ(lxucli::formatUnit(0xdc0a), "DC0A");
  std::string s;
  lxucli::appendUtf8(s, 0xD800);
  lxucli::appendUtf8(s, 0x110000);
  EXPECT_EQ(s, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
