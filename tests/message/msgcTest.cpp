// tests/message/msgcTest.cpp: the message compiler and the message file check.
// Sources the compiler must refuse, with the line it names; built files read back
// through the in-place readers equal their sources in every set; images broken in
// one rule each are refused with the rule's reason; and every truncation and
// one-byte change of a built file is refused, or accepted only where the change
// leaves a well-formed file (a text byte, an attribute, a name), which the readers
// then walk inside the image.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout/messageFileReader.h"
#include "msgc.h"
#include "nlscore/nlsFixture.h"

namespace {

namespace lm = layout::message;

// The header lines of a source (lines 1 to 4).
std::string header(const std::string &charset, const std::string &code = "us") {
  return "product lxu\nfacility cli\nlanguage " + code + "\ncharset " + charset + "\n";
}

// Encodes well-formed UTF-16 as UTF-8 by first joining a surrogate pair into one code point, then
// choosing the sequence length by its size. U+00E9 gives C3 A9, and U+65E5 gives E6 97 A5.
std::string toUtf8(const std::u16string &text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // The units D83D DE00 become 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The ++i consumes the
    // second unit, so the loop does not encode it again as a character of its own. The bound on i
    // + 1 keeps a high surrogate at the very end from reading past the text.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Four bytes carry 3 + 6 + 6 + 6 bits: U+1F600 comes out as F0 9F 98 80.
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// text as the contents of a quoted string: raw UTF-8 or, with escaped, every
// character outside printable ASCII as \uXXXX or \UXXXXXXXX.
std::string quote(const std::u16string &text, bool escaped) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // The low half is only looked at here and i stays on the high half, because the raw branch
    // below still needs the position of the whole pair. The step over the low half comes at the
    // end of the loop.
    const bool pair = cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size();
    if (pair) cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    char escape[16];
    // These two are escaped in both modes: a bare quote would close the string and a bare
    // backslash would start an escape.
    if (cp == '"' || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\n') {
      // Newline and tab also need their escapes in raw mode, since a string must close on its own
      // line and the parser refuses a raw tab as a control character.
      out += "\\n";
    } else if (cp == '\t') {
      out += "\\t";
    } else if (escaped && (cp < 0x20 || cp > 0x7E)) {
      std::snprintf(escape, sizeof escape, cp > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(cp));
      out += escape;
    } else {
      // A pair is handed over as two units, so that toUtf8 sees both halves and writes one
      // four-byte sequence instead of two surrogates, which the parser refuses.
      out += toUtf8(text.substr(i, pair ? 2 : 1));
    }
    if (pair) ++i;
  }
  return out + "\"";
}

// ---- Refused sources ---------------------------------------------------------------

struct RefusedSource {
  // Names the case in the failure output through SCOPED_TRACE.
  const char *what;
  std::string source;
  std::uint32_t line; // the line the error must name; 0: none
  const char *reason; // a part of the reason
};

