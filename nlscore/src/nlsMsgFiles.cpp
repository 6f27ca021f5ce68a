// nlscore/src/nlsMsgFiles.cpp: message files: where they are found, the check each
// one passes before any reader sees it, the process's table of open files, and the
// block operations on a handle's files. A file read from a directory is copied
// whole into memory the core owns, so what was checked is what is read until it is
// closed; embedded files are read in place.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "layout/messageFileReader.h"
#include "nlsInternal.h"
#include "nlsMsgInternal.h"

namespace nls::msg {
namespace {

namespace lm = layout::message;

// No message file is larger than the blocks a file may have.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{lm::kMaxBlocks} * lm::kBlockBytes;
// "P-F-C.nlm" with the longest names, and its terminator.
inline constexpr std::uint32_t kFileNameBytes = 2 * lm::kMaxNameBytes + lm::kMaxCodeBytes + 2 + 4 + 1;
inline constexpr std::uint32_t kPathBytes = 4096;

// One slot of the table of open files. image is set last when a file opens and
// cleared first when it closes (release and acquire), so a reader that finds it
// finds the checked file whole; owned and refused are read and written under
// gTableMutex only.
struct FileSlot {
  std::atomic<const unsigned char *> image{nullptr};
  bool owned = false;   // a directory file's copy, freed when it closes
  bool refused = false; // an embedded file's slot: its check failed (it is checked once)
};

constinit FileSlot gSlots[kFileSlots];
// Serialises opening and closing; readers of open files never take it.
std::mutex gTableMutex;

// The embedded files hold the first slots (kFileSlots at most of them).
[[nodiscard]] std::uint32_t embeddedSlots() noexcept {
  return catalogue::kMessageFileCount < kFileSlots ? catalogue::kMessageFileCount : kFileSlots;
}

// True when name is 1 .. maxBytes bytes that allowed accepts, then its terminator.
template <class Allowed>
[[nodiscard]] bool validName(const char *name, std::uint32_t maxBytes, Allowed allowed) noexcept {
  if (name == nullptr) return false;
  std::uint32_t length = 0;
  while (name[length] != '\0') {
    if (length == maxBytes || !allowed(static_cast<unsigned char>(name[length]))) return false;
    ++length;
  }
  return length != 0;
}

// The place files are looked for: a directory, or null for the embedded files.
[[nodiscard]] const char *filePlace(const char *openArg1) noexcept {
  if (openArg1 != nullptr && openArg1[0] != '\0') return openArg1;
  const char *directory = std::getenv(NLS_MESSAGE_DIR_VARIABLE);
  if (directory != nullptr && directory[0] != '\0') return directory;
  return nullptr;
}

// True when the checked image is the file asked for, in a set the core has
// (loading that set's object, which the handle's texts are decoded with).
[[nodiscard]] bool isRequestedFile(const unsigned char *image, const char *what, const char *product,
                                   const char *facility, const char *languageCode) noexcept {
  if (std::strcmp(lm::productOf(image), product) != 0 || std::strcmp(lm::facilityOf(image), facility) != 0 ||
      std::strcmp(lm::languageCodeOf(image), languageCode) != 0) {
    setLastError("%s: the file names %s-%s-%s", what, lm::productOf(image), lm::facilityOf(image),
                 lm::languageCodeOf(image));
    return false;
  }
  const std::uint32_t charsetId = lm::charsetIdOf(image);
  const std::uint32_t index = findObject(NLS_KIND_CHARSET, charsetId);
  if (index == 0) {
    setLastError("%s: the core has no character set %u", what, charsetId);
    return false;
  }
  return loadObject(index, NLS_KIND_CHARSET) != nullptr;
}

// The embedded file named fileName, checked (once per process): its file number,
// or -1.
[[nodiscard]] std::int32_t openEmbedded(const char *fileName) noexcept {
  const std::uint32_t count = embeddedSlots();
  std::uint32_t k = 0;
  while (k < count && std::strcmp(catalogue::kMessageFiles[k].fileName, fileName) != 0) ++k;
  if (k == count) {
    setLastError("no embedded message file %s", fileName);
    return -1;
  }
  FileSlot &slot = gSlots[k];
  if (slot.image.load(std::memory_order_acquire) != nullptr) return static_cast<std::int32_t>(k);
  const std::lock_guard<std::mutex> lock(gTableMutex);
  if (slot.image.load(std::memory_order_relaxed) == nullptr && !slot.refused) {
    const catalogue::EmbeddedMessageFile &file = catalogue::kMessageFiles[k];
    char reason[kErrorBytes];
    if (lm::checkFile(file.bytes, file.size, reason, sizeof reason))
      slot.image.store(file.bytes, std::memory_order_release);
    else
      slot.refused = true;
  }
  if (slot.refused) {
    setLastError("embedded message file %s is malformed", fileName);
    return -1;
  }
  return static_cast<std::int32_t>(k);
}

// Reads and checks the file fileName of directory and gives it a slot: its file
// number, or -1 with the last error set.
[[nodiscard]] std::int32_t openFromDirectory(const char *directory, const char *fileName, const char *product,
                                             const char *facility, const char *languageCode) noexcept {
  char path[kPathBytes];
  if (std::snprintf(path, sizeof path, "%s/%s", directory, fileName) >= static_cast<int>(sizeof path)) {
    setLastErrorText("the message directory's name is too long");
    return -1;
  }
  char reason[kErrorBytes];
  std::uint32_t imageBytes = 0;
  unsigned char *image = readWholeFile(path, kMaxFileBytes, "a message file", &imageBytes, reason);
  if (image == nullptr) {
    setLastErrorText(reason);
    return -1;
  }
  char why[kErrorBytes];
  if (!lm::checkFile(image, imageBytes, why, sizeof why)) {
    setLastError("%s: %s", path, why);
    std::free(image);
    return -1;
  }
  if (!isRequestedFile(image, path, product, facility, languageCode)) {
    std::free(image);
    return -1;
  }
  const std::lock_guard<std::mutex> lock(gTableMutex);
  for (std::uint32_t k = embeddedSlots(); k < kFileSlots; ++k) {
    FileSlot &slot = gSlots[k];
    if (slot.image.load(std::memory_order_relaxed) != nullptr) continue;
    slot.owned = true;
    slot.image.store(image, std::memory_order_release);
    return static_cast<std::int32_t>(k);
  }
  setLastError("%s: all %u message file slots are in use", path, kFileSlots);
  std::free(image);
  return -1;
}

// Opens the file of product, facility and languageCode from the place openArg1 or
// the setting gives: its file number, or -1.
[[nodiscard]] std::int32_t openFile(const char *openArg1, const char *product, const char *facility,
                                    const char *languageCode) noexcept {
  if (!validName(product, lm::kMaxNameBytes, lm::detail::isNameByte) ||
      !validName(facility, lm::kMaxNameBytes, lm::detail::isNameByte) ||
      !validName(languageCode, lm::kMaxCodeBytes, lm::detail::isCodeByte)) {
    setLastErrorText("a message file's product, facility or language code is not a valid name");
    return -1;
  }
  char fileName[kFileNameBytes];
  std::snprintf(fileName, sizeof fileName, "%s-%s-%s.nlm", product, facility, languageCode);
  const char *directory = filePlace(openArg1);
  if (directory != nullptr) return openFromDirectory(directory, fileName, product, facility, languageCode);
  const std::int32_t number = openEmbedded(fileName);
  if (number < 0) return -1;
  const unsigned char *image = gSlots[number].image.load(std::memory_order_acquire);
  return isRequestedFile(image, fileName, product, facility, languageCode) ? number : -1;
}

// Makes the open file number handle's primary file or, when it has one, its
// fallback file. False when it has both already.
[[nodiscard]] bool attachFile(nlsMsgHandle *handle, std::uint32_t number) noexcept {
  const unsigned char *image = gSlots[number].image.load(std::memory_order_acquire);
  const std::uint32_t indexBlocks = lm::indexBlocksOf(image);
  const std::uint32_t textBlocks = lm::textBlocksOf(image);
  if (handle->primaryFile == 0) {
    handle->primaryFile = number + 1;
    handle->textCharsetId = lm::charsetIdOf(image);
    handle->textBlockBase = indexBlocks - 1;
    handle->textBlockCount = textBlocks;
    handle->secondBlockBase = indexBlocks - 1 + textBlocks;
    handle->secondBlockCount = lm::secondBlocksOf(image);
    return true;
  }
  if (handle->reserved48 != 0) return false;
  handle->reserved48 = number + 1;
  handle->fallbackFile = static_cast<std::int32_t>(number);
  handle->fallbackCharsetId = lm::charsetIdOf(image);
  handle->fallbackTextBase = NLS_MSG_FALLBACK_BLOCKS + indexBlocks - 1;
  handle->fallbackSecondBase = NLS_MSG_FALLBACK_BLOCKS + indexBlocks - 1 + textBlocks;
  return true;
}

// The block number of the block of kind whose range holds number, in the file
// useFallback picks; -1 when none does.
[[nodiscard]] std::int32_t blockOf(const nlsMsgHandle *handle, std::int32_t number, bool secondary) noexcept {
  if (handle == nullptr || number < 0 || number > 0xFFFF) return -1;
  const bool fallback = handle->useFallback != 0;
  const unsigned char *image = handleFile(handle, fallback);
  if (image == nullptr) return -1;
  const std::int32_t block = lm::findBlock(image, static_cast<std::uint32_t>(number), secondary);
  if (block < 0) return -1;
  return fallback ? block + static_cast<std::int32_t>(NLS_MSG_FALLBACK_BLOCKS) : block;
}

} // namespace

const unsigned char *handleFile(const nlsMsgHandle *handle, bool fallback) noexcept {
  const std::uint32_t stored = fallback ? handle->reserved48 : handle->primaryFile;
  if (stored == 0 || stored > kFileSlots) return nullptr;
  return gSlots[stored - 1].image.load(std::memory_order_acquire);
}

void closeFile(std::uint32_t number) noexcept {
  if (number < embeddedSlots() || number >= kFileSlots) return;
  const unsigned char *image = nullptr;
  {
    const std::lock_guard<std::mutex> lock(gTableMutex);
    FileSlot &slot = gSlots[number];
    image = slot.image.load(std::memory_order_relaxed);
    if (image == nullptr || !slot.owned) return;
    slot.owned = false;
    slot.image.store(nullptr, std::memory_order_release);
  }
  std::free(const_cast<unsigned char *>(image));
}

} // namespace nls::msg

