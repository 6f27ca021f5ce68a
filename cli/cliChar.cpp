// cli/cliChar.cpp: the char command: everything the character services say about
// each character of a text, one aligned block per character.
// Each service gets the character in the form it reads: classes 16, 21 and 22 and
// the compatibility test take a supplementary character packed, the rest a code point.
#include <cstdio>

#include "cli/cliCommand.h"

namespace lxucli {

namespace {

// Two-letter codes and names of the general category codes 0..29.
struct CategoryName {
  const char* code;
  const char* name;
};
constexpr CategoryName kCategories[30] = {
    {"Cn", "unassigned"},          {"Mn", "nonspacing mark"},      {"Mc", "spacing mark"},
    {"Me", "enclosing mark"},      {"Nd", "decimal digit"},        {"Nl", "letter number"},
    {"No", "other number"},        {"Zs", "space separator"},      {"Zl", "line separator"},
    {"Zp", "paragraph separator"}, {"Cc", "control"},              {"Cf", "format"},
    {"Cs", "surrogate"},           {"Co", "private use"},          {"Lu", "uppercase letter"},
    {"Ll", "lowercase letter"},    {"Lt", "titlecase letter"},     {"Lm", "modifier letter"},
    {"Lo", "other letter"},        {"Pc", "connector punctuation"}, {"Pd", "dash punctuation"},
    {"Ps", "open punctuation"},    {"Pe", "close punctuation"},    {"Po", "other punctuation"},
    {"Sm", "math symbol"},         {"Sc", "currency symbol"},      {"Sk", "modifier symbol"},
    {"So", "other symbol"},        {"Pi", "initial punctuation"},  {"Pf", "final punctuation"},
};

// Names of the character classes 0..23 of lxu4TstClass.
constexpr const char* kClassNames[24] = {
    "letter",       "letter-not-modifier",       "lowercase",    "uppercase",     "titlecase",
    "letter-or-number", "decimal-digit",         "hex-digit",    "control",       "punctuation",
    "space",        "separator",                 "mark-digit-letter", "number-letter-punctuation",
    "graphic",      "xml-char",                  "xml-letter",   "xml-space",     "xml-digit",
    "xml-combining", "xml-extender",             "xml-namechar", "xml-namestart", "xml-pubid",
};

constexpr std::uint32_t kCategoryControl = 10, kCategoryFormat = 11, kCategorySurrogate = 12;
constexpr std::uint32_t kCategoryPrivateUse = 13, kCategoryLineSeparator = 8, kCategoryParagraphSeparator = 9;
constexpr std::uint32_t kCategoryUnassigned = 0;

// Names of the display-width classes (bits 6-7 of the property value).
constexpr const char* kWidthClassNames[4] = {"unspecified", "narrow", "wide", "ambiguous"};

// The width the labels are padded to, so that values line up.
constexpr std::size_t kLabelColumns = 17;
constexpr std::size_t kLineColumns = 79;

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
  const std::uint32_t category = lxu4Property(ctx, cp) & 0x3F;
  switch (category) {
  case kCategoryControl: case kCategoryFormat: case kCategorySurrogate: case kCategoryPrivateUse:
  case kCategoryLineSeparator: case kCategoryParagraphSeparator: case kCategoryUnassigned:
    return "";
  default:
    break;
  }
  std::string s;
  if (category >= 1 && category <= 3) appendUtf8(s, 0x25CC);
  appendUtf8(s, cp);
  return s;
}

// "U+0041 A" for one mapped code point.
[[nodiscard]] std::string describeCodePoint(lxuContext* ctx, std::uint32_t cp) {
  std::string s = formatCodePoint(cp);
  const std::string g = glyph(ctx, cp);
  if (!g.empty()) s += " " + g;
  return s;
}

// The decomposition of type `type`: "none" when it is the character itself,
// else its code points and text.
[[nodiscard]] std::string describeDecomposition(lxuContext* ctx, const CharAt& c, std::uint32_t type) {
  Units units(20);
  std::int32_t n = lxu4Decomposition(ctx, units.data(), static_cast<std::uint32_t>(units.size()), c.codePoint, type);
  if (n == LXU_DECOMP_SURROGATE) return "none (a lone surrogate)";
  if (n == LXU_DECOMP_NO_DATA) return "unavailable: no character data";
  if (n < 0) return "unexpected result " + std::to_string(n);
  if (static_cast<std::size_t>(n) > units.size()) {
    units.resize(static_cast<std::size_t>(n));
    n = lxu4Decomposition(ctx, units.data(), static_cast<std::uint32_t>(units.size()), c.codePoint, type);
  }
  units.resize(static_cast<std::size_t>(n));
  if (n == 0) return "empty";
  const bool itself = units.size() == c.units && charAt(units, 0).codePoint == c.codePoint;
  if (itself) return "none";
  std::string points;
  std::string text;
  for (std::size_t i = 0; i < units.size();) {
    const CharAt d = charAt(units, i);
    if (!points.empty()) points += ' ';
    points += formatCodePoint(d.codePoint);
    if (!d.loneSurrogate) appendUtf8(text, d.codePoint);
    i += d.units;
  }
  return points + "  \"" + text + "\"";
}

// The classes of c as "0 letter, 3 uppercase, ...", wrapped under the label.
[[nodiscard]] std::string describeClasses(lxuContext* ctx, const CharAt& c) {
  std::vector<std::string> names;
  for (std::uint32_t k = 0; k < 24; ++k) {
    const bool wantsPacked = k == 16 || k == 21 || k == 22;
    if (lxu4TstClass(ctx, wantsPacked ? c.packed : c.codePoint, k) != 0)
      names.push_back(std::to_string(k) + " " + kClassNames[k]);
  }
  if (lxu4TstClsIsCompatibleChar(ctx, c.packed) != 0) names.push_back("compatibility-char");
  if (names.empty()) return "none";
  std::string out;
  std::size_t column = kLabelColumns;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string item = names[i] + (i + 1 < names.size() ? "," : "");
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

[[nodiscard]] std::string describeCharacter(lxuContext* ctx, const CharAt& c, const Units& text, std::size_t index) {
  std::string out = formatCodePoint(c.codePoint);
  if (c.loneSurrogate) {
    out += "  (lone surrogate)";
  } else if (const std::string g = glyph(ctx, c.codePoint); !g.empty()) {
    out += "  " + g;
  }
  out += '\n';

  out += label("utf-16") + formatUnit(text[index]);
  if (c.units == 2) out += " " + formatUnit(text[index + 1]);
  out += '\n';

  const std::uint32_t property = lxu4Property(ctx, c.codePoint);
  const std::uint32_t category = property & 0x3F;
  const std::uint32_t widthClass = (property >> 6) & 3;
  char buf[160];
  if (category < 30) {
    std::snprintf(buf, sizeof buf, "%s %s, width %s (property 0x%04X)", kCategories[category].code,
                  kCategories[category].name, kWidthClassNames[widthClass], static_cast<unsigned>(property));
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
  out += label("numeric") + (numeric < 0 ? std::string("none") : std::to_string(numeric)) + '\n';
  return out;
}

} // namespace

int runChar(const Session& session, const CommandLine& line) {
  Units text;
  if (!decodeArgument(session, "TEXT", line.arguments[0], text)) return kExitBadInput;
  if (text.empty()) {
    printOut("(no characters)\n");
    return kExitOk;
  }
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const CharAt c = charAt(text, i);
    if (i > 0) out += '\n';
    out += describeCharacter(session.ctx, c, text, i);
    i += c.units;
  }
  printOut(out);
  return kExitOk;
}

} // namespace lxucli
