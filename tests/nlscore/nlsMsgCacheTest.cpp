// tests/nlscore/nlsMsgCacheTest.cpp: a message handle's cache in the caller's
// memory: what attaching lays out and refuses, filling an entry's header from its
// block, which entry a search finds and what it leaves in the descriptor, and the
// lists' invariants under a long random sequence of searches and insertions (each
// list acyclic, without duplicates, of its own pool's entries only, in
// most-recently-inserted order).
#include <algorithm>
#include <deque>
#include <random>
#include <set>

#include "nlsMsgFixture.h"

namespace nlsmsgtest {
namespace {

constexpr std::uint32_t kDescriptorBytes = NLS_MSG_CACHE_DESCRIPTOR_BYTES;
constexpr std::uint32_t kEntryBytes = NLS_MSG_CACHE_ENTRY_BYTES;

// Even numbers 10 .. 40 with 100-byte texts, four to a block, so a block's range
// covers odd numbers it does not hold; secondary texts for 10 .. 18.
msgc::Source cacheSource() {
  std::vector<msgc::Message> messages;
  for (std::uint32_t n = 10; n <= 40; n += 2) {
    const std::u16string text(100, static_cast<char16_t>(u'a' + n % 26));
    if (n <= 18)
      messages.push_back(messageWithSecond(n, static_cast<std::uint16_t>(n), text, 1, std::u16string(100, u'#')));
    else
      messages.push_back(message(n, static_cast<std::uint16_t>(n), text));
  }
  return makeSource("tst", "app", "us", "US7ASCII", std::move(messages));
}

// A handle with the cache source open, and memory for a cache.
class NlsMsgCache : public ::testing::Test {
protected:
  void SetUp() override {
    dir_.writeSource(cacheSource());
    ASSERT_EQ(nlsMsgOpen(handle_.get(), dir_.path(), "tst", "app", "us", nullptr), 1) << nlsLastError();
    ASSERT_EQ(handle_->textBlockCount, 4u);
    ASSERT_EQ(handle_->secondBlockCount, 2u);
    memory_.assign(64 * 1024 / sizeof(std::uint64_t), 0);
  }
  void TearDown() override { handle_->cacheDescriptor = nullptr; }

  void *memory() { return memory_.data(); }
  // Reads block number block into entry and fills its header, as lxu does for a
  // primary block.
  void load(nlsMsgCacheEntry *entry, std::uint32_t block, std::uint32_t base) {
    ASSERT_EQ(nlsMsgReadBlock(handle_.get(), static_cast<std::uint16_t>(block), entry->block), 1);
    nlsMsgFillTextEntry(entry, block - base - 2);
  }

