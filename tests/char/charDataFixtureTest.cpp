// tests/char/charDataFixtureTest.cpp: the readers of the character data object on
// the table shapes the real data never has: a copy of the object, edited (empty
// pair tables, a trie page whose node has offset 0, a supplementary decomposition
// root that is negative), bound to a hand-made environment and context.
#include <cstring>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "layout/charData.h"
#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

namespace cd = layout::chardata;

class EditedCharData : public ContextTest {
protected:
  void SetUp() override {
    const unsigned char *real = ctx->environment->objectDirectory->objectTable[ctx->unicodeIndex];
    const std::uint32_t bytes = cd::load(real, cd::kObjectBytes);
    storage_.assign(bytes / 8 + 1, 0); // 8-byte aligned, as the NLS core keeps objects
    std::memcpy(storage_.data(), real, bytes);
    table_[0] = nullptr;
    table_[1] = object();
    directory_.objectTable = table_;
    directory_.objectCount = 2;
    directory_.indexTable = nullptr; // an edited copy has no case index: its own tables answer
    std::memset(&env_, 0, sizeof env_);
    env_.objectDirectory = &directory_;
    std::memset(&handle_, 0, sizeof handle_);
    handle_.environment = &env_;
    handle_.unicodeIndex = 1;
  }

  unsigned char *object() { return reinterpret_cast<unsigned char *>(storage_.data()); }
  lxuContext *edited() { return &handle_; }
  template <class T>
  T get(std::uint32_t offset) {
    return cd::load<T>(object(), offset);
  }
  template <class T>
  T get(cd::Field<T> field) {
    return cd::load(object(), field);
  }
  template <class T>
  void put(std::uint32_t offset, T value) {
    std::memcpy(object() + offset, &value, sizeof value);
  }
  template <class T>
  void put(cd::Field<T> field, std::type_identity_t<T> value) {
    put(field.at, value);
  }
  // Byte position of a field of the data area whose offset is held at headerField.
  std::uint32_t dataAt(cd::Field<std::uint32_t> headerField) { return cd::kDataArea + get(headerField); }

private:
  std::vector<std::uint64_t> storage_;
  const unsigned char *table_[2];
  nlsObjectDirectory directory_;
  nlsEnv env_;
  nlsLangHandle handle_;
};

// The unedited copy answers as the real object does, so the edits below are what
// changes the answers.
TEST_F(EditedCharData, UneditedCopyAnswersAsTheObject) {
  for (std::uint32_t v : {0x41u, 0x3B1u, 0x301u, 0x35u, packed(0x10400), packed(0x1D15E)}) {
    EXPECT_EQ(lxu4Property(edited(), v), lxu4Property(ctx, v)) << hex(v);
    EXPECT_EQ(lxu4CnvCase(edited(), v, LXU_CASE_UPPER), lxu4CnvCase(ctx, v, LXU_CASE_UPPER)) << hex(v);
    EXPECT_EQ(lxu4GCombiningClass(edited(), v), lxu4GCombiningClass(ctx, v)) << hex(v);
    EXPECT_EQ(lxu4GNumValue(edited(), v), lxu4GNumValue(ctx, v)) << hex(v);
  }
}

// Pair tables with no entries find nothing: case mapping falls back to the
// character (the Latin-1 arrays still map), classes and values to none.
TEST_F(EditedCharData, EmptyPairTablesFindNothing) {
  put(cd::kUpperCount, 0);
  put(cd::kLowerCount, 0);
  put(cd::kTitleCount, 0);
  put(cd::kCombiningEnd, get(cd::kCombiningStart));
  put(cd::kNumericEnd, get(cd::kNumericStart));
  EXPECT_EQ(lxu4CnvCase(edited(), 0x3B1, LXU_CASE_UPPER), 0x3B1u);
  EXPECT_EQ(lxu4CnvCase(edited(), 0x391, LXU_CASE_LOWER), 0x391u);
  EXPECT_EQ(lxu4CnvCase(edited(), packed(0x10428), LXU_CASE_UPPER), 0x10428u);
  EXPECT_EQ(lxu4CnvCase(edited(), 'a', LXU_CASE_TITLE), static_cast<std::uint32_t>('a'));
  EXPECT_EQ(lxu4CnvCase(edited(), 'a', LXU_CASE_UPPER), static_cast<std::uint32_t>('A'));
  EXPECT_EQ(lxu4GCombiningClass(edited(), 0x301), 0u);
  EXPECT_EQ(lxu4GCombiningClass(edited(), packed(0x1D165)), 0u);
  EXPECT_LT(lxu4GNumValue(edited(), '5'), 0);
  EXPECT_LT(lxu4GNumValue(edited(), packed(0x1D7CE)), 0);
}

