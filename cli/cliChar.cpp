// cli/cliChar.cpp: the char command: everything the character services say about
// each character of a text, one aligned block per character, and its entry.
// Each service gets the character in the form it reads: classes 16, 21 and 22 and
// the compatibility test take a supplementary character packed, the rest a code point.
#include <cstdio>
#include <iterator>

#include "cli/cliCommand.h"
#include "layout/charData.h"

namespace lxucli {

namespace {

namespace cd = layout::chardata;

// Plain-word descriptions of the general categories, indexed by category code
// like cd::kCategoryNames, which gives the two-letter abbreviations.
constexpr std::string_view kCategoryDescriptions[] = {
    "unassigned",          "nonspacing mark",       "spacing mark",        "enclosing mark",
    "decimal digit",       "letter number",         "other number",        "space separator",
    "line separator",      "paragraph separator",   "control",             "format",
    "surrogate",           "private use",           "uppercase letter",    "lowercase letter",
    "titlecase letter",    "modifier letter",       "other letter",        "connector punctuation",
    "dash punctuation",    "open punctuation",      "close punctuation",   "other punctuation",
    "math symbol",         "currency symbol",       "modifier symbol",     "other symbol",
    "initial punctuation", "final punctuation",
};
// describeCharacter indexes this table with the category code, so it needs exactly one entry per
// code. The two checks after it sample the order at Lt and at Pf, the last entry. Two other
// entries swapped by mistake would still compile, so keep the list in the order of the codes.
static_assert(std::size(kCategoryDescriptions) == cd::kCategoryCount);
static_assert(kCategoryDescriptions[static_cast<unsigned>(cd::Category::Lt)] == "titlecase letter");
static_assert(kCategoryDescriptions[static_cast<unsigned>(cd::Category::Pf)] == "final punctuation");

// Names of the character classes 0..23 of lxu4TstClass.
constexpr const char* kClassNames[24] = {
    "letter",       "letter-not-modifier",       "lowercase",    "uppercase",     "titlecase",
    "letter-or-number", "decimal-digit",         "hex-digit",    "control",       "punctuation",
    "space",        "separator",                 "mark-digit-letter", "number-letter-punctuation",
    "graphic",      "xml-char",                  "xml-letter",   "xml-space",     "xml-digit",
    "xml-combining", "xml-extender",             "xml-namechar", "xml-namestart", "xml-pubid",
};

// Names of the display-width classes, indexed by the class.
constexpr const char* kWidthClassNames[] = {"unspecified", "narrow", "wide", "ambiguous"};
// describeCharacter uses the width class directly as an index, so these checks tie each constant
// to the position of its name. A new width class needs a name here as well.
static_assert(cd::kWidthUnspecified == 0 && cd::kWidthNarrow == 1 && cd::kWidthWide == 2 &&
              cd::kWidthAmbiguous == 3 && std::size(kWidthClassNames) == 4);

// The general category code of cp.
[[nodiscard]] std::uint32_t categoryOfCharacter(lxuContext* ctx, std::uint32_t cp) {
  return cd::categoryOf(static_cast<std::uint16_t>(lxu4Property(ctx, cp)));
}

// The width the labels are padded to, so that values line up.
constexpr std::size_t kLabelColumns = 17;
// describeClasses breaks its list so that lines end by this column, which leaves 79 - 17 = 62
// columns for the names beside the label.
constexpr std::size_t kLineColumns = 79;

// Pads the indented name with spaces to kLabelColumns: "  upper" is 7 characters and gets 10
// spaces. The resize would also cut a longer label, so a name can have at most 14 characters if a
// space is to remain before the value; "compatibility" has 13.
[[nodiscard]] std::string label(const char* name) {
  std::string s = "  ";
  s += name;
  s.resize(kLabelColumns, ' ');
  return s;
}

// The character itself for display, or "" when printing it would disturb the
// terminal or show nothing (controls, format characters, separators, surrogates,
// private use, unassigned). A mark is shown on a dotted circle.
[[nodiscard]] std::string glyph(lxuContext* ctx, std::uint32_t cp) {
  // The cast is not range-checked. A code outside the named categories matches no case and is
  // treated as printable, as is a space separator (Zs), which comes back as the space itself.
  const auto category = static_cast<cd::Category>(categoryOfCharacter(ctx, cp));
  bool mark = false;
  switch (category) {
  case cd::Category::Cc: case cd::Category::Cf: case cd::Category::Cs: case cd::Category::Co:
  case cd::Category::Zl: case cd::Category::Zp: case cd::Category::Cn:
    return "";
  case cd::Category::Mn: case cd::Category::Mc: case cd::Category::Me:
    mark = true;
    break;
  default:
    break;
  }
  std::string s;
  // The dotted circle gives the mark a base to sit on; without it the terminal would combine the
  // mark with the blank printed before it.
  if (mark) appendUtf8(s, 0x25CC);
  appendUtf8(s, cp);
  return s;
}

// "U+0041 A" for one mapped code point.
[[nodiscard]] std::string describeCodePoint(lxuContext* ctx, std::uint32_t cp) {
  std::string s = formatCodePoint(cp);
  const std::string g = glyph(ctx, cp);
  // A mapping result without a glyph is shown by its code point alone, with no trailing blank.
  if (!g.empty()) s += " " + g;
  return s;
}

// The decomposition of type `type`: "none" when it is the character itself,
// else its code points and text.
[[nodiscard]] std::string describeDecomposition(lxuContext* ctx, const CharAt& c, std::uint32_t type) {
  // Twenty units is a first guess at the length. The count returned is the length the whole
  // sequence needs, which may be larger than the buffer.
  Units units(20);
  std::int32_t n = lxu4Decomposition(ctx, units.data(), static_cast<std::uint32_t>(units.size()), c.codePoint, type);
  // The negative results have to be handled before n is converted to std::size_t below, where they
  // would turn into huge lengths.
  if (n == LXU_DECOMP_SURROGATE) return "none (a lone surrogate)";
  if (n == LXU_DECOMP_NO_DATA) return "unavailable: no character data";
  if (n < 0) return "unexpected result " + std::to_string(n);
  // The sequence did not fit, so the buffer grows to the reported length and the call is repeated
  // to fill it.
  if (static_cast<std::size_t>(n) > units.size()) {
    units.resize(static_cast<std::size_t>(n));
    n = lxu4Decomposition(ctx, units.data(), static_cast<std::uint32_t>(units.size()), c.codePoint, type);
  }
  // Cuts the buffer to the units written, because the comparison and the loop below take
  // units.size() as the length of the sequence.
  units.resize(static_cast<std::size_t>(n));
  if (n == 0) return "empty";
  // Both tests are needed. U+00C9 becomes U+0045 U+0301, two units against one, so the length
  // tells them apart; U+2126 becomes U+03A9, one unit each, and only the code point differs.
  const bool itself = units.size() == c.units && charAt(units, 0).codePoint == c.codePoint;
  if (itself) return "none";
  std::string points;
  std::string text;
  for (std::size_t i = 0; i < units.size();) {
    const CharAt d = charAt(units, i);
    if (!points.empty()) points += ' ';
    points += formatCodePoint(d.codePoint);
    // A surrogate without its partner has no UTF-8 form, so it appears among the code points but
    // not in the quoted text.
    if (!d.loneSurrogate) appendUtf8(text, d.codePoint);
    i += d.units;
  }
  return points + "  \"" + text + "\"";
}

// The classes of c as "0 letter, 3 uppercase, ...", wrapped under the label.
[[nodiscard]] std::string describeClasses(lxuContext* ctx, const CharAt& c) {
  // The names are collected first because an item carries a comma only when another follows, and
  // the comma counts towards the line width.
  std::vector<std::string> names;
  for (std::uint32_t k = 0; k < 24; ++k) {
    const bool wantsPacked = k == 16 || k == 21 || k == 22;
    if (lxu4TstClass(ctx, wantsPacked ? c.packed : c.codePoint, k) != 0)
      names.push_back(std::to_string(k) + " " + kClassNames[k]);
  }
  // This test is a separate service and not one of the numbered classes, so its entry has no
  // number.
  if (lxu4TstClsIsCompatibleChar(ctx, c.packed) != 0) names.push_back("compatibility-char");
  if (names.empty()) return "none";
  std::string out;
  std::size_t column = kLabelColumns;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string item = names[i] + (i + 1 < names.size() ? "," : "");
    // The first condition keeps a line from being broken before it holds an item, so an overlong
    // name cannot leave an empty line. With classes 0, 1, 3 and 5, column runs 17, 26, 49, 62;
    // adding a space and the 19 characters of "5 letter-or-number," would give 82, more than 79,
    // so that item starts a new line.
    if (column > kLabelColumns && column + 1 + item.size() > kLineColumns) {
      out += "\n" + std::string(kLabelColumns, ' ');
      column = kLabelColumns;
    } else if (column > kLabelColumns) {
      out += ' ';
      ++column;
    }
    out += item;
    column += item.size();
  }
  return out;
}

// Builds the whole block for c, which must be the character that charAt found at index in text;
// text is needed only to show the raw units. Every line ends in a line feed, so runChar can join
// blocks directly.
[[nodiscard]] std::string describeCharacter(lxuContext* ctx, const CharAt& c, const Units& text, std::size_t index) {
  std::string out = formatCodePoint(c.codePoint);
  if (c.loneSurrogate) {
    out += "  (lone surrogate)";
  } else if (const std::string g = glyph(ctx, c.codePoint); !g.empty()) {
    out += "  " + g;
  }
  out += '\n';

  out += label("utf-16") + formatUnit(text[index]);
  // A unit count of 2 means a surrogate pair, so the unit after index belongs to this character.
  if (c.units == 2) out += " " + formatUnit(text[index + 1]);
  out += '\n';

  // Category and width class are both taken from this one value, which is also printed, so the
  // three always agree.
  const std::uint32_t property = lxu4Property(ctx, c.codePoint);
  const std::uint32_t category = cd::categoryOf(static_cast<std::uint16_t>(property));
  const std::uint32_t widthClass = cd::widthClassOf(static_cast<std::uint16_t>(property));
  char buf[160];
  // The check guards both name tables, which have kCategoryCount entries; a code beyond them is
  // printed as a number.
  if (category < cd::kCategoryCount) {
    const std::string_view code = cd::kCategoryNames[category];
    const std::string_view description = kCategoryDescriptions[category];
    // A string_view need not end in a zero byte, so the length goes along as the precision, which
    // printf requires to be an int.
    std::snprintf(buf, sizeof buf, "%.*s %.*s, width %s (property 0x%04X)", static_cast<int>(code.size()), code.data(),
                  static_cast<int>(description.size()), description.data(), kWidthClassNames[widthClass],
                  static_cast<unsigned>(property));
  } else {
    std::snprintf(buf, sizeof buf, "code %u (no category), width %s (property 0x%04X)", static_cast<unsigned>(category),
                  kWidthClassNames[widthClass], static_cast<unsigned>(property));
  }
  out += label("category") + buf + '\n';
  out += label("classes") + describeClasses(ctx, c) + '\n';

  out += label("upper") + describeCodePoint(ctx, lxu4CnvCase(ctx, c.codePoint, LXU_CASE_UPPER)) + '\n';
  out += label("lower") + describeCodePoint(ctx, lxu4CnvCase(ctx, c.codePoint, LXU_CASE_LOWER)) + '\n';
  out += label("title") + describeCodePoint(ctx, lxu4CnvCase(ctx, c.codePoint, LXU_CASE_TITLE)) + '\n';
  out += label("base letter") + describeCodePoint(ctx, lxu4CnvCase(ctx, c.codePoint, LXU_CASE_NOACCENT)) + '\n';

  out += label("canonical") + describeDecomposition(ctx, c, LXU_DECOMP_CANONICAL) + '\n';
  out += label("compatibility") + describeDecomposition(ctx, c, LXU_DECOMP_COMPATIBILITY) + '\n';

  out += label("combining") + std::to_string(lxu4GCombiningClass(ctx, c.codePoint)) + '\n';
  const std::int32_t numeric = lxu4GNumValue(ctx, c.codePoint);
  // Zero is a real value, as for the digit 0, so only a negative result reads as "none".
  out += label("numeric") + (numeric < 0 ? std::string("none") : std::to_string(numeric)) + '\n';
  return out;
}

// Argument 0 exists because kCharCommand asks for exactly one and the dispatcher checks the count
// before the call. decodeArgument has already printed the error when it fails.
int runChar(const Session& session, const CommandLine& line) {
  Units text;
  if (!decodeArgument(session, "TEXT", line.arguments[0], text)) return kExitBadInput;
  if (text.empty()) {
    printOut("(no characters)\n");
    return kExitOk;
  }
  std::string out;
  // The step is the character's own length, 1 or 2 units, so a surrogate pair gives one block and
  // not two.
  for (std::size_t i = 0; i < text.size();) {
    const CharAt c = charAt(text, i);
    if (i > 0) out += '\n';
    out += describeCharacter(session.ctx, c, text, i);
    i += c.units;
  }
  printOut(out);
  return kExitOk;
}

} // namespace

