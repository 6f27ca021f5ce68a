// tests/nlscore/nlsMultiByteTest.cpp: the character sets built from the C library's
// character maps, at the level of the NLS core: every code of each map decodes to
// its character and the code that encodes each character writes it back; codes
// the map leaves out decode to U+FFFD, characters it leaves out (and surrogates,
// values beyond U+10FFFF, unpacked values) encode as the substitute; the length
// of every ill-formed two- and three-byte input is its maximal ill-formed subpart;
// GB18030's four-byte codes and supplementary planes; the headers of the UTF
// sets; and the load check refusing objects whose tables point outside them. The
// maps are read here on their own (through gzip), not through the data compiler.
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout/charDataReader.h"
#include "layout/multiByte.h"
#include "nlscore/nlsFixture.h"

namespace {

using namespace nlstest;
namespace cd = layout::chardata;
namespace mb = layout::multibyte;

struct Code {
  std::vector<unsigned char> bytes;
  std::uint32_t cp;
  bool decodeOnly;      // marked %IRREVERSIBLE%: another code encodes the character
  bool encodeOnly = false; // marked %ENCODE-ONLY%: the character encodes to it, it decodes otherwise
};

// The codes of a character map between CHARMAP and END CHARMAP, ranges expanded
// (they count up in the last byte), in the order the map lists them.
std::vector<Code> readCharmap(const std::string &file) {
  const std::string command = "gzip -dcf '" + std::string(LXU_TEST_DATA_DIR) + "/charmaps/" + file + "'";
  FILE *in = popen(command.c_str(), "r");
  std::vector<Code> codes;
  if (in == nullptr) return codes;
  std::string text;
  char buffer[65536];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, got);
  pclose(in);
  bool inMap = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    at = end + 1;
    const bool decodeOnly = line.rfind("%IRREVERSIBLE%", 0) == 0;
    const bool encodeOnly = line.rfind("%ENCODE-ONLY%", 0) == 0;
    if (decodeOnly) line.erase(0, 14);
    if (encodeOnly) line.erase(0, 13);
    if (line == "CHARMAP") inMap = true;
    if (line.rfind("END CHARMAP", 0) == 0) break;
    if (!inMap || line.rfind("<U", 0) != 0) continue;
    const std::uint32_t first = std::stoul(line.substr(2), nullptr, 16);
    std::uint32_t last = first;
    std::size_t pos = line.find('>') + 1;
    if (line.compare(pos, 4, "..<U") == 0) {
      last = std::stoul(line.substr(pos + 4), nullptr, 16);
      pos = line.find('>', pos) + 1;
    }
    std::vector<unsigned char> bytes;
    for (pos = line.find("/x", pos); pos != std::string::npos && pos < line.size(); pos += 4) {
      if (line.compare(pos, 2, "/x") != 0) break;
      bytes.push_back(static_cast<unsigned char>(std::stoul(line.substr(pos + 2, 2), nullptr, 16)));
    }
    for (std::uint32_t cp = first; cp <= last; ++cp) {
      codes.push_back({bytes, cp, decodeOnly, encodeOnly});
      ++bytes.back();
    }
  }
  return codes;
}

struct SetCase {
  std::uint16_t id;
  const char *map;
  enum Kind { MultiByte, Gb18030, Shifted } kind;
};

const SetCase kSets[] = {{17, "SHIFT_JIS.gz", SetCase::MultiByte}, {18, "EUC-JP.gz", SetCase::MultiByte},
                         {38, "EUC-KR.gz", SetCase::MultiByte},    {2026, "BIG5.gz", SetCase::MultiByte},
                         {113, "GBK.gz", SetCase::MultiByte},      {854, "GB18030.gz", SetCase::Gb18030},
                         {939, "IBM939.txt", SetCase::Shifted}};

std::string hexOf(const std::vector<unsigned char> &bytes) {
  std::string s;
  char t[4];
  for (unsigned char b : bytes) {
    std::snprintf(t, sizeof t, "%02X ", b);
    s += t;
  }
  return s;
}

