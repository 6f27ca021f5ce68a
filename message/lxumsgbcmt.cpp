// message/lxumsgbcmt.cpp: message retrieval: the cache, the language's file, the
// base language's file, and the not-found texts. Every text is decoded to UTF-16
// whole before it is cut to a buffer, so no byte outside a buffer is written, a
// buffer of one unit or more always ends with a zero unit, and no cut leaves a
// high surrogate last. Each call keeps its own outcome; the handle's fields change
// only under cacheMutex, and textBuffer only under bufferMutex.
#include <cstring>

#include "layout/messageFile.h"
#include "message/lxuMessage.h"

namespace lxu::msg {
namespace {

namespace lm = layout::message;
using Entry = nlsMsgCacheEntry;

inline constexpr std::int32_t kLastNumber = 0xFFFF;
// A block's text decodes to at most one unit for each byte (a supplementary
// character takes at least two bytes in every set), and a not-found text is at
// most kNotFoundBytes US7ASCII bytes: both fit.
inline constexpr std::uint32_t kDecodedUnits = lm::kBlockBytes;
inline constexpr std::uint32_t kTextBufferUnits = 128; // textBuffer: 127 units and a zero unit
inline constexpr std::uint32_t kNotFoundBytes = 255;
inline constexpr std::uint32_t kOneMessageBytes = 256;                   // longest text a one-message entry takes
inline constexpr std::uint32_t kOneMessageText = 2 + 2 * lm::kEntryBytes; // its text's offset
inline constexpr std::uint16_t kRelativeMask = NLS_MSG_FALLBACK_ENTRY - 1;
static_assert(sizeof(nlsMsgHandle::textBuffer) == kTextBufferUnits * sizeof(lxuCodeUnit));
static_assert(lm::kMaxTextBytes <= kDecodedUnits && kNotFoundBytes <= kDecodedUnits);
static_assert(kOneMessageText + kOneMessageBytes <= lm::kBlockBytes && NLS_MSG_BLOCK_BYTES == lm::kBlockBytes);

// The not-found texts, chosen by textState: no message file; files open (or only
// the cache left); a handle never initialised. %1 is the product, %2 the
// facility, %3 the message number. Kept exactly, spaces and line feeds included.
inline constexpr const char kNoFileText[] = "Message %3 not found; No message file for product=%1, facility=%2";
inline constexpr const char kNotFoundText[] = "Message %3 not found;  product=%1; facility=%2\n";
inline constexpr const char kNotInitialisedText[] = "message %3 not found; message handle not initialized\n";

enum class Kind : std::uint32_t { text = NLS_MSG_KIND_TEXT, second = NLS_MSG_KIND_SECOND };

// The handle lock as lxumsgbcmt holds it: shared from the start, exclusive from
// the moment a text is looked for in the fallback file.
struct HandleLock {
  void *threadContext; // null: not taken
  unsigned char *lock;
  bool exclusive;
};

// One retrieval of one kind of one message: what it writes to, and its own
// outcome, which reaches the handle's fields only under cacheMutex.
struct Retrieval {
  nlsMsgHandle *h;
  void *threadContext; // null: no lock is taken
  Kind kind;
  std::int32_t number;
  lxuCodeUnit *buffer; // kind 2: may be null; kind 5: never null
  std::uint32_t bufferBytes;
  HandleLock *handleLock;
  bool fallback = false;                    // the lookup works on the fallback file
  std::uint32_t status = LXU_MSG_FOUND;     // of the text (kind 2), or the text's (kind 5)
  std::uint32_t attribute = 0;
};

// One index entry of a block, checked.
struct IndexEntry {
  std::uint16_t attribute;
  std::uint32_t offset; // of the text, from the block's start
  std::uint32_t bytes;
};

[[nodiscard]] std::uint16_t loadWord(const unsigned char *block, std::uint32_t at) noexcept {
  std::uint16_t value;
  std::memcpy(&value, block + at, sizeof value);
  return value;
}

void storeWord(unsigned char *block, std::uint32_t at, std::uint32_t value) noexcept {
  const auto word = static_cast<std::uint16_t>(value);
  std::memcpy(block + at, &word, sizeof word);
}

[[nodiscard]] std::uint32_t coreKind(Kind kind) noexcept { return static_cast<std::uint32_t>(kind); }

// The head of kind's cache list. The handle and the descriptor are packed to 4
// bytes, so their pointer fields are read and written as members, never through
// a reference or a conditional expression, which would lose the packing.
[[nodiscard]] Entry *cacheList(const Retrieval &r) noexcept {
  if (r.kind == Kind::text) return r.h->textCacheList;
  return r.h->secondCacheList;
}
void setCacheList(const Retrieval &r, Entry *head) noexcept {
  if (r.kind == Kind::text)
    r.h->textCacheList = head;
  else
    r.h->secondCacheList = head;
}

// The entry the descriptor names as the one before the entry found by the last
// nlsMsgCacheFind (after a miss: the list's last entry).
[[nodiscard]] Entry *describedPrevious(const Retrieval &r) noexcept {
  const nlsMsgCacheDescriptor *d = r.h->cacheDescriptor;
  if (d == nullptr) return nullptr;
  if (r.kind == Kind::text) return d->textPrevious;
  return d->secondPrevious;
}

// The block-number base of the kind's blocks in the file the lookup works on.
[[nodiscard]] std::uint32_t blockBase(const Retrieval &r) noexcept {
  if (r.kind == Kind::text) return r.fallback ? r.h->fallbackTextBase : r.h->textBlockBase;
  return r.fallback ? r.h->fallbackSecondBase : r.h->secondBlockBase;
}

// Entry index of block's index (host order, as the core reads blocks), checked
// again before its text is taken, since a cache entry's block is the caller's
// memory: the entry is inside the count, names number, and its text starts after
// the index and ends inside the block, its offsets not decreasing.
[[nodiscard]] bool readEntry(const unsigned char *block, std::int32_t index, std::int32_t number,
                             IndexEntry &entry) noexcept {
  const std::uint32_t count = loadWord(block, 0);
  if (index < 0 || count == 0 || count > lm::kMaxEntries || static_cast<std::uint32_t>(index) >= count) return false;
  const std::uint32_t at = 2 + static_cast<std::uint32_t>(index) * lm::kEntryBytes;
  if (loadWord(block, at) != static_cast<std::uint32_t>(number)) return false;
  const std::uint32_t offset = loadWord(block, at + 4);
  const std::uint32_t next = loadWord(block, at + lm::kEntryBytes + 4);
  if (offset < 2 + lm::kEntryBytes * (count + 1) || next < offset || next > lm::kBlockBytes) return false;
  entry = {loadWord(block, at + 2), offset, next - offset};
  return true;
}

// Writes units (count of them) into dst, capacityUnits long, with a zero unit
// after them: cut to leave room for that zero unit, and one unit shorter when the
// last one kept would be a high surrogate. Nothing is written when capacityUnits
// is 0.
void copyCut(lxuCodeUnit *dst, std::uint32_t capacityUnits, const lxuCodeUnit *units, std::uint32_t count) noexcept {
  if (capacityUnits == 0) return;
  std::uint32_t kept = count < capacityUnits - 1 ? count : capacityUnits - 1;
  if (kept != 0 && isHighSurrogate(units[kept - 1])) --kept;
  if (kept != 0) std::memcpy(dst, units, kept * sizeof(lxuCodeUnit));
  dst[kept] = 0;
}

// lxuMsgDeliver: a message text, decoded, to its places. A text too long for
// textBuffer goes straight into the caller's buffer when there is one (textBuffer
// is left empty); any other passes through textBuffer, cut to 127 units, and is
// copied from there to the caller's buffer. Returns textBuffer, or the caller's
// buffer for a text that went straight there.
lxuCodeUnit *lxuMsgDeliver(const Retrieval &r, const lxuCodeUnit *units, std::uint32_t count) noexcept {
  nlsMsgHandle *h = r.h;
  const std::uint32_t capacityUnits = r.bufferBytes / sizeof(lxuCodeUnit);
  if (r.buffer != nullptr && count >= kTextBufferUnits) {
    copyCut(r.buffer, capacityUnits, units, count);
    lockMutex(r.threadContext, h->bufferMutex);
    h->textBuffer[0] = 0;
    unlockMutex(r.threadContext, h->bufferMutex);
    return r.buffer;
  }
  lockMutex(r.threadContext, h->bufferMutex);
  copyCut(h->textBuffer, kTextBufferUnits, units, count);
  if (r.buffer != nullptr) copyCut(r.buffer, capacityUnits, units, count);
  unlockMutex(r.threadContext, h->bufferMutex);
  return h->textBuffer;
}

// Makes entry, found in kind's list right after predecessor, the list's head. The
// link is checked first: an entry not listed after predecessor (a fresh one, or a
// stale predecessor) is left where it is, so the list never gains a cycle.
void moveToFront(const Retrieval &r, Entry *entry, Entry *predecessor) noexcept {
  lockMutex(r.threadContext, r.h->cacheMutex); // nested: the retrieval holds it already
  Entry *head = cacheList(r);
  if (predecessor != nullptr && predecessor->next == entry && entry != head) {
    predecessor->next = entry->next;
    entry->next = head;
    setCacheList(r, entry);
  }
  unlockMutex(r.threadContext, r.h->cacheMutex);
}

// Delivers the text of a checked index entry of block: sets the call's status and
// attribute, moves a cache entry that block belongs to to the front, and decodes
// the text in its file's set. A cache entry marked as holding fallback-file texts
// reports status 3 and decodes in the fallback file's set, as the first retrieval
// did. Returns what lxumsgbcmt's step gives for the kind (kind 5: the buffer).
lxuCodeUnit *takeText(Retrieval &r, const unsigned char *block, const IndexEntry &found, Entry *entry,
                      Entry *predecessor) noexcept {
  const bool fromFallback = r.fallback || (entry != nullptr && (entry->relativeBlock & NLS_MSG_FALLBACK_ENTRY) != 0);
  if (r.kind == Kind::text) r.status = fromFallback ? LXU_MSG_FALLBACK : LXU_MSG_FOUND;
  r.attribute = found.attribute;
  if (entry != nullptr) moveToFront(r, entry, predecessor);

  nlsEnv *env = r.h->msgEnvironment;
  const unsigned char *charset =
      nlsCharsetIdToHandle(fromFallback ? r.h->fallbackCharsetId : r.h->textCharsetId, env);
  lxuCodeUnit units[kDecodedUnits];
  const std::uint32_t count =
      found.bytes == 0 ? 0 : nlsTextToUtf16(units, kDecodedUnits, block + found.offset, charset, found.bytes, 0, env);
  if (r.kind == Kind::text) return lxuMsgDeliver(r, units, count);
  copyCut(r.buffer, r.bufferBytes / sizeof(lxuCodeUnit), units, count);
  return r.buffer;
}

// lxuMsgFromBlock: the message out of block (a cache entry's block when entry is
// given, predecessor then being the entry before it in its list); null when the
// block does not hold it.
lxuCodeUnit *lxuMsgFromBlock(Retrieval &r, const unsigned char *block, Entry *entry, Entry *predecessor) noexcept {
  const std::int32_t index =
      r.kind == Kind::text ? nlsMsgFindText(block, r.number) : nlsMsgFindSecond(block, r.number);
  IndexEntry found{};
  if (index < 0 || !readEntry(block, index, r.number, found)) return nullptr;
  return takeText(r, block, found, entry, predecessor);
}

// The outcome of a cache search: whether an entry was found, what it delivered,
// and the entry to reuse for a new block when none is offered.
struct CacheSearch {
  bool found = false;
  lxuCodeUnit *result = nullptr;
  Entry *reuse = nullptr;
};

// The core's search of kind's cache list in the file r.fallback names: the core
// reads useFallback, so it is set for this call first, under the mutex every
// lookup holds, and a lookup in the fallback file sees only the entries marked
// as holding that file's texts.
CacheSearch searchCache(Retrieval &r) noexcept {
  CacheSearch search;
  r.h->useFallback = r.fallback ? 1 : 0;
  Entry *entry = nlsMsgCacheFind(r.h, r.number, coreKind(r.kind));
  if (entry != nullptr) {
    search.found = true;
    search.result = lxuMsgFromBlock(r, entry->block, entry, describedPrevious(r));
  } else if (cacheList(r) != nullptr) {
    search.reuse = describedPrevious(r);
  }
  return search;
}

// A one-message entry in entry: number, attribute and text (bytes, at most
// kOneMessageBytes) as a block of one index entry and the closing one.
void buildOneMessage(Entry *entry, std::int32_t number, std::uint16_t attribute, const unsigned char *text,
                     std::uint32_t bytes, std::uint32_t relativeBlock) noexcept {
  entry->firstNumber = static_cast<std::uint16_t>(number);
  entry->lastNumber = static_cast<std::uint16_t>(number);
  entry->messageCount = 1;
  entry->relativeBlock = static_cast<std::uint16_t>(relativeBlock);
  unsigned char *block = entry->block;
  std::memset(block, 0, lm::kBlockBytes);
  storeWord(block, 0, 1);
  storeWord(block, 2, static_cast<std::uint32_t>(number));
  storeWord(block, 4, attribute);
  storeWord(block, 6, kOneMessageText);
  storeWord(block, 2 + lm::kEntryBytes + 4, kOneMessageText + bytes);
  if (bytes != 0) std::memcpy(block + kOneMessageText, text, bytes);
}

// The lookup pass in the file r.fallback names: the cache, then the block read
// from the file. Null sends the retrieval to its not-found step. Runs under
// cacheMutex.
lxuCodeUnit *lookupPass(Retrieval &r) noexcept {
  nlsMsgHandle *h = r.h;
  const CacheSearch search = searchCache(r); // sets useFallback, which the block search reads too
  if (search.found) return search.result;

  const std::int32_t block =
      r.kind == Kind::text ? nlsMsgTextBlock(h, r.number) : nlsMsgSecondBlock(h, r.number);
  if (block < 0 || block > static_cast<std::int32_t>(0xFFFF)) return nullptr;

  nlsMsgCacheDescriptor *d = h->cacheDescriptor;
  Entry *entry = nullptr;
  if (d != nullptr) {
    if (r.kind == Kind::text)
      entry = d->textOffered;
    else
      entry = d->secondOffered;
    if (entry == nullptr) entry = search.reuse;
  }
  const std::uint32_t blockFlag = r.kind == Kind::text ? NLS_MSG_CACHE_TEXT_BLOCKS : NLS_MSG_CACHE_SECOND_BLOCKS;
  // A fallback-file block never goes into an entry: the entry offered for reuse
  // may be listed, and its header would then describe another block.
  const bool wholeBlock = entry != nullptr && !r.fallback && (d->flags & blockFlag) != 0;
  alignas(8) unsigned char local[lm::kBlockBytes];
  unsigned char *into = wholeBlock ? entry->block : local;
  if (nlsMsgReadBlock(h, static_cast<std::uint16_t>(block), into) == 0) return nullptr;
  const std::uint32_t relative = (static_cast<std::uint32_t>(block) - blockBase(r) - 2) & kRelativeMask;

  if (wholeBlock) {
    if (r.kind == Kind::text)
      nlsMsgFillTextEntry(entry, relative);
    else
      nlsMsgFillSecondEntry(entry, relative);
    lxuCodeUnit *result = lxuMsgFromBlock(r, entry->block, nullptr, nullptr);
    // Listed even when the message is not in it: the block is cached whole, so a
    // later miss in its range reads nothing.
    nlsMsgCacheInsert(h, entry, coreKind(r.kind));
    return result;
  }

  // The message alone may go into the entry (a one-message entry), a fallback
  // file's text only while the secondary cache is in use or offers an entry.
  const bool cacheOne =
      entry != nullptr && (r.kind == Kind::second || !r.fallback || h->secondCacheList != nullptr ||
                           d->secondOffered != nullptr);
  if (!cacheOne) return lxuMsgFromBlock(r, local, nullptr, nullptr);
  const std::int32_t index =
      r.kind == Kind::text ? nlsMsgFindText(local, r.number) : nlsMsgFindSecond(local, r.number);
  IndexEntry found{};
  if (index < 0 || !readEntry(local, index, r.number, found)) return nullptr;
  lxuCodeUnit *result = takeText(r, local, found, nullptr, nullptr);
  if (found.bytes <= kOneMessageBytes) {
    buildOneMessage(entry, r.number, found.attribute, local + found.offset, found.bytes,
                    relative | (r.fallback ? NLS_MSG_FALLBACK_ENTRY : 0));
    nlsMsgCacheInsert(h, entry, coreKind(r.kind));
  }
  return result;
}

// The not-found step's choice: whether to look again in the fallback file. Runs
// under cacheMutex, which guards noFallback.
[[nodiscard]] bool mayRetry(Retrieval &r) noexcept {
  nlsMsgHandle *h = r.h;
  if (h->noFallback == 1 || r.fallback) return false;
  if (r.kind == Kind::second && r.status != LXU_MSG_FALLBACK) return false;
  if (h->fallbackFile == -1) {
    h->noFallback = 1;
    return false;
  }
  return true;
}

// Swaps the shared hold of handleLock for an exclusive one (other threads may
// run in between).
void takeExclusive(HandleLock &lock) noexcept {
  if (lock.threadContext == nullptr || lock.exclusive) return;
  (void)coreRwUnlock(lock.threadContext, lock.lock);
  (void)coreRwLockExclusive(lock.threadContext, lock.lock);
  lock.exclusive = true;
}

// Appends text (zero-terminated) to out at *n, up to kNotFoundBytes bytes.
void append(char *out, std::uint32_t &n, const char *text) noexcept {
  for (; text != nullptr && *text != '\0' && n < kNotFoundBytes; ++text) out[n++] = *text;
}

// number as signed decimal into digits (12 bytes), zero-terminated.
void decimal(std::int32_t number, char (&digits)[12]) noexcept {
  char reversed[11];
  std::uint32_t k = 0;
  std::uint32_t magnitude = number < 0 ? 0u - static_cast<std::uint32_t>(number) : static_cast<std::uint32_t>(number);
  do {
    reversed[k++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::uint32_t n = 0;
  if (number < 0) digits[n++] = '-';
  while (k != 0) digits[n++] = reversed[--k];
  digits[n] = '\0';
}

// The not-found text of the handle's state into out: at most kNotFoundBytes
// US7ASCII bytes; returns their count. A '%' with a character other than 1, 2 or
// 3 gives nothing, that character dropped with it. The names are converted only
// for the texts that show them (never for a handle that was not initialised).
std::uint32_t composeNotFound(const Retrieval &r, char (&out)[kNotFoundBytes + 1]) noexcept {
  const nlsMsgHandle *h = r.h;
  const std::uint32_t state = h->textState;
  const bool initialised = state == NLS_MSG_STATE_NO_FILE || state == NLS_MSG_STATE_OPEN ||
                           state == NLS_MSG_STATE_CACHE_ONLY;
  const char *format = state == NLS_MSG_STATE_NO_FILE ? kNoFileText
                       : initialised                  ? kNotFoundText
                                                      : kNotInitialisedText;
  char product[kNameBytes + 1] = {}, facility[kNameBytes + 1] = {};
  if (initialised) {
    const unsigned char *asciiSet = nlsCharsetIdToHandle(h->asciiCharsetId, h->msgEnvironment);
    (void)toAscii(h->productName, asciiSet, h->msgEnvironment, product);
    (void)toAscii(h->facilityName, asciiSet, h->msgEnvironment, facility);
  }
  char number[12];
  decimal(r.number, number);

  std::uint32_t n = 0;
  for (const char *p = format; *p != '\0' && n < kNotFoundBytes; ++p) {
    if (*p != '%') {
      out[n++] = *p;
      continue;
    }
    if (p[1] == '\0') break;
    ++p;
    append(out, n, *p == '1' ? product : *p == '2' ? facility : *p == '3' ? number : nullptr);
  }
  out[n] = '\0';
  return n;
}

// The not-found step's end: kind 5 gives null and a zero attribute; kind 2 the
// composed text, status 2 and attribute 0.
void notFound(Retrieval &r) noexcept {
  r.attribute = 0;
  if (r.kind == Kind::second) return;
  r.status = LXU_MSG_NOT_FOUND;
  char text[kNotFoundBytes + 1];
  const std::uint32_t bytes = composeNotFound(r, text);
  // US7ASCII text: each byte is its own unit.
  lxuCodeUnit units[kNotFoundBytes];
  for (std::uint32_t i = 0; i < bytes; ++i) units[i] = static_cast<unsigned char>(text[i]);
  (void)lxuMsgDeliver(r, units, bytes);
}

// lxuMsgRetrieve: one kind of one message. Holds cacheMutex from start to end
// (except while the handle lock turns exclusive), and writes the handle's fields
// under it: useFallback cleared, and for kind 2 lastStatus and lastAttribute.
// Returns kind 2's text (the caller's buffer when given, else textBuffer), or for
// kind 5 the buffer, null when there is no secondary text.
lxuCodeUnit *lxuMsgRetrieve(Retrieval &r) noexcept {
  nlsMsgHandle *h = r.h;
  const std::uint32_t state = r.kind == Kind::text ? h->textState : h->secondState;
  const bool open = state == NLS_MSG_STATE_OPEN || state == NLS_MSG_STATE_CACHE_ONLY;
  // Numbers outside 0 .. 65535 are in no file (cut to 16 bits they would name
  // another message).
  const bool numbered = r.number >= 0 && r.number <= kLastNumber;
  lockMutex(r.threadContext, h->cacheMutex);
  lxuCodeUnit *result = nullptr;
  if (open && numbered) {
    if (state == NLS_MSG_STATE_OPEN) {
      result = lookupPass(r);
    } else {
      // Only the cache is left. A fallback-file text cached behind a primary entry
      // whose range holds its number is found all the same: the core's search
      // prefers the entry whose block holds the number.
      result = searchCache(r).result;
    }
    if (result == nullptr && mayRetry(r)) {
      unlockMutex(r.threadContext, h->cacheMutex);
      takeExclusive(*r.handleLock);
      lockMutex(r.threadContext, h->cacheMutex);
      r.status = LXU_MSG_FALLBACK;
      r.fallback = true;
      result = lookupPass(r);
    }
  }
  if (result == nullptr) notFound(r);
  h->useFallback = 0;
  if (r.kind == Kind::text) {
    h->lastStatus = r.status;
    h->lastAttribute = r.attribute;
  }
  unlockMutex(r.threadContext, h->cacheMutex);
  if (r.kind == Kind::second) return result;
  return r.buffer != nullptr ? r.buffer : h->textBuffer;
}

} // namespace
} // namespace lxu::msg

using namespace lxu::msg;

// A handle whose textState is none of the states lxumsicmt leaves was never
// initialised: its thread context and files are not looked at, and the text says
// so. The secondary text is looked for in the file the text came from.
LXU_EXPORT lxuCodeUnit *lxumsgbcmt(lxuMsgHandle *handle, int32_t msgNumber, lxuCodeUnit *textBuf, uint32_t textBufLen,
                                   uint16_t *secondAttr, lxuCodeUnit *secondBuf, uint32_t secondBufLen,
                                   uint32_t *attrOut, uint32_t *statusOut) noexcept {
  nlsMsgHandle *h = coreHandle(handle);
  const std::uint32_t state = h->textState;
  const bool initialised = state == NLS_MSG_STATE_NO_FILE || state == NLS_MSG_STATE_OPEN ||
                           state == NLS_MSG_STATE_CACHE_ONLY;
  void *threadContext = initialised ? h->threadContext : nullptr;
  HandleLock lock{threadContext, h->handleLock, false};
  if (threadContext != nullptr) (void)coreRwLockShared(threadContext, h->handleLock);

  Retrieval text{h, threadContext, Kind::text, msgNumber, textBuf, textBufLen, &lock};
  lxuCodeUnit *result = lxuMsgRetrieve(text);
  if (attrOut != nullptr) *attrOut = text.attribute;
  if (statusOut != nullptr) *statusOut = text.status;

  if (secondBuf != nullptr) {
    Retrieval second{h, threadContext, Kind::second, msgNumber, secondBuf, secondBufLen, &lock};
    second.status = text.status;
    second.fallback = text.status == LXU_MSG_FALLBACK;
    (void)lxuMsgRetrieve(second);
    if (secondAttr != nullptr) *secondAttr = static_cast<std::uint16_t>(second.attribute);
  }

  if (threadContext != nullptr) (void)coreRwUnlock(threadContext, h->handleLock);
  return result;
}
