// tests/nlscore/nlsCheckTrieTest.cpp: the load-time check of the composition trie
// and of the combining-class table's categories. Copies of the embedded character
// data object, each damaged in one way (checksum resealed, so the tables' check is
// what decides), must be refused with a message naming the fault; the faithful
// copy must load.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "layout/charDataReader.h"
#include "nlsFixture.h"

namespace nlstest {
namespace {

namespace cd = layout::chardata;

// A copy of the character data object with access to its composition trie cells.
class TrieImage {
public:
  TrieImage() {
    std::uint32_t bytes = 0;
    const unsigned char *embedded = nlsTestEmbeddedObject(charsetIndex(NLS_CHARSET_UTF16), &bytes, nullptr);
    if (embedded != nullptr) bytes_.assign(embedded, embedded + bytes);
  }
  [[nodiscard]] bool empty() const { return bytes_.empty(); }

  [[nodiscard]] std::uint32_t innerLimit() const { return word(0); }
  [[nodiscard]] std::uint16_t value(std::uint32_t cell) const { return word(cd::kTrieCells + cell * cd::kCellWords); }
  [[nodiscard]] std::uint16_t check(std::uint32_t cell) const { return word(cd::kTrieCells + cell * cd::kCellWords + 1); }
  void setValue(std::uint32_t cell, std::uint16_t v) { setWord(cd::kTrieCells + cell * cd::kCellWords, v); }
  void setCheck(std::uint32_t cell, std::uint16_t c) { setWord(cd::kTrieCells + cell * cd::kCellWords + 1, c); }

  // The cell of the transition from state on byte (it must exist).
  [[nodiscard]] std::uint32_t cellOf(std::uint32_t state, std::uint8_t byte) const {
    const std::uint32_t cell = state + byte;
    EXPECT_EQ(check(cell), state) << "no transition from state " << state << " on byte " << unsigned{byte};
    return cell;
  }
  // The cell reached by the key bytes from the root, through inner states only.
  [[nodiscard]] std::uint32_t cellOfKey(const std::vector<std::uint8_t> &key) const {
    std::uint32_t state = 0, cell = 0;
    for (std::uint8_t b : key) {
      cell = cellOf(state, b);
      state = value(cell);
    }
    return cell;
  }

  // The combining-class pair table: byte position of entry i's key, and its count.
  [[nodiscard]] std::uint32_t combiningKeyAt(std::uint32_t i) const {
    return cd::kDataArea + cd::load(bytes_.data(), cd::kCombiningStart) + i * cd::kPairEntryBytes + cd::kPairKey;
  }
  [[nodiscard]] std::uint32_t combiningEntries() const {
    return (cd::load(bytes_.data(), cd::kCombiningEnd) - cd::load(bytes_.data(), cd::kCombiningStart)) /
           cd::kPairEntryBytes;
  }
  void setKey(std::uint32_t at, std::uint32_t key) { std::memcpy(bytes_.data() + at, &key, sizeof key); }

  // The check's verdict on the image, its checksum resealed: "" when it loads.
  [[nodiscard]] std::string refusal() {
    std::uint32_t zero = 0;
    std::memcpy(bytes_.data() + layout::kChecksum.at, &zero, sizeof zero);
    const std::uint32_t sum = layout::checksum(bytes_.data(), static_cast<std::uint32_t>(bytes_.size()));
    std::memcpy(bytes_.data() + layout::kChecksum.at, &sum, sizeof sum);
    char why[512] = "";
    const std::int32_t loaded = nlsTestCheckObject(charsetIndex(NLS_CHARSET_UTF16), bytes_.data(),
                                                   static_cast<std::uint32_t>(bytes_.size()), why, sizeof why);
    return loaded != 0 ? "" : (why[0] != '\0' ? why : "(refused without a message)");
  }

private:
  [[nodiscard]] std::uint32_t trieByte(std::uint32_t index) const {
    const std::uint32_t area = cd::kDataArea + cd::load(bytes_.data(), cd::kDecompositionOffset);
    return area + (cd::load<std::uint16_t>(bytes_.data(), area) + index) * 2;
  }
  [[nodiscard]] std::uint16_t word(std::uint32_t index) const {
    return cd::load<std::uint16_t>(bytes_.data(), trieByte(index));
  }
  void setWord(std::uint32_t index, std::uint16_t v) { std::memcpy(bytes_.data() + trieByte(index), &v, sizeof v); }

