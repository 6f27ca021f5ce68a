// tests/abi/charDataObjectTest.cpp: the character data object as the NLS core hands
// it to a context, read byte by byte at its fixed positions: identification, the
// checksum, header offsets inside the data area, the Latin-1 arrays, the order of
// every pair table and the shape of the decomposition area that the readers rely on.
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include "layout/charData.h"
#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

namespace cd = layout::chardata;

class CharDataObject : public ContextTest {
protected:
  static const unsigned char *object() {
    return ctx->environment->objectDirectory->objectTable[ctx->unicodeIndex];
  }
  template <class T>
  static T at(std::uint32_t offset) {
    return cd::load<T>(object(), offset);
  }
  template <class T>
  static T at(cd::Field<T> field) {
    return cd::load(object(), field);
  }
  template <std::uint32_t Bytes>
  static std::string text(cd::Array<char, Bytes> field) {
    const char *p = reinterpret_cast<const char *>(object() + field.at);
    return std::string(p, strnlen(p, Bytes));
  }
};

TEST_F(CharDataObject, IdentifiesItselfAndMatchesItsChecksum) {
  ASSERT_NE(object(), nullptr);
  EXPECT_EQ(std::memcmp(object() + cd::kMagic.at, cd::kMagicBytes, 4), 0);
  EXPECT_EQ(at(cd::kFormatVersion), cd::kCurrentFormat);
  EXPECT_EQ(at(cd::kObjectKind), NLS_KIND_CHARSET);
  EXPECT_EQ(at(cd::kCharsetId), NLS_CHARSET_UTF16);
  const std::uint32_t bytes = at(cd::kObjectBytes);
  ASSERT_GT(bytes, cd::kDataArea);
  EXPECT_EQ(at(cd::kDataAreaBytes), bytes - cd::kDataArea);
  EXPECT_EQ(at(cd::kChecksum), cd::checksum(object(), bytes));
  // The tables are those of the Unicode version ICU 72 carries.
  EXPECT_EQ(text(cd::kUnicodeVersion).rfind(U_UNICODE_VERSION, 0), 0u) << text(cd::kUnicodeVersion);
  EXPECT_EQ(text(cd::kObjectName), "UTF-16");
  EXPECT_FALSE(text(cd::kProducer).empty());
}

// Every table offset lies inside the data area, with its whole table.
TEST_F(CharDataObject, HeaderOffsetsLieInsideTheDataArea) {
  const std::uint32_t dataBytes = at(cd::kDataAreaBytes);
  struct Table {
    const char *name;
    std::uint32_t offset;
    std::uint32_t bytes;
  };
  const std::uint32_t combiningStart = at(cd::kCombiningStart);
  const std::uint32_t combiningEnd = at(cd::kCombiningEnd);
  const std::uint32_t numericStart = at(cd::kNumericStart);
  const std::uint32_t numericEnd = at(cd::kNumericEnd);
  ASSERT_LE(combiningStart, combiningEnd);
  ASSERT_LE(numericStart, numericEnd);
  const Table tables[] = {
      {"property trie", at(cd::kPropertyTrieOffset), at(cd::kPropertyTrieBytes)},
      {"case trie", at(cd::kCaseTrieOffset), at(cd::kCaseTrieBytes)},
      {"upper-case pairs", at(cd::kUpperOffset), at(cd::kUpperCount) * cd::kPairEntryBytes},
      {"lower-case pairs", at(cd::kLowerOffset), at(cd::kLowerCount) * cd::kPairEntryBytes},
      {"title-case pairs", at(cd::kTitleOffset), at(cd::kTitleCount) * cd::kPairEntryBytes},
      {"combining classes", combiningStart, combiningEnd - combiningStart},
      {"numeric values", numericStart, numericEnd - numericStart},
      {"decomposition area", at(cd::kDecompositionOffset),
       at(cd::kDecompositionWords) * 2},
  };
  for (const Table &t : tables) {
    EXPECT_LE(static_cast<std::uint64_t>(t.offset) + t.bytes, dataBytes) << t.name;
    EXPECT_GT(t.bytes, 0u) << t.name << " is empty";
  }
  EXPECT_EQ((combiningEnd - combiningStart) % cd::kPairEntryBytes, 0u);
  EXPECT_EQ((numericEnd - numericStart) % cd::kPairEntryBytes, 0u);
  EXPECT_LE((combiningEnd - combiningStart) / cd::kPairEntryBytes, cd::kMaxPairEntries);
  EXPECT_LE((numericEnd - numericStart) / cd::kPairEntryBytes, cd::kMaxPairEntries);
}

