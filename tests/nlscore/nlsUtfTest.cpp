// tests/nlscore/nlsUtfTest.cpp: the NLS core's converters of the Unicode
// encodings (nlsDecodeUtf8 ... nlsEncodeUtf32) and their lengths through
// nlsCharacterLength, on the sets' own objects.
//
// Oracles: ICU 72's "UTF-8", "CESU-8", "UTF-16LE" and "UTF-32BE" converters for
// every scalar value in both directions, and ICU's decoding of every ill-formed
// UTF-8 and CESU-8 input of one to three bytes (ICU writes one U+FFFD per maximal
// ill-formed subpart, so its output also fixes every length) and a sample of
// four-byte ones. UTF-EBCDIC, which ICU has no converter of, is checked against
// the byte mapping built as UTR #16 constructs it (from the C library's IBM1047
// table), the report's examples, and, for ill-formed input, the definition of a
// maximal subpart: the longest prefix of some character's encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iconv.h>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <unicode/ucnv.h>

#include "nlsFixture.h"

namespace nlstest {
namespace {

using Bytes = std::vector<unsigned char>;
using Units = std::u16string;

constexpr std::uint32_t kReplacement = 0xFFFD;
constexpr std::uint32_t kUnlimited = 0xFFFFFFFF;

using Decoder = std::uint32_t (*)(const unsigned char *, const unsigned char *, std::uint32_t);
using Encoder = std::uint32_t (*)(const unsigned char *, unsigned char *, std::uint32_t, std::uint32_t, nlsEnv *);

// A packed pair or a unit, for a scalar value.
std::uint32_t packed(std::uint32_t c) {
  if (c <= 0xFFFF) return c;
  const std::uint32_t v = c - 0x10000;
  return (0xD800 | v >> 10) << 16 | (0xDC00 | (v & 0x3FF));
}

void appendUtf16(Units &out, std::uint32_t c) {
  if (c <= 0xFFFF) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    out.push_back(static_cast<char16_t>(0xD800 | (c - 0x10000) >> 10));
    out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
  }
}

// Every scalar value, in order, as UTF-16.
const Units &everyScalar() {
  static const Units all = [] {
    Units u;
    for (std::uint32_t c = 0; c <= 0x10FFFF; ++c)
      if (c < 0xD800 || c > 0xDFFF) appendUtf16(u, c);
    return u;
  }();
  return all;
}

class Icu {
public:
  explicit Icu(const char *name) {
    UErrorCode status = U_ZERO_ERROR;
    cnv_ = ucnv_open(name, &status);
    EXPECT_TRUE(U_SUCCESS(status)) << name;
  }
  ~Icu() { ucnv_close(cnv_); }
  Icu(const Icu &) = delete;
  Icu &operator=(const Icu &) = delete;

