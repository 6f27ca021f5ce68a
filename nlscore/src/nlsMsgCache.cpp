// nlscore/src/nlsMsgCache.cpp: a message handle's cache of blocks, laid out in the
// caller's memory (descriptor, then the entries), and the index search of one
// block. Each kind's list holds entries of that kind's pool only, each at most
// once and without a cycle: insertion unlinks an entry before making it the head,
// and every walk stops after as many steps as the cache has entries, so even a
// list a caller damaged cannot hold a walk forever.
#include <cstdint>
#include <cstring>
#include <new>

#include "layout/messageFile.h"
#include "nlsInternal.h"

namespace nls::msg {
namespace {

namespace lm = layout::message;

// The fields of one kind: the handle's list and the descriptor's fields for it.
// The handle and the descriptor are packed to 4 bytes, so on a 64-bit build some
// of their pointer fields sit at addresses a pointer's alignment does not allow:
// they are read and written as members only, never through a pointer or a
// reference to them.
class KindCache {
public:
  // The cache of kind of handle; valid() is false without a cache or for another kind.
  KindCache(nlsMsgHandle *handle, std::uint32_t kind) noexcept
      : handle_(handle), descriptor_(handle != nullptr ? handle->cacheDescriptor : nullptr),
        text_(kind == NLS_MSG_KIND_TEXT), valid_(descriptor_ != nullptr && (text_ || kind == NLS_MSG_KIND_SECOND)) {}

  [[nodiscard]] bool valid() const noexcept { return valid_; }

  [[nodiscard]] nlsMsgCacheEntry *list() const noexcept {
    if (text_) return handle_->textCacheList;
    return handle_->secondCacheList;
  }
  void setList(nlsMsgCacheEntry *entry) const noexcept {
    if (text_)
      handle_->textCacheList = entry;
    else
      handle_->secondCacheList = entry;
  }
  void setPrevious(nlsMsgCacheEntry *entry) const noexcept {
    if (text_)
      descriptor_->textPrevious = entry;
    else
      descriptor_->secondPrevious = entry;
  }
  [[nodiscard]] nlsMsgCacheEntry *offered() const noexcept {
    if (text_) return descriptor_->textOffered;
    return descriptor_->secondOffered;
  }
  [[nodiscard]] nlsMsgCacheEntry *pool() const noexcept {
    if (text_) return descriptor_->textPool;
    return descriptor_->secondPool;
  }
  [[nodiscard]] std::uint32_t entries() const noexcept {
    return text_ ? descriptor_->textEntries : descriptor_->secondEntries;
  }
  // Hands the offered entry out: the next unused one is offered, none after the last.
  void advanceOffered() const noexcept {
    const std::uint32_t count = entries();
    std::uint32_t used = text_ ? descriptor_->textUsed : descriptor_->secondUsed;
    if (used < count) ++used;
    nlsMsgCacheEntry *next = used < count ? pool() + used : nullptr;
    if (text_) {
      descriptor_->textUsed = used;
      descriptor_->textOffered = next;
    } else {
      descriptor_->secondUsed = used;
      descriptor_->secondOffered = next;
    }
  }
  // The entries of both pools: no well-formed list is longer.
  [[nodiscard]] std::uint32_t walkLimit() const noexcept {
    return descriptor_->textEntries + descriptor_->secondEntries;
  }

private:
  nlsMsgHandle *handle_;
  nlsMsgCacheDescriptor *descriptor_;
  bool text_;
  bool valid_;
};

// True when entry is one of the entries of the pool.
[[nodiscard]] bool inPool(const KindCache &cache, const nlsMsgCacheEntry *entry) noexcept {
  const nlsMsgCacheEntry *pool = cache.pool();
  const auto at = reinterpret_cast<std::uintptr_t>(entry);
  const auto first = reinterpret_cast<std::uintptr_t>(pool);
  if (pool == nullptr || at < first) return false;
  const std::uintptr_t offset = at - first;
  return offset % sizeof(nlsMsgCacheEntry) == 0 && offset / sizeof(nlsMsgCacheEntry) < cache.entries();
}

// The 16-bit host-order word at byte offset of a block.
[[nodiscard]] std::uint16_t word(const unsigned char *block, std::uint32_t offset) noexcept {
  std::uint16_t value;
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

// The entry number of number in the index of block, -1 when it is not there.
[[nodiscard]] std::int32_t findInBlock(const unsigned char *block, std::int32_t number) noexcept {
  if (block == nullptr || number < 0 || number > 0xFFFF) return -1;
  const std::uint32_t count = word(block, 0);
  if (count == 0 || count > lm::kMaxEntries) return -1;
  std::uint32_t low = 0;
  std::uint32_t high = count;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    const std::uint32_t found = word(block, 2 + middle * lm::kEntryBytes);
    if (found == static_cast<std::uint32_t>(number)) return static_cast<std::int32_t>(middle);
    if (found < static_cast<std::uint32_t>(number))
      low = middle + 1;
    else
      high = middle;
  }
  return -1;
}

// The header of entry from the index of its block; an entry whose index is not
// one holds nothing (count 0).
void fillEntry(nlsMsgCacheEntry *entry, std::uint32_t relativeBlock) noexcept {
  if (entry == nullptr) return;
  const std::uint32_t count = word(entry->block, 0);
  const bool valid = count != 0 && count <= lm::kMaxEntries;
  entry->firstNumber = valid ? word(entry->block, 2) : 0;
  entry->lastNumber = valid ? word(entry->block, 2 + (count - 1) * lm::kEntryBytes) : 0;
  entry->messageCount = static_cast<std::uint16_t>(valid ? count : 0);
  entry->relativeBlock = static_cast<std::uint16_t>(relativeBlock);
}

} // namespace
} // namespace nls::msg

