// tests/nlscore/nlsObjectFileTest.cpp: objects read from NLSCORE_OBJECT_DIR. A
// faithful copy of an embedded object loads; a copy broken in one way is refused
// with a message naming the fault, never read out of bounds (ASan watches every
// read of the image, which is a block of exactly the file's size). Each case runs
// in a process of its own, since an object is loaded at most once per process.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "layout/charData.h"
#include "lxu.h"
#include "nlsFixture.h"

namespace nlstest {
namespace {

namespace cd = layout::chardata;
using Image = std::vector<unsigned char>;


Image embeddedImage(std::uint32_t index, std::string &fileName) {
  std::uint32_t bytes = 0;
  const char *name = nullptr;
  const unsigned char *image = nlsTestEmbeddedObject(index, &bytes, &name);
  if (image == nullptr) return {};
  fileName = name;
  return Image(image, image + bytes);
}

template <class T>
T get(const Image &image, std::uint32_t offset) {
  return cd::load<T>(image.data(), offset);
}
template <class T>
T get(const Image &image, cd::Field<T> field) {
  return cd::load(image.data(), field);
}
template <class T>
void put(Image &image, std::uint32_t offset, T value) {
  std::memcpy(image.data() + offset, &value, sizeof value);
}
template <class T>
void put(Image &image, cd::Field<T> field, std::type_identity_t<T> value) {
  put(image, field.at, value);
}
void resealChecksum(Image &image) {
  put(image, cd::kChecksum, cd::checksum(image.data(), static_cast<std::uint32_t>(image.size())));
}
std::uint32_t dataOffset(const Image &image, cd::Field<std::uint32_t> field) { return cd::kDataArea + get(image, field); }

// Word index i of the decomposition area, as a byte position in the image.
std::uint32_t decompWord(const Image &image, std::uint32_t i) { return dataOffset(image, cd::kDecompositionOffset) + 2 * i; }

// A node of the property trie: table at byte offset tableOffset of the trie.
std::uint32_t propertyNode(const Image &image, std::uint32_t tableOffset, std::uint32_t node) {
  return dataOffset(image, cd::kPropertyTrieOffset) + tableOffset + node * cd::kNodeBytes;
}

// The first root page 0xD8..0xDB of the property trie that leads to a node table.
std::uint32_t supplementaryRoot(const Image &image) {
  for (std::uint32_t r = 0xD8; r <= 0xDB; ++r)
    if (image[propertyNode(image, 0, r) + cd::kNodeLeafFlag] == 0) return r;
  return 0;
}

struct Case {
  const char *name;
  std::uint16_t charsetId;
  std::function<void(Image &)> corrupt; // applied to the copy; empty: a faithful copy
  const char *message;                  // expected in nlsLastError; null: the load succeeds
  bool reseal = true;                   // recompute the checksum after corrupting
};

const Case kCases[] = {
    // A faithful copy loads, for both kinds of character set.
    {"FaithfulCharacterData", NLS_CHARSET_UTF16, nullptr, nullptr},
    {"FaithfulByteCharset", kAsciiCharset, nullptr, nullptr},

    // Identification and size.
    {"Empty", NLS_CHARSET_UTF16, [](Image &i) { i.clear(); }, "truncated", false},
    {"ShorterThanHeader", NLS_CHARSET_UTF16, [](Image &i) { i.resize(100); }, "truncated", false},
    {"Truncated", NLS_CHARSET_UTF16, [](Image &i) { i.resize(i.size() / 2); }, "truncated", false},
    {"TrailingBytes", NLS_CHARSET_UTF16, [](Image &i) { i.resize(i.size() + 8, 0); }, "size mismatch", false},
    {"BadMagic", NLS_CHARSET_UTF16, [](Image &i) { i[cd::kMagic.at] = 'X'; }, "bad magic"},
    {"FutureFormat", NLS_CHARSET_UTF16, [](Image &i) { put(i, cd::kFormatVersion, 2); }, "format version"},
    {"WrongKind", NLS_CHARSET_UTF16, [](Image &i) { put(i, cd::kObjectKind, NLS_KIND_MAPPING); }, "object kind 4"},
    {"WrongId", NLS_CHARSET_UTF16, [](Image &i) { put(i, cd::kCharsetId, 2002); }, "character-set id 2002"},
    {"BadChecksum", NLS_CHARSET_UTF16, [](Image &i) { i[i.size() - 1] ^= 0x40; }, "bad checksum", false},
    {"DataAreaSize", NLS_CHARSET_UTF16, [](Image &i) { put(i, cd::kDataAreaBytes, 16); }, "data area of 16 bytes"},

    // Header offsets and counts.
    {"PropertyTrieOffset", NLS_CHARSET_UTF16,
     [](Image &i) { put(i, cd::kPropertyTrieOffset, get(i, cd::kDataAreaBytes)); },
     "property trie: offset"},
    {"CaseTrieTooSmall", NLS_CHARSET_UTF16, [](Image &i) { put(i, cd::kCaseTrieBytes, 100); },
     "case trie: 100 bytes"},
    {"UpperCountBeyondTheSearch", NLS_CHARSET_UTF16, [](Image &i) { put(i, cd::kUpperCount, 0xFFFF); },
     "upper-case pair table: 65535 entries"},
    {"UpperCountPastTheData", NLS_CHARSET_UTF16, [](Image &i) { put(i, cd::kUpperCount, 30000); },
     "upper-case pair table: offset"},
    {"TitleOffset", NLS_CHARSET_UTF16, [](Image &i) { put(i, cd::kTitleOffset, 0xFFFFFFF0u); },
     "title-case pair table: offset"},
    {"CombiningEndBeforeStart", NLS_CHARSET_UTF16,
     [](Image &i) { put(i, cd::kCombiningEnd, get(i, cd::kCombiningStart) - 8); },
     "combining-class pair table: end"},
    {"NumericPartialEntry", NLS_CHARSET_UTF16,
     [](Image &i) { put(i, cd::kNumericEnd, get(i, cd::kNumericEnd) - 4); },
     "not a whole number of entries"},
    {"CombiningMoreThanTheSearchReaches", NLS_CHARSET_UTF16,
     [](Image &i) { put(i, cd::kCombiningEnd, get(i, cd::kCombiningStart) + 8 * 32769); },
     "more than 32768"},
    {"DecompositionWords", NLS_CHARSET_UTF16,
     [](Image &i) { put(i, cd::kDecompositionWords, get(i, cd::kDataAreaBytes)); },
     "decomposition area: offset"},

    // Pair-table order, which the binary search relies on.
    {"LowerTableOutOfOrder", NLS_CHARSET_UTF16,
     [](Image &i) {
       const std::uint32_t at = dataOffset(i, cd::kLowerOffset);
       std::swap_ranges(i.begin() + at, i.begin() + at + 8, i.begin() + at + 8);
     },
     "lower-case pair table: key"},

    // Trie nodes.
    {"BmpLeafOutOfRange", NLS_CHARSET_UTF16,
     [](Image &i) { put<std::uint32_t>(i, propertyNode(i, 0, 0x01), get(i, cd::kPropertyTrieBytes)); },
     "property trie: root node 0x01: leaf offset"},
    {"BmpLeafStraddlesTheEnd", NLS_CHARSET_UTF16,
     [](Image &i) { put<std::uint32_t>(i, propertyNode(i, 0, 0x4E), get(i, cd::kPropertyTrieBytes) - 510); },
     "root node 0x4E: leaf offset"},
    {"SupplementaryTableOffsetZero", NLS_CHARSET_UTF16,
     [](Image &i) { put<std::uint32_t>(i, propertyNode(i, 0, supplementaryRoot(i)), 0); },
     "node table offset 0x0 out of range"},
    {"SecondLevelNodeOutOfRange", NLS_CHARSET_UTF16,
     [](Image &i) {
       const std::uint32_t table = get<std::uint32_t>(i, propertyNode(i, 0, supplementaryRoot(i)));
       const std::uint32_t node = propertyNode(i, table, 0x00);
       put<std::uint32_t>(i, node, 0x7FFFFFF0u);
     },
     "out of range"},

    // Decomposition area.
    {"DecompositionRootOutOfRange", NLS_CHARSET_UTF16,
     [](Image &i) { put<std::int16_t>(i, decompWord(i, cd::kDecompRoot + 0x00), 32000); },
     "root entry of page 0x00"},
    {"PoolPositionNegative", NLS_CHARSET_UTF16,
     [](Image &i) { put<std::int16_t>(i, decompWord(i, cd::kDecompPoolPosition), -2); }, "pool position -2"},
    {"SequenceTooLong", NLS_CHARSET_UTF16,
     [](Image &i) {
       // U+00C0's entry names its sequence; make that sequence claim 21 units.
       const auto page = get<std::int16_t>(i, decompWord(i, cd::kDecompRoot + 0x00));
       const auto e = get<std::int16_t>(i, decompWord(i, cd::kDecompBlocks + page + 0xC0));
       const auto pool = get<std::int16_t>(i, decompWord(i, cd::kDecompPoolPosition));
       put<std::uint16_t>(i, decompWord(i, cd::kDecompBlocks + pool + e), 21);
     },
     "sequence of 21 units"},
    {"EntryPastThePool", NLS_CHARSET_UTF16,
     [](Image &i) {
       const auto page = get<std::int16_t>(i, decompWord(i, cd::kDecompRoot + 0x00));
       put<std::int16_t>(i, decompWord(i, cd::kDecompBlocks + page + 0xC0), 32767);
     },
     "decomposition of key 0xC0"},
    {"CompositionTrieDistance", NLS_CHARSET_UTF16,
     [](Image &i) { put<std::uint16_t>(i, decompWord(i, cd::kDecompTrieDistance), 0xFFFF); },
     "composition trie: distance"},
    {"CompositionTrieStatesPastTheEnd", NLS_CHARSET_UTF16,
     [](Image &i) {
       // A root cell leading to the last inner state, whose cells lie past the area.
       const std::uint32_t trie = decompWord(i, get<std::uint16_t>(i, decompWord(i, cd::kDecompTrieDistance)));
       put<std::uint16_t>(i, trie, 0xFFFF);     // N
       put<std::uint16_t>(i, trie + 2, 0xFFF0); // cell 0: value, a state
       put<std::uint16_t>(i, trie + 4, 0);      // cell 0: check, state 0
     },
     "composition trie: state 65520"},

    // Case arrays: below U+0080 only A-Z and a-z change case.
    {"DigitWithALowerCase", NLS_CHARSET_UTF16,
     [](Image &i) { put<std::uint16_t>(i, cd::kLowerLatin1.offsetOf('1'), 'x'); }, "case arrays: U+0031"},
    {"LetterWithAWideUpperCase", NLS_CHARSET_UTF16,
     [](Image &i) { put<std::uint16_t>(i, cd::kUpperLatin1.offsetOf('i'), 0x130); }, "case arrays: U+0069"},

    // Byte-oriented character set.
    {"ByteTableLeafOutOfRange", kAsciiCharset,
     [](Image &i) { put<std::uint32_t>(i, dataOffset(i, cd::kFromUnicodeOffset) + 0x20 * cd::kNodeBytes, 0x10000); },
     "UTF-16 -> byte table: node 0x20"},
    {"LeadByteLongerThanMaximum", kAsciiCharset, [](Image &i) { put<std::uint16_t>(i, cd::kLeadByteTable.offsetOf(0x81), 1); },
     "lead byte 0x81"},
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

class ObjectFile : public ObjectDirectoryTest<Case> {
protected:
  void writeFile(const std::string &name, const Image &image) {
    std::ofstream out(directory_ + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
    ASSERT_TRUE(out.good());
  }
  // Copies of every embedded object, so the case's object is the only one broken.
  void writeAllObjects() {
    for (std::uint32_t index = 1;; ++index) {
      std::string name;
      const Image image = embeddedImage(index, name);
      if (image.empty()) break;
      writeFile(name, image);
    }
  }
};

TEST_P(ObjectFile, LoadsOnlyWhenWellFormed) {
  const Case &c = GetParam();
  writeAllObjects();
  const std::uint32_t index = charsetIndex(c.charsetId);
  std::string name;
  Image image = embeddedImage(index, name);
  ASSERT_FALSE(image.empty());
  const Image original = image;
  if (c.corrupt) {
    c.corrupt(image);
    if (c.reseal && image.size() >= cd::kDataArea) resealChecksum(image);
    ASSERT_NE(image, original) << "the corruption changed nothing";
  }
  writeFile(name, image);

  Environment env;
  ASSERT_TRUE(env.initialised());
  const int32_t loaded = nlsLoadObject(index, NLS_KIND_CHARSET, env.get());
  if (c.message == nullptr) {
    ASSERT_NE(loaded, 0) << nlsLastError();
    const unsigned char *object = env.object(index);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object, nlsTestEmbeddedObject(index, nullptr, nullptr)) << "read from the file, not the embedded image";
    EXPECT_EQ(std::memcmp(object, original.data(), original.size()), 0);
    // Read once: with the file gone, other environments still get the object.
    std::filesystem::remove(directory_ + "/" + name);
    Environment other;
    EXPECT_NE(nlsLoadObject(index, NLS_KIND_CHARSET, other.get()), 0);
    EXPECT_EQ(other.object(index), object);
    return;
  }
  EXPECT_EQ(loaded, 0);
  const std::string why = nlsLastError();
  EXPECT_NE(why.find(c.message), std::string::npos) << why;
  EXPECT_NE(why.find(name), std::string::npos) << "the message names the file: " << why;
  EXPECT_EQ(env.object(index), nullptr);
  // The refusal is remembered, and no context is built on the object.
  EXPECT_EQ(nlsLoadObject(index, NLS_KIND_CHARSET, env.get()), 0);
  EXPECT_EQ(nlsLastError(), why);
  EXPECT_EQ(lxuGetCtx(nullptr, nullptr, c.charsetId == kAsciiCharset ? "AMERICAN" : "UNIVERSAL"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(ObjectFileMissing, AbsentFileIsRefusedWithoutFallingBack) {
  if (!claimFreshProcess()) GTEST_SKIP() << "needs a process of its own (ctest runs each test alone)";
  char pattern[] = "/tmp/nlscore-objects-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  ASSERT_EQ(setenv(NLS_OBJECT_DIR_VARIABLE, pattern, 1), 0);
  Environment env;
  EXPECT_EQ(nlsLoadObject(charsetIndex(NLS_CHARSET_UTF16), NLS_KIND_CHARSET, env.get()), 0);
  EXPECT_NE(std::string(nlsLastError()).find("cannot be opened"), std::string::npos) << nlsLastError();
  HandleBlock block;
  EXPECT_EQ(nlsLangFromName("AMERICAN", 0, &block.handle, 0, env.get()), nullptr)
      << "the language's character set cannot be loaded either";
  EXPECT_NE(std::string(nlsLastError()).find("charset-3.nlo"), std::string::npos) << nlsLastError();
  unsetenv(NLS_OBJECT_DIR_VARIABLE);
  std::filesystem::remove_all(pattern);
}

} // namespace
} // namespace nlstest
