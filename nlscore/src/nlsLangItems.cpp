// nlscore/src/nlsLangItems.cpp: the items of a language handle: reading one as
// text in the handle's character set, looking names up in the catalogue, and
// changing the items a handle may change.
//
// Read-only items (the names and codes of the language, territory, character set
// and sort) come from the catalogue each time they are read. The changeable items
// live in the handle's private area (ItemArea below), filled when the handle is
// built and changed only through nlsModifyLangItem, so separate handles never
// share anything that changes. Every text is kept as the handle's character set
// writes it: single-byte texts end with a zero byte, UTF-16 texts (most
// significant byte first) with a zero unit. The group size is binary: its value
// byte and a zero byte, in every set.
#include <cstddef>
#include <cstring>

#include "nlsInternal.h"
#include "nlsText.h"

namespace nls {
namespace {

// The longest character of any set (a supplementary character as two
// three-byte surrogate sequences): what a one-character item's slot holds,
// terminator apart.
inline constexpr std::uint32_t kCharacterBytes = 6;
// The longest message code, in bytes of the handle's set: 96 ASCII characters, or
// 48 in a UTF-16 language, whose code still fits the 100-byte buffer the message
// files are looked up with.
inline constexpr std::uint32_t kMessageCodeBytes = 96;
// Terminator room in every slot: the widest zero unit of any set (UTF-32's).
inline constexpr std::uint32_t kTerminatorRoom = 4;
// The longest name a read-only item or a looked-up name may have, in characters.
inline constexpr std::uint32_t kNameCharacters = 64;

// The layout of nlsLangHandle::nlsPrivate. Each text slot holds a text in the
// handle's character set and its terminator; the bytes after the terminator are
// zero.
struct ItemArea {
  unsigned char decimal[kCharacterBytes + kTerminatorRoom];        // item 44
  unsigned char groupSeparator[kCharacterBytes + kTerminatorRoom]; // item 45
  unsigned char groupSize[2];                                      // item 46: value byte, zero byte
  unsigned char messageCode[kMessageCodeBytes + kTerminatorRoom];  // item 61
};
static_assert(sizeof(ItemArea) <= sizeof(nlsLangHandle::nlsPrivate), "the items must fit the handle's private area");
static_assert(alignof(ItemArea) == 1, "the area is addressed by byte offsets");

// One item code: its name and where a changeable item lives in ItemArea.
struct ItemInfo {
  std::uint32_t code;
  const char *name;
  bool changeable;
  std::size_t offset; // changeable items: offset in ItemArea
  std::uint32_t textBytes; // changeable text items: the longest text the slot takes
};

constexpr ItemInfo kItems[] = {
    {NLS_ITEM_LANGUAGE, "LANGUAGE", false, 0, 0},
    {NLS_ITEM_TERRITORY, "TERRITORY", false, 0, 0},
    {NLS_ITEM_CHARSET, "CHARACTER-SET", false, 0, 0},
    {NLS_ITEM_LANGUAGE_CODE, "LANGUAGE-CODE", false, 0, 0},
    {NLS_ITEM_TERRITORY_CODE, "TERRITORY-CODE", false, 0, 0},
    {NLS_ITEM_SORT, "SORT", false, 0, 0},
    {NLS_ITEM_DECIMAL, "DECIMAL-CHARACTER", true, offsetof(ItemArea, decimal), kCharacterBytes},
    {NLS_ITEM_GROUP_SEPARATOR, "GROUP-SEPARATOR", true, offsetof(ItemArea, groupSeparator), kCharacterBytes},
    {NLS_ITEM_GROUP_SIZE, "GROUP-SIZE", true, offsetof(ItemArea, groupSize), 0},
    {NLS_ITEM_MESSAGE_LANGUAGE, "MESSAGE-LANGUAGE", true, offsetof(ItemArea, messageCode), kMessageCodeBytes},
};

// The name of binary order, sort id 0.
inline constexpr char kBinarySort[] = "BINARY";

[[nodiscard]] const ItemInfo *itemInfo(std::uint32_t code) noexcept {
  for (const ItemInfo &item : kItems)
    if (item.code == code) return &item;
  return nullptr;
}

// The character-set object of a built handle, null when handle is null or not a
// language the catalogue built (its mark, indices and set are checked).
[[nodiscard]] const unsigned char *handleCharset(const nlsLangHandle *handle) noexcept {
  if (handle == nullptr || handle->langMark != NLS_LANG_MARK) return nullptr;
  if (handle->languageIndex >= catalogue::kLanguageCount || handle->territoryIndex >= catalogue::kTerritoryCount)
    return nullptr;
  const catalogue::EmbeddedObject *entry = objectEntry(handle->charsetIndex);
  if (entry == nullptr || entry->kind != NLS_KIND_CHARSET || entry->id != handle->charsetId) return nullptr;
  return loadObject(handle->charsetIndex, NLS_KIND_CHARSET);
}

[[nodiscard]] bool isUtf16(const unsigned char *charset) noexcept { return terminatorBytes(charset) == 2; }

// True when the width bytes at text are all zero: a terminator of that width.
[[nodiscard]] bool zeroUnit(const unsigned char *text, std::uint32_t width) noexcept {
  for (std::uint32_t i = 0; i < width; ++i)
    if (text[i] != 0) return false;
  return true;
}

// The bytes of the text at slot before its terminator (a zero unit of the set's
// terminator width), within slotBytes.
[[nodiscard]] std::uint32_t slotTextBytes(const unsigned char *slot, std::uint32_t slotBytes,
                                          std::uint32_t width) noexcept {
  std::uint32_t n = 0;
  while (n + width <= slotBytes && !zeroUnit(slot + n, width)) n += width;
  return n;
}

// Writes the ASCII text ascii into out (at most outBytes) in charset; returns the bytes.
[[nodiscard]] std::uint32_t asciiToText(unsigned char *out, std::uint32_t outBytes, const char *ascii,
                                        const unsigned char *charset) noexcept {
  std::uint16_t units[kNameCharacters];
  std::uint32_t n = 0;
  while (n < kNameCharacters && ascii[n] != '\0') {
    units[n] = static_cast<unsigned char>(ascii[n]);
    ++n;
  }
  return nlsUtf16ToText(out, charset, outBytes, units, n, 0, nullptr);
}

// Writes code point cp into out as a text of charset when the set holds it
// (converting it back gives cp); returns its bytes, 0 when the set does not hold it.
[[nodiscard]] std::uint32_t heldCharacter(unsigned char *out, std::uint32_t cp, const unsigned char *charset) noexcept {
  std::uint16_t units[2];
  std::uint32_t count = 1;
  if (cp > 0xFFFF) {
    units[0] = static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10));
    units[1] = static_cast<std::uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    count = 2;
  } else {
    units[0] = static_cast<std::uint16_t>(cp);
  }
  const std::uint32_t bytes = nlsUtf16ToText(out, charset, kCharacterBytes, units, count, 0, nullptr);
  std::uint16_t back[2] = {0, 0};
  if (bytes == 0 || nlsTextToUtf16(back, 2, out, charset, bytes, 0, nullptr) != count) return 0;
  return back[0] == units[0] && (count == 1 || back[1] == units[1]) ? bytes : 0;
}

