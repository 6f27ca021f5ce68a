// tests/ident/xmlNameTest.cpp: lxuXmlIdConv. A table of the escape forms, the
// marker, the number failures and the buffer edges; then a reference model of
// encoding written from the rules over ICU's categories, as a list of pieces (a
// kept character or an escape, with the source position it starts at), which
// says what every buffer size must receive. Every code point as the first and as
// a later character, and seeded random names from all planes with lone
// surrogates, are checked against it in both directions and at every buffer size;
// libxml2 must accept every encoded name as an element name.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unicode/uchar.h>

#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

constexpr std::uint32_t kEncode = LXU_XML_ENCODE;
constexpr std::uint32_t kFull = LXU_XML_ENCODE | LXU_XML_FULL;
constexpr std::uint32_t kDecode = LXU_XML_DECODE;
constexpr lxuCodeUnit kGuard = 0xBEEF;
constexpr std::uint32_t kGuardUnits = 4;
constexpr std::uint32_t kLarge = 4096;

// One call: what it returned, the units it wrote (up to the result), the two
// environment fields, and whether anything past dstLen (or, measuring, anything
// at all) was written.
struct Call {
  std::uint32_t result;
  std::u16string out;
  std::uint32_t error;
  std::uint32_t consumed;
  bool guardsIntact;
};

class XmlName : public ContextTest {
protected:
  // The source lives in an exactly sized block, so a read past srcLen units (or
  // past its zero unit) is an AddressSanitizer report.
  static Call convert(const std::u16string &src, std::uint32_t srcLen, std::uint32_t dstLen, std::uint32_t flags) {
    const std::vector<lxuCodeUnit> source(src.begin(), src.end());
    std::vector<lxuCodeUnit> dst(dstLen + kGuardUnits, kGuard);
    nlsEnv *env = ctx->environment;
    env->errorCode = 0xDEAD;
    env->consumedUnits = 0xDEAD;
    const std::uint32_t result =
        lxuXmlIdConv(ctx, dst.data(), dstLen, source.empty() ? nullptr : source.data(), srcLen, flags);
    Call call{result, {}, env->errorCode, env->consumedUnits, true};
    const std::uint32_t written = dstLen == 0 ? 0 : std::min(result, dstLen);
    call.out.assign(dst.begin(), dst.begin() + written);
    for (std::size_t i = dstLen; i < dst.size(); ++i)
      if (dst[i] != kGuard) call.guardsIntact = false;
    return call;
  }
  static Call convert(const std::u16string &src, std::uint32_t dstLen, std::uint32_t flags) {
    return convert(src, static_cast<std::uint32_t>(src.size()), dstLen, flags);
  }
};

// ---- The table -----------------------------------------------------------------------

struct Case {
  std::uint32_t flags;
  std::u16string src;
  std::uint32_t dstLen; // 0 measures
  std::u16string out;   // what is written, terminator included
  std::uint32_t error;
  std::uint32_t consumed;
};

std::u16string z(const std::u16string &s) { return s + std::u16string(1, u'\0'); }