// The binary searches need strictly ascending keys, compared as unsigned numbers,
// and keys in packed form.
TEST_F(CharDataObject, PairTablesAreSortedWithPackedKeys) {
  struct Table {
    const char *name;
    std::uint32_t offset;
    std::uint32_t entries;
  };
  const Table tables[] = {
      {"upper", at(cd::kUpperOffset), at(cd::kUpperCount)},
      {"lower", at(cd::kLowerOffset), at(cd::kLowerCount)},
      {"title", at(cd::kTitleOffset), at(cd::kTitleCount)},
      {"combining", at(cd::kCombiningStart),
       (at(cd::kCombiningEnd) - at(cd::kCombiningStart)) / cd::kPairEntryBytes},
      {"numeric", at(cd::kNumericStart),
       (at(cd::kNumericEnd) - at(cd::kNumericStart)) / cd::kPairEntryBytes},
  };
  for (const Table &t : tables) {
    std::uint32_t previous = 0;
    for (std::uint32_t i = 0; i < t.entries; ++i) {
      const std::uint32_t key = at<std::uint32_t>(cd::kDataArea + t.offset + i * cd::kPairEntryBytes);
      if (i > 0) {
        ASSERT_LT(previous, key) << t.name << " entry " << i;
      }
      ASSERT_TRUE(key <= 0xFFFF || (key & 0xFC00FC00u) == 0xD800DC00u) << t.name << " key " << hex(key);
      ASSERT_FALSE(key <= 0xFFFF && isSurrogate(key)) << t.name << " key " << hex(key);
      previous = key;
    }
  }
}

// The arrays at 0x28C (properties), 0x48C (upper case) and 0x68C (lower case) hold
// what ICU says of U+0000..U+00FF.
TEST_F(CharDataObject, LatinOneArraysAtTheirPositions) {
  for (std::uint32_t c = 0; c < 0x100; ++c) {
    EXPECT_EQ(at<std::uint16_t>(0x28C + c * 2) & 0x3F, categoryCode(u_charType(static_cast<UChar32>(c)))) << hex(c);
    EXPECT_EQ(at<std::uint16_t>(0x48C + c * 2), static_cast<std::uint32_t>(u_toupper(static_cast<UChar32>(c)))) << hex(c);
    EXPECT_EQ(at<std::uint16_t>(0x68C + c * 2), static_cast<std::uint32_t>(u_tolower(static_cast<UChar32>(c)))) << hex(c);
  }
}

// The decomposition area: supplementary pages reached through the high-surrogate
// roots, the low-surrogate pages empty (the fallback lookup of a supplementary
// character relies on it), a region split and a pool.
TEST_F(CharDataObject, DecompositionAreaShape) {
  const std::uint32_t area = cd::kDataArea + at(cd::kDecompositionOffset);
  const auto word = [&](std::uint32_t i) { return at<std::int16_t>(area + i * 2); };
  for (std::uint32_t page = 0xDC; page <= 0xDF; ++page) EXPECT_LT(word(cd::kDecompRoot + page), 0) << hex(page);
  EXPECT_GE(word(cd::kDecompRoot + 0xD8), 0) << "supplementary decompositions (U+1D15E...) need the root of 0xD8";
  EXPECT_GE(word(cd::kDecompRoot + 0x00), 0);
  EXPECT_GT(static_cast<std::uint16_t>(word(cd::kDecompRegionSplit)), 0u);
  EXPECT_GE(word(cd::kDecompPoolPosition), 0);
}

} // namespace
} // namespace lxutest