class MultiByteSet : public ::testing::TestWithParam<SetCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(env_.initialised());
    const std::uint32_t index = charsetIndex(GetParam().id);
    ASSERT_NE(index, 0u);
    ASSERT_NE(nlsLoadObject(index, NLS_KIND_CHARSET, env_.get()), 0) << nlsLastError();
    set_ = env_.object(index);
    codes_ = readCharmap(GetParam().map);
    ASSERT_GT(codes_.size(), 1000u) << GetParam().map;
    for (const Code &c : codes_)
      for (std::size_t i = 1; i < c.bytes.size() && !c.encodeOnly; ++i) trails_.insert(c.bytes[i]);
  }

  [[nodiscard]] bool gb() const { return GetParam().kind == SetCase::Gb18030; }
  [[nodiscard]] std::uint32_t decode(const unsigned char *bytes, std::uint32_t length) const {
    return gb() ? nlsDecodeGb18030(set_, bytes, length) : nlsDecodeMultiByte(set_, bytes, length);
  }
  [[nodiscard]] std::vector<unsigned char> encode(std::uint32_t ch) const {
    unsigned char out[20] = {};
    const std::uint32_t n = (gb() ? nlsEncodeGb18030(set_, out, ch, 0, env_.get())
                                  : nlsEncodeMultiByte(set_, out, ch, 0, env_.get())) & 0xFFFF;
    return std::vector<unsigned char>(out, out + std::min<std::uint32_t>(n, 20));
  }

  mutable Environment env_;
  const unsigned char *set_ = nullptr;
  std::vector<Code> codes_;
  std::set<unsigned char> trails_; // every byte that follows the first in some code
};

