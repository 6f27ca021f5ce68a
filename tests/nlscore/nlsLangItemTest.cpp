// tests/nlscore/nlsLangItemTest.cpp: the language items of the NLS core, against
// data/: every item of every language built with every character set, reads cut
// at every buffer size, every refusal of a change with the handle left as it was,
// and look-ups of every name in both cases.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "nlsFixture.h"
#include "nlscore/langItemData.h"

namespace {

using namespace itemdata;
using nlstest::Environment;
using nlstest::HandleBlock;

constexpr std::uint32_t kItemCodes[] = {NLS_ITEM_LANGUAGE,      NLS_ITEM_TERRITORY,       NLS_ITEM_CHARSET,
                                        NLS_ITEM_LANGUAGE_CODE, NLS_ITEM_TERRITORY_CODE,  NLS_ITEM_SORT,
                                        NLS_ITEM_DECIMAL,       NLS_ITEM_GROUP_SEPARATOR, NLS_ITEM_GROUP_SIZE,
                                        NLS_ITEM_MESSAGE_LANGUAGE};
constexpr unsigned char kGuard = 0xEE;

const Charset &charsetNamed(const std::string &name) {
  for (const Charset &c : charsets())
    if (c.name == name) return c;
  static const Charset none;
  return none;
}

// A built handle of one language in one set, with what it needs to read back.
struct Built {
  Environment env;
  HandleBlock block;
  const Charset *set = nullptr;
  nlsLangHandle *build(const std::string &name, const Charset &charset) {
    set = &charset;
    return nlsLangFromName(name.c_str(), 0, &block.handle, 0, env.get());
  }
  nlsLangHandle *handle() { return &block.handle; }

