// layout/multiByte.h: the byte layout of the tables of a table-driven multi-byte
// character set (and of GB18030, which adds its four-byte ranges) in the data area
// of its character-set object: the decoding rows, the decoded values, the
// two-level UTF-16 -> bytes table, the supplementary pairs and the GB18030
// four-byte ranges, with their header fields in the header space 0x94C..0x9AC
// that layout/charData.h leaves free. The data compiler writes it, the NLS core
// checks it on load and decodes and encodes through layout/multiByteReader.h.
//
// Decoding. A character of one byte is the set's toUnicodeTable entry. A longer
// character is walked through rows, one row per byte after the first: row b of the
// row table (b = the first byte, rows 0..255) describes the byte that follows b;
// a row of kind kRowValues maps the next byte t (first <= t <= last) to
// values[index + t - first]; a row of kind kRowRows leads to row index + t - first
// for the byte after t (EUC-JP's three-byte 0x8F codes); kRowNone continues nothing.
// A value is a UTF-16 unit, a packed pair (high << 16 | low) for a supplementary
// character, or U+FFFD where the code is not mapped.
//
// Trail bytes. kTrailBytes is a 256-bit set (bit t & 7 of byte t >> 3): the bytes
// that can follow the first byte of a character in this set. A character's length
// is the lead-byte table's; bytes that are not one character stop at the first
// byte that is not in this set, and that prefix is the maximal ill-formed subpart
// (a trail byte outside a row's range, or whose value is U+FFFD, still makes a
// complete, unmapped character). A zero byte is never a trail byte.
//
// Encoding. The UTF-16 -> bytes table holds kEncodeNodes u32 node offsets (from
// the table start) indexed by the high byte of a BMP unit, each naming a leaf of
// 256 u32 entries indexed by the low byte; every node names a whole leaf. Entry 0
// is unmapped; otherwise bits 24-31 are the length n (1..4) and, for n <= 3, bits
// 0..8n-1 the bytes, first byte most significant; n = 4 (GB18030 only) holds the
// four-byte code's linear index (see gb18030Index) in bits 0-23. A supplementary
// character (packed pair) is found in the supplementary pair table: 8-byte
// entries, a u32 packed key and a u32 entry, ascending by key. GB18030 encodes the
// supplementary characters that table does not list algorithmically, from the
// four-byte code 0x90308130 on. The substitute is an entry of the same form.
//
// GB18030's four-byte codes b0 b1 b2 b3 (b0, b2 in 0x81..0xFE; b1, b3 in
// 0x30..0x39) have the linear index ((b0 - 0x81) * 10 + b1 - 0x30) * 1260 +
// (b2 - 0x81) * 10 + b3 - 0x30 (gb18030Index). Indexes below kGb18030BmpCodes
// decode through the range table: 8-byte entries of a u32 first index and a u32
// first code point, ascending by first index, the first at index 0; an entry's
// run ends where the next one begins (the last at kGb18030BmpCodes), and index i
// of the run is code point first + (i - first index), or unmapped when the first
// code point is kUnmappedRun. Index kGb18030SupplementaryBase + cp - 0x10000
// is the supplementary code point cp, for every cp (the C library's converter
// does the same, also for the few characters the pair table gives a two-byte
// code, which that code encodes); the indexes between and after are unmapped.
#ifndef LAYOUT_MULTI_BYTE_H
#define LAYOUT_MULTI_BYTE_H

#include <cstdint>

#include "layout/charData.h"