// Fills the slot of item in the handle's private area with the language's own value.
void defaultItem(nlsLangHandle *handle, const ItemInfo &item, const unsigned char *charset) noexcept {
  const catalogue::Language &language = catalogue::kLanguages[handle->languageIndex];
  unsigned char *slot = handle->nlsPrivate + item.offset;
  const std::uint32_t slotBytes = item.textBytes + kTerminatorRoom;
  if (item.code == NLS_ITEM_GROUP_SIZE) {
    slot[0] = language.groupSize;
    slot[1] = 0;
    return;
  }
  std::memset(slot, 0, slotBytes);
  if (item.code == NLS_ITEM_MESSAGE_LANGUAGE) {
    (void)asciiToText(slot, item.textBytes, language.messageCode, charset);
    return;
  }
  const std::uint32_t *choices = item.code == NLS_ITEM_DECIMAL ? language.decimal : language.groupSeparator;
  // The catalogue's last choice is held by every set; a set that holds none
  // leaves the item empty rather than take its substitute.
  for (std::uint32_t i = 0; i < catalogue::kItemAlternatives && choices[i] != 0; ++i) {
    unsigned char text[kCharacterBytes];
    const std::uint32_t bytes = heldCharacter(text, choices[i], charset);
    if (bytes != 0) {
      std::memcpy(slot, text, bytes);
      return;
    }
  }
}

