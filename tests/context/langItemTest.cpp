// tests/context/langItemTest.cpp: language items through lxu's UTF-16 bridge
// (lxuGetTxtHnd, lxuMatItemHnd, lxuModTxtHnd): every item of every language in
// every character set, how a value read is measured and cut, the two flags of a
// change passed on separately, refusals that leave the context as it was, and
// contexts of several threads changing their items independently.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "lxu.h"
#include "nls.h"
#include "nlscore/langItemData.h"

namespace {

using namespace itemdata;

constexpr lxuCodeUnit kGuard = 0xEEEE;

// The text items (the group size is binary and read with nlsGetLangInfo).
constexpr std::uint32_t kTextItems[] = {NLS_ITEM_LANGUAGE,       NLS_ITEM_TERRITORY, NLS_ITEM_CHARSET,
                                        NLS_ITEM_LANGUAGE_CODE,  NLS_ITEM_TERRITORY_CODE, NLS_ITEM_SORT,
                                        NLS_ITEM_DECIMAL,        NLS_ITEM_GROUP_SEPARATOR, NLS_ITEM_MESSAGE_LANGUAGE};

// A context released at the end of its scope.
class Context {
public:
  explicit Context(const std::string &name) : ctx_(lxuGetCtx(nullptr, nullptr, name.c_str())) {}
  ~Context() {
    if (ctx_ != nullptr) (void)lxuFreCtx(nullptr, ctx_);
  }
  Context(const Context &) = delete;
  Context &operator=(const Context &) = delete;
  lxuContext *get() const { return ctx_; }

