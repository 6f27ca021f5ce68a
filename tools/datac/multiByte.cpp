// tools/datac/multiByte.cpp: builds the objects of the character sets that are not
// single-byte: the UTF sets, which carry header fields only (their converters are
// the NLS core's own code), and the table-driven sets built from a character map
// into the tables of layout/multiByte.h: the multi-byte sets, GB18030 (two-byte
// codes in rows, four-byte codes as runs of the range table) and the
// shift-sensitive double-byte set (single bytes in toUnicodeTable, double-byte
// codes in rows). Where a character has several codes, the first the map lists
// encodes it; for GB18030 a two-byte code is preferred to a four-byte one; a code
// the map marks irreversible only decodes; a code it marks encode-only encodes its
// character whatever other codes decode to it, and is not decoded to it.
#include <algorithm>
#include <utility>
#include <array>
#include <map>
#include <memory>
#include <set>

#include "datac.h"
#include "layout/charData.h"
#include "layout/multiByte.h"
#include "nls.h"

namespace datac {
namespace cd = layout::chardata;
namespace mb = layout::multibyte;

namespace {

std::string hexBytes(std::uint32_t bytes, std::uint32_t length) {
  std::string s = "0x";
  static const char digits[] = "0123456789ABCDEF";
  for (std::uint32_t i = length; i-- > 0;) {
    s += digits[bytes >> (8 * i + 4) & 0xF];
    s += digits[bytes >> (8 * i) & 0xF];
  }
  return s;
}

void storeHeader(std::vector<unsigned char> &image, std::uint16_t id, std::uint32_t flags, std::uint8_t width,
                 const std::array<std::uint16_t, 256> &lead, const std::array<std::uint16_t, 256> &toUnicode) {
  store(image, cd::kCharsetId, id);
  store(image, cd::kCharsetFlags, flags);
  store(image, cd::kMaxCharWidth, width);
  for (std::uint32_t b = 0; b < 256; ++b) {
    store(image, cd::kLeadByteTable, b, lead[b]);
    store(image, cd::kToUnicodeTable, b, toUnicode[b]);
  }
}

BuiltObject newObject(const CharsetDefinition &charset) {
  BuiltObject object;
  object.kind = NLS_KIND_CHARSET;
  object.id = charset.id;
  object.name = charset.name;
  object.fileName = "charset-" + std::to_string(charset.id) + ".nlo";
  object.inputs = {"charsets.txt"};
  if (!charset.charmapFile.empty()) object.inputs.push_back(charset.charmapFile);
  object.bytes.assign(cd::kDataArea, 0);
  return object;
}

// ---- UTF sets ------------------------------------------------------------------------

// UTF-EBCDIC's single bytes: the 160 characters U+0000..U+009F where the EBCDIC set
// of the map (IBM1047) puts them, but for LF and NEL; the other 96 bytes carry the
// UTF-8-Mod bytes 0xA0..0xFF in ascending order of the EBCDIC byte. Returns byte
// -> UTF-8-Mod byte.
std::array<std::uint8_t, 256> utfEbcdicBytes(const CharsetDefinition &charset) {
  std::array<int, 256> latin{};
  latin.fill(-1);
  for (const CharmapCode &c : charset.codes)
    if (c.length == 1 && c.cp < 0xA0) latin[c.bytes] = static_cast<int>(c.cp);
  std::array<std::uint8_t, 256> i8{};
  std::uint32_t next = 0xA0, count = 0;
  for (std::uint32_t b = 0; b < 256; ++b) {
    if (latin[b] >= 0) {
      i8[b] = static_cast<std::uint8_t>(latin[b]);
      ++count;
    } else {
      i8[b] = static_cast<std::uint8_t>(next++);
    }
  }
  if (count != 0xA0 || next != 0x100) fail(charset.charmapFile + ": does not place each of U+0000..U+009F on one byte");
  // UTF-EBCDIC puts LF at 0x15 and NEL at 0x25, the other way round from the
  // C library's IBM1047.
  std::swap(i8[0x15], i8[0x25]);
  if (i8[0x15] != 0x0A || i8[0x25] != 0x85) fail(charset.charmapFile + ": NEL and LF are not at 0x15 and 0x25");
  return i8;
}

BuiltObject buildUtf(const CharsetDefinition &charset, const std::string &unicodeVersion) {
  BuiltObject object = newObject(charset);
  std::array<std::uint16_t, 256> lead{}, toUnicode{};
  toUnicode.fill(0xFFFD);
  std::uint32_t flags = 0;
  std::uint8_t width = 4;
  const std::string &form = charset.form;
  if (form == "utf-8" || form == "cesu-8") {
    // Lead bytes: C2..DF two bytes, E0..EF three, F0..F4 four (UTF-8 only); the
    // rest (ASCII, trail bytes, C0, C1, F5..FF) one. CESU-8 writes a supplementary
    // character as two three-byte sequences: its longest character is 6 bytes,
    // which its length function finds.
    for (std::uint32_t b = 0; b < 0x80; ++b) toUnicode[b] = static_cast<std::uint16_t>(b);
    for (std::uint32_t b = 0xC2; b <= 0xDF; ++b) lead[b] = 1;
    for (std::uint32_t b = 0xE0; b <= 0xEF; ++b) lead[b] = 2;
    if (form == "utf-8")
      for (std::uint32_t b = 0xF0; b <= 0xF4; ++b) lead[b] = 3;
    width = form == "utf-8" ? 4 : 6;
  } else if (form == "utf-ebcdic") {
    // UTF-8-Mod lead bytes: C5..DF two bytes, E0..EF three, F0..F7 four; F8 and F9
    // begin five-byte characters (U+40000..U+10FFFF), beyond the table's two bits:
    // they read 4 here and the length function gives 5.
    const std::array<std::uint8_t, 256> i8 = utfEbcdicBytes(charset);
    for (std::uint32_t b = 0; b < 256; ++b) {
      const std::uint32_t m = i8[b];
      if (m < 0xA0) toUnicode[b] = static_cast<std::uint16_t>(m);
      if (m >= 0xC5 && m <= 0xDF) lead[b] = 1;
      if (m >= 0xE0 && m <= 0xEF) lead[b] = 2;
      if (m >= 0xF0 && m <= 0xF9) lead[b] = 3;
    }
    width = 5;
  } else if (form == "utf-16le") {
    lead.fill(1); // a unit; the length function tells a surrogate pair
  } else if (form == "utf-32be") {
    lead.fill(3);
    flags = cd::kFlagFourByteUnicode;
  }
  storeHeader(object.bytes, charset.id, flags, width, lead, toUnicode);
  object.tables = {{"header", 0, form + ": no tables (the NLS core's converter)"}};
  finishHeader(object, unicodeVersion);
  return object;
}

// ---- Table-driven sets -----------------------------------------------------------------

// The tree of the bytes after the first: a node maps a byte to a value (the last
// byte of a code) or to a further node.
struct ByteNode {
  std::map<std::uint8_t, std::uint32_t> values;
  std::map<std::uint8_t, std::unique_ptr<ByteNode>> next;
};

class RowWriter {
public:
  std::vector<unsigned char> rows = std::vector<unsigned char>(mb::kRootRows * mb::kRowBytes, 0);
  std::vector<std::uint32_t> values;