// Each code decodes to its character with its own length; the code that encodes a
// character is the first the map lists for it (in GB18030 a two-byte code before
// the four-byte one) or its encode-only code, and every character the map holds
// encodes to that code.
TEST_P(MultiByteSet, EveryCodeOfTheMapDecodesAndEncodes) {
  std::map<std::uint32_t, std::vector<unsigned char>> preferred, oneWay;
  std::size_t decoded = 0;
  for (const Code &c : codes_) {
    if (c.encodeOnly) {
      oneWay.emplace(c.cp, c.bytes);
      continue;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(c.bytes.size());
    std::vector<unsigned char> text = c.bytes;
    text.push_back(0);
    if (GetParam().kind != SetCase::Shifted) {
      EXPECT_EQ(nlsCharacterLength(set_, text.data(), 0xFFFFFFFFu), n) << hexOf(c.bytes);
      EXPECT_EQ(nlsCharacterLength(set_, text.data(), n), n) << hexOf(c.bytes);
    } else {
      EXPECT_EQ(nlsCharacterLength(set_, text.data(), n), 1u) << "one byte outside a shift state";
    }
    const std::uint32_t got = decode(c.bytes.data(), n);
    if (got != layout::packedKey(c.cp)) {
      ADD_FAILURE() << hexOf(c.bytes) << "decodes to 0x" << std::hex << got << ", not U+" << c.cp;
      if (++decoded > 20) return;
    }
    auto known = preferred.find(c.cp);
    if (c.decodeOnly) continue;
    if (known == preferred.end())
      preferred.emplace(c.cp, c.bytes);
    else if (gb() && known->second.size() == 4 && n == 2)
      known->second = c.bytes;
  }
  for (const auto &[cp, bytes] : oneWay) preferred[cp] = bytes;
  std::size_t wrong = 0;
  for (const auto &[cp, bytes] : preferred)
    if (encode(layout::packedKey(cp)) != bytes && ++wrong <= 20)
      ADD_FAILURE() << "U+" << std::hex << cp << " encodes to " << hexOf(encode(layout::packedKey(cp))) << "not "
                    << hexOf(bytes);
  EXPECT_EQ(wrong, 0u);
}

// Characters the map does not hold, surrogates, values above U+10FFFF and values
// above 0xFFFF that are not packed pairs all write the substitute '?'.
TEST_P(MultiByteSet, WhatTheSetCannotHoldIsTheSubstitute) {
  std::set<std::uint32_t> held;
  for (const Code &c : codes_) held.insert(c.cp);
  const std::vector<unsigned char> substitute{0x3F};
  std::size_t wrong = 0;
  for (std::uint32_t u = 0; u <= 0xFFFF; ++u)
    if (held.count(u) == 0 && encode(u) != substitute && ++wrong <= 10)
      ADD_FAILURE() << "U+" << std::hex << u << " writes " << hexOf(encode(u));
  for (std::uint32_t ch : {0xD800u, 0xDBFFu, 0xDC00u, 0xDFFFu, 0x10000u, 0x110000u, 0x10FFFFu, 0xFFFFFFFFu,
                           0xD800D800u, 0xDC00DC00u, 0xDBFFDFFFu + 1, 0x0001D800u})
    EXPECT_EQ(encode(ch), substitute) << std::hex << ch;
  if (!gb()) { // no set but GB18030 holds the private-use planes
    EXPECT_EQ(encode(layout::codePointToPacked(0x10FFFD)), substitute);
  }
  EXPECT_EQ(wrong, 0u);
}

// Every first byte with every second byte: a byte that follows the first in no
// code of the map ends the character before it (the maximal subpart), a zero
// byte always; a complete code the map leaves out decodes to U+FFFD. EUC-JP's
// three-byte codes and GB18030's four-byte codes are walked over all their second
// and third bytes (for 0x8F and 0x81 0x30).
TEST_P(MultiByteSet, IllFormedAndUnmappedInputsGiveMaximalSubparts) {
  std::set<std::vector<unsigned char>> known;
  if (GetParam().kind == SetCase::Shifted) {
    // Double-byte codes follow a shift byte, so lengths are the caller's; every
    // pair of bytes the map leaves out decodes to U+FFFD.
    std::map<std::vector<unsigned char>, std::uint32_t> pairs;
    for (const Code &c : codes_)
      if (c.bytes.size() == 2 && !c.encodeOnly) pairs[c.bytes] = c.cp;
    std::size_t wrong = 0;
    for (unsigned lead = 0; lead < 256; ++lead)
      for (unsigned trail = 0; trail < 256; ++trail) {
        const std::vector<unsigned char> in{static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
        const auto found = pairs.find(in);
        if (decode(in.data(), 2) != (found == pairs.end() ? 0xFFFDu : found->second) && ++wrong <= 10)
          ADD_FAILURE() << hexOf(in);
      }
    EXPECT_EQ(wrong, 0u);
    return;
  }
  std::array<std::uint32_t, 256> leadLength{};
  for (const Code &c : codes_) {
    known.insert(c.bytes);
    if (c.bytes.size() <= 3) leadLength[c.bytes[0]] = static_cast<std::uint32_t>(c.bytes.size());
  }
  auto isTrail = [&](unsigned b) { return trails_.count(static_cast<unsigned char>(b)) != 0; };
  std::size_t wrong = 0;
  auto check = [&](std::vector<unsigned char> in, std::uint32_t length) {
    const std::vector<unsigned char> shown = in;
    in.push_back(0);
    const std::uint32_t got = nlsCharacterLength(set_, in.data(), 0xFFFFFFFFu);
    if (got != length && ++wrong <= 10) ADD_FAILURE() << hexOf(shown) << "length " << got << ", not " << length;
    if (got == shown.size() && known.count(shown) == 0 && decode(in.data(), got) != 0xFFFD && ++wrong <= 10)
      ADD_FAILURE() << hexOf(shown) << "is not in the map but decodes";
    if (got < shown.size() && got > 1 && decode(in.data(), got) != 0xFFFD && ++wrong <= 10)
      ADD_FAILURE() << hexOf(shown) << "decodes its ill-formed prefix";
  };
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (gb() && lead >= 0x81 && lead <= 0xFE) {
      for (unsigned second = 0; second < 256; ++second) {
        const bool twoByte = second >= 0x40 && second <= 0xFE && second != 0x7F;
        const bool digit = second >= 0x30 && second <= 0x39;
        // A digit begins a four-byte code; followed by the terminator it is two bytes.
        check({static_cast<unsigned char>(lead), static_cast<unsigned char>(second)}, twoByte || digit ? 2 : 1);
      }
      continue;
    }
    const std::uint32_t n = leadLength[lead] == 0 ? 1 : leadLength[lead];
    if (n == 1) {
      check({static_cast<unsigned char>(lead)}, 1);
      continue;
    }
    for (unsigned second = 0; second < 256; ++second) {
      if (n == 2) {
        check({static_cast<unsigned char>(lead), static_cast<unsigned char>(second)}, isTrail(second) ? 2 : 1);
        continue;
      }
      for (unsigned third = 0; third < 256; ++third)
        check({static_cast<unsigned char>(lead), static_cast<unsigned char>(second), static_cast<unsigned char>(third)},
              !isTrail(second) ? 1 : !isTrail(third) ? 2 : 3);
    }
  }
  if (gb())
    for (unsigned third = 0; third < 256; ++third)
      for (unsigned fourth = 0; fourth < 256; ++fourth) {
        const bool lead3 = third >= 0x81 && third <= 0xFE, digit4 = fourth >= 0x30 && fourth <= 0x39;
        check({0x81, 0x30, static_cast<unsigned char>(third), static_cast<unsigned char>(fourth)},
              !lead3 ? 2 : !digit4 ? 3 : 4);
      }
  EXPECT_EQ(wrong, 0u);
  // The available count bounds the read: a lead byte alone is one byte.
  for (const Code &c : codes_)
    if (c.bytes.size() > 1) {
      EXPECT_EQ(nlsCharacterLength(set_, c.bytes.data(), 1), 1u);
      break;
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, MultiByteSet, ::testing::ValuesIn(kSets),
                         [](const auto &info) {
                           std::string name = info.param.map;
                           name = name.substr(0, name.find('.'));
                           for (char &c : name) if (c == '-') c = '_';
                           return name;
                         });

// ---- GB18030 ------------------------------------------------------------------------

class Gb18030 : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(env_.initialised());
    const std::uint32_t index = charsetIndex(854);
    ASSERT_NE(nlsLoadObject(index, NLS_KIND_CHARSET, env_.get()), 0) << nlsLastError();
    set_ = env_.object(index);
  }
  Environment env_;
  const unsigned char *set_ = nullptr;
};