  // The item read into a guarded destination of capacity units; the units after
  // those reported written must be untouched.
  std::u16string read(std::uint32_t item, std::uint32_t capacity = 200) const {
    std::vector<lxuCodeUnit> dst(capacity + 4, kGuard);
    const std::uint32_t n = lxuGetTxtHnd(ctx_, dst.data(), capacity, item);
    for (std::size_t i = n; i < dst.size(); ++i)
      if (dst[i] != kGuard) ADD_FAILURE() << "item " << item << ": unit " << i << " written past the " << n << " reported";
    return std::u16string(dst.begin(), dst.begin() + std::min<std::size_t>(n, dst.size()));
  }
  int groupSize() const {
    char b[2] = {1, 1};
    return nlsGetLangInfo(ctx_, NLS_ITEM_GROUP_SIZE, b, 2, ctx_->environment) != nullptr ? b[0] : -1;
  }
  std::map<std::uint32_t, std::u16string> all() const {
    std::map<std::uint32_t, std::u16string> out;
    for (std::uint32_t item : kTextItems) out[item] = read(item);
    out[NLS_ITEM_GROUP_SIZE] = std::u16string(1, static_cast<char16_t>(groupSize()));
    return out;
  }
  int modify(const std::u16string &text, std::uint32_t item, std::uint32_t flags = 0) const {
    return lxuModTxtHnd(ctx_, reinterpret_cast<const lxuCodeUnit *>(text.data()), static_cast<std::uint32_t>(text.size()),
                        item, flags);
  }
  int find(const std::u16string &text, std::uint32_t kind, std::uint32_t options = 0) const {
    return lxuMatItemHnd(ctx_, reinterpret_cast<const lxuCodeUnit *>(text.data()), static_cast<std::uint32_t>(text.size()),
                         kind, options);
  }

private:
  lxuContext *ctx_;
};

TEST(LangItemHandles, EveryItemOfEveryLanguageInEverySet) {
  ASSERT_FALSE(languages().empty());
  for (const Language &language : languages()) {
    for (const Charset &set : charsets()) {
      SCOPED_TRACE(fullName(language, set));
      Context c(fullName(language, set));
      ASSERT_NE(c.get(), nullptr) << nlsLastError();
      for (const auto &[item, want] : expectedItems(language, set)) EXPECT_EQ(c.read(item), want) << "item " << item;
      EXPECT_EQ(c.groupSize(), language.groupSize);
      // Looking the item names and the language's own names up gives them back.
      EXPECT_EQ(c.find(utf16(std::string(nlsLangItemName(NLS_ITEM_GROUP_SIZE))), NLS_FIND_ITEM),
                static_cast<int>(NLS_ITEM_GROUP_SIZE));
      EXPECT_EQ(c.find(utf16(language.name), NLS_ITEM_LANGUAGE), language.id);
      EXPECT_EQ(c.find(utf16(set.name), NLS_ITEM_CHARSET, NLS_FIND_EXACT_CASE), set.id);
    }
  }
}

// How lxuGetTxtHnd measures what the core wrote: up to the first zero byte in a
// byte set (a three-letter value gives 3 units), up to the zero unit in UTF-16,
// whose ASCII texts start with a zero byte; nothing for an item the core cannot
// give, whose buffer is never measured; and a character that does not fit the
// destination is left out whole.
TEST(LangItemHandles, ValuesAreMeasuredAsTheCoreWroteThem) {
  Context bytes("UNIVERSAL_WORLD.US7ASCII");
  ASSERT_NE(bytes.get(), nullptr);
  lxuCodeUnit dst[6] = {kGuard, kGuard, kGuard, kGuard, kGuard, kGuard};
  EXPECT_EQ(lxuGetTxtHnd(bytes.get(), dst, 6, NLS_ITEM_LANGUAGE_CODE), 3u);
  EXPECT_EQ(std::u16string(dst, dst + 4), std::u16string(u"und") + static_cast<char16_t>(kGuard));

  Context wide("JAPANESE_JAPAN.UTF-16");
  ASSERT_NE(wide.get(), nullptr);
  ASSERT_NE(wide.get()->handleFlags & NLS_HANDLE_UTF16, 0u);
  EXPECT_EQ(wide.read(NLS_ITEM_LANGUAGE), u"JAPANESE");
  EXPECT_EQ(wide.read(NLS_ITEM_LANGUAGE, 3), u"JAP");

  for (std::uint32_t item : {0u, 7u, 47u, 0xFFFFFFFFu}) {
    EXPECT_EQ(wide.read(item), u"") << item;
    EXPECT_EQ(bytes.read(item), u"") << item;
  }

  // A pair is left out whole when one unit of room remains.
  ASSERT_EQ(wide.modify(u"\U0001D7CE", NLS_ITEM_DECIMAL), NLS_ITEM_OK);
  EXPECT_EQ(wide.read(NLS_ITEM_DECIMAL, 1), u"");
  EXPECT_EQ(wide.read(NLS_ITEM_DECIMAL, 2), u"\U0001D7CE");
}

// LXU_ITEM_DEFAULT and LXU_ITEM_CHECK reach the core as two arguments: both
// together check a restore and change nothing; each alone does its own part.
TEST(LangItemHandles, TheTwoFlagsArePassedSeparately) {
  for (const char *name : {"GERMAN", "KOREAN"}) {
    SCOPED_TRACE(name);
    Context c(name);
    ASSERT_NE(c.get(), nullptr);
    const auto original = c.all();
    ASSERT_EQ(c.modify(u";", NLS_ITEM_DECIMAL), NLS_ITEM_OK);
    const auto changed = c.all();
    EXPECT_EQ(changed.at(NLS_ITEM_DECIMAL), u";");
    EXPECT_EQ(c.modify(u"", NLS_ITEM_DECIMAL, LXU_ITEM_DEFAULT | LXU_ITEM_CHECK), NLS_ITEM_OK);
    EXPECT_EQ(c.all(), changed);
    EXPECT_EQ(c.modify(u"", NLS_ITEM_DECIMAL, LXU_ITEM_CHECK), NLS_ITEM_EMPTY); // the text is read
    EXPECT_EQ(c.modify(u":", NLS_ITEM_DECIMAL, LXU_ITEM_CHECK), NLS_ITEM_OK);
    EXPECT_EQ(c.all(), changed);
    EXPECT_EQ(c.modify(u"", NLS_ITEM_DECIMAL, LXU_ITEM_DEFAULT), NLS_ITEM_OK); // the text is not read
    EXPECT_EQ(c.all(), original);
    EXPECT_EQ(c.modify(u"", NLS_ITEM_LANGUAGE, LXU_ITEM_DEFAULT | LXU_ITEM_CHECK), NLS_ITEM_READ_ONLY);
  }
}

// Refused values, with the core's result, leave every item as it was: a value too
// long for the item (also one lxu cuts at 100 bytes), an empty one, one the
// language's set cannot hold (lxu writes the set's substitute, which the core
// will not take as a separator) or cannot carry as a code.
TEST(LangItemHandles, RefusedChangesLeaveTheContextAsItWas) {
  struct Case {
    const char *language;
    std::uint32_t item;
    std::u16string text;
    int want;
  };
  const Case cases[] = {
      {"AMERICAN", NLS_ITEM_DECIMAL, u"", NLS_ITEM_EMPTY},
      {"UNIVERSAL", NLS_ITEM_MESSAGE_LANGUAGE, u"", NLS_ITEM_EMPTY},
      {"AMERICAN", NLS_ITEM_DECIMAL, u"abcdefg", NLS_ITEM_TOO_LONG},
      {"UNIVERSAL", NLS_ITEM_GROUP_SEPARATOR, u"abcd", NLS_ITEM_TOO_LONG},
      {"AMERICAN", NLS_ITEM_GROUP_SIZE, u"100", NLS_ITEM_TOO_LONG},
      {"GERMAN", NLS_ITEM_MESSAGE_LANGUAGE, std::u16string(97, u'a'), NLS_ITEM_TOO_LONG},
      {"GERMAN", NLS_ITEM_MESSAGE_LANGUAGE, std::u16string(150, u'a'), NLS_ITEM_TOO_LONG}, // cut at 100 bytes
      {"JAPANESE", NLS_ITEM_MESSAGE_LANGUAGE, std::u16string(49, u'a'), NLS_ITEM_TOO_LONG},
      // 49 units and a pair: cut before the pair at 100 bytes, still too long
      {"JAPANESE", NLS_ITEM_MESSAGE_LANGUAGE, std::u16string(49, u'a') + u"\U0001D7CE", NLS_ITEM_TOO_LONG},
      {"AMERICAN", NLS_ITEM_GROUP_SEPARATOR, u"\u00A0", NLS_ITEM_INVALID},  // not in US7ASCII
      {"GERMAN", NLS_ITEM_GROUP_SEPARATOR, u"\u202F", NLS_ITEM_INVALID},    // not in ISO-8859-1
      {"GERMAN", NLS_ITEM_DECIMAL, u"\U0001D7CE", NLS_ITEM_INVALID},
      {"KOREAN", NLS_ITEM_DECIMAL, u"\xD800", NLS_ITEM_INVALID},           // a lone surrogate
      {"KOREAN", NLS_ITEM_GROUP_SEPARATOR, u",,", NLS_ITEM_INVALID},
      {"KOREAN", NLS_ITEM_GROUP_SIZE, u"x", NLS_ITEM_INVALID},
      {"FRENCH", NLS_ITEM_MESSAGE_LANGUAGE, u"fr\u00E9", NLS_ITEM_INVALID},
      {"AMERICAN", NLS_ITEM_MESSAGE_LANGUAGE, u"fr\u00E9", NLS_ITEM_INVALID}, // '?' is no code character
      {"AMERICAN", NLS_ITEM_LANGUAGE, u"GERMAN", NLS_ITEM_READ_ONLY},
      {"AMERICAN", 7, u"x", NLS_ITEM_UNKNOWN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.language) + " item " + std::to_string(c.item) + " length " +
                 std::to_string(c.text.size()));
    Context ctx(c.language);
    ASSERT_NE(ctx.get(), nullptr);
    const auto before = ctx.all();
    EXPECT_EQ(ctx.modify(c.text, c.item), c.want);
    EXPECT_EQ(ctx.all(), before);
  }
  // The longest values the slots take are accepted and read back as given.
  Context german("GERMAN"), japanese("JAPANESE");
  ASSERT_EQ(german.modify(std::u16string(96, u'a'), NLS_ITEM_MESSAGE_LANGUAGE), NLS_ITEM_OK);
  EXPECT_EQ(german.read(NLS_ITEM_MESSAGE_LANGUAGE), std::u16string(96, u'a'));
  ASSERT_EQ(japanese.modify(std::u16string(48, u'z'), NLS_ITEM_MESSAGE_LANGUAGE), NLS_ITEM_OK);
  EXPECT_EQ(japanese.read(NLS_ITEM_MESSAGE_LANGUAGE), std::u16string(48, u'z'));
  ASSERT_EQ(german.modify(u"\u00A0", NLS_ITEM_GROUP_SEPARATOR), NLS_ITEM_OK);
  EXPECT_EQ(german.read(NLS_ITEM_GROUP_SEPARATOR), u"\u00A0");
  ASSERT_EQ(japanese.modify(u"12", NLS_ITEM_GROUP_SIZE), NLS_ITEM_OK);
  EXPECT_EQ(japanese.groupSize(), 12);
}

