// tests/layout/compositionTrieTest.cpp: the composition trie reader on a small
// hand-made trie, since the character data object's own trie holds no composites
// yet: transitions and their checks, final records with and without a
// continuation, and a composite that begins with a high surrogate.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "layout/charDataReader.h"

namespace {

namespace cd = layout::chardata;
using Trie = cd::CompositionTrie;
using Kind = Trie::StepKind;

// States: the root 0, then one per byte of "a" and of a mark's high byte.
constexpr std::uint32_t kAfterHigh = 256;   // after byte 0x00 of U+0061
constexpr std::uint32_t kAfterA = 512;      // after U+0061
constexpr std::uint32_t kAfterMarkHigh = 768; // after U+0061 and byte 0x03
constexpr std::uint32_t kContinuation = 1024; // after U+0061 U+0302
constexpr std::uint32_t kContinuationHigh = 1280; // ... and byte 0x03
constexpr std::uint32_t kInnerLimit = 1536;
// Final records.
constexpr std::uint32_t kAcute = kInnerLimit;         // U+0061 U+0301 -> U+00E1
constexpr std::uint32_t kCircumflex = kInnerLimit + 2; // U+0061 U+0302 -> U+00E2, continues
constexpr std::uint32_t kBoth = kInnerLimit + 4;      // U+0061 U+0302 U+0301 -> U+1EA5
constexpr std::uint32_t kPair = kInnerLimit + 6;      // U+0061 U+0308 -> U+1D15E (made up), low in the next cell
constexpr std::uint32_t kPairContinues = kInnerLimit + 8; // U+0061 U+0309 -> U+1D15E, low at continuation + 1
constexpr std::uint32_t kCells = kInnerLimit + 10;

class CompositionTrieTest : public ::testing::Test {
protected:
  CompositionTrieTest() : words_(1 + 2 * kCells, 0) {
    words_[0] = kInnerLimit;
    cell(0 + 0x00, kAfterHigh, 0);
    cell(kAfterHigh + 0x61, kAfterA, kAfterHigh);
    cell(kAfterA + 0x03, kAfterMarkHigh, kAfterA);
    cell(kAfterMarkHigh + 0x01, kAcute, kAfterMarkHigh);
    cell(kAfterMarkHigh + 0x02, kCircumflex, kAfterMarkHigh);
    cell(kAfterMarkHigh + 0x08, kPair, kAfterMarkHigh);
    cell(kAfterMarkHigh + 0x09, kPairContinues, kAfterMarkHigh);
    cell(kContinuation + 0x03, kContinuationHigh, kContinuation);
    cell(kContinuation + 0x01, 0xDD5E, 0); // the low surrogate of kPairContinues
    cell(kContinuationHigh + 0x01, kBoth, kContinuationHigh);
    cell(kAcute, 0x00E1, 0);
    cell(kCircumflex, 0x00E2, kContinuation);
    cell(kBoth, 0x1EA5, 0);
    cell(kPair, 0xD834, 0);
    cell(kPair + 1, 0xDD5E, 0);
    cell(kPairContinues, 0xD834, kContinuation);
    bytes_.resize(words_.size() * 2);
    std::memcpy(bytes_.data(), words_.data(), bytes_.size());
  }

  [[nodiscard]] Trie trie() const { return Trie(bytes_.data()); }

  // Walks the big-endian bytes of units from state, expecting inner states until
  // the last byte; returns the last step.
  [[nodiscard]] Trie::Step walk(std::uint32_t state, std::initializer_list<std::uint16_t> units) const {
    Trie::Step step{Kind::Inner, state};
    for (std::uint16_t u : units)
      for (std::uint8_t b : {static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u & 0xFF)}) {
        EXPECT_EQ(step.kind, Kind::Inner) << "stopped before byte 0x" << std::hex << unsigned{b};
        if (step.kind != Kind::Inner) return step;
        step = trie().step(step.target, b);
      }
    return step;
  }

private:
  void cell(std::uint32_t k, std::uint16_t value, std::uint16_t check) {
    words_[1 + 2 * k] = value;
    words_[2 + 2 * k] = check;
  }
  std::vector<std::uint16_t> words_;
  std::vector<unsigned char> bytes_;
};

TEST_F(CompositionTrieTest, TransitionsExistOnlyWhereTheCheckNamesTheState) {
  EXPECT_EQ(trie().innerLimit(), kInnerLimit);
  const struct {
    std::uint32_t state;
    std::uint8_t byte;
    Kind kind;
    std::uint32_t target;
  } cases[] = {
      {0, 0x00, Kind::Inner, kAfterHigh},
      {kAfterHigh, 0x61, Kind::Inner, kAfterA},
      {kAfterMarkHigh, 0x01, Kind::Final, kAcute},
      // An empty cell (0, 0), and a filled cell that belongs to another state.
      {0, 0x61, Kind::None, 0},
      {kAfterHigh + 1, 0x60, Kind::None, 0},
      // The cell after a continuation state holds a low surrogate with check 0:
      // no transition of that state.
      {kContinuation, 0x01, Kind::None, 0},
  };
  for (const auto &c : cases) {
    const Trie::Step step = trie().step(c.state, c.byte);
    EXPECT_EQ(step.kind, c.kind) << c.state << " on 0x" << std::hex << unsigned{c.byte};
    if (c.kind != Kind::None) {
      EXPECT_EQ(step.target, c.target);
    }
  }
}

TEST_F(CompositionTrieTest, FinalRecordsGiveTheCompositeAndItsContinuation) {
  const Trie::Step acute = walk(0, {0x0061, 0x0301});
  ASSERT_EQ(acute.kind, Kind::Final);
  const Trie::Composite a = trie().composite(acute.target);
  EXPECT_EQ(a.first, 0x00E1);
  EXPECT_EQ(a.low, 0);
  EXPECT_EQ(a.continuation, 0);

  // A shorter composite that a longer one extends: the walk goes on from the
  // continuation state.
  const Trie::Step circumflex = walk(0, {0x0061, 0x0302});
  ASSERT_EQ(circumflex.kind, Kind::Final);
  const Trie::Composite c = trie().composite(circumflex.target);
  EXPECT_EQ(c.first, 0x00E2);
  EXPECT_EQ(c.continuation, kContinuation);
  const Trie::Step both = walk(c.continuation, {0x0301});
  ASSERT_EQ(both.kind, Kind::Final);
  EXPECT_EQ(trie().composite(both.target).first, 0x1EA5);
}

TEST_F(CompositionTrieTest, SupplementaryCompositeTakesItsLowSurrogateFromTheNextCell) {
  const Trie::Step plain = walk(0, {0x0061, 0x0308});
  ASSERT_EQ(plain.kind, Kind::Final);
  const Trie::Composite p = trie().composite(plain.target);
  EXPECT_EQ(p.first, 0xD834);
  EXPECT_EQ(p.low, 0xDD5E); // cell v + 1
  EXPECT_EQ(p.continuation, 0);

  const Trie::Step continued = walk(0, {0x0061, 0x0309});
  ASSERT_EQ(continued.kind, Kind::Final);
  const Trie::Composite q = trie().composite(continued.target);
  EXPECT_EQ(q.first, 0xD834);
  EXPECT_EQ(q.low, 0xDD5E); // cell continuation + 1
  EXPECT_EQ(q.continuation, kContinuation);
}

} // namespace