// The value of item of handle as a text of charset, without terminator, into out
// (kNameCharacters * 2 bytes at least); returns its bytes.
[[nodiscard]] std::uint32_t itemText(const nlsLangHandle *handle, const ItemInfo &item, const unsigned char *charset,
                                     unsigned char *out, std::uint32_t outBytes) noexcept {
  if (item.changeable) {
    const unsigned char *slot = handle->nlsPrivate + item.offset;
    const std::uint32_t bytes = slotTextBytes(slot, item.textBytes, terminatorBytes(charset));
    std::memcpy(out, slot, bytes);
    return bytes;
  }
  const catalogue::Language &language = catalogue::kLanguages[handle->languageIndex];
  const catalogue::Territory &territory = catalogue::kTerritories[handle->territoryIndex];
  const char *ascii = "";
  switch (item.code) {
  case NLS_ITEM_LANGUAGE: ascii = language.name; break;
  case NLS_ITEM_TERRITORY: ascii = territory.name; break;
  case NLS_ITEM_CHARSET: ascii = objectEntry(handle->charsetIndex)->name; break;
  case NLS_ITEM_LANGUAGE_CODE: ascii = language.languageCode; break;
  case NLS_ITEM_TERRITORY_CODE: ascii = territory.territoryCode; break;
  case NLS_ITEM_SORT: {
    const catalogue::EmbeddedObject *sort =
        language.sortId == 0 ? nullptr : objectEntry(findObject(NLS_KIND_LINGUISTIC_SORT, language.sortId));
    ascii = sort != nullptr ? sort->name : kBinarySort;
    break;
  }
  default: break;
  }
  return asciiToText(out, outBytes, ascii, charset);
}

[[nodiscard]] char upperAscii(std::uint16_t c) noexcept {
  return static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c);
}

// True when the count units of name spell ascii, in its own case when exactCase.
[[nodiscard]] bool sameName(const std::uint16_t *name, std::uint32_t count, const char *ascii, bool exactCase) noexcept {
  std::uint32_t i = 0;
  for (; i < count; ++i) {
    if (ascii[i] == '\0' || name[i] > 0x7F) return false;
    const char c = static_cast<char>(name[i]);
    if (exactCase ? c != ascii[i] : upperAscii(name[i]) != upperAscii(static_cast<unsigned char>(ascii[i])))
      return false;
  }
  return ascii[i] == '\0';
}

[[nodiscard]] bool codeCharacter(std::uint16_t u) noexcept {
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
}

// True when the UTF-16 units hold a lone surrogate or a zero unit.
[[nodiscard]] bool hasLoneSurrogateOrZero(const std::uint16_t *units, std::uint32_t count) noexcept {
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint16_t u = units[i];
    if (u == 0) return true;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    if (u >= 0xD800 && u <= 0xDFFF) return true;
  }
  return false;
}

// The set's substitute: the byte a conversion writes for a character the set
// cannot hold (a noncharacter no set maps), 0 for a set that holds everything.
[[nodiscard]] unsigned char substituteByte(const unsigned char *charset) noexcept {
  if (isUtf16(charset)) return 0;
  const std::uint16_t noncharacter = 0xFFFF;
  unsigned char byte = 0;
  return nlsUtf16ToText(&byte, charset, 1, &noncharacter, 1, 0, nullptr) == 1 ? byte : 0;
}