// Runs each source through compileSource, which parses and builds in one call, so faults of the
// syntax and faults that only the character set reveals are tested alike. An error is expected to
// read as the line number, a colon, a space and then the reason.
TEST(MsgcSourceTest, RefusesEachFaultAtItsLine) {
  const std::string us = header("US7ASCII");
  // Names of 32 bytes and language codes of 100 bytes are refused here in a source, and again
  // further down when they stand in the header of an image.
  const std::string longName(32, 'p');
  const std::string longCode(100, 'c');
  const std::vector<RefusedSource> cases = {
      // Syntax.
      {"invalid UTF-8", us + "1 0 \"a\xC3\"\n", 5, "invalid UTF-8"},
      {"overlong UTF-8", us + "# \xC0\xAF\n", 5, "invalid UTF-8"},
      {"UTF-8 surrogate", us + "1 0 \"\xED\xA0\x80\"\n", 5, "invalid UTF-8"},
      {"unknown keyword", us + "1 0 \"a\"\nmessage 2 0 \"b\"\n", 6, "unknown keyword"},
      {"line starting with a string", us + "\"a\"\n", 5, "starts with"},
      {"string not closed", us + "1 0 \"abc\n", 5, "not closed"},
      {"unknown escape", us + "1 0 \"a\\x41\"\n", 5, "unknown escape"},
      {"short \\u escape", us + "1 0 \"\\u41\"\n", 5, "exactly 4"},
      {"short \\U escape", us + "1 0 \"\\U0001F60\"\n", 5, "exactly 8"},
      {"surrogate escape", us + "1 0 \"\\uD800\"\n", 5, "U+D800"},
      {"escape past U+10FFFF", us + "1 0 \"\\U00110000\"\n", 5, "U+110000"},
      {"escape of U+0000", us + "1 0 \"\\u0000\"\n", 5, "U+0000"},
      {"lone backslash", us + "1 0 \"a\\", 5, "lone backslash"},
      {"raw tab in a string", us + "1 0 \"a\tb\"\n", 5, "control character"},
      {"word after the text", us + "1 0 \"a\" b\n", 5, "after the text"},
      {"no text", us + "1 0\n", 5, "text is missing"},
      {"no attribute", us + "1 \"a\"\n", 5, "number, an attribute"},
      {"header with two values", "product lxu cli\n", 1, "one unquoted value"},
      {"header with a quoted value", "product \"lxu\"\n", 1, "one unquoted value"},
      // Numbers and attributes.
      {"number 65536", us + "65536 0 \"a\"\n", 5, "out of range"},
      {"number 0x10000", us + "0x10000 0 \"a\"\n", 5, "out of range"},
      {"negative number", us + "-1 0 \"a\"\n", 5, "out of range"},
      {"huge number", us + "99999999999999999999999 0 \"a\"\n", 5, "out of range"},
      {"number with letters", us + "12a 0 \"a\"\n", 5, "not a decimal"},
      {"bare 0x", us + "0x 0 \"a\"\n", 5, "not a decimal"},
      {"attribute 65536", us + "1 65536 \"a\"\n", 5, "out of range"},
      {"secondary attribute 0x10000", us + "1 0 \"a\"\nsecond 0x10000 \"b\"\n", 6, "out of range"},
      {"duplicate number", us + "7 0 \"a\"\n8 0 \"b\"\n0x7 0 \"c\"\n", 7, "given twice (first on line 5)"},
      // Secondary texts.
      {"secondary text first", us + "second 0 \"b\"\n", 5, "right after its message"},
      {"secondary text after a header line", "product lxu\nfacility cli\n1 0 \"a\"\nlanguage us\nsecond 0 \"b\"\n", 5,
       "right after its message"},
      {"two secondary texts", us + "1 0 \"a\"\nsecond 0 \"b\"\nsecond 0 \"c\"\n", 7, "right after its message"},
      {"secondary text without its text", us + "1 0 \"a\"\nsecond 0\n", 6, "text is missing"},
      // Header lines.
      {"product twice", us + "product lxu\n1 0 \"a\"\n", 5, "given twice (first on line 1)"},
      {"no product", "facility cli\nlanguage us\ncharset US7ASCII\n1 0 \"a\"\n", 4, "no product"},
      {"no charset", "product lxu\nfacility cli\nlanguage us\n1 0 \"a\"\n\n", 5, "no charset"},
      {"no messages", us + "# none\n", 5, "no messages"},
      {"empty source", "", 1, "no product"},
      {"product of 32 bytes", "product " + longName + "\n", 1, "bad product"},
      {"product with '-'", "product lxu-x\n", 1, "bad product"},
      {"facility with a non-ASCII letter", "facility cl\xC3\xA9\n", 1, "bad facility"},
      {"language code of 100 bytes", "language " + longCode + "\n", 1, "bad language code"},
      {"language code with '.'", "language zh.hans\n", 1, "bad language code"},
      // What the file's set decides (buildFile).
      {"unknown set", header("NO-SUCH-SET") + "1 0 \"a\"\n", 4, "unknown character set"},
      {"character not in US7ASCII", us + "1 0 \"a\"\n2 0 \"caf\\u00E9\"\n", 6, "U+00E9 cannot be written in US7ASCII"},
      {"U+FFFD in US7ASCII", us + "1 0 \"\xEF\xBF\xBD\"\n", 5, "U+FFFD cannot be written"},
      {"emoji in SHIFT_JIS", header("SHIFT_JIS") + "1 0 \"a\"\nsecond 0 \"\\U0001F600\"\n", 6,
       "U+1F600 cannot be written in SHIFT_JIS"},
      {"Cyrillic in ISO-8859-1", header("ISO-8859-1") + "3 0 \"\\u0416\"\n", 5, "U+0416"},
      {"499 bytes in US7ASCII", us + "1 0 \"" + std::string(499, 'x') + "\"\n", 5, "499 bytes in US7ASCII"},
      {"250 units in UTF-16", header("UTF-16") + "1 0 \"" + std::string(250, 'x') + "\"\n", 5, "500 bytes in UTF-16"},
      {"167 CJK characters in UTF-8", header("UTF-8") + "1 0 \"" + [] {
         // 167 times the three bytes of U+65E5 make 501 bytes. The limit is 498, which 166 of
         // these characters would meet exactly, so this is the shortest such text that must be
         // refused.
         std::string s;
         for (int i = 0; i < 167; ++i) s += "\xE6\x97\xA5";
         return s;
       }() + "\"\n",
       5, "501 bytes in UTF-8"},
      {"long secondary text", us + "1 0 \"a\"\nsecond 0 \"" + std::string(300, 'y') + "\" \"" + std::string(200, 'z') +
                                  "\"\n",
       6, "secondary text of message 1 is 500 bytes"},
  };
  for (const RefusedSource &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> image;
    std::string error;
    EXPECT_FALSE(msgc::compileSource(c.source, image, error));
    // A refused source must leave no partial image behind for a caller to write out.
    EXPECT_TRUE(image.empty());
    const std::string prefix = c.line != 0 ? std::to_string(c.line) + ": " : "";
    // Searching backwards from position 0 can match only at the very start, so "5: " inside a
    // longer number such as "15: " does not pass.
    EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// What a source may hold that looks close to a fault.
TEST(MsgcSourceTest, AcceptsTheEdgesOfTheSyntax) {
  const std::string source = "\xEF\xBB\xBF# byte order mark, then CRLF lines\r\n" + header("UTF-8", "zh-hans_x") +
                             "  0xFFFF 0xffff \"last\" # a comment after the text\r\n"
                             "\n"
                             "   # an indented comment\n"
                             "0 65535 \"a\"\"b\" \"c#d\" \"\\\\\\\"\\n\\t\\u00e9\\U0001F600\xEF\xBF\xBD\"\n"
                             "  second 7 \"why\"\n"
                             "00012 0 \"\"\n"
                             "\tsecond 0 \"\"";
  msgc::Source parsed;
  std::string error;
  ASSERT_TRUE(msgc::parseSource(source, parsed, error)) << error;
  EXPECT_EQ(parsed.language, "zh-hans_x");
  // The file name is made of product, facility and language code joined by '-'. That is why '-' is
  // refused inside a product but allowed in the language code, the last part.
  EXPECT_EQ(msgc::fileName(parsed), "lxu-cli-zh-hans_x.nlm");
  ASSERT_EQ(parsed.messages.size(), 3u);
  // The source gives the messages as 0xFFFF, 0, 12. The parser hands them back sorted by number,
  // which expectReadsBack relies on when it looks for gaps between neighbours.
  EXPECT_EQ(parsed.messages[0].number, 0u);
  EXPECT_EQ(parsed.messages[0].attribute, 0xFFFF);
  // Adjacent strings are joined without the space between them, and the '#' inside the quotes is
  // text, not the start of a comment.
  EXPECT_EQ(parsed.messages[0].text, u"abc#d\\\"\n\t\u00e9\U0001F600\uFFFD");
  EXPECT_TRUE(parsed.messages[0].hasSecond);
  EXPECT_EQ(parsed.messages[0].secondAttribute, 7);
  EXPECT_EQ(parsed.messages[0].second, u"why");
  // Lines are counted from 1 and include blank lines and comments, so an error names the line an
  // editor shows.
  EXPECT_EQ(parsed.messages[0].line, 9u);
  EXPECT_EQ(parsed.messages[0].secondLine, 10u);
  // Leading zeros do not make a number octal: 00012 is twelve, not ten.
  EXPECT_EQ(parsed.messages[1].number, 12u);
  EXPECT_TRUE(parsed.messages[1].hasSecond);
  // An empty secondary text is still a secondary text. Presence is told by hasSecond, not by the
  // length of the string.
  EXPECT_TRUE(parsed.messages[1].second.empty());
  EXPECT_EQ(parsed.messages[2].number, 0xFFFFu);
  EXPECT_FALSE(parsed.messages[2].hasSecond);
  // U+FFFD round-trips through UTF-8, so the file is built.
  std::vector<unsigned char> image;
  ASSERT_TRUE(msgc::buildFile(parsed, image, error)) << error;
  EXPECT_TRUE(lm::checkFile(image.data(), static_cast<std::uint32_t>(image.size()), nullptr, 0));
  EXPECT_STREQ(lm::languageCodeOf(image.data()), "zh-hans_x");
}

// buildFile takes messages in any order and refuses what parseSource would have.
TEST(MsgcSourceTest, BuildFileChecksASourceMadeInMemory) {
  msgc::Source source;
  source.product = "lxu";
  source.facility = "cli";
  source.language = "us";
  source.charset = "us7ascii";
  // The messages are put in descending order, 9 before 3, so the range checked below shows that
  // buildFile sorts them itself. They come from no source, so their line numbers are 0.
  source.messages.push_back(msgc::Message{9, 1, u"nine", false, 0, u"", 0, 0});
  source.messages.push_back(msgc::Message{3, 2, u"three", true, 5, u"why", 0, 0});
  std::vector<unsigned char> image;
  std::string error;
  ASSERT_TRUE(msgc::buildFile(source, image, error)) << error; // set names are case-insensitive
  // Range 0 describes the first text block by its lowest and highest number. With only two
  // messages, both fit that block.
  EXPECT_EQ(lm::rangeOf(image.data(), 0).first, 3);
  EXPECT_EQ(lm::rangeOf(image.data(), 0).last, 9);

  // Each fault changes one thing in a source that has just been built successfully, so the refusal
  // can only come from that change. The last one plants an unpaired surrogate, which parseSource
  // would have stopped in either written form, so buildFile has to catch it while converting.
  const std::vector<std::pair<std::function<void(msgc::Source &)>, const char *>> faults = {
      {[](msgc::Source &s) { s.messages.push_back(msgc::Message{3, 0, u"again", false, 0, u"", 0, 0}); },
       "message 3 given twice"},
      {[](msgc::Source &s) { s.messages[0].number = 0x10000; }, "out of range"},
      {[](msgc::Source &s) { s.messages.clear(); }, "no messages"},
      {[](msgc::Source &s) { s.product.clear(); }, "bad product"},
      {[](msgc::Source &s) { s.facility = "a b"; }, "bad facility"},
      {[](msgc::Source &s) { s.language = "u/s"; }, "bad language code"},
      {[](msgc::Source &s) { s.messages[1].second = std::u16string(1, char16_t{0xD800}); }, "U+D800 cannot be written"},
  };
  for (const auto &[change, reason] : faults) {
    SCOPED_TRACE(reason);
    // A fresh copy for each case keeps the faults from adding up.
    msgc::Source broken = source;
    change(broken);
    EXPECT_FALSE(msgc::buildFile(broken, image, error));
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

// ---- Round trip ----------------------------------------------------------------------

// The texts of one message set: pieces of known byte length in the set, cycled to
// build texts of exact byte lengths.
struct SetCase {
  const char *name;
  std::uint16_t id;
  // The byte counts must be those of the set's own encoding, because textOf does its sums with
  // them. For example U+FF71 takes one byte in SHIFT_JIS, while U+3042 takes two.
  std::vector<std::pair<std::u16string, std::uint32_t>> pieces; // text, bytes in the set
  std::uint32_t lengthStep;                                     // byte lengths 0, step, 2 step, ... and 498
};

// Built once, on first use. The order matters in one place: FindBlockAgreesWithALinearSearch takes
// entry 0, US7ASCII, whose step of 1 gives the largest number of blocks. The UTF-16 step is even
// because its texts can only have even lengths.
const std::vector<SetCase> &setCases() {
  static const std::vector<SetCase> cases = {
      {"US7ASCII", 3, {{u"a", 1}, {u"~", 1}, {u"\"", 1}, {u"\\", 1}, {u"\n", 1}, {u"\t", 1}, {u"Z", 1}}, 1},
      {"ISO-8859-1", 4, {{u"e", 1}, {u"\u00E9", 1}, {u"\u00FF", 1}, {u"\u00A0", 1}, {u"\u0080", 1}}, 5},
      {"UTF-8", 873, {{u"x", 1}, {u"\u00E9", 2}, {u"\u65E5", 3}, {u"\U0001F600", 4}, {u"\uFFFD", 3}}, 7},
      {"SHIFT_JIS", 17, {{u"A", 1}, {u"\u3042", 2}, {u"\u65E5", 2}, {u"\u672C", 2}, {u"\uFF71", 1}}, 7},
      {"UTF-16", 2000, {{u"A", 2}, {u"\u65E5", 2}, {u"\U0001F600", 4}, {u"\u00E9", 2}}, 8},
  };
  return cases;
}

// A text of exactly bytes bytes in the set (seed varies the mix), or of one byte
// less when only pieces of two bytes are left.
std::u16string textOf(const SetCase &set, std::uint32_t bytes, std::uint32_t seed) {
  // Starts at the piece chosen by seed and moves on by one each round, taking the next piece that
  // still fits. For UTF-8 with 5 bytes and seed 3, U+1F600 takes 4 bytes; then U+FFFD is too long
  // for the 1 byte left, and the search wraps round to "x".
  std::u16string text;
  std::uint32_t left = bytes;
  for (std::uint32_t i = seed; left > 0; ++i) {
    bool added = false;
    for (std::uint32_t tries = 0; tries < set.pieces.size() && !added; ++tries) {
      const auto &[piece, pieceBytes] = set.pieces[(i + tries) % set.pieces.size()];
      if (pieceBytes <= left) {
        text += piece;
        left -= pieceBytes;
        added = true;
      }
    }
    // No piece fits what is left, such as 1 byte in UTF-16. Without this exit the loop would go on
    // forever.
    if (!added) break;
  }
  return text;
}

// The source of a set's file: texts of 0 .. 498 bytes, numbers spread over
// 0 .. 65535, a secondary text for every third message, and a run of 200 short
// messages that fill blocks to their entry limit. Raw UTF-8 and escapes alternate.
std::string roundTripSource(const SetCase &set) {
  // The numbers rise throughout, and the three groups of messages must not meet, since a number
  // given twice is refused.
  std::string source = header(set.name, "x");
  std::vector<std::uint32_t> lengths;
  for (std::uint32_t l = 0; l < lm::kMaxTextBytes; l += set.lengthStep) lengths.push_back(l);
  // The loop stops below the limit, so the longest permitted text is added separately. A step of 7
  // gives 0, 7, ... 497 and then 498.
  lengths.push_back(lm::kMaxTextBytes);
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const std::u16string text = textOf(set, lengths[i], static_cast<std::uint32_t>(i));
    // The attributes stay distinct: the largest index is 498, and 498 * 131 = 65238 still fits 16
    // bits without wrapping.
    source += std::to_string(number) + " " + std::to_string(i * 131 % 65536) + " " + quote(text, i % 2 == 1) + "\n";
    if (i % 3 == 0) {
      // The lengths are taken from the other end of the list, so the shortest text gets the
      // longest secondary text and the two kinds of block fill up at different messages.
      const std::u16string second = textOf(set, lengths[lengths.size() - 1 - i], static_cast<std::uint32_t>(i + 1));
      source += "  second " + std::to_string(i) + " " + quote(second, i % 2 == 0) + "\n";
    }
    // The steps are 1, 18, 35, 52, 69 and then repeat, giving numbers 0, 1, 19, 54 and so on. This
    // yields both direct neighbours and gaps. Five steps add 175, so even the 499 lengths of
    // US7ASCII end at 17379, well below the run that starts at 30000.
    number += 1 + static_cast<std::uint32_t>(i % 5) * 17;
  }
  // Empty texts fill a block to exactly its entry limit and its last byte.
  for (std::uint32_t i = 0; i < 200; ++i) {
    // A block holds a 2-byte count and 6 bytes per entry, with one closing entry more than it has
    // texts: 2 + 6 * (84 + 1) = 512. Of the 180 empty texts at most 84 can go into a block already
    // begun, and the 96 or more left over are enough to fill one block completely. The last 20
    // texts have 0, 2 or 4 bytes, lengths that UTF-16 can also give.
    source += std::to_string(30000 + i) + " 0 " + quote(textOf(set, i < 180 ? 0 : i % 3 * 2, i), false) + "\n";
    if (i % 2 == 0) source += "second 1 \"\"\n";
  }
  // The largest number and the largest attribute together, to test both at the top of their 16
  // bits.
  source += "65535 65535 " + quote(textOf(set, 2, 0), false) + "\n";
  return source;
}

// The text of number in a checked image, read with the in-place readers and
// converted with the set's object; false when the file has no such text.
bool readBack(const unsigned char *image, std::uint32_t number, bool secondary, const unsigned char *set, nlsEnv *env,
              std::u16string &text, std::uint16_t &attribute) {
  // findBlock only says which block's range covers the number. Whether the number is really there
  // is settled by the scan of that block's entries.
  const std::int32_t k = lm::findBlock(image, number, secondary);
  if (k < 0) return false;
  const unsigned char *block = image + static_cast<std::uint32_t>(k) * lm::kBlockBytes;
  // A block starts with its entry count, followed by entries of number, attribute and text offset,
  // 16 bits each and counted from the start of the block. One closing entry ends the list.
  const std::uint32_t count = lm::loadLe16(block, 0);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (lm::loadLe16(block, 2 + i * lm::kEntryBytes) != number) continue;
    attribute = lm::loadLe16(block, 2 + i * lm::kEntryBytes + 2);
    const std::uint32_t from = lm::loadLe16(block, 2 + i * lm::kEntryBytes + 4);
    // A text ends where the next one starts. For the last text the next entry is the closing one,
    // so no special case is needed.
    const std::uint32_t to = lm::loadLe16(block, 2 + (i + 1) * lm::kEntryBytes + 4);
    // In these sets a text gives no more UTF-16 units than it has bytes, so its byte length is
    // room enough. The extra unit keeps the buffer from being empty when the text is.
    std::vector<std::uint16_t> units(to - from + 1);
    const std::uint32_t written = nlsTextToUtf16(units.data(), static_cast<std::uint32_t>(units.size()),
                                                 block + from, set, to - from, 0, env);
    text.assign(units.begin(), units.begin() + written);
    return true;
  }
  // The number falls inside a block's range but in a gap between its entries. text and attribute
  // are left as they were.
  return false;
}

// The byte length of the texts of block k.
std::uint32_t textBytesOf(const unsigned char *image, std::uint32_t k) {
  // The closing entry's offset less the first entry's, which is at 2 + 4 = 6.
  const unsigned char *block = image + k * lm::kBlockBytes;
  const std::uint32_t count = lm::loadLe16(block, 0);
  return lm::loadLe16(block, 2 + count * lm::kEntryBytes + 4) - lm::loadLe16(block, 6);
}

// Checks that every text and secondary text of source reads back out of image,
// with its attribute, and that the numbers between them have none; then that
// every block is full: the first entry of each block did not fit the block before.
void expectReadsBack(const msgc::Source &source, const std::vector<unsigned char> &image, nlstest::Environment &env) {
  // The messages of source must be in ascending order, as parseSource leaves them. A failed ASSERT
  // ends only this function, not the test that called it.
  const unsigned char *file = image.data();
  char reason[200];
  ASSERT_TRUE(lm::checkFile(file, static_cast<std::uint32_t>(image.size()), reason, sizeof reason)) << reason;
  EXPECT_EQ(lm::messageCountOf(file), source.messages.size());
  EXPECT_EQ(lm::productOf(file), source.product);
  EXPECT_EQ(lm::facilityOf(file), source.facility);
  EXPECT_EQ(lm::languageCodeOf(file), source.language);
  // The file names its set by id, while the environment keeps its objects by index. The object has
  // to be loaded before env.object can be asked for it.
  const std::uint32_t index = nlstest::charsetIndex(lm::charsetIdOf(file));
  ASSERT_NE(nlsLoadObject(index, NLS_KIND_CHARSET, env.get()), 0);
  const unsigned char *object = env.object(index);

  for (std::size_t i = 0; i < source.messages.size(); ++i) {
    const msgc::Message &m = source.messages[i];
    std::u16string got;
    std::uint16_t attribute = 0;
    ASSERT_TRUE(readBack(file, m.number, false, object, env.get(), got, attribute)) << m.number;
    EXPECT_EQ(got, m.text) << m.number;
    EXPECT_EQ(attribute, m.attribute) << m.number;
    // The result itself is compared with hasSecond, so a secondary text that is missing and one
    // that should not exist both fail. When there is one, got and attribute now hold its values
    // and no longer those of the text.
    EXPECT_EQ(readBack(file, m.number, true, object, env.get(), got, attribute), m.hasSecond) << m.number;
    if (m.hasSecond) {
      EXPECT_EQ(got, m.second) << m.number;
      EXPECT_EQ(attribute, m.secondAttribute) << m.number;
    }
    // Only a real gap is probed. After messages 0 and 1 nothing is asked, but between 1 and 19 the
    // number 2 must be found neither as a text nor as a secondary text, even if a block's range
    // covers it.
    if (i + 1 < source.messages.size() && source.messages[i + 1].number > m.number + 1) {
      EXPECT_FALSE(readBack(file, m.number + 1, false, object, env.get(), got, attribute)) << m.number + 1;
      EXPECT_FALSE(readBack(file, m.number + 1, true, object, env.get(), got, attribute)) << m.number + 1;
    }
  }

  // The file's blocks are one header block, the range index, the text blocks and then the
  // secondary blocks. The index lists its ranges in the same order, so range r belongs to block 1
  // + indexBlocks + r.
  const std::uint32_t indexBlocks = lm::indexBlocksOf(file);
  const std::uint32_t textBlocks = lm::textBlocksOf(file);
  const std::uint32_t ranges = textBlocks + lm::secondBlocksOf(file);
  for (std::uint32_t r = 0; r + 1 < ranges; ++r) {
    // The last text block is followed by the first secondary block, so it may be partly empty and
    // is not compared.
    if (r + 1 == textBlocks) continue;
    const std::uint32_t k = 1 + indexBlocks + r;
    const unsigned char *next = file + (k + 1) * lm::kBlockBytes;
    const std::uint32_t count = lm::loadLe16(file + k * lm::kBlockBytes, 0);
    // The length of the first text in the next block: the offset of its entry 1 less that of its
    // entry 0.
    const std::uint32_t nextBytes = lm::loadLe16(next, 2 + 4 + lm::kEntryBytes) - lm::loadLe16(next, 6);
    // Adding the next text would take count + 2 entries, the closing one included. In smallFile a
    // block with 10 texts of 40 bytes would need 2 + 6 * 12 + 440 = 514 bytes for one more, so it
    // counts as full. A block at the entry limit is full whatever the texts' lengths.
    EXPECT_TRUE(count == lm::kMaxEntries ||
                2 + lm::kEntryBytes * (count + 2) + textBytesOf(file, k) + nextBytes > lm::kBlockBytes)
        << "block " << k;
  }
}

TEST(MsgcFileTest, EveryTextReadsBackInEverySet) {
  // One environment serves all the sets, and expectReadsBack loads the object of each as it comes.
  nlstest::Environment env;
  ASSERT_TRUE(env.initialised());
  for (const SetCase &set : setCases()) {
    SCOPED_TRACE(set.name);
    msgc::Source source;
    std::string error;
    ASSERT_TRUE(msgc::parseSource(roundTripSource(set), source, error)) << error;
    std::vector<unsigned char> image;
    ASSERT_TRUE(msgc::buildFile(source, image, error)) << error;
    // The source gives the set by name and the file stores its id, so this checks the compiler's
    // mapping from one to the other.
    EXPECT_EQ(lm::charsetIdOf(image.data()), set.id);
    expectReadsBack(source, image, env);
    // The source reaches the limits it was written for.
    const auto has = [&source](auto predicate) { return std::any_of(source.messages.begin(), source.messages.end(), predicate); };
    EXPECT_TRUE(has([](const msgc::Message &m) { return m.hasSecond; }));
    EXPECT_TRUE(has([](const msgc::Message &m) { return m.number == 0xFFFF; }));
    bool fullCount = false;
    const unsigned char *file = image.data();
    // Starts after the header and the range index, whose first two bytes are not an entry count.
    for (std::uint32_t k = 1 + lm::indexBlocksOf(file); k * lm::kBlockBytes < image.size(); ++k)
      fullCount = fullCount || lm::loadLe16(file + k * lm::kBlockBytes, 0) == lm::kMaxEntries;
    EXPECT_TRUE(fullCount) << "no block reaches the entry limit";
    // A range takes 4 bytes, so an index block holds 128 of them. The US7ASCII texts alone come to
    // 124251 bytes, more than 240 blocks, which forces a second index block and so tests the
    // readers across that border.
    if (set.lengthStep == 1) {
      EXPECT_GT(lm::indexBlocksOf(file), 1u) << "the range index should take more than one block";
    }
  }
}

// The message sources of the build (data/messages) compile, and read back.
TEST(MsgcFileTest, TheDemoSourcesReadBack) {
  nlstest::Environment env;
  ASSERT_TRUE(env.initialised());
  std::size_t sources = 0;
  for (const auto &entry : std::filesystem::directory_iterator(LXU_TEST_MESSAGE_SOURCE_DIR)) {
    // Other files may lie in the directory. Only those with the extension of a source are
    // compiled.
    if (entry.path().extension() != ".txt") continue;
    ++sources;
    SCOPED_TRACE(entry.path().filename().string());
    // Binary mode passes line ends to the parser as they stand in the file.
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    msgc::Source source;
    std::string error;
    ASSERT_TRUE(msgc::parseSource(text, source, error)) << error;
    // A source must be named after the product, facility and language in its own header, so that a
    // source and the file built from it differ only in extension.
    EXPECT_EQ(std::filesystem::path(msgc::fileName(source)).stem(), entry.path().stem());
    std::vector<unsigned char> image;
    ASSERT_TRUE(msgc::buildFile(source, image, error)) << error;
    expectReadsBack(source, image, env);
  }
  // Without this an empty directory would pass, since the loop would have checked nothing.
  EXPECT_GT(sources, 0u);
}

// The readers' binary search finds the block of every number, first and last of
// a range included, and none for numbers between ranges.
TEST(MsgcFileTest, FindBlockAgreesWithALinearSearch) {
  // The US7ASCII source makes the range index longer than one block, so the search has to work
  // beyond the first index block too.
  const SetCase &set = setCases()[0];
  std::vector<unsigned char> image;
  std::string error;
  ASSERT_TRUE(msgc::compileSource(roundTripSource(set), image, error)) << error;
  const unsigned char *file = image.data();
  const std::uint32_t textBlocks = lm::textBlocksOf(file);
  const std::uint32_t ranges = textBlocks + lm::secondBlocksOf(file);
  for (const bool secondary : {false, true}) {
    // One slot for each 16-bit number, filled from the ranges by plain counting. Slots outside the
    // ranges keep -1, the value findBlock gives for no block. A number in a gap inside a range
    // still gets the block, since the search looks at ranges and not at entries.
    std::vector<std::int32_t> expected(0x10000, -1);
    // Text ranges come first in the index and secondary ranges follow, so one list of ranges
    // serves both kinds with different bounds.
    for (std::uint32_t r = secondary ? textBlocks : 0; r < (secondary ? ranges : textBlocks); ++r)
      for (std::uint32_t number = lm::rangeOf(file, r).first; number <= lm::rangeOf(file, r).last; ++number)
        expected[number] = static_cast<std::int32_t>(1 + lm::indexBlocksOf(file) + r);
    for (std::uint32_t number = 0; number <= 0xFFFF; ++number)
      ASSERT_EQ(lm::findBlock(file, number, secondary), expected[number]) << number << (secondary ? " secondary" : "");
  }
}

// ---- Malformed images ------------------------------------------------------------------

// A small built file: texts in three text blocks, secondary texts in two
// secondary blocks; odd numbers have no text.
std::vector<unsigned char> smallFile(const std::string &charset = "US7ASCII") {
  // In US7ASCII, 10 texts of 40 bytes take 2 + 6 * 11 + 400 = 468 bytes, so the 30 texts need 3
  // blocks. Nine secondary texts of 50 bytes take 2 + 6 * 10 + 450 = 512, so the 15 of them need
  // 2. With the header and one index block that makes 7 blocks.
  std::string source = header(charset);
  for (std::uint32_t i = 0; i < 30; ++i) {
    // The numbers are the even ones from 10 to 68, which leaves odd numbers free for the cases
    // that need a number without a text.
    source += std::to_string(2 * i + 10) + " " + std::to_string(i) + " \"" + std::string(40, 'a' + i % 26) + "\"\n";
    if (i % 2 == 0) source += "second 0 \"" + std::string(50, 'A' + i % 26) + "\"\n";
  }
  std::vector<unsigned char> image;
  std::string error;
  // ASSERT macros cannot be used in a function that returns a value, so a failure is recorded here
  // and the empty image is returned.
  if (!msgc::compileSource(source, image, error)) ADD_FAILURE() << error;
  return image;
}

// Low byte first, matching lm::loadLe16, which the cases use to read the values they change.
void store16(std::vector<unsigned char> &image, std::uint32_t at, std::uint32_t value) {
  image[at] = static_cast<unsigned char>(value);
  image[at + 1] = static_cast<unsigned char>(value >> 8);
}

void store32(std::vector<unsigned char> &image, std::uint32_t at, std::uint32_t value) {
  store16(image, at, value & 0xFFFF);
  store16(image, at + 2, value >> 16);
}

// Has to be the last change to an image, because a byte altered afterwards makes the stored
// checksum wrong again.
void fixChecksum(std::vector<unsigned char> &image) {
  store32(image, lm::kChecksum.at, lm::checksum(image.data(), static_cast<std::uint32_t>(image.size())));
}

// Positions in smallFile's image.
constexpr std::uint32_t kFirstText = 2 * lm::kBlockBytes;    // file block 2: the first text block
constexpr std::uint32_t kSecondText = 3 * lm::kBlockBytes;   // file block 3
// These positions hold for the US7ASCII image only. UTF-16 doubles the bytes of each text and so
// moves the blocks.
constexpr std::uint32_t kFirstSecond = 5 * lm::kBlockBytes;  // file block 5: the first secondary block
// The position of entry i in the image, past the block's 2-byte count. Its number is at + 0, its
// attribute at + 2 and its text offset at + 4. With i equal to the entry count it gives the
// closing entry.
constexpr std::uint32_t entryAt(std::uint32_t block, std::uint32_t i) { return block + 2 + i * lm::kEntryBytes; }

// One way to spoil the small image, with a part of the reason checkFile must give for it.
struct Malformed {
  const char *what;
  std::function<void(std::vector<unsigned char> &)> breakIt; // the checksum is fixed afterwards
  const char *reason;
  // Set for cases about the checksum itself, and for those whose size is refused before any header
  // field matters.
  bool keepChecksum = false; // leave the checksum as the change left it
};

// Breaks one rule at a time in an image that passes, repairs the checksum, and expects the reason
// for that rule. Without the repair many cases would be refused for their checksum alone and would
// say nothing about the rule they name.
TEST(MsgcCheckTest, RefusesEachBrokenRule) {
  const std::vector<unsigned char> base = smallFile();
  // The cases below use fixed positions, so the layout is pinned down first. A change in how the
  // compiler fills blocks stops the test here instead of making the cases change the wrong bytes.
  ASSERT_EQ(base.size(), 7u * lm::kBlockBytes);
  ASSERT_EQ(lm::textBlocksOf(base.data()), 3);
  ASSERT_EQ(lm::secondBlocksOf(base.data()), 2);
  ASSERT_TRUE(lm::checkFile(base.data(), static_cast<std::uint32_t>(base.size()), nullptr, 0));
  // The first text block holds 10 entries, numbers 10 to 28, and its texts run from byte 68 to
  // byte 468.
  const std::uint32_t firstCount = lm::loadLe16(base.data(), kFirstText);
  const std::uint32_t firstEnd = lm::loadLe16(base.data(), entryAt(kFirstText, firstCount) + 4);
  // There must be unused bytes after the texts, or the case that writes a byte there would write
  // into the next block.
  ASSERT_LT(firstEnd, lm::kBlockBytes);

  using Image = std::vector<unsigned char>;
  const std::vector<Malformed> cases = {
      // Sizes.
      {"no bytes", [](Image &i) { i.clear(); }, "shorter than its header", true},
      {"half a header", [](Image &i) { i.resize(300); }, "shorter than its header", true},
      {"an extra byte", [](Image &i) { i.push_back(0); }, "not a whole number", true},
      {"a block short", [](Image &i) { i.resize(i.size() - lm::kBlockBytes); }, "its header says"},
      {"a block too many", [](Image &i) { i.resize(i.size() + lm::kBlockBytes); }, "its header says"},
      {"file bytes field", [](Image &i) { store32(i, lm::kFileBytes.at, 512); }, "its header says"},
      {"no text blocks", [](Image &i) { store16(i, lm::kTextBlocks.at, 0); }, "no text blocks"},
      {"32768 blocks", [](Image &i) { store16(i, lm::kSecondBlocks.at, 0x8000 - 5); }, "more than the 32767"},
      {"index blocks beyond need", [](Image &i) { store16(i, lm::kIndexBlocks.at, 2); }, "index blocks"},
      {"no index block", [](Image &i) { store16(i, lm::kIndexBlocks.at, 0); }, "index blocks"},
      {"more text blocks than the file", [](Image &i) { store16(i, lm::kTextBlocks.at, 4); }, "its header says"},
      // Header fields.
      {"magic", [](Image &i) { i[3] = 'X'; }, "bad magic"},
      {"version", [](Image &i) { store16(i, lm::kVersion.at, 2); }, "format version 2"},
      {"reserved field", [](Image &i) { store16(i, lm::kReserved12.at, 1); }, "reserved"},
      {"byte after the header fields", [](Image &i) { i[511] = 1; }, "header byte 511"},
      {"character-set id 0", [](Image &i) { store16(i, lm::kCharsetId.at, 0); }, "character-set id 0"},
      {"empty product", [](Image &i) { std::memset(&i[lm::kProduct.at], 0, 3); }, "bad product"},
      {"product of 32 bytes", [](Image &i) { std::memset(&i[lm::kProduct.at], 'p', 32); }, "bad product"},
      {"product with '-'", [](Image &i) { i[lm::kProduct.at + 1] = '-'; }, "bad product"},
      {"byte after the product's zero", [](Image &i) { i[lm::kProduct.at + 5] = 'x'; }, "bad product"},
      {"facility with a space", [](Image &i) { i[lm::kFacility.at] = ' '; }, "bad facility"},
      {"language code with '.'", [](Image &i) { i[lm::kLanguageCode.at + 1] = '.'; }, "bad language code"},
      {"language code of 100 bytes", [](Image &i) { std::memset(&i[lm::kLanguageCode.at], 'c', 100); },
       "bad language code"},
      {"message count", [](Image &i) { store32(i, lm::kMessageCount.at, 31); }, "counts 31 messages"},
      {"checksum", [](Image &i) { i[lm::kChecksum.at] ^= 1; }, "checksum", true},
      {"a text byte without the checksum", [](Image &i) { i[kFirstText + 100] ^= 1; }, "checksum", true},
      // The range index.
      {"range first", [](Image &i) { store16(i, lm::kBlockBytes, 9); }, "range index entry says 9.."},
      {"range last", [](Image &i) { store16(i, lm::kBlockBytes + 6, 1000); }, "range index entry says"},
      {"byte after the last range", [](Image &i) { i[lm::kBlockBytes + 5 * 4] = 1; }, "after the last range"},
      {"last byte of the index", [](Image &i) { i[2 * lm::kBlockBytes - 1] = 1; }, "after the last range"},
      {"overlapping text ranges",
       [](Image &i) {
         // The second text block starts at the first one's last number.
         const std::uint32_t last = lm::loadLe16(i.data(), lm::kBlockBytes + 2);
         // Entry and index are changed together. If only one were, the check would find that the
         // index disagrees with the block, and the overlap would go untested. The block's first
         // number goes from 30 to 28, still below the 32 that follows, so its own order stays
         // intact.
         store16(i, entryAt(kSecondText, 0), last);
         store16(i, lm::kBlockBytes + 4, last);
       },
       "does not follow"},
      {"overlapping secondary ranges",
       [](Image &i) {
         // Range 3 is the first secondary one, after the three text ranges, and range 4 the
         // second. Again both the block and its index entry are changed, here from 46 to 42.
         const std::uint32_t last = lm::loadLe16(i.data(), lm::kBlockBytes + 3 * 4 + 2);
         store16(i, entryAt(kFirstSecond + lm::kBlockBytes, 0), last);
         store16(i, lm::kBlockBytes + 4 * 4, last);
       },
       "does not follow"},
      // A block's index.
      {"entry count 0", [](Image &i) { store16(i, kFirstText, 0); }, "entry count 0"},
      {"entry count 85", [](Image &i) { store16(i, kFirstText, 85); }, "entry count 85"},
      {"first offset", [](Image &i) { store16(i, entryAt(kFirstText, 0) + 4, 100); }, "first text starts at 100"},
      {"offsets decrease",
       [](Image &i) { store16(i, entryAt(kFirstText, 3) + 4, lm::loadLe16(i.data(), entryAt(kFirstText, 2) + 4) - 1); },
       "offsets decrease at entry 3"},
      {"numbers repeat",
       [](Image &i) { store16(i, entryAt(kFirstText, 2), lm::loadLe16(i.data(), entryAt(kFirstText, 1))); },
       "numbers do not increase at entry 2"},
      {"numbers decrease", [](Image &i) { store16(i, entryAt(kFirstText, 2), 11); }, "numbers do not increase"},
      {"closing number",
       [firstCount](Image &i) { store16(i, entryAt(kFirstText, firstCount), 7); }, "closing entry"},
      {"closing attribute",
       [firstCount](Image &i) { store16(i, entryAt(kFirstText, firstCount) + 2, 7); }, "closing entry"},
      {"closing offset past 512",
       [firstCount](Image &i) { store16(i, entryAt(kFirstText, firstCount) + 4, 513); }, "past the block"},
      {"byte after the texts", [firstEnd](Image &i) { i[kFirstText + firstEnd] = 'x'; }, "after the texts is not zero"},
      {"last byte of a block", [](Image &i) { i[kFirstText + 511] = 'x'; }, "byte 511 after the texts"},
      {"secondary block count 85", [](Image &i) { store16(i, kFirstSecond, 85); }, "block 5: entry count 85"},
      {"secondary text without a text",
       [](Image &i) {
         // An entry inside the block moves to an odd number, which has no text.
         store16(i, entryAt(kFirstSecond, 1), lm::loadLe16(i.data(), entryAt(kFirstSecond, 1)) + 1);
       },
       "which has no text"},
      {"secondary text past the last text",
       [](Image &i) {
         // The last entry moves from 66 to 500, beyond the last text, 68. The range index gets the
         // same value, so the only thing left to refuse is that message 500 has no text.
         const std::uint32_t count = lm::loadLe16(i.data(), kFirstSecond + lm::kBlockBytes);
         store16(i, entryAt(kFirstSecond + lm::kBlockBytes, count - 1), 500);
         store16(i, lm::kBlockBytes + 4 * 4 + 2, 500);
       },
       "secondary text of message 500"},
  };
  for (const Malformed &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> image = base;
    c.breakIt(image);
    // The repair needs a whole header block to write into, so images cut shorter than that are
    // left as they are.
    if (!c.keepChecksum && image.size() >= lm::kBlockBytes) fixChecksum(image);
    char reason[200];
    // With no zero anywhere in the buffer beforehand, the string searched below ends only where
    // checkFile ended it.
    std::memset(reason, 'x', sizeof reason);
    // An empty file is passed as a null pointer with length 0, which must be refused without being
    // read.
    EXPECT_FALSE(lm::checkFile(image.empty() ? nullptr : image.data(), static_cast<std::uint32_t>(image.size()),
                               reason, sizeof reason));
    EXPECT_NE(std::strstr(reason, c.reason), nullptr) << reason;
  }

  // The reason is cut to the room given, and a null reason is allowed.
  std::vector<unsigned char> image = base;
  // A wrong first byte breaks the magic, so there is a reason to report that is longer than the
  // small buffer.
  image[0] = 'X';
  char shortReason[8];
  EXPECT_FALSE(lm::checkFile(image.data(), static_cast<std::uint32_t>(image.size()), shortReason, sizeof shortReason));
  // Of 8 bytes, 7 hold the start of the reason and the last holds the closing zero.
  EXPECT_EQ(std::strlen(shortReason), sizeof shortReason - 1);
  EXPECT_FALSE(lm::checkFile(image.data(), static_cast<std::uint32_t>(image.size()), nullptr, 0));
}

TEST(MsgcCheckTest, UTF16TextsHaveEvenLengths) {
  std::vector<unsigned char> image = smallFile("UTF-16");
  ASSERT_TRUE(lm::checkFile(image.data(), static_cast<std::uint32_t>(image.size()), nullptr, 0));
  // One byte moves from the first text to the second.
  const std::uint32_t block = 1 + lm::indexBlocksOf(image.data());
  // Entry 1's offset is both the end of the first text and the start of the second, so lowering it
  // by 1 turns lengths of 80 and 80 into 79 and 81. The offsets still increase and still lie
  // inside the block, so only the rule about even lengths is broken.
  store16(image, entryAt(block * lm::kBlockBytes, 1) + 4,
          lm::loadLe16(image.data(), entryAt(block * lm::kBlockBytes, 1) + 4) - 1);
  fixChecksum(image);
  char reason[200];
  EXPECT_FALSE(lm::checkFile(image.data(), static_cast<std::uint32_t>(image.size()), reason, sizeof reason));
  EXPECT_NE(std::strstr(reason, "odd length"), nullptr) << reason;
}

// ---- Truncations and one-byte changes ------------------------------------------------------

// True when byte at of image lies where a change can leave a well-formed file: the
// character-set id, the names, an attribute word, the number of an entry that is
// neither the first nor the last of its block, the offset of any entry but the
// first (a text boundary may move between texts), a text byte.
bool mayChange(const std::vector<unsigned char> &image, std::uint32_t at) {
  // Another id is still an id as far as the file check goes, since it refuses the value 0 but does
  // not look the set up.
  if (at >= lm::kCharsetId.at && at < lm::kCharsetId.end()) return true;
  if (at >= lm::kProduct.at && at < lm::kHeaderEnd) return true;
  const std::uint32_t firstBlock = 1 + lm::indexBlocksOf(image.data());
  const std::uint32_t k = at / lm::kBlockBytes;
  // The remaining header bytes, the range index and its padding are tied to other parts of the
  // file or must be zero, so no single change there passes.
  if (k < firstBlock) return false;
  const unsigned char *block = image.data() + k * lm::kBlockBytes;
  const std::uint32_t offset = at % lm::kBlockBytes;
  const std::uint32_t count = lm::loadLe16(block, 0);
  if (offset >= 2 && offset < 2 + lm::kEntryBytes * (count + 1)) {
    // Turns the offset into an entry index and a word within the entry: 0 for the number, 1 for
    // the attribute, 2 for the text offset.
    const std::uint32_t entry = (offset - 2) / lm::kEntryBytes;
    const std::uint32_t word = (offset - 2) % lm::kEntryBytes / 2;
    if (entry == count) return word == 2; // the closing offset may take in zero bytes
    // The first and last numbers are repeated in the range index, so changing them in the block
    // alone is a mismatch. The first offset is fixed by the entry count, since the texts start
    // right after the closing entry.
    return word == 1 || (word == 0 && entry != 0 && entry + 1 != count) || (word == 2 && entry != 0);
  }
  // Only the texts remain. The entry count lies before them and the zero bytes after them, and a
  // change to either is refused. In the first text block this accepts offsets 68 to 467.
  return offset >= lm::loadLe16(block, 6) && offset < lm::loadLe16(block, 2 + count * lm::kEntryBytes + 4);
}

// Reads every number's text and secondary text out of a file the check accepted:
// under ASan this proves the readers stay inside it.
std::size_t readEverything(const std::vector<unsigned char> &image) {
  // Counting the bytes that are not zero makes use of each byte read and gives the caller
  // something to check.
  std::size_t bytes = 0;
  // The numbers of smallFile end at 68, and an accepted change keeps an inner number between the
  // first and last of its block, so 200 covers them with numbers outside the ranges to spare.
  for (std::uint32_t number = 0; number < 200; ++number) {
    for (const bool secondary : {false, true}) {
      const std::int32_t k = lm::findBlock(image.data(), number, secondary);
      if (k < 0) continue;
      const unsigned char *block = image.data() + static_cast<std::uint32_t>(k) * lm::kBlockBytes;
      for (std::uint32_t i = 0; i < lm::loadLe16(block, 0); ++i) {
        if (lm::loadLe16(block, 2 + i * lm::kEntryBytes) != number) continue;
        const std::uint32_t from = lm::loadLe16(block, 2 + i * lm::kEntryBytes + 4);
        const std::uint32_t to = lm::loadLe16(block, 2 + (i + 1) * lm::kEntryBytes + 4);
        for (std::uint32_t b = from; b < to; ++b) bytes += block[b] != 0 ? 1 : 0;
      }
    }
  }
  return bytes;
}

// Tries each length from 0 to 3583. Cuts at a block border are included, where the size is a whole
// number of blocks and only the header shows that some are missing.
TEST(MsgcCheckTest, EveryTruncationIsRefused) {
  const std::vector<unsigned char> image = smallFile();
  for (std::uint32_t bytes = 0; bytes < image.size(); ++bytes) {
    // A copy of exactly the bytes kept, so that ASan sees any read past them.
    const std::vector<unsigned char> cut(image.begin(), image.begin() + bytes);
    ASSERT_FALSE(lm::checkFile(cut.empty() ? nullptr : cut.data(), bytes, nullptr, 0)) << bytes;
  }
}

// Checks two things for each changed byte: the checksum alone catches the change, and once the
// checksum is repaired, what still passes lies where mayChange allows it. mayChange may allow more
// than passes, because a change there can still break an order or a name.
TEST(MsgcCheckTest, EveryOneByteChangeIsRefusedOrLeavesAWellFormedFile) {
  const std::vector<unsigned char> base = smallFile();
  const std::uint32_t bytes = static_cast<std::uint32_t>(base.size());
  std::size_t accepted = 0;
  for (std::uint32_t at = 0; at < bytes; ++at) {
    // The lowest bit, the highest bit and all bits of the byte: a small step, a large one and a
    // complete inversion.
    for (const unsigned char flip : {0x01, 0x80, 0xFF}) {
      std::vector<unsigned char> image = base;
      image[at] ^= flip;
      // Any one-byte change alters the checksum.
      ASSERT_FALSE(lm::checkFile(image.data(), bytes, nullptr, 0)) << at;
      // With the checksum made right, only the bytes that may change pass, and the
      // readers stay inside what passed.
      if (at >= lm::kChecksum.at && at < lm::kChecksum.end()) continue;
      // The checksum's own bytes were skipped just above, because repairing them would undo the
      // change and give back the base image, which passes.
      fixChecksum(image);
      if (!lm::checkFile(image.data(), bytes, nullptr, 0)) continue;
      ++accepted;
      // The question is put to base, not to the changed image, whose counts and offsets may be the
      // very bytes that were altered.
      ASSERT_TRUE(mayChange(base, at)) << "byte " << at << " ^ " << int(flip) << " passes the check";
      EXPECT_GT(readEverything(image), 0u);
    }
  }
  // Shows that some changes did get through, so the checks on accepted images were really carried
  // out.
  EXPECT_GT(accepted, 0u);
}

// ---- The embedding source ---------------------------------------------------------------

// The bytes of the string literals of one array definition in source.
std::vector<unsigned char> literalBytes(const std::string &source, const std::string &name) {
  // Undoes the escaping of embeddedSource by hand, so the test can compare bytes without compiling
  // the generated text. It understands plain characters and escapes of exactly three octal digits,
  // the form it expects the generator to write.
  std::vector<unsigned char> bytes;
  // The bracket makes the name match as a whole, so that the array is found and not a longer name
  // that starts the same way.
  std::size_t at = source.find(name + "[");
  at = source.find('=', at);
  // A literal cannot contain a raw line end, so a semicolon followed by one is the end of the
  // definition even if the data has semicolons of its own.
  const std::size_t end = source.find(";\n", at);
  bool inString = false;
  for (std::size_t i = at; i < end; ++i) {
    const char c = source[i];
    if (!inString) {
      // Between literals everything but an opening quote is passed over, so that a definition
      // split into several strings gives one run of bytes.
      inString = c == '"';
    } else if (c == '"') {
      inString = false;
    } else if (c == '\\') {
      // Three octal digits make one byte: \101 is 1 * 64 + 0 * 8 + 1 = 65. The three digits are
      // then skipped here and the backslash by the loop itself.
      bytes.push_back(static_cast<unsigned char>((source[i + 1] - '0') * 64 + (source[i + 2] - '0') * 8 +
                                                 (source[i + 3] - '0')));
      i += 3;
    } else {
      bytes.push_back(static_cast<unsigned char>(c));
    }
  }
  return bytes;
}

TEST(MsgcEmbedTest, LiteralsHoldTheImagesExactly) {
  // With no files the array still has one entry, all null, because C++ has no arrays of length
  // zero. The count of 0 tells a user of the array to ignore it.
  const std::string none = msgc::embeddedSource({});
  EXPECT_NE(none.find("kMessageFiles[1] = {{nullptr, nullptr, 0}}"), std::string::npos);
  EXPECT_NE(none.find("kMessageFileCount = 0;"), std::string::npos);

  std::vector<msgc::BuiltFile> files = {{"lxu-cli-us.nlm", "lxu-cli-us.txt", smallFile()},
                                        {"lxu-cli-x.nlm", "lxu-cli-x.txt", {}}};
  // Every byte value, with the characters a literal must escape ("?" for trigraphs).
  for (int b = 0; b < 256; ++b) files[1].image.push_back(static_cast<unsigned char>(b));
  // Adds quotes, a backslash and the sequences that a compiler with trigraphs would read as '#'
  // and as a backslash. The \? escapes keep the same thing from happening to this test's own
  // literal.
  for (const char c : std::string("\"\\?\?=?\?/\"")) files[1].image.push_back(static_cast<unsigned char>(c));
  const std::string source = msgc::embeddedSource(files);
  // The arrays are numbered by the files' position in the list. The zero that ends a C string is
  // not part of what literalBytes returns, so the comparison is with the image alone.
  EXPECT_EQ(literalBytes(source, "kMessageFile0"), files[0].image);
  EXPECT_EQ(literalBytes(source, "kMessageFile1"), files[1].image);
  // 3584 is the 7 blocks of 512 bytes of smallFile. The length is stored beside the pointer
  // because an image contains zero bytes and cannot be measured as a string.
  EXPECT_NE(source.find("{\"lxu-cli-us.nlm\", kMessageFile0, 3584u}"), std::string::npos);
  EXPECT_NE(source.find("kMessageFileCount = 2;"), std::string::npos);
  EXPECT_NE(source.find("lxu-cli-us.txt, lxu-cli-x.txt"), std::string::npos);
  // The same files must give the same text again, so nothing that varies from run to run may get
  // into the generated source.
  EXPECT_EQ(source, msgc::embeddedSource(files));
}

} // namespace
