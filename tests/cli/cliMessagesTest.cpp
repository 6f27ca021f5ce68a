// tests/cli/cliMessagesTest.cpp: the tool's messages (cli/cliMessages.h): the
// built-in English texts are the base language's source, every translation has
// the base language's numbers, attribute words, placeholders and secondary texts
// (the internal faults only in the base language), and messageText gives each
// message in each language as its source has it, placeholders filled, falling
// back to the base language message by message and to the built-in text when no
// message file can be read.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cliMessages.h"
#include "cli/cliText.h"
#include "tools/msgc/msgc.h"

#ifndef LXU_TEST_MESSAGE_SOURCE_DIR
#error "LXU_TEST_MESSAGE_SOURCE_DIR must name the directory of the message sources"
#endif

namespace {

std::string utf8(const std::u16string& text) {
  std::string out;
  lxucli::appendUtf8(out, reinterpret_cast<const std::uint16_t*>(text.data()), text.size());
  return out;
}

// The source of the tool's messages in language code, parsed.
msgc::Source toolSource(const std::string& code) {
  const std::filesystem::path path = std::filesystem::path(LXU_TEST_MESSAGE_SOURCE_DIR) / ("lxu-cli-" + code + ".txt");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  msgc::Source source;
  std::string error;
  EXPECT_TRUE(msgc::parseSource(text.str(), source, error)) << path << ": " << error;
  return source;
}

// The messages of a source by number.
std::map<std::uint32_t, msgc::Message> byNumber(const msgc::Source& source) {
  std::map<std::uint32_t, msgc::Message> messages;
  for (const msgc::Message& m : source.messages) messages[m.number] = m;
  return messages;
}

// The placeholders %1 .. %9 a text uses.
std::set<char> placeholders(const std::string& text) {
  std::set<char> used;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') used.insert(text[i + 1]);
  return used;
}

// The languages besides the base language, by the code of their file.
const char* const kTranslations[] = {"de", "fr", "ja", "zh-hans"};

// Numbers from 900 on are internal faults, which only the base language has.
constexpr std::uint32_t kFirstInternal = 900;

// The exit code each range of numbers goes with, which is the texts' attribute.
std::uint16_t exitCodeOf(std::uint32_t number) {
  if (number < 200) return 2;
  if (number < 300) return 3;
  if (number < 330) return 4;
  if (number < 400) return 3;
  if (number < 500) return 5;
  return 6;
}

TEST(CliMessages, BuiltInTextsAreTheBaseLanguageSource) {
  const msgc::Source us = toolSource("us");
  EXPECT_EQ(us.product, "lxu");
  EXPECT_EQ(us.facility, "cli");
  const std::span<const lxucli::BuiltInMessage> builtIn = lxucli::builtInMessages();
  ASSERT_EQ(builtIn.size(), us.messages.size());
  for (std::size_t i = 0; i < builtIn.size(); ++i) {
    const msgc::Message& m = us.messages[i];
    EXPECT_EQ(builtIn[i].number, m.number);
    EXPECT_EQ(builtIn[i].text, utf8(m.text)) << "message " << m.number;
    EXPECT_EQ(lxucli::builtInText(static_cast<lxucli::Msg>(m.number)), builtIn[i].text);
    EXPECT_EQ(m.attribute, exitCodeOf(m.number)) << "message " << m.number;
    // Every message has its cause and action but the reasons, which are parts
    // of 201 .. 204.
    const bool reason = m.number >= 250 && m.number < 270;
    EXPECT_EQ(m.hasSecond, !reason) << "message " << m.number;
    if (m.hasSecond) {
      EXPECT_EQ(m.secondAttribute, 0) << "message " << m.number;
      for (const char p : placeholders(utf8(m.second)))
        EXPECT_TRUE(placeholders(utf8(m.text)).contains(p)) << "message " << m.number << ": %" << p;
    }
  }
  EXPECT_EQ(lxucli::builtInText(static_cast<lxucli::Msg>(100)), "");
}

TEST(CliMessages, TranslationsHaveTheBaseLanguagesNumbersAndPlaceholders) {
  const auto us = byNumber(toolSource("us"));
  for (const char* code : kTranslations) {
    SCOPED_TRACE(code);
    const msgc::Source source = toolSource(code);
    EXPECT_EQ(source.product, "lxu");
    EXPECT_EQ(source.facility, "cli");
    const auto messages = byNumber(source);
    for (const auto& [number, base] : us) {
      const auto found = messages.find(number);
      if (number >= kFirstInternal) {
        EXPECT_EQ(found, messages.end()) << "internal message " << number << " is translated";
        continue;
      }
      ASSERT_NE(found, messages.end()) << "message " << number << " is missing";
      const msgc::Message& m = found->second;
      EXPECT_EQ(m.attribute, base.attribute) << "message " << number;
      EXPECT_EQ(placeholders(utf8(m.text)), placeholders(utf8(base.text))) << "message " << number;
      EXPECT_NE(utf8(m.text), utf8(base.text)) << "message " << number << " is not translated";
      EXPECT_EQ(m.hasSecond, base.hasSecond) << "message " << number;
      if (m.hasSecond) {
        EXPECT_EQ(m.secondAttribute, base.secondAttribute) << "message " << number;
        EXPECT_NE(utf8(m.second), utf8(base.second)) << "message " << number << " has no translated cause";
        for (const char p : placeholders(utf8(m.second)))
          EXPECT_TRUE(placeholders(utf8(base.text)).contains(p)) << "message " << number << ": %" << p;
      }
    }
    for (const auto& entry : messages) EXPECT_TRUE(us.contains(entry.first)) << "message " << entry.first;
  }
}

// Distinct arguments for every placeholder, so that a misplaced one shows.
const std::string_view kArgs[] = {"<one>", "<two>", "<three>", "<four>", "<five>", "<six>", "<seven>", "<eight>",
                                  "<nine>"};

// messageText in language (a --lang value) gives every message as the source of
// code has it, else as the base language has it.
void expectLanguage(const std::string& language, const std::string& code) {
  SCOPED_TRACE(language);
  const auto own = byNumber(toolSource(code));
  const auto us = byNumber(toolSource("us"));
  lxucli::closeMessages();
  lxucli::setMessageLanguage(language);
  for (const lxucli::BuiltInMessage& m : lxucli::builtInMessages()) {
    const auto found = own.find(m.number);
    const std::string source = utf8(found != own.end() ? found->second.text : us.at(m.number).text);
    EXPECT_EQ(lxucli::messageText(static_cast<lxucli::Msg>(m.number), kArgs),
              lxucli::fillPlaceholders(source, kArgs))
        << "message " << m.number;
  }
  lxucli::closeMessages();
}

TEST(CliMessages, EveryMessageInEveryLanguage) {
  ::unsetenv("NLSCORE_LANGUAGE");
  ::unsetenv("NLSCORE_MESSAGE_DIR");
  const std::pair<const char*, const char*> cases[] = {
      // Languages with files of their own, in their default sets and in others.
      {"AMERICAN", "us"},
      {"GERMAN", "de"},
      {"FRENCH_FRANCE.UTF-8", "fr"},
      {"JAPANESE", "ja"},
      {"JAPANESE_JAPAN.SHIFT_JIS", "ja"},
      {"SIMPLIFIED-CHINESE", "zh-hans"},
      // Traditional Chinese reaches the Simplified Chinese files through the
      // substitution table; Spanish and Korean have none and get the base language.
      {"TRADITIONAL-CHINESE", "zh-hans"},
      {"SPANISH", "us"},
      {"KOREAN_KOREA.UTF-8", "us"},
      // A language that cannot be set up gives way to the environment's (here
      // none: the default, AMERICAN).
      {"NOSUCHLANGUAGE", "us"},
      {"", "us"},
  };
  for (const auto& [language, code] : cases) expectLanguage(language, code);
}

TEST(CliMessages, TheEnvironmentsLanguageStandsInForOneThatCannotBeSetUp) {
  ::unsetenv("NLSCORE_MESSAGE_DIR");
  ::setenv("NLSCORE_LANGUAGE", "GERMAN", 1);
  expectLanguage("", "de");
  expectLanguage("NOSUCHLANGUAGE", "de");
  expectLanguage("FRENCH", "fr");
  ::setenv("NLSCORE_LANGUAGE", "NOSUCHLANGUAGE", 1);
  expectLanguage("", "us");
  ::unsetenv("NLSCORE_LANGUAGE");
}

TEST(CliMessages, NoMessageFileGivesTheBuiltInTexts) {
  ::unsetenv("NLSCORE_LANGUAGE");
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "lxu-cli-messages-none";
  std::filesystem::create_directories(empty);
  ::setenv("NLSCORE_MESSAGE_DIR", empty.c_str(), 1);
  for (const char* language : {"GERMAN", "JAPANESE", "AMERICAN"}) {
    SCOPED_TRACE(language);
    lxucli::closeMessages();
    lxucli::setMessageLanguage(language);
    for (const lxucli::BuiltInMessage& m : lxucli::builtInMessages()) {
      EXPECT_EQ(lxucli::messageText(static_cast<lxucli::Msg>(m.number), kArgs),
                lxucli::fillPlaceholders(m.text, kArgs));
    }
  }
  lxucli::closeMessages();
  ::unsetenv("NLSCORE_MESSAGE_DIR");
  std::filesystem::remove(empty);
}

TEST(CliMessages, FillPlaceholders) {
  struct Case {
    const char* pattern;
    std::vector<std::string_view> args;
    const char* filled;
  };
  const Case cases[] = {
      // Each placeholder takes its argument, wherever it stands, as often as it stands.
      {"%1", {"a"}, "a"},
      {"%2 before %1", {"a", "b"}, "b before a"},
      {"%1%1", {"x"}, "xx"},
      {"%9", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "9"},
      // Arguments are not read for placeholders themselves.
      {"%1 %2", {"%2", "b"}, "%2 b"},
      // %% is a percent sign; other percent signs and missing arguments stay.
      {"100%% of %1", {"it"}, "100% of it"},
      {"%0 %a % %", {"x"}, "%0 %a % %"},
      {"%3", {"a", "b"}, "%3"},
      {"%10", {"a"}, "a0"},
      {"ends in %", {}, "ends in %"},
      {"", {"a"}, ""},
      // Bytes pass through as they are.
      {"\xE6\x97\xA5 %1", {"\xFF"}, "\xE6\x97\xA5 \xFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(lxucli::fillPlaceholders(c.pattern, c.args), c.filled) << c.pattern;
}

} // namespace