// The fields are filled by position: no flags, no valued options, one argument at least and at
// most, and a context set up before the run. The class list in the help text repeats kClassNames,
// so change both together.
constinit const Command kCharCommand = {
    "char",
    "char TEXT",
    "properties, classes, mappings and decompositions of each character",
    "Prints, for each character of TEXT: its code point and UTF-16 units, general\n"
    "category, display-width class, the character classes it belongs to (with\n"
    "their class numbers), its upper, lower and title case mappings and its base\n"
    "letter, its canonical and compatibility decompositions, its canonical\n"
    "combining class and its numeric value.\n"
    "\n"
    "Classes: 0 letter, 1 letter-not-modifier, 2 lowercase, 3 uppercase,\n"
    "4 titlecase, 5 letter-or-number, 6 decimal-digit, 7 hex-digit,\n"
    "8 control (control, format, line and paragraph separators), 9 punctuation,\n"
    "10 space, 11 separator, 12 mark-digit-letter, 13 number-letter-punctuation,\n"
    "14 graphic (assigned, not control, format, surrogate or private use),\n"
    "15 xml-char, 16 xml-letter, 17 xml-space, 18 xml-digit, 19 xml-combining,\n"
    "20 xml-extender, 21 xml-namechar, 22 xml-namestart, 23 xml-pubid.\n"
    "'compatibility-char' is added when the character has a compatibility\n"
    "decomposition and no canonical one.\n"
    "\n"
    "Case mappings depend on the category: upper maps lowercase letters (Ll)\n"
    "only, lower (and the lower-casing in the base letter) uppercase letters (Lu)\n"
    "only, title every category but Lt. So a titlecase letter such as U+01C5 and\n"
    "the letters of category Nl or So such as U+216B and U+24B6 keep themselves\n"
    "under upper and lower.\n"
    "\n"
    "A lone surrogate (given with --escapes, as \\uD800) is shown as one unit.\n"
    "\n"
    "Example: lxu char 'Ǆ'\n",
    {},
    {},
    1,
    1,
    true,
    runChar,
};

} // namespace lxucli
