// tests/context/noAllocationTest.cpp: apart from lxuGetCtx, no function of lxu
// obtains memory or sets anything up: on a context from a counting global area,
// every character, string, search, comparison, normalization, language-item,
// numeric-string, identifier, XML name and message function runs over a spread
// of characters without one allocation, release, global-area request, load or
// lookup. (That liblxu imports no allocator at all is the exported-symbol check.)
#include <vector>

#include <gtest/gtest.h>

#include "nlsTest.h"
#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

// The order carries the test: the context is made first, the counters are then taken as a
// baseline, the calls run, and the counters are compared before the context is released. Creating
// or releasing it inside that span would add allocations or releases of its own.
TEST(NoAllocation, OnlyContextCreationUsesTheGlobalArea) {
  CountingArea area;
  lxuContext *ctx = lxuGetCtx(area.area(), nullptr, kByteLanguage);
  ASSERT_NE(ctx, nullptr);
  const std::uint32_t allocations = area.allocations();
  // Comes after lxuGetCtx so that the NLS call counts checked at the end cover only the calls
  // below and not the context's own setup.
  nlsTestReset();

  // Picked for their edges: both kinds of lone surrogate, 0xFFFF and 0x10000 on either side of the
  // 16-bit limit, a Hangul syllable (0xAC01), and 0xFDFA, whose compatibility decomposition is 18
  // characters long.
  std::vector<std::uint32_t> characters = {0, 0x41, 0xC9, 0xE9, 0x130, 0x1C5, 0x301, 0xAC01, 0xD800, 0xDC00,
                                           0xFB01, 0xFDFA, 0xFFFF, 0x10000, 0x10428, 0x1D15E, 0x10FFFF};
  // The step is odd, so the low byte drops by 5 each time (0x00, 0xFB, 0xF6) and takes every value
  // within 256 steps.
  for (std::uint32_t cp = 0; cp <= kMaxCodePoint; cp += 251) characters.push_back(cp);
  std::uint32_t sink = 0; // keeps the calls from being dropped
  for (std::uint32_t cp : characters) {
    // A character above 0xFFFF goes in twice, as its number and in the form packed() gives; one
    // below simply runs twice with the same value.
    for (std::uint32_t v : {cp, cp > 0xFFFF ? packed(cp) : cp}) {
      sink += lxu4Property(ctx, v) + lxu4TstClsIsCompatibleChar(ctx, v) + lxu4GCombiningClass(ctx, v) +
              static_cast<std::uint32_t>(lxu4GNumValue(ctx, v)) + lxu4CvCplrChar(ctx, v) +
              static_cast<std::uint32_t>(lxu4TstClsXMLPubidChar0(v));
      for (std::uint32_t n = 0; n < 25; ++n) sink += static_cast<std::uint32_t>(lxu4TstClass(ctx, v, n));
      for (std::uint32_t options : {LXU_CASE_UPPER, LXU_CASE_LOWER, LXU_CASE_TITLE, LXU_CASE_NOACCENT})
        sink += lxu4CnvCase(ctx, v, options);
      for (std::uint32_t type : {LXU_DECOMP_NONE, LXU_DECOMP_CANONICAL, LXU_DECOMP_COMPATIBILITY}) {
        // Room for the longest case in the list, the 18 units of 0xFDFA.
        lxuCodeUnit out[20];
        sink += static_cast<std::uint32_t>(lxu4Decomposition(ctx, out, 20, v, type));
      }
    }
  }

  // Twelve units: the pair of U+1D11E takes two, the lone 0xD800 one, and the three jamo at the
  // end can compose to 0xAC01. The escape \xD800 ends before z because z is no hex digit.
  const std::u16string text = u"Ab\u00E9\u0301 \U0001D11E\xD800z\u1100\u1161\u11A8";
  std::vector<lxuCodeUnit> s(text.begin(), text.end());
  s.push_back(0);
  std::vector<lxuCodeUnit> t(s);
  // The texts now differ only in the case of their first letter, so the comparison with
  // LXU_COL_NOCASE has to go past it.
  t[0] = 'a';
  std::vector<lxuCodeUnit> out(s.size() + 4);
  const unsigned char bytes[] = {'A', 'b', 0xE9, 0};
  // 0x61 stands in the text only as a capital A, 0x1D11E as a pair and 0xD800 as a lone unit.
  for (std::uint32_t flags : {0u, LXU_SCH_NOCASE, LXU_SCH_BACKWARD, LXU_SCH_NOCASE | LXU_SCH_BACKWARD})
    for (std::uint32_t ch : {0x61u, 0x1D11Eu, 0xD800u})
      sink += lxu4SchChar(ctx, s.data(), ch, 1, flags) != nullptr;
  sink += lxuStrLen(ctx, s.data());
  sink += lxuCpStr(ctx, out.data(), s.data(), static_cast<std::uint32_t>(out.size()));
  sink += lxuCpCplrStr(ctx, out.data(), bytes, 4);
  // Starts at each unit before the final zero, including the low half of the pair.
  for (std::size_t i = 0; i + 1 < s.size(); ++i)
    for (std::uint32_t mode : {0u, LXU_CNT_CODEPOINT}) sink += lxuCpChar(ctx, out.data(), s.data() + i, mode);
  sink += lxuVldStr(ctx, s.data(), LXU_LENGTH_TO_ZERO) != nullptr;
  for (std::uint32_t option : {0u, LXU_COL_NOCASE})
    sink += static_cast<std::uint32_t>(lxuCmpBinStr(ctx, s.data(), t.data(), static_cast<std::uint32_t>(s.size()), option));
  sink += static_cast<std::uint32_t>(lxuCmpCplrStrBin(ctx, s.data(), bytes, 4));
  const auto length = static_cast<std::uint32_t>(s.size());
  std::vector<lxuCodeUnit> normalized(4 * s.size());
  for (std::uint8_t mode : {0, 8, 9, 1}) {
    // Three units cannot hold the whole result, so position carries the work from call to call
    // until it turns negative; the limit of 20 calls keeps the loop finite if it never does.
    for (std::uint32_t room : {3u, static_cast<std::uint32_t>(normalized.size())}) {
      std::int32_t position = 0;
      for (int call = 0; call < 20 && position >= 0; ++call)
        sink += lxuDecomposition(ctx, normalized.data(), room, s.data(), length, &position, mode);
    }
  }
  sink += lxuCanonicalize(ctx, out.data(), s.data(), length);
  sink += lxuComposition(ctx, normalized.data(), s.data(), length);
  for (std::uint32_t item : {NLS_ITEM_LANGUAGE, NLS_ITEM_GROUP_SEPARATOR, NLS_ITEM_MESSAGE_LANGUAGE})
    sink += lxuGetTxtHnd(ctx, out.data(), static_cast<std::uint32_t>(out.size()), item);
  const std::vector<lxuCodeUnit> itemName = {'G', 'R', 'O', 'U', 'P', '-', 'S', 'I', 'Z', 'E'}, four = {'4'};
  sink += static_cast<std::uint32_t>(lxuMatItemHnd(ctx, itemName.data(), 10, NLS_FIND_ITEM, 0));
  sink += static_cast<std::uint32_t>(lxuModTxtHnd(ctx, four.data(), 1, NLS_ITEM_GROUP_SIZE, 0));
  // Puts the group size back to the language's own before the grouped number below is written.
  sink += static_cast<std::uint32_t>(lxuModTxtHnd(ctx, nullptr, 0, NLS_ITEM_GROUP_SIZE, LXU_ITEM_DEFAULT));
  for (std::uint32_t options : {LXU_NUM_DECIMAL | LXU_NUM_GROUP, LXU_NUM_HEX | LXU_NUM_UPPER, LXU_NUM_ROMAN}) {
    // The n units written are read straight back with the same options; 1994 is 7CA in hex and
    // MCMXCIV in Roman numerals.
    const std::uint32_t n = lxuCnvIntToNumStr(ctx, out.data(), static_cast<std::uint32_t>(out.size()), 1994, 12, options);
    std::int32_t value = 0;
    sink += n + lxuCnvNumStrToInt(ctx, &value, out.data(), n, options);
  }
  sink += static_cast<std::uint32_t>(lxuZelIdentifier(ctx, s.data(), length));
  // No destination at all, one of 5 units, and one of 52.
  for (std::uint32_t flags : {LXU_XML_ENCODE | LXU_XML_FULL, LXU_XML_DECODE})
    for (std::uint32_t room : {0u, 5u, static_cast<std::uint32_t>(normalized.size())})
      sink += lxuXmlIdConv(ctx, room == 0 ? nullptr : normalized.data(), room, s.data(), length, flags);
  // Messages: a thread-safe handle over the embedded files in the context's
  // language, and retrievals found, not found and beyond 16 bits.
  const std::vector<lxuCodeUnit> product = {'l', 'x', 'u', 0}, facility = {'c', 'l', 'i', 0};
  lxuMsgHandle message;
  std::uint32_t textCache = 0, secondCache = 0;
  std::uint8_t threadFailed = 0;
  (void)lxumsicmt(&message, nullptr, product.data(), facility.data(), ctx, &textCache, &secondCache, nullptr, 1,
                  &threadFailed);
  EXPECT_NE(textCache, 0u); // the files opened
  EXPECT_EQ(threadFailed, 0u);
  // 65556 is 65536 + 20, so a number cut to 16 bits would turn into message 20.
  for (std::int32_t number : {101, 20, 65556}) {
    std::uint16_t secondAttr = 0;
    // Both capacities are in bytes, hence twice the unit counts.
    sink += lxumsgbcmt(&message, number, out.data(), static_cast<std::uint32_t>(2 * out.size()), &secondAttr,
                       normalized.data(), static_cast<std::uint32_t>(2 * normalized.size()), nullptr, nullptr)[0];
  }
  EXPECT_NE(sink, 0u);

  EXPECT_EQ(area.allocations(), allocations);
  // Must be read before lxuFreCtx, which gives the context's blocks back.
  EXPECT_EQ(area.releases(), 0u);
  for (nlsTestOp op : {NLS_TEST_GET_GLOBAL_AREA, NLS_TEST_INIT_GLOBAL, NLS_TEST_INIT_ENV, NLS_TEST_TERM_ENV,
                       NLS_TEST_LANG_FROM_NAME, NLS_TEST_LANG_FROM_ENVIRONMENT, NLS_TEST_CHARSET_ID_TO_INDEX,
                       NLS_TEST_LOAD_OBJECT})
    EXPECT_EQ(nlsTestCallCount(op), 0u) << "NLS operation " << op;
  nlsTestOff();
  (void)nlsMsgClose(reinterpret_cast<nlsMsgHandle *>(&message));
  EXPECT_EQ(lxuFreCtx(area.area(), ctx), 1);
  // Holds only after the release above: every block taken for the context has returned to the
  // area.
  EXPECT_EQ(area.liveBlocks(), 0u);
}

} // namespace
} // namespace lxutest