TEST_F(XmlName, Table) {
  const std::u16string longName(70000, u'a');
  const std::vector<Case> cases = {
      // Short escapes; a digit cannot begin a name; '_' is escaped before 'x' only.
      {kEncode, u"a b", kLarge, z(u"a_x0020_b"), 0, 3},
      {kEncode, u"1abc", kLarge, z(u"_x0031_abc"), 0, 4},
      {kEncode, u"_xy", kLarge, z(u"_x005F_xy"), 0, 3},
      {kEncode, u"_y", kLarge, z(u"_y"), 0, 2},
      {kEncode, u"a_X", kLarge, z(u"a_X"), 0, 3},
      {kEncode, u"-a.b", kLarge, z(u"_x002D_a.b"), 0, 4},
      {kEncode, u".a-b_", kLarge, z(u"_x002E_a-b_"), 0, 5},
      {kEncode, u"prix \u20AC", kLarge, z(u"prix_x0020__x20AC_"), 0, 6},
      {kEncode, u"\u00E9t\u00E9 \u540D\u524D", kLarge, z(u"\u00E9t\u00E9_x0020_\u540D\u524D"), 0, 6},
      // Colons: kept after the first position unless full, escaped first always.
      {kEncode, u"a:b", kLarge, z(u"a:b"), 0, 3},
      {kFull, u"a:b", kLarge, z(u"a_x003A_b"), 0, 3},
      {kEncode, u":a", kLarge, z(u"_x003A_a"), 0, 2},
      {kFull, u":a", kLarge, z(u"_x003A_a"), 0, 2},
      // The marker: full escaping, "xml" in any case, at least three units.
      {kFull, u"XmlName", kLarge, z(u"_xFFFF_XmlName"), 0, 7},
      {kEncode, u"XmlName", kLarge, z(u"XmlName"), 0, 7},
      {kFull, u"xm", kLarge, z(u"xm"), 0, 2},
      {kFull, u"xML", kLarge, z(u"_xFFFF_xML"), 0, 3},
      {kFull, u"xMLa b", kLarge, z(u"_xFFFF_xMLa_x0020_b"), 0, 6},
      // Long escapes, lone surrogates, and U+FFFF: a leading one is written in
      // lower case, since "_xFFFF_" there would read back as the marker.
      {kEncode, u"\U0001F600", kLarge, z(u"_x0001F600_"), 0, 2},
      {kEncode, u"a\U0001F600b", kLarge, z(u"a_x0001F600_b"), 0, 4},
      {kEncode, u"a\U00010400", kLarge, z(u"a\U00010400"), 0, 3},
      {kEncode, u"a\xD800" u"b", kLarge, z(u"a_xD800_b"), 0, 3},
      {kEncode, u"\xDC00\xD800", kLarge, z(u"_xDC00__xD800_"), 0, 2},
      {kEncode, u"\xFFFF" u"a", kLarge, z(u"_xffff_a"), 0, 2},
      {kFull, u"\xFFFF" u"xml", kLarge, z(u"_xffff_xml"), 0, 4},
      {kEncode, u"a\xFFFF", kLarge, z(u"a_xFFFF_"), 0, 2},
      // Encoding wins when both directions are given.
      {kEncode | kDecode, u"a b", kLarge, z(u"a_x0020_b"), 0, 3},

      // Decoding: both forms, the marker only when exact, malformed escapes.
      {kDecode, u"_x0020_", kLarge, z(u" "), 0, 7},
      {kDecode, u"_x0001F600_", kLarge, z(u"\U0001F600"), 0, 11},
      {kDecode, u"_x00000041_", kLarge, z(u""), LXU_ERR_BAD_NUMBER, 0},
      {kDecode, u"ab_x12345678_", kLarge, z(u"ab"), LXU_ERR_BAD_NUMBER, 2},
      {kDecode, u"a_xGGGG_b", kLarge, z(u"a"), LXU_ERR_BAD_NUMBER, 1},
      {kDecode, u"_xFFFF_abc", kLarge, z(u"abc"), 0, 10},
      {kDecode, u"_xFFFF_", kLarge, z(u""), 0, 7},
      {kDecode, u"a_xFFFF_", kLarge, z(u"a\uFFFF"), 0, 8},
      {kDecode, u"_xFF41_abc", kLarge, z(u"\uFF41abc"), 0, 10},
      {kDecode, u"_xffff_a", kLarge, z(u"\uFFFFa"), 0, 8},
      {kDecode, u"a_xZZ", kLarge, z(u"a"), 0, 1},
      {kDecode, u"a_x0020", kLarge, z(u"a"), 0, 1},
      {kDecode, u"a_x00201234", kLarge, z(u"a"), 0, 1},
      {kDecode, u"_X0020_", kLarge, z(u"_X0020_"), 0, 7},
      {kDecode, u"__x0020_", kLarge, z(u"_ "), 0, 8},
      {kDecode, u"_x005F_xy", kLarge, z(u"_xy"), 0, 9},
      {kDecode, u"_xD800__xDC00_", kLarge, z(u"\U00010000"), 0, 14},
      {kDecode, u"a_x0000_b", kLarge, z(std::u16string(u"a\0b", 3)), 0, 9},
      // Digits as the numeric-string reader takes them: either case, a sign,
      // digits of other scripts.
      {kDecode, u"_x00ff_", kLarge, z(u"\u00FF"), 0, 7},
      {kDecode, u"_x+041_", kLarge, z(u"A"), 0, 7},
      {kDecode, u"_x\u0660\u0660\u0664\u0661_", kLarge, z(u"A"), 0, 7},
      // A zero unit ends the source, also inside an escape.
      {kDecode, std::u16string(u"a_x00\0" u"20_", 9), kLarge, z(u"a"), 0, 1},

      // Measuring: the count with the terminator, nothing written.
      {kEncode, u"a b", 0, u"", 0, 3},
      {kFull, u"xml", 0, u"", 0, 3},
      {kDecode, u"_x0001F600_", 0, u"", 0, 11},
      // Exactly enough: no terminator, no error.
      {kEncode, u"a b", 9, u"a_x0020_b", 0, 3},
      {kDecode, u"a_x0020_", 2, u"a ", 0, 8},
      // One short, and pairs straddling the end of the buffer.
      {kEncode, u"a b", 8, u"a_x0020_", LXU_ERR_BUFFER_TOO_SMALL, 2},
      {kEncode, u"a b", 7, z(u"a"), LXU_ERR_BUFFER_TOO_SMALL, 1},
      {kEncode, u"ab\U00010400", 3, z(u"ab"), LXU_ERR_BUFFER_TOO_SMALL, 2},
      {kEncode, u"ab\U00010400", 4, u"ab\U00010400", 0, 4},
      {kEncode, u"ab c", 2, u"ab", LXU_ERR_BUFFER_TOO_SMALL, 2},
      {kDecode, u"a\U00010400", 2, z(u"a"), LXU_ERR_BUFFER_TOO_SMALL, 1},
      {kDecode, u"a_x00010400_", 2, z(u"a"), LXU_ERR_BUFFER_TOO_SMALL, 1},
      {kDecode, u"a_x0020_", 1, u"a", LXU_ERR_BUFFER_TOO_SMALL, 1},
      // An escape that does not read is reported at any buffer size, so a buffer
      // of the measured size (here "a" and the terminator) gets error 20 too.
      {kDecode, u"a_x00000041_", 2, z(u"a"), LXU_ERR_BAD_NUMBER, 1},
      {kDecode, u"a_xZZZZ_", 1, u"a", LXU_ERR_BAD_NUMBER, 1},
      // The marker and an escaped first character are all or nothing.
      {kFull, u"xmlName", 9, z(u""), LXU_ERR_BUFFER_TOO_SMALL, 3},
      {kFull, u"xmlName", 10, u"_xFFFF_xml", LXU_ERR_BUFFER_TOO_SMALL, 3},
      {kEncode, u"1abc", 6, z(u""), LXU_ERR_BUFFER_TOO_SMALL, 1},
      {kEncode, u"\U0001F600", 10, z(u""), LXU_ERR_BUFFER_TOO_SMALL, 1},
      {kEncode, u"1abc", 7, u"_x0031_", LXU_ERR_BUFFER_TOO_SMALL, 1},

      // An empty source: one zero unit; consumed 1 when a zero unit ended it.
      {kEncode, u"", kLarge, z(u""), 0, 0},
      {kDecode, std::u16string(u"\0a", 2), kLarge, z(u""), 0, 1},
      {0, u"", kLarge, z(u""), 0, 0},
      {kEncode, u"", 0, u"", 0, 0},
      // No direction: nothing written, result 0.
      {0, u"a b", kLarge, u"", LXU_ERR_NO_DIRECTION, 0},
      {LXU_XML_FULL, u"a b", kLarge, u"", LXU_ERR_NO_DIRECTION, 0},
      // The count of consumed units is kept modulo 65536.
      {kEncode, longName, 80000, z(longName), 0, 70000 & 0xFFFF},
  };
  for (const Case &c : cases) {
    const Call call = convert(c.src, c.dstLen, c.flags);
    const std::string what = hexUnits(c.src) + " flags " + hex(c.flags) + " dstLen " + std::to_string(c.dstLen);
    if (c.dstLen == 0) {
      const Call large = convert(c.src, kLarge * 32, c.flags);
      EXPECT_EQ(call.result, large.out.size()) << what;
    } else {
      EXPECT_EQ(call.out, c.out) << what << ": " << hexUnits(call.out);
      EXPECT_EQ(call.result, c.out.size()) << what;
    }
    EXPECT_EQ(call.error, c.error) << what;
    EXPECT_EQ(call.consumed, c.consumed) << what;
    EXPECT_TRUE(call.guardsIntact) << what;
  }
}

