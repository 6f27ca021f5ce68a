// tests/collate/binaryCompareTest.cpp: lxuCmpBinStr (exact and case-insensitive) and
// lxuCmpCplrStrBin: tables of the edges, then seeded random strings against
// reference walks built on ICU's case data. Only the sign of a result is compared.
// Inputs are exactly count units long (heap), so a read past count shows under
// AddressSanitizer.
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "support/guardedPage.h"
#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

class BinaryCompare : public ContextTest {};

[[nodiscard]] constexpr int sign(std::int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Exact mode: code-unit order, a zero unit ending either string.
std::int64_t referenceExact(const std::u16string &a, const std::u16string &b, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int64_t x = a[i];
    const std::int64_t y = b[i];
    if (x == 0) return x - y;
    if (y == 0) return x;
    if (x != y) return x - y;
  }
  return 0;
}

// Case-insensitive mode: one character of each string per step; a pair counts as
// one only when the other side is a pair too; surrogates that meet no pair
// compare raw; everything else compares by its lower-case mapping.
std::int64_t referenceNoCase(const std::u16string &a, const std::u16string &b, std::uint32_t count) {
  std::size_t i = 0;
  std::uint32_t n = count;
  while (n > 0) {
    const std::uint32_t x = a[i];
    const std::uint32_t y = b[i];
    if (x == 0) return -static_cast<std::int64_t>(y);
    if (y == 0) return x;
    const bool aPair = isHigh(x) && n >= 2 && isLow(a[i + 1]);
    const bool bPair = isHigh(y) && n >= 2 && isLow(b[i + 1]);
    if ((isHigh(x) && !aPair) || (isHigh(y) && !bPair) || isLow(x) || isLow(y)) {
      if (x != y) return static_cast<std::int64_t>(x) - y;
      ++i;
      --n;
      continue;
    }
    const bool pairs = aPair && bPair;
    const std::uint32_t cx = pairs ? (x << 16) | a[i + 1] : x;
    const std::uint32_t cy = pairs ? (y << 16) | b[i + 1] : y;
    const std::int32_t difference = static_cast<std::int32_t>(lowerCase(cx) - lowerCase(cy));
    if (difference != 0) return difference;
    i += pairs ? 2 : 1;
    n -= pairs ? 2 : 1;
  }
  return 0;
}

std::int32_t compare(lxuContext *ctx, const std::u16string &a, const std::u16string &b, std::uint32_t count,
                     std::uint32_t option) {
  std::vector<lxuCodeUnit> x(a.begin(), a.end());
  std::vector<lxuCodeUnit> y(b.begin(), b.end());
  return lxuCmpBinStr(ctx, x.data(), y.data(), count, option);
}

