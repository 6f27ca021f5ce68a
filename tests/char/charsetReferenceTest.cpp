// tests/char/charsetReferenceTest.cpp: every character set against the C
// library's iconv(3), through the one-character bridge, each direction on its
// own (some sets are not bijective).
//
// Decoding: every code iconv maps (all 1-byte codes, 2-byte codes over the lead
// and trail ranges, EUC-JP's 8F xx xx codes, GB18030's 4-byte codes, IBM939's
// double-byte codes framed by a shift-out byte) reads through lxu4GUb1AbstChar
// as iconv's character, with lastLength the code's length; a code iconv refuses
// reads as U+FFFD. Encoding: every BMP scalar value, and all supplementary ones
// (a sample in sets that have none), writes through lxu4PUb1AbstChar what iconv
// writes, and the set's substitute where iconv refuses. The sets' data come from
// the C library's charmaps, and its converter modules do not always agree with
// them: where iconv and the set differ, the code counts as a known disagreement
// when the charmap gives the set's answer, and is listed; anything else fails.
// The UTF-8 form that writes supplementary characters as surrogate pairs has no
// iconv module and is checked against ICU's, and GB18030's codes are compared
// with ICU 72's as well, whose differences from the C library are listed.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <unicode/ucnv.h>

#include "lxu.h"
#include "nls.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint32_t kReplacement = 0xFFFD;

enum class Kind {
  SingleByte, // 1-byte codes
  DoubleByte, // 1- and 2-byte codes
  EucJp,      // 1-, 2- and 8F xx xx codes
  Gb18030,    // 1-, 2- and 4-byte codes
  Shifted,    // single bytes and SO-framed double-byte codes
  Utf,        // codes are the encodings of the scalar values
};

struct SetCase {
  const char *name;    // lxu's set name
  const char *iconv;   // the C library's name
  const char *charmap; // its charmap under /usr/share/i18n/charmaps (a .txt name: the
                       // generated one under data/charmaps), or null
  Kind kind;
};

const SetCase kSets[] = {
    {"US7ASCII", "ANSI_X3.4-1968", "ANSI_X3.4-1968", Kind::SingleByte},
    {"ISO-8859-1", "ISO-8859-1", "ISO-8859-1", Kind::SingleByte},
    {"ISO-8859-2", "ISO-8859-2", "ISO-8859-2", Kind::SingleByte},
    {"ISO-8859-5", "ISO-8859-5", "ISO-8859-5", Kind::SingleByte},
    {"ISO-8859-7", "ISO-8859-7", "ISO-8859-7", Kind::SingleByte},
    {"ISO-8859-15", "ISO-8859-15", "ISO-8859-15", Kind::SingleByte},
    {"WINDOWS-1250", "CP1250", "CP1250", Kind::SingleByte},
    {"WINDOWS-1252", "CP1252", "CP1252", Kind::SingleByte},
    {"IBM037", "IBM037", "IBM037", Kind::SingleByte},
    {"IBM1047", "IBM1047", "IBM1047", Kind::SingleByte},
    {"KOI8-R", "KOI8-R", "KOI8-R", Kind::SingleByte},
    {"SHIFT_JIS", "SHIFT_JIS", "SHIFT_JIS", Kind::DoubleByte},
    {"EUC-JP", "EUC-JP", "EUC-JP", Kind::EucJp},
    {"EUC-KR", "EUC-KR", "EUC-KR", Kind::DoubleByte},
    {"BIG5", "BIG5", "BIG5", Kind::DoubleByte},
    {"GBK", "GBK", "GBK", Kind::DoubleByte},
    {"GB18030", "GB18030", "GB18030", Kind::Gb18030},
    // Its map is generated from iconv itself, both directions: no disagreement is accepted.
    {"IBM939", "IBM939", nullptr, Kind::Shifted},
    {"UTF-8", "UTF-8", nullptr, Kind::Utf},
    {"UTF-16", "UTF-16BE", nullptr, Kind::Utf},
    {"UTF-16LE", "UTF-16LE", nullptr, Kind::Utf},
    {"UTF-32BE", "UTF-32BE", nullptr, Kind::Utf},
};

