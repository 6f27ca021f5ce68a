// tests/nlscore/nlsUnicodeTest.cpp: Hangul syllable decomposition against ICU's
// NFD of every syllable, singly and as one run, with the room and position edges
// callers rely on to resume; and the PubidChar table against the XML production.
#include <cstring>
#include <string>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "nlsFixture.h"

namespace nlstest {
namespace {

constexpr std::uint16_t kGuard = 0xFFFF;

std::u16string icuNfd(const std::u16string &text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
  EXPECT_TRUE(U_SUCCESS(status));
  const icu::UnicodeString source(text.data(), static_cast<int32_t>(text.size()));
  const icu::UnicodeString result = nfd->normalize(source, status);
  EXPECT_TRUE(U_SUCCESS(status));
  return std::u16string(result.getBuffer(), static_cast<std::size_t>(result.length()));
}

// NFD of every syllable: two or three jamo, written from *written on.
TEST(JamoDecompose, EverySyllableMatchesIcuNfd) {
  for (std::uint16_t s = 0xAC00; s <= 0xD7A3; ++s) {
    const std::u16string want = icuNfd(std::u16string(1, static_cast<char16_t>(s)));
    std::uint16_t out[6] = {kGuard, kGuard, kGuard, kGuard, kGuard, kGuard};
    std::uint32_t written = 1; // output goes after what is there
    std::int32_t position = 0;
    ASSERT_EQ(nlsJamoDecompose(out, &written, 4, &s, &position, 1), 1) << std::hex << s;
    ASSERT_EQ(written, 1 + want.size()) << std::hex << s;
    ASSERT_EQ(position, 1);
    EXPECT_EQ(out[0], kGuard);
    ASSERT_EQ(std::u16string(reinterpret_cast<const char16_t *>(out + 1), want.size()), want) << std::hex << s;
    EXPECT_EQ(out[1 + want.size()], kGuard) << std::hex << s;
  }
}

// The whole block 0xAC00..0xD7FF in one call: the syllables decomposed, the
// units after them (Hangul Jamo Extended-B and unassigned) copied unchanged,
// which is their NFD too; the run ends at the first unit outside the block.
TEST(JamoDecompose, WholeBlockAsOneRunStopsAtTheFirstOtherUnit) {
  std::u16string source;
  for (std::uint32_t u = 0xAC00; u <= 0xD7FF; ++u) source += static_cast<char16_t>(u);
  const std::u16string want = icuNfd(source);
  source += u'A';
  source += static_cast<char16_t>(0xAC00);
  std::vector<std::uint16_t> out(want.size() + 8, kGuard);
  std::uint32_t written = 0;
  std::int32_t position = 0;
  const auto *src = reinterpret_cast<const std::uint16_t *>(source.data());
  const std::int32_t consumed = nlsJamoDecompose(out.data(), &written, static_cast<std::uint32_t>(out.size()), src,
                                                 &position, static_cast<std::uint32_t>(source.size()));
  EXPECT_EQ(consumed, 0xD800 - 0xAC00);
  EXPECT_EQ(position, 0xD800 - 0xAC00);
  ASSERT_EQ(written, want.size());
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(out.data()), written), want);
  EXPECT_EQ(out[written], kGuard);
}