TEST_F(BinaryCompare, Cases) {
  constexpr std::uint32_t kExact = 0;
  constexpr std::uint32_t kNoCase = LXU_COL_NOCASE;
  const std::u16string z(1, 0);
  struct Case {
    std::u16string a; // each buffer holds at least count units
    std::u16string b;
    std::uint32_t count;
    std::uint32_t option;
    int expected; // the sign
  };
  const Case cases[] = {
      // count 0 compares nothing.
      {u"a", u"b", 0, kExact, 0}, {u"a", u"b", 0, kNoCase, 0},
      // Terminated strings: the shorter orders first; count cuts the comparison.
      {u"a" + z + z + z + z, u"ab" + z + z + z, 5, kExact, -1}, {u"a" + z, u"ab", 1, kExact, 0},
      {u"ab" + z, u"a" + z + z, 3, kExact, 1}, {u"ab" + z, u"ab" + z, 3, kExact, 0}, {z, z, 1, kExact, 0},
      // Code-unit order: a pair orders before U+E000..U+FFFF.
      {u"\uFFFD", u"\xD800\xDC00", 2, kExact, 1}, {u"\uE000", u"\U0010FFFF", 2, kExact, 1},
      // Exact mode does not fold; only the option value 0x10 does.
      {u"ABC", u"abc", 3, kExact, -1}, {u"ABC", u"abc", 3, kNoCase, 0}, {u"ABC", u"abc", 3, 0x30, -1},
      {u"ABC", u"abc", 3, 0x20, -1}, {u"A", u"b", 1, kNoCase, -1}, {u"b", u"A", 1, kNoCase, 1},
      // Case-insensitive by lower-case mapping: the Kelvin sign is k, U+0130 is i.
      {u"\u212A", u"k", 1, kNoCase, 0}, {u"\u0130", u"i", 1, kNoCase, 0}, {u"\u01C5", u"\u01C6", 1, kNoCase, -1},
      // Pairs with equal lower-case mappings advance by two.
      {u"\U00010400x", u"\U00010428x", 3, kNoCase, 0}, {u"\U00010400x", u"\U00010428y", 3, kNoCase, -1},
      // A pair facing a BMP letter contributes its high surrogate, raw.
      {u"\U00010400", u"Aq", 2, kNoCase, 1}, {u"\U00010400", u"\U00010428", 2, kNoCase, 0},
      // A high surrogate at the last counted position is compared raw, whatever follows.
      // (The units behind count are in the buffers: joined into pairs they would differ.)
      {u"\xD801\xDC00", u"\xD801\xDC01", 1, kNoCase, 0}, {u"a\xD801\xDC00", u"a\xD801\xDC01", 2, kNoCase, 0},
      {u"\xD801\xDC00", u"\xD801\xDC01", 2, kNoCase, -1},
      // Lone surrogates compare raw.
      {u"\xDC00", u"\xDC01", 1, kNoCase, -1}, {u"\xD800" u"a", u"\xD800" u"A", 2, kNoCase, 0},
      // Zero units end the case-insensitive walk on raw values.
      {u"A" + z, u"a" + z, 5, kNoCase, 0}, {u"A" + z, u"ab", 2, kNoCase, -1}, {z, u"\u212A", 1, kNoCase, -1},
  };
  for (const Case &c : cases) {
    // Both buffers hold at least count units (and one).
    std::u16string a = c.a, b = c.b;
    a.resize(std::max<std::size_t>({a.size(), c.count, 1}), u'q');
    b.resize(std::max<std::size_t>({b.size(), c.count, 1}), u'q');
    const std::int64_t reference = c.option == kNoCase ? referenceNoCase(a, b, c.count) : referenceExact(a, b, c.count);
    EXPECT_EQ(sign(compare(ctx, a, b, c.count, c.option)), c.expected)
        << hexUnits(a) << " " << hexUnits(b) << " count " << c.count << " option " << hex(c.option);
    EXPECT_EQ(sign(reference), c.expected) << "reference: " << hexUnits(a) << " " << hexUnits(b);
  }
}

// Seeded random strings over units that exercise every rule of both modes.
TEST_F(BinaryCompare, RandomStringsMatchTheReference) {
  const char16_t alphabet[] = {0,      u'a',   u'A',   u'b',   u'k',   0x212A, 0x130,  u'i',  0x1C5,
                               0x1C6,  0xD801, 0xDC00, 0xDC28, 0xD834, 0xDD1E, 0xFFFD, 0xE000, 0x3A3};
  std::mt19937 random(7919);
  Mismatches bad("lxuCmpBinStr on random strings");
  for (int round = 0; round < 200000; ++round) {
    const std::uint32_t count = random() % 9;
    std::u16string a(std::max<std::uint32_t>(count, 1), u'a'), b(a.size(), u'a');
    for (char16_t &u : a) u = alphabet[random() % std::size(alphabet)];
    // b is often a copy of a with some units changed, so comparisons go deep.
    b = a;
    for (char16_t &u : b)
      if (random() % 3 == 0) u = alphabet[random() % std::size(alphabet)];
    for (std::uint32_t option : {0u, LXU_COL_NOCASE}) {
      const int got = sign(compare(ctx, a, b, count, option));
      const int expected = sign(option == 0 ? referenceExact(a, b, count) : referenceNoCase(a, b, count));
      if (got != expected)
        bad.add(hexUnits(a) + " " + hexUnits(b) + " count " + std::to_string(count) + " option " + hex(option) +
                ": " + std::to_string(got) + ", expected " + std::to_string(expected));
    }
  }
  EXPECT_TRUE(bad.none());
}

