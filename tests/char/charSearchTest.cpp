// tests/char/charSearchTest.cpp: lxu4SchChar: the n-th occurrence of one character,
// forwards and backwards, exactly and by lower-case mapping, in BMP mode (every unit
// a candidate) and supplementary mode (only surrogate pairs); named cases, then
// seeded random strings against a reference walk.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "support/guardedPage.h"
#include "support/reference.h"
#include "support/testSupport.h"

namespace lxutest {
namespace {

class CharSearch : public ContextTest {};

// The search by its rules: candidates are units (BMP mode) or pairs (supplementary
// mode); backwards the walk starts at the terminator; with NOCASE both sides go
// through the lower-case mapping. Returns the index of the match or -1.
long referenceSearch(const std::u16string &s, std::uint32_t ch, std::uint32_t occurrence, std::uint32_t flags) {
  if (occurrence == 0 || s.empty() || s[0] == 0) return -1;
  const bool nocase = (flags & LXU_SCH_NOCASE) != 0;
  const bool pairs = ch > 0xFFFF;
  const std::uint32_t target = nocase ? lowerCase(ch) : ch;
  const auto matches = [&](std::uint32_t candidate) {
    return (nocase ? lowerCase(candidate) : codePointOf(candidate)) == target;
  };
  const std::size_t end = s.find(u'\0') == std::u16string::npos ? s.size() : s.find(u'\0');
  if ((flags & LXU_SCH_BACKWARD) == 0) {
    for (std::size_t i = 0; i < end;) {
      if (!pairs) {
        if (matches(s[i]) && --occurrence == 0) return static_cast<long>(i);
        ++i;
      } else if (isHigh(s[i]) && i + 1 < end && isLow(s[i + 1])) {
        if (matches((std::uint32_t{s[i]} << 16) | s[i + 1]) && --occurrence == 0) return static_cast<long>(i);
        i += 2;
      } else {
        ++i;
      }
    }
    return -1;
  }
  for (long i = static_cast<long>(end); i >= 0;) {
    const std::uint32_t unit = i < static_cast<long>(end) ? s[static_cast<std::size_t>(i)] : 0;
    if (!pairs) {
      if (matches(unit) && --occurrence == 0) return i;
      --i;
    } else if (isLow(unit) && i > 0 && isHigh(s[static_cast<std::size_t>(i - 1)])) {
      if (matches((std::uint32_t{s[static_cast<std::size_t>(i - 1)]} << 16) | unit) && --occurrence == 0)
        return i - 1;
      i -= 2;
    } else {
      --i;
    }
  }
  return -1;
}

long searchIndex(lxuContext *ctx, const std::u16string &s, std::uint32_t ch, std::uint32_t occurrence,
                 std::uint32_t flags) {
  // An exactly sized heap copy with its terminator, so a read past it is caught.
  std::vector<lxuCodeUnit> buffer(s.begin(), s.end());
  buffer.push_back(0);
  const lxuCodeUnit *found = lxu4SchChar(ctx, buffer.data(), ch, occurrence, flags);
  return found == nullptr ? -1 : static_cast<long>(found - buffer.data());
}

TEST_F(CharSearch, Cases) {
  constexpr std::uint32_t kNoCase = LXU_SCH_NOCASE;
  constexpr std::uint32_t kBack = LXU_SCH_BACKWARD;
  struct Case {
    std::u16string text;
    std::uint32_t ch;
    std::uint32_t occurrence;
    std::uint32_t flags;
    long expected;
  };
  const Case cases[] = {
      // Occurrences counted in the search direction.
      {u"banana", 'a', 1, 0, 1}, {u"banana", 'a', 2, 0, 3}, {u"banana", 'a', 3, 0, 5}, {u"banana", 'a', 4, 0, -1},
      {u"banana", 'a', 1, kBack, 5}, {u"banana", 'a', 3, kBack, 1}, {u"banana", 'b', 1, kBack, 0},
      {u"banana", 'x', 1, 0, -1}, {u"banana", 'x', 1, kBack, -1},
      // Occurrence 0, the empty string: nothing.
      {u"banana", 'a', 0, 0, -1}, {u"banana", 'a', 0, kBack, -1}, {u"", 'a', 1, 0, -1}, {u"", 0, 1, kBack, -1},
      // Case-insensitive by lower-case mapping, on both sides: the Kelvin sign
      // lower-cases to k.
      {u"bAnana", 'a', 1, 0, 3}, {u"bAnana", 'a', 1, kNoCase, 1}, {u"banana", 'A', 1, kNoCase, 1},
      {u"\u212A", 'k', 1, kNoCase, 0}, {u"k", 0x212A, 1, kNoCase, 0}, {u"\u212A", 'k', 1, 0, -1},
      {u"xAa", 'a', 2, kNoCase | kBack, 1},
      // Supplementary mode matches pairs only; a lone high surrogate never.
      {u"a\U0001D11Eb", 0x1D11E, 1, 0, 1}, {u"\xD834" u"a", 0x1D11E, 1, 0, -1},
      {u"\xD834\U0001D11E", 0x1D11E, 1, 0, 1}, {u"\U0001D11E\U0001D11E", 0x1D11E, 2, 0, 2},
      {u"\U0001D11Ex\U0001D11E", 0x1D11E, 1, kBack, 3}, {u"\U0001D11Ex\U0001D11E", 0x1D11E, 2, kBack, 0},
      {u"\xDD1E\U0001D11E", 0x1D11E, 2, kBack, -1},
      // A supplementary letter found by its lower-case partner.
      {u"\U00010428", 0x10400, 1, kNoCase, 0}, {u"\U00010400", 0x10428, 1, kNoCase | kBack, 0},
      // BMP mode sees surrogate halves as units.
      {u"a\U0001D11E", 0xD834, 1, 0, 1}, {u"a\U0001D11E", 0xDD1E, 1, 0, 2}, {u"a\U0001D11E", 0xDD1E, 1, kBack, 2},
      // The zero character: never found forwards; backwards the terminator is the
      // first candidate.
      {u"ab", 0, 1, 0, -1}, {u"ab", 0, 1, kBack, 2},
      // Bits other than the two flags are ignored.
      {u"banana", 'a', 2, 0x20 | 0x1 | 0x800, 3},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(searchIndex(ctx, c.text, c.ch, c.occurrence, c.flags), c.expected)
        << hexUnits(c.text) << " " << hex(c.ch) << " occurrence " << c.occurrence << " flags " << hex(c.flags);
    EXPECT_EQ(referenceSearch(c.text, c.ch, c.occurrence, c.flags), c.expected) << "reference: " << hexUnits(c.text);
  }
}

TEST_F(CharSearch, NullStringAndOccurrenceZeroFindNothing) {
  EXPECT_EQ(lxu4SchChar(ctx, nullptr, 'a', 1, 0), nullptr);
  EXPECT_EQ(lxu4SchChar(ctx, nullptr, 'a', 1, LXU_SCH_BACKWARD), nullptr);
  // Occurrence 0 must not read the string at all.
  const lxuCodeUnit *unreadable = reinterpret_cast<const lxuCodeUnit *>(alignof(lxuCodeUnit) * 8);
  EXPECT_EQ(lxu4SchChar(ctx, unreadable, 'a', 0, 0), nullptr);
}

// Seeded random strings over units that exercise every rule (case partners,
// pairs, lone halves of both kinds) against the reference walk.
TEST_F(CharSearch, RandomStringsMatchTheReference) {
  const std::uint32_t alphabet[] = {'a', 'A', 'k', 'K', 0x212A, 0xD834, 0xDD1E, 0xD801, 0xDC00, 0xDC28, 0xDC00 + 0x400 - 1};
  const std::uint32_t sought[] = {'a', 'A', 'k', 0x212A, 0x1D11E, 0x10400, 0x10428, 0xD834, 0xDD1E, 0xDC28, 0x10000};
  const std::uint32_t flagWords[] = {0, LXU_SCH_NOCASE, LXU_SCH_BACKWARD, LXU_SCH_NOCASE | LXU_SCH_BACKWARD};
  std::mt19937 random(20240611);
  Mismatches bad("lxu4SchChar on random strings");
  for (int round = 0; round < 40000; ++round) {
    std::u16string s(random() % 10, u'a');
    for (char16_t &u : s) u = static_cast<char16_t>(alphabet[random() % std::size(alphabet)]);
    const std::uint32_t ch = sought[random() % std::size(sought)];
    const std::uint32_t occurrence = 1 + random() % 3;
    const std::uint32_t flags = flagWords[random() % std::size(flagWords)];
    const long got = searchIndex(ctx, s, ch, occurrence, flags);
    const long expected = referenceSearch(s, ch, occurrence, flags);
    if (got != expected)
      bad.add(hexUnits(s) + " " + hex(ch) + " occurrence " + std::to_string(occurrence) + " flags " + hex(flags) +
              ": " + std::to_string(got) + ", expected " + std::to_string(expected));
  }
  EXPECT_TRUE(bad.none());
}

// Strings that end against an unreadable page, at every length 0..300 and every
// alignment, with the sought character at every position and once more halfway
// to the end, among units that come close: neighbours of the sought unit, its
// other case, a pair sharing the sought high surrogate, lone halves.
TEST_F(CharSearch, AgainstAnUnreadablePageMatchesTheReference) {
  struct Sought {
    std::uint32_t ch;
    std::uint32_t flags;
    std::u16string placed; // what is put at the sought positions
    std::u16string around; // the units of the rest of the string, in turn
  };
  const Sought sought[] = {
      {0x0416, 0, u"\u0416", u"\u0415\u0417a\u0436\xD801\xDC16"},
      {0x0416, LXU_SCH_BACKWARD, u"\u0416", u"\u0415\u0417a\u0436\xD801\xDC16"},
      {'K', LXU_SCH_NOCASE, u"k", u"jlJ\u00C5\u0416x"},
      {'k', LXU_SCH_NOCASE | LXU_SCH_BACKWARD, u"\u212A", u"jlJ\u00C5\u0416x"},
      {0x1F431, 0, u"\U0001F431", u"a\U0001F430\xDC31\xD83D" u"b"},
      {0x1F431, LXU_SCH_BACKWARD, u"\U0001F431", u"a\U0001F430\xDC31\xD83D" u"b"},
      {0x10400, LXU_SCH_NOCASE, u"\U00010428", u"a\U00010429\xDC28\xD801" u"b"},
      {0x10428, LXU_SCH_NOCASE | LXU_SCH_BACKWARD, u"\U00010400", u"a\U00010429\xDC28\xD801" u"b"},
  };
  GuardedPage page;
  Mismatches bad("lxu4SchChar against an unreadable page");
  for (const Sought &c : sought) {
    for (std::size_t length = 0; length <= 300; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        std::u16string s(length, u'a');
        for (std::size_t i = 0; i < length; ++i) s[i] = c.around[i % c.around.size()];
        for (std::size_t where : {at, at + (length - at) / 2})
          for (std::size_t k = 0; k < c.placed.size() && where + k < length; ++k) s[where + k] = c.placed[k];
        std::u16string terminated = s;
        terminated.push_back(0);
        const long expectedAt[] = {referenceSearch(s, c.ch, 1, c.flags), referenceSearch(s, c.ch, 2, c.flags)};
        for (std::size_t gap = 0; gap < 8; ++gap) {
          const lxuCodeUnit *str = page.place(terminated, gap, c.placed[0]);
          for (std::uint32_t occurrence : {1u, 2u}) {
            const lxuCodeUnit *found = lxu4SchChar(ctx, str, c.ch, occurrence, c.flags);
            const long got = found == nullptr ? -1 : static_cast<long>(found - str);
            const long expected = expectedAt[occurrence - 1];
            if (got != expected)
              bad.add(hexUnits(s) + " alignment " + std::to_string(alignmentOf(str)) + " " + hex(c.ch) +
                      " occurrence " + std::to_string(occurrence) + " flags " + hex(c.flags) + ": " +
                      std::to_string(got) + ", expected " + std::to_string(expected));
          }
        }
      }
    }
  }
  EXPECT_TRUE(bad.none());
}

// A folded BMP search skips every unit below U+0080 but the lower-case letter
// sought and its upper-case partner. That holds only while no unit below U+0080
// other than A-Z has a different lower-case mapping, and A-Z map to a-z and back:
// checked here on the loaded object.
TEST_F(CharSearch, UnitsBelow0080ChangeCaseOnlyBetweenAsciiLetters) {
  for (std::uint32_t u = 0; u < 0x80; ++u) {
    const std::uint32_t lower = lxu4CnvCase(ctx, u, LXU_CASE_LOWER);
    const bool letter = u >= 'A' && u <= 'Z';
    EXPECT_EQ(lower, letter ? u + 0x20 : u) << hex(u);
    if (letter) {
      EXPECT_EQ(lxu4CnvCase(ctx, lower, LXU_CASE_UPPER), u) << hex(u);
    }
  }
}

} // namespace
} // namespace lxutest
