// tests/string/stringTest.cpp: lxuStrLen, lxuCpStr, lxuCpCplrStr, lxuCpChar and
// lxuVldStr: tables of the edges (capacity exactly enough and one short, a pair
// straddling the capacity, lone surrogates at either end, a length that ends inside
// or right after a pair), then every short string over a small alphabet against
// reference versions. Inputs live in exactly sized heap buffers, so a read past
// them shows under AddressSanitizer.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "support/guardedPage.h"
#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

class StringPrimitives : public ContextTest {};

constexpr lxuCodeUnit kGuard = 0xBEEF;

// Every string of up to maxLength units over alphabet.
void forEachString(const std::vector<char16_t> &alphabet, std::size_t maxLength,
                   const std::function<void(const std::u16string &)> &visit) {
  std::vector<std::size_t> digits;
  for (std::size_t length = 0; length <= maxLength; ++length) {
    digits.assign(length, 0);
    for (;;) {
      std::u16string s;
      for (std::size_t d : digits) s.push_back(alphabet[d]);
      visit(s);
      std::size_t i = 0;
      while (i < length && ++digits[i] == alphabet.size()) digits[i++] = 0;
      if (i == length) break;
    }
  }
}

// ---- lxuStrLen ----------------------------------------------------------------------

TEST_F(StringPrimitives, StrLenCountsUnitsBeforeTheFirstZero) {
  struct Case {
    std::u16string text;
    std::uint32_t expected;
  };
  const Case cases[] = {{u"", 0}, {u"a", 1}, {u"abc", 3}, {u"\U0001D11E", 2}, {u"\xD800", 1},
                        {std::u16string(u"ab\0cd", 5), 2}, {std::u16string(1000, u'x'), 1000}};
  for (const Case &c : cases) {
    std::vector<lxuCodeUnit> buffer(c.text.begin(), c.text.end());
    buffer.push_back(0);
    EXPECT_EQ(lxuStrLen(ctx, buffer.data()), c.expected) << hexUnits(c.text);
  }
  EXPECT_EQ(lxuStrLen(nullptr, nullptr), 0u);
}

// ---- lxuCpStr ------------------------------------------------------------------------

// lxuCpStr by its rules: copy until the capacity or the zero unit; a last unit
// that is a high surrogate is zeroed and not counted; a zero unit follows when
// the source ended with room to spare. Returns the count and the destination.
std::pair<std::uint32_t, std::u16string> referenceCpStr(const std::u16string &src, std::uint32_t capacity) {
  std::u16string dst(capacity, kGuard);
  std::uint32_t copied = 0;
  while (copied < capacity && copied < src.size() && src[copied] != 0) {
    dst[copied] = src[copied];
    ++copied;
  }
  if (copied > 0 && isHigh(dst[copied - 1])) {
    dst[--copied] = 0;
  } else if (copied < capacity) {
    dst[copied] = 0;
  }
  return {copied, dst};
}

std::pair<std::uint32_t, std::u16string> runCpStr(lxuContext *ctx, const std::u16string &src, std::uint32_t capacity) {
  std::vector<lxuCodeUnit> source(src.begin(), src.end());
  source.push_back(0);
  std::vector<lxuCodeUnit> dst(capacity + 2, kGuard);
  const std::uint32_t n = lxuCpStr(ctx, dst.data(), source.data(), capacity);
  EXPECT_EQ(dst[capacity], kGuard) << "lxuCpStr wrote past capacity " << capacity << " for " << hexUnits(src);
  return {n, std::u16string(dst.begin(), dst.begin() + capacity)};
}

