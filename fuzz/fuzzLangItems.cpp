// fuzz/fuzzLangItems.cpp: the language-item bridge on any text: lxuMatItemHnd
// looks it up, lxuModTxtHnd tries it as an item's value, and lxuGetTxtHnd reads
// items back into exactly sized destinations. Invariants: every result is one the
// NLS core documents; a refused or check-only change leaves every item as it
// was; an accepted one reads back as the value given, other items unchanged; a
// restore gives the language's own value; a read never writes past its capacity,
// never splits a pair, and gives a prefix of the whole value.
// Input: 8 option bytes: language, item, look-up kind, look-up options, change
// flags, read capacity, two reserved; then the text as UTF-16 units.
#include <array>
#include <cstring>
#include <vector>

#include "fuzzSupport.h"

namespace {

// Languages in each kind of character set, the French separator both held and not.
constexpr const char *kLanguages[] = {
    "AMERICAN_AMERICA.US7ASCII", "UNIVERSAL_WORLD.UTF-16",      "JAPANESE",
    "GERMAN",                    "FRENCH",                      "FRENCH_FRANCE.US7ASCII",
    "FRENCH_FRANCE.UTF-16",      "TRADITIONAL-CHINESE_TAIWAN.ISO-8859-1", "SPANISH_SPAIN.UTF-16",
    "KOREAN_KOREA.US7ASCII",
};
constexpr std::size_t kLanguageCount = sizeof kLanguages / sizeof kLanguages[0];

constexpr std::uint32_t kItems[] = {NLS_ITEM_LANGUAGE,      NLS_ITEM_TERRITORY,       NLS_ITEM_CHARSET,
                                    NLS_ITEM_LANGUAGE_CODE, NLS_ITEM_TERRITORY_CODE,  NLS_ITEM_SORT,
                                    NLS_ITEM_DECIMAL,       NLS_ITEM_GROUP_SEPARATOR, NLS_ITEM_GROUP_SIZE,
                                    NLS_ITEM_MESSAGE_LANGUAGE};
constexpr std::size_t kItemCount = sizeof kItems / sizeof kItems[0];
constexpr std::uint32_t kKinds[] = {NLS_FIND_ITEM, NLS_ITEM_LANGUAGE, NLS_ITEM_TERRITORY, NLS_ITEM_CHARSET,
                                    NLS_ITEM_SORT};

// Two contexts per language, made on first use: one the input changes, one never
// changed, which holds the language's own values.
struct Pair {
  lxuContext *changed = nullptr;
  lxuContext *pristine = nullptr;
};

Pair &contexts(std::size_t language) {
  static std::array<Pair, kLanguageCount> pairs;
  Pair &p = pairs[language];
  if (p.changed == nullptr) {
    p.changed = lxuGetCtx(nullptr, nullptr, kLanguages[language]);
    p.pristine = lxuGetCtx(nullptr, nullptr, kLanguages[language]);
    if (p.changed == nullptr || p.pristine == nullptr) fuzz::fail("no context for %s: %s", kLanguages[language], nlsLastError());
  }
  return p;
}

// Every item as read: text items through lxuGetTxtHnd, the group size as its byte.
using Items = std::array<std::vector<lxuCodeUnit>, kItemCount>;

std::vector<lxuCodeUnit> readItem(lxuContext *ctx, std::uint32_t item) {
  if (item == NLS_ITEM_GROUP_SIZE) {
    char b[2] = {0, 0};
    if (nlsGetLangInfo(ctx, item, b, 2, ctx->environment) == nullptr) fuzz::fail("the group size cannot be read");
    return {static_cast<lxuCodeUnit>(static_cast<unsigned char>(b[0]))};
  }
  fuzz::Units dst(120, 0xEEEE);
  const std::uint32_t n = lxuGetTxtHnd(ctx, dst.data(), 120, item);
  if (n > 120) fuzz::fail("lxuGetTxtHnd of item %u reported %u units for 120", item, n);
  return std::vector<lxuCodeUnit>(dst.data(), dst.data() + n);
}

Items readAll(lxuContext *ctx) {
  Items items;
  for (std::size_t i = 0; i < kItemCount; ++i) items[i] = readItem(ctx, kItems[i]);
  return items;
}

[[nodiscard]] bool changeable(std::uint32_t item) {
  return item == NLS_ITEM_DECIMAL || item == NLS_ITEM_GROUP_SEPARATOR || item == NLS_ITEM_GROUP_SIZE ||
         item == NLS_ITEM_MESSAGE_LANGUAGE;
}

[[nodiscard]] int itemIndex(std::uint32_t item) {
  for (std::size_t i = 0; i < kItemCount; ++i)
    if (kItems[i] == item) return static_cast<int>(i);
  return -1;
}

[[nodiscard]] char upper(lxuCodeUnit u) { return static_cast<char>(u >= 'a' && u <= 'z' ? u - 32 : u); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::size_t language = in.byte() % kLanguageCount;
  const std::uint8_t itemByte = in.byte();
  const std::uint8_t kindByte = in.byte();
  const std::uint32_t options = in.byte();
  const std::uint32_t flags = in.byte();
  const std::uint32_t capacity = in.byte() % 8;
  (void)in.byte();
  (void)in.byte();
  const std::vector<lxuCodeUnit> units = in.units();
  const fuzz::Units text(units, false);
  const std::uint32_t length = static_cast<std::uint32_t>(units.size());
  // Item codes from the list, or any byte; kinds alike.
  const std::uint32_t item = itemByte < 0xC0 ? kItems[itemByte % kItemCount] : itemByte - 0xC0u;
  const std::uint32_t kind = kindByte < 0xC0 ? kKinds[kindByte % 5] : kindByte - 0xC0u;

  Pair &p = contexts(language);
  lxuContext *ctx = p.changed;
  // Each input starts from the language's own values.
  for (std::uint32_t i : kItems)
    if (changeable(i) && lxuModTxtHnd(ctx, nullptr, 0, i, LXU_ITEM_DEFAULT) != NLS_ITEM_OK)
      fuzz::fail("restoring item %u failed", i);
  const Items original = readAll(p.pristine);

  // Look-up.
  const std::int32_t found = lxuMatItemHnd(ctx, text.data(), length, kind, options);
  const bool knownKind = kind == NLS_FIND_ITEM || kind == NLS_ITEM_LANGUAGE || kind == NLS_ITEM_TERRITORY ||
                         kind == NLS_ITEM_CHARSET || kind == NLS_ITEM_SORT;
  if (length == 0 && found != NLS_FIND_BAD_ARGUMENT) fuzz::fail("an empty name gave %d", found);
  if (length != 0 && !knownKind && found != NLS_FIND_BAD_KIND) fuzz::fail("kind %u gave %d", kind, found);
  if (found < 0 && found != NLS_FIND_NOT_FOUND && found != NLS_FIND_BAD_KIND && found != NLS_FIND_BAD_ARGUMENT)
    fuzz::fail("lxuMatItemHnd gave the undocumented %d", found);
  if (found >= 0 && kind == NLS_FIND_ITEM) {
    const char *name = nlsLangItemName(static_cast<std::uint32_t>(found));
    if (name == nullptr || std::strlen(name) != length) fuzz::fail("found item %d, whose name is not the text", found);
    for (std::uint32_t i = 0; i < length; ++i)
      if (((options & NLS_FIND_EXACT_CASE) != 0 ? static_cast<char>(text[i]) : upper(text[i])) != name[i] ||
          text[i] > 0x7F)
        fuzz::fail("found item %s for a text that does not spell it", name);
  }

  // Change.
  const Items before = readAll(ctx);
  const std::int32_t result = lxuModTxtHnd(ctx, text.data(), length, item, flags);
  if (result < NLS_ITEM_OK || result > NLS_ITEM_BAD_HANDLE) fuzz::fail("lxuModTxtHnd gave the undocumented %d", result);
  const int index = itemIndex(item);
  if (index < 0 && result != NLS_ITEM_UNKNOWN) fuzz::fail("unknown item %u gave %d", item, result);
  if (index >= 0 && !changeable(item) && result != NLS_ITEM_READ_ONLY) fuzz::fail("read-only item %u gave %d", item, result);
  Items after = readAll(ctx);
  const bool applied = result == NLS_ITEM_OK && (flags & LXU_ITEM_CHECK) == 0;
  if (applied) {
    std::vector<lxuCodeUnit> want = original[static_cast<std::size_t>(index)];
    if ((flags & LXU_ITEM_DEFAULT) == 0) {
      want = units;
      if (item == NLS_ITEM_GROUP_SIZE) {
        std::uint32_t value = 0;
        for (lxuCodeUnit u : units) value = value * 10 + (u - '0');
        want = {static_cast<lxuCodeUnit>(value)};
      }
    }
    if (after[static_cast<std::size_t>(index)] != want) {
      fuzz::dumpUnits("given", text.data(), length);
      fuzz::dumpUnits("read back", after[static_cast<std::size_t>(index)].data(), after[static_cast<std::size_t>(index)].size());
      fuzz::fail("item %u accepted (flags 0x%X) but reads back otherwise", item, flags);
    }
    after[static_cast<std::size_t>(index)] = before[static_cast<std::size_t>(index)];
  }
  if (after != before) fuzz::fail("item %u: result %d (flags 0x%X) changed items it should not", item, result, flags);
  if (readAll(p.pristine) != original) fuzz::fail("a change reached another context");

  // A read into exactly capacity units: a prefix of the whole value, cut only
  // before a character that does not fit.
  const std::uint32_t readItemCode = index >= 0 && item != NLS_ITEM_GROUP_SIZE ? item : NLS_ITEM_LANGUAGE;
  const std::vector<lxuCodeUnit> whole = readItem(ctx, readItemCode);
  fuzz::Units small(capacity, 0xEEEE);
  const std::uint32_t n = lxuGetTxtHnd(ctx, small.data(), capacity, readItemCode);
  if (n > capacity || n > whole.size()) fuzz::fail("lxuGetTxtHnd gave %u units for capacity %u", n, capacity);
  for (std::uint32_t i = 0; i < n; ++i)
    if (small[i] != whole[i]) fuzz::fail("a short read of item %u is no prefix of its value", readItemCode);
  if (n < whole.size()) {
    const std::uint32_t next = fuzz::isHigh(whole[n]) && n + 1 < whole.size() && fuzz::isLow(whole[n + 1]) ? 2 : 1;
    if (n + next <= capacity) fuzz::fail("a short read of item %u stopped with room for the next character", readItemCode);
  }
  return 0;
}