using namespace nls;
using namespace nls::msg;

extern "C" {

NLS_API int32_t nlsMsgCacheAttach(nlsMsgHandle *handle, void *memory, uint32_t bytes, uint32_t flags) {
  if (handle == nullptr || handle->primaryFile == 0 || handle->cacheDescriptor != nullptr) return 0;
  if (memory == nullptr || reinterpret_cast<std::uintptr_t>(memory) % alignof(void *) != 0) return 0;
  constexpr std::uint32_t kDescriptorBytes = sizeof(nlsMsgCacheDescriptor);
  constexpr std::uint32_t kEntryBytes = sizeof(nlsMsgCacheEntry);
  static_assert(kDescriptorBytes % alignof(void *) == 0 && kEntryBytes % alignof(void *) == 0);
  if (bytes < kDescriptorBytes + kEntryBytes) return 0;
  const std::uint32_t room = (bytes - kDescriptorBytes) / kEntryBytes;
  const std::uint32_t textEntries = room < handle->textBlockCount ? room : handle->textBlockCount;
  const std::uint32_t left = room - textEntries;
  const std::uint32_t secondEntries = left < handle->secondBlockCount ? left : handle->secondBlockCount;

  auto *base = static_cast<unsigned char *>(memory);
  auto *descriptor = ::new (memory) nlsMsgCacheDescriptor{};
  nlsMsgCacheEntry *entries = reinterpret_cast<nlsMsgCacheEntry *>(base + kDescriptorBytes);
  for (std::uint32_t i = 0; i < textEntries + secondEntries; ++i) ::new (&entries[i]) nlsMsgCacheEntry{};
  descriptor->flags = static_cast<std::uint8_t>(flags);
  descriptor->textEntries = textEntries;
  descriptor->secondEntries = secondEntries;
  descriptor->textPool = textEntries != 0 ? entries : nullptr;
  descriptor->textOffered = descriptor->textPool;
  descriptor->secondPool = secondEntries != 0 ? entries + textEntries : nullptr;
  descriptor->secondOffered = descriptor->secondPool;
  handle->textCacheList = nullptr;
  handle->secondCacheList = nullptr;
  handle->cacheDescriptor = descriptor;
  return 1;
}

// A hit is the first entry whose block's index holds number; failing that, the
// first whose range covers it (that entry holds the one block of its file that
// could hold number, so the number is not in that file). A lookup in the
// fallback file looks at the entries of that file only.
NLS_API nlsMsgCacheEntry *nlsMsgCacheFind(nlsMsgHandle *handle, int32_t number, uint32_t kind) {
  const KindCache cache(handle, kind);
  if (!cache.valid()) return nullptr;
  nlsMsgCacheEntry *previous = nullptr;
  nlsMsgCacheEntry *covering = nullptr;
  nlsMsgCacheEntry *beforeCovering = nullptr;
  const bool inRange = number >= 0 && number <= 0xFFFF;
  const bool fallbackOnly = handle->useFallback != 0;
  const std::uint32_t walkLimit = cache.walkLimit();
  std::uint32_t steps = 0;
  for (nlsMsgCacheEntry *entry = cache.list(); entry != nullptr && steps < walkLimit;
       previous = entry, entry = entry->next, ++steps) {
    if (!inRange || entry->messageCount == 0) continue;
    if (fallbackOnly && (entry->relativeBlock & NLS_MSG_FALLBACK_ENTRY) == 0) continue;
    if (number < entry->firstNumber || number > entry->lastNumber) continue;
    if (findInBlock(entry->block, number) >= 0) {
      cache.setPrevious(previous);
      return entry;
    }
    if (covering == nullptr) {
      covering = entry;
      beforeCovering = previous;
    }
  }
  cache.setPrevious(covering != nullptr ? beforeCovering : previous);
  return covering;
}

NLS_API void nlsMsgCacheInsert(nlsMsgHandle *handle, nlsMsgCacheEntry *entry, uint32_t kind) {
  const KindCache cache(handle, kind);
  if (!cache.valid() || !inPool(cache, entry)) return;
  nlsMsgCacheEntry *previous = nullptr;
  const std::uint32_t walkLimit = cache.walkLimit();
  std::uint32_t steps = 0;
  for (nlsMsgCacheEntry *at = cache.list(); at != nullptr && steps < walkLimit; previous = at, at = at->next, ++steps) {
    if (at != entry) continue;
    if (previous == nullptr)
      cache.setList(at->next);
    else
      previous->next = at->next;
    break;
  }
  entry->next = cache.list();
  cache.setList(entry);
  cache.setPrevious(nullptr);
  if (cache.offered() == entry) cache.advanceOffered();
}

NLS_API int32_t nlsMsgFindText(const unsigned char *block, int32_t number) { return findInBlock(block, number); }
NLS_API int32_t nlsMsgFindSecond(const unsigned char *block, int32_t number) { return findInBlock(block, number); }

NLS_API void nlsMsgFillTextEntry(nlsMsgCacheEntry *entry, uint32_t relativeBlock) { fillEntry(entry, relativeBlock); }
NLS_API void nlsMsgFillSecondEntry(nlsMsgCacheEntry *entry, uint32_t relativeBlock) {
  fillEntry(entry, relativeBlock);
}

} // extern "C"