  // Writes node's row at row index at.
  void write(std::uint32_t at, const ByteNode &node, const std::string &where) {
    if (!node.values.empty() && !node.next.empty()) fail(where + ": codes of different lengths share a prefix");
    const bool leaf = !node.values.empty();
    if (!leaf && node.next.empty()) return;
    const std::uint8_t first = leaf ? node.values.begin()->first : node.next.begin()->first;
    const std::uint8_t last = leaf ? node.values.rbegin()->first : node.next.rbegin()->first;
    const std::uint32_t span = last - first + 1u;
    unsigned char *r = rows.data() + at * mb::kRowBytes;
    r[mb::kRowFirst] = first;
    r[mb::kRowLast] = last;
    if (leaf) {
      r[mb::kRowKind] = mb::kRowValues;
      storeAt(at, static_cast<std::uint32_t>(values.size()));
      for (std::uint32_t t = first; t <= last; ++t) {
        const auto found = node.values.find(static_cast<std::uint8_t>(t));
        values.push_back(found == node.values.end() ? mb::kUnmapped : found->second);
      }
      return;
    }
    r[mb::kRowKind] = mb::kRowRows;
    const std::uint32_t base = static_cast<std::uint32_t>(rows.size() / mb::kRowBytes);
    storeAt(at, base);
    rows.resize(rows.size() + span * mb::kRowBytes, 0);
    for (const auto &[t, child] : node.next) write(base + (t - first), *child, where);
  }

private:
  void storeAt(std::uint32_t at, std::uint32_t index) { store(rows, at * mb::kRowBytes + mb::kRowIndex, index); }
};

BuiltObject buildTables(const CharsetDefinition &charset, const std::string &unicodeVersion) {
  BuiltObject object = newObject(charset);
  const bool gb18030 = charset.kind == "gb18030";
  const bool shifted = charset.kind == "shift-sensitive";
  const std::string &file = charset.charmapFile;
  std::array<std::uint16_t, 256> lead{}, toUnicode{};
  toUnicode.fill(0xFFFD);
  std::array<bool, 256> single{};
  std::array<ByteNode, 256> roots;
  std::array<std::uint8_t, 32> trail{};
  std::map<std::uint32_t, std::uint32_t> encode; // key (packedKey) -> entry
  std::map<std::uint32_t, std::uint32_t> fourByte; // GB18030 linear index -> code point
  std::map<std::uint32_t, std::uint32_t> oneWay;   // key -> entry of the encode-only codes
  std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
  std::uint32_t width = 1, codeCount = 0;

  for (const CharmapCode &c : charset.codes) {
    const std::string where = file + ": " + hexBytes(c.bytes, c.length);
    if (c.encodeOnly) {
      // Encodes only: written for its character in place of any code that decodes
      // to it; its length is checked against the lead bytes once they are known.
      const std::uint32_t b0 = c.bytes >> (8 * (c.length - 1));
      if ((shifted || gb18030) && c.length > 2) fail(where + ": an encode-only code longer than two bytes");
      if (shifted && c.length == 1 && (b0 == charset.shiftIn || b0 == charset.shiftOut))
        fail(where + ": encodes to a shift byte");
      if (!oneWay.emplace(layout::packedKey(c.cp), mb::encodeEntry(c.length, c.bytes)).second)
        fail(where + ": a second encode-only code for its character");
      continue;
    }
    if (!seen.insert({c.bytes, c.length}).second) {
      // A code listed twice (once alone, once in a range) must say the same twice.
      continue;
    }
    ++codeCount;
    const std::uint32_t b0 = c.bytes >> (8 * (c.length - 1));
    const std::uint32_t key = layout::packedKey(c.cp);
    std::uint32_t entry = mb::encodeEntry(c.length, c.bytes);
    width = std::max<std::uint32_t>(width, c.length);
    if (c.length == 1) {
      if (c.cp > 0xFFFF) fail(where + ": a single byte beyond the BMP");
      if (shifted && (b0 == charset.shiftIn || b0 == charset.shiftOut)) fail(where + ": maps a shift byte");
      toUnicode[b0] = static_cast<std::uint16_t>(c.cp);
      single[b0] = true;
    } else if (gb18030 && c.length == 4) {
      const std::uint32_t b1 = c.bytes >> 16 & 0xFF, b2 = c.bytes >> 8 & 0xFF, b3 = c.bytes & 0xFF;
      if (b0 < 0x81 || b0 > 0xFE || b1 < 0x30 || b1 > 0x39 || b2 < 0x81 || b2 > 0xFE || b3 < 0x30 || b3 > 0x39)
        fail(where + ": not a four-byte GB18030 code");
      const std::uint32_t index = mb::gb18030Index(b0, b1, b2, b3);
      entry = mb::encodeEntry(4, index);
      if (c.cp > 0xFFFF) {
        if (index != mb::kGb18030SupplementaryBase + (c.cp - 0x10000))
          fail(where + ": a supplementary character away from its place in the four-byte codes");
      } else {
        if (index >= mb::kGb18030BmpCodes) fail(where + ": a BMP character beyond the BMP's four-byte codes");
        fourByte[index] = c.cp;
      }
    } else {
      if (gb18030 && c.length != 2) fail(where + ": GB18030 codes are 1, 2 or 4 bytes");
      if (shifted && c.length != 2) fail(where + ": a shift-sensitive set's codes are 1 or 2 bytes");
      if (!shifted) {
        if (lead[b0] != 0 && lead[b0] != c.length - 1u) fail(where + ": its first byte begins codes of two lengths");
        lead[b0] = static_cast<std::uint16_t>(c.length - 1);
      }
      ByteNode *node = &roots[b0];
      for (std::uint32_t i = c.length - 1; i-- > 0;) {
        const std::uint8_t t = static_cast<std::uint8_t>(c.bytes >> (8 * i));
        if (t == 0) fail(where + ": a zero trail byte");
        trail[t >> 3] = static_cast<std::uint8_t>(trail[t >> 3] | 1u << (t & 7));
        if (i == 0) {
          node->values[t] = key;
        } else {
          auto &child = node->next[t];
          if (!child) child = std::make_unique<ByteNode>();
          node = child.get();
        }
      }
    }
    // The first code listed encodes its character; in GB18030 a shorter code wins.
    const auto known = encode.find(key);
    if (c.decodeOnly) continue;
    if (known == encode.end() || (gb18030 && mb::entryLength(known->second) == 4 && c.length == 2))
      encode[key] = entry;
  }
  // One-way encodings: written in the set's own framing, each a code the decoder
  // reads as one character of its length (what it decodes to is another matter).
  for (const auto &[key, entry] : oneWay) {
    const std::uint32_t length = mb::entryLength(entry), bytes = entry & 0xFFFFFF;
    const std::uint32_t b0 = bytes >> (8 * (length - 1));
    const std::string where = file + ": encode-only " + hexBytes(bytes, length);
    // A shift-sensitive set's double-byte codes follow SO, whatever their first byte.
    if (!(shifted && length == 2) && lead[b0] != length - 1u) fail(where + ": its lead byte begins codes of another length");
    for (std::uint32_t i = 0; i + 1 < length; ++i)
      if ((bytes >> (8 * i) & 0xFF) == 0) fail(where + ": a zero trail byte");
    encode[key] = entry;
  }
  for (std::uint32_t b = 0; b < 256; ++b)
    if (single[b] && lead[b] != 0) fail(file + ": byte " + hexBytes(b, 1) + " is both a character and a lead byte");
  if (gb18030) // the four-byte lead bytes are also two-byte lead bytes
    for (std::uint32_t b = 0x81; b <= 0xFE; ++b) lead[b] = 1;
  if (shifted) width = 2;

  RowWriter writer;
  for (std::uint32_t b = 0; b < 256; ++b) writer.write(b, roots[b], file + ": lead byte " + hexBytes(b, 1));

  // The UTF-16 -> bytes table: BMP units (surrogates never mapped), leaves shared.
  std::vector<unsigned char> table(mb::kEncodeNodes * mb::kEncodeNodeBytes, 0);
  std::map<std::vector<unsigned char>, std::uint32_t> leaves;
  std::vector<unsigned char> supplement;
  for (const auto &[key, entry] : encode)
    if (key > 0xFFFF) {
      if (gb18030 && mb::entryLength(entry) == 4) continue; // found by its place in the four-byte codes
      const std::size_t at = supplement.size();
      supplement.resize(at + mb::kPairBytes);
      store(supplement, static_cast<std::uint32_t>(at), key);
      store(supplement, static_cast<std::uint32_t>(at + 4), entry);
    }
  for (std::uint32_t high = 0; high < mb::kEncodeNodes; ++high) {
    std::vector<unsigned char> leaf(mb::kEncodeLeafBytes, 0);
    for (std::uint32_t low = 0; low < mb::kEncodeLeafEntries; ++low) {
      const auto found = encode.find(high << 8 | low);
      if (found != encode.end()) store(leaf, low * mb::kEncodeEntryBytes, found->second);
    }
    auto known = leaves.find(leaf);
    if (known == leaves.end()) {
      known = leaves.emplace(leaf, static_cast<std::uint32_t>(table.size())).first;
      table.insert(table.end(), leaf.begin(), leaf.end());
    }
    store(table, high * mb::kEncodeNodeBytes, known->second);
  }

  // GB18030's runs of four-byte codes.
  std::vector<unsigned char> ranges;
  if (gb18030) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs; // first index, first code point
    auto open = [&](std::uint32_t index, std::uint32_t cp) {
      if (!runs.empty() && runs.back().first == index)
        runs.back().second = cp;
      else
        runs.push_back({index, cp});
    };
    open(0, mb::kUnmappedRun);
    std::uint32_t next = 0; // the index after the previous code
    for (const auto &[index, cp] : fourByte) {
      if (index != next && runs.back().second != mb::kUnmappedRun) open(next, mb::kUnmappedRun);
      const auto &run = runs.back();
      if (!(index == next && run.second != mb::kUnmappedRun && cp == run.second + (index - run.first))) open(index, cp);
      next = index + 1;
    }
    if (next < mb::kGb18030BmpCodes) open(next, mb::kUnmappedRun);
    ranges.resize(runs.size() * mb::kPairBytes);
    for (std::size_t i = 0; i < runs.size(); ++i) {
      store(ranges, static_cast<std::uint32_t>(i * mb::kPairBytes), runs[i].first);
      store(ranges, static_cast<std::uint32_t>(i * mb::kPairBytes + 4), runs[i].second);
    }
  }