TEST_F(StringPrimitives, CpStrCases) {
  struct Case {
    std::u16string src;
    std::uint32_t capacity;
    std::uint32_t result;
    std::u16string written; // the capacity units of the destination
  };
  const std::u16string g(1, kGuard);
  const Case cases[] = {
      // Room to spare: the terminator follows. Exactly enough: no terminator.
      {u"ab", 5, 2, std::u16string(u"ab\0", 3) + g + g}, {u"ab", 3, 2, std::u16string(u"ab\0", 3)},
      {u"ab", 2, 2, u"ab"}, {u"abc", 2, 2, u"ab"},
      // Capacity 0 writes nothing; an empty source writes only the terminator.
      {u"ab", 0, 0, u""}, {u"", 1, 0, std::u16string(1, 0)}, {u"", 0, 0, u""},
      // A pair straddling the capacity: its high half's slot holds zero.
      {u"a\U0001D11E", 2, 1, std::u16string(u"a\0", 2)},
      {u"a\U0001D11E", 3, 3, u"a\U0001D11E"}, {u"a\U0001D11E", 4, 3, std::u16string(u"a\U0001D11E\0", 4)},
      {u"\U0001D11E", 1, 0, std::u16string(1, 0)},
      // A lone high surrogate at the end of the source is dropped the same way; a
      // lone low surrogate is copied.
      {u"a\xD800", 5, 1, std::u16string(u"a\0", 2) + g + g + g}, {u"a\xDC00", 5, 2, std::u16string(u"a\xDC00\0", 3) + g + g},
      {u"\xDC00\xD800", 2, 1, std::u16string(u"\xDC00\0", 2)},
  };
  for (const Case &c : cases) {
    const auto [n, written] = runCpStr(ctx, c.src, c.capacity);
    EXPECT_EQ(n, c.result) << hexUnits(c.src) << " capacity " << c.capacity;
    EXPECT_EQ(hexUnits(written), hexUnits(c.written)) << hexUnits(c.src) << " capacity " << c.capacity;
  }
}

TEST_F(StringPrimitives, CpStrOfEveryShortStringMatchesTheReference) {
  Mismatches bad("lxuCpStr");
  forEachString({u'a', 0xD800, 0xDC00, 0xDBFF, 0xFFFF}, 5, [&](const std::u16string &src) {
    for (std::uint32_t capacity = 0; capacity <= src.size() + 1; ++capacity) {
      const auto got = runCpStr(ctx, src, capacity);
      const auto expected = referenceCpStr(src, capacity);
      if (got != expected)
        bad.add(hexUnits(src) + " capacity " + std::to_string(capacity) + ": " + std::to_string(got.first) + " " +
                hexUnits(got.second) + ", expected " + std::to_string(expected.first) + " " + hexUnits(expected.second));
    }
  });
  EXPECT_TRUE(bad.none());
}

// ---- lxuCpCplrStr ----------------------------------------------------------------------

TEST_F(StringPrimitives, CpCplrStrWidensBytesAndCountsTheTerminator) {
  struct Case {
    std::string src; // without its terminator
    std::uint32_t capacity;
    std::uint32_t result;
    std::u16string written;
  };
  const std::u16string g(1, kGuard);
  const Case cases[] = {
      {"AB", 5, 3, std::u16string(u"AB\0", 3) + g + g}, {"AB", 3, 3, std::u16string(u"AB\0", 3)},
      {"AB", 2, 2, u"AB"}, {"AB", 1, 1, u"A"}, {"AB", 0, 0, u""},
      {"A\xE9", 8, 3, std::u16string(u"A\u00E9\0", 3) + std::u16string(5, kGuard)},
      {"\xFF\x80\x01", 4, 4, std::u16string(u"\u00FF\u0080\u0001\0", 4)},
      {"", 3, 1, std::u16string(1, 0) + g + g}, {"", 0, 0, u""},
  };
  for (const Case &c : cases) {
    std::vector<unsigned char> source(c.src.begin(), c.src.end());
    source.push_back(0);
    std::vector<lxuCodeUnit> dst(c.capacity + 1, kGuard);
    EXPECT_EQ(lxuCpCplrStr(ctx, dst.data(), source.data(), c.capacity), c.result) << c.src << " " << c.capacity;
    EXPECT_EQ(hexUnits(std::u16string(dst.begin(), dst.begin() + c.capacity)), hexUnits(c.written));
    EXPECT_EQ(dst[c.capacity], kGuard);
  }
}

// ---- lxuCpChar ------------------------------------------------------------------------

[[nodiscard]] constexpr bool isLeadingJamo(std::uint32_t u) { return u >= 0x1100 && u <= 0x115F; }
[[nodiscard]] constexpr bool isVowelJamo(std::uint32_t u) { return u >= 0x1160 && u <= 0x11A2; }
[[nodiscard]] constexpr bool isTrailingJamo(std::uint32_t u) { return u >= 0x11A8 && u <= 0x11F9; }