void PrintTo(const SetCase &set, std::ostream *os) { *os << set.name; }

std::string hex(const Bytes &bytes) {
  std::string s;
  char buf[4];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    s += buf;
  }
  return s;
}

// The context of AMERICAN_AMERICA in a set, released with the test.
class Context {
public:
  explicit Context(const char *set)
      : ctx_(lxuGetCtx(nullptr, nullptr, (std::string("AMERICAN_AMERICA.") + set).c_str())) {}
  ~Context() {
    if (ctx_ != nullptr) lxuFreCtx(nullptr, ctx_);
  }
  Context(const Context &) = delete;
  Context &operator=(const Context &) = delete;
  operator lxuContext *() const { return ctx_; }

private:
  lxuContext *ctx_;
};

// ---- The C library's converter ----------------------------------------------------

class Iconv {
public:
  Iconv(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv &) = delete;
  Iconv &operator=(const Iconv &) = delete;
  [[nodiscard]] bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The whole of in converted from the initial state, with the shift back to it
  // at the end; false when iconv refuses any of it.
  bool convert(const unsigned char *in, std::size_t n, Bytes &out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[64];
    char *src = reinterpret_cast<char *>(const_cast<unsigned char *>(in));
    char *dst = buffer;
    std::size_t inLeft = n;
    std::size_t outLeft = sizeof buffer;
    if (iconv(cd_, &src, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return false;
    if (iconv(cd_, nullptr, nullptr, &dst, &outLeft) == static_cast<std::size_t>(-1)) return false;
    out.assign(buffer, buffer + (sizeof buffer - outLeft));
    return true;
  }

private:
  iconv_t cd_;
};

// The one character iconv decodes the code to, or false when it refuses the
// code or makes other than one character of it.
bool iconvDecode(Iconv &toUtf32, const Bytes &code, std::uint32_t &cp) {
  Bytes out;
  if (!toUtf32.convert(code.data(), code.size(), out) || out.size() != 4) return false;
  cp = static_cast<std::uint32_t>(out[0]) | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24;
  return true;
}

bool iconvEncode(Iconv &fromUtf32, std::uint32_t cp, Bytes &out) {
  const unsigned char in[4] = {static_cast<unsigned char>(cp), static_cast<unsigned char>(cp >> 8),
                               static_cast<unsigned char>(cp >> 16), static_cast<unsigned char>(cp >> 24)};
  return fromUtf32.convert(in, 4, out);
}

// ---- The charmap the set's data came from ----------------------------------------------

struct Charmap {
  std::map<Bytes, std::uint32_t> toUnicode;
  std::multimap<std::uint32_t, Bytes> fromUnicode;
};

Bytes parseBytes(const char *&p) {
  Bytes b;
  while (p[0] == '/' && p[1] == 'x') {
    b.push_back(static_cast<unsigned char>(std::strtoul(std::string(p + 2, 2).c_str(), nullptr, 16)));
    p += 4;
  }
  return b;
}

// The next code after code in a range of the charmap: the last byte counts up,
// carrying in GB18030's four-byte form over 30..39 and 81..FE.
void nextCode(Bytes &code) {
  if (code.size() != 4) {
    ++code.back();
    return;
  }
  const unsigned char low[4] = {0x81, 0x30, 0x81, 0x30};
  const unsigned char high[4] = {0xFE, 0x39, 0xFE, 0x39};
  for (int i = 3; i >= 0; --i) {
    if (code[i] < high[i]) {
      ++code[i];
      return;
    }
    code[i] = low[i];
  }
}

const Charmap &charmapOf(const char *name) {
  static std::map<std::string, Charmap> loaded;
  auto found = loaded.find(name);
  if (found != loaded.end()) return found->second;
  Charmap &map = loaded[name];
  const bool generated = std::strstr(name, ".txt") != nullptr;
  const std::string command = generated ? std::string("cat " LXU_TEST_DATA_DIR "/charmaps/") + name
                                        : std::string("zcat /usr/share/i18n/charmaps/") + name + ".gz";
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return map;
  char line[512];
  bool inMap = false;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    if (std::strncmp(line, "CHARMAP", 7) == 0) inMap = true;
    if (std::strncmp(line, "END CHARMAP", 11) == 0) inMap = false;
    if (!inMap || line[0] != '<' || line[1] != 'U') continue;
    char *end = nullptr;
    const std::uint32_t first = static_cast<std::uint32_t>(std::strtoul(line + 2, &end, 16));
    std::uint32_t last = first;
    if (std::strncmp(end, ">..<U", 5) == 0) last = static_cast<std::uint32_t>(std::strtoul(end + 5, &end, 16));
    const char *p = end + 1;
    while (*p == ' ' || *p == '\t') ++p;
    Bytes code = parseBytes(p);
    if (code.empty()) continue;
    for (std::uint32_t cp = first; cp <= last; ++cp) {
      map.toUnicode.emplace(code, cp);
      map.fromUnicode.emplace(cp, code);
      nextCode(code);
    }
  }
  pclose(pipe);
  return map;
}

// A double-byte code of a shift-sensitive set is in its charmap without the
// shift-out byte before it.
Bytes unframed(const SetCase &set, const Bytes &bytes) {
  if (set.kind == Kind::Shifted && bytes.size() > 1 && bytes[0] == 0x0E) return Bytes(bytes.begin() + 1, bytes.end());
  return bytes;
}

bool charmapDecodes(const SetCase &set, const Bytes &code, std::uint32_t cp) {
  if (set.charmap == nullptr) return false;
  const Charmap &map = charmapOf(set.charmap);
  const auto found = map.toUnicode.find(unframed(set, code));
  return found == map.toUnicode.end() ? cp == kReplacement : found->second == cp;
}

bool charmapEncodes(const SetCase &set, std::uint32_t cp, const Bytes &bytes, const Bytes &substitute) {
  if (set.charmap == nullptr) return false;
  const Charmap &map = charmapOf(set.charmap);
  const auto range = map.fromUnicode.equal_range(cp);
  if (range.first == range.second) return bytes == substitute;
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == unframed(set, bytes)) return true;
  return false;
}