// A length of 0xFFFFFFFF reads to the first zero unit and counts it as consumed.
TEST_F(XmlName, LengthToZero) {
  const Call encoded = convert(z(u"a b"), LXU_LENGTH_TO_ZERO, kLarge, kEncode);
  EXPECT_EQ(encoded.out, z(u"a_x0020_b"));
  EXPECT_EQ(encoded.consumed, 4u);
  const Call decoded = convert(z(u"_x0041_"), LXU_LENGTH_TO_ZERO, kLarge, kDecode);
  EXPECT_EQ(decoded.out, z(u"A"));
  EXPECT_EQ(decoded.consumed, 8u);
  const Call cut = convert(z(u"_x004"), LXU_LENGTH_TO_ZERO, kLarge, kDecode);
  EXPECT_EQ(cut.out, z(u""));
  EXPECT_EQ(cut.consumed, 0u);
}

// ---- The reference model ---------------------------------------------------------------

// A compatibility character by ICU's decomposition type: a mapping that is not
// canonical.
bool isCompatibility(std::uint32_t cp) {
  const auto type = u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_DECOMPOSITION_TYPE);
  return type != U_DT_NONE && type != U_DT_CANONICAL;
}
bool refClass(std::uint32_t cp, std::uint32_t classNumber) { return inClass(cp, classNumber, isCompatibility); }