  std::vector<unsigned char> bytes_;
};

// Key bytes: U+0061 U+0302 (U+00E2, continued by U+1EA5 and others), and the high
// surrogate of U+11099 (D804), which begins the key of U+1109A.
const std::vector<std::uint8_t> kKeyOfE2{0x00, 0x61, 0x03, 0x02};
const std::vector<std::uint8_t> kHighOf11099{0xD8, 0x04};

struct Case {
  const char *name;
  std::function<void(TrieImage &)> damage;
  const char *message; // expected in the refusal
};

TEST(ObjectCheckTrie, RefusesMalformedTries) {
  {
    TrieImage faithful;
    ASSERT_FALSE(faithful.empty());
    ASSERT_EQ(faithful.refusal(), "");
    // The record of U+00E2 has a continuation, so the cases below damage what they mean to.
    ASSERT_NE(faithful.check(faithful.cellOfKey(kKeyOfE2)), 0);
  }
  const Case cases[] = {
      // Final records where no character ends.
      {"final on the high byte of a first unit",
       [](TrieImage &t) { t.setValue(t.cellOfKey({0x00}), static_cast<std::uint16_t>(t.innerLimit())); },
       "on a high byte"},
      {"final on the byte that completes a high surrogate",
       [](TrieImage &t) { t.setValue(t.cellOfKey(kHighOf11099), static_cast<std::uint16_t>(t.innerLimit())); },
       "after the high surrogate of a pair"},
      {"final on the high byte of a low surrogate",
       [](TrieImage &t) {
         std::vector<std::uint8_t> key = kHighOf11099;
         key.push_back(0xDC);
         t.setValue(t.cellOfKey(key), static_cast<std::uint16_t>(t.innerLimit()));
       },
       "on a high byte"},
      // Composites' units.
      {"record beginning with a low surrogate",
       [](TrieImage &t) { t.setValue(t.value(t.cellOfKey(kKeyOfE2)), 0xDC00); },
       "begins with low surrogate 0xDC00"},
      {"high surrogate without a low one after the record",
       [](TrieImage &t) {
         const std::uint32_t record = t.value(t.cellOfKey({0x00, 0x41, 0x03, 0x00})); // U+00C0, not continued
         t.setValue(record, 0xD800);
         t.setValue(record + 1, 0x0041);
       },
       "holds no low surrogate"},
      {"high surrogate without a low one after the continuation",
       [](TrieImage &t) {
         const std::uint32_t record = t.value(t.cellOfKey(kKeyOfE2));
         t.setValue(record, 0xD800);
         t.setValue(t.check(record) + 1, 0x0041);
       },
       "holds no low surrogate"},
      // States reached at two positions in a key.
      {"continuation that is a state after a high byte",
       [](TrieImage &t) {
         const std::uint32_t record = t.value(t.cellOfKey(kKeyOfE2));
         t.setCheck(record, t.value(t.cellOfKey({0x00})));
       },
       "reached at two key positions"},
      {"transition back to the root on a high byte",
       [](TrieImage &t) {
         const std::uint32_t stateOfA = t.value(t.cellOfKey({0x00, 0x61}));
         t.setValue(t.cellOf(stateOfA, 0x03), 0);
       },
       "reached at two key positions"},
      // Composition copies units below U+0300 without walking on from a starter.
      {"key continued by a unit below U+0300",
       [](TrieImage &t) {
         const std::uint32_t stateOfA = t.value(t.cellOfKey({0x00, 0x61}));
         const std::uint16_t afterHighByte = t.value(t.cellOf(stateOfA, 0x03));
         t.setValue(stateOfA + 0x02, afterHighByte);
         t.setCheck(stateOfA + 0x02, static_cast<std::uint16_t>(stateOfA));
       },
       "continues a key on byte 0x02, a unit below U+0300"},
      // The combining-class table, whose keys lxu reaches only through Mn and Mc.
      {"combining-class key of a letter", [](TrieImage &t) { t.setKey(t.combiningKeyAt(0), 0x0041); },
       "key 0x00000041 has category Lu, not Mn or Mc"},
      {"combining-class key that is no character",
       [](TrieImage &t) { t.setKey(t.combiningKeyAt(t.combiningEntries() - 1), 0xFFFFFFFFu); },
       "key 0xFFFFFFFF is no character"},
  };
  for (const Case &c : cases) {
    TrieImage image;
    c.damage(image);
    const std::string why = image.refusal();
    EXPECT_NE(why.find(c.message), std::string::npos) << c.name << ": " << (why.empty() ? "accepted" : why);
  }
}

} // namespace
} // namespace nlstest