// Every supplementary code point is the four-byte code 0x90308130 + its offset,
// both ways, but for the few that the map gives a two-byte code (which then
// encodes them); four-byte indexes between the BMP's and the supplementary ones,
// and beyond U+10FFFF, are unmapped; every BMP four-byte code agrees with the map.
TEST_F(Gb18030, FourByteCodesAndSupplementaryPlanes) {
  std::map<std::uint32_t, std::uint32_t> bmpFour;   // index -> code point
  std::map<std::uint32_t, std::uint32_t> twoByteSupp; // code point -> two bytes
  for (const Code &c : readCharmap("GB18030.gz")) {
    if (c.bytes.size() == 4 && c.cp <= 0xFFFF)
      bmpFour[mb::gb18030Index(c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3])] = c.cp;
    if (c.bytes.size() == 2 && c.cp > 0xFFFF) twoByteSupp[c.cp] = c.bytes[0] << 8 | c.bytes[1];
  }
  ASSERT_GT(bmpFour.size(), 39000u);
  EXPECT_EQ(twoByteSupp.size(), 6u) << "U+20087, U+20089, U+200CC, U+215D7, U+2298F, U+241FE";
  std::size_t wrong = 0;
  for (std::uint32_t i = 0; i < mb::kGb18030BmpCodes; ++i) {
    const std::uint32_t b = mb::gb18030Bytes(i);
    const unsigned char bytes[4] = {static_cast<unsigned char>(b >> 24), static_cast<unsigned char>(b >> 16),
                                    static_cast<unsigned char>(b >> 8), static_cast<unsigned char>(b)};
    const auto found = bmpFour.find(i);
    if (nlsDecodeGb18030(set_, bytes, 4) != (found == bmpFour.end() ? 0xFFFDu : found->second) && ++wrong <= 10)
      ADD_FAILURE() << "four-byte index " << i;
  }
  for (std::uint32_t cp = 0x10000; cp <= 0x10FFFF; ++cp) {
    unsigned char out[20];
    const std::uint32_t n = nlsEncodeGb18030(set_, out, layout::codePointToPacked(cp), 0, nullptr) & 0xFFFF;
    const auto two = twoByteSupp.find(cp);
    const std::uint32_t code = mb::gb18030Bytes(mb::kGb18030SupplementaryBase + cp - 0x10000);
    const unsigned char four[4] = {static_cast<unsigned char>(code >> 24), static_cast<unsigned char>(code >> 16),
                                   static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
    const bool encodes = two != twoByteSupp.end()
                             ? n == 2 && (out[0] << 8 | out[1]) == static_cast<int>(two->second)
                             : n == 4 && std::equal(four, four + 4, out);
    if ((!encodes || nlsDecodeGb18030(set_, four, 4) != layout::codePointToPacked(cp)) && ++wrong <= 10)
      ADD_FAILURE() << "U+" << std::hex << cp;
  }
  EXPECT_EQ(wrong, 0u);
  const unsigned char gaps[][4] = {{0x84, 0x31, 0xA5, 0x30}, {0x8F, 0x39, 0xFE, 0x39}, {0xE3, 0x32, 0x9A, 0x36},
                                   {0xFE, 0x39, 0xFE, 0x39}, {0x81, 0x30, 0x81, 0x2F}, {0x81, 0x30, 0x80, 0x30}};
  for (const auto &g : gaps) EXPECT_EQ(nlsDecodeGb18030(set_, g, 4), 0xFFFDu) << hexOf({g, g + 4});
  const unsigned char threeBytes[] = {0x81, 0x30, 0x81};
  EXPECT_EQ(nlsDecodeGb18030(set_, threeBytes, 3), 0xFFFDu);
  EXPECT_EQ(nlsCharacterLength(set_, threeBytes, 3), 3u) << "a four-byte code cut by the available count";
  const unsigned char single[] = {0x80, 0xFF};
  EXPECT_EQ(nlsCharacterLength(set_, single, 2), 1u);
  EXPECT_EQ(nlsDecodeGb18030(set_, single, 1), 0xFFFDu);
  EXPECT_EQ(nlsDecodeGb18030(set_, single + 1, 1), 0xFFFDu);
}