// lxuCpChar by its rules: the element is a pair, one unit (code-point mode), a
// conjoining L V (T) syllable, or a starter and the units of non-zero combining
// class after it. Returns the units of the element (the zero-unit case writes one).
std::u16string referenceCpChar(const std::u16string &src, std::uint32_t mode) {
  const auto at = [&](std::size_t i) -> std::uint32_t { return i < src.size() ? src[i] : 0; };
  const std::uint32_t first = at(0);
  if (first == 0) return {};
  if (isHigh(first)) return isLow(at(1)) ? src.substr(0, 2) : std::u16string();
  if (isLow(first)) return {};
  if (mode == LXU_CNT_CODEPOINT) return src.substr(0, 1);
  if (u_getCombiningClass(static_cast<UChar32>(first)) != 0) return {};
  if (isLeadingJamo(first)) {
    if (!isVowelJamo(at(1))) return {};
    return src.substr(0, isTrailingJamo(at(2)) ? 3 : 2);
  }
  if (isVowelJamo(first) || isTrailingJamo(first)) return {};
  std::size_t n = 1;
  while (at(n) != 0 && !isSurrogate(at(n)) && u_getCombiningClass(static_cast<UChar32>(at(n))) != 0) ++n;
  return src.substr(0, n);
}

std::pair<std::uint32_t, std::u16string> runCpChar(lxuContext *ctx, const std::u16string &src, std::uint32_t mode) {
  std::vector<lxuCodeUnit> source(src.begin(), src.end());
  source.push_back(0);
  std::vector<lxuCodeUnit> dst(src.size() + 2, kGuard);
  const std::uint32_t n = lxuCpChar(ctx, dst.data(), source.data(), mode);
  std::u16string written;
  for (lxuCodeUnit u : dst) {
    if (u == kGuard) break;
    written.push_back(u);
  }
  return {n, written};
}

TEST_F(StringPrimitives, CpCharCases) {
  struct Case {
    std::u16string src;
    std::uint32_t mode;
    std::uint32_t result;
    std::u16string written;
  };
  const Case cases[] = {
      // A starter and its marks; code-point mode takes one unit; a mark cannot start.
      {u"e\u0301\u0302x", 0, 3, u"e\u0301\u0302"}, {u"e\u0301\u0302", LXU_CNT_CODEPOINT, 1, u"e"},
      {u"\u0301", 0, 0, u""}, {u"\u0301", LXU_CNT_CODEPOINT, 1, u"\u0301"}, {u"ab", 0, 1, u"a"},
      // Only the exact mode value 0x2000 is code-point mode.
      {u"e\u0301", LXU_CNT_CODEPOINT | LXU_CNT_ELEMENT, 2, u"e\u0301"}, {u"e\u0301", LXU_CNT_ELEMENT, 2, u"e\u0301"},
      // Conjoining jamo syllables, complete and not.
      {u"\u1100\u1160\u11A8", 0, 3, u"\u1100\u1160\u11A8"}, {u"\u1100\u1161", 0, 2, u"\u1100\u1161"},
      {u"\u1100\u1161\u1100", 0, 2, u"\u1100\u1161"}, {u"\u1100a", 0, 0, u""}, {u"\u1100", 0, 0, u""},
      {u"\u1161", 0, 0, u""}, {u"\u11A8", 0, 0, u""}, {u"\u1161", LXU_CNT_CODEPOINT, 1, u"\u1161"},
      // Pairs are copied whole without following marks; lone halves copy nothing.
      {u"\U0001D11E\u0301", 0, 2, u"\U0001D11E"}, {u"\U0001D11E", LXU_CNT_CODEPOINT, 2, u"\U0001D11E"},
      {u"\xD834" u"a", 0, 0, u""}, {u"\xD834", 0, 0, u""}, {u"\xDD1E", 0, 0, u""},
      // A mark run ends at a zero unit or a surrogate.
      {u"a\u0301\xD834\xDD65", 0, 2, u"a\u0301"},
      // An empty source writes a zero unit.
      {u"", 0, 0, std::u16string(1, 0)}, {u"", LXU_CNT_CODEPOINT, 0, std::u16string(1, 0)},
  };
  for (const Case &c : cases) {
    const auto [n, written] = runCpChar(ctx, c.src, c.mode);
    EXPECT_EQ(n, c.result) << hexUnits(c.src) << " mode " << hex(c.mode);
    EXPECT_EQ(hexUnits(written), hexUnits(c.written)) << hexUnits(c.src) << " mode " << hex(c.mode);
  }
}