std::u16string escapeOf(std::uint32_t cp, bool lowerCase = false) {
  char digits[16];
  std::snprintf(digits, sizeof digits, lowerCase ? "%0*x" : "%0*X", cp > 0xFFFF ? 8 : 4, cp);
  std::u16string s = u"_x";
  for (const char *d = digits; *d != 0; ++d) s.push_back(static_cast<char16_t>(*d));
  return s + u"_";
}

// One step of a conversion: the source position it starts at and what it writes.
struct Piece {
  std::uint32_t at;
  std::u16string out;
  std::u16string in; // the source units it stands for
};

// A conversion as pieces. A lead piece (the marker with "xml", an escaped first
// character) is written whole or not at all, and then consumedUnits is
// leadConsumed; end is consumedUnits once everything is converted.
struct Model {
  std::vector<Piece> pieces;
  bool lead = false;
  std::uint32_t leadConsumed = 0;
  std::uint32_t end = 0;

  [[nodiscard]] std::u16string output() const {
    std::u16string s;
    for (const Piece &p : pieces) s += p.out;
    return s;
  }
  [[nodiscard]] std::u16string input() const {
    std::u16string s;
    for (const Piece &p : pieces) s += p.in;
    return s;
  }

  // What a buffer of dstLen units (0: measure) must receive.
  [[nodiscard]] Call expected(std::uint32_t dstLen) const {
    Call call{0, {}, 0, end & 0xFFFF, true};
    if (dstLen == 0) {
      call.result = static_cast<std::uint32_t>(output().size()) + 1;
      return call;
    }
    if (lead && !pieces.empty() && pieces[0].out.size() > dstLen) {
      call = {1, std::u16string(1, u'\0'), LXU_ERR_BUFFER_TOO_SMALL, leadConsumed, true};
      return call;
    }
    for (const Piece &p : pieces) {
      if (call.out.size() + p.out.size() > dstLen) {
        call.error = LXU_ERR_BUFFER_TOO_SMALL;
        call.consumed = p.at & 0xFFFF;
        break;
      }
      call.out += p.out;
    }
    if (call.out.size() < dstLen) call.out.push_back(0);
    call.result = static_cast<std::uint32_t>(call.out.size());
    return call;
  }
};

