// tests/nlscore/nlsLanguageTest.cpp: language handles from a language
// name and from the process environment. A name with parts
// omitted, in another case or with a byte count must build exactly the handle of
// its full upper-case spelling; an unknown part builds nothing and is named in
// the last-error text.
#include <cstdlib>
#include <cstring>
#include <string>

#include "nlsFixture.h"

namespace nlstest {
namespace {

// Builds languageName (nameBytes 0: zero-terminated) into a fresh block; null on failure.
const nlsLangHandle *build(Environment &env, HandleBlock &block, const char *languageName, std::uint32_t nameBytes = 0) {
  return nlsLangFromName(languageName, nameBytes, &block.handle, 0, env.get());
}

void expectSameHandle(const nlsLangHandle &got, const nlsLangHandle &want, const std::string &what) {
  EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << what << ": not the handle of its full spelling";
}

// The two languages spelt out in full: every field the core fills.
TEST(LanguageName, FullNamesFillEveryField) {
  Environment env;
  ASSERT_TRUE(env.initialised());
  struct Case {
    const char *languageName;
    std::uint16_t languageId, charsetId;
    bool utf16;
  };
  for (const Case c : {Case{"AMERICAN_AMERICA.US7ASCII", kAmericanId, kAsciiCharset, false},
                       Case{"UNIVERSAL_WORLD.UTF-16", kUniversalId, NLS_CHARSET_UTF16, true},
                       Case{"AMERICAN_AMERICA.UTF-16", kAmericanId, NLS_CHARSET_UTF16, true}}) {
    SCOPED_TRACE(c.languageName);
    HandleBlock block;
    ASSERT_EQ(build(env, block, c.languageName), &block.handle) << nlsLastError();
    const nlsLangHandle &h = block.handle;
    const std::uint32_t index = charsetIndex(c.charsetId);
    ASSERT_NE(index, 0u);
    EXPECT_EQ(h.langMark, NLS_LANG_MARK);
    EXPECT_EQ(h.languageId, c.languageId);
    EXPECT_EQ(h.charsetId, c.charsetId);
    EXPECT_EQ(h.charsetIndex, index);
    EXPECT_EQ(h.environment, env.get());
    EXPECT_EQ(h.handleFlags, c.utf16 ? NLS_HANDLE_UTF16 : 0u);
    EXPECT_EQ(h.sortFlags, 0u);
    EXPECT_EQ(h.collationIndex, 0u) << "both languages sort in binary order";
    EXPECT_EQ(h.unicodeIndex, c.utf16 ? index : 0u) << "only a UTF-16 language comes bound";
    EXPECT_EQ(h.reserved0A, 0u);
    // The language's own character set is loaded into the environment, so that
    // lxuGetCtx, which loads nothing for a UTF-16 language, finds it.
    EXPECT_NE(env.object(h.charsetIndex), nullptr);
  }
}

TEST(LanguageName, LanguagesAndTerritoriesGetDistinctIndices) {
  Environment env;
  HandleBlock american, universal;
  ASSERT_NE(build(env, american, "AMERICAN_AMERICA.US7ASCII"), nullptr);
  ASSERT_NE(build(env, universal, "UNIVERSAL_WORLD.UTF-16"), nullptr);
  EXPECT_NE(american.handle.languageIndex, universal.handle.languageIndex);
  EXPECT_NE(american.handle.territoryIndex, universal.handle.territoryIndex);
  HandleBlock mixed;
  ASSERT_NE(build(env, mixed, "UNIVERSAL_AMERICA.US7ASCII"), nullptr);
  EXPECT_EQ(mixed.handle.languageIndex, universal.handle.languageIndex);
  EXPECT_EQ(mixed.handle.territoryIndex, american.handle.territoryIndex);
  EXPECT_EQ(mixed.handle.charsetId, kAsciiCharset);
}

// Each spelling builds the same handle as its full form.
TEST(LanguageName, OmittedPartsCaseAndByteCountsGiveTheFullForm) {
  Environment env;
  struct Case {
    const char *languageName;
    std::uint32_t nameBytes;
    const char *full;
  };
  const Case cases[] = {
      // omitted parts take the language's defaults; an omitted language is AMERICAN
      {"AMERICAN", 0, "AMERICAN_AMERICA.US7ASCII"},
      {"AMERICAN_AMERICA", 0, "AMERICAN_AMERICA.US7ASCII"},
      {"AMERICAN.US7ASCII", 0, "AMERICAN_AMERICA.US7ASCII"},
      {"AMERICAN_", 0, "AMERICAN_AMERICA.US7ASCII"},
      {"AMERICAN_.", 0, "AMERICAN_AMERICA.US7ASCII"},
      {"_AMERICA.US7ASCII", 0, "AMERICAN_AMERICA.US7ASCII"},
      {".UTF-16", 0, "AMERICAN_AMERICA.UTF-16"},
      {"", 0, "AMERICAN_AMERICA.US7ASCII"},
      {"UNIVERSAL", 0, "UNIVERSAL_WORLD.UTF-16"},
      {"UNIVERSAL_AMERICA", 0, "UNIVERSAL_AMERICA.UTF-16"},
      {"UNIVERSAL.US7ASCII", 0, "UNIVERSAL_WORLD.US7ASCII"},
      // names compare without regard to case
      {"american_america.us7ascii", 0, "AMERICAN_AMERICA.US7ASCII"},
      {"Universal_World.utf-16", 0, "UNIVERSAL_WORLD.UTF-16"},
      // a byte count ends the language name wherever it falls
      {"AMERICAN_AMERICA.US7ASCIIxyz", 25, "AMERICAN_AMERICA.US7ASCII"},
      {"AMERICAN_AMERICA.UTF-16", 8, "AMERICAN_AMERICA.US7ASCII"},
      {"UNIVERSALISM", 9, "UNIVERSAL_WORLD.UTF-16"},
      {"AMERICAN_AMERICA", 9, "AMERICAN_AMERICA.US7ASCII"},
  };
  for (const Case &c : cases) {
    const std::string what = std::string(c.languageName, c.nameBytes != 0 ? c.nameBytes : std::strlen(c.languageName)) + " (" +
                             std::to_string(c.nameBytes) + " bytes)";
    HandleBlock got, want;
    ASSERT_NE(build(env, want, c.full), nullptr) << c.full << ": " << nlsLastError();
    ASSERT_EQ(build(env, got, c.languageName, c.nameBytes), &got.handle) << what << ": " << nlsLastError();
    expectSameHandle(got.handle, want.handle, what);
  }
}

// An unknown part: null, the handle untouched, and the part named in the text.
TEST(LanguageName, UnknownPartsAreRefusedAndNamed) {
  Environment env;
  struct Case {
    const char *languageName;
    std::uint32_t nameBytes;
    const char *message;
  };
  const Case cases[] = {
      {"NOSUCHLANGUAGE", 0, "unknown language 'NOSUCHLANGUAGE'"},
      {"AMERIC", 0, "unknown language 'AMERIC'"},            // a prefix is not a name
      {"AMERICANS", 0, "unknown language 'AMERICANS'"},      // nor is a longer word
      {"AMERICAN AMERICA", 0, "unknown language"},           // no separator
      {" AMERICAN", 0, "unknown language"},                  // no trimming
      {"AMERICAN_MARS", 0, "unknown territory 'MARS'"},
      {"AMERICAN_AMERICA_WEST", 0, "unknown territory 'AMERICA_WEST'"},
      {"AMERICAN_AMERICA.EBCDIC", 0, "unknown character set 'EBCDIC'"},
      {"AMERICAN_AMERICA.US7ASCII.X", 0, "unknown character set 'US7ASCII.X'"},
      {"AMERICAN_AMERICA.UTF-1", 0, "unknown character set 'UTF-1'"},
      {"AMERICAN\0_AMERICA", 17, "unknown language"},         // a zero byte inside the count
      {"AMERICAN_AMERICA.US7ASCII", 26, "unknown character set"}, // the count takes in the terminator
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.languageName);
    HandleBlock block, untouched;
    EXPECT_EQ(build(env, block, c.languageName, c.nameBytes), nullptr);
    EXPECT_NE(std::string(nlsLastError()).find(c.message), std::string::npos) << nlsLastError();
    EXPECT_EQ(std::memcmp(&block.handle, &untouched.handle, sizeof block.handle), 0) << "a refused name writes nothing";
  }
}

TEST(LanguageName, RefusesMissingArgumentsAndUninitialisedEnvironments) {
  Environment env;
  HandleBlock block;
  EXPECT_EQ(nlsLangFromName(nullptr, 0, &block.handle, 0, env.get()), nullptr);
  EXPECT_EQ(nlsLangFromName("AMERICAN", 0, nullptr, 0, env.get()), nullptr);
  EXPECT_EQ(nlsLangFromName("AMERICAN", 0, &block.handle, 0, nullptr), nullptr);
  nlsEnv never;
  std::memset(&never, 0, sizeof never);
  EXPECT_EQ(nlsLangFromName("AMERICAN", 0, &block.handle, 0, &never), nullptr);
  EXPECT_NE(std::string(nlsLastError()).find("not initialised"), std::string::npos) << nlsLastError();
  nlsEnv ended;
  ASSERT_EQ(nlsInitEnv(&ended, nlsInitGlobal(nullptr, 1, nullptr), nullptr, 0), 1);
  ASSERT_EQ(nlsTermEnv(&ended), 1);
  EXPECT_EQ(nlsLangFromName("AMERICAN", 0, &block.handle, 0, &ended), nullptr);
}

// ---- The process environment ----------------------------------------------------

TEST(LanguageEnvironment, VariableNamesTheLanguageAndDefaultsToAmerican) {
  Environment env;
  struct Case {
    const char *value; // null: unset
    const char *full;
  };
  for (const Case c : {Case{nullptr, "AMERICAN_AMERICA.US7ASCII"}, Case{"", "AMERICAN_AMERICA.US7ASCII"},
                       Case{"UNIVERSAL", "UNIVERSAL_WORLD.UTF-16"}, Case{"american.utf-16", "AMERICAN_AMERICA.UTF-16"},
                       Case{"UNIVERSAL_AMERICA.US7ASCII", "UNIVERSAL_AMERICA.US7ASCII"}}) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
    if (c.value == nullptr)
      ASSERT_EQ(unsetenv(NLS_LANGUAGE_VARIABLE), 0);
    else
      ASSERT_EQ(setenv(NLS_LANGUAGE_VARIABLE, c.value, 1), 0);
    HandleBlock got, want;
    ASSERT_NE(build(env, want, c.full), nullptr);
    ASSERT_EQ(nlsLangFromEnvironment(&got.handle, 0, env.get()), &got.handle) << nlsLastError();
    expectSameHandle(got.handle, want.handle, c.full);
  }
  ASSERT_EQ(setenv(NLS_LANGUAGE_VARIABLE, "AMERICAN_ATLANTIS", 1), 0);
  HandleBlock refused;
  EXPECT_EQ(nlsLangFromEnvironment(&refused.handle, 0, env.get()), nullptr);
  EXPECT_NE(std::string(nlsLastError()).find("unknown territory 'ATLANTIS'"), std::string::npos) << nlsLastError();
  ASSERT_EQ(unsetenv(NLS_LANGUAGE_VARIABLE), 0);
}

} // namespace
} // namespace nlstest