// Checks value (bytes bytes in charset) for item; NLS_ITEM_OK or the reason to
// refuse it. For the group size *number receives the value.
[[nodiscard]] int32_t checkValue(const ItemInfo &item, const unsigned char *charset, const unsigned char *text,
                                 std::uint32_t bytes, std::uint8_t *number) noexcept {
  if (bytes == 0) return NLS_ITEM_EMPTY;
  // The group size takes at most two digits, whatever the width of a character.
  const std::uint32_t limit = item.code == NLS_ITEM_GROUP_SIZE ? 2 * terminatorBytes(charset) : item.textBytes;
  if (bytes > limit) return NLS_ITEM_TOO_LONG;
  if (!wellFormedText(charset, text, bytes)) return NLS_ITEM_INVALID;
  std::uint16_t units[kMessageCodeBytes];
  const std::uint32_t count = nlsTextToUtf16(units, kMessageCodeBytes, text, charset, bytes, 0, nullptr);
  if (count == 0 || hasLoneSurrogateOrZero(units, count)) return NLS_ITEM_INVALID;
  switch (item.code) {
  case NLS_ITEM_DECIMAL:
  case NLS_ITEM_GROUP_SEPARATOR: {
    if (characterBytes(charset, text, bytes) != bytes) return NLS_ITEM_INVALID;
    // Numbers write the separator as one UTF-16 unit, so it cannot be a pair.
    if (item.code == NLS_ITEM_GROUP_SEPARATOR && count != 1) return NLS_ITEM_INVALID;
    // A caller's character the set could not hold arrives as the substitute;
    // taking it would turn that character into '?' unnoticed.
    const unsigned char substitute = substituteByte(charset);
    if (substitute != 0 && text[0] == substitute) return NLS_ITEM_INVALID;
    return NLS_ITEM_OK;
  }
  case NLS_ITEM_GROUP_SIZE: {
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (units[i] < '0' || units[i] > '9') return NLS_ITEM_INVALID;
      value = value * 10 + (units[i] - '0');
    }
    *number = static_cast<std::uint8_t>(value);
    return NLS_ITEM_OK;
  }
  case NLS_ITEM_MESSAGE_LANGUAGE:
    for (std::uint32_t i = 0; i < count; ++i)
      if (!codeCharacter(units[i])) return NLS_ITEM_INVALID;
    return NLS_ITEM_OK;
  default: return NLS_ITEM_READ_ONLY;
  }
}

} // namespace

void initLanguageItems(nlsLangHandle *handle, const unsigned char *charset) noexcept {
  for (const ItemInfo &item : kItems)
    if (item.changeable) defaultItem(handle, item, charset);
}

} // namespace nls

using namespace nls;