// Encoding by the rules: the marker, the first character, then each character
// kept (the XML name classes after the first position, '-', '.', '_' not before
// 'x', ':' without full escaping) or escaped. srcLen units of src, a zero ending it.
Model encodeModel(const std::u16string &src, std::uint32_t srcLen, bool full) {
  std::uint32_t length = 0;
  while (length < srcLen && length < src.size() && src[length] != 0) ++length;
  Model m;
  m.end = length == srcLen ? srcLen : length + 1;
  auto at = [&](std::uint32_t i) { return i < length ? src[i] : char16_t{0}; };
  auto characterAt = [&](std::uint32_t i, std::uint32_t &units) {
    if (isHigh(at(i)) && isLow(at(i + 1))) {
      units = 2;
      return unpacked((std::uint32_t{at(i)} << 16) | at(i + 1));
    }
    units = 1;
    return std::uint32_t{at(i)};
  };
  std::uint32_t pos = 0;
  auto lower = [](char16_t u) { return static_cast<char16_t>(u >= 'A' && u <= 'Z' ? u + 0x20 : u); };
  if (full && length >= 3 && lower(src[0]) == 'x' && lower(src[1]) == 'm' && lower(src[2]) == 'l') {
    m.pieces.push_back({0, u"_xFFFF_" + src.substr(0, 3), src.substr(0, 3)});
    m.lead = true;
    m.leadConsumed = 3;
    pos = 3;
  } else {
    std::uint32_t units = 0;
    const std::uint32_t c = characterAt(0, units);
    if (c != '_' && !refClass(c, 16)) {
      m.pieces.push_back({0, escapeOf(c, c == 0xFFFF), src.substr(0, units)});
      m.lead = true;
      m.leadConsumed = 1;
      pos = units;
    }
  }
  while (pos < length) {
    std::uint32_t units = 0;
    const std::uint32_t c = characterAt(pos, units);
    bool kept = false;
    if (c == ':')
      kept = !full;
    else if (c == '_')
      kept = at(pos + 1) != 'x';
    else
      kept = c == '-' || c == '.' || refClass(c, 16) || refClass(c, 18) || refClass(c, 19) || refClass(c, 20);
    const std::u16string in = src.substr(pos, units);
    m.pieces.push_back({pos, kept ? in : escapeOf(c), in});
    pos += units;
  }
  return m;
}

// Decoding an encoder's output: each piece of the encoding read back, the marker
// dropped (it writes nothing), a pair passing whole.
Model decodeModel(const Model &encoding) {
  Model m;
  std::uint32_t at = 0;
  for (std::size_t i = 0; i < encoding.pieces.size(); ++i) {
    const Piece &p = encoding.pieces[i];
    if (i == 0 && encoding.lead && encoding.leadConsumed == 3) {
      for (std::uint32_t k = 0; k < 3; ++k) m.pieces.push_back({7 + k, p.in.substr(k, 1), {}});
    } else {
      m.pieces.push_back({at, p.in, {}});
    }
    at += static_cast<std::uint32_t>(p.out.size());
  }
  m.end = at;
  return m;
}

// ---- libxml2 --------------------------------------------------------------------------

// The UTF-8 form of well-formed UTF-16; false for a lone surrogate.
bool toUtf8(const std::u16string &s, std::string &out) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::uint32_t c = s[i];
    if (isHigh(c) && i + 1 < s.size() && isLow(s[i + 1])) {
      c = unpacked((c << 16) | s[++i]);
    } else if (isSurrogate(c)) {
      return false;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

// True when libxml2 parses the UTF-8 text as a well-formed document. Names are
// read as qualified names first; a name with colons that is an XML name but no
// qualified name ("a:b:.") is refused there by libxml2's namespace handling, so
// it is read again in SAX1 mode, which reads element names as plain XML names.
bool wellFormed(const std::string &document) {
  for (int options : {0, static_cast<int>(XML_PARSE_SAX1)}) {
    xmlDocPtr doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, "UTF-8",
                                  options | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET);
    if (doc != nullptr) {
      xmlFreeDoc(doc);
      return true;
    }
  }
  return false;
}