TEST_F(StringPrimitives, CpCharOfEveryShortStringMatchesTheReference) {
  Mismatches bad("lxuCpChar");
  forEachString({u'e', 0x301, 0x5B0, 0xD834, 0xDD1E, 0x1100, 0x1161, 0x11A8}, 4, [&](const std::u16string &src) {
    for (std::uint32_t mode : {0u, LXU_CNT_CODEPOINT, LXU_CNT_ELEMENT}) {
      const auto [n, written] = runCpChar(ctx, src, mode);
      const std::u16string expected = referenceCpChar(src, mode);
      const std::u16string expectedWritten = src.empty() ? std::u16string(1, 0) : expected;
      if (n != expected.size() || written != expectedWritten)
        bad.add(hexUnits(src) + " mode " + hex(mode) + ": " + std::to_string(n) + " " + hexUnits(written) +
                ", expected " + hexUnits(expected));
    }
  });
  EXPECT_TRUE(bad.none());
}

// ---- lxuVldStr ---------------------------------------------------------------------------

// lxuVldStr by its rules: the index of the first invalid unit, or -1 for valid.
long referenceVldStr(const std::u16string &s, std::uint32_t length) {
  const auto at = [&](std::size_t i) -> std::uint32_t { return i < s.size() ? s[i] : 0; };
  const std::uint32_t first = at(0);
  if (length == 0 || first == 0 || first >= 0xFFFE || isLow(first)) return 0;
  std::uint32_t cp = first;
  std::size_t i = 1;
  if (isHigh(first)) {
    if (length < 2 || !isLow(at(1))) return 0;
    cp = unpacked((first << 16) | at(1));
    i = 2;
  }
  if (u_getCombiningClass(static_cast<UChar32>(cp)) != 0) return 0;
  for (; i < length && at(i) != 0; ++i) {
    const std::uint32_t u = at(i);
    if (isLow(u) || u >= 0xFFFE) return static_cast<long>(i);
    if (isHigh(u)) {
      if (i + 1 >= length || !isLow(at(i + 1))) return static_cast<long>(i);
      ++i;
    }
  }
  return -1;
}

// Runs lxuVldStr on s in a buffer of exactly s's units: with a length within s no
// unit behind the length can be read without AddressSanitizer noticing.
long runVldStr(lxuContext *ctx, const std::u16string &s, std::uint32_t length) {
  std::vector<lxuCodeUnit> buffer(s.begin(), s.end());
  if (buffer.empty()) buffer.push_back(0);
  const lxuCodeUnit *bad = lxuVldStr(ctx, buffer.data(), length);
  return bad == nullptr ? -1 : static_cast<long>(bad - buffer.data());
}