// ---- lxu ------------------------------------------------------------------------------------

struct Decoded {
  std::uint32_t cp;
  std::uint32_t length;
};

Decoded lxuDecode(lxuContext *ctx, const Bytes &code) {
  unsigned char buffer[16] = {};
  std::memcpy(buffer, code.data(), code.size()); // a zero byte follows
  ctx->environment->lastLength = 0;
  const std::uint32_t cp = lxu4GUb1AbstChar(ctx, buffer);
  return {cp, ctx->environment->lastLength};
}

Bytes lxuEncode(lxuContext *ctx, std::uint32_t cp) {
  unsigned char buffer[24];
  const std::uint32_t n = lxu4PUb1AbstChar(ctx, buffer, cp);
  return Bytes(buffer, buffer + (n < sizeof buffer ? n : sizeof buffer));
}

// The codes of a set to try, in order; f(code, the bytes lxu reads).
template <class F>
void forEachCode(const SetCase &set, F f) {
  Bytes code;
  for (unsigned b = 0; b < 256; ++b) {
    if (set.kind == Kind::Shifted && (b == 0x0E || b == 0x0F)) continue;
    f(Bytes{static_cast<unsigned char>(b)}, Bytes{static_cast<unsigned char>(b)});
  }
  switch (set.kind) {
  case Kind::SingleByte:
  case Kind::Utf: break;
  case Kind::DoubleByte:
  case Kind::EucJp:
  case Kind::Gb18030:
    for (unsigned lead = 0x80; lead < 0x100; ++lead)
      for (unsigned trail = 1; trail < 0x100; ++trail) {
        const Bytes c{static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
        f(c, c);
      }
    if (set.kind == Kind::EucJp)
      for (unsigned b1 = 0xA1; b1 < 0xFF; ++b1)
        for (unsigned b2 = 0xA1; b2 < 0xFF; ++b2) {
          const Bytes c{0x8F, static_cast<unsigned char>(b1), static_cast<unsigned char>(b2)};
          f(c, c);
        }
    if (set.kind == Kind::Gb18030)
      for (unsigned b1 = 0x81; b1 < 0xFF; ++b1)
        for (unsigned b2 = 0x30; b2 < 0x3A; ++b2)
          for (unsigned b3 = 0x81; b3 < 0xFF; ++b3)
            for (unsigned b4 = 0x30; b4 < 0x3A; ++b4) {
              const Bytes c{static_cast<unsigned char>(b1), static_cast<unsigned char>(b2),
                            static_cast<unsigned char>(b3), static_cast<unsigned char>(b4)};
              f(c, c);
            }
    break;
  case Kind::Shifted:
    for (unsigned b1 = 0x40; b1 < 0x100; ++b1)
      for (unsigned b2 = 0x40; b2 < 0x100; ++b2) {
        const unsigned char x = static_cast<unsigned char>(b1), y = static_cast<unsigned char>(b2);
        f(Bytes{0x0E, x, y, 0x0F}, Bytes{0x0E, x, y});
      }
    break;
  }
}

bool hasSupplementary(const SetCase &set) { return set.kind == Kind::Utf || set.kind == Kind::Gb18030; }

class CharsetReference : public ::testing::TestWithParam<SetCase> {};

std::string setName(const ::testing::TestParamInfo<SetCase> &info) {
  std::string s;
  for (const char *p = info.param.name; *p; ++p) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return s;
}

TEST_P(CharsetReference, DecodesEveryCodeAsIconvDoes) {
  const SetCase &set = GetParam();
  const Context ctx(set.name);
  ASSERT_NE(static_cast<lxuContext *>(ctx), nullptr) << "no context for AMERICAN_AMERICA." << set.name << ": " << nlsLastError();
  Iconv toUtf32("UTF-32LE", set.iconv);
  ASSERT_TRUE(toUtf32.ok()) << set.iconv;
  std::uint32_t checked = 0, refused = 0, failures = 0;
  std::vector<std::string> disagreements;
  const auto check = [&](const Bytes &code, const Bytes &read) {
    std::uint32_t want = 0;
    const bool maps = iconvDecode(toUtf32, code, want);
    if (!maps) {
      // Not one character, or refused: only a refused code is checked, and a
      // code of more than one byte only when its first byte is no character.
      Bytes out;
      if (toUtf32.convert(code.data(), code.size(), out)) return;
      std::uint32_t first = 0;
      if (read.size() > 1 && iconvDecode(toUtf32, Bytes{read[0]}, first)) return;
      want = kReplacement;
      ++refused;
    } else {
      ++checked;
    }
    const Decoded got = lxuDecode(ctx, read);
    // lastLength stays as it was in UTF-16 most significant byte first.
    const std::size_t wantLength = set.kind == Kind::Utf && std::strcmp(set.name, "UTF-16") == 0 ? 0 : read.size();
    const bool lengthOk = !maps || got.length == wantLength;
    if (got.cp == want && lengthOk) return;
    if (lengthOk && charmapDecodes(set, read, got.cp)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s:U+%04X(iconv %s%04X)", hex(read).c_str(), got.cp, maps ? "U+" : "none ",
                    maps ? want : 0);
      disagreements.push_back(buf);
      return;
    }
    if (++failures <= 20)
      ADD_FAILURE() << set.name << " " << hex(read) << ": U+" << std::hex << got.cp << " length " << std::dec
                    << got.length << ", iconv " << (maps ? "U+" : "refuses, want U+") << std::hex << want
                    << " length " << std::dec << read.size();
  };
  if (set.kind == Kind::Utf) {
    // The codes are the encodings iconv makes of the scalar values.
    Iconv fromUtf32(set.iconv, "UTF-32LE");
    ASSERT_TRUE(fromUtf32.ok());
    for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      Bytes code;
      ASSERT_TRUE(iconvEncode(fromUtf32, cp, code)) << std::hex << cp;
      check(code, code);
    }
  } else {
    forEachCode(set, check);
  }
  EXPECT_EQ(failures, 0u) << set.name;
  std::printf("%s: %u codes iconv maps decoded, %u codes it refuses read as U+FFFD, %zu where iconv's module and "
              "the charmap disagree",
              set.name, checked, refused, disagreements.size());
  for (std::size_t i = 0; i < disagreements.size() && i < 12; ++i) std::printf(" %s", disagreements[i].c_str());
  std::printf("%s\n", disagreements.size() > 12 ? " ..." : "");
}