// Exact mode on strings that end against unreadable pages, at every length
// 0..300 and every pair of alignments (the same offset in their blocks or not),
// decided at every position by turns by a difference either way, both strings
// ending, or one ending. Counted strings have nothing readable past count; the
// whole signed result is compared, not only its sign.
TEST_F(BinaryCompare, ExactAgainstUnreadablePagesMatchesTheReference) {
  GuardedPage pageA;
  GuardedPage pageB;
  Mismatches bad("lxuCmpBinStr exact against unreadable pages");
  for (std::uint32_t length = 0; length <= 300; ++length) {
    for (std::uint32_t at = 0; at <= length; ++at) {
      std::u16string a(length, u'a');
      for (std::uint32_t i = 0; i < length; ++i) a[i] = static_cast<char16_t>(0x41 + i % 26 + (i % 5) * 0x3300);
      std::u16string b = a;
      if (at < length) {
        switch (at % 5) {
        case 0: b[at] = static_cast<char16_t>(a[at] + 0x1234); break;
        case 1: a[at] = static_cast<char16_t>(b[at] + 0x1234); break;
        case 2: a[at] = b[at] = 0; break;
        case 3: a[at] = 0; break;
        default: b[at] = 0; break;
        }
      }
      const std::int64_t expected = referenceExact(a, b, length);
      for (std::size_t gapA = 0; gapA < 8; ++gapA) {
        const lxuCodeUnit *x = pageA.place(a, gapA, 0x1111);
        for (std::size_t gapB = 0; gapB < 8; ++gapB) {
          const lxuCodeUnit *y = pageB.place(b, gapB, 0x2222);
          const std::int32_t got = lxuCmpBinStr(ctx, x, y, length, 0);
          if (got != expected)
            bad.add(hexUnits(a) + " " + hexUnits(b) + " alignments " + std::to_string(alignmentOf(x)) + ", " +
                    std::to_string(alignmentOf(y)) + ": " + std::to_string(got) + ", expected " +
                    std::to_string(expected));
        }
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

// ---- lxuCmpCplrStrBin --------------------------------------------------------------------

// A UTF-16 string against bytes that are code points; a zero byte ends the
// comparison, a zero unit does not.
int referenceCplr(const std::u16string &a, const std::string &b, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t u = a[i];
    const std::uint32_t c = static_cast<unsigned char>(b[i]);
    if (c == 0) return u != 0 ? 1 : 0;
    if (u > c) return 1;
    if (u < c) return -1;
  }
  return 0;
}

std::int32_t compareCplr(lxuContext *ctx, const std::u16string &a, const std::string &b, std::uint32_t count) {
  std::vector<lxuCodeUnit> x(a.begin(), a.end());
  std::vector<unsigned char> y(b.begin(), b.end());
  return lxuCmpCplrStrBin(ctx, x.data(), y.data(), count);
}

TEST_F(BinaryCompare, CplrCases) {
  const std::u16string z(1, 0);
  const std::string zb(1, '\0');
  struct Case {
    std::u16string a;
    std::string b;
    std::uint32_t count;
    std::int32_t expected;
  };
  const Case cases[] = {
      {u"x", "y", 0, 0},
      {u"abc" + z, "abc" + zb, 4, 0}, {u"abcd", "abc" + zb, 4, 1}, {u"ab" + z, "abc", 3, -1},
      {u"ab" + z, "ab" + zb, 3, 0}, {u"abd", "abc", 3, 1}, {u"abc", "abd", 3, -1}, {u"abc", "abd", 2, 0},
      // Bytes are code points: 0xE9 is U+00E9; U+0100 is above every byte.
      {u"\u00E9", "\xE9", 1, 0}, {u"\u0100", "\xFF", 1, 1}, {u"\u00FF", "\xFF", 1, 0},
      // A zero unit facing a byte is the value 0, not an end.
      {z + u"a", "\x01" "a", 2, -1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(compareCplr(ctx, c.a, c.b, c.count), c.expected) << hexUnits(c.a) << " count " << c.count;
    EXPECT_EQ(referenceCplr(c.a, c.b, c.count), c.expected) << "reference " << hexUnits(c.a);
  }
  // The context is not read.
  const lxuCodeUnit a[] = {'a', 0};
  const unsigned char b[] = {'a', 0};
  EXPECT_EQ(lxuCmpCplrStrBin(nullptr, a, b, 2), 0);
}

TEST_F(BinaryCompare, CplrRandomStringsMatchTheReference) {
  const char16_t units[] = {0, u'a', u'b', 0xE9, 0xFF, 0x100, 0x7F, 0x80};
  const unsigned char bytes[] = {0, 'a', 'b', 0xE9, 0xFF, 0x7F, 0x80};
  std::mt19937 random(104729);
  Mismatches bad("lxuCmpCplrStrBin on random strings");
  for (int round = 0; round < 100000; ++round) {
    const std::uint32_t count = random() % 7;
    std::u16string a(std::max<std::uint32_t>(count, 1), u'a');
    std::string b(a.size(), 'a');
    for (std::size_t i = 0; i < a.size(); ++i) {
      b[i] = static_cast<char>(bytes[random() % std::size(bytes)]);
      a[i] = random() % 2 ? static_cast<char16_t>(static_cast<unsigned char>(b[i]))
                          : units[random() % std::size(units)];
    }
    const std::int32_t got = compareCplr(ctx, a, b, count);
    const int expected = referenceCplr(a, b, count);
    if (got != expected)
      bad.add(hexUnits(a) + " count " + std::to_string(count) + ": " + std::to_string(got) + ", expected " +
              std::to_string(expected));
  }
  EXPECT_TRUE(bad.none());
}

} // namespace
} // namespace lxutest
