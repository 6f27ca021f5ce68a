// tools/datac/ucd.cpp: reading the Unicode Character Database files the character
// data object is built from (UnicodeData.txt, EastAsianWidth.txt and
// CompositionExclusions.txt), and the full decompositions and composition
// exclusions derived from them. A malformed line stops the build naming the
// file and the line.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "datac.h"

namespace datac {
namespace cd = layout::chardata;

// Throws rather than returns, so callers go on after a failed check without a return of their own.
// The test of replaceFile catches the same DatacError and reads its text with what().
void fail(const std::string &message) { throw DatacError(message); }

// Pads to at least four hex digits and lets longer values grow: 0x41 gives "U+0041", 0x1D15E gives
// "U+1D15E".
std::string codePointName(std::uint32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

// Appends one unit for a code point up to 0xFFFF and a surrogate pair, high unit first, for one
// above it. U+1D15E becomes 0xD834, 0xDD5E.
void appendUtf16(std::vector<std::uint16_t> &units, std::uint32_t cp) {
  if (cp <= 0xFFFF) {
    units.push_back(static_cast<std::uint16_t>(cp));
    return;
  }
  const std::uint32_t packed = layout::codePointToPacked(cp);
  units.push_back(static_cast<std::uint16_t>(packed >> 16));
  units.push_back(static_cast<std::uint16_t>(packed & 0xFFFF));
}

namespace {

// Keeps empty fields, since callers address fields by position. An empty line gives no fields at
// all.
std::vector<std::string> splitFields(const std::string &line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) fields.push_back(field);
  // getline reports no field after a final separator, so the empty last one is added here. Without
  // it a UnicodeData.txt line ending in ';' would count 14 fields instead of 15.
  if (!line.empty() && line.back() == separator) fields.emplace_back();
  return fields;
}

// Carriage return counts as blank, so files with CRLF line ends parse the same as those with LF.
std::string trim(const std::string &text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A position in an input file, for messages.
struct Where {
  std::string file;
  // Starts at 0 and is raised right after each line is read, so messages count lines from 1.
  unsigned line;
  [[nodiscard]] std::string operator()() const { return file + ":" + std::to_string(line) + ": "; }
};

// Accepts one to six hex digits with blanks around them. The result is below kCodePoints, so
// callers can index ucd.points with it directly.
std::uint32_t parseCodePoint(const std::string &text, const Where &where) {
  const std::string t = trim(text);
  if (t.empty() || t.size() > 6 || t.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
    fail(where() + "bad code point '" + t + "'");
  // The digit check above means stoul can neither throw nor overflow here; the largest value
  // reaching the range check is 0xFFFFFF.
  const std::uint32_t cp = static_cast<std::uint32_t>(std::stoul(t, nullptr, 16));
  if (cp >= layout::kCodePoints) fail(where() + "code point " + t + " beyond U+10FFFF");
  return cp;
}

std::ifstream openInput(const std::filesystem::path &path) {
  std::ifstream in(path);
  if (!in) fail(path.string() + ": cannot be read");
  return in;
}

// Field 8 of UnicodeData.txt: kept only when it is a non-negative integer that
// fits a signed 32-bit number (callers read a negative value as "none");
// fractions, negative and larger values count as no numeric value.
bool parseNumeric(const std::string &text, std::int32_t &value) {
  const std::string t = trim(text);
  // Ten digits are enough for INT32_MAX (2147483647) and fit easily in a long long, so stoll
  // cannot overflow. "1/2" and "-1" fail on their non-digit characters, and value is left
  // untouched.
  if (t.empty() || t.size() > 10 || t.find_first_not_of("0123456789") != std::string::npos) return false;
  const long long v = std::stoll(t);
  if (v > INT32_MAX) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

// Fills ucd.points from one record per line. A First/Last pair of lines stands for a whole range:
// the First line only opens it, and the Last line stores the record for every code point in it.
void readUnicodeDataFile(const std::filesystem::path &path, UnicodeData &ucd) {
  std::ifstream in = openInput(path);
  std::string line;
  Where where{path.filename().string(), 0};
  std::uint32_t rangeFirst = 0;
  bool inRange = false;
  std::uint32_t previous = 0;
  bool any = false;
  while (std::getline(in, line)) {
    ++where.line;
    if (trim(line).empty()) continue;
    const std::vector<std::string> f = splitFields(line, ';');
    if (f.size() != 15) fail(where() + "expected 15 fields, found " + std::to_string(f.size()));
    const std::uint32_t cp = parseCodePoint(f[0], where);
    // Strictly rising order rejects duplicates and also ensures that a range's end lies above its
    // start. The any flag is needed because the first code point may be 0, which equals the
    // initial previous.
    if (any && cp <= previous) fail(where() + codePointName(cp) + " is out of order");
    any = true;
    previous = cp;

    CodePointData d;
    d.category = categoryCode(f[2]);
    d.combiningClass = static_cast<std::uint8_t>(std::stoul(f[3].empty() ? "0" : f[3]));
    if (std::stoul(f[3].empty() ? "0" : f[3]) > 254) fail(where() + "combining class out of range");
    std::string decomposition = trim(f[5]);
    // A tag in angle brackets marks a compatibility mapping; its text is dropped and only the flag
    // is kept. "<compat> 0020 0308" leaves the mapping 0020 0308.
    if (!decomposition.empty() && decomposition[0] == '<') {
      d.compatibilityMapping = true;
      const auto close = decomposition.find('>');
      if (close == std::string::npos) fail(where() + "unterminated decomposition tag");
      decomposition = decomposition.substr(close + 1);
    }
    std::istringstream parts(decomposition);
    std::string part;
    while (parts >> part) d.mapping.push_back(parseCodePoint(part, where));
    // An empty mapping means "no decomposition" to the later code, so a tag standing alone would
    // otherwise be lost silently.
    if (d.compatibilityMapping && d.mapping.empty()) fail(where() + "decomposition tag without a mapping");
    d.hasNumericValue = parseNumeric(f[8], d.numericValue);
    // A missing case mapping stays 0 rather than the code point itself; readers of upper, lower
    // and title must treat 0 as "maps to itself".
    if (!trim(f[12]).empty()) d.upper = parseCodePoint(f[12], where);
    if (!trim(f[13]).empty()) d.lower = parseCodePoint(f[13], where);
    // An empty title-case field means the title-case mapping is the upper-case one.
    d.title = trim(f[14]).empty() ? d.upper : parseCodePoint(f[14], where);

    const std::string &name = f[1];
    const bool first = name.size() > 8 && name.compare(name.size() - 8, 8, ", First>") == 0;
    const bool last = name.size() > 7 && name.compare(name.size() - 7, 7, ", Last>") == 0;
    if (last) {
      if (!inRange) fail(where() + "range end without a start");
      // Starts at rangeFirst because the First line stored nothing itself. The data copied is that
      // of the Last line.
      for (std::uint32_t c = rangeFirst; c <= cp; ++c) ucd.points[c] = d;
      inRange = false;
      continue;
    }
    // Placed after the Last branch, so any other record inside an open range fails, including a
    // second First.
    if (inRange) fail(where() + "range start without an end");
    if (first) {
      rangeFirst = cp;
      inRange = true;
    }
    ucd.points[cp] = d;
  }
  if (inRange) fail(where() + "range start without an end");
  if (!any) fail(where.file + ": no code points");
}

// EastAsianWidth.txt: only code points listed in the file get a width class; the
// file's own defaults (in its comments) are not applied.
void readEastAsianWidth(const std::filesystem::path &path, UnicodeData &ucd) {
  std::ifstream in = openInput(path);
  std::string line;
  Where where{path.filename().string(), 0};
  while (std::getline(in, line)) {
    ++where.line;
    if (where.line == 1) {
      // "# EastAsianWidth-15.0.0.txt": the one place the Unicode version is read from.
      const auto dash = line.find('-');
      const auto dot = line.rfind(".txt");
      // The last condition rejects an empty version, which the check after the loop relies on.
      if (line.rfind("# EastAsianWidth-", 0) != 0 || dash == std::string::npos || dot == std::string::npos ||
          dot <= dash + 1)
        fail(where() + "first line does not name the file and its Unicode version");
      // With "# EastAsianWidth-15.0.0.txt" the dash is at 16 and the dot at 23, so six characters
      // from 17 are taken: "15.0.0".
      ucd.version = line.substr(dash + 1, dot - dash - 1);
    }
    // Without a '#', find returns npos and substr keeps the whole line. The first line, being a
    // comment, ends up empty here and is skipped.
    const std::string content = trim(line.substr(0, line.find('#')));
    if (content.empty()) continue;
    const std::vector<std::string> f = splitFields(content, ';');
    if (f.size() != 2) fail(where() + "expected 'range;width'");
    const std::string range = trim(f[0]);
    const auto dots = range.find("..");
    const std::uint32_t first = parseCodePoint(range.substr(0, dots), where);
    // A line holds either one code point or an inclusive "first..last" range; a single one is
    // handled as a range of length one.
    const std::uint32_t last = dots == std::string::npos ? first : parseCodePoint(range.substr(dots + 2), where);
    if (last < first) fail(where() + "empty range");
    const std::string width = trim(f[1]);
    std::uint8_t widthClass = cd::kWidthUnspecified;
    if (width == "W" || width == "F")
      widthClass = cd::kWidthWide;
    else if (width == "Na" || width == "H" || width == "N")
      widthClass = cd::kWidthNarrow;
    else if (width == "A")
      widthClass = cd::kWidthAmbiguous;
    else
      fail(where() + "unknown East Asian width '" + width + "'");
    for (std::uint32_t c = first; c <= last; ++c) ucd.points[c].widthClass = widthClass;
  }
  // Still empty only when no line was read, since a first line without a version has already
  // failed.
  if (ucd.version.empty()) fail(where.file + ": empty file");
}

// CompositionExclusions.txt: one code point per line, before an optional comment.
// The file lists the exclusions that are not derived from the other data
// (singletons and non-starter decompositions are left to fullCompositionExclusion).
void readCompositionExclusions(const std::filesystem::path &path, UnicodeData &ucd) {
  std::ifstream in = openInput(path);
  std::string line;
  Where where{path.filename().string(), 0};
  while (std::getline(in, line)) {
    ++where.line;
    const std::string content = trim(line.substr(0, line.find('#')));
    if (content.empty()) continue;
    const std::uint32_t cp = parseCodePoint(content, where);
    const CodePointData &d = ucd.points[cp];
    // Needs the mappings from UnicodeData.txt to be loaded already.
    if (d.mapping.empty() || d.compatibilityMapping)
      fail(where() + codePointName(cp) + " is excluded from composition but has no canonical mapping");
    ucd.points[cp].compositionExclusion = true;
  }
}

// The jamo of a Hangul syllable: leading, vowel, and trailing unless there is none.
void appendHangul(std::vector<std::uint32_t> &out, std::uint32_t syllable) {
  namespace h = layout::hangul;
  // Splits the syllable index into three parts. For U+D55C the index is 10588: leading 18 (10588 /
  // 588), vowel 0 (4 / 28) and trailing 4, giving U+1112 U+1161 U+11AB. A trailing remainder of 0
  // means there is none.
  const std::uint32_t s = syllable - h::kSyllableBase;
  out.push_back(h::kLeadingBase + s / h::kSyllablesPerLeading);
  out.push_back(h::kVowelBase + (s % h::kSyllablesPerLeading) / h::kTrailingCount);
  if (s % h::kTrailingCount != 0) out.push_back(h::kTrailingBase + s % h::kTrailingCount);
}

// Appends the full decomposition of cp to out by following mappings depth first, in order. A
// character that does not decompose further under the requested kind is appended as itself.
void expand(const UnicodeData &ucd, std::uint32_t cp, bool compatibility, std::vector<std::uint32_t> &out,
            unsigned depth) {
  // Turns a cycle in the data into an error instead of endless recursion.
  if (depth > 32) fail(codePointName(cp) + ": decomposition mappings form a cycle");
  if (layout::hangul::isSyllable(cp)) {
    appendHangul(out, cp);
    return;
  }
  const CodePointData &d = ucd.points[cp];
  // A canonical expansion stops at a compatibility mapping, while a compatibility expansion
  // follows both kinds. U+1E9B thus gives 017F 0307 canonically but 0073 0307 for compatibility.
  if (d.mapping.empty() || (d.compatibilityMapping && !compatibility)) {
    out.push_back(cp);
    return;
  }
  for (std::uint32_t m : d.mapping) expand(ucd, m, compatibility, out, depth + 1);
}

} // namespace

// The code is the position in kCategoryNames, so that table must keep the order of the Category
// enumerators.
cd::Category categoryCode(std::string_view name) {
  const auto found = std::find(cd::kCategoryNames.begin(), cd::kCategoryNames.end(), name);
  if (found == cd::kCategoryNames.end()) fail("unknown general category '" + std::string(name) + "'");
  return static_cast<cd::Category>(found - cd::kCategoryNames.begin());
}

UnicodeData readUnicodeData(const std::filesystem::path &dataDir) {
  UnicodeData ucd;
  ucd.points.resize(layout::kCodePoints);
  // Must come first: it assigns whole records, which would wipe width classes and exclusion flags
  // set earlier, and the exclusions are checked against its mappings.
  readUnicodeDataFile(dataDir / "unicode" / "UnicodeData.txt", ucd);
  readEastAsianWidth(dataDir / "unicode" / "EastAsianWidth.txt", ucd);
  readCompositionExclusions(dataDir / "unicode" / "CompositionExclusions.txt", ucd);
  readBreakProperties(dataDir, ucd);
  ucd.inputs = {"unicode/UnicodeData.txt", "unicode/EastAsianWidth.txt", "unicode/CompositionExclusions.txt"};
  return ucd;
}

// Whether a canonical mapping must not be used for composing: listed in the file, a singleton such
// as U+212B, or a non-starter decomposition such as U+0344. Characters without a canonical mapping
// return false.
bool fullCompositionExclusion(const UnicodeData &ucd, std::uint32_t cp) {
  const CodePointData &d = ucd.points[cp];
  if (d.mapping.empty() || d.compatibilityMapping) return false;
  return d.compositionExclusion || d.mapping.size() == 1 || d.combiningClass != 0 ||
         ucd.points[d.mapping.front()].combiningClass != 0;
}

// An empty result means cp has no decomposition of the requested kind; cp itself is not returned
// in that case. Hangul syllables also give an empty result here, although expand splits them when
// they occur inside another character's mapping.
std::vector<std::uint32_t> fullDecomposition(const UnicodeData &ucd, std::uint32_t cp, bool compatibility) {
  if (layout::hangul::isSyllable(cp)) return {};
  const CodePointData &d = ucd.points[cp];
  if (d.mapping.empty() || (d.compatibilityMapping && !compatibility)) return {};
  std::vector<std::uint32_t> out;
  for (std::uint32_t m : d.mapping) expand(ucd, m, compatibility, out, 1);
  return out;
}

} // namespace datac