TEST_P(CharsetReference, EncodesEveryScalarValueAsIconvDoes) {
  const SetCase &set = GetParam();
  const Context ctx(set.name);
  ASSERT_NE(static_cast<lxuContext *>(ctx), nullptr) << "no context for AMERICAN_AMERICA." << set.name << ": " << nlsLastError();
  Iconv fromUtf32(set.iconv, "UTF-32LE");
  ASSERT_TRUE(fromUtf32.ok()) << set.iconv;
  const Bytes substitute = lxuEncode(ctx, 0x110000);
  ASSERT_FALSE(substitute.empty());
  std::uint32_t checked = 0, refused = 0, failures = 0;
  std::vector<std::string> disagreements;
  // Every supplementary value where the set has them, else every 97th.
  const std::uint32_t supplementaryStep = hasSupplementary(set) ? 1 : 97;
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; cp += cp < 0x10000 ? 1 : supplementaryStep) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    Bytes want;
    // The C library writes nothing for the tag characters (U+E0000..U+E007F): a
    // set that has none writes its substitute.
    const bool maps = iconvEncode(fromUtf32, cp, want) && !want.empty();
    if (maps && set.kind == Kind::Shifted && want.size() > 1 && want.front() == 0x0E && want.back() == 0x0F)
      want.pop_back(); // lxu writes no shift-in after a double-byte character
    if (!maps) want = substitute;
    ++(maps ? checked : refused);
    const Bytes got = lxuEncode(ctx, cp);
    if (got == want) continue;
    if (charmapEncodes(set, cp, got, substitute)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "U+%04X:%s(iconv %s)", cp, hex(got).c_str(), maps ? hex(want).c_str() : "none");
      disagreements.push_back(buf);
      continue;
    }
    if (++failures <= 20)
      ADD_FAILURE() << set.name << " U+" << std::hex << cp << ": " << hex(got) << ", iconv "
                    << (maps ? hex(want) : "refuses, want the substitute " + hex(want));
  }
  EXPECT_EQ(failures, 0u) << set.name;
  std::printf("%s: %u scalar values iconv maps encoded, %u it refuses written as the substitute %s, %zu where "
              "iconv's module and the charmap disagree",
              set.name, checked, refused, hex(substitute).c_str(), disagreements.size());
  for (std::size_t i = 0; i < disagreements.size() && i < 12; ++i) std::printf(" %s", disagreements[i].c_str());
  std::printf("%s\n", disagreements.size() > 12 ? " ..." : "");
}