// ---- Headers of the sets -------------------------------------------------------------

const unsigned char *loaded(Environment &env, std::uint16_t id) {
  const std::uint32_t index = charsetIndex(id);
  if (index == 0 || nlsLoadObject(index, NLS_KIND_CHARSET, &*env.get()) == 0) return nullptr;
  return env.object(index);
}

// The shift-sensitive set: flags, shift bytes, width; its single bytes decode
// through toUnicodeTable, a double-byte code through the decoder with length 2,
// and its encoder writes a double-byte character without a shift byte. Its one-way
// encodings are the encoder's only: U+2015 writes 44 4A, which reads as U+2014;
// U+005C writes B2, which reads as U+00A5, while E0 reads as U+005C.
TEST(ShiftSensitiveSet, HeaderSingleBytesAndDoubleBytes) {
  Environment env;
  const unsigned char *set = loaded(env, 939);
  ASSERT_NE(set, nullptr) << nlsLastError();
  EXPECT_EQ(layout::load(set, cd::kCharsetFlags), cd::kFlagShiftSensitive);
  EXPECT_EQ(layout::load(set, cd::kShiftInByte), 0x0F);
  EXPECT_EQ(layout::load(set, cd::kShiftOutByte), 0x0E);
  EXPECT_EQ(layout::load(set, cd::kMaxCharWidth), 2);
  EXPECT_EQ(layout::load(set, cd::kToUnicodeTable, 0xC1), 'A');
  EXPECT_EQ(layout::load(set, cd::kToUnicodeTable, 0x0E), 0xFFFD) << "a shift byte is no character";
  const unsigned char space[] = {0x40, 0x40};
  EXPECT_EQ(nlsDecodeMultiByte(set, space, 2), 0x3000u);
  EXPECT_EQ(nlsDecodeMultiByte(set, space, 1), 0x0020u);
  unsigned char out[20];
  ASSERT_EQ(nlsEncodeMultiByte(set, out, 0x3000, 0, nullptr) & 0xFFFF, 2u);
  EXPECT_EQ(out[0], 0x40);
  EXPECT_EQ(out[1], 0x40);
  ASSERT_EQ(nlsEncodeMultiByte(set, out, 'A', 0, nullptr) & 0xFFFF, 1u);
  EXPECT_EQ(out[0], 0xC1);
  ASSERT_EQ(nlsEncodeMultiByte(set, out, 0x2015, 0, nullptr) & 0xFFFF, 2u);
  EXPECT_EQ(out[0], 0x44);
  EXPECT_EQ(out[1], 0x4A);
  EXPECT_EQ(nlsDecodeMultiByte(set, out, 2), 0x2014u);
  ASSERT_EQ(nlsEncodeMultiByte(set, out, '\\', 0, nullptr) & 0xFFFF, 1u);
  EXPECT_EQ(out[0], 0xB2);
  EXPECT_EQ(nlsDecodeMultiByte(set, out, 1), 0x00A5u);
  const unsigned char backslash[] = {0xE0};
  EXPECT_EQ(nlsDecodeMultiByte(set, backslash, 1), 0x005Cu);
}