// Element names in one document, each checked alone when the whole is refused so
// that the report names them.
class ElementNames {
public:
  explicit ElementNames(Mismatches &bad) : bad_(bad) {}
  // An encoded name and what it was encoded from (a name, or a code point).
  void add(const std::u16string &name, const std::string &source) { add(name, Entry{{}, name, source, 0}); }
  void add(const std::u16string &name, std::uint32_t cp) { add(name, Entry{{}, name, {}, cp}); }
  void check() {
    std::string document = "<r>";
    for (const Entry &e : entries_) document += e.element;
    if (!wellFormed(document + "</r>"))
      for (const Entry &e : entries_)
        if (!wellFormed(e.element)) bad_.add(e.describe() + " refused by libxml2");
    entries_.clear();
  }

private:
  struct Entry {
    std::string element;
    std::u16string name;
    std::string source; // empty: encoded from cp
    std::uint32_t cp;
    [[nodiscard]] std::string describe() const { return (source.empty() ? hex(cp) : source) + ": " + hexUnits(name); }
  };
  void add(const std::u16string &name, Entry entry) {
    entry.element = "<";
    if (!toUtf8(name, entry.element)) {
      bad_.add(entry.describe() + ": a lone surrogate");
      return;
    }
    entry.element += "/>";
    entries_.push_back(std::move(entry));
  }
  Mismatches &bad_;
  std::vector<Entry> entries_;
};

// ---- Checks against the model -------------------------------------------------------------

// The call at dstLen against what the model says it must give; what() names it.
template <class What>
void compare(const Call &got, const Call &want, const What &what, Mismatches &bad) {
  if (got.result != want.result || got.out != want.out ||
      got.error != want.error || got.consumed != want.consumed || !got.guardsIntact)
    bad.add(what() + ": result " + std::to_string(got.result) + " (" + std::to_string(want.result) + ") out " +
            hexUnits(got.out) + " (" + hexUnits(want.out) + ") error " + std::to_string(got.error) + " (" +
            std::to_string(want.error) + ") consumed " + std::to_string(got.consumed) + " (" +
            std::to_string(want.consumed) + ")" + (got.guardsIntact ? "" : " guards overwritten"));
}

// Every code point as the only and as a later character, in full escaping,
// against the rules (kept: an XML Letter first, a letter, digit, combining
// character or extender later; else escaped), and the colon also without; libxml2
// accepts every name that keeps its character. The calls go through one small buffer, the model
// being simple enough here to need no pieces.
TEST_F(XmlName, EveryCodePointFirstAndLater) {
  Mismatches bad("lxuXmlIdConv encoding a code point");
  Mismatches refused("encoded names refused by libxml2");
  ElementNames names(refused);
  lxuCodeUnit dst[24];
  for (std::uint32_t cp = 1; cp <= kMaxCodePoint; ++cp) {
    const std::u16string u = units(cp);
    const bool keptFirst = cp == '_' || refClass(cp, 16);
    const bool keptLater = cp == '-' || cp == '.' || cp == '_' || refClass(cp, 16) || refClass(cp, 18) ||
                           refClass(cp, 19) || refClass(cp, 20);
    for (std::uint32_t flags : {kFull, kEncode}) {
      if (flags == kEncode && cp != ':') continue;
      for (bool later : {false, true}) {
        const std::u16string src = later ? u"a" + u : u;
        const bool kept = later ? (cp == ':' ? flags == kEncode : keptLater) : keptFirst;
        const std::u16string want = (later ? u"a" : u"") + (kept ? u : escapeOf(cp, cp == 0xFFFF && !later));
        const std::uint32_t got = lxuXmlIdConv(ctx, dst, 24, reinterpret_cast<const lxuCodeUnit *>(src.data()),
                                               static_cast<std::uint32_t>(src.size()), flags);
        if (got != want.size() + 1 || std::u16string(dst, dst + want.size()) != want || dst[want.size()] != 0 ||
            ctx->environment->errorCode != 0 || ctx->environment->consumedUnits != src.size())
          bad.add(hex(cp) + (later ? " later" : " first") + (flags == kFull ? " full" : "") + ": " +
                  hexUnits(std::u16string(dst, dst + std::min<std::uint32_t>(got, 24))) + ", expected " +
                  hexUnits(want));
        if (flags == kFull && kept) names.add(want, cp); // escapes are ASCII: the random names cover them
      }
    }
    if ((cp & 0x3FFF) == 0 || cp == kMaxCodePoint) names.check();
  }
  EXPECT_TRUE(bad.none());
  EXPECT_TRUE(refused.none());
}

