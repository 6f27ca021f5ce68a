// layout/messageFile.h: the byte layout of a message file, one file per product,
// facility and language, written by tools/msgc and read in place by the NLS core.
//
// A file is a sequence of 512-byte blocks; every number in it is little-endian,
// whatever the host (the core hands blocks to its callers with their index words in
// host order).
//
//   block 0              the header (kHeader... below)
//   blocks 1 .. I        the range index: one 4-byte entry (first number, last
//                        number) for each text block, in file order, then one for
//                        each secondary block; kRangesPerBlock entries a block,
//                        the bytes after the last entry zero
//   blocks I+1 .. I+T    the text blocks, in ascending message numbers
//   blocks I+T+1 .. end  the secondary blocks (secondary texts: cause and action),
//                        in ascending message numbers
//
// A message block (text or secondary) starts with its index: a 16-bit entry count n
// (1 .. kMaxEntries) at byte 0, then n + 1 entries of three 16-bit words from byte 2
// on: message number, attribute word, offset of the text from the start of the
// block. The last entry, (0, 0, end), only closes the last text: the text of entry
// i runs from its offset to the offset of entry i + 1. The first text starts right
// after the index (offset 2 + 6 (n + 1)), offsets never decrease and the closing
// offset is at most 512; the bytes after it are zero. Numbers increase strictly
// within a block, and the range index entry of a block is its first and last
// number; the ranges of the text blocks increase strictly and do not overlap, and
// so do those of the secondary blocks. Every secondary text belongs to a number
// that has a text. Texts are in the file's character set (header field
// kCharsetId): bytes for a byte-oriented set, UTF-16 most significant byte first
// for the UTF-16 set (kUtf16CharsetId; its texts have even lengths), and carry no
// terminator.
#ifndef LAYOUT_MESSAGE_FILE_H
#define LAYOUT_MESSAGE_FILE_H

#include <cstdint>

#include "layout/object.h"

namespace layout::message {

inline constexpr std::uint32_t kBlockBytes = 512;

// ---- Header, block 0 ------------------------------------------------------------
inline constexpr Array<char, 8> kMagic{0x000};                // kMagicBytes
inline constexpr Field<std::uint16_t> kVersion{0x008};        // kCurrentVersion
inline constexpr Field<std::uint16_t> kCharsetId{0x00A};      // NLS id of the texts' character set
inline constexpr Field<std::uint16_t> kIndexBlocks{0x00C};    // I, at least 1
inline constexpr Field<std::uint16_t> kTextBlocks{0x00E};     // T, at least 1
inline constexpr Field<std::uint16_t> kSecondBlocks{0x010};   // S, may be 0
inline constexpr Field<std::uint16_t> kReserved12{0x012};     // 0
inline constexpr Field<std::uint32_t> kFileBytes{0x014};      // 512 (1 + I + T + S)
inline constexpr Field<std::uint32_t> kChecksum{0x018};       // FNV-1a of the file, this field as 0
inline constexpr Field<std::uint32_t> kMessageCount{0x01C};   // texts in the file
inline constexpr Array<char, 32> kProduct{0x020};             // e.g. "lxu", zero padded
inline constexpr Array<char, 32> kFacility{0x040};            // e.g. "cli", zero padded
inline constexpr Array<char, 100> kLanguageCode{0x060};       // e.g. "us", zero padded
inline constexpr std::uint32_t kHeaderEnd = 0x0C4;            // the rest of block 0 is zero

static_assert(kMagic.end() == kVersion.at && kVersion.end() == kCharsetId.at);
static_assert(kCharsetId.end() == kIndexBlocks.at && kIndexBlocks.end() == kTextBlocks.at);
static_assert(kTextBlocks.end() == kSecondBlocks.at && kSecondBlocks.end() == kReserved12.at);
static_assert(kReserved12.end() == kFileBytes.at && kFileBytes.end() == kChecksum.at);
static_assert(kChecksum.end() == kMessageCount.at && kMessageCount.end() == kProduct.at);
static_assert(kProduct.end() == kFacility.at && kFacility.end() == kLanguageCode.at);
static_assert(kLanguageCode.end() == kHeaderEnd && kHeaderEnd <= kBlockBytes);

// The NLS id of the UTF-16 set (NLS_CHARSET_UTF16 of nls.h, which this header
// cannot include): its texts are whole 16-bit units.
inline constexpr std::uint16_t kUtf16CharsetId = 2000;

inline constexpr char kMagicBytes[8] = {'N', 'L', 'S', 'M', 'S', 'G', '\r', '\n'};
inline constexpr std::uint16_t kCurrentVersion = 1;

// Product and facility names: 1 .. 31 ASCII letters, digits and '_'. Language
// codes: 1 .. 99 ASCII letters, digits, '-' and '_'. The names are file names too.
inline constexpr std::uint32_t kMaxNameBytes = 31;
inline constexpr std::uint32_t kMaxCodeBytes = 99;

// ---- Range index ------------------------------------------------------------------
inline constexpr std::uint32_t kRangeBytes = 4;
inline constexpr std::uint32_t kRangesPerBlock = kBlockBytes / kRangeBytes;

// ---- Message blocks ------------------------------------------------------------------
inline constexpr std::uint32_t kEntryBytes = 6;
// The most entries a block can index: the index of n entries and the closing one
// take 2 + 6 (n + 1) bytes.
inline constexpr std::uint32_t kMaxEntries = (kBlockBytes - 2) / kEntryBytes - 1;
// The longest text a block holds: a block of one message.
inline constexpr std::uint32_t kMaxTextBytes = kBlockBytes - 2 - 2 * kEntryBytes;
static_assert(kMaxEntries == 84 && kMaxTextBytes == 498);

// The whole file at most: block numbers seen by callers stay below 0x8000, the
// fallback file's numbers carrying 0x8000 (see nls.h).
inline constexpr std::uint32_t kMaxBlocks = 0x8000;

// Reads a little-endian number of a file image.
[[nodiscard]] constexpr std::uint16_t loadLe16(const unsigned char *bytes, std::uint32_t offset) noexcept {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}
[[nodiscard]] constexpr std::uint32_t loadLe32(const unsigned char *bytes, std::uint32_t offset) noexcept {
  return static_cast<std::uint32_t>(bytes[offset]) | (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) | (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

// FNV-1a over the file with the checksum field read as zero, as the data objects
// are summed.
[[nodiscard]] inline std::uint32_t checksum(const unsigned char *file, std::uint32_t bytes) noexcept {
  return fnv1aWithoutField(file, bytes, kChecksum.at);
}

} // namespace layout::message

#endif // LAYOUT_MESSAGE_FILE_H