  Units toUnicode(const Bytes &bytes) {
    Units out(bytes.size() * 2 + 16, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(cnv_);
    const int32_t n = ucnv_toUChars(cnv_, out.data(), static_cast<int32_t>(out.size()),
                                    reinterpret_cast<const char *>(bytes.data()), static_cast<int32_t>(bytes.size()),
                                    &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  Bytes fromUnicode(const Units &units) {
    Bytes out(units.size() * 4 + 16);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(cnv_);
    const int32_t n = ucnv_fromUChars(cnv_, reinterpret_cast<char *>(out.data()), static_cast<int32_t>(out.size()),
                                      units.data(), static_cast<int32_t>(units.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    out.resize(static_cast<std::size_t>(n));
    return out;
  }

private:
  UConverter *cnv_ = nullptr;
};

class NlsUtf : public ::testing::Test {
protected:
  const unsigned char *load(std::uint32_t id) {
    const std::uint32_t index = charsetIndex(id);
    if (index == 0 || nlsLoadObject(index, NLS_KIND_CHARSET, env_.get()) == 0) {
      ADD_FAILURE() << "character set " << id << ": " << nlsLastError();
      return nullptr;
    }
    return env_.object(index);
  }

  // Reads bytes as the core does, character by character (lengths from
  // nlsCharacterLength over what is left, values from the decoder), into UTF-16.
  Units decodeAll(const unsigned char *set, Decoder decode, const Bytes &bytes) {
    Units out;
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto left = static_cast<std::uint32_t>(bytes.size() - i);
      const std::uint32_t n = nlsCharacterLength(set, bytes.data() + i, left);
      if (n == 0 || n > left) {
        ADD_FAILURE() << "length " << n << " at " << i;
        break;
      }
      const std::uint32_t v = decode(set, bytes.data() + i, n);
      if (v > 0xFFFF) out.push_back(static_cast<char16_t>(v >> 16));
      out.push_back(static_cast<char16_t>(v));
      i += n;
    }
    return out;
  }

  // Encodes every scalar value with the encoder, one after another.
  Bytes encodeAll(const unsigned char *set, Encoder encode) {
    Bytes out;
    unsigned char buffer[20];
    for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const std::uint32_t n = encode(set, buffer, packed(c), 0, env_.get()) & 0xFFFF;
      out.insert(out.end(), buffer, buffer + n);
    }
    return out;
  }

  Environment env_;
};

// ---- Every scalar value against ICU ----------------------------------------------------

struct UtfSet {
  std::uint32_t id;
  const char *icu;
  Decoder decode;
  Encoder encode;
};

TEST_F(NlsUtf, EveryScalarValueAgainstIcu) {
  const UtfSet sets[] = {
      {873, "UTF-8", nlsDecodeUtf8Full, nlsEncodeUtf8Full},
      {871, "CESU-8", nlsDecodeUtf8, nlsEncodeUtf8},
      {NLS_CHARSET_UTF16LE, "UTF-16LE", nlsDecodeUtf16Le, nlsEncodeUtf16Le},
      {NLS_CHARSET_UTF16, "UTF-16BE", nlsDecodeUtf16Be, nlsEncodeUtf16Be},
      {1018, "UTF-32BE", nlsDecodeUtf32, nlsEncodeUtf32},
  };
  for (const UtfSet &s : sets) {
    SCOPED_TRACE(s.icu);
    const unsigned char *set = load(s.id);
    ASSERT_NE(set, nullptr);
    Icu icu(s.icu);
    const Bytes expected = icu.fromUnicode(everyScalar());
    const Bytes encoded = encodeAll(set, s.encode);
    ASSERT_EQ(encoded.size(), expected.size());
    EXPECT_TRUE(encoded == expected) << "the encodings differ at byte "
                                     << (std::mismatch(encoded.begin(), encoded.end(), expected.begin()).first -
                                         encoded.begin());
    const Units decoded = decodeAll(set, s.decode, expected);
    ASSERT_EQ(decoded.size(), everyScalar().size());
    EXPECT_TRUE(decoded == everyScalar());
    // And unlimited reading gives the same lengths: each character is its own encoding's length.
    unsigned char buffer[20];
    for (std::uint32_t c : {0x41u, 0x7FFu, 0x800u, 0xFFFDu, 0x10000u, 0x10FFFFu}) {
      const std::uint32_t n = s.encode(set, buffer, packed(c), 0, nullptr) & 0xFFFF;
      EXPECT_EQ(nlsCharacterLength(set, buffer, kUnlimited), n) << std::hex << c;
    }
  }
}

// ---- Ill-formed UTF-8 and CESU-8 against ICU -----------------------------------------

// Every sequence of one, two and three bytes (the three-byte ones with a first
// byte E0..F4; any other first byte is a character or a subpart of at most two
// bytes, which the two-byte sequences already show), each followed by 'A', which no
// character continues with: ICU's one U+FFFD per maximal subpart and the core's
// lengths must read them alike.
TEST_F(NlsUtf, EveryShortSequenceReadsAsIcuReadsIt) {
  const UtfSet sets[] = {
      {873, "UTF-8", nlsDecodeUtf8Full, nlsEncodeUtf8Full},
      {871, "CESU-8", nlsDecodeUtf8, nlsEncodeUtf8},
  };
  for (const UtfSet &s : sets) {
    SCOPED_TRACE(s.icu);
    const unsigned char *set = load(s.id);
    ASSERT_NE(set, nullptr);
    Icu icu(s.icu);
    Bytes input;
    for (unsigned a = 0; a < 256; ++a) input.insert(input.end(), {static_cast<unsigned char>(a), 'A'});
    for (unsigned a = 0; a < 256; ++a)
      for (unsigned b = 0; b < 256; ++b)
        input.insert(input.end(), {static_cast<unsigned char>(a), static_cast<unsigned char>(b), 'A'});
    ASSERT_TRUE(decodeAll(set, s.decode, input) == icu.toUnicode(input));
    for (unsigned a = 0xE0; a <= 0xF4; ++a) {
      input.clear();
      for (unsigned b = 0; b < 256; ++b)
        for (unsigned c = 0; c < 256; ++c)
          input.insert(input.end(), {static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                     static_cast<unsigned char>(c), 'A'});
      ASSERT_TRUE(decodeAll(set, s.decode, input) == icu.toUnicode(input)) << "first byte " << std::hex << a;
    }
    // Four-byte sequences: a random sample, each byte drawn mostly from the
    // ranges that keep the sequence going.
    std::mt19937 random(871);
    const unsigned char pool[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0,
                                  0xED, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    input.clear();
    for (int k = 0; k < 200000; ++k) {
      input.push_back(static_cast<unsigned char>(0xF0 + random() % 6));
      for (int j = 0; j < 3; ++j)
        input.push_back(random() % 4 == 0 ? pool[random() % sizeof pool] : static_cast<unsigned char>(0x80 + random() % 64));
      input.push_back('A');
    }
    ASSERT_TRUE(decodeAll(set, s.decode, input) == icu.toUnicode(input));
  }
}

// The cases the lengths exist for, in a table: bytes, what nlsCharacterLength
// gives over them (unlimited: each ends in a byte that stops the character) and
// the value the decoder gives for that length.
TEST_F(NlsUtf, MaximalSubpartsAndTheirValues) {
  struct Case {
    std::uint32_t id;
    Bytes bytes;
    std::uint32_t length;
    std::uint32_t value;
  };
  const Case cases[] = {
      {873, {0xE3, 0x81, 0x00}, 2, kReplacement}, // the terminator is no trail byte
      {873, {0xE3, 0x00}, 1, kReplacement},
      {873, {0xED, 0xA0, 0x80, 0x00}, 1, kReplacement}, // a surrogate
      {873, {0xC0, 0x80, 0x00}, 1, kReplacement},       // an overlong
      {873, {0xE0, 0x9F, 0xBF, 0x00}, 1, kReplacement},
      {873, {0xF4, 0x90, 0x80, 0x80, 0x00}, 1, kReplacement}, // above U+10FFFF
      {873, {0xF0, 0x9F, 0x98, 0x00}, 3, kReplacement},
      {873, {0xF0, 0x9F, 0x98, 0x80, 0x00}, 4, 0xD83DDE00},
      {873, {0x80, 0x80}, 1, kReplacement},
      {871, {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80, 0x00}, 6, 0xD83DDE00},
      {871, {0xED, 0xA0, 0xBD, 0x41}, 3, 0xD83D}, // a lone surrogate reads as its unit, as ICU reads it
      {871, {0xED, 0xA0, 0xBD, 0xED, 0x41}, 3, 0xD83D},
      {871, {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x00}, 3, 0xD83D},
      {871, {0xF0, 0x9F, 0x98, 0x80, 0x00}, 4, kReplacement}, // no four-byte forms
      {871, {0xF0, 0x9F, 0x00}, 2, kReplacement},
      {1018, {0x00, 0x11, 0x00, 0x41}, 4, kReplacement}, // above U+10FFFF
      {1018, {0x00, 0x00, 0xD8, 0x00}, 4, kReplacement},
      {1018, {0x00, 0x01, 0xF6, 0x00}, 4, 0xD83DDE00},
      {NLS_CHARSET_UTF16LE, {0x3D, 0xD8, 0x00, 0xDE}, 4, 0xD83DDE00},
      {NLS_CHARSET_UTF16LE, {0x3D, 0xD8, 0x41, 0x00}, 2, 0xD83D}, // lone surrogates pass through
      {NLS_CHARSET_UTF16LE, {0x00, 0xDE, 0x3D, 0xD8}, 2, 0xDE00},
      {NLS_CHARSET_UTF16LE, {0x41, 0x00}, 2, 0x41},
  };
  for (const Case &c : cases) {
    const unsigned char *set = load(c.id);
    ASSERT_NE(set, nullptr);
    SCOPED_TRACE(testing::PrintToString(c.bytes) + " in " + std::to_string(c.id));
    const Bytes text(c.bytes);
    EXPECT_EQ(nlsCharacterLength(set, text.data(), kUnlimited), c.length);
    const Decoder decode = c.id == 873 ? nlsDecodeUtf8Full
                           : c.id == 871 ? nlsDecodeUtf8
                           : c.id == 1018 ? nlsDecodeUtf32
                                          : nlsDecodeUtf16Le;
    EXPECT_EQ(decode(set, text.data(), c.length), c.value);
  }
  // Cut short by the length available: never more than available, and a cut
  // unit-oriented character reads as U+FFFD.
  const unsigned char *utf32 = load(1018);
  const unsigned char *utf16le = load(NLS_CHARSET_UTF16LE);
  const Bytes pair = {0x3D, 0xD8, 0x00, 0xDE};
  EXPECT_EQ(nlsCharacterLength(utf16le, pair.data(), 3), 2u);
  EXPECT_EQ(nlsCharacterLength(utf16le, pair.data(), 1), 1u);
  EXPECT_EQ(nlsDecodeUtf16Le(utf16le, pair.data(), 1), kReplacement);
  EXPECT_EQ(nlsCharacterLength(utf32, pair.data(), 3), 3u);
  EXPECT_EQ(nlsDecodeUtf32(utf32, pair.data(), 3), kReplacement);
}

// What no set but the UTF-16 ones represents: a lone surrogate, and a value above
// 0xFFFF that is not a packed pair. Each set writes its U+FFFD.
TEST_F(NlsUtf, UnrepresentableValuesWriteUPlusFffd) {
  struct Writer {
    std::uint32_t id;
    Encoder encode;
    Bytes substitute;
    bool keepsSurrogates;
  };
  const Writer writers[] = {
      {873, nlsEncodeUtf8Full, {0xEF, 0xBF, 0xBD}, false},
      {871, nlsEncodeUtf8, {0xEF, 0xBF, 0xBD}, false},
      {872, nlsEncodeUtfEbcdic, {0xDD, 0x73, 0x73, 0x71}, false},
      {NLS_CHARSET_UTF16LE, nlsEncodeUtf16Le, {0xFD, 0xFF}, true},
      {NLS_CHARSET_UTF16, nlsEncodeUtf16Be, {0xFF, 0xFD}, true},
      {1018, nlsEncodeUtf32, {0x00, 0x00, 0xFF, 0xFD}, false},
  };
  for (const Writer &w : writers) {
    SCOPED_TRACE(w.id);
    const unsigned char *set = load(w.id);
    ASSERT_NE(set, nullptr);
    for (std::uint32_t value : {0xD800u, 0xDFFFu, 0x10000u, 0xDC00D800u, 0xFFFFFFFFu, 0x110000u}) {
      unsigned char out[20];
      const std::uint32_t n = w.encode(set, out, value, 0, nullptr) & 0xFFFF;
      if (w.keepsSurrogates && value <= 0xFFFF) {
        ASSERT_EQ(n, 2u) << std::hex << value; // the lone surrogate itself
        continue;
      }
      EXPECT_EQ(Bytes(out, out + n), w.substitute) << std::hex << value;
    }
  }
}

// ---- UTF-EBCDIC ---------------------------------------------------------------------

// UTR #16's byte mapping as the report constructs it: I8 bytes 00..9F go where
// EBCDIC code page 1047 has the characters U+0000..U+009F (with LF at 15 and NL at
// 25, the report's placement), and I8 A0..FF take the 96 bytes left over, in
// ascending order. The 1047 positions come from the C library's IBM1047 module.
std::vector<unsigned char> utrByteMapping() {
  std::vector<unsigned char> map(256);
  iconv_t cd = iconv_open("IBM1047", "UTF-32LE");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::vector<bool> used(256, false);
  for (std::uint32_t c = 0; c < 0xA0; ++c) {
    std::uint32_t in = c;
    unsigned char out = 0;
    char *inp = reinterpret_cast<char *>(&in);
    char *outp = reinterpret_cast<char *>(&out);
    std::size_t inLeft = 4, outLeft = 1;
    EXPECT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<std::size_t>(-1)) << c;
    map[c] = out;
  }
  iconv_close(cd);
  std::swap(map[0x0A], map[0x85]); // LF and NL
  for (std::uint32_t c = 0; c < 0xA0; ++c) used[map[c]] = true;
  std::uint32_t next = 0;
  for (std::uint32_t i8 = 0xA0; i8 < 0x100; ++i8) {
    while (used[next]) ++next;
    map[i8] = static_cast<unsigned char>(next++);
  }
  return map;
}

// The UTF-EBCDIC bytes of c from the I8 form and the mapping.
Bytes utfEbcdic(const std::vector<unsigned char> &map, std::uint32_t c) {
  Bytes i8;
  if (c < 0xA0) {
    i8 = {static_cast<unsigned char>(c)};
  } else {
    const int n = c < 0x400 ? 2 : c < 0x4000 ? 3 : c < 0x40000 ? 4 : 5;
    i8.resize(n);
    for (int k = n - 1; k > 0; --k, c >>= 5) i8[k] = static_cast<unsigned char>(0xA0 | (c & 0x1F));
    i8[0] = static_cast<unsigned char>(((0xFF00u >> n) & 0xFF) | c);
  }
  for (unsigned char &b : i8) b = map[b];
  return i8;
}

TEST_F(NlsUtf, UtfEbcdicIsTheReportsTransformAndMapping) {
  const unsigned char *set = load(872);
  ASSERT_NE(set, nullptr);
  const std::vector<unsigned char> map = utrByteMapping();
  // The report's examples and the boundaries of each length.
  struct Example {
    std::uint32_t c;
    Bytes bytes;
  };
  const Example examples[] = {
      {0x41, {0xC1}},           {0x0A, {0x15}},         {0x85, {0x25}},
      {0x9F, {0xFF}},           {0xA0, {0x80, 0x41}},   {0x3FF, {0xB6, 0x73}},
      {0x400, {0xB8, 0x41, 0x41}}, {0xFFFD, {0xDD, 0x73, 0x73, 0x71}}, {0x3FFFF, {0xEC, 0x73, 0x73, 0x73}},
      {0x40000, {0xED, 0x49, 0x41, 0x41, 0x41}}, {0x10FFFF, {0xEE, 0x42, 0x73, 0x73, 0x73}},
  };
  for (const Example &e : examples) {
    unsigned char out[20];
    const std::uint32_t n = nlsEncodeUtfEbcdic(set, out, packed(e.c), 0, nullptr) & 0xFFFF;
    EXPECT_EQ(Bytes(out, out + n), e.bytes) << std::hex << e.c;
    EXPECT_EQ(utfEbcdic(map, e.c), e.bytes) << std::hex << e.c;
  }
  // Every scalar value: the bytes the construction gives, their length, the value back.
  std::unordered_set<std::uint64_t> prefixes; // every prefix of every encoding, with its length
  for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const Bytes want = utfEbcdic(map, c);
    unsigned char out[20];
    const std::uint32_t n = nlsEncodeUtfEbcdic(set, out, packed(c), 0, nullptr) & 0xFFFF;
    ASSERT_EQ(Bytes(out, out + n), want) << std::hex << c;
    ASSERT_EQ(nlsCharacterLength(set, out, kUnlimited), n) << std::hex << c;
    ASSERT_EQ(nlsDecodeUtfEbcdic(set, out, n), packed(c)) << std::hex << c;
    std::uint64_t key = 0;
    for (std::uint32_t k = 0; k + 1 < n && k < 3; ++k) {
      key = key << 8 | out[k];
      prefixes.insert(key | static_cast<std::uint64_t>(k + 1) << 56);
    }
  }
  // Every one- and two-byte input, and every three-byte one whose first byte
  // begins a longer character: a character when its bytes are one, else U+FFFD
  // over the longest prefix of some character's bytes (at least one byte).
  const auto isPrefix = [&](const unsigned char *b, std::uint32_t n) {
    std::uint64_t key = 0;
    for (std::uint32_t k = 0; k < n; ++k) key = key << 8 | b[k];
    return prefixes.count(key | static_cast<std::uint64_t>(n) << 56) != 0;
  };
  const auto check = [&](const unsigned char *b, std::uint32_t available) {
    const std::uint32_t n = nlsCharacterLength(set, b, available);
    const std::uint32_t v = nlsDecodeUtfEbcdic(set, b, n);
    if (v != kReplacement || (n == 4 && Bytes(b, b + 4) == Bytes{0xDD, 0x73, 0x73, 0x71})) {
      unsigned char out[20];
      const std::uint32_t back = nlsEncodeUtfEbcdic(set, out, v, 0, nullptr) & 0xFFFF;
      return back == n && std::equal(out, out + n, b);
    }
    // The subpart: the longest start of the bytes that begins some character.
    std::uint32_t longest = 1;
    for (std::uint32_t k = 1; k <= std::min<std::uint32_t>(available, 3); ++k)
      if (isPrefix(b, k)) longest = k;
    return n == longest;
  };
  for (unsigned a = 0; a < 256; ++a) {
    const unsigned char one[1] = {static_cast<unsigned char>(a)};
    ASSERT_TRUE(check(one, 1)) << std::hex << a;
    for (unsigned b = 0; b < 256; ++b) {
      const unsigned char two[2] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b)};
      ASSERT_TRUE(check(two, 2)) << std::hex << a << " " << b;
    }
  }
  for (unsigned a = 0; a < 256; ++a) {
    const unsigned char i8Lead = static_cast<unsigned char>(std::find(map.begin(), map.end(), a) - map.begin());
    if (i8Lead < 0xE0) continue;
    for (unsigned b = 0; b < 256; ++b)
      for (unsigned c = 0; c < 256; ++c) {
        const unsigned char three[3] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                        static_cast<unsigned char>(c)};
        ASSERT_TRUE(check(three, 3)) << std::hex << a << " " << b << " " << c;
      }
  }
}

} // namespace
} // namespace nlstest
