// tests/nlscore/nlsCheckFuzzTest.cpp: the object check against lxu's own readers.
// Seeded corruptions of the character data object's header fields, trie nodes and
// decomposition index (checksum resealed, so the tables' check is what decides)
// are given to the check; every image it accepts is then walked by lxu's in-place
// readers for every code point, in a block of exactly the image's size, so ASan
// reports any read that the check should have prevented.
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "layout/charDataReader.h"
#include "nlsFixture.h"

namespace nlstest {
namespace {

namespace cd = layout::chardata;

// A field that a corruption may overwrite: byte position and width.
struct Site {
  // Counted from the start of the image, so offsets relative to the data area have kDataArea added
  // before they are stored here.
  std::uint32_t offset;
  std::uint32_t width; // 1, 2 or 4
};

// Owns a heap copy of exactly size bytes, so a read one byte past the end leaves the allocation,
// where ASan can see it. The embedded object stays untouched.
class Image {
public:
  Image(const unsigned char *bytes, std::uint32_t size) : bytes_(new unsigned char[size]), size_(size) {
    std::memcpy(bytes_.get(), bytes, size);
  }
  [[nodiscard]] unsigned char *data() { return bytes_.get(); }
  [[nodiscard]] std::uint32_t size() const { return size_; }
  template <class T>
  [[nodiscard]] T get(std::uint32_t offset) const {
    return cd::load<T>(bytes_.get(), offset);
  }
  template <class T>
  [[nodiscard]] T get(cd::Field<T> field) const {
    return cd::load(bytes_.get(), field);
  }
  void set(const Site &site, std::uint32_t value) {
    // The value is cut to the site's width, and a width other than 1, 2 or 4 writes nothing.
    if (site.width == 1) bytes_[site.offset] = static_cast<unsigned char>(value);
    if (site.width == 2) store(site.offset, static_cast<std::uint16_t>(value));
    if (site.width == 4) store(site.offset, value);
  }
  [[nodiscard]] std::uint32_t value(const Site &site) const {
    if (site.width == 1) return bytes_[site.offset];
    if (site.width == 2) return get<std::uint16_t>(site.offset);
    return get<std::uint32_t>(site.offset);
  }
  void reseal() {
    // The checksum is computed with its own field zero, so the old sum must be cleared first or it
    // would enter the new one.
    store<std::uint32_t>(layout::kChecksum.at, 0);
    store(layout::kChecksum.at, layout::checksum(bytes_.get(), size_));
  }

private:
  template <class T>
  void store(std::uint32_t offset, T value) {
    std::memcpy(bytes_.get() + offset, &value, sizeof value);
  }
  std::unique_ptr<unsigned char[]> bytes_;
  std::uint32_t size_;
};

// The fields and nodes the readers follow.
std::vector<Site> corruptionSites(const Image &image) {
  std::vector<Site> sites;
  for (cd::Field<std::uint16_t> f : {cd::kUpperCount, cd::kLowerCount, cd::kTitleCount}) sites.push_back({f.at, 2});
  for (cd::Field<std::uint32_t> f : {cd::kCaseTrieOffset, cd::kCombiningStart, cd::kCombiningEnd, cd::kUpperOffset,
                                     cd::kLowerOffset, cd::kTitleOffset, cd::kPropertyTrieOffset,
                                     cd::kDecompositionOffset, cd::kNumericStart, cd::kNumericEnd,
                                     cd::kPropertyTrieBytes, cd::kCaseTrieBytes, cd::kDecompositionWords})
    sites.push_back({f.at, 4});
  for (cd::Field<std::uint32_t> trieField : {cd::kPropertyTrieOffset, cd::kCaseTrieOffset}) {
    const std::uint32_t trie = cd::kDataArea + image.get(trieField);
    for (std::uint32_t node = 0; node < 256; ++node) {
      sites.push_back({trie + node * cd::kNodeBytes, 4});
      // Roots 0xD8 to 0xDB are the high bytes of high surrogates. Changing the leaf flag there
      // turns a descent into a value or the reverse, so the flag is a site of its own.
      if (node >= 0xD8 && node <= 0xDB) sites.push_back({trie + node * cd::kNodeBytes + cd::kNodeLeafFlag, 1});
    }
    // the nodes of the first table below a supplementary root
    for (std::uint32_t root = 0xD8; root <= 0xDB; ++root) {
      const std::uint32_t node = trie + root * cd::kNodeBytes;
      // Only an inner node's word is a table offset, counted from the start of its trie; a leaf
      // has no table below it to list.
      if (image.get<std::uint8_t>(node + cd::kNodeLeafFlag) != 0) continue;
      const std::uint32_t table = trie + image.get<std::uint32_t>(node);
      for (std::uint32_t i = 0; i < 256; ++i) {
        sites.push_back({table + i * cd::kNodeBytes, 4});
        sites.push_back({table + i * cd::kNodeBytes + cd::kNodeLeafFlag, 1});
      }
    }
  }
  const std::uint32_t area = cd::kDataArea + image.get(cd::kDecompositionOffset);
  const std::uint32_t words = image.get(cd::kDecompositionWords);
  for (std::uint32_t w = 0; w < cd::kDecompBlocks; ++w) sites.push_back({area + 2 * w, 2});
  // The words after the block starts are sampled, one in 97, which keeps the list short while
  // still spreading over the whole area.
  for (std::uint32_t w = cd::kDecompBlocks; w < words; w += 97) sites.push_back({area + 2 * w, 2});
  return sites;
}

// Every table lxu reads, for every code point, the way its character services do.
std::uint64_t walkWithLxuReaders(const unsigned char *object) {
  // Callers discard the sum. It only gives every value read a use; the reads themselves are what
  // is being tested.
  std::uint64_t sum = 0;
  const cd::DecompositionArea area(object);
  const cd::PairTable tables[] = {cd::pairTable(object, cd::kUpperPairs), cd::pairTable(object, cd::kLowerPairs),
                                  cd::pairTable(object, cd::kTitlePairs), cd::pairTable(object, cd::kCombiningPairs),
                                  cd::pairTable(object, cd::kNumericPairs)};
  for (std::uint32_t cp = 0; cp < 0x110000; ++cp) {
    const std::uint32_t key = layout::packedKey(cp);
    sum += cd::propertyValue(object, key) + cd::caseFlags(object, key);
    std::uint32_t value = 0;
    // A search touches about log2(count) entries; a sample of keys reaches both ends.
    const bool searched = (cp & 0xF) == 0 || cp == 0x10FFFF;
    // Multiples of 16 give 69,632 searched keys. 0x10FFFF ends in F, so it has to be named
    // separately to be included.
    for (const cd::PairTable &table : tables)
      if (searched && table.find(key, value)) sum += value;
    if (layout::isSurrogate(cp)) continue;
    const cd::Entry entry = area.lookup(key);
    for (const cd::Sequence &s : {entry.compatibility, entry.canonical}) {
      // This failure is not fatal: the loop below still reads the overlong sequence, so ASan also
      // gets to judge those reads.
      if (s.units > cd::kMaxSequenceUnits) ADD_FAILURE() << "U+" << std::hex << cp << ": " << s.units << " units";
      for (std::uint32_t i = 0; i < s.units; ++i) sum += s.unit(i);
    }
  }
  return sum;
}

TEST(ObjectCheck, AcceptedImagesAreSafeForLxuReaders) {
  const std::uint32_t index = charsetIndex(NLS_CHARSET_UTF16);
  std::uint32_t bytes = 0;
  const unsigned char *embedded = nlsTestEmbeddedObject(index, &bytes, nullptr);
  ASSERT_NE(embedded, nullptr);
  char why[512];
  {
    // The undamaged copy must be accepted and walked first; otherwise a check that refuses
    // everything would pass the rounds below.
    Image faithful(embedded, bytes);
    ASSERT_EQ(nlsTestCheckObject(index, faithful.data(), faithful.size(), why, sizeof why), 1) << why;
    (void)walkWithLxuReaders(faithful.data());
  }
  const std::vector<Site> sites = corruptionSites(Image(embedded, bytes));
  const std::uint32_t dataBytes = bytes - cd::kDataArea;
  // The fixed seed, with plain remainders instead of a library distribution, gives the same
  // corruptions on every run.
  std::mt19937 random(20261222);
  auto next = [&](std::uint32_t below) { return static_cast<std::uint32_t>(random() % below); };
  int accepted = 0, refused = 0;
  for (int round = 0; round < 40; ++round) {
    // Each round starts from a fresh copy, so an outcome belongs to one damaged site and
    // corruptions do not add up.
    Image image(embedded, bytes);
    const Site site = sites[next(static_cast<std::uint32_t>(sites.size()))];
    const std::uint32_t original = image.value(site);
    // These are boundary values and near misses. dataBytes is the first offset past the data area,
    // and the neighbours lie 1 to 16 away, wrapping at 32 bits: 0 - 1 gives 0xFFFFFFFF.
    const std::uint32_t candidates[] = {0,          1,        original + 1 + next(16), original - 1 - next(16),
                                        dataBytes, dataBytes - 8, 0x7FFF,  0x8000, 0xFFFF, 0xFFFFFFFFu,
                                        static_cast<std::uint32_t>(random())};
    std::uint32_t value = candidates[next(std::size(candidates))];
    // Cuts the value to the field, so 0xFFFFFFFF becomes 0xFFFF at width 2 and the comparison with
    // the original is fair. Width 4 is left out because a shift by 32 is undefined.
    if (site.width < 4) value &= (1u << (8 * site.width)) - 1;
    // An unchanged image tests nothing, so the round counts as neither refused nor accepted and
    // the two totals may come to less than 40.
    if (value == original) continue;
    image.set(site, value);
    // Must follow the change; otherwise the stale checksum could cause the refusal before the
    // tables are judged.
    image.reseal();
    SCOPED_TRACE("byte 0x" + [&] {
      char text[64];
      std::snprintf(text, sizeof text, "%X (width %u) from 0x%X to 0x%X", site.offset, site.width, original, value);
      return std::string(text);
    }());
    if (nlsTestCheckObject(index, image.data(), image.size(), why, sizeof why) == 0) {
      ++refused;
      EXPECT_NE(why[0], '\0');
      continue;
    }
    ++accepted;
    (void)walkWithLxuReaders(image.data());
  }
  // Only refusals are required. How many corruptions are harmless enough to be accepted depends on
  // the draws, so that count is just printed.
  EXPECT_GT(refused, 0);
  std::printf("corruptions refused %d, accepted and walked %d\n", refused, accepted);
}

TEST(ObjectCheck, HookRefusesUnknownIndices) {
  char why[128];
  const unsigned char byte = 0;
  EXPECT_EQ(nlsTestCheckObject(0, &byte, 1, why, sizeof why), 0);
  EXPECT_NE(std::string(why).find("index 0"), std::string::npos) << why;
  // Here the index is known but one byte is too short for an object. The null message buffer of
  // size 0 must be tolerated during the refusal.
  EXPECT_EQ(nlsTestCheckObject(charsetIndex(NLS_CHARSET_UTF16), &byte, 1, nullptr, 0), 0);
}

} // namespace
} // namespace nlstest