namespace layout::multibyte {

using layout::Array;
using layout::Field;

// ---- Header fields (offsets relative to the data area, like every table). -------
inline constexpr Field<std::uint32_t> kRowsOffset{0x94C};
inline constexpr Field<std::uint32_t> kRowCount{0x950};      // at least kRootRows
inline constexpr Field<std::uint32_t> kValuesOffset{0x954};
inline constexpr Field<std::uint32_t> kValueCount{0x958};    // u32 values
inline constexpr Field<std::uint32_t> kEncodeOffset{0x95C};
inline constexpr Field<std::uint32_t> kEncodeBytes{0x960};
inline constexpr Field<std::uint32_t> kSupplementOffset{0x964};
inline constexpr Field<std::uint32_t> kSupplementCount{0x968}; // 8-byte entries
inline constexpr Field<std::uint32_t> kRangesOffset{0x96C};    // GB18030 only
inline constexpr Field<std::uint32_t> kRangeCount{0x970};      // 8-byte entries; 0 elsewhere
inline constexpr Array<std::uint8_t, 32> kTrailBytes{0x974};
inline constexpr Field<std::uint32_t> kSubstitute{0x994};      // an encode entry
static_assert(kRowsOffset.at == chardata::kFromUnicodeBytes.end());
static_assert(kSubstitute.end() <= chardata::kDataArea);

// ---- Rows ---------------------------------------------------------------------------
inline constexpr std::uint32_t kRootRows = 256;
inline constexpr std::uint32_t kRowBytes = 8;
inline constexpr std::uint32_t kRowFirst = 0; // u8: lowest next byte
inline constexpr std::uint32_t kRowLast = 1;  // u8: highest next byte
inline constexpr std::uint32_t kRowKind = 2;  // u8: kRow* below
inline constexpr std::uint32_t kRowIndex = 4; // u32: first value or first row
inline constexpr std::uint8_t kRowNone = 0;
inline constexpr std::uint8_t kRowValues = 1;
inline constexpr std::uint8_t kRowRows = 2;
inline constexpr std::uint32_t kValueBytes = 4;
inline constexpr std::uint32_t kUnmapped = 0xFFFD;

// ---- Encoding ---------------------------------------------------------------------
inline constexpr std::uint32_t kEncodeNodes = 256;
inline constexpr std::uint32_t kEncodeNodeBytes = 4;
inline constexpr std::uint32_t kEncodeLeafEntries = 256;
inline constexpr std::uint32_t kEncodeEntryBytes = 4;
inline constexpr std::uint32_t kEncodeLeafBytes = kEncodeLeafEntries * kEncodeEntryBytes;
inline constexpr std::uint32_t kPairBytes = 8; // supplementary pair and range entries

[[nodiscard]] constexpr std::uint32_t encodeEntry(std::uint32_t length, std::uint32_t bytes) noexcept {
  return length << 24 | bytes;
}
[[nodiscard]] constexpr std::uint32_t entryLength(std::uint32_t entry) noexcept { return entry >> 24; }
[[nodiscard]] constexpr std::uint32_t entryBytes(std::uint32_t entry) noexcept { return entry & 0xFFFFFF; }

// ---- GB18030 four-byte codes ---------------------------------------------------------
inline constexpr std::uint32_t kGb18030BmpCodes = 39420;          // 0x81308130..0x8431A439
inline constexpr std::uint32_t kGb18030SupplementaryBase = 189000; // index of 0x90308130
inline constexpr std::uint32_t kGb18030Codes = 1587600;           // 0x81308130..0xFE39FE39
inline constexpr std::uint32_t kUnmappedRun = 0xFFFFFFFF;

// The linear index of a four-byte code whose bytes have the ranges above.
[[nodiscard]] constexpr std::uint32_t gb18030Index(std::uint32_t b0, std::uint32_t b1, std::uint32_t b2,
                                                   std::uint32_t b3) noexcept {
  return ((b0 - 0x81) * 10 + (b1 - 0x30)) * 1260 + (b2 - 0x81) * 10 + (b3 - 0x30);
}
// The four bytes of linear index i (below kGb18030Codes), first byte most significant.
[[nodiscard]] constexpr std::uint32_t gb18030Bytes(std::uint32_t i) noexcept {
  const std::uint32_t b3 = 0x30 + i % 10;
  i /= 10;
  const std::uint32_t b2 = 0x81 + i % 126;
  i /= 126;
  const std::uint32_t b1 = 0x30 + i % 10;
  const std::uint32_t b0 = 0x81 + i / 10;
  return b0 << 24 | b1 << 16 | b2 << 8 | b3;
}
static_assert(gb18030Index(0x84, 0x31, 0xA4, 0x39) + 1 == kGb18030BmpCodes);
static_assert(gb18030Index(0x90, 0x30, 0x81, 0x30) == kGb18030SupplementaryBase);
static_assert(gb18030Bytes(kGb18030SupplementaryBase) == 0x90308130);
static_assert(gb18030Index(0xFE, 0x39, 0xFE, 0x39) + 1 == kGb18030Codes);

} // namespace layout::multibyte

#endif // LAYOUT_MULTI_BYTE_H