extern "C" {

NLS_API const char *nlsLangItemName(uint32_t item) {
  const ItemInfo *info = itemInfo(item);
  return info != nullptr ? info->name : nullptr;
}

NLS_API char *nlsGetLangInfo(const nlsLangHandle *handle, uint32_t item, char *buffer, uint32_t bufferBytes, nlsEnv *) {
  const ItemInfo *info = itemInfo(item);
  const unsigned char *charset = handleCharset(handle);
  if (info == nullptr || charset == nullptr || buffer == nullptr) return nullptr;
  auto *out = reinterpret_cast<unsigned char *>(buffer);
  const std::uint32_t terminator = terminatorBytes(charset);
  if (item == NLS_ITEM_GROUP_SIZE) {
    // Binary: the value byte and a zero byte, never cut; a reader that looks
    // for a zero unit of a wider set finds one after the value's unit when the
    // buffer has room for it.
    if (bufferBytes < 2) return nullptr;
    out[0] = handle->nlsPrivate[info->offset];
    out[1] = 0;
    if (terminator > 1 && bufferBytes >= 2 * terminator) std::memset(out + 1, 0, 2 * terminator - 1);
    return buffer;
  }
  if (bufferBytes < terminator) return nullptr;
  unsigned char text[kNameCharacters * 2 + kMessageCodeBytes];
  const std::uint32_t bytes = itemText(handle, *info, charset, text, sizeof text);
  // Whole characters only, as many as leave room for the terminator.
  const std::uint32_t room = bufferBytes - terminator;
  std::uint32_t kept = 0;
  while (kept < bytes) {
    const std::uint32_t step = characterBytes(charset, text + kept, bytes - kept);
    if (step == 0 || kept + step > room) break;
    kept += step;
  }
  std::memcpy(out, text, kept);
  std::memset(out + kept, 0, terminator);
  return buffer;
}

NLS_API int32_t nlsFindLangItem(const nlsLangHandle *handle, const unsigned char *text, uint32_t bytes, uint32_t kind,
                                uint32_t options, nlsEnv *) {
  const unsigned char *charset = handleCharset(handle);
  if (charset == nullptr || text == nullptr || bytes == 0) return NLS_FIND_BAD_ARGUMENT;
  if (kind != NLS_FIND_ITEM && kind != NLS_ITEM_LANGUAGE && kind != NLS_ITEM_TERRITORY && kind != NLS_ITEM_CHARSET &&
      kind != NLS_ITEM_SORT)
    return NLS_FIND_BAD_KIND;
  // A name longer than any catalogue name cannot match; one more unit than the
  // longest keeps such a name from matching a prefix of it.
  std::uint16_t units[kNameCharacters + 1];
  const std::uint32_t count = nlsTextToUtf16(units, kNameCharacters + 1, text, charset, bytes, 0, nullptr);
  if (count > kNameCharacters) return NLS_FIND_NOT_FOUND;
  const bool exact = (options & NLS_FIND_EXACT_CASE) != 0;
  switch (kind) {
  case NLS_FIND_ITEM:
    for (const ItemInfo &item : kItems)
      if (sameName(units, count, item.name, exact)) return static_cast<int32_t>(item.code);
    break;
  case NLS_ITEM_LANGUAGE:
    for (std::uint32_t i = 0; i < catalogue::kLanguageCount; ++i)
      if (sameName(units, count, catalogue::kLanguages[i].name, exact)) return catalogue::kLanguages[i].languageId;
    break;
  case NLS_ITEM_TERRITORY:
    for (std::uint32_t i = 0; i < catalogue::kTerritoryCount; ++i)
      if (sameName(units, count, catalogue::kTerritories[i].name, exact)) return catalogue::kTerritories[i].territoryId;
    break;
  case NLS_ITEM_CHARSET:
  case NLS_ITEM_SORT:
    if (kind == NLS_ITEM_SORT && sameName(units, count, kBinarySort, exact)) return 0;
    for (std::uint32_t i = 0; i < catalogue::kObjectCount; ++i) {
      const catalogue::EmbeddedObject &o = catalogue::kObjects[i];
      const std::uint32_t wanted = kind == NLS_ITEM_CHARSET ? NLS_KIND_CHARSET : NLS_KIND_LINGUISTIC_SORT;
      if (o.kind == wanted && sameName(units, count, o.name, exact)) return o.id;
    }
    break;
  default: break;
  }
  return NLS_FIND_NOT_FOUND;
}

NLS_API int32_t nlsModifyLangItem(nlsLangHandle *handle, const unsigned char *text, uint32_t bytes, uint32_t item,
                                  uint32_t restoreDefault, uint32_t checkOnly, nlsEnv *) {
  const unsigned char *charset = handleCharset(handle);
  if (charset == nullptr) return NLS_ITEM_BAD_HANDLE;
  const ItemInfo *info = itemInfo(item);
  if (info == nullptr) return NLS_ITEM_UNKNOWN;
  if (!info->changeable) return NLS_ITEM_READ_ONLY;
  if (restoreDefault != 0) {
    if (checkOnly == 0) defaultItem(handle, *info, charset);
    return NLS_ITEM_OK;
  }
  if (text == nullptr) return NLS_ITEM_BAD_HANDLE;
  std::uint8_t number = 0;
  const int32_t verdict = checkValue(*info, charset, text, bytes, &number);
  if (verdict != NLS_ITEM_OK || checkOnly != 0) return verdict;
  unsigned char *slot = handle->nlsPrivate + info->offset;
  if (item == NLS_ITEM_GROUP_SIZE) {
    slot[0] = number;
    slot[1] = 0;
  } else {
    std::memset(slot, 0, info->textBytes + kTerminatorRoom);
    std::memcpy(slot, text, bytes);
  }
  return NLS_ITEM_OK;
}

} // extern "C"
