// tests/message/messageDemoTest.cpp: the message files embedded in the NLS core,
// built from data/messages: every message of every language, retrieved through a
// handle in that language, is its source text (status 0 from its own file, 3 for
// those only the base language has), secondary texts included; a language that
// reaches another's files through the substitution table gets theirs; and with a
// cache attached every block is read at most once while cached, repeated
// retrievals giving the same results.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "message/messageSupport.h"
#include "nlsTest.h"
#include "tools/msgc/msgc.h"

#ifndef LXU_TEST_MESSAGE_SOURCE_DIR
#error "LXU_TEST_MESSAGE_SOURCE_DIR must name the directory of the message sources"
#endif
#ifndef LXU_TEST_DATA_DIR
#error "LXU_TEST_DATA_DIR must name the data directory"
#endif

namespace lxutest::msgtest {
namespace {

std::string readFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every source of data/messages as a FileSpec, keyed by product, facility and code.
std::map<std::string, FileSpec> demoSources() {
  std::map<std::string, FileSpec> sources;
  std::error_code ignored;
  for (const auto &entry : std::filesystem::directory_iterator(LXU_TEST_MESSAGE_SOURCE_DIR, ignored)) {
    if (entry.path().extension() != ".txt") continue;
    msgc::Source source;
    std::string error;
    if (!msgc::parseSource(readFile(entry.path()), source, error)) {
      ADD_FAILURE() << entry.path() << ": " << error;
      continue;
    }
    FileSpec spec{source.product, source.facility, source.language, source.charset, {}};
    for (const msgc::Message &m : source.messages) {
      Text t{m.number, m.attribute, m.text, std::nullopt, 0};
      if (m.hasSecond) {
        t.second = m.second;
        t.secondAttribute = m.secondAttribute;
      }
      spec.messages.push_back(t);
    }
    sources[spec.product + "-" + spec.facility + "-" + spec.language] = spec;
  }
  return sources;
}

// The language names of data/languages.txt by their message code.
std::map<std::string, std::string> languagesByCode() {
  std::map<std::string, std::string> names;
  std::istringstream lines(readFile(std::string(LXU_TEST_DATA_DIR) + "/languages.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::vector<std::string> field;
    for (std::string f; fields >> f;) field.push_back(f);
    if (field.size() >= 10) names[field[9]] = field[0];
  }
  return names;
}

// One language to test: the code its handle's language has, the source whose
// file must become the primary one, and the base language's source.
struct Case {
  std::string code;
  std::string languageName;
  const FileSpec *primary;
  const FileSpec *base;
};

std::vector<Case> demoCases(const std::map<std::string, FileSpec> &sources) {
  const std::map<std::string, std::string> names = languagesByCode();
  std::vector<Case> cases;
  for (const auto &[key, spec] : sources) {
    const auto base = sources.find(spec.product + "-" + spec.facility + "-us");
    const FileSpec *fallback = base == sources.end() || spec.language == "us" ? nullptr : &base->second;
    if (const auto name = names.find(spec.language); name != names.end())
      cases.push_back({spec.language, name->second, &spec, fallback});
    else
      ADD_FAILURE() << "no language has the message code of " << key;
  }
  // Languages without files of their own that reach a substitute's.
  for (std::uint32_t i = 0; nlsMsgFallbackLangs[i] != nullptr; ++i) {
    const std::string code = nlsMsgFallbackLangs[i], target = nlsMsgFallbackTargets[i];
    for (const auto &[key, spec] : sources) {
      if (spec.language != target || sources.count(spec.product + "-" + spec.facility + "-" + code) != 0) continue;
      const auto name = names.find(code);
      const auto base = sources.find(spec.product + "-" + spec.facility + "-us");
      if (name != names.end())
        cases.push_back({code, name->second, &spec, base == sources.end() ? nullptr : &base->second});
    }
  }
  return cases;
}

// The numbers to retrieve: the primary's and the base language's.
std::vector<std::int32_t> numbersOf(const Case &c) {
  std::set<std::int32_t> numbers;
  for (const FileSpec *spec : {c.primary, c.base})
    if (spec != nullptr)
      for (const Text &t : spec->messages) numbers.insert(static_cast<std::int32_t>(t.number));
  return {numbers.begin(), numbers.end()};
}

class MessageDemo : public ::testing::Test {
protected:
  void SetUp() override {
    // The embedded files, not a directory the environment might name.
    unsetenv(NLS_MESSAGE_DIR_VARIABLE);
    sources_ = demoSources();
    if (sources_.empty()) GTEST_SKIP() << "no message sources in " << LXU_TEST_MESSAGE_SOURCE_DIR;
    cases_ = demoCases(sources_);
  }
  std::map<std::string, FileSpec> sources_;
  std::vector<Case> cases_;
};

TEST_F(MessageDemo, EveryMessageIsItsSourceText) {
  std::set<std::string> statuses;
  for (const Case &c : cases_) {
    SCOPED_TRACE(c.primary->product + "-" + c.primary->facility + " in " + c.languageName);
    Language language(c.languageName.c_str());
    ASSERT_NE(language.get(), nullptr);
    Handle::Options options;
    options.product = c.primary->product;
    options.facility = c.primary->facility;
    Handle h(language.get(), options);
    ASSERT_EQ(h.core()->textState, NLS_MSG_STATE_OPEN);
    EXPECT_EQ(h.core()->noFallback, c.base == nullptr ? 1u : 0u);
    for (std::int32_t n : numbersOf(c)) {
      const Result wanted = expected(c.primary, c.base, n, c.primary->product, c.primary->facility);
      EXPECT_EQ(h.retrieve(n), wanted) << "message " << n;
      statuses.insert(c.code + ":" + std::to_string(wanted.status));
    }
  }
  // The demo messages exercise both files: some language has messages only the
  // base language has.
  bool fallback = false;
  for (const std::string &s : statuses) fallback = fallback || s.ends_with(":3");
  EXPECT_TRUE(fallback) << "no language has messages that only the base language has";
}

TEST_F(MessageDemo, CachedRetrievalReadsEachBlockOnce) {
  for (const Case &c : cases_) {
    SCOPED_TRACE(c.primary->product + "-" + c.primary->facility + " in " + c.languageName);
    Language language(c.languageName.c_str());
    ASSERT_NE(language.get(), nullptr);
    for (std::uint32_t flags : {0u, NLS_MSG_CACHE_TEXT_BLOCKS | NLS_MSG_CACHE_SECOND_BLOCKS}) {
      Handle::Options options;
      options.product = c.primary->product;
      options.facility = c.primary->facility;
      Handle h(language.get(), options);
      ASSERT_TRUE(h.attachCache(flags));
      // The own file's messages: with whole blocks cached, the second pass reads
      // nothing.
      std::vector<std::int32_t> own;
      for (const Text &t : c.primary->messages) own.push_back(static_cast<std::int32_t>(t.number));
      std::vector<Result> first;
      nlsTestReset();
      for (std::int32_t n : own) first.push_back(h.retrieve(n));
      if (flags != 0) {
        EXPECT_LE(nlsTestCallCount(NLS_TEST_MSG_READ_BLOCK), h.core()->textBlockCount + h.core()->secondBlockCount);
        nlsTestReset();
        for (std::size_t i = 0; i < own.size(); ++i) EXPECT_EQ(h.retrieve(own[i]), first[i]) << own[i];
        EXPECT_EQ(nlsTestCallCount(NLS_TEST_MSG_READ_BLOCK), 0u);
      }
      nlsTestOff();
      // Every message twice: the same status, attribute and texts, the model's.
      for (std::int32_t n : numbersOf(c)) {
        const Result wanted = expected(c.primary, c.base, n, c.primary->product, c.primary->facility);
        EXPECT_EQ(h.retrieve(n), wanted) << "message " << n;
        EXPECT_EQ(h.retrieve(n), wanted) << "message " << n << " again";
      }
    }
  }
}

} // namespace
} // namespace lxutest::msgtest
