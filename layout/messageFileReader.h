// layout/messageFileReader.h: the check of a whole message file image, shared by
// the message compiler (which checks what it wrote), the NLS core (which checks
// every file it opens) and the tool's file check, and the small in-place readers
// of a file that passed it. The check reads nothing outside [file, file + bytes)
// whatever the bytes hold, and the readers rely on what it proved.
#ifndef LAYOUT_MESSAGE_FILE_READER_H
#define LAYOUT_MESSAGE_FILE_READER_H

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "layout/messageFile.h"

namespace layout::message {

// The bytes a product or facility name may hold (ASCII letters, digits, '_'), and
// those a language code may hold ('-' too).
[[nodiscard]] constexpr bool isNameByte(unsigned char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
[[nodiscard]] constexpr bool isCodeByte(unsigned char c) noexcept { return isNameByte(c) || c == '-'; }

// ---- Readers of a checked file ------------------------------------------------------
// Each takes the image of a file that checkFile accepted; on any other bytes they
// may read outside it.

// The counts of the header.
[[nodiscard]] inline std::uint16_t charsetIdOf(const unsigned char *file) noexcept {
  return loadLe16(file, kCharsetId.at);
}
[[nodiscard]] inline std::uint16_t indexBlocksOf(const unsigned char *file) noexcept {
  return loadLe16(file, kIndexBlocks.at);
}
[[nodiscard]] inline std::uint16_t textBlocksOf(const unsigned char *file) noexcept {
  return loadLe16(file, kTextBlocks.at);
}
[[nodiscard]] inline std::uint16_t secondBlocksOf(const unsigned char *file) noexcept {
  return loadLe16(file, kSecondBlocks.at);
}
[[nodiscard]] inline std::uint32_t messageCountOf(const unsigned char *file) noexcept {
  return loadLe32(file, kMessageCount.at);
}

// The zero-terminated names of the header (the check proved each ends in a zero
// inside its field): product, facility and language code.
[[nodiscard]] inline const char *productOf(const unsigned char *file) noexcept {
  return reinterpret_cast<const char *>(file + kProduct.at);
}
[[nodiscard]] inline const char *facilityOf(const unsigned char *file) noexcept {
  return reinterpret_cast<const char *>(file + kFacility.at);
}
[[nodiscard]] inline const char *languageCodeOf(const unsigned char *file) noexcept {
  return reinterpret_cast<const char *>(file + kLanguageCode.at);
}

// The first and last message number of one text or secondary block.
struct Range {
  std::uint16_t first;
  std::uint16_t last;
};

// Range index entry k: text block k for k < T, secondary block k - T after them.
[[nodiscard]] inline Range rangeOf(const unsigned char *file, std::uint32_t k) noexcept {
  const std::uint32_t at = kBlockBytes + k * kRangeBytes;
  return Range{loadLe16(file, at), loadLe16(file, at + 2)};
}

// The file block (0 is the header) of the text block (secondary false) or the
// secondary block (secondary true) whose range holds number, or -1 when none
// does: a binary search of the range index.
[[nodiscard]] inline std::int32_t findBlock(const unsigned char *file, std::uint32_t number, bool secondary) noexcept {
  const std::uint32_t textBlocks = textBlocksOf(file);
  const std::uint32_t first = secondary ? textBlocks : 0;
  std::uint32_t low = first;
  std::uint32_t high = secondary ? textBlocks + secondBlocksOf(file) : textBlocks;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    const Range range = rangeOf(file, middle);
    if (number < range.first) {
      high = middle;
    } else if (number > range.last) {
      low = middle + 1;
    } else {
      return static_cast<std::int32_t>(1 + indexBlocksOf(file) + middle);
    }
  }
  return -1;
}

// ---- The check -------------------------------------------------------------------------
namespace detail {

// Writes the reason of a refusal into reason (reasonBytes at most, terminated when
// reasonBytes is not 0) and returns false, so that a check ends in one statement.
[[gnu::format(printf, 3, 4)]] inline bool refuse(char *reason, std::uint32_t reasonBytes, const char *format,
                                                  ...) noexcept {
  if (reason != nullptr && reasonBytes != 0) {
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(reason, reasonBytes, format, arguments);
    va_end(arguments);
  }
  return false;
}

// True when the field of fieldBytes bytes at text holds 1 .. maxBytes characters
// that allowed accepts, then zeros to its end.
template <class Allowed>
[[nodiscard]] inline bool validName(const unsigned char *text, std::uint32_t fieldBytes, std::uint32_t maxBytes,
                                    Allowed allowed) noexcept {
  std::uint32_t length = 0;
  while (length < fieldBytes && text[length] != 0) {
    if (!allowed(text[length])) return false;
    ++length;
  }
  if (length == 0 || length > maxBytes) return false;
  for (std::uint32_t i = length; i < fieldBytes; ++i)
    if (text[i] != 0) return false;
  return true;
}

// The bytes of the names (see messageFile.h), here for the check and the callers.
using layout::message::isCodeByte;
using layout::message::isNameByte;

// What the check of one message block found: its entry count and its first and
// last number.
struct BlockSummary {
  std::uint32_t count;
  std::uint16_t first;
  std::uint16_t last;
};

// Checks the message block at file block k (its 512 bytes lie inside the image)
// against the block rules of messageFile.h. utf16 asks for even text lengths.
[[nodiscard]] inline bool checkBlock(const unsigned char *file, std::uint32_t k, bool utf16, BlockSummary &summary,
                                     char *reason, std::uint32_t reasonBytes) noexcept {
  const unsigned char *block = file + k * kBlockBytes;
  const std::uint32_t count = loadLe16(block, 0);
  if (count == 0 || count > kMaxEntries)
    return refuse(reason, reasonBytes, "block %u: entry count %u is not 1..%u", k, count, kMaxEntries);
  const auto number = [block](std::uint32_t i) { return loadLe16(block, 2 + i * kEntryBytes); };
  const auto attribute = [block](std::uint32_t i) { return loadLe16(block, 2 + i * kEntryBytes + 2); };
  const auto offset = [block](std::uint32_t i) { return loadLe16(block, 2 + i * kEntryBytes + 4); };
  const std::uint32_t indexEnd = 2 + kEntryBytes * (count + 1);
  if (offset(0) != indexEnd)
    return refuse(reason, reasonBytes, "block %u: the first text starts at %u, not right after the index at %u", k,
                  offset(0), indexEnd);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (offset(i + 1) < offset(i)) return refuse(reason, reasonBytes, "block %u: offsets decrease at entry %u", k, i + 1);
    if (utf16 && (offset(i + 1) - offset(i)) % 2 != 0)
      return refuse(reason, reasonBytes, "block %u: the UTF-16 text of entry %u has an odd length", k, i);
    if (i > 0 && number(i) <= number(i - 1))
      return refuse(reason, reasonBytes, "block %u: numbers do not increase at entry %u", k, i);
  }
  if (number(count) != 0 || attribute(count) != 0)
    return refuse(reason, reasonBytes, "block %u: the closing entry %u is not (0, 0, end)", k, count);
  const std::uint32_t end = offset(count);
  if (end > kBlockBytes) return refuse(reason, reasonBytes, "block %u: the texts end at %u, past the block", k, end);
  for (std::uint32_t i = end; i < kBlockBytes; ++i)
    if (block[i] != 0) return refuse(reason, reasonBytes, "block %u: byte %u after the texts is not zero", k, i);
  summary = BlockSummary{count, number(0), number(count - 1)};
  return true;
}

} // namespace detail