// Room, positions and the end of the run. The output of a unit is written whole
// or not at all; written and the position mark where a later call resumes.
TEST(JamoDecompose, RoomAndPositionEdges) {
  struct Case {
    const char *what;
    std::u16string source;
    std::int32_t position;   // on entry
    std::uint32_t written;   // on entry
    std::uint32_t dstLen;
    std::int32_t result;
    std::int32_t positionAfter;
    std::u16string output;   // dst[written on entry .. written after)
  };
  const std::u16string gag = u"\uAC00\uAC01"; // 2 then 3 jamo
  const Case cases[] = {
      // exactly enough, and one unit short at each syllable
      {"exact room", gag, 0, 0, 5, 2, 2, u"\u1100\u1161\u1100\u1161\u11A8"},
      {"second syllable short by one", gag, 0, 0, 4, -2, 1, u"\u1100\u1161"},
      {"first syllable short by one", gag, 0, 0, 1, -1, 0, u""},
      {"no room at all", gag, 0, 0, 0, -1, 0, u""},
      {"room after earlier output", gag, 0, 3, 8, 2, 2, u"\u1100\u1161\u1100\u1161\u11A8"},
      {"earlier output fills it", gag, 0, 4, 5, -1, 0, u""},
      {"written beyond dstLen", gag, 0, 6, 5, -1, 0, u""},
      {"three jamo exactly", u"\uD7A3", 0, 0, 3, 1, 1, u"\u1112\u1175\u11C2"},
      {"three jamo, two units of room", u"\uD7A3", 0, 0, 2, -1, 0, u""},
      // the run's extent
      {"starts mid-source, stops at a Latin letter", u"a\uAC00b\uAC00", 1, 0, 9, 1, 2, u"\u1100\u1161"},
      {"srcLen ends the run", u"\uAC00\uAC00", 0, 0, 9, 2, 2, u"\u1100\u1161\u1100\u1161"},
      {"stops before U+ABFF", u"\uAC00\uABFF", 0, 0, 9, 1, 1, u"\u1100\u1161"},
      {"stops before a surrogate", u"\uD7FF\U00010000", 0, 0, 9, 1, 1, u"\uD7FF"},
      {"units after the syllables copied", u"\uD7A4\uD7B0\uD7FB\uD7FF", 0, 0, 9, 4, 4, u"\uD7A4\uD7B0\uD7FB\uD7FF"},
      {"copied unit needs its one unit of room", u"\uAC00\uD7B0", 0, 0, 2, -2, 1, u"\u1100\u1161"},
      {"first unit outside the block", u"x\uAC00", 0, 0, 9, 0, 0, u""},
      {"position at the end", gag, 2, 0, 9, 0, 2, u""},
      {"position past the end", gag, 3, 0, 9, 0, 3, u""},
      {"negative position", gag, -1, 0, 9, 0, -1, u""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint16_t> out(12, kGuard);
    std::uint32_t written = c.written;
    std::int32_t position = c.position;
    const auto *src = reinterpret_cast<const std::uint16_t *>(c.source.data());
    EXPECT_EQ(nlsJamoDecompose(out.data(), &written, c.dstLen, src, &position,
                               static_cast<std::uint32_t>(c.source.size())),
              c.result);
    EXPECT_EQ(position, c.positionAfter);
    ASSERT_EQ(written, c.written + c.output.size());
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(out.data()) + c.written, c.output.size()), c.output);
    for (std::size_t i = 0; i < out.size(); ++i)
      if (i < c.written || i >= written) {
        EXPECT_EQ(out[i], kGuard) << "unit " << i << " written outside the output";
      }
  }
}

// Resuming after a short destination loses and repeats nothing.
TEST(JamoDecompose, ResumingWithFreshDestinationsDecomposesEverythingOnce) {
  std::u16string source;
  for (std::uint32_t u = 0xAC00; u < 0xAC00 + 600; u += 7) source += static_cast<char16_t>(u);
  const std::u16string want = icuNfd(source);
  const auto *src = reinterpret_cast<const std::uint16_t *>(source.data());
  for (std::uint32_t chunk = 3; chunk <= 8; ++chunk) {
    std::u16string got;
    std::int32_t position = 0;
    for (int calls = 0; static_cast<std::size_t>(position) < source.size() && calls < 1000; ++calls) {
      std::uint16_t out[8];
      std::uint32_t written = 0;
      (void)nlsJamoDecompose(out, &written, chunk, src, &position, static_cast<std::uint32_t>(source.size()));
      ASSERT_GT(written, 0u) << "no progress with " << chunk << " units of room";
      got.append(reinterpret_cast<const char16_t *>(out), written);
    }
    EXPECT_EQ(got, want) << "chunks of " << chunk;
  }
}

TEST(JamoDecompose, MissingPointersConsumeNothing) {
  const std::uint16_t s = 0xAC00;
  std::uint16_t out[3];
  std::uint32_t written = 0;
  std::int32_t position = 0;
  EXPECT_EQ(nlsJamoDecompose(out, nullptr, 3, &s, &position, 1), 0);
  EXPECT_EQ(nlsJamoDecompose(out, &written, 3, &s, nullptr, 1), 0);
  EXPECT_EQ(nlsJamoDecompose(out, &written, 3, nullptr, &position, 1), 0);
  EXPECT_LT(nlsJamoDecompose(nullptr, &written, 0, &s, &position, 1), 0) << "no destination is no room";
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(position, 0);
}

// ---- PubidChar ----------------------------------------------------------------------

// XML 1.0 [13] PubidChar ::= #x20 | #xD | #xA | [a-zA-Z0-9] | [-'()+,./:=?;!*#@$_%]
TEST(PubidCharTable, MatchesTheXmlProduction) {
  const std::string punctuation = "-'()+,./:=?;!*#@$_%";
  for (std::uint32_t c = 0; c < 0x7B; ++c) {
    const bool want = c == 0x20 || c == 0x0D || c == 0x0A || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      (c >= '0' && c <= '9') || punctuation.find(static_cast<char>(c)) != std::string::npos;
    EXPECT_EQ(nlsXmlPubidCharTable[c] != 0, want) << "U+" << std::hex << c;
  }
}

} // namespace
} // namespace nlstest
