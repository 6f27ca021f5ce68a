// tools/datac/breakData.cpp: the break data object (layout/breakData.h): reading the
// line-break class of every code point from LineBreak.txt and its segment class from
// the character names of UnicodeData.txt, the two-stage table built from them, and
// an independent re-reading of a built object against the files.
//
// The numbers the line-break classes map to, and why, are documented beside the
// mapping in layout/breakData.h; this file applies that mapping and nothing else.
//
// Segment classes (nlsSegmentClass):
//   ideograph  the ranges UnicodeData.txt names <CJK Ideograph..., First>..Last (the
//              unified ideographs and their extensions), every CJK UNIFIED IDEOGRAPH-
//              and CJK COMPATIBILITY IDEOGRAPH- name, and U+3005 IDEOGRAPHIC ITERATION
//              MARK, which repeats the ideograph before it. U+3007 IDEOGRAPHIC NUMBER
//              ZERO is a numeral (category Nl) and stays other, as do unassigned code
//              points of the ideograph blocks.
//   kana       names beginning HIRAGANA LETTER, KATAKANA LETTER (which takes in the
//              small letters and the katakana phonetic extensions U+31F0..U+31FF),
//              HALFWIDTH KATAKANA LETTER and HENTAIGANA LETTER (historic hiragana),
//              and the prolonged sound marks U+30FC and U+FF70, which lengthen the
//              kana before them and belong to the same word. The voiced sound marks
//              and iteration marks are not letters and stay other.
//   jamo       line-break classes JL, JV and JT of LineBreak.txt (leading, vowel and
//              trailing jamo, the conjoining and the extended blocks alike).
//   syllable   line-break classes H2 and H3 (precomposed Hangul syllables).
#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <sstream>

#include "datac.h"
#include "layout/breakDataReader.h"
#include "nls.h"