INSTANTIATE_TEST_SUITE_P(Sets, CharsetReference, ::testing::ValuesIn(kSets), setName);

// ---- ICU as the reference where the C library has none, or differs ----------------------

struct Icu {
  explicit Icu(const char *name) {
    UErrorCode status = U_ZERO_ERROR;
    cnv = ucnv_open(name, &status);
    if (U_FAILURE(status)) cnv = nullptr;
    if (cnv == nullptr) return;
    ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  }
  ~Icu() {
    if (cnv != nullptr) ucnv_close(cnv);
  }
  Icu(const Icu &) = delete;
  Icu &operator=(const Icu &) = delete;
  UConverter *cnv = nullptr;
};

// The UTF-8 form that writes a supplementary character as two three-byte
// surrogate sequences, on all 1,112,064 scalar values: lxu writes ICU's bytes
// and reads them back with lastLength their length.
TEST(CharsetReferenceIcu, Cesu8EveryScalarValue) {
  const Context ctx("CESU-8");
  ASSERT_NE(static_cast<lxuContext *>(ctx), nullptr) << "no context for AMERICAN_AMERICA.CESU-8: " << nlsLastError();
  Icu icu("CESU-8");
  ASSERT_NE(icu.cnv, nullptr);
  std::uint32_t failures = 0;
  for (std::uint32_t cp = 0; cp <= 0x10FFFF && failures < 20; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    UChar units[2];
    int32_t n = 0;
    U16_APPEND_UNSAFE(units, n, cp);
    char out[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t len = ucnv_fromUChars(icu.cnv, out, sizeof out, units, n, &status);
    ASSERT_TRUE(U_SUCCESS(status)) << std::hex << cp;
    const Bytes want(out, out + len);
    const Bytes got = lxuEncode(ctx, cp);
    if (got != want) {
      ++failures;
      ADD_FAILURE() << "U+" << std::hex << cp << ": " << hex(got) << ", ICU " << hex(want);
      continue;
    }
    const Decoded d = lxuDecode(ctx, want);
    if (d.cp != cp || d.length != want.size()) {
      ++failures;
      ADD_FAILURE() << hex(want) << ": U+" << std::hex << d.cp << " length " << std::dec << d.length;
    }
  }
}

// The codes where ICU 72's GB18030 converter and the C library's differ, as
// "code:U+lxu/ICU U+icu": ten vertical forms and fourteen ideographs that the
// 2022 edition moved out of the private-use area.
const char *const kGb18030IcuDifferences =
    "A6D9:U+FE10/ICU U+E78D A6DA:U+FE12/ICU U+E78E "
    "A6DB:U+FE11/ICU U+E78F A6DC:U+FE13/ICU U+E790 "
    "A6DD:U+FE14/ICU U+E791 A6DE:U+FE15/ICU U+E792 "
    "A6DF:U+FE16/ICU U+E793 A6EC:U+FE17/ICU U+E794 "
    "A6ED:U+FE18/ICU U+E795 A6F3:U+FE19/ICU U+E796 "
    "FE51:U+20087/ICU U+E816 FE52:U+20089/ICU U+E817 "
    "FE53:U+200CC/ICU U+E818 FE59:U+9FB4/ICU U+E81E "
    "FE61:U+9FB5/ICU U+E826 FE66:U+9FB6/ICU U+E82B "
    "FE67:U+9FB7/ICU U+E82C FE6C:U+215D7/ICU U+E831 "
    "FE6D:U+9FB8/ICU U+E832 FE76:U+2298F/ICU U+E83B "
    "FE7E:U+9FB9/ICU U+E843 FE90:U+9FBA/ICU U+E854 "
    "FE91:U+241FE/ICU U+E855 FEA0:U+9FBB/ICU U+E864 ";

// GB18030: lxu follows the C library's mapping; these are the codes where ICU
// 72 maps otherwise (ICU keeps the older private-use assignments of the
// standard's 2005 edition where the C library follows its 2022 edition).
TEST(CharsetReferenceIcu, Gb18030DiffersFromIcuOnlyWhereKnown) {
  const Context ctx("GB18030");
  ASSERT_NE(static_cast<lxuContext *>(ctx), nullptr) << "no context for AMERICAN_AMERICA.GB18030: " << nlsLastError();
  Icu icu("gb18030");
  ASSERT_NE(icu.cnv, nullptr);
  const SetCase &set = kSets[16];
  ASSERT_STREQ(set.name, "GB18030");
  std::vector<std::string> differences;
  forEachCode(set, [&](const Bytes &code, const Bytes &read) {
    const Decoded got = lxuDecode(ctx, read);
    if (got.cp == kReplacement || got.length != read.size()) return;
    UChar units[4];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(icu.cnv);
    const int32_t n = ucnv_toUChars(icu.cnv, units, 4, reinterpret_cast<const char *>(code.data()),
                                    static_cast<int32_t>(code.size()), &status);
    std::uint32_t icuCp = 0xFFFFFFFF;
    if (U_SUCCESS(status) && n > 0) {
      int32_t i = 0;
      U16_NEXT_UNSAFE(units, i, icuCp);
      if (i != n) icuCp = 0xFFFFFFFF;
    }
    if (icuCp != got.cp) {
      char buf[48];
      std::snprintf(buf, sizeof buf, "%s:U+%04X/ICU U+%04X", hex(code).c_str(), got.cp, icuCp);
      differences.push_back(buf);
    }
  });
  std::string list;
  for (const std::string &d : differences) list += d + " ";
  std::printf("GB18030: %zu codes where ICU 72 differs: %s\n", differences.size(), list.c_str());
  EXPECT_EQ(list, kGb18030IcuDifferences);
}

} // namespace