// A trie node with offset 0 means value 0 for its whole page: a BMP page through
// its root node, a supplementary page through a leaf node at the root. The
// Latin-1 array is not the trie and keeps its values.
TEST_F(EditedCharData, NodeWithOffsetZeroGivesZeroForItsPage) {
  const std::uint32_t trie = dataAt(cd::kPropertyTrieOffset);
  ASSERT_NE(lxu4Property(edited(), 0x100), 0u);
  put<std::uint32_t>(trie + 0x01 * cd::kNodeBytes, 0); // root node of U+0100..U+01FF
  put<std::uint32_t>(trie + 0xD8 * cd::kNodeBytes, 0); // root of U+10000..U+3FFFF ...
  put<std::uint8_t>(trie + 0xD8 * cd::kNodeBytes + cd::kNodeLeafFlag, 1); // ... as one empty leaf
  for (std::uint32_t c = 0x100; c <= 0x1FF; ++c) ASSERT_EQ(lxu4Property(edited(), c), 0u) << hex(c);
  EXPECT_EQ(lxu4TstClass(edited(), 0x100, 3), 0);
  EXPECT_EQ(lxu4Property(edited(), 0xFF) & 0x3F, kLl);
  EXPECT_EQ(lxu4Property(edited(), 0x200) & 0x3F, kLu);
  EXPECT_EQ(lxu4Property(edited(), packed(0x10400)), 0u);
  EXPECT_EQ(lxu4Property(edited(), 0x10400), 0u);
  EXPECT_EQ(lxu4Property(edited(), packed(0x3FFFD)), 0u);
  EXPECT_EQ(lxu4Property(edited(), packed(0xE0100)) & 0x3F, kMn); // under root 0xDB, unedited
}

// A supplementary character whose root decomposition entry is negative has no
// decomposition (the lookup falls back to its low surrogate's page, also negative).
TEST_F(EditedCharData, NegativeSupplementaryRootMeansNoDecomposition) {
  const std::uint32_t area = dataAt(cd::kDecompositionOffset);
  ASSERT_EQ(lxu4TstClsIsCompatibleChar(edited(), packed(0x1D400)), 1); // bold A
  put<std::int16_t>(area + (cd::kDecompRoot + 0xD8) * 2, -1);
  lxuCodeUnit out[8] = {};
  EXPECT_EQ(lxu4Decomposition(edited(), out, 8, packed(0x1D15E), LXU_DECOMP_CANONICAL), 2);
  EXPECT_EQ(out[0], 0xD834);
  EXPECT_EQ(out[1], 0xDD5E);
  EXPECT_EQ(lxu4Decomposition(edited(), out, 8, 0x1D400, LXU_DECOMP_COMPATIBILITY), 2);
  EXPECT_EQ(lxu4TstClsIsCompatibleChar(edited(), packed(0x1D400)), 0);
  // BMP characters are unaffected.
  EXPECT_EQ(lxu4Decomposition(edited(), out, 8, 0xE9, LXU_DECOMP_CANONICAL), 2);
}

// No object where the context's index points: lxu4Decomposition answers -2.
TEST_F(EditedCharData, MissingObjectGivesMinusTwo) {
  ContextWithoutCharacterData missing;
  lxuContext *const handle = missing.get();
  lxuCodeUnit out[4] = {0xBEEF, 0xBEEF, 0xBEEF, 0xBEEF};
  EXPECT_EQ(lxu4Decomposition(handle, out, 4, 0xE9, LXU_DECOMP_CANONICAL), LXU_DECOMP_NO_DATA);
  EXPECT_EQ(out[0], 0xBEEF);
}

} // namespace
} // namespace lxutest