// Threads with a context each: half of them change their items over and over,
// the others read theirs, which must stay the language's own throughout.
TEST(LangItemHandles, ContextsOfThreadsChangeTheirItemsIndependently) {
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      const char *name = t % 3 == 0 ? "FRENCH" : t % 3 == 1 ? "TRADITIONAL-CHINESE" : "AMERICAN_AMERICA.US7ASCII";
      Context c(name);
      if (c.get() == nullptr) {
        ++failures;
        return;
      }
      const auto original = c.all();
      for (int round = 0; round < 400; ++round) {
        if (t % 2 == 0) {
          const std::u16string separator(1, static_cast<char16_t>(u'!' + (round + t) % 30));
          const std::u16string size = std::u16string(1, static_cast<char16_t>(u'1' + round % 9));
          const std::u16string code = u"t" + std::u16string(1, static_cast<char16_t>(u'a' + t)) + size;
          if (c.modify(separator, NLS_ITEM_GROUP_SEPARATOR) != NLS_ITEM_OK ||
              c.modify(size, NLS_ITEM_GROUP_SIZE) != NLS_ITEM_OK || c.modify(code, NLS_ITEM_MESSAGE_LANGUAGE) != NLS_ITEM_OK)
            ++failures;
          if (c.read(NLS_ITEM_GROUP_SEPARATOR) != separator || c.read(NLS_ITEM_MESSAGE_LANGUAGE) != code ||
              c.groupSize() != size[0] - u'0' || c.read(NLS_ITEM_DECIMAL) != original.at(NLS_ITEM_DECIMAL))
            ++failures;
        } else if (c.all() != original) {
          ++failures;
        }
      }
    });
  }
  for (std::thread &th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

// Every character set of the catalogue carries the items: a language built with
// any set reads its changeable items back as the language defines them (the set's
// terminator is a zero unit of its own width, a zero byte inside a UTF-16 least
// significant byte first or UTF-32 character ends nothing), and a change in that
// set reads back as given.
TEST(LangItemHandles, ItemsWorkInEveryCharacterSet) {
  std::vector<std::string> sets;
  for (std::uint32_t index = 1;; ++index) {
    std::uint16_t id = 0;
    const char *name = nlsCharsetName(index, &id);
    if (name == nullptr) {
      if (index > 64) break;
      continue;
    }
    sets.push_back(name);
  }
  ASSERT_GT(sets.size(), 20u);
  for (const std::string &set : sets) {
    SCOPED_TRACE(set);
    const Context context("AMERICAN_AMERICA." + set);
    ASSERT_NE(context.get(), nullptr) << nlsLastError();
    EXPECT_EQ(context.read(NLS_ITEM_DECIMAL), u".");
    EXPECT_EQ(context.read(NLS_ITEM_GROUP_SEPARATOR), u",");
    EXPECT_EQ(context.read(NLS_ITEM_MESSAGE_LANGUAGE), u"us");
    EXPECT_EQ(context.read(NLS_ITEM_CHARSET), std::u16string(set.begin(), set.end()));
    EXPECT_EQ(context.groupSize(), 3);
    EXPECT_EQ(context.modify(u"de-x_1", NLS_ITEM_MESSAGE_LANGUAGE), NLS_ITEM_OK);
    EXPECT_EQ(context.read(NLS_ITEM_MESSAGE_LANGUAGE), u"de-x_1");
    EXPECT_EQ(context.modify(u"4", NLS_ITEM_GROUP_SIZE), NLS_ITEM_OK);
    EXPECT_EQ(context.groupSize(), 4);
    EXPECT_EQ(context.modify(u"'", NLS_ITEM_GROUP_SEPARATOR), NLS_ITEM_OK);
    EXPECT_EQ(context.read(NLS_ITEM_GROUP_SEPARATOR), u"'");
  }
}

} // namespace