// The UTF sets carry header fields only: flags, width, lead bytes, single bytes.
TEST(UtfSets, HeaderFields) {
  Environment env;
  struct Expect {
    std::uint16_t id;
    std::uint32_t flags;
    std::uint8_t width;
    std::uint8_t lead, leadLength;
  };
  for (const Expect &e : {Expect{873, 0, 4, 0xF4, 4}, Expect{873, 0, 4, 0xC1, 1}, Expect{871, 0, 6, 0xF0, 1},
                          Expect{871, 0, 6, 0xED, 3}, Expect{872, 0, 5, 0xC1, 1}, Expect{2002, 0, 4, 0x41, 2},
                          Expect{1018, cd::kFlagFourByteUnicode, 4, 0x00, 4}}) {
    SCOPED_TRACE(e.id);
    const unsigned char *set = loaded(env, e.id);
    ASSERT_NE(set, nullptr) << nlsLastError();
    EXPECT_EQ(layout::load(set, cd::kCharsetFlags), e.flags);
    EXPECT_EQ(layout::load(set, cd::kMaxCharWidth), e.width);
    EXPECT_EQ((layout::load(set, cd::kLeadByteTable, e.lead) & 3) + 1, e.leadLength);
  }
  // UTF-EBCDIC's single bytes are IBM1047's places of U+0000..U+009F, but LF is at
  // 0x15 and NEL at 0x25, the other way round.
  const unsigned char *ebcdic = loaded(env, 872), *ibm1047 = loaded(env, 2102);
  ASSERT_NE(ebcdic, nullptr);
  ASSERT_NE(ibm1047, nullptr);
  EXPECT_EQ(layout::load(ebcdic, cd::kToUnicodeTable, 0x15), 0x0A);
  EXPECT_EQ(layout::load(ebcdic, cd::kToUnicodeTable, 0x25), 0x85);
  for (std::uint32_t b = 0; b < 256; ++b) {
    if (b == 0x15 || b == 0x25) continue;
    const std::uint16_t u = layout::load(ibm1047, cd::kToUnicodeTable, b);
    if (u < 0xA0) {
      EXPECT_EQ(layout::load(ebcdic, cd::kToUnicodeTable, b), u) << b;
    }
  }
}

// Single-byte sets from character maps: every byte decodes as the map says (a byte
// it leaves out as U+FFFD), every unit it holds encodes to its byte, others to the
// substitute 0x3F ('?' in the ASCII-based sets, SUB in the EBCDIC ones).
TEST(SingleByteCharmapSets, DecodeAndEncodeAsTheMap) {
  Environment env;
  const std::pair<std::uint16_t, const char *> sets[] = {
      {5, "ISO-8859-2.gz"}, {8, "ISO-8859-5.gz"}, {10, "ISO-8859-7.gz"},  {111, "ISO-8859-15.gz"},
      {2250, "CP1250.gz"},  {2252, "CP1252.gz"},  {2028, "IBM037.gz"},    {2102, "IBM1047.gz"},
      {2084, "KOI8-R.gz"}};
  for (const auto &[id, map] : sets) {
    SCOPED_TRACE(map);
    const unsigned char *set = loaded(env, id);
    ASSERT_NE(set, nullptr) << nlsLastError();
    std::array<std::uint32_t, 256> toUnit;
    toUnit.fill(0xFFFD);
    std::map<std::uint32_t, std::uint32_t> toByte;
    for (const Code &c : readCharmap(map)) {
      ASSERT_EQ(c.bytes.size(), 1u);
      toUnit[c.bytes[0]] = c.cp;
      toByte.emplace(c.cp, c.bytes[0]);
    }
    const unsigned char *table = cd::table(set, cd::kFromUnicodeOffset);
    for (std::uint32_t b = 0; b < 256; ++b) EXPECT_EQ(layout::load(set, cd::kToUnicodeTable, b), toUnit[b]) << b;
    for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
      const std::uint32_t leaf = layout::load<std::uint32_t>(table, (u >> 8) * cd::kNodeBytes);
      const auto found = toByte.find(u);
      const std::uint32_t want = found == toByte.end() ? 0x3F : found->second;
      if (table[leaf + (u & 0xFF)] != want) {
        ADD_FAILURE() << "U+" << std::hex << u;
        break;
      }
    }
  }
}