// A seeded random name: characters from every plane, lone surrogates, the units
// the rules single out, and now and then an "xml" start in mixed case.
std::u16string randomName(std::mt19937 &rng) {
  std::u16string s;
  const std::u16string specials = u"_x_xX:mMlL-.0 \xFFFF";
  if (rng() % 8 == 0)
    for (char16_t u : std::u16string_view(u"xml")) s.push_back(rng() % 2 ? static_cast<char16_t>(u - 0x20) : u);
  const std::uint32_t count = 1 + rng() % 12;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t cp = 0;
    switch (rng() % 8) {
    case 0: case 1: cp = 0x20 + rng() % 0x5F; break;
    case 2: cp = specials[rng() % specials.size()]; break;
    case 3: cp = 0xA0 + rng() % 0x2000; break;
    case 4: cp = 0x100 + rng() % 0xFF00; break;
    case 5: cp = 0x10000 + rng() % 0x100000; break;
    case 6: cp = 0xD800 + rng() % 0x800; break;
    default: cp = 0x3000 + rng() % 0x7000; break;
    }
    if (isSurrogate(cp) && rng() % 4 != 0) {
      s.push_back(static_cast<char16_t>(cp)); // a lone unit, or half of a chance pair
      continue;
    }
    if (cp == 0) cp = 'a';
    s += units(cp);
  }
  return s;
}

// For random names, in both modes and with the source counted or terminated:
// encoding agrees with the model at every buffer size (measure mode included),
// the result is an element name libxml2 accepts, and decoding it gives the name
// back, agreeing with the model of decoding at every buffer size.
TEST_F(XmlName, RandomNamesRoundTripAtEveryBufferSize) {
  std::mt19937 rng(20240611);
  Mismatches bad("lxuXmlIdConv on random names");
  Mismatches refused("encoded names refused by libxml2");
  ElementNames names(refused);
  for (int n = 0; n < 3000; ++n) {
    const std::u16string name = randomName(rng);
    const bool terminated = n % 4 == 0;
    const std::u16string src = terminated ? z(name) : name;
    const std::uint32_t srcLen = terminated ? LXU_LENGTH_TO_ZERO : static_cast<std::uint32_t>(name.size());
    for (std::uint32_t flags : {kEncode, kFull}) {
      const std::string what = hexUnits(name) + (flags == kFull ? " full" : "");
      const Model enc = encodeModel(src, srcLen, flags == kFull);
      const std::u16string encoded = enc.output();
      for (std::uint32_t dstLen = 0; dstLen <= encoded.size() + 2; ++dstLen)
        compare(convert(src, srcLen, dstLen, flags), enc.expected(dstLen),
                [&] { return "encode " + what + " dstLen " + std::to_string(dstLen); }, bad);
      names.add(encoded, what);

      const Model dec = decodeModel(enc);
      if (dec.output() != name) bad.add("model of " + what + " does not read back");
      for (std::uint32_t dstLen = 0; dstLen <= name.size() + 2; ++dstLen)
        compare(convert(encoded, static_cast<std::uint32_t>(encoded.size()), dstLen, kDecode), dec.expected(dstLen),
                [&] { return "decode " + what + " dstLen " + std::to_string(dstLen); }, bad);
      const Call back = convert(encoded, kLarge, kDecode);
      if (back.out != z(name)) bad.add("round trip of " + what + " gave " + hexUnits(back.out));
    }
    if (n % 256 == 255) names.check();
  }
  names.check();
  EXPECT_TRUE(bad.none());
  EXPECT_TRUE(refused.none());
}

} // namespace
} // namespace lxutest