namespace datac {
namespace bd = layout::breakdata;

namespace {

std::string trimmed(const std::string &text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::uint32_t hexValue(const std::string &text, const std::string &where) {
  const std::string t = trimmed(text);
  if (t.empty() || t.size() > 6 || t.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
    fail(where + "bad code point '" + t + "'");
  const auto cp = static_cast<std::uint32_t>(std::stoul(t, nullptr, 16));
  if (cp >= layout::kCodePoints) fail(where + "code point " + t + " beyond U+10FFFF");
  return cp;
}

std::uint8_t nameIndex(std::string_view name) {
  for (std::size_t i = 0; i < bd::kClassNumbers.size(); ++i)
    if (bd::kClassNumbers[i].name == name) return static_cast<std::uint8_t>(i);
  fail("unknown line-break class '" + std::string(name) + "'");
}

bool startsWith(const std::string &text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// Ranges the header of LineBreak.txt gives a class other than XX when the file
// does not list a code point of them.
struct DefaultRange {
  std::uint32_t first, last;
  std::string_view name;
};
constexpr DefaultRange kDefaults[] = {
    {0x3400, 0x4DBF, "ID"},   {0x4E00, 0x9FFF, "ID"},   {0xF900, 0xFAFF, "ID"},   {0x20000, 0x2FFFD, "ID"},
    {0x30000, 0x3FFFD, "ID"}, {0x1F000, 0x1FAFF, "ID"}, {0x1FC00, 0x1FFFD, "ID"}, {0x20A0, 0x20CF, "PR"},
};

void readLineBreak(const std::filesystem::path &path, const std::string &version, BreakProperties &breaks) {
  std::ifstream in(path);
  if (!in) fail(path.string() + ": cannot be read");
  breaks.lineBreak.assign(layout::kCodePoints, nameIndex("XX"));
  for (const DefaultRange &d : kDefaults)
    std::fill(breaks.lineBreak.begin() + d.first, breaks.lineBreak.begin() + d.last + 1, nameIndex(d.name));
  std::string line;
  unsigned number = 0;
  const std::string file = path.filename().string();
  while (std::getline(in, line)) {
    ++number;
    const std::string where = file + ":" + std::to_string(number) + ": ";
    if (number == 1 && line != "# LineBreak-" + version + ".txt")
      fail(where + "first line does not name LineBreak-" + version + ".txt");
    const std::string content = trimmed(line.substr(0, line.find('#')));
    if (content.empty()) continue;
    const auto semicolon = content.find(';');
    if (semicolon == std::string::npos) fail(where + "no ';'");
    const std::string range = content.substr(0, semicolon);
    const auto dots = range.find("..");
    const std::uint32_t first = hexValue(range.substr(0, dots), where);
    const std::uint32_t last = dots == std::string::npos ? first : hexValue(range.substr(dots + 2), where);
    if (last < first) fail(where + "range ends before it starts");
    const std::uint8_t index = nameIndex(trimmed(content.substr(semicolon + 1)));
    std::fill(breaks.lineBreak.begin() + first, breaks.lineBreak.begin() + last + 1, index);
  }
  if (number == 0) fail(file + ": empty file");
}

void readSegmentClasses(const std::filesystem::path &path, BreakProperties &breaks) {
  std::ifstream in(path);
  if (!in) fail(path.string() + ": cannot be read");
  breaks.segmentClass.assign(layout::kCodePoints, NLS_SEGMENT_OTHER);
  std::string line;
  std::uint32_t rangeFirst = 0;
  while (std::getline(in, line)) {
    const auto first = line.find(';');
    const auto second = line.find(';', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue; // readUnicodeData checked the lines
    const std::uint32_t cp = hexValue(line.substr(0, first), path.filename().string() + ": ");
    const std::string name = line.substr(first + 1, second - first - 1);
    if (startsWith(name, "<CJK Ideograph")) {
      if (name.find(", First>") != std::string::npos) {
        rangeFirst = cp;
      } else {
        std::fill(breaks.segmentClass.begin() + rangeFirst, breaks.segmentClass.begin() + cp + 1,
                  NLS_SEGMENT_IDEOGRAPH);
      }
    } else if (startsWith(name, "CJK UNIFIED IDEOGRAPH-") || startsWith(name, "CJK COMPATIBILITY IDEOGRAPH-")) {
      breaks.segmentClass[cp] = NLS_SEGMENT_IDEOGRAPH;
    } else if (startsWith(name, "HIRAGANA LETTER ") || startsWith(name, "KATAKANA LETTER ") ||
               startsWith(name, "HALFWIDTH KATAKANA LETTER ") || startsWith(name, "HENTAIGANA LETTER ")) {
      breaks.segmentClass[cp] = NLS_SEGMENT_KANA;
    }
  }
  breaks.segmentClass[0x3005] = NLS_SEGMENT_IDEOGRAPH;
  breaks.segmentClass[0x30FC] = NLS_SEGMENT_KANA;
  breaks.segmentClass[0xFF70] = NLS_SEGMENT_KANA;
  // The Hangul segment class of each line-break class, looked up by name index.
  std::array<std::uint8_t, bd::kClassNumbers.size()> hangul{};
  hangul[nameIndex("JL")] = NLS_SEGMENT_LEADING_JAMO;
  hangul[nameIndex("JV")] = NLS_SEGMENT_VOWEL_JAMO;
  hangul[nameIndex("JT")] = NLS_SEGMENT_TRAILING_JAMO;
  hangul[nameIndex("H2")] = NLS_SEGMENT_HANGUL_SYLLABLE;
  hangul[nameIndex("H3")] = NLS_SEGMENT_HANGUL_SYLLABLE;
  for (std::uint32_t cp = 0; cp < layout::kCodePoints; ++cp) {
    const std::uint8_t segment = hangul[breaks.lineBreak[cp]];
    if (segment == NLS_SEGMENT_OTHER) continue;
    if (breaks.segmentClass[cp] != NLS_SEGMENT_OTHER)
      fail(codePointName(cp) + ": a Hangul line-break class on a character of another segment class");
    breaks.segmentClass[cp] = segment;
  }
}

// The pair-table number of cp: its class's number, CM's for an SA mark (LB1).
std::uint32_t expectedNumber(const UnicodeData &ucd, std::uint32_t cp) {
  static const std::uint8_t sa = nameIndex("SA");
  const std::uint8_t index = ucd.breaks.lineBreak[cp];
  const auto category = ucd.points[cp].category;
  if (index == sa && (category == layout::chardata::Category::Mn || category == layout::chardata::Category::Mc))
    return bd::kCombiningMarkNumber;
  return bd::kClassNumbers[index].number;
}

} // namespace

void readBreakProperties(const std::filesystem::path &dataDir, UnicodeData &ucd) {
  readLineBreak(dataDir / "unicode" / "LineBreak.txt", ucd.version, ucd.breaks);
  readSegmentClasses(dataDir / "unicode" / "UnicodeData.txt", ucd.breaks);
  ucd.breaks.inputs = {"unicode/LineBreak.txt", "unicode/UnicodeData.txt"};
}

BuiltObject buildBreakObject(const UnicodeData &ucd) {
  BuiltObject object;
  object.kind = bd::kObjectKind;
  object.id = bd::kObjectId;
  object.name = "BREAKS";
  object.fileName = "breaks.nlo";
  object.inputs = ucd.breaks.inputs;
  std::vector<unsigned char> &image = object.bytes;
  image.assign(bd::kStage2, 0);

  std::map<std::uint16_t, std::uint8_t> values;             // value -> index in kValues
  std::vector<int> indexOf(0x10000, -1);                     // the same, -1 while unused
  std::map<std::vector<unsigned char>, std::uint16_t> blocks; // block contents -> block number
  std::vector<unsigned char> stage2;
  for (std::uint32_t start = 0; start < layout::kCodePoints; start += bd::kBlockUnits) {
    std::vector<unsigned char> block(bd::kBlockUnits);
    for (std::uint32_t i = 0; i < bd::kBlockUnits; ++i) {
      const std::uint32_t cp = start + i;
      const std::uint32_t number = expectedNumber(ucd, cp);
      const std::uint32_t segment = ucd.breaks.segmentClass[cp];
      if (number >= bd::kLineClasses || segment > bd::kMaxSegmentClass)
        fail(codePointName(cp) + ": class out of range");
      // nlsLineBreakClass looks a lone surrogate up as its own value and relies on
      // finding the class SG resolves to there.
      if (layout::isSurrogate(cp) && (number != bd::kLoneSurrogateNumber || segment != NLS_SEGMENT_OTHER))
        fail(codePointName(cp) + ": a surrogate without the classes of a lone surrogate");
      const std::uint16_t value = bd::packValue(number, segment);
      if (indexOf[value] < 0) {
        if (values.size() == bd::kValues.kCount) fail("more distinct break values than the value table holds");
        indexOf[value] = static_cast<int>(values.size());
        values.emplace(value, static_cast<std::uint8_t>(values.size()));
      }
      block[i] = static_cast<unsigned char>(indexOf[value]);
    }
    auto known = blocks.find(block);
    if (known == blocks.end()) {
      if (blocks.size() > 0xFFFF) fail("more distinct blocks than stage 1 can number");
      known = blocks.emplace(block, static_cast<std::uint16_t>(blocks.size())).first;
      stage2.insert(stage2.end(), block.begin(), block.end());
    }
    store(image, bd::kStage1, start >> bd::kBlockShift, known->second);
  }
  for (const auto &[value, index] : values) store(image, bd::kValues, index, value);
  store(image, bd::kBlockCount, static_cast<std::uint32_t>(blocks.size()));
  store(image, bd::kValueCount, static_cast<std::uint16_t>(values.size()));
  image.insert(image.end(), stage2.begin(), stage2.end());
  object.tables = {
      {"stage 1", static_cast<std::uint32_t>(bd::kStage1.kCount * 2), "one block number per 256 code points"},
      {"values", static_cast<std::uint32_t>(bd::kValues.kCount * 2),
       std::to_string(values.size()) + " distinct (line class, segment class) values"},
      {"stage 2", static_cast<std::uint32_t>(stage2.size()), std::to_string(blocks.size()) + " distinct blocks"}};
  finishHeader(object, ucd.version);
  return object;
}

void checkBreakObject(const std::vector<unsigned char> &image, const UnicodeData &ucd,
                      std::vector<std::string> &faults, std::size_t maxFaults) {
  const auto fault = [&](const std::string &text) {
    if (faults.size() < maxFaults) faults.push_back(text);
  };
  const auto loadAt = [&](std::uint64_t offset, std::uint32_t bytes) -> std::uint32_t {
    if (offset + bytes > image.size()) return 0xFFFFFFFFu;
    std::uint32_t v = 0;
    std::memcpy(&v, image.data() + offset, bytes); // little-endian host, as the builder
    return v;
  };
  if (image.size() < bd::kStage2) {
    fault("break data object shorter than its header and tables");
    return;
  }
  if (loadAt(layout::kObjectBytes.at, 4) != image.size()) fault("objectBytes differs from the file size");
  if (loadAt(layout::kChecksum.at, 4) != layout::checksum(image.data(), static_cast<std::uint32_t>(image.size())))
    fault("checksum does not match");
  std::string version(reinterpret_cast<const char *>(image.data() + layout::kUnicodeVersion.at));
  if (version.size() >= layout::kUnicodeVersion.kCount || version != ucd.version)
    fault("Unicode version is not " + ucd.version);
  const std::uint32_t blockCount = loadAt(bd::kBlockCount.at, 4);
  const std::uint32_t valueCount = loadAt(bd::kValueCount.at, 2);
  if (bd::objectBytes(blockCount) != image.size()) fault("block count does not match the object size");
  for (std::uint32_t cp = 0; cp < layout::kCodePoints && faults.size() < maxFaults; ++cp) {
    const std::uint32_t block = loadAt(bd::kStage1.offsetOf(cp >> 8), 2);
    const std::uint32_t index = block < blockCount ? loadAt(bd::kStage2 + block * 256ull + (cp & 0xFF), 1) : 256;
    if (index >= valueCount) {
      fault(codePointName(cp) + ": no value");
      continue;
    }
    const std::uint32_t value = loadAt(bd::kValues.offsetOf(index), 2);
    const std::uint32_t expected = expectedNumber(ucd, cp) | std::uint32_t{ucd.breaks.segmentClass[cp]} << 8;
    if (value != expected)
      fault(codePointName(cp) + ": value " + std::to_string(value) + ", the files give " + std::to_string(expected));
  }
}

} // namespace datac
