// tests/ident/identifierTest.cpp: lxuZelIdentifier: a table of the edges (empty
// texts, marks, zero units and len, pairs and lone surrogates), then every code
// point as the first and as a later character against a reference written from
// ICU's general categories, and reads that must stop at len (a text placed
// against an unreadable page).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/guardedPage.h"
#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

class Identifier : public ContextTest {
protected:
  // lxuZelIdentifier on text in an exactly sized buffer, len units examined.
  static int32_t check(const std::u16string &text, std::uint32_t len) {
    const std::vector<lxuCodeUnit> units(text.begin(), text.end());
    return lxuZelIdentifier(ctx, units.empty() ? nullptr : units.data(), len);
  }
  static int32_t check(const std::u16string &text) { return check(text, static_cast<std::uint32_t>(text.size())); }
};

// A letter is any of the five letter categories, a digit a decimal digit; a lone
// surrogate unit is neither.
[[nodiscard]] bool isLetter(std::uint32_t cp) {
  if (isSurrogate(cp)) return false;
  switch (u_charType(static_cast<UChar32>(cp))) {
  case U_UPPERCASE_LETTER: case U_LOWERCASE_LETTER: case U_TITLECASE_LETTER:
  case U_MODIFIER_LETTER: case U_OTHER_LETTER:
    return true;
  default:
    return false;
  }
}
[[nodiscard]] bool isDigit(std::uint32_t cp) {
  return !isSurrogate(cp) && u_charType(static_cast<UChar32>(cp)) == U_DECIMAL_DIGIT_NUMBER;
}

struct Case {
  std::u16string text;
  std::uint32_t len; // kWhole: the text's own length
  int32_t valid;
};
constexpr std::uint32_t kWhole = 0xFFFFFFFEu;

TEST_F(Identifier, Edges) {
  const std::vector<Case> cases = {
      // Empty: len 0, or a zero first unit.
      {u"", 0, 0}, {u"A", 0, 0}, {std::u16string(u"\0A", 2), kWhole, 0},
      // A letter first, then letters, digits and the three marks.
      {u"A1_$#", kWhole, 1}, {u"a", kWhole, 1}, {u"Z9", kWhole, 1}, {u"x#$_", kWhole, 1},
      {u"1A", kWhole, 0}, {u"_A", kWhole, 0}, {u"#A", kWhole, 0}, {u"$A", kWhole, 0},
      {u"A-B", kWhole, 0}, {u"A B", kWhole, 0}, {u"A.B", kWhole, 0}, {u"A@", kWhole, 0},
      // A zero unit ends the check; len ends it too; 0xFFFFFFFF reads to the zero.
      {std::u16string(u"AB\0-!", 5), kWhole, 1}, {std::u16string(u"AB\0-!", 5), 9, 1},
      {u"AB-", 2, 1}, {u"AB-", 3, 0}, {u"A1", 0xFFFFFFFFu, 1}, {u"A-", 0xFFFFFFFFu, 0},
      // Letters and digits of any script; another script's digit not first.
      {u"\u00E9t\u00E9", kWhole, 1}, {u"\u4E00\u4E8C", kWhole, 1}, {u"A\u0661", kWhole, 1},
      {u"\u0661A", kWhole, 0}, {u"\u02B0", kWhole, 1}, {u"A\u0300", kWhole, 0}, {u"\u2160", kWhole, 0},
      // Supplementary letters as pairs, first and later (U+10400, U+1D7CE digit).
      {u"\U00010400", kWhole, 1}, {u"A\U00010400", kWhole, 1}, {u"A\U0001D7CE", kWhole, 1},
      {u"\U0001D7CE", kWhole, 0}, {u"A\U0001F600", kWhole, 0},
      // A high surrogate cut off by len, or not followed by a low one; lone lows.
      {u"\U00010400", 1, 0}, {u"A\U00010400", 2, 0}, {u"\xD801", kWhole, 0}, {u"A\xD801", kWhole, 0},
      {u"\xD801" u"A", kWhole, 0}, {u"A\xD801" u"A", kWhole, 0}, {u"\xDC00", kWhole, 0},
      {u"A\xDC00", kWhole, 0}, {std::u16string(u"A\xD801\0", 3), kWhole, 0},
  };
  for (const Case &c : cases) {
    const std::uint32_t len = c.len == kWhole ? static_cast<std::uint32_t>(c.text.size()) : c.len;
    std::u16string text = c.text;
    if (len == 0xFFFFFFFFu) text.push_back(0);
    EXPECT_EQ(check(text, len), c.valid) << hexUnits(c.text) << " len " << len;
  }
}

// Every code point alone (a letter is valid), after a letter (a letter or a
// decimal digit is valid), and before a letter (as alone); supplementary ones as
// pairs, surrogates as lone units.
TEST_F(Identifier, EveryCodePointFirstAndLater) {
  Mismatches bad("lxuZelIdentifier");
  std::vector<lxuCodeUnit> text(4);
  auto run = [&](const std::u16string &s, int32_t want, const char *where, std::uint32_t cp) {
    text.assign(s.begin(), s.end());
    const int32_t got = lxuZelIdentifier(ctx, text.data(), static_cast<std::uint32_t>(text.size()));
    if (got != want) bad.add(hex(cp) + " " + where + ": " + std::to_string(got));
  };
  for (std::uint32_t cp = 1; cp <= kMaxCodePoint; ++cp) {
    if (cp == '#' || cp == '_' || cp == '$') continue; // in the table above
    const std::u16string u = units(cp);
    const int32_t letter = isLetter(cp) ? 1 : 0;
    run(u, letter, "alone", cp);
    run(u + u"b", letter, "first", cp);
    run(u"a" + u, letter | (isDigit(cp) ? 1 : 0), "later", cp);
  }
  EXPECT_TRUE(bad.none());
}

// Nothing past len is read: a text that ends at an unreadable page, its last unit
// a high surrogate or a letter.
TEST_F(Identifier, ReadsStopAtLen) {
  GuardedPage page;
  const std::vector<std::pair<std::u16string, int32_t>> texts = {
      {u"\xD801", 0}, {u"A\xD801", 0}, {u"AB", 1}, {u"A\U00010400", 1}, {u"A1#", 1}};
  for (const auto &[text, valid] : texts) {
    const lxuCodeUnit *start = page.place(text);
    EXPECT_EQ(lxuZelIdentifier(ctx, start, static_cast<std::uint32_t>(text.size())), valid) << hexUnits(text);
  }
}

} // namespace
} // namespace lxutest