using namespace nls;
using namespace nls::msg;

extern "C" {

NLS_API int32_t nlsMsgOpen(nlsMsgHandle *handle, const char *openArg1, const char *product, const char *facility,
                           const char *languageCode, const char *openArg2) {
  std::int32_t result = 0;
  if (!failByTest(NLS_TEST_MSG_OPEN) && handle != nullptr) {
    if (handle->primaryFile != 0 && handle->reserved48 != 0) {
      setLastErrorText("the message handle has its primary and its fallback file open");
    } else {
      const std::int32_t number = openFile(openArg1, product, facility, languageCode);
      if (number >= 0) {
        result = attachFile(handle, static_cast<std::uint32_t>(number)) ? 1 : 0;
        if (result == 0) closeFile(static_cast<std::uint32_t>(number));
      }
    }
  }
  recordMsgOpen(openArg1, product, facility, languageCode, openArg2, result);
  return result;
}

NLS_API int32_t nlsMsgTextBlock(const nlsMsgHandle *handle, int32_t number) { return blockOf(handle, number, false); }

NLS_API int32_t nlsMsgSecondBlock(const nlsMsgHandle *handle, int32_t number) {
  return blockOf(handle, number, true);
}

// The index words (the count, then the entries and the closing one) become host
// order; the texts after them are copied as they are.
NLS_API int32_t nlsMsgReadBlock(const nlsMsgHandle *handle, uint16_t block, unsigned char *buffer) {
  if (failByTest(NLS_TEST_MSG_READ_BLOCK)) return 0;
  if (handle == nullptr || buffer == nullptr) return 0;
  const unsigned char *image = handleFile(handle, (block & NLS_MSG_FALLBACK_BLOCKS) != 0);
  if (image == nullptr) return 0;
  const std::uint32_t k = block & (NLS_MSG_FALLBACK_BLOCKS - 1);
  const std::uint32_t firstMessageBlock = 1 + lm::indexBlocksOf(image);
  const std::uint32_t messageBlocks = lm::textBlocksOf(image) + lm::secondBlocksOf(image);
  if (k < firstMessageBlock || k >= firstMessageBlock + messageBlocks) return 0;
  const unsigned char *source = image + k * lm::kBlockBytes;
  // The check proved the count to be 1 .. kMaxEntries.
  const std::uint32_t indexWords = 1 + 3 * (lm::loadLe16(source, 0) + 1u);
  for (std::uint32_t w = 0; w < indexWords; ++w) {
    const std::uint16_t word = lm::loadLe16(source, 2 * w);
    std::memcpy(buffer + 2 * w, &word, sizeof word);
  }
  std::memcpy(buffer + 2 * indexWords, source + 2 * indexWords, lm::kBlockBytes - 2 * indexWords);
  return 1;
}

NLS_API int32_t nlsMsgCheckFile(const unsigned char *file, uint32_t bytes, char *reason, uint32_t reasonBytes) {
  if (reason == nullptr) reasonBytes = 0;
  return lm::checkFile(file, bytes, reason, reasonBytes) ? 1 : 0;
}

} // extern "C"