TEST_F(StringPrimitives, VldStrCases) {
  struct Case {
    std::u16string text; // the whole buffer
    std::uint32_t length;
    long expected; // index of the first invalid unit, -1 for valid
  };
  const std::u16string z(1, 0);
  const Case cases[] = {
      // Empty strings and length 0 are invalid at the start.
      {z, 5, 0}, {u"abc", 0, 0}, {z, LXU_LENGTH_TO_ZERO, 0},
      // Unpaired surrogates anywhere; pairs are fine.
      {u"a\xD800" u"b", 3, 1}, {u"\xD800\xDC00" u"a", 3, -1}, {u"\xDC00" u"a", 2, 0}, {u"a\xDC00", 2, 1},
      {u"a\xD800", 2, 1}, {u"\xD800", 1, 0}, {u"\xD800" + z, LXU_LENGTH_TO_ZERO, 0},
      {u"\xD800\xD800\xDC00", 3, 0}, {u"a\xD800\xD800\xDC00", 4, 1},
      // A length that ends inside a pair makes its high half unpaired; one that
      // ends right after it is valid (and the buffer ends there too).
      {u"a\xD800\xDC00", 2, 1}, {u"a\xD800\xDC00", 3, -1}, {u"\xD800\xDC00", 2, -1}, {u"\xD800\xDC00", 1, 0},
      // The two non-characters; U+FFFD and private use are valid.
      {u"ab\uFFFF", 3, 2}, {u"\uFFFE", 1, 0}, {u"a\uFFFEb", 3, 1}, {u"\uFFFD\uE000", 2, -1},
      // A leading combining mark, BMP or supplementary; marks later are fine.
      {u"\u0301a", 2, 0}, {u"\U0001D165", 2, 0}, {u"a\u0301\U0001D165", 4, -1},
      // A zero unit ends the string before a bad unit.
      {std::u16string(u"ab\0\xD800", 4), 4, -1}, {std::u16string(u"ab\0", 3), LXU_LENGTH_TO_ZERO, -1},
      // Unassigned code points are valid.
      {u"\u0378\U000E0080", 3, -1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(runVldStr(ctx, c.text, c.length), c.expected) << hexUnits(c.text) << " length " << c.length;
    EXPECT_EQ(referenceVldStr(c.text, c.length), c.expected) << "reference: " << hexUnits(c.text);
  }
}

TEST_F(StringPrimitives, VldStrOfEveryShortStringMatchesTheReference) {
  Mismatches bad("lxuVldStr");
  forEachString({u'a', 0, 0x301, 0xD800, 0xDC00, 0xFFFE, 0xFFFF, 0xD834, 0xDD65}, 4, [&](const std::u16string &s) {
    for (std::uint32_t length = 0; length <= s.size(); ++length) {
      const long got = runVldStr(ctx, s, length);
      const long expected = referenceVldStr(s, length);
      if (got != expected)
        bad.add(hexUnits(s) + " length " + std::to_string(length) + ": " + std::to_string(got) + ", expected " +
                std::to_string(expected));
    }
  });
  EXPECT_TRUE(bad.none());
}

// ---- Against an unreadable page ----------------------------------------------------------

// Strings of every length 0..300 at every alignment, ending against an unreadable
// page, with one unit that decides placed at every position: a zero, a lone
// surrogate of either kind, a non-character or a pair's low half alone. The rest
// is letters and pairs. lxuStrLen and lxuVldStr read the string with its zero
// unit, lxuVldStr also counted without one; lxuCpStr copies it into a
// destination whose capacity ends against another such page.
TEST_F(StringPrimitives, AgainstAnUnreadablePageMatchTheReferences) {
  const std::u16string around = u"ab\u0416\U0001D11E\u00E9";
  const char16_t deciding[] = {0, 0xD800, 0xDC00, 0xFFFE, 0xFFFF, 0xDD1E};
  GuardedPage source;
  GuardedPage destination;
  Mismatches bad("string primitives against an unreadable page");
  for (std::size_t length = 0; length <= 300; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      std::u16string s(length, u'a');
      for (std::size_t i = 0; i < length; ++i) s[i] = around[i % around.size()];
      if (at < length) s[at] = deciding[at % std::size(deciding)];
      std::u16string terminated = s;
      terminated.push_back(0);
      const std::size_t zeroAt = terminated.find(u'\0');
      const long invalidToZero = referenceVldStr(terminated, LXU_LENGTH_TO_ZERO);
      const long invalidCounted = referenceVldStr(s, static_cast<std::uint32_t>(length));
      const std::size_t capacities[] = {zeroAt, zeroAt + 1, zeroAt == 0 ? 0 : zeroAt - 1, length / 2};
      std::pair<std::uint32_t, std::u16string> copies[std::size(capacities)];
      for (std::size_t k = 0; k < std::size(capacities); ++k)
        copies[k] = referenceCpStr(terminated, static_cast<std::uint32_t>(capacities[k]));
      for (std::size_t gap = 0; gap < 8; ++gap) {
        const lxuCodeUnit *str = source.place(terminated, gap, 0xD800);
        const auto label = [&] { return hexUnits(s) + " alignment " + std::to_string(alignmentOf(str)); };
        if (lxuStrLen(ctx, str) != zeroAt) bad.add("lxuStrLen " + label());

        const lxuCodeUnit *invalid = lxuVldStr(ctx, str, LXU_LENGTH_TO_ZERO);
        if ((invalid == nullptr ? -1 : invalid - str) != invalidToZero)
          bad.add("lxuVldStr to the zero unit " + label());
        const lxuCodeUnit *counted = source.place(s, gap, 0xDC00);
        const auto units = static_cast<std::uint32_t>(length);
        invalid = lxuVldStr(ctx, counted, units);
        if ((invalid == nullptr ? -1 : invalid - counted) != invalidCounted)
          bad.add("lxuVldStr counted " + label());

        str = source.place(terminated, gap, 0xD800);
        for (std::size_t k = 0; k < std::size(capacities); ++k) {
          const std::size_t capacity = capacities[k];
          lxuCodeUnit *dst = destination.place(std::u16string(capacity, kGuard), (capacity + gap) % 8, kGuard);
          const std::uint32_t copied = lxuCpStr(ctx, dst, str, static_cast<std::uint32_t>(capacity));
          const auto &expected = copies[k];
          if (copied != expected.first || std::u16string(dst, dst + capacity) != expected.second)
            bad.add("lxuCpStr capacity " + std::to_string(capacity) + " " + label());
        }
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

} // namespace
} // namespace lxutest