  std::vector<unsigned char> &image = object.bytes;
  storeHeader(image, charset.id, shifted ? cd::kFlagShiftSensitive : 0, static_cast<std::uint8_t>(width), lead,
              toUnicode);
  if (shifted) {
    store(image, cd::kShiftInByte, charset.shiftIn);
    store(image, cd::kShiftOutByte, charset.shiftOut);
  }
  auto append = [&](const std::vector<unsigned char> &bytes, layout::Field<std::uint32_t> offsetField) {
    store(image, offsetField, static_cast<std::uint32_t>(image.size() - cd::kDataArea));
    image.insert(image.end(), bytes.begin(), bytes.end());
  };
  std::vector<unsigned char> values(writer.values.size() * mb::kValueBytes);
  for (std::size_t i = 0; i < writer.values.size(); ++i)
    store(values, static_cast<std::uint32_t>(i * mb::kValueBytes), writer.values[i]);
  append(writer.rows, mb::kRowsOffset);
  store(image, mb::kRowCount, static_cast<std::uint32_t>(writer.rows.size() / mb::kRowBytes));
  append(values, mb::kValuesOffset);
  store(image, mb::kValueCount, static_cast<std::uint32_t>(writer.values.size()));
  append(table, mb::kEncodeOffset);
  store(image, mb::kEncodeBytes, static_cast<std::uint32_t>(table.size()));
  append(supplement, mb::kSupplementOffset);
  store(image, mb::kSupplementCount, static_cast<std::uint32_t>(supplement.size() / mb::kPairBytes));
  append(ranges, mb::kRangesOffset);
  store(image, mb::kRangeCount, static_cast<std::uint32_t>(ranges.size() / mb::kPairBytes));
  for (std::uint32_t i = 0; i < 32; ++i) store(image, mb::kTrailBytes, i, trail[i]);
  store(image, mb::kSubstitute, mb::encodeEntry(1, charset.substitute));
  store(image, cd::kDataAreaBytes, static_cast<std::uint32_t>(image.size() - cd::kDataArea));

  object.tables = {
      {"rows", static_cast<std::uint32_t>(writer.rows.size()),
       std::to_string(writer.rows.size() / mb::kRowBytes) + " rows, " + std::to_string(codeCount) + " codes"},
      {"decoded values", static_cast<std::uint32_t>(values.size()), std::to_string(writer.values.size()) + " values"},
      {"UTF-16 -> bytes table", static_cast<std::uint32_t>(table.size()),
       std::to_string(leaves.size()) + " distinct leaves, " + std::to_string(encode.size()) + " characters"},
      {"supplementary pairs", static_cast<std::uint32_t>(supplement.size()),
       std::to_string(supplement.size() / mb::kPairBytes) + " entries"},
      {"four-byte runs", static_cast<std::uint32_t>(ranges.size()),
       std::to_string(ranges.size() / mb::kPairBytes) + " runs"}};
  finishHeader(object, unicodeVersion);
  return object;
}

} // namespace

BuiltObject buildMultiByteObject(const CharsetDefinition &charset, const std::string &unicodeVersion) {
  return charset.kind == "utf" ? buildUtf(charset, unicodeVersion) : buildTables(charset, unicodeVersion);
}

} // namespace datac
