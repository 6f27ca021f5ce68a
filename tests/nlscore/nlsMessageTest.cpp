// tests/nlscore/nlsMessageTest.cpp: the NLS core's message files: which names are
// refused before any file is looked for, where files are found (openArg1, then
// NLSCORE_MESSAGE_DIR, then the embedded files), which files are refused (none of
// them blocks or is read outside its bytes), what an open writes into the handle,
// the block numbers of both files and the blocks read under them, the index search,
// the test controls of opening and reading, and the embedded files.
#include <sys/stat.h>
#include <sys/types.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "nlsMsgFixture.h"

namespace nlsmsgtest {
namespace {

// ---- The files of the tests ---------------------------------------------------------

// The base language's file: short texts packed many to a block (0 .. 59, with
// secondary texts for 0 .. 19), long texts one to a block (1000 .. 1099, with long
// secondary texts for 1000 .. 1039), messages only this file has (5000, 5001) and
// the highest number. 140 ranges take two index blocks.
msgc::Source usSource() {
  std::vector<msgc::Message> messages;
  for (std::uint32_t n = 0; n < 60; ++n) {
    const std::u16string text = u"short text " + std::u16string(1, static_cast<char16_t>(u'A' + n % 26));
    if (n < 20)
      messages.push_back(messageWithSecond(n, static_cast<std::uint16_t>(n + 1), text, 7, u"Cause: us.\nAction: none."));
    else
      messages.push_back(message(n, static_cast<std::uint16_t>(n + 1), text));
  }
  for (std::uint32_t n = 1000; n < 1100; ++n) {
    const std::u16string text(300, static_cast<char16_t>(u'a' + n % 26));
    if (n < 1040)
      messages.push_back(messageWithSecond(n, 2, text, 3, std::u16string(300, u'z')));
    else
      messages.push_back(message(n, 2, text));
  }
  messages.push_back(messageWithSecond(5000, 9, u"only in us", 1, u"cause of 5000"));
  messages.push_back(message(5001, 9, u"also only in us"));
  messages.push_back(message(65535, 0xFFFF, u"the last number"));
  return makeSource("tst", "app", "us", "US7ASCII", std::move(messages));
}

// A language's own file in ISO-8859-1, without the base language's 5000 .. 5001.
msgc::Source deSource() {
  std::vector<msgc::Message> messages;
  for (std::uint32_t n = 0; n < 40; ++n) {
    const std::u16string text = u"Gr\u00FC\u00DFe " + std::u16string(1, static_cast<char16_t>(u'a' + n % 26));
    if (n % 3 == 0)
      messages.push_back(messageWithSecond(n, static_cast<std::uint16_t>(100 + n), text, 5, u"Ursache: \u00E4"));
    else
      messages.push_back(message(n, static_cast<std::uint16_t>(100 + n), text));
  }
  for (std::uint32_t n = 1000; n < 1010; ++n) messages.push_back(message(n, 4, std::u16string(400, u'\u00E9')));
  return makeSource("tst", "app", "de", "ISO-8859-1", std::move(messages));
}

// A language's file in UTF-16, whose texts stay most significant byte first.
msgc::Source zhSource() {
  return makeSource("tst", "app", "zh-hans", "UTF-16",
                    {messageWithSecond(1, 1, u"\u6D88\u606F A", 2, u"\u539F\u56E0"), message(2, 1, u"\u4E2D\u6587"),
                     message(300, 3, std::u16string(240, u'\u4E00'))});
}

// The file block of each number's text (or secondary) block in the image, -1 for a
// number no block holds, read from the blocks' own indexes (not from the range index).
std::vector<std::int32_t> blockMap(const Image &image, bool secondary) {
  std::vector<std::int32_t> map(0x10000, -1);
  const std::uint32_t first = 1 + lm::indexBlocksOf(image.data()) + (secondary ? lm::textBlocksOf(image.data()) : 0);
  const std::uint32_t count = secondary ? lm::secondBlocksOf(image.data()) : lm::textBlocksOf(image.data());
  for (std::uint32_t k = first; k < first + count; ++k) {
    const unsigned char *block = image.data() + k * lm::kBlockBytes;
    const std::uint32_t entries = lm::loadLe16(block, 0);
    const std::uint32_t low = lm::loadLe16(block, 2);
    const std::uint32_t high = lm::loadLe16(block, 2 + (entries - 1) * lm::kEntryBytes);
    for (std::uint32_t n = low; n <= high; ++n) map[n] = static_cast<std::int32_t>(k);
  }
  return map;
}

// Opens the file of code of product "tst", facility "app" from directory.
std::int32_t openTst(Handle &handle, const char *directory, const char *code) {
  return nlsMsgOpen(handle.get(), directory, "tst", "app", code, nullptr);
}

// ---- Names ------------------------------------------------------------------------------

// Names that would build another path, or are not names of the format, open nothing
// even where a directory holds a file that such a path would reach.
TEST(NlsMsgOpen, RefusesNamesThatAreNotFileNames) {
  TempDir dir;
  const Image us = dir.writeSource(usSource());
  std::filesystem::create_directory(dir.file("sub"));
  dir.write("sub/tst-app-us.nlm", us);
  const std::string name31(31, 'p');
  const std::string name32(32, 'p');
  const std::string code99(99, 'c');
  const std::string code100(100, 'c');
  struct Case {
    const char *what;
    const char *product;
    const char *facility;
    const char *code;
  };
  const Case cases[] = {
      {"null product", nullptr, "app", "us"},
      {"null facility", "tst", nullptr, "us"},
      {"null code", "tst", "app", nullptr},
      {"empty product", "", "app", "us"},
      {"empty facility", "tst", "", "us"},
      {"empty code", "tst", "app", ""},
      {"parent directory", "../x", "app", "us"},
      {"directory in the product", "sub/tst", "app", "us"},
      {"directory in the code", "tst", "app", "us/../us"},
      {"slash in the facility", "tst", "a/b", "us"},
      {"dot in the product", "tst.", "app", "us"},
      {"dash in the product", "t-st", "app", "us"},
      {"dash in the facility", "tst", "a-pp", "us"},
      {"space", "tst", "app", "u s"},
      {"non-ASCII byte", "t\xC3\xA9st", "app", "us"},
      {"byte 0x80", "tst", "app", "\x80"},
      {"product of 32 bytes", name32.c_str(), "app", "us"},
      {"facility of 32 bytes", "tst", name32.c_str(), "us"},
      {"code of 100 bytes", "tst", "app", code100.c_str()},
  };
  for (const Case &c : cases) {
    Handle handle;
    const auto before = handle.bytes();
    EXPECT_EQ(nlsMsgOpen(handle.get(), dir.path(), c.product, c.facility, c.code, nullptr), 0) << c.what;
    EXPECT_EQ(handle.bytes(), before) << c.what;
    EXPECT_NE(std::strstr(nlsLastError(), "not a valid name"), nullptr) << c.what << ": " << nlsLastError();
  }

  // The longest names are names.
  TempDir longNames;
  longNames.writeSource(makeSource(name31, name31, code99, "US7ASCII", {message(1, 1, u"x")}));
  Handle handle;
  EXPECT_EQ(nlsMsgOpen(handle.get(), longNames.path(), name31.c_str(), name31.c_str(), code99.c_str(), nullptr), 1)
      << nlsLastError();
  // A null handle opens nothing.
  EXPECT_EQ(nlsMsgOpen(nullptr, dir.path(), "tst", "app", "us", nullptr), 0);
}

// ---- Where files are found ------------------------------------------------------------------

// openArg1 over the setting over the embedded files; a named directory stands
// alone (a file missing there is missing even when the other place has it). The
// two directories hold files of the same name in different sets, so the set tells
// which file opened.
TEST(NlsMsgOpen, FindsFilesInOpenArg1ThenTheSettingThenTheEmbeddedFiles) {
  TempDir first;
  TempDir second;
  msgc::Source latin = usSource();
  latin.charset = "ISO-8859-1";
  first.writeSource(latin);
  second.writeSource(usSource());
  second.writeSource(deSource());
  const bool embeddedTst = false; // no embedded file has product "tst"

  struct Case {
    const char *what;
    const char *openArg1;
    const char *setting; // null: unset
    const char *code;
    std::int32_t result;
    std::uint16_t charsetId;
  };
  const Case cases[] = {
      {"openArg1 over the setting", first.path(), second.path(), "us", 1, kLatin1Id},
      {"openArg1 alone", first.path(), nullptr, "us", 1, kLatin1Id},
      {"empty openArg1: the setting", "", second.path(), "us", 1, kAsciiId},
      {"null openArg1: the setting", nullptr, second.path(), "us", 1, kAsciiId},
      {"openArg1 stands alone", first.path(), second.path(), "de", 0, 0},
      {"the setting stands alone", nullptr, second.path(), "fr", 0, 0},
      {"no directory: the embedded files", nullptr, nullptr, "us", embeddedTst, 0},
      {"empty setting: the embedded files", nullptr, "", "us", embeddedTst, 0},
      {"a directory that does not exist", "/nonexistent-nlscore-dir", second.path(), "us", 0, 0},
  };
  for (const Case &c : cases) {
    const MessageDirSetting setting(c.setting);
    Handle handle;
    EXPECT_EQ(openTst(handle, c.openArg1, c.code), c.result) << c.what;
    EXPECT_EQ(handle->textCharsetId, c.charsetId) << c.what;
  }

  // An embedded file opens from no directory only: either directory replaces the
  // embedded files.
  std::uint32_t bytes = 0;
  const unsigned char *image = nlsTestEmbeddedMessageFile(0, &bytes, nullptr);
  if (image == nullptr) return;
  const auto openEmbedded = [&](const char *openArg1) {
    Handle handle;
    return nlsMsgOpen(handle.get(), openArg1, lm::productOf(image), lm::facilityOf(image), lm::languageCodeOf(image),
                      nullptr);
  };
  {
    const MessageDirSetting setting(nullptr);
    EXPECT_EQ(openEmbedded(nullptr), 1);
    EXPECT_EQ(openEmbedded(""), 1);
    EXPECT_EQ(openEmbedded(first.path()), 0);
  }
  {
    const MessageDirSetting setting(second.path());
    EXPECT_EQ(openEmbedded(nullptr), 0);
    EXPECT_EQ(openEmbedded(""), 0);
  }
}

// The embedded files open from no directory, each as its own name says, and not
// from a directory that lacks them.
TEST(NlsMsgOpen, OpensEveryEmbeddedFile) {
  const MessageDirSetting setting(nullptr);
  TempDir empty;
  std::uint32_t bytes = 0;
  const char *fileName = nullptr;
  if (nlsTestEmbeddedMessageFile(0, &bytes, &fileName) == nullptr) GTEST_SKIP() << "no embedded message files";
  for (std::uint32_t i = 0; const unsigned char *image = nlsTestEmbeddedMessageFile(i, &bytes, &fileName); ++i) {
    SCOPED_TRACE(fileName);
    EXPECT_EQ(nlsMsgCheckFile(image, bytes, nullptr, 0), 1);
    const std::string product = lm::productOf(image);
    const std::string facility = lm::facilityOf(image);
    const std::string code = lm::languageCodeOf(image);
    EXPECT_EQ(std::string(fileName), product + "-" + facility + "-" + code + ".nlm");
    Handle handle;
    ASSERT_EQ(nlsMsgOpen(handle.get(), nullptr, product.c_str(), facility.c_str(), code.c_str(), nullptr), 1)
        << nlsLastError();
    EXPECT_EQ(handle->textCharsetId, lm::charsetIdOf(image));
    EXPECT_EQ(handle->textBlockCount, lm::textBlocksOf(image));
    EXPECT_EQ(handle->secondBlockCount, lm::secondBlocksOf(image));
    // Every block read equals the file's.
    for (std::uint32_t r = 0; r < handle->textBlockCount + handle->secondBlockCount; ++r) {
      unsigned char block[NLS_MSG_BLOCK_BYTES];
      ASSERT_EQ(nlsMsgReadBlock(handle.get(), static_cast<std::uint16_t>(handle->textBlockBase + 2 + r), block), 1);
      const unsigned char *own = image + (1 + lm::indexBlocksOf(image) + r) * lm::kBlockBytes;
      EXPECT_EQ(word(block, 0), lm::loadLe16(own, 0));
      EXPECT_EQ(std::memcmp(block + 2 + 6 * (word(block, 0) + 1), own + 2 + 6 * (lm::loadLe16(own, 0) + 1),
                            NLS_MSG_BLOCK_BYTES - 2 - 6 * (word(block, 0) + 1)),
                0);
    }
    Handle elsewhere;
    EXPECT_EQ(nlsMsgOpen(elsewhere.get(), empty.path(), product.c_str(), facility.c_str(), code.c_str(), nullptr), 0);
  }
  // Opening the embedded files again and again takes no place in the table.
  const char *first = nullptr;
  const unsigned char *image = nlsTestEmbeddedMessageFile(0, &bytes, &first);
  for (int i = 0; i < 3000; ++i) {
    Handle handle;
    ASSERT_EQ(nlsMsgOpen(handle.get(), nullptr, lm::productOf(image), lm::facilityOf(image),
                         lm::languageCodeOf(image), nullptr),
              1);
  }
}

// ---- Refused files ------------------------------------------------------------------------

// A file that fails the check, names another file or a set the core lacks, or is
// no regular file, is as no file: the open gives 0, changes nothing, and never waits.
TEST(NlsMsgOpen, RefusesFilesThatAreNotTheRequestedWellFormedFile) {
  const Image us = build(usSource());
  ASSERT_FALSE(us.empty());
  const auto reseal = [](Image &image) {
    const std::uint32_t sum = lm::checksum(image.data(), static_cast<std::uint32_t>(image.size()));
    for (std::uint32_t i = 0; i < 4; ++i) image[lm::kChecksum.at + i] = static_cast<unsigned char>(sum >> (8 * i));
  };
  struct Case {
    const char *what;
    std::function<void(const TempDir &, const std::string &)> place;
    const char *reason; // in nlsLastError
  };
  const Case cases[] = {
      {"a wrong checksum",
       [&](const TempDir &d, const std::string &name) {
         Image bad = us;
         bad[lm::kChecksum.at] ^= 1;
         d.write(name, bad);
       },
       "checksum"},
      {"a changed text byte",
       [&](const TempDir &d, const std::string &name) {
         Image bad = us;
         const std::uint32_t block = (1 + lm::indexBlocksOf(us.data())) * lm::kBlockBytes;
         bad[block + lm::loadLe16(us.data(), block + 6)] ^= 0x20; // the first text's first byte
         d.write(name, bad);
       },
       "checksum"},
      {"a truncated file",
       [&](const TempDir &d, const std::string &name) { d.write(name, Image(us.begin(), us.end() - 512)); }, "bytes"},
      {"a file cut inside a block",
       [&](const TempDir &d, const std::string &name) { d.write(name, Image(us.begin(), us.end() - 1)); }, "bytes"},
      {"an empty file", [&](const TempDir &d, const std::string &name) { d.write(name, Image{}); }, "bytes"},
      {"another product's file",
       [&](const TempDir &d, const std::string &name) {
         msgc::Source other = usSource();
         other.product = "oth";
         d.write(name, build(other));
       },
       "names oth-app-us"},
      {"another language's file",
       [&](const TempDir &d, const std::string &name) { d.write(name, build(deSource())); }, "names tst-app-de"},
      {"a set the core does not have",
       [&](const TempDir &d, const std::string &name) {
         Image bad = us;
         bad[lm::kCharsetId.at] = 0x0F;
         bad[lm::kCharsetId.at + 1] = 0x27; // 9999
         reseal(bad);
         d.write(name, bad);
       },
       "no character set 9999"},
      {"a FIFO",
       [&](const TempDir &d, const std::string &name) { ASSERT_EQ(mkfifo(d.file(name).c_str(), 0600), 0); },
       "a FIFO"},
      {"a directory",
       [&](const TempDir &d, const std::string &name) { std::filesystem::create_directory(d.file(name)); },
       "a directory"},
      {"no file", [&](const TempDir &, const std::string &) {}, "cannot be opened"},
  };
  for (const Case &c : cases) {
    TempDir dir;
    c.place(dir, "tst-app-us.nlm");
    Handle handle;
    const auto before = handle.bytes();
    EXPECT_EQ(openTst(handle, dir.path(), "us"), 0) << c.what;
    EXPECT_EQ(handle.bytes(), before) << c.what;
    EXPECT_NE(std::strstr(nlsLastError(), c.reason), nullptr) << c.what << ": " << nlsLastError();
  }
  // The faithful file opens.
  TempDir dir;
  dir.write("tst-app-us.nlm", us);
  Handle handle;
  EXPECT_EQ(openTst(handle, dir.path(), "us"), 1) << nlsLastError();
}

// Every truncation of a file is refused, and so is every one-byte change of its
// header and range index that the checksum does not catch once resealed, unless
// the result is well-formed still; what opens reads only inside the file (ASan
// watches the copy, which is exactly the file's size).
TEST(NlsMsgOpen, EveryTruncationAndEveryResealedHeaderChangeIsRefusedOrWellFormed) {
  const Image zh = build(zhSource());
  ASSERT_FALSE(zh.empty());
  TempDir dir;
  for (std::size_t size = 0; size < zh.size(); size += 37) {
    dir.write("tst-app-zh-hans.nlm", Image(zh.begin(), zh.begin() + static_cast<std::ptrdiff_t>(size)));
    Handle handle;
    EXPECT_EQ(openTst(handle, dir.path(), "zh-hans"), 0) << size;
  }
  const std::uint32_t indexEnd = (1 + lm::indexBlocksOf(zh.data())) * lm::kBlockBytes;
  for (std::uint32_t at = 0; at < indexEnd; ++at) {
    if (at >= lm::kChecksum.at && at < lm::kChecksum.end()) continue;
    Image bad = zh;
    bad[at] ^= 0x01;
    const std::uint32_t sum = lm::checksum(bad.data(), static_cast<std::uint32_t>(bad.size()));
    for (std::uint32_t i = 0; i < 4; ++i) bad[lm::kChecksum.at + i] = static_cast<unsigned char>(sum >> (8 * i));
    dir.write("tst-app-zh-hans.nlm", bad);
    Handle handle;
    const bool wellFormed = nlsMsgCheckFile(bad.data(), static_cast<std::uint32_t>(bad.size()), nullptr, 0) == 1;
    const std::int32_t opened = openTst(handle, dir.path(), "zh-hans");
    // A well-formed file still opens only when it names this file in a set the core has.
    if (!wellFormed) {
      EXPECT_EQ(opened, 0) << "byte " << at;
    }
    if (opened == 1) {
      for (std::int32_t n = 0; n < 400; ++n) {
        const std::int32_t b = nlsMsgTextBlock(handle.get(), n);
        unsigned char block[NLS_MSG_BLOCK_BYTES];
        if (b >= 0) {
          EXPECT_EQ(nlsMsgReadBlock(handle.get(), static_cast<std::uint16_t>(b), block), 1);
        }
      }
    }
  }
}

// ---- What an open writes ---------------------------------------------------------------------

// The first file is the primary one, the second the fallback one, whose block
// numbers carry 0x8000; a third opens nothing.
TEST(NlsMsgOpen, FillsThePrimaryThenTheFallbackFields) {
  TempDir dir;
  const Image de = dir.writeSource(deSource());
  const Image us = dir.writeSource(usSource());
  dir.writeSource(zhSource());
  ASSERT_EQ(lm::indexBlocksOf(us.data()), 2u); // the base language's file has two index blocks
  Handle handle;
  ASSERT_EQ(openTst(handle, dir.path(), "de"), 1) << nlsLastError();
  const std::uint32_t deIndex = lm::indexBlocksOf(de.data());
  const std::uint32_t deText = lm::textBlocksOf(de.data());
  EXPECT_NE(handle->primaryFile, 0u);
  EXPECT_EQ(handle->textCharsetId, kLatin1Id);
  EXPECT_EQ(handle->textBlockBase, deIndex - 1);
  EXPECT_EQ(handle->textBlockCount, deText);
  EXPECT_EQ(handle->secondBlockBase, deIndex - 1 + deText);
  EXPECT_EQ(handle->secondBlockCount, lm::secondBlocksOf(de.data()));
  EXPECT_EQ(handle->fallbackFile, -1);
  EXPECT_EQ(handle->reserved48, 0u);

  ASSERT_EQ(openTst(handle, dir.path(), "us"), 1) << nlsLastError();
  EXPECT_EQ(handle->textCharsetId, kLatin1Id); // the primary fields stay
  EXPECT_EQ(handle->textBlockCount, deText);
  EXPECT_GE(handle->fallbackFile, 0);
  EXPECT_EQ(handle->reserved48, static_cast<std::uint32_t>(handle->fallbackFile) + 1);
  EXPECT_NE(handle->reserved48, handle->primaryFile);
  EXPECT_EQ(handle->fallbackCharsetId, kAsciiId);
  EXPECT_EQ(handle->fallbackTextBase, NLS_MSG_FALLBACK_BLOCKS + 2 - 1);
  EXPECT_EQ(handle->fallbackSecondBase, NLS_MSG_FALLBACK_BLOCKS + 2 - 1 + lm::textBlocksOf(us.data()));

  const auto before = handle.bytes();
  EXPECT_EQ(openTst(handle, dir.path(), "zh-hans"), 0);
  EXPECT_EQ(handle.bytes(), before);
}

// ---- Block numbers and blocks ---------------------------------------------------------------

// Every number 0 .. 65535 of both kinds in both files: the block number is the
// block whose own index spans the number (fallback numbers carrying 0x8000), -1
// where none does; numbers outside 0 .. 65535 are never found (65556 is not 20).
// Every message of the sources is found in the block read, with its attribute and
// its text as the file's set writes it (UTF-16 most significant byte first).
TEST(NlsMsgBlocks, EveryNumberMapsToTheBlockThatHoldsIt) {
  TempDir dir;
  const msgc::Source sources[] = {zhSource(), usSource()};
  const Image zh = dir.writeSource(sources[0]);
  const Image us = dir.writeSource(sources[1]);
  Handle handle;
  ASSERT_EQ(openTst(handle, dir.path(), "zh-hans"), 1) << nlsLastError();
  ASSERT_EQ(openTst(handle, dir.path(), "us"), 1) << nlsLastError();
  const Image *images[] = {&zh, &us};
  const std::uint16_t sets[] = {kUtf16Id, kAsciiId};
  for (std::uint8_t fallback = 0; fallback < 2; ++fallback) {
    handle->useFallback = fallback;
    const std::int32_t carry = fallback ? static_cast<std::int32_t>(NLS_MSG_FALLBACK_BLOCKS) : 0;
    for (const bool secondary : {false, true}) {
      SCOPED_TRACE(testing::Message() << "fallback " << int(fallback) << " secondary " << secondary);
      const auto blockOf = secondary ? nlsMsgSecondBlock : nlsMsgTextBlock;
      const std::vector<std::int32_t> map = blockMap(*images[fallback], secondary);
      for (std::int32_t n = 0; n <= 0xFFFF; ++n) {
        const std::int32_t expected = map[n] < 0 ? -1 : map[n] + carry;
        ASSERT_EQ(blockOf(handle.get(), n), expected) << n;
      }
      for (const std::int32_t n : {-1, -5, 65536, 65556, INT_MIN, INT_MAX}) EXPECT_EQ(blockOf(handle.get(), n), -1) << n;
      // The blocks of the bases: base + 2 + relative, relative 0 .. count - 1.
      const std::uint32_t base = secondary ? (fallback ? handle->fallbackSecondBase : handle->secondBlockBase)
                                           : (fallback ? handle->fallbackTextBase : handle->textBlockBase);
      const std::uint32_t count = secondary ? lm::secondBlocksOf(images[fallback]->data())
                                            : lm::textBlocksOf(images[fallback]->data());
      for (std::int32_t n = 0; n <= 0xFFFF; ++n)
        if (map[n] >= 0) {
          const auto relative = static_cast<std::uint32_t>(map[n] + carry) - base - 2;
          ASSERT_LT(relative, count) << n;
        }

      for (const msgc::Message &m : sources[fallback].messages) {
        if (secondary && !m.hasSecond) continue;
        const std::int32_t b = blockOf(handle.get(), static_cast<std::int32_t>(m.number));
        ASSERT_GE(b, 0) << m.number;
        unsigned char block[NLS_MSG_BLOCK_BYTES];
        ASSERT_EQ(nlsMsgReadBlock(handle.get(), static_cast<std::uint16_t>(b), block), 1);
        const std::int32_t i = (secondary ? nlsMsgFindSecond : nlsMsgFindText)(block, static_cast<std::int32_t>(m.number));
        ASSERT_GE(i, 0) << m.number;
        EXPECT_EQ(word(block, 2 + 6 * i + 2), secondary ? m.secondAttribute : m.attribute) << m.number;
        EXPECT_EQ(textOf(block, static_cast<std::uint32_t>(i)), encoded(secondary ? m.second : m.text, sets[fallback]))
            << m.number;
      }
    }
  }
  // The fallback file's messages are not in the primary file's blocks.
  handle->useFallback = 0;
  EXPECT_EQ(nlsMsgTextBlock(handle.get(), 5000), -1);
  handle->useFallback = 1;
  EXPECT_GE(nlsMsgTextBlock(handle.get(), 5000), static_cast<std::int32_t>(NLS_MSG_FALLBACK_BLOCKS));

  // Without a fallback file, useFallback finds nothing; without files, nothing at all.
  Handle primaryOnly;
  ASSERT_EQ(openTst(primaryOnly, dir.path(), "us"), 1);
  primaryOnly->useFallback = 1;
  EXPECT_EQ(nlsMsgTextBlock(primaryOnly.get(), 1), -1);
  Handle none;
  EXPECT_EQ(nlsMsgTextBlock(none.get(), 1), -1);
  EXPECT_EQ(nlsMsgSecondBlock(none.get(), 1), -1);
  EXPECT_EQ(nlsMsgTextBlock(nullptr, 1), -1);
}

// nlsMsgReadBlock reads exactly the message blocks of the handle's two files,
// whatever useFallback says, with their index words in host order and the rest
// as the file holds it; for any other number it writes nothing.
TEST(NlsMsgBlocks, ReadBlockReadsEveryMessageBlockOfBothFilesAndNothingElse) {
  TempDir dir;
  const Image de = dir.writeSource(deSource());
  const Image us = dir.writeSource(usSource());
  Handle handle;
  ASSERT_EQ(openTst(handle, dir.path(), "de"), 1);
  ASSERT_EQ(openTst(handle, dir.path(), "us"), 1);
  handle->useFallback = 1; // read by nothing here
  std::uint32_t read = 0;
  for (std::uint32_t number = 0; number <= 0xFFFF; ++number) {
    const bool fallback = (number & NLS_MSG_FALLBACK_BLOCKS) != 0;
    const Image &image = fallback ? us : de;
    const std::uint32_t k = number & 0x7FFF;
    const std::uint32_t first = 1 + lm::indexBlocksOf(image.data());
    const std::uint32_t last = first + lm::textBlocksOf(image.data()) + lm::secondBlocksOf(image.data());
    unsigned char block[NLS_MSG_BLOCK_BYTES];
    std::memset(block, 0xA5, sizeof block);
    const std::int32_t result = nlsMsgReadBlock(handle.get(), static_cast<std::uint16_t>(number), block);
    if (k < first || k >= last) {
      ASSERT_EQ(result, 0) << number;
      ASSERT_TRUE(std::all_of(block, block + sizeof block, [](unsigned char b) { return b == 0xA5; })) << number;
      continue;
    }
    ASSERT_EQ(result, 1) << number;
    ++read;
    const unsigned char *own = image.data() + k * lm::kBlockBytes;
    const std::uint32_t count = lm::loadLe16(own, 0);
    const std::uint32_t indexBytes = 2 + 6 * (count + 1);
    for (std::uint32_t w = 0; w < indexBytes; w += 2) ASSERT_EQ(word(block, w), lm::loadLe16(own, w)) << number;
    ASSERT_EQ(std::memcmp(block + indexBytes, own + indexBytes, NLS_MSG_BLOCK_BYTES - indexBytes), 0) << number;
  }
  EXPECT_EQ(read, lm::textBlocksOf(de.data()) + lm::secondBlocksOf(de.data()) + lm::textBlocksOf(us.data()) +
                      lm::secondBlocksOf(us.data()));
  unsigned char block[NLS_MSG_BLOCK_BYTES];
  EXPECT_EQ(nlsMsgReadBlock(handle.get(), static_cast<std::uint16_t>(handle->textBlockBase + 2), nullptr), 0);
  EXPECT_EQ(nlsMsgReadBlock(nullptr, 3, block), 0);
  Handle none;
  EXPECT_EQ(nlsMsgReadBlock(none.get(), 3, block), 0);
  EXPECT_EQ(nlsMsgReadBlock(none.get(), 0x8003, block), 0);
}

// The index search on blocks made by hand: a block whose count is 0 or above 84
// finds nothing, whatever its entries say; numbers outside 0 .. 65535 are never
// found; every entry of a full block is found where it is.
TEST(NlsMsgBlocks, FindTextSearchesOnlyAPlausibleIndex) {
  // A block in host order of count entries numbered from, step apart.
  const auto blockOf = [](std::uint32_t count, std::uint32_t from, std::uint32_t step) {
    std::vector<unsigned char> block(NLS_MSG_BLOCK_BYTES, 0);
    const auto put = [&](std::uint32_t at, std::uint32_t value) {
      const auto v = static_cast<std::uint16_t>(value);
      std::memcpy(block.data() + at, &v, 2);
    };
    put(0, count);
    for (std::uint32_t i = 0; i < count && 2 + 6 * i + 6 <= NLS_MSG_BLOCK_BYTES; ++i) {
      put(2 + 6 * i, from + i * step);
      put(2 + 6 * i + 4, 2 + 6 * (count + 1));
    }
    return block;
  };
  struct Case {
    const char *what;
    std::uint32_t count, from, step;
    std::int32_t number;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"count 0", 0, 5, 1, 5, -1},
      {"count 85", 85, 5, 1, 5, -1},
      {"count 0xFFFF", 0xFFFF, 5, 1, 5, -1},
      {"one entry, found", 1, 7, 1, 7, 0},
      {"one entry, below", 1, 7, 1, 6, -1},
      {"one entry, above", 1, 7, 1, 8, -1},
      {"full block, first", 84, 100, 3, 100, 0},
      {"full block, last", 84, 100, 3, 100 + 83 * 3, 83},
      {"full block, between", 84, 100, 3, 101, -1},
      {"full block, past the last", 84, 100, 3, 100 + 84 * 3, -1},
      {"number 0", 3, 0, 1, 0, 0},
      {"number 65535", 2, 65534, 1, 65535, 1},
      {"negative", 3, 0, 1, -1, -1},
      {"65536 is not 0", 3, 0, 1, 65536, -1},
      {"65556 is not 20", 3, 20, 1, 65556, -1},
  };
  for (const Case &c : cases) {
    const auto block = blockOf(c.count, c.from, c.step);
    EXPECT_EQ(nlsMsgFindText(block.data(), c.number), c.expected) << c.what;
    EXPECT_EQ(nlsMsgFindSecond(block.data(), c.number), c.expected) << c.what;
  }
  const auto full = blockOf(84, 1000, 7);
  for (std::int32_t i = 0; i < 84; ++i) EXPECT_EQ(nlsMsgFindText(full.data(), 1000 + 7 * i), i);
  EXPECT_EQ(nlsMsgFindText(nullptr, 1), -1);
  EXPECT_EQ(nlsMsgFindSecond(nullptr, 1), -1);
}

// nlsMsgCheckFile: what the open checks, with a reason for a refusal, and none
// written when no room is given.
TEST(NlsMsgBlocks, CheckFileAcceptsTheCompilersFilesAndSaysWhyItRefuses) {
  const Image us = build(usSource());
  char reason[128] = "unchanged";
  EXPECT_EQ(nlsMsgCheckFile(us.data(), static_cast<std::uint32_t>(us.size()), reason, sizeof reason), 1);
  EXPECT_STREQ(reason, "");
  Image bad = us;
  bad[lm::kChecksum.at] ^= 0xFF;
  EXPECT_EQ(nlsMsgCheckFile(bad.data(), static_cast<std::uint32_t>(bad.size()), reason, sizeof reason), 0);
  EXPECT_NE(std::strstr(reason, "checksum"), nullptr) << reason;
  EXPECT_EQ(nlsMsgCheckFile(bad.data(), static_cast<std::uint32_t>(bad.size()), nullptr, 0), 0);
  EXPECT_EQ(nlsMsgCheckFile(bad.data(), static_cast<std::uint32_t>(bad.size()), nullptr, 64), 0);
  char tiny[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(nlsMsgCheckFile(bad.data(), static_cast<std::uint32_t>(bad.size()), tiny, 1), 0);
  EXPECT_EQ(tiny[0], '\0');
  EXPECT_EQ(tiny[1], 'x');
  EXPECT_EQ(nlsMsgCheckFile(nullptr, 512, reason, sizeof reason), 0);
}

// ---- Closing ----------------------------------------------------------------------------------

// A closed directory file gives its place back: opening and closing many more
// times than the table has places never fails. Without closing, the table fills,
// refuses further directory files (not the embedded ones), and takes them again
// once places are free.
TEST(NlsMsgClose, ReleasesTheFilesPlaces) {
  TempDir dir;
  dir.writeSource(zhSource());
  dir.writeSource(deSource());
  for (int i = 0; i < 3000; ++i) {
    Handle handle;
    ASSERT_EQ(openTst(handle, dir.path(), "zh-hans"), 1) << i << ": " << nlsLastError();
    ASSERT_EQ(openTst(handle, dir.path(), "de"), 1) << i << ": " << nlsLastError();
    ASSERT_EQ(nlsMsgClose(handle.get()), 1);
    EXPECT_EQ(handle->primaryFile, 0u);
    EXPECT_EQ(handle->reserved48, 0u);
    EXPECT_EQ(handle->fallbackFile, -1);
  }
  std::vector<std::unique_ptr<Handle>> open;
  for (int i = 0; i < 1100; ++i) {
    auto handle = std::make_unique<Handle>();
    if (openTst(*handle, dir.path(), "zh-hans") == 0) break;
    open.push_back(std::move(handle));
  }
  EXPECT_GT(open.size(), 900u);
  EXPECT_LT(open.size(), 1024u + 1);
  Handle refused;
  EXPECT_EQ(openTst(refused, dir.path(), "zh-hans"), 0);
  EXPECT_NE(std::strstr(nlsLastError(), "slots"), nullptr) << nlsLastError();
  std::uint32_t bytes = 0;
  if (const unsigned char *image = nlsTestEmbeddedMessageFile(0, &bytes, nullptr)) {
    const MessageDirSetting setting(nullptr);
    Handle embedded;
    EXPECT_EQ(nlsMsgOpen(embedded.get(), nullptr, lm::productOf(image), lm::facilityOf(image),
                         lm::languageCodeOf(image), nullptr),
              1);
  }
  // The files still open read as before while the table is full.
  unsigned char block[NLS_MSG_BLOCK_BYTES];
  EXPECT_EQ(nlsMsgReadBlock(open.front()->get(), static_cast<std::uint16_t>(open.front()->get()->textBlockBase + 2),
                            block),
            1);
  open.pop_back();
  EXPECT_EQ(openTst(refused, dir.path(), "zh-hans"), 1);
}

// What the states become: files served are cache-only with a cache, no file
// without; a handle that never served keeps its state; the handle opens again.
TEST(NlsMsgClose, LeavesTheStatesTheCacheAllows) {
  TempDir dir;
  dir.writeSource(zhSource());
  struct Case {
    std::uint8_t before;
    bool cache;
    std::uint8_t after;
  };
  const Case cases[] = {
      {NLS_MSG_STATE_OPEN, false, NLS_MSG_STATE_NO_FILE},
      {NLS_MSG_STATE_OPEN, true, NLS_MSG_STATE_CACHE_ONLY},
      {NLS_MSG_STATE_CACHE_ONLY, false, NLS_MSG_STATE_NO_FILE},
      {NLS_MSG_STATE_NO_FILE, true, NLS_MSG_STATE_NO_FILE},
      {0, false, 0},
      {0, true, 0},
      {7, true, 7},
  };
  for (const Case &c : cases) {
    Handle handle;
    ASSERT_EQ(openTst(handle, dir.path(), "zh-hans"), 1);
    alignas(8) unsigned char memory[4096];
    if (c.cache) {
      ASSERT_EQ(nlsMsgCacheAttach(handle.get(), memory, sizeof memory, 0), 1);
    }
    handle->textState = c.before;
    handle->secondState = c.before;
    EXPECT_EQ(nlsMsgClose(handle.get()), 1);
    EXPECT_EQ(handle->textState, c.after) << int(c.before) << " " << c.cache;
    EXPECT_EQ(handle->secondState, c.after) << int(c.before) << " " << c.cache;
    EXPECT_EQ(nlsMsgTextBlock(handle.get(), 1), -1);
    EXPECT_EQ(nlsMsgReadBlock(handle.get(), static_cast<std::uint16_t>(handle->textBlockBase + 2), memory), 0);
    handle->cacheDescriptor = nullptr; // the memory goes out of scope
  }
  Handle handle;
  ASSERT_EQ(openTst(handle, dir.path(), "zh-hans"), 1);
  ASSERT_EQ(nlsMsgClose(handle.get()), 1);
  EXPECT_EQ(openTst(handle, dir.path(), "zh-hans"), 1);
  EXPECT_EQ(nlsMsgClose(nullptr), 0);
}

// ---- Test controls and the substitution table ----------------------------------------------------

// nlsMsgOpen is counted, fails on the planned call, and records its arguments
// (cut to 255 bytes, nulls marked) and result, the first 16 calls of them.
TEST(NlsMsgControls, OpenIsCountedFailableAndRecorded) {
  TempDir dir;
  dir.writeSource(zhSource());
  const Controls controls;
  const std::string longArg(300, 'L');
  Handle a;
  EXPECT_EQ(nlsMsgOpen(a.get(), dir.path(), "tst", "app", "zh-hans", longArg.c_str()), 1);
  nlsTestFailCall(NLS_TEST_MSG_OPEN, 1);
  Handle b;
  EXPECT_EQ(nlsMsgOpen(b.get(), dir.path(), "tst", "app", "zh-hans", nullptr), 0);
  EXPECT_EQ(b->primaryFile, 0u);
  EXPECT_EQ(nlsMsgOpen(b.get(), nullptr, nullptr, "app", "fr", nullptr), 0);
  EXPECT_EQ(nlsTestCallCount(NLS_TEST_MSG_OPEN), 3u);

  nlsTestMsgOpenCall call;
  ASSERT_EQ(nlsTestMsgOpenCallAt(0, &call), 1);
  EXPECT_STREQ(call.openArg1, dir.path());
  EXPECT_STREQ(call.product, "tst");
  EXPECT_STREQ(call.facility, "app");
  EXPECT_STREQ(call.languageCode, "zh-hans");
  EXPECT_EQ(std::string(call.openArg2), longArg.substr(0, 255));
  EXPECT_EQ(call.nullMask, 0u);
  EXPECT_EQ(call.result, 1);
  ASSERT_EQ(nlsTestMsgOpenCallAt(1, &call), 1);
  EXPECT_EQ(call.nullMask, 16u);
  EXPECT_EQ(call.result, 0);
  ASSERT_EQ(nlsTestMsgOpenCallAt(2, &call), 1);
  EXPECT_EQ(call.nullMask, 1u | 2u | 16u);
  EXPECT_STREQ(call.product, "");
  EXPECT_EQ(nlsTestMsgOpenCallAt(3, &call), 0);
  EXPECT_EQ(nlsTestMsgOpenCallAt(0, nullptr), 0);

  for (int i = 0; i < 20; ++i) {
    Handle h;
    (void)nlsMsgOpen(h.get(), dir.path(), "tst", "app", "zh-hans", nullptr);
  }
  EXPECT_EQ(nlsTestMsgOpenCallAt(NLS_TEST_MSG_OPEN_RECORDS - 1, &call), 1);
  EXPECT_EQ(nlsTestMsgOpenCallAt(NLS_TEST_MSG_OPEN_RECORDS, &call), 0);
  nlsTestReset();
  EXPECT_EQ(nlsTestMsgOpenCallAt(0, &call), 0);
  nlsTestOff();
  Handle c;
  (void)nlsMsgOpen(c.get(), dir.path(), "tst", "app", "zh-hans", nullptr);
  EXPECT_EQ(nlsTestMsgOpenCallAt(0, &call), 0); // nothing recorded while off
}

// nlsMsgReadBlock is counted and fails on the planned call without writing.
TEST(NlsMsgControls, ReadBlockIsCountedAndFailable) {
  TempDir dir;
  dir.writeSource(zhSource());
  Handle handle;
  ASSERT_EQ(openTst(handle, dir.path(), "zh-hans"), 1);
  const Controls controls;
  const auto block = static_cast<std::uint16_t>(handle->textBlockBase + 2);
  unsigned char buffer[NLS_MSG_BLOCK_BYTES];
  EXPECT_EQ(nlsMsgReadBlock(handle.get(), block, buffer), 1);
  nlsTestFailCall(NLS_TEST_MSG_READ_BLOCK, 2);
  EXPECT_EQ(nlsMsgReadBlock(handle.get(), block, buffer), 1);
  std::memset(buffer, 0x3C, sizeof buffer);
  EXPECT_EQ(nlsMsgReadBlock(handle.get(), block, buffer), 0);
  EXPECT_EQ(buffer[0], 0x3C);
  EXPECT_EQ(nlsMsgReadBlock(handle.get(), block, buffer), 1);
  EXPECT_EQ(nlsTestCallCount(NLS_TEST_MSG_READ_BLOCK), 4u);
}

TEST(NlsMsgControls, EmbeddedMessageFilesEndWithANull) {
  std::uint32_t count = 0;
  while (nlsTestEmbeddedMessageFile(count, nullptr, nullptr) != nullptr) ++count;
  std::uint32_t bytes = 7;
  const char *name = "unchanged";
  EXPECT_EQ(nlsTestEmbeddedMessageFile(count, &bytes, &name), nullptr);
  EXPECT_EQ(bytes, 7u);
  EXPECT_STREQ(name, "unchanged");
}

// Traditional Chinese reaches the Simplified Chinese files; nothing else is substituted.
TEST(NlsMsgSubstitution, TraditionalChineseTakesSimplifiedChinese) {
  ASSERT_NE(nlsMsgFallbackLangs[0], nullptr);
  EXPECT_STREQ(nlsMsgFallbackLangs[0], "zh-hant");
  EXPECT_STREQ(nlsMsgFallbackTargets[0], "zh-hans");
  EXPECT_EQ(nlsMsgFallbackLangs[1], nullptr);
  EXPECT_EQ(nlsMsgFallbackTargets[1], nullptr);
}

} // namespace
} // namespace nlsmsgtest
