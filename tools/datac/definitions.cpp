// tools/datac/definitions.cpp: reading data/charsets.txt (and the byte mapping files
// it names), data/languages.txt and data/territories.txt: whitespace-separated
// columns, '#' starting a comment. Names and ids are unique, and every name one file
// uses must be defined by another. The language items a language starts with are
// checked here, where the character sets are known: a one-character item's first
// choice must be held by the language's default set and its last choice by every
// set, so no handle ever starts with a substitute.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "datac.h"
#include "nls.h"
#include "nlsCatalogue.h"

namespace datac {
namespace {

// The longest message code: what a UTF-16 handle's slot holds (nlsLangItems.cpp).
inline constexpr std::size_t kMessageCodeCharacters = 48;

// Words are what remains once the comment is cut. The number counts from 1 and includes blank and
// comment lines, so a message built from it points at the real line of the file.
struct Line {
  unsigned number;
  std::vector<std::string> words;
};

// Lines without words are dropped, so callers can read words[0] unchecked; later columns need a
// size test first.
std::vector<Line> readColumns(const std::filesystem::path &path) {
  std::ifstream in(path);
  if (!in) fail(path.string() + ": cannot be read");
  std::vector<Line> lines;
  std::string text;
  unsigned number = 0;
  while (std::getline(in, text)) {
    ++number;
    // Without a '#', find gives npos and substr keeps the whole line. A '#' cuts even in the
    // middle of a word.
    std::istringstream words(text.substr(0, text.find('#')));
    Line line{number, {}};
    std::string word;
    while (words >> word) line.words.push_back(word);
    if (!line.words.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// The "file:line: " prefix that the parsers below receive as 'at', so that each message names its
// place, as in "languages.txt:1: ".
std::string where(const std::string &file, const Line &line) { return file + ":" + std::to_string(line.number) + ": "; }

// A decimal or 0x-prefixed number no larger than limit.
std::uint32_t number(const std::string &text, std::uint32_t limit, const std::string &at) {
  std::size_t used = 0;
  unsigned long long v = 0;
  try {
    v = std::stoull(text, &used, 0);
  } catch (const std::exception &) {
    // Both exceptions of stoull end here. Text too big for 64 bits is therefore reported as not a
    // number, while a value that parses but passes the limit gets the next message.
    used = 0;
  }
  // stoull stops at the first character it cannot use, so "12x" leaves used at 2 of 3 and is
  // refused. It also accepts a minus sign and wraps the value, which is why '-' is tested
  // separately.
  if (used != text.size() || text.empty() || text[0] == '-') fail(at + "'" + text + "' is not a number");
  if (v > limit) fail(at + "'" + text + "' is larger than " + std::to_string(limit));
  return static_cast<std::uint32_t>(v);
}

// Names are upper case; '_' and '.' separate the parts of a language name, so
// no language or territory name may contain them. A character-set name comes
// last (everything after the '.'), so it may hold '_' (SHIFT_JIS).
std::string name(const std::string &text, const std::string &at, bool charset = false) {
  for (char c : text)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || (charset && c == '_')))
      fail(at + "name '" + text + "' must be upper-case letters, digits and '-'" + (charset ? " or '_'" : ""));
  return text;
}

// Swapping "U+" for "0x" lets number do the parsing: "U+0410" becomes "0x0410", which is 1040.
// Surrogates pass here; readMapping refuses them for each unit of a run.
std::uint32_t codeUnit(const std::string &text, const std::string &at) {
  if (text.rfind("U+", 0) != 0) fail(at + "'" + text + "' is not a U+XXXX code unit");
  return number("0x" + text.substr(2), 0xFFFF, at);
}

// "U+XXXX" with four to six hex digits: a code point that is a character (not a
// surrogate, not U+0000, at most U+10FFFF).
std::uint32_t codePoint(const std::string &text, const std::string &what, const std::string &at) {
  // Text without the "U+" prefix leaves digits empty, so the length test below refuses it with the
  // same message as bad digits.
  const std::string digits = text.rfind("U+", 0) == 0 ? text.substr(2) : std::string();
  // The length is bounded before stoul runs: six hex digits give at most 0xFFFFFF, so the
  // conversion cannot overflow, and only the Unicode limit remains to be tested.
  bool hex = digits.size() >= 4 && digits.size() <= 6;
  // The cast matters because isxdigit is undefined for the negative values a non-ASCII char can
  // have.
  for (char c : digits) hex = hex && std::isxdigit(static_cast<unsigned char>(c)) != 0;
  if (!hex) fail(at + what + ": '" + text + "' is not a U+XXXX code point");
  const std::uint32_t cp = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
  if (cp > 0x10FFFF) fail(at + what + ": " + text + " is beyond U+10FFFF");
  if (layout::isSurrogate(cp)) fail(at + what + ": " + text + " is a surrogate, not a character");
  if (cp == 0) fail(at + what + ": U+0000 would end the item's text");
  return cp;
}

// True when charset can write cp as itself (a single-byte set maps some byte to it).
bool holds(const CharsetDefinition &charset, std::uint32_t cp) {
  // These kinds can write any code point that codePoint lets through, so their tables are not
  // searched.
  if (charset.kind == "unicode" || charset.kind == "utf") return true;
  // A single-byte set fills mapping and the charmap kinds fill codes, so one of the two loops has
  // nothing to search.
  for (const ByteMapping &m : charset.mapping)
    if (m.unit == cp) return true;
  for (const CharmapCode &m : charset.codes) // a code that decodes back to cp
    if (m.cp == cp && !m.decodeOnly && !m.encodeOnly) return true;
  return false;
}

// A one-character item: code points joined by '/', in order of preference. The
// first must be held by the language's default set, the last by every set.
std::vector<std::uint32_t> itemCharacter(const std::string &text, const std::string &what,
                                         const CharsetDefinition &defaultCharset,
                                         const std::vector<CharsetDefinition> &charsets, const std::string &at) {
  std::vector<std::uint32_t> choices;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = text.find('/', start);
    // With no slash left, the count is still larger than the rest of the text, so substr takes all
    // of it. "U+00A0/U+0020" splits at 6, restarts at 7 and gives two choices. An empty part, as
    // after a trailing '/', is refused by codePoint.
    choices.push_back(codePoint(text.substr(start, slash - start), what, at));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // One of the kItemAlternatives places must stay free: if the constant is 4, three choices pass
  // (3 + 1) and a fourth fails.
  if (choices.size() + 1 > nls::catalogue::kItemAlternatives)
    fail(at + what + ": at most " + std::to_string(nls::catalogue::kItemAlternatives - 1) + " alternatives");
  // A single choice is both front and back, so it must pass this test and the loop below. Choices
  // in the middle are checked against no set.
  if (!holds(defaultCharset, choices.front()))
    fail(at + what + " " + codePointName(choices.front()) + " cannot be held by the default character set " +
         defaultCharset.name + "; put it first only when that set holds it");
  // With UTF-16 as default and ASCII also defined, U+00A0/U+0020 passes: UTF-16 holds the first
  // and both hold the space. U+066B alone fails here on ASCII.
  for (const CharsetDefinition &c : charsets)
    if (!holds(c, choices.back()))
      fail(at + what + " " + codePointName(choices.back()) + " cannot be held by character set " + c.name +
           "; the last alternative must be held by every set (add one after it, e.g. /U+0020)");
  return choices;
}

// A code of at most limit characters, each allowed by ok.
std::string code(const std::string &text, std::size_t limit, bool (*ok)(char), const std::string &rule,
                 const std::string &what, const std::string &at) {
  bool good = !text.empty() && text.size() <= limit;
  for (char c : text) good = good && ok(c);
  if (!good) fail(at + what + " '" + text + "' must be " + rule);
  return text;
}

// Explicit ranges keep the answer independent of the C locale, which isalnum would follow.
bool messageCodeCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}
bool lowerLetter(char c) { return c >= 'a' && c <= 'z'; }
bool upperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// A mapping file: "0xBB U+XXXX" for one byte, "0xBB..0xCC U+XXXX" for a run of
// bytes mapped to consecutive units.
std::vector<ByteMapping> readMapping(const std::filesystem::path &dataDir, const std::string &file) {
  std::vector<ByteMapping> mapping;
  // Kept across all lines of the file, so overlapping runs are caught as well as repeated single
  // bytes.
  std::set<std::uint32_t> seen;
  for (const Line &line : readColumns(dataDir / file)) {
    const std::string at = where(file, line);
    if (line.words.size() != 2) fail(at + "expected 'byte[..byte] U+XXXX'");
    const std::string &bytes = line.words[0];
    const auto dots = bytes.find("..");
    const std::uint32_t first = number(bytes.substr(0, dots), 0xFF, at);
    const std::uint32_t last = dots == std::string::npos ? first : number(bytes.substr(dots + 2), 0xFF, at);
    const std::uint32_t unit = codeUnit(line.words[1], at);
    // The order test comes first, because last - first is unsigned and would wrap. The second test
    // keeps the run within 16 bits: 0x00..0x7F from U+FFF0 would end at 0x1006F.
    if (last < first || unit + (last - first) > 0xFFFF) fail(at + "bad range");
    for (std::uint32_t b = first; b <= last; ++b) {
      if (!seen.insert(b).second) fail(at + "byte " + std::to_string(b) + " mapped twice");
      // For "0x80..0x82 U+0410", byte 0x82 gets 0x0410 + 2 = U+0412.
      const std::uint32_t u = unit + (b - first);
      // Tested for each unit, since a run can start below the surrogates and enter them: two bytes
      // from U+D7FF reach U+D800.
      if (layout::isSurrogate(u)) fail(at + "a byte cannot map to a surrogate code unit");
      mapping.push_back({static_cast<std::uint8_t>(b), static_cast<std::uint16_t>(u)});
    }
  }
  return mapping;
}

// The single-byte codes of a character map as a byte mapping.
std::vector<ByteMapping> singleByteCharmap(const std::filesystem::path &dataDir, const std::string &file,
                                           const std::string &at) {
  std::vector<ByteMapping> mapping;
  std::set<std::uint32_t> seen;
  for (const CharmapCode &code : readCharmap(dataDir, file)) {
    if (code.length != 1) fail(at + file + ": a code of " + std::to_string(code.length) + " bytes in a single-byte set");
    if (code.encodeOnly) fail(at + file + ": an encode-only code in a single-byte set");
    // A ByteMapping is filled with a 16-bit unit, so the cast below would silently turn U+1F600
    // into U+F600.
    if (code.cp > 0xFFFF) fail(at + file + ": byte " + std::to_string(code.bytes) + " maps beyond the BMP");
    // Each byte may have one meaning only; two bytes may still map to the same character.
    if (!seen.insert(code.bytes).second) fail(at + file + ": byte " + std::to_string(code.bytes) + " mapped twice");
    mapping.push_back({static_cast<std::uint8_t>(code.bytes), static_cast<std::uint16_t>(code.cp)});
  }
  return mapping;
}

} // namespace

// The order of the three files matters: languages name territories and character sets, and their
// items are tested against every set, so languages come last. The checks rely on fail not
// returning.
Definitions readDefinitions(const std::filesystem::path &dataDir) {
  Definitions defs;
  // Each mapping file is appended as it is read, so a file shared by two sets is listed twice.
  defs.inputs = {"charsets.txt", "languages.txt", "territories.txt"};
  std::set<std::string> names;
  // Reused for all three files and cleared between them, so a territory and a language may share
  // an id. The set of names is kept, because the languages look their character set up in it.
  std::set<std::uint32_t> ids;

  for (const Line &line : readColumns(dataDir / "charsets.txt")) {
    const std::string at = where("charsets.txt", line);
    if (line.words.size() < 3) fail(at + "expected 'id name kind [option=value ...]'");
    CharsetDefinition c;
    c.id = static_cast<std::uint16_t>(number(line.words[0], 0xFFFF, at));
    c.name = name(line.words[1], at, true);
    c.kind = line.words[2];
    for (std::size_t i = 3; i < line.words.size(); ++i) {
      const std::string &option = line.words[i];
      const auto equals = option.find('=');
      const std::string key = option.substr(0, equals);
      // The split is at the first '='. An option without a value gets an empty one: map, charmap
      // and form then fall through to the unknown-option error, and substitute is refused by
      // number. When an option is repeated, the last one wins.
      const std::string value = equals == std::string::npos ? std::string() : option.substr(equals + 1);
      if (key == "map" && !value.empty())
        c.mapFile = value;
      else if (key == "charmap" && !value.empty())
        c.charmapFile = value;
      else if (key == "form" && !value.empty())
        c.form = value;
      else if (key == "substitute")
        c.substitute = static_cast<std::uint8_t>(number(value, 0xFF, at));
      else
        fail(at + "unknown option '" + option + "'");
    }
    if (c.kind == "unicode") {
      // Together with the unique ids below, this allows at most one set of kind unicode.
      if (c.id != NLS_CHARSET_UTF16) fail(at + "the Unicode character data object must have id 2000");
      if (!c.mapFile.empty()) fail(at + "a unicode set takes no mapping file");
    } else if (c.kind == "single-byte") {
      // The two are equal when both files are given or neither is, so this demands exactly one
      // source.
      if (c.mapFile.empty() == c.charmapFile.empty()) fail(at + "a single-byte set needs map=FILE or charmap=FILE");
      if (!c.mapFile.empty()) {
        c.mapping = readMapping(dataDir, c.mapFile);
        defs.inputs.push_back(c.mapFile);
      } else {
        c.mapping = singleByteCharmap(dataDir, c.charmapFile, at);
        defs.inputs.push_back(c.charmapFile);
      }
    } else if (c.kind == "utf") {
      static const std::set<std::string> forms{"utf-8", "cesu-8", "utf-ebcdic", "utf-16le", "utf-32be"};
      if (forms.count(c.form) == 0) fail(at + "a utf set needs form=utf-8, cesu-8, utf-ebcdic, utf-16le or utf-32be");
      if (c.form == "utf-ebcdic" && c.charmapFile.empty())
        fail(at + "utf-ebcdic needs charmap=FILE, the EBCDIC set whose single bytes it shares");
      // The other forms may name a charmap too, and it is then read and listed in the same way.
      if (!c.charmapFile.empty()) {
        c.codes = readCharmap(dataDir, c.charmapFile);
        defs.inputs.push_back(c.charmapFile);
      }
    } else if (c.kind == "multi-byte" || c.kind == "gb18030" || c.kind == "shift-sensitive") {
      if (c.charmapFile.empty()) fail(at + "a " + c.kind + " set needs charmap=FILE");
      c.codes = readCharmap(dataDir, c.charmapFile);
      defs.inputs.push_back(c.charmapFile);
    } else {
      fail(at + "unknown character-set kind '" + c.kind +
           "' (unicode, single-byte, utf, multi-byte, gb18030 or shift-sensitive)");
    }
    if (c.id == 0) fail(at + "id 0 names no character set");
    if (!ids.insert(c.id).second) fail(at + "id " + std::to_string(c.id) + " defined twice");
    if (!names.insert(c.name).second) fail(at + "character set " + c.name + " defined twice");
    // c is empty after the move, so the checks that use its id and name must stay above this line.
    defs.charsets.push_back(std::move(c));
  }
  if (defs.charsets.empty()) fail("charsets.txt defines no character set");

  std::set<std::string> territoryNames;
  ids.clear();
  for (const Line &line : readColumns(dataDir / "territories.txt")) {
    const std::string at = where("territories.txt", line);
    if (line.words.size() != 3) fail(at + "expected 'name id code'");
    // Braced initialisers run from left to right, so the leftmost bad column is the one reported.
    TerritoryDefinition t{name(line.words[0], at), static_cast<std::uint16_t>(number(line.words[1], 0xFFFF, at)),
                          code(line.words[2], 2, upperLetter, "two upper-case letters (ISO 3166)", "territory code", at)};
    if (!territoryNames.insert(t.name).second) fail(at + "territory " + t.name + " defined twice");
    if (!ids.insert(t.id).second) fail(at + "territory id " + std::to_string(t.id) + " defined twice");
    defs.territories.push_back(t);
  }

  std::set<std::string> languageNames;
  ids.clear();
  for (const Line &line : readColumns(dataDir / "languages.txt")) {
    const std::string at = where("languages.txt", line);
    // The count is exact, so the indices up to words[10] below are valid and an extra column is
    // refused rather than ignored.
    if (line.words.size() != 11)
      fail(at + "expected 'name id territory charset sortFlags sortId decimal group groupSize messageCode "
                "languageCode' (" + std::to_string(line.words.size()) + " columns given)");
    LanguageDefinition l;
    l.name = name(line.words[0], at);
    l.id = static_cast<std::uint16_t>(number(line.words[1], 0xFFFF, at));
    l.territory = name(line.words[2], at);
    l.charset = name(line.words[3], at);
    l.sortFlags = number(line.words[4], 0xFFFFFFFFu, at);
    l.sortId = static_cast<std::uint16_t>(number(line.words[5], 0xFFFF, at));
    if (!languageNames.insert(l.name).second) fail(at + "language " + l.name + " defined twice");
    if (!ids.insert(l.id).second) fail(at + "language id " + std::to_string(l.id) + " defined twice");
    if (territoryNames.count(l.territory) == 0) fail(at + "territory " + l.territory + " is not in territories.txt");
    if (names.count(l.charset) == 0) fail(at + "character set " + l.charset + " is not in charsets.txt");
    if (l.sortId != 0) fail(at + "sort " + std::to_string(l.sortId) + " is not built; only binary order (0) is");
    // The result is dereferenced without an end test because the names lookup above has already
    // proved the set exists. The reference stays valid, as no character set is added any more.
    const CharsetDefinition &charset =
        *std::find_if(defs.charsets.begin(), defs.charsets.end(), [&](const CharsetDefinition &c) { return c.name == l.charset; });
    l.decimal = itemCharacter(line.words[6], "decimal character", charset, defs.charsets, at);
    l.groupSeparator = itemCharacter(line.words[7], "group separator", charset, defs.charsets, at);
    // The label joins the prefix, so number reports "group size '100' is larger than 99". Zero is
    // accepted.
    l.groupSize = static_cast<std::uint8_t>(number(line.words[8], 99, at + "group size "));
    l.messageCode = code(line.words[9], kMessageCodeCharacters, messageCodeCharacter,
                         "1 to " + std::to_string(kMessageCodeCharacters) + " ASCII letters, digits, '-' and '_'",
                         "message code", at);
    l.languageCode = code(line.words[10], 3, lowerLetter, "two or three lower-case letters (ISO 639)", "language code", at);
    defs.languages.push_back(l);
  }
  // Territories need no such test: with none defined, the first language already fails on its
  // territory.
  if (defs.languages.empty()) fail("languages.txt defines no language");
  return defs;
}

} // namespace datac