  TempDir dir_;
  Handle handle_;
  std::vector<std::uint64_t> memory_; // aligned for a pointer
};

// ---- Attaching ---------------------------------------------------------------------------------

TEST_F(NlsMsgCache, AttachRefusesWhatCannotHoldACache) {
  Handle noFiles;
  struct Case {
    const char *what;
    nlsMsgHandle *handle;
    void *memory;
    std::uint32_t bytes;
  };
  auto *bytes = static_cast<unsigned char *>(memory());
  const Case cases[] = {
      {"null handle", nullptr, memory(), 8192},
      {"handle without files", noFiles.get(), memory(), 8192},
      {"null memory", handle_.get(), nullptr, 8192},
      {"memory not aligned for a pointer", handle_.get(), bytes + alignof(void *) / 2, 8192},
      {"room for the descriptor alone", handle_.get(), memory(), kDescriptorBytes + kEntryBytes - 1},
      {"no room at all", handle_.get(), memory(), 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(nlsMsgCacheAttach(c.handle, c.memory, c.bytes, 0), 0) << c.what;
    EXPECT_EQ(value(handle_->cacheDescriptor), nullptr) << c.what;
  }
  ASSERT_EQ(nlsMsgCacheAttach(handle_.get(), memory(), 8192, 0), 1);
  EXPECT_EQ(nlsMsgCacheAttach(handle_.get(), bytes + 8192, 8192, 0), 0) << "a second cache";
  EXPECT_EQ(static_cast<void *>(value(handle_->cacheDescriptor)), memory());
}

// Text entries come first, up to the text blocks, then secondary ones; the sizes
// lxumsicmt reports, added, give an entry to every block and nothing more.
TEST_F(NlsMsgCache, AttachLaysOutTheDescriptorAndAsManyEntriesAsFit) {
  struct Case {
    std::uint32_t bytes;
    std::uint32_t text, second;
  };
  const std::uint32_t all = kDescriptorBytes + 6 * kEntryBytes;
  const Case cases[] = {
      {kDescriptorBytes + kEntryBytes, 1, 0},
      {kDescriptorBytes + 2 * kEntryBytes + kEntryBytes - 1, 2, 0},
      {kDescriptorBytes + 4 * kEntryBytes, 4, 0},
      {kDescriptorBytes + 5 * kEntryBytes, 4, 1},
      {all, 4, 2},
      {all + 10 * kEntryBytes, 4, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes);
    std::fill(memory_.begin(), memory_.end(), ~std::uint64_t{0});
    handle_->cacheDescriptor = nullptr;
    handle_->textCacheList = reinterpret_cast<nlsMsgCacheEntry *>(memory()); // cleared by the attach
    ASSERT_EQ(nlsMsgCacheAttach(handle_.get(), memory(), c.bytes, NLS_MSG_CACHE_TEXT_BLOCKS | 0x40), 1);
    const nlsMsgCacheDescriptor *d = handle_->cacheDescriptor;
    auto *entries = reinterpret_cast<nlsMsgCacheEntry *>(static_cast<unsigned char *>(memory()) + kDescriptorBytes);
    EXPECT_EQ(d->flags, NLS_MSG_CACHE_TEXT_BLOCKS | 0x40);
    EXPECT_EQ(d->textEntries, c.text);
    EXPECT_EQ(d->secondEntries, c.second);
    EXPECT_EQ(value(d->textPool), entries);
    EXPECT_EQ(value(d->textOffered), entries);
    EXPECT_EQ(value(d->secondPool), c.second != 0 ? entries + c.text : nullptr);
    EXPECT_EQ(value(d->secondOffered), value(d->secondPool));
    EXPECT_EQ(value(d->textPrevious), nullptr);
    EXPECT_EQ(value(d->secondPrevious), nullptr);
    EXPECT_EQ(d->textUsed, 0u);
    EXPECT_EQ(d->secondUsed, 0u);
    EXPECT_EQ(value(handle_->textCacheList), nullptr);
    EXPECT_EQ(value(handle_->secondCacheList), nullptr);
    for (std::uint32_t i = 0; i < c.text + c.second; ++i) {
      EXPECT_EQ(entries[i].next, nullptr);
      EXPECT_EQ(entries[i].messageCount, 0u);
    }
    // Nothing is written past the entries.
    const auto *end = static_cast<unsigned char *>(memory()) + kDescriptorBytes + (c.text + c.second) * kEntryBytes;
    EXPECT_EQ(*end, 0xFF);
  }
  EXPECT_EQ(all, kDescriptorBytes + handle_->textBlockCount * kEntryBytes + handle_->secondBlockCount * kEntryBytes);
}

// ---- Entries -------------------------------------------------------------------------------------

// The header comes from the block's own index; the relative block number is kept
// as given, the fallback mark with it; an implausible index makes an entry that
// holds nothing.
TEST_F(NlsMsgCache, FillSetsTheHeaderFromTheBlock) {
  nlsMsgCacheEntry entry{};
  ASSERT_EQ(nlsMsgReadBlock(handle_.get(), static_cast<std::uint16_t>(handle_->textBlockBase + 2 + 1), entry.block), 1);
  nlsMsgFillTextEntry(&entry, 1);
  EXPECT_EQ(entry.firstNumber, 18u);
  EXPECT_EQ(entry.lastNumber, 24u);
  EXPECT_EQ(entry.messageCount, 4u);
  EXPECT_EQ(entry.relativeBlock, 1u);
  nlsMsgFillSecondEntry(&entry, NLS_MSG_FALLBACK_ENTRY | 3);
  EXPECT_EQ(entry.relativeBlock, NLS_MSG_FALLBACK_ENTRY | 3);
  EXPECT_EQ(entry.firstNumber, 18u);
  for (const std::uint16_t count : {std::uint16_t{0}, std::uint16_t{85}, std::uint16_t{0xFFFF}}) {
    std::memcpy(entry.block, &count, 2);
    nlsMsgFillTextEntry(&entry, 2);
    EXPECT_EQ(entry.messageCount, 0u) << count;
    EXPECT_EQ(entry.firstNumber, 0u) << count;
    EXPECT_EQ(entry.lastNumber, 0u) << count;
  }
  nlsMsgFillTextEntry(nullptr, 0);
  nlsMsgFillSecondEntry(nullptr, 0);
}

// A one-message entry as lxu builds it: number, attribute, the text from offset 14.
void oneMessage(nlsMsgCacheEntry *entry, std::uint16_t number, std::uint32_t relativeBlock) {
  const std::uint16_t words[7] = {1, number, 0, 14, 0, 0, 15};
  std::memcpy(entry->block, words, sizeof words);
  entry->block[14] = 'x';
  entry->firstNumber = number;
  entry->lastNumber = number;
  entry->messageCount = 1;
  entry->relativeBlock = static_cast<std::uint16_t>(relativeBlock);
}

// A search prefers the entry that holds the number to one whose range merely
// covers it, and leaves the entry before the one found, or after a miss the last
// entry; a search in the fallback file passes over the primary entries; searches
// without a cache, of another kind, or of numbers outside 0 .. 65535 find nothing.
TEST_F(NlsMsgCache, FindPrefersTheEntryThatHoldsTheNumber) {
  EXPECT_EQ(nlsMsgCacheFind(handle_.get(), 10, NLS_MSG_KIND_TEXT), nullptr) << "no cache";
  ASSERT_EQ(nlsMsgCacheAttach(handle_.get(), memory(), 8192, NLS_MSG_CACHE_TEXT_BLOCKS), 1);
  nlsMsgCacheDescriptor *d = handle_->cacheDescriptor;
  nlsMsgCacheEntry *block = d->textOffered;
  load(block, handle_->textBlockBase + 2, handle_->textBlockBase); // 10 12 14 16
  nlsMsgCacheInsert(handle_.get(), block, NLS_MSG_KIND_TEXT);
  nlsMsgCacheEntry *single = d->textOffered;
  oneMessage(single, 11, NLS_MSG_FALLBACK_ENTRY | 0); // 11 from the fallback file
  nlsMsgCacheInsert(handle_.get(), single, NLS_MSG_KIND_TEXT);
  nlsMsgCacheInsert(handle_.get(), block, NLS_MSG_KIND_TEXT); // list: block, single
  ASSERT_EQ(value(handle_->textCacheList), block);
  ASSERT_EQ(block->next, single);
  ASSERT_EQ(single->next, nullptr);

  struct Case {
    std::int32_t number;
    nlsMsgCacheEntry *found;
    nlsMsgCacheEntry *previous;
  };
  const Case cases[] = {
      {11, single, block},  // held by the second entry, covered by the first
      {13, block, nullptr}, // covered only: not in the primary file
      {12, block, nullptr},
      {16, block, nullptr},
      {17, nullptr, single}, // a miss leaves the last entry
      {50, nullptr, single},
      {-1, nullptr, single},
      {65536 + 12, nullptr, single},
  };
  for (const Case &c : cases) {
    d->textPrevious = reinterpret_cast<nlsMsgCacheEntry *>(memory()); // overwritten by every search
    EXPECT_EQ(nlsMsgCacheFind(handle_.get(), c.number, NLS_MSG_KIND_TEXT), c.found) << c.number;
    EXPECT_EQ(value(d->textPrevious), c.previous) << c.number;
  }
  // A lookup in the fallback file sees its marked entries only: the primary block
  // covering 11 and 13 says nothing there, and the entries passed over still count
  // as previous ones.
  const Case fallbackCases[] = {
      {11, single, block},
      {13, nullptr, single},
      {12, nullptr, single},
  };
  handle_->useFallback = 1;
  for (const Case &c : fallbackCases) {
    d->textPrevious = reinterpret_cast<nlsMsgCacheEntry *>(memory());
    EXPECT_EQ(nlsMsgCacheFind(handle_.get(), c.number, NLS_MSG_KIND_TEXT), c.found) << "fallback " << c.number;
    EXPECT_EQ(value(d->textPrevious), c.previous) << "fallback " << c.number;
  }
  handle_->useFallback = 0;
  // The other kind's list is empty: a miss leaves null there.
  d->secondPrevious = block;
  EXPECT_EQ(nlsMsgCacheFind(handle_.get(), 12, NLS_MSG_KIND_SECOND), nullptr);
  EXPECT_EQ(value(d->secondPrevious), nullptr);
  // Another kind changes nothing.
  d->textPrevious = block;
  EXPECT_EQ(nlsMsgCacheFind(handle_.get(), 12, 3), nullptr);
  EXPECT_EQ(value(d->textPrevious), block);
}

// Insertion takes only the kind's own pool entries, never duplicates one, clears
// the previous-entry field and moves the offered entry on to the next unused one.
TEST_F(NlsMsgCache, InsertKeepsEachEntryOnceAndOffersTheNextUnused) {
  ASSERT_EQ(nlsMsgCacheAttach(handle_.get(), memory(), kDescriptorBytes + 6 * kEntryBytes, 0), 1);
  nlsMsgCacheDescriptor *d = handle_->cacheDescriptor;
  nlsMsgCacheEntry *text = d->textPool;
  nlsMsgCacheEntry *second = d->secondPool;
  nlsMsgCacheEntry outside{};
  nlsMsgCacheInsert(handle_.get(), &outside, NLS_MSG_KIND_TEXT);
  nlsMsgCacheInsert(handle_.get(), second, NLS_MSG_KIND_TEXT);
  nlsMsgCacheInsert(handle_.get(), text, NLS_MSG_KIND_SECOND);
  nlsMsgCacheInsert(handle_.get(), text, 4);
  nlsMsgCacheInsert(handle_.get(), nullptr, NLS_MSG_KIND_TEXT);
  nlsMsgCacheInsert(handle_.get(), reinterpret_cast<nlsMsgCacheEntry *>(reinterpret_cast<unsigned char *>(text) + 4),
                    NLS_MSG_KIND_TEXT);
  EXPECT_EQ(value(handle_->textCacheList), nullptr);
  EXPECT_EQ(value(handle_->secondCacheList), nullptr);
  EXPECT_EQ(value(d->textOffered), text);

  d->textPrevious = text + 3;
  nlsMsgCacheInsert(handle_.get(), text, NLS_MSG_KIND_TEXT);
  EXPECT_EQ(value(d->textPrevious), nullptr);
  EXPECT_EQ(value(d->textOffered), text + 1);
  EXPECT_EQ(d->textUsed, 1u);
  nlsMsgCacheInsert(handle_.get(), text, NLS_MSG_KIND_TEXT); // again: still once
  EXPECT_EQ(value(handle_->textCacheList), text);
  EXPECT_EQ(text->next, nullptr);
  EXPECT_EQ(value(d->textOffered), text + 1);
  for (std::uint32_t i = 1; i < 4; ++i) nlsMsgCacheInsert(handle_.get(), d->textOffered, NLS_MSG_KIND_TEXT);
  EXPECT_EQ(value(d->textOffered), nullptr);
  EXPECT_EQ(d->textUsed, 4u);
  nlsMsgCacheInsert(handle_.get(), text + 2, NLS_MSG_KIND_TEXT); // from the middle to the front
  const nlsMsgCacheEntry *order[] = {text + 2, text + 3, text + 1, text};
  const nlsMsgCacheEntry *at = handle_->textCacheList;
  for (const nlsMsgCacheEntry *expected : order) {
    ASSERT_EQ(at, expected);
    at = at->next;
  }
  EXPECT_EQ(at, nullptr);
  nlsMsgCacheInsert(handle_.get(), second + 1, NLS_MSG_KIND_SECOND);
  EXPECT_EQ(value(handle_->secondCacheList), second + 1);
  EXPECT_EQ(value(d->secondOffered), second) << "an entry not offered leaves the offer as it was";
  nlsMsgCacheInsert(nullptr, text, NLS_MSG_KIND_TEXT);
}

// A long random sequence of searches and insertions, the insertions taking the
// entries lxu would (the offered one, the one the last search left) and others
// (any entry of either pool, one outside the cache): after every step each list
// is acyclic, holds each entry at most once and only its own pool's entries, in
// the order a model of most-recently-inserted-first gives, and every search
// result agrees with a search of the model.
TEST_F(NlsMsgCache, ListsStayWellFormedUnderRandomSearchesAndInsertions) {
  ASSERT_EQ(nlsMsgCacheAttach(handle_.get(), memory(), kDescriptorBytes + 5 * kEntryBytes, 0), 1);
  nlsMsgCacheDescriptor *d = handle_->cacheDescriptor;
  ASSERT_EQ(d->textEntries, 4u);
  ASSERT_EQ(d->secondEntries, 1u);
  std::deque<nlsMsgCacheEntry *> model[2];
  const std::uint32_t kinds[2] = {NLS_MSG_KIND_TEXT, NLS_MSG_KIND_SECOND};
  nlsMsgCacheEntry *pools[2] = {d->textPool, d->secondPool};
  const std::uint32_t poolSize[2] = {d->textEntries, d->secondEntries};
  nlsMsgCacheEntry outside{};
  std::mt19937 random(20240611);

  // The handle and the descriptor are packed: their pointer fields are read by
  // value, as members, never through a reference.
  const auto list = [&](int k) -> nlsMsgCacheEntry * {
    if (k == 0) return handle_->textCacheList;
    return handle_->secondCacheList;
  };
  const auto previousOf = [&](int k) -> nlsMsgCacheEntry * {
    if (k == 0) return d->textPrevious;
    return d->secondPrevious;
  };
  const auto checkLists = [&](int step) {
    for (int k = 0; k < 2; ++k) {
      std::vector<nlsMsgCacheEntry *> seen;
      for (nlsMsgCacheEntry *e = list(k); e != nullptr; e = e->next) {
        ASSERT_LE(seen.size(), poolSize[k]) << "step " << step << ": a cycle or a duplicate";
        ASSERT_TRUE(e >= pools[k] && e < pools[k] + poolSize[k]) << "step " << step << ": not of its pool";
        seen.push_back(e);
      }
      ASSERT_EQ(std::set<nlsMsgCacheEntry *>(seen.begin(), seen.end()).size(), seen.size()) << "step " << step;
      ASSERT_TRUE(std::equal(seen.begin(), seen.end(), model[k].begin(), model[k].end())) << "step " << step;
    }
  };
  // The model's answer to a search: the first entry holding number, else the first
  // covering it; with the entry before it, or the last entry after a miss.
  const auto modelFind = [&](int k, std::int32_t number, nlsMsgCacheEntry *&previous) -> nlsMsgCacheEntry * {
    nlsMsgCacheEntry *covering = nullptr;
    nlsMsgCacheEntry *beforeCovering = nullptr;
    nlsMsgCacheEntry *before = nullptr;
    for (nlsMsgCacheEntry *e : model[k]) {
      if (number >= 0 && number <= 0xFFFF && e->messageCount != 0 && number >= e->firstNumber &&
          number <= e->lastNumber) {
        if (nlsMsgFindText(e->block, number) >= 0) {
          previous = before;
          return e;
        }
        if (covering == nullptr) {
          covering = e;
          beforeCovering = before;
        }
      }
      before = e;
    }
    previous = covering != nullptr ? beforeCovering : before;
    return covering;
  };

  for (int step = 0; step < 5000; ++step) {
    const int k = static_cast<int>(random() % 4 == 0); // secondary lists a quarter of the time
    nlsMsgCacheEntry *offered = nullptr;
    if (k == 0)
      offered = d->textOffered;
    else
      offered = d->secondOffered;
    if (random() % 2 == 0) {
      const std::int32_t number = static_cast<std::int32_t>(random() % 48) - 2;
      nlsMsgCacheEntry *expectedPrevious = nullptr;
      nlsMsgCacheEntry *expected = modelFind(k, number, expectedPrevious);
      ASSERT_EQ(nlsMsgCacheFind(handle_.get(), number, kinds[k]), expected) << "step " << step;
      ASSERT_EQ(previousOf(k), expectedPrevious) << "step " << step;
    } else {
      nlsMsgCacheEntry *entry = nullptr;
      switch (random() % 5) {
      case 0: entry = offered != nullptr ? offered : previousOf(k); break;
      case 1: entry = previousOf(k); break;
      case 2: entry = pools[k] + random() % poolSize[k]; break;
      case 3: entry = pools[1 - k] + random() % poolSize[1 - k]; break;
      default: entry = &outside; break;
      }
      const bool own = entry != nullptr && entry >= pools[k] && entry < pools[k] + poolSize[k];
      if (own) {
        const std::uint32_t count = k == 0 ? handle_->textBlockCount : handle_->secondBlockCount;
        const std::uint32_t base = k == 0 ? handle_->textBlockBase : handle_->secondBlockBase;
        const std::uint32_t relative = static_cast<std::uint32_t>(random() % count);
        ASSERT_EQ(nlsMsgReadBlock(handle_.get(), static_cast<std::uint16_t>(base + 2 + relative), entry->block), 1);
        (k == 0 ? nlsMsgFillTextEntry : nlsMsgFillSecondEntry)(entry, relative);
      }
      nlsMsgCacheEntry *previousBefore = previousOf(k);
      nlsMsgCacheInsert(handle_.get(), entry, kinds[k]);
      if (own) {
        model[k].erase(std::remove(model[k].begin(), model[k].end(), entry), model[k].end());
        model[k].push_front(entry);
        ASSERT_EQ(previousOf(k), nullptr) << "step " << step;
      } else {
        ASSERT_EQ(previousOf(k), previousBefore) << "step " << step << ": a refused entry changed the descriptor";
      }
      const std::uint32_t used = k == 0 ? d->textUsed : d->secondUsed;
      nlsMsgCacheEntry *offeredAfter = nullptr;
      if (k == 0)
        offeredAfter = d->textOffered;
      else
        offeredAfter = d->secondOffered;
      ASSERT_LE(used, poolSize[k]);
      ASSERT_EQ(offeredAfter, used < poolSize[k] ? pools[k] + used : nullptr);
    }
    checkLists(step);
  }
  EXPECT_EQ(model[0].size(), 4u);
  EXPECT_EQ(model[1].size(), 1u);
}

} // namespace
} // namespace nlsmsgtest