  // The item's bytes before their terminator, read into a large guarded buffer;
  // "<null>" when the read fails.
  std::string raw(std::uint32_t item) {
    char buffer[256];
    std::memset(buffer, kGuard, sizeof buffer);
    if (nlsGetLangInfo(handle(), item, buffer, sizeof buffer, env.get()) != buffer) return "<null>";
    const std::size_t t = set->utf16 ? 2 : 1;
    std::size_t n = 0;
    while (n + t <= sizeof buffer && !(buffer[n] == 0 && (t == 1 || buffer[n + 1] == 0))) n += t;
    return std::string(buffer, n);
  }
  std::u16string text(std::uint32_t item) { return decode(raw(item), *set); }
  int groupSize() {
    char buffer[2] = {1, 1};
    if (nlsGetLangInfo(handle(), NLS_ITEM_GROUP_SIZE, buffer, 2, env.get()) == nullptr || buffer[1] != 0) return -1;
    return static_cast<unsigned char>(buffer[0]);
  }
  // Every item as read, for "nothing changed" checks.
  std::map<std::uint32_t, std::string> all() {
    std::map<std::uint32_t, std::string> out;
    for (std::uint32_t item : kItemCodes) out[item] = item == NLS_ITEM_GROUP_SIZE ? std::to_string(groupSize()) : raw(item);
    return out;
  }
  int modify(const std::string &bytes, std::uint32_t item, std::uint32_t restore = 0, std::uint32_t check = 0) {
    return nlsModifyLangItem(handle(), reinterpret_cast<const unsigned char *>(bytes.data()),
                             static_cast<std::uint32_t>(bytes.size()), item, restore, check, env.get());
  }
  int find(const std::string &bytes, std::uint32_t kind, std::uint32_t options = 0) {
    return nlsFindLangItem(handle(), reinterpret_cast<const unsigned char *>(bytes.data()),
                           static_cast<std::uint32_t>(bytes.size()), kind, options, env.get());
  }
};

std::string printable(const std::u16string &s) {
  std::string out;
  for (char16_t u : s) {
    char t[12];
    std::snprintf(t, sizeof t, u >= 0x20 && u < 0x7F ? "%c" : "<%04X>", static_cast<unsigned>(u));
    out += t;
  }
  return out;
}

TEST(LangItems, DataDefinesTheExpectedLanguages) {
  ASSERT_GE(languages().size(), 9u);
  ASSERT_GE(charsets().size(), 3u);
  ASSERT_TRUE(charsetNamed("ISO-8859-1").holds(0xA0)) << "ISO-8859-1 is in data/charsets.txt";
}

// Every item of every language, built with every set of the catalogue, reads as
// data/ defines it, in that set; a one-character item takes the first choice the
// set holds, so a French handle in US7ASCII groups with a space, never with '?'.
TEST(LangItems, EveryItemOfEveryLanguageInEverySet) {
  for (const Language &language : languages()) {
    for (const Charset &set : charsets()) {
      SCOPED_TRACE(fullName(language, set));
      Built b;
      ASSERT_NE(b.build(fullName(language, set), set), nullptr) << nlsLastError();
      for (const auto &[item, want] : expectedItems(language, set)) {
        EXPECT_FALSE(want.empty()) << "item " << item;
        EXPECT_EQ(printable(b.text(item)), printable(want)) << "item " << item << " " << nlsLangItemName(item);
      }
      EXPECT_EQ(b.groupSize(), language.groupSize);
      if (set.utf16) { // the zero unit after the binary group size, when there is room
        char buffer[4] = {1, 1, 1, 1};
        ASSERT_NE(nlsGetLangInfo(b.handle(), NLS_ITEM_GROUP_SIZE, buffer, 4, b.env.get()), nullptr);
        EXPECT_EQ(std::string(buffer, 4), std::string({static_cast<char>(language.groupSize), 0, 0, 0}));
      }
    }
  }
  // The grouping the languages are defined with, spelt out once.
  struct Grouping {
    const char *name, *set;
    std::u16string decimal, group;
    int size;
  };
  const Grouping groupings[] = {
      {"AMERICAN", "US7ASCII", u".", u",", 3},
      {"GERMAN", "ISO-8859-1", u",", u".", 3},
      {"SPANISH", "ISO-8859-1", u",", u".", 3},
      {"FRENCH", "ISO-8859-1", u",", u"\u00A0", 3},
      {"FRENCH_FRANCE.UTF-16", "UTF-16", u",", u"\u00A0", 3},
      {"FRENCH_FRANCE.US7ASCII", "US7ASCII", u",", u" ", 3},
      {"TRADITIONAL-CHINESE", "UTF-16", u".", u",", 4},
  };
  for (const Grouping &g : groupings) {
    SCOPED_TRACE(g.name);
    Built b;
    ASSERT_NE(b.build(g.name, charsetNamed(g.set)), nullptr);
    EXPECT_EQ(printable(b.text(NLS_ITEM_CHARSET)), printable(utf16(std::string(g.set))));
    EXPECT_EQ(printable(b.text(NLS_ITEM_DECIMAL)), printable(g.decimal));
    EXPECT_EQ(printable(b.text(NLS_ITEM_GROUP_SEPARATOR)), printable(g.group));
    EXPECT_EQ(b.groupSize(), g.size);
  }
}

// A read into a buffer of every size: null, writing nothing, below the terminator;
// otherwise the longest run of whole characters that leaves room for it, then the
// terminator, and nothing past that.
TEST(LangItems, ReadsAreCutAtCharacterBoundariesAtEverySize) {
  for (const char *setName : {"US7ASCII", "UTF-16"}) {
    const Charset &set = charsetNamed(setName);
    const std::string name = std::string("TRADITIONAL-CHINESE_TAIWAN.") + setName;
    SCOPED_TRACE(name);
    Built b;
    ASSERT_NE(b.build(name, set), nullptr);
    if (set.utf16) { // a supplementary decimal character: a pair is never split
      ASSERT_EQ(b.modify(encode(utf16(0x1D7CEu), set), NLS_ITEM_DECIMAL), NLS_ITEM_OK);
    }
    const std::size_t t = set.utf16 ? 2 : 1;
    for (std::uint32_t item : kItemCodes) {
      if (item == NLS_ITEM_GROUP_SIZE) continue;
      const std::string whole = b.raw(item);
      for (std::uint32_t size = 0; size <= whole.size() + t + 2; ++size) {
        char buffer[300];
        std::memset(buffer, kGuard, sizeof buffer);
        char *got = nlsGetLangInfo(b.handle(), item, buffer, size, b.env.get());
        if (size < t) {
          EXPECT_EQ(got, nullptr) << "item " << item << " size " << size;
          EXPECT_EQ(static_cast<unsigned char>(buffer[0]), kGuard);
          continue;
        }
        ASSERT_EQ(got, buffer) << "item " << item << " size " << size;
        std::size_t kept = 0; // whole characters of whole that fit size - t
        while (kept < whole.size()) {
          std::size_t step = 1;
          if (set.utf16) {
            const unsigned lead = static_cast<unsigned char>(whole[kept]);
            step = (lead >= 0xD8 && lead <= 0xDB) ? 4 : 2;
          }
          if (kept + step > size - t) break;
          kept += step;
        }
        EXPECT_EQ(std::string(buffer, kept), whole.substr(0, kept)) << "item " << item << " size " << size;
        for (std::size_t i = kept; i < kept + t; ++i) EXPECT_EQ(buffer[i], 0) << "terminator, size " << size;
        for (std::size_t i = kept + t; i < sizeof buffer; ++i)
          ASSERT_EQ(static_cast<unsigned char>(buffer[i]), kGuard) << "written past the text, size " << size;
      }
    }
    // The group size is two bytes, never cut.
    char small[2] = {1, 1};
    EXPECT_EQ(nlsGetLangInfo(b.handle(), NLS_ITEM_GROUP_SIZE, small, 1, b.env.get()), nullptr);
    EXPECT_EQ(small[0], 1);
  }
}

TEST(LangItems, ReadsRefuseWhatIsNoItemOrNoHandle) {
  Built b;
  ASSERT_NE(b.build("AMERICAN", charsetNamed("US7ASCII")), nullptr);
  char buffer[16];
  for (std::uint32_t item : {0u, 7u, 43u, 47u, 60u, 62u, 0xFFFFFFFFu}) {
    std::memset(buffer, kGuard, sizeof buffer);
    EXPECT_EQ(nlsGetLangInfo(b.handle(), item, buffer, sizeof buffer, b.env.get()), nullptr) << item;
    EXPECT_EQ(static_cast<unsigned char>(buffer[0]), kGuard);
    EXPECT_EQ(nlsLangItemName(item), nullptr);
  }
  EXPECT_EQ(nlsGetLangInfo(b.handle(), NLS_ITEM_LANGUAGE, nullptr, 16, b.env.get()), nullptr);
  EXPECT_EQ(nlsGetLangInfo(nullptr, NLS_ITEM_LANGUAGE, buffer, 16, b.env.get()), nullptr);
  HandleBlock unbuilt; // a block never built holds no language
  EXPECT_EQ(nlsGetLangInfo(&unbuilt.handle, NLS_ITEM_LANGUAGE, buffer, 16, b.env.get()), nullptr);
  EXPECT_EQ(static_cast<unsigned char>(buffer[0]), kGuard);
}

// Every refusal of a change, with its documented result, leaves every item of the
// handle as it was; the accepted changes read back as given and touch that item only.
TEST(LangItems, ChangesAreCheckedBeforeAnythingChanges) {
  struct Case {
    const char *set;
    std::uint32_t item;
    std::string bytes; // in the set
    int want;
  };
  const std::string ascii96(96, 'a'), utf16_48 = encode(std::u16string(48, u'a'), charsetNamed("UTF-16"));
  const Case cases[] = {
      {"US7ASCII", 7, "x", NLS_ITEM_UNKNOWN},
      {"US7ASCII", NLS_ITEM_LANGUAGE, "GERMAN", NLS_ITEM_READ_ONLY},
      {"UTF-16", NLS_ITEM_SORT, std::string("\0B", 2), NLS_ITEM_READ_ONLY},
      {"US7ASCII", NLS_ITEM_DECIMAL, "", NLS_ITEM_EMPTY},
      {"US7ASCII", NLS_ITEM_GROUP_SIZE, "", NLS_ITEM_EMPTY},
      {"UTF-16", NLS_ITEM_MESSAGE_LANGUAGE, "", NLS_ITEM_EMPTY},
      {"US7ASCII", NLS_ITEM_DECIMAL, "abcdefg", NLS_ITEM_TOO_LONG},
      {"UTF-16", NLS_ITEM_GROUP_SEPARATOR, std::string("\0a\0b\0c\0d", 8), NLS_ITEM_TOO_LONG},
      {"US7ASCII", NLS_ITEM_GROUP_SIZE, "100", NLS_ITEM_TOO_LONG},
      {"UTF-16", NLS_ITEM_GROUP_SIZE, std::string("\0" "1\0" "0\0" "0", 6), NLS_ITEM_TOO_LONG},
      {"US7ASCII", NLS_ITEM_MESSAGE_LANGUAGE, ascii96 + "a", NLS_ITEM_TOO_LONG},
      {"UTF-16", NLS_ITEM_MESSAGE_LANGUAGE, utf16_48 + std::string("\0a", 2), NLS_ITEM_TOO_LONG},
      {"US7ASCII", NLS_ITEM_DECIMAL, "ab", NLS_ITEM_INVALID},               // two characters
      {"UTF-16", NLS_ITEM_DECIMAL, std::string("\0a\0b", 4), NLS_ITEM_INVALID},
      {"US7ASCII", NLS_ITEM_DECIMAL, "\x80", NLS_ITEM_INVALID},             // no US7ASCII character
      {"US7ASCII", NLS_ITEM_GROUP_SEPARATOR, "?", NLS_ITEM_INVALID},        // the set's substitute
      {"ISO-8859-1", NLS_ITEM_GROUP_SEPARATOR, "?", NLS_ITEM_INVALID},
      {"US7ASCII", NLS_ITEM_GROUP_SEPARATOR, std::string(1, '\0'), NLS_ITEM_INVALID},
      {"UTF-16", NLS_ITEM_GROUP_SEPARATOR, std::string(2, '\0'), NLS_ITEM_INVALID},
      {"UTF-16", NLS_ITEM_GROUP_SEPARATOR, "\xD8\x3D\xDE\x00", NLS_ITEM_INVALID}, // a pair: numbers write one unit
      {"UTF-16", NLS_ITEM_DECIMAL, std::string("\0", 1), NLS_ITEM_INVALID}, // half a unit
      {"UTF-16", NLS_ITEM_DECIMAL, "\xD8\x00", NLS_ITEM_INVALID},          // a lone surrogate
      {"UTF-16", NLS_ITEM_DECIMAL, "\xDC\x00\xD8\x00", NLS_ITEM_INVALID},  // a pair the wrong way round
      {"US7ASCII", NLS_ITEM_GROUP_SIZE, "x", NLS_ITEM_INVALID},
      {"US7ASCII", NLS_ITEM_GROUP_SIZE, "-1", NLS_ITEM_INVALID},
      {"US7ASCII", NLS_ITEM_GROUP_SIZE, " 4", NLS_ITEM_INVALID},
      {"UTF-16", NLS_ITEM_GROUP_SIZE, "\xFF\x14", NLS_ITEM_INVALID},       // a fullwidth digit is no digit here
      {"US7ASCII", NLS_ITEM_MESSAGE_LANGUAGE, "de.x", NLS_ITEM_INVALID},
      {"ISO-8859-1", NLS_ITEM_MESSAGE_LANGUAGE, "d\xE9", NLS_ITEM_INVALID},
      {"UTF-16", NLS_ITEM_MESSAGE_LANGUAGE, std::string("\0d\0 ", 4), NLS_ITEM_INVALID},
      // Accepted, each the longest or the extreme value its slot takes.
      {"US7ASCII", NLS_ITEM_DECIMAL, ";", NLS_ITEM_OK},
      {"ISO-8859-1", NLS_ITEM_GROUP_SEPARATOR, "\xA0", NLS_ITEM_OK},
      {"UTF-16", NLS_ITEM_GROUP_SEPARATOR, "\x20\x2F", NLS_ITEM_OK},
      {"UTF-16", NLS_ITEM_DECIMAL, "\xD8\x35\xDF\xCE", NLS_ITEM_OK}, // U+1D7CE, a pair
      {"US7ASCII", NLS_ITEM_GROUP_SIZE, "0", NLS_ITEM_OK},
      {"US7ASCII", NLS_ITEM_GROUP_SIZE, "99", NLS_ITEM_OK},
      {"UTF-16", NLS_ITEM_GROUP_SIZE, std::string("\0" "4", 2), NLS_ITEM_OK},
      {"US7ASCII", NLS_ITEM_MESSAGE_LANGUAGE, ascii96, NLS_ITEM_OK},
      {"UTF-16", NLS_ITEM_MESSAGE_LANGUAGE, utf16_48, NLS_ITEM_OK},
      {"ISO-8859-1", NLS_ITEM_MESSAGE_LANGUAGE, "de_CH-1901", NLS_ITEM_OK},
  };
  for (const Case &c : cases) {
    const Charset &set = charsetNamed(c.set);
    SCOPED_TRACE(std::string(c.set) + " item " + std::to_string(c.item) + " '" + printable(decode(c.bytes, set)) + "'");
    Built b, other;
    ASSERT_NE(b.build(std::string("GERMAN_GERMANY.") + c.set, set), nullptr);
    ASSERT_NE(other.build(std::string("GERMAN_GERMANY.") + c.set, set), nullptr);
    const auto before = b.all();
    // A check alone gives the same verdict and changes nothing.
    EXPECT_EQ(b.modify(c.bytes, c.item, 0, NLS_MODIFY_CHECK), c.want);
    EXPECT_EQ(b.all(), before);
    EXPECT_EQ(b.modify(c.bytes, c.item), c.want);
    auto after = b.all();
    if (c.want == NLS_ITEM_OK) {
      if (c.item == NLS_ITEM_GROUP_SIZE) {
        std::string digits;
        for (char16_t u : decode(c.bytes, set)) digits += static_cast<char>(u);
        EXPECT_EQ(after[c.item], std::to_string(std::stoi(digits)));
      } else {
        EXPECT_EQ(after[c.item], c.bytes);
      }
      after[c.item] = before.at(c.item);
      EXPECT_EQ(after, before) << "other items changed";
      EXPECT_EQ(other.all(), before) << "another handle changed";
      // Restoring the language's own value, checked first, then done.
      EXPECT_EQ(b.modify("", c.item, NLS_MODIFY_DEFAULT, NLS_MODIFY_CHECK), NLS_ITEM_OK);
      EXPECT_NE(b.all(), before);
      EXPECT_EQ(nlsModifyLangItem(b.handle(), nullptr, 0, c.item, NLS_MODIFY_DEFAULT, 0, b.env.get()), NLS_ITEM_OK);
    }
    EXPECT_EQ(b.all(), before);
  }
}

TEST(LangItems, ChangesRefuseMissingHandlesAndTexts) {
  Built b;
  ASSERT_NE(b.build("SPANISH", charsetNamed("ISO-8859-1")), nullptr);
  const auto before = b.all();
  const unsigned char dot = '.';
  EXPECT_EQ(nlsModifyLangItem(nullptr, &dot, 1, NLS_ITEM_DECIMAL, 0, 0, b.env.get()), NLS_ITEM_BAD_HANDLE);
  HandleBlock unbuilt;
  EXPECT_EQ(nlsModifyLangItem(&unbuilt.handle, &dot, 1, NLS_ITEM_DECIMAL, 0, 0, b.env.get()), NLS_ITEM_BAD_HANDLE);
  EXPECT_EQ(nlsModifyLangItem(b.handle(), nullptr, 1, NLS_ITEM_DECIMAL, 0, 0, b.env.get()), NLS_ITEM_BAD_HANDLE);
  // Restoring a read-only item, or an unknown one, is refused as changing it is.
  EXPECT_EQ(nlsModifyLangItem(b.handle(), nullptr, 0, NLS_ITEM_TERRITORY, NLS_MODIFY_DEFAULT, 0, b.env.get()),
            NLS_ITEM_READ_ONLY);
  EXPECT_EQ(nlsModifyLangItem(b.handle(), nullptr, 0, 99, NLS_MODIFY_DEFAULT, 0, b.env.get()), NLS_ITEM_UNKNOWN);
  EXPECT_EQ(b.all(), before);
  // Every flag value counts as set, not only the flag's own bit.
  EXPECT_EQ(b.modify(",", NLS_ITEM_GROUP_SEPARATOR, 0, 0x80000000u), NLS_ITEM_OK);
  EXPECT_EQ(b.all(), before);
}

// Every name of every kind, in its own case and in lower case, with and without
// NLS_FIND_EXACT_CASE, in a byte set and in UTF-16.
TEST(LangItems, FindEveryNameInBothCases) {
  std::vector<std::pair<std::uint32_t, std::vector<std::pair<std::string, int>>>> kinds;
  std::vector<std::pair<std::string, int>> items, langs, terrs, sets;
  for (std::uint32_t item : kItemCodes) items.emplace_back(nlsLangItemName(item), static_cast<int>(item));
  for (const Language &l : languages()) langs.emplace_back(l.name, l.id);
  for (const Territory &t : territories()) terrs.emplace_back(t.name, t.id);
  for (const Charset &c : charsets()) sets.emplace_back(c.name, c.id);
  kinds = {{NLS_FIND_ITEM, items}, {NLS_ITEM_LANGUAGE, langs}, {NLS_ITEM_TERRITORY, terrs},
           {NLS_ITEM_CHARSET, sets}, {NLS_ITEM_SORT, {{"BINARY", 0}}}};
  EXPECT_STREQ(nlsLangItemName(NLS_ITEM_GROUP_SEPARATOR), "GROUP-SEPARATOR");
  for (const char *setName : {"US7ASCII", "UTF-16"}) {
    const Charset &set = charsetNamed(setName);
    SCOPED_TRACE(setName);
    Built b;
    ASSERT_NE(b.build(std::string("KOREAN_KOREA.") + setName, set), nullptr);
    for (const auto &[kind, names] : kinds) {
      for (const auto &[name, id] : names) {
        std::string lower = name;
        for (char &ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const std::string upper = encode(utf16(name), set), folded = encode(utf16(lower), set);
        EXPECT_EQ(b.find(upper, kind), id) << name;
        EXPECT_EQ(b.find(upper, kind, NLS_FIND_EXACT_CASE), id) << name;
        EXPECT_EQ(b.find(folded, kind), id) << lower;
        if (lower != name) {
          EXPECT_EQ(b.find(folded, kind, NLS_FIND_EXACT_CASE), NLS_FIND_NOT_FOUND) << lower;
        }
        // A prefix or a longer word is no name (unless it is another name: ISO-8859-1
        // of ISO-8859-15).
        const std::string prefix = name.substr(0, name.size() - 1);
        if (std::none_of(names.begin(), names.end(), [&](const auto &n) { return n.first == prefix; })) {
          EXPECT_EQ(b.find(upper.substr(0, upper.size() - (set.utf16 ? 2 : 1)), kind), NLS_FIND_NOT_FOUND) << name;
        }
        EXPECT_EQ(b.find(upper + encode(u"S", set), kind), NLS_FIND_NOT_FOUND) << name;
      }
    }
    // Names of one kind are not found under another.
    EXPECT_EQ(b.find(encode(u"AMERICAN", set), NLS_ITEM_TERRITORY), NLS_FIND_NOT_FOUND);
    EXPECT_EQ(b.find(encode(u"GROUP-SIZE", set), NLS_ITEM_LANGUAGE), NLS_FIND_NOT_FOUND);
    EXPECT_EQ(b.find(encode(u"US7ASCII", set), NLS_ITEM_SORT), NLS_FIND_NOT_FOUND);
    EXPECT_EQ(b.find(encode(std::u16string(200, u'A'), set), NLS_ITEM_LANGUAGE), NLS_FIND_NOT_FOUND);
    for (std::uint32_t kind : {4u, 5u, 7u, 44u, 61u, 0xFFFFFFFFu})
      EXPECT_EQ(b.find(encode(u"AMERICAN", set), kind), NLS_FIND_BAD_KIND) << kind;
    EXPECT_EQ(b.find("", NLS_ITEM_LANGUAGE), NLS_FIND_BAD_ARGUMENT);
    EXPECT_EQ(nlsFindLangItem(b.handle(), nullptr, 4, NLS_ITEM_LANGUAGE, 0, b.env.get()), NLS_FIND_BAD_ARGUMENT);
    const unsigned char text[] = "AMERICAN";
    EXPECT_EQ(nlsFindLangItem(nullptr, text, 8, NLS_ITEM_LANGUAGE, 0, b.env.get()), NLS_FIND_BAD_ARGUMENT);
    HandleBlock unbuilt;
    EXPECT_EQ(nlsFindLangItem(&unbuilt.handle, text, 8, NLS_ITEM_LANGUAGE, 0, b.env.get()), NLS_FIND_BAD_ARGUMENT);
  }
}

} // namespace