// ---- The load check -------------------------------------------------------------------

class DamagedObject : public ::testing::Test {
protected:
  void load(std::uint16_t id) {
    index_ = charsetIndex(id);
    std::uint32_t bytes = 0;
    const unsigned char *embedded = nlsTestEmbeddedObject(index_, &bytes, nullptr);
    ASSERT_NE(embedded, nullptr);
    image_.assign(embedded, embedded + bytes);
  }
  template <class T>
  void set(std::uint32_t offset, T value) {
    std::memcpy(image_.data() + offset, &value, sizeof value);
  }
  [[nodiscard]] std::uint32_t tableAt(layout::Field<std::uint32_t> field) const {
    return cd::kDataArea + layout::load(image_.data(), field);
  }
  // The check's verdict on the image, resealed; the reason in why_.
  bool accepted() {
    std::vector<unsigned char> copy = image_;
    const std::uint32_t sum = layout::checksum(copy.data(), static_cast<std::uint32_t>(copy.size()));
    std::memcpy(copy.data() + layout::kChecksum.at, &sum, sizeof sum);
    return nlsTestCheckObject(index_, copy.data(), static_cast<std::uint32_t>(copy.size()), why_, sizeof why_) == 1;
  }

  std::uint32_t index_ = 0;
  std::vector<unsigned char> image_;
  char why_[256] = {};
};

// Each damage makes a reader leave the object or return what is no character, and
// each is refused with its reason.
TEST_F(DamagedObject, TablesPointingOutsideAreRefused) {
  load(18); // EUC-JP: rows of both kinds
  ASSERT_TRUE(accepted()) << why_;
  const std::vector<unsigned char> faithful = image_;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(image_.size()) - cd::kDataArea;
  const std::uint32_t rows = tableAt(mb::kRowsOffset);
  const std::uint32_t encode = tableAt(mb::kEncodeOffset);
  struct Damage {
    const char *what;
    std::function<void()> apply;
    const char *reason;
  };
  const Damage damages[] = {
      {"rows beyond the data area", [&] { set<std::uint32_t>(mb::kRowsOffset.at, dataBytes); }, "rows"},
      {"too many rows", [&] { set<std::uint32_t>(mb::kRowCount.at, 0x40000000); }, "rows"},
      {"a row past the values", [&] { set<std::uint32_t>(rows + 0xA4 * mb::kRowBytes + mb::kRowIndex, 0xFFFFFF00); },
       "row 164"},
      {"a row past the rows",
       [&] { set<std::uint32_t>(rows + 0x8F * mb::kRowBytes + mb::kRowIndex, layout::load(image_.data(), mb::kRowCount)); },
       "row 143"},
      {"a row of an unknown kind", [&] { image_[rows + 0xB0 * mb::kRowBytes + mb::kRowKind] = 7; }, "row 176"},
      {"a value that is a surrogate", [&] { set<std::uint32_t>(tableAt(mb::kValuesOffset), 0xD800); }, "no character"},
      {"an encode leaf past its table", [&] { set<std::uint32_t>(encode + 0x4E * 4, layout::load(image_.data(), mb::kEncodeBytes)); },
       "node 0x4E"},
      {"an entry of five bytes", [&] { set<std::uint32_t>(encode + layout::load<std::uint32_t>(image_.data(), encode) + 4 * 'A', 0x05000041); },
       "entry"},
      {"pairs beyond the data area", [&] { set<std::uint32_t>(mb::kSupplementCount.at, dataBytes); }, "pairs"},
      {"no substitute", [&] { set<std::uint32_t>(mb::kSubstitute.at, 0); }, "substitute"},
      {"a width beyond 6", [&] { image_[cd::kMaxCharWidth.at] = 7; }, "width"},
  };
  for (const Damage &d : damages) {
    SCOPED_TRACE(d.what);
    image_ = faithful;
    d.apply();
    EXPECT_FALSE(accepted());
    EXPECT_NE(std::string(why_).find(d.reason), std::string::npos) << why_;
  }
}