// True when the bytes bytes at file are a well-formed message file: every rule of
// messageFile.h holds. Otherwise false, with a short English reason in reason
// (reasonBytes at most, always terminated when reasonBytes is not 0; reason may be
// null when reasonBytes is 0). Nothing outside [file, file + bytes) is read; a null
// file is refused.
[[nodiscard]] inline bool checkFile(const unsigned char *file, std::uint32_t bytes, char *reason,
                                    std::uint32_t reasonBytes) noexcept {
  using detail::refuse;
  if (reason != nullptr && reasonBytes != 0) reason[0] = '\0';
  if (file == nullptr || bytes < kBlockBytes)
    return refuse(reason, reasonBytes, "the file is %u bytes, shorter than its header block", file ? bytes : 0u);
  if (bytes % kBlockBytes != 0)
    return refuse(reason, reasonBytes, "the file is %u bytes, not a whole number of %u-byte blocks", bytes, kBlockBytes);

  // The header.
  for (std::uint32_t i = 0; i < kMagic.kCount; ++i)
    if (file[kMagic.at + i] != static_cast<unsigned char>(kMagicBytes[i]))
      return refuse(reason, reasonBytes, "not a message file (bad magic)");
  const std::uint32_t version = loadLe16(file, kVersion.at);
  if (version != kCurrentVersion)
    return refuse(reason, reasonBytes, "format version %u, not %u", version, kCurrentVersion);
  if (loadLe16(file, kReserved12.at) != 0) return refuse(reason, reasonBytes, "the reserved header field is not zero");
  for (std::uint32_t i = kHeaderEnd; i < kBlockBytes; ++i)
    if (file[i] != 0) return refuse(reason, reasonBytes, "header byte %u after the fields is not zero", i);
  const std::uint32_t charsetId = loadLe16(file, kCharsetId.at);
  if (charsetId == 0) return refuse(reason, reasonBytes, "character-set id 0");
  if (!detail::validName(file + kProduct.at, kProduct.kCount, kMaxNameBytes, detail::isNameByte))
    return refuse(reason, reasonBytes, "bad product name (1..%u letters, digits or '_', zero padded)", kMaxNameBytes);
  if (!detail::validName(file + kFacility.at, kFacility.kCount, kMaxNameBytes, detail::isNameByte))
    return refuse(reason, reasonBytes, "bad facility name (1..%u letters, digits or '_', zero padded)", kMaxNameBytes);
  if (!detail::validName(file + kLanguageCode.at, kLanguageCode.kCount, kMaxCodeBytes, detail::isCodeByte))
    return refuse(reason, reasonBytes, "bad language code (1..%u letters, digits, '-' or '_', zero padded)",
                  kMaxCodeBytes);

  // The sizes: every count is 16 bits, so their sums cannot overflow.
  const std::uint32_t indexBlocks = loadLe16(file, kIndexBlocks.at);
  const std::uint32_t textBlocks = loadLe16(file, kTextBlocks.at);
  const std::uint32_t secondBlocks = loadLe16(file, kSecondBlocks.at);
  const std::uint32_t totalBlocks = 1 + indexBlocks + textBlocks + secondBlocks;
  if (textBlocks == 0) return refuse(reason, reasonBytes, "no text blocks");
  if (totalBlocks >= kMaxBlocks)
    return refuse(reason, reasonBytes, "%u blocks, more than the %u a file may have", totalBlocks, kMaxBlocks - 1);
  const std::uint32_t ranges = textBlocks + secondBlocks;
  const std::uint32_t neededIndexBlocks = (ranges + kRangesPerBlock - 1) / kRangesPerBlock;
  if (indexBlocks != neededIndexBlocks)
    return refuse(reason, reasonBytes, "%u index blocks for %u block ranges, which take %u", indexBlocks, ranges,
                  neededIndexBlocks);
  const std::uint32_t fileBytes = loadLe32(file, kFileBytes.at);
  if (fileBytes != totalBlocks * kBlockBytes || bytes != fileBytes)
    return refuse(reason, reasonBytes, "the file is %u bytes; its header says %u and its block counts %u", bytes,
                  fileBytes, totalBlocks * kBlockBytes);

  // The range index: the bytes after its last entry are zero.
  for (std::uint32_t i = kBlockBytes + ranges * kRangeBytes; i < (1 + indexBlocks) * kBlockBytes; ++i)
    if (file[i] != 0) return refuse(reason, reasonBytes, "index byte %u after the last range is not zero", i);

  // Every block, against its range index entry and the block before it.
  const bool utf16 = charsetId == kUtf16CharsetId;
  std::uint32_t messages = 0;
  for (std::uint32_t r = 0; r < ranges; ++r) {
    const std::uint32_t k = 1 + indexBlocks + r;
    detail::BlockSummary summary{};
    if (!detail::checkBlock(file, k, utf16, summary, reason, reasonBytes)) return false;
    const Range range = rangeOf(file, r);
    if (range.first != summary.first || range.last != summary.last)
      return refuse(reason, reasonBytes, "block %u: holds %u..%u, its range index entry says %u..%u", k, summary.first,
                    summary.last, range.first, range.last);
    if (r != 0 && r != textBlocks && range.first <= rangeOf(file, r - 1).last)
      return refuse(reason, reasonBytes, "block %u: its range %u..%u does not follow the block before it", k,
                    range.first, range.last);
    if (r < textBlocks) messages += summary.count;
  }
  const std::uint32_t messageCount = loadLe32(file, kMessageCount.at);
  if (messageCount != messages)
    return refuse(reason, reasonBytes, "the header counts %u messages, the text blocks hold %u", messageCount, messages);

  // Every secondary number has a text: both lists ascend, so one merge walk.
  std::uint32_t textBlock = 0;
  std::uint32_t textEntry = 0;
  for (std::uint32_t s = 0; s < secondBlocks; ++s) {
    const unsigned char *block = file + (1 + indexBlocks + textBlocks + s) * kBlockBytes;
    const std::uint32_t count = loadLe16(block, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t wanted = loadLe16(block, 2 + i * kEntryBytes);
      std::uint32_t found = 0x10000;
      while (textBlock < textBlocks) {
        const unsigned char *text = file + (1 + indexBlocks + textBlock) * kBlockBytes;
        found = loadLe16(text, 2 + textEntry * kEntryBytes);
        if (found >= wanted) break;
        if (++textEntry == loadLe16(text, 0)) {
          textEntry = 0;
          ++textBlock;
        }
        found = 0x10000;
      }
      if (found != wanted)
        return refuse(reason, reasonBytes, "block %u: secondary text of message %u, which has no text",
                      1 + indexBlocks + textBlocks + s, wanted);
    }
  }

  const std::uint32_t stored = loadLe32(file, kChecksum.at);
  const std::uint32_t computed = checksum(file, bytes);
  if (stored != computed)
    return refuse(reason, reasonBytes, "checksum 0x%08X, the file gives 0x%08X", stored, computed);
  return true;
}

} // namespace layout::message

#endif // LAYOUT_MESSAGE_FILE_READER_H