TEST_F(DamagedObject, Gb18030RunsOutOfOrderOrRangeAreRefused) {
  load(854);
  ASSERT_TRUE(accepted()) << why_;
  const std::vector<unsigned char> faithful = image_;
  const std::uint32_t runs = tableAt(mb::kRangesOffset);
  const std::uint32_t count = layout::load(image_.data(), mb::kRangeCount);
  ASSERT_GT(count, 2u);
  set<std::uint32_t>(runs + 8, 0); // the second run begins where the first does
  EXPECT_FALSE(accepted());
  EXPECT_NE(std::string(why_).find("four-byte runs"), std::string::npos) << why_;
  image_ = faithful;
  set<std::uint32_t>(runs + 4, 0xD7FF); // a run across the surrogates
  EXPECT_FALSE(accepted());
  image_ = faithful;
  set<std::uint32_t>(runs + (count - 1) * 8, mb::kGb18030BmpCodes); // the last run beyond the BMP's codes
  EXPECT_FALSE(accepted());
  image_ = faithful;
  set<std::uint32_t>(mb::kRangeCount.at, count + 1000000);
  EXPECT_FALSE(accepted());
}

} // namespace

namespace {

// Random damage to the multi-byte header fields, rows and encode nodes: whatever the
// check accepts, every decoder and encoder input then stays inside the image
// (ASan watches the reads), and decodes to a character.
TEST_F(DamagedObject, AcceptedDamageKeepsConvertersInside) {
  std::mt19937 random(20261224);
  int kept = 0, refused = 0;
  for (const std::uint16_t id : {std::uint16_t{18}, std::uint16_t{854}}) {
    load(id);
    const std::vector<unsigned char> faithful = image_;
    const std::uint32_t rows = tableAt(mb::kRowsOffset), encode = tableAt(mb::kEncodeOffset);
    const bool gb = id == 854;
    for (int round = 0; round < 30; ++round) {
      image_ = faithful;
      std::uint32_t site = 0;
      switch (random() % 3) {
      case 0: site = mb::kRowsOffset.at + 4 * static_cast<std::uint32_t>(random() % 10); break;
      case 1: site = rows + static_cast<std::uint32_t>(random() % 256) * mb::kRowBytes + 4; break;
      default: site = encode + static_cast<std::uint32_t>(random() % 256) * 4; break;
      }
      const std::uint32_t original = layout::load<std::uint32_t>(image_.data(), site);
      const std::uint32_t values[] = {0, original + 1, original - 1, original + 1024, 0xFFFFFFFFu,
                                      static_cast<std::uint32_t>(image_.size()), static_cast<std::uint32_t>(random())};
      set<std::uint32_t>(site, values[random() % std::size(values)]);
      if (!accepted()) {
        ++refused;
        continue;
      }
      ++kept;
      std::vector<unsigned char> copy = image_; // exactly the image's bytes, for ASan
      const unsigned char *set = copy.data();
      unsigned char in[4] = {0, 0, 0x81, 0x30}, out[20];
      for (std::uint32_t lead = 0; lead < 256; ++lead)
        for (std::uint32_t trail = 0; trail < 256; ++trail) {
          in[0] = static_cast<unsigned char>(lead);
          in[1] = static_cast<unsigned char>(trail);
          for (std::uint32_t length : {2u, gb ? 4u : 3u}) {
            const std::uint32_t v = gb ? nlsDecodeGb18030(set, in, length) : nlsDecodeMultiByte(set, in, length);
            if (v <= 0xFFFF ? layout::isSurrogate(v) : !layout::isPacked(v))
              ADD_FAILURE() << std::hex << lead << " " << trail << " decodes to " << v;
          }
          (void)nlsCharacterLength(set, in, 4);
        }
      for (std::uint32_t u = 0; u <= 0xFFFF; u += 7)
        (void)(gb ? nlsEncodeGb18030(set, out, u, 0, nullptr) : nlsEncodeMultiByte(set, out, u, 0, nullptr));
      (void)(gb ? nlsEncodeGb18030(set, out, 0xD83DDE00, 0, nullptr)
                : nlsEncodeMultiByte(set, out, 0xD83DDE00, 0, nullptr));
    }
  }
  EXPECT_GT(refused, 0);
  std::printf("damaged multi-byte objects refused %d, accepted and walked %d\n", refused, kept);
}

} // namespace
