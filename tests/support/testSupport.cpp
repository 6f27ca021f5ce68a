// tests/support/testSupport.cpp: the shared context, the counting global area and
// the readers of the Unicode data files used as test input.
#include "support/testSupport.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "nlsTest.h"
#include "support/reference.h"

#ifndef LXU_TEST_UNICODE_DIR
#error "LXU_TEST_UNICODE_DIR must name the directory of the Unicode data files"
#endif
#ifndef LXU_TEST_DATA_DIR
// Adjacent string literals join here, so LXU_TEST_UNICODE_DIR has to be a string literal; the
// default is its parent directory.
#define LXU_TEST_DATA_DIR LXU_TEST_UNICODE_DIR "/.."
#endif

namespace lxutest {

lxuContext *ContextTest::ctx = nullptr;

void ContextTest::SetUpTestSuite() {
  ctx = lxuGetCtx(nullptr, nullptr, kByteLanguage);
  ASSERT_NE(ctx, nullptr) << "lxuGetCtx failed for " << kByteLanguage;
}

void ContextTest::TearDownTestSuite() {
  // Still null when SetUpTestSuite got no context, in which case there is nothing to release.
  if (ctx != nullptr) {
    EXPECT_EQ(lxuFreCtx(nullptr, ctx), 1);
  }
  ctx = nullptr;
}

// ---- CountingArea -------------------------------------------------------------------

CountingArea::CountingArea() : releaseTag_{this} {
  area_.allocate = &CountingArea::allocateBlock;
  area_.allocateContext = this;
  area_.release = &CountingArea::releaseBlock;
  // The address of a member, so it differs from `this` given to allocate. Both contexts point into
  // this object, which therefore must stay where it is while the area is in use.
  area_.releaseContext = &releaseTag_;
}

CountingArea::~CountingArea() {
  // Blocks still live are freed without being counted or logged as releases; a test that looks for
  // leaks has to read liveBlocks() before this runs.
  for (auto &[block, bytes] : live_) ::operator delete(block);
}

void *CountingArea::allocateBlock(void *self, std::size_t bytes) {
  auto *area = static_cast<CountingArea *>(self);
  if (area == nullptr || area->area_.allocateContext != self) {
    // Called with some other value than allocateContext: cannot even log it safely.
    std::abort();
  }
  // Counted before the comparison, and failed calls count too. After 5 allocations
  // failAllocation(1) sets failAt_ to 6, so the next call fails, and the one after it, number 7,
  // succeeds again.
  ++area->allocations_;
  if (area->failAt_ != 0 && area->allocations_ == area->failAt_) {
    area->events_.push_back({true, bytes, nullptr, nlsTestCallCount(NLS_TEST_TERM_ENV)});
    return nullptr;
  }
  void *block = ::operator new(bytes);
  // Fresh blocks hold a pattern, not zeros, so a reader of a field nobody wrote
  // sees garbage.
  std::memset(block, 0xA5, bytes);
  area->live_[block] = bytes;
  area->events_.push_back({true, bytes, block, nlsTestCallCount(NLS_TEST_TERM_ENV)});
  return block;
}

void CountingArea::releaseBlock(void *tag, void *block) {
  auto *releaseTag = static_cast<ReleaseTag *>(tag);
  CountingArea *area = releaseTag->owner;
  // The tag and its area must point at each other, so a tag that belongs to no area, or a copy of
  // one, stops the test run.
  if (area == nullptr || &area->releaseTag_ != releaseTag) std::abort();
  ++area->releases_;
  const auto found = area->live_.find(block);
  // A second release of a block, or a release of null, ends here: it is counted and recorded as
  // misuse but never reaches operator delete, so the test can go on and report it.
  if (found == area->live_.end()) {
    std::ostringstream text;
    text << "release of a block that is not live: " << block;
    area->misuse_.push_back(text.str());
    area->events_.push_back({false, 0, block, nlsTestCallCount(NLS_TEST_TERM_ENV)});
    return;
  }
  // Logged before the erase below, because the originally requested size is known only from the
  // live_ entry.
  area->events_.push_back({false, found->second, block, nlsTestCallCount(NLS_TEST_TERM_ENV)});
  ::operator delete(block);
  area->live_.erase(found);
}

// ---- Unicode data files ----------------------------------------------------------------

namespace {

std::ifstream openData(const std::string &path) {
  std::ifstream in(path);
  // A failure that does not stop the test: the caller gets a stream whose first getline fails and
  // so ends up with empty values.
  if (!in) ADD_FAILURE() << "cannot read " << path;
  return in;
}

std::vector<std::string> split(const std::string &line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream stream(line);
  while (std::getline(stream, field, separator)) fields.push_back(field);
  // getline yields no field after a final separator, so it is added here: "a;b;" gives "a", "b"
  // and "". Without it a line whose last field is empty would come out one field short.
  if (!line.empty() && line.back() == separator) fields.emplace_back();
  return fields;
}

std::string trim(const std::string &s) {
  const auto begin = s.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  const auto end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

} // namespace

// The file is parsed once for each field number asked for. The returned reference stays valid as
// other fields are added, since std::map does not move its elements.
const std::vector<std::string> &unicodeDataField(unsigned field) {
  static std::map<unsigned, std::vector<std::string>> cache;
  auto found = cache.find(field);
  if (found != cache.end()) return found->second;
  std::vector<std::string> values(kMaxCodePoint + 1);
  std::ifstream in = openData(std::string(LXU_TEST_UNICODE_DIR) + "/UnicodeData.txt");
  std::string line;
  std::uint32_t rangeStart = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = split(line, ';');
    if (fields.size() < 15 || field >= fields.size()) continue;
    const std::uint32_t cp = static_cast<std::uint32_t>(std::stoul(fields[0], nullptr, 16));
    const std::string &name = fields[1];
    // A First line only remembers where its range starts; the Last line that follows fills the
    // whole range, both ends included, with its own field. First at 3400 and Last at 4DBF set
    // 0x3400 to 0x4DBF.
    if (name.size() > 8 && name.compare(name.size() - 8, 8, ", First>") == 0) {
      rangeStart = cp;
      continue;
    }
    if (name.size() > 7 && name.compare(name.size() - 7, 7, ", Last>") == 0) {
      for (std::uint32_t c = rangeStart; c <= cp; ++c) values[c] = fields[field];
      continue;
    }
    values[cp] = fields[field];
  }
  return cache.emplace(field, std::move(values)).first->second;
}

const std::vector<std::string> &eastAsianWidths() {
  static const std::vector<std::string> widths = [] {
    std::vector<std::string> values(kMaxCodePoint + 1);
    std::ifstream in = openData(std::string(LXU_TEST_UNICODE_DIR) + "/EastAsianWidth.txt");
    std::string line;
    while (std::getline(in, line)) {
      // Without a '#', find gives npos and substr keeps the whole line.
      const std::string data = trim(line.substr(0, line.find('#')));
      if (data.empty()) continue;
      const std::vector<std::string> fields = split(data, ';');
      if (fields.size() != 2) continue;
      const std::string range = trim(fields[0]);
      const auto dots = range.find("..");
      // For a single code point dots is npos, so substr takes all of it and last equals first;
      // "0020..007E" gives 0x20 and 0x7E.
      const std::uint32_t first = static_cast<std::uint32_t>(std::stoul(range.substr(0, dots), nullptr, 16));
      const std::uint32_t last =
          dots == std::string::npos ? first : static_cast<std::uint32_t>(std::stoul(range.substr(dots + 2), nullptr, 16));
      for (std::uint32_t c = first; c <= last; ++c) values[c] = trim(fields[1]);
    }
    return values;
  }();
  return widths;
}

std::string utf16Language() {
  std::ifstream in(std::string(LXU_TEST_DATA_DIR) + "/languages.txt");
  std::string line;
  while (std::getline(in, line)) {
    const std::string data = trim(line.substr(0, line.find('#')));
    if (data.empty()) continue;
    std::istringstream words(data);
    std::vector<std::string> fields;
    std::string word;
    while (words >> word) fields.push_back(word);
    for (const std::string &f : fields) {
      // Any word of the line may match, but only as a whole and in this case; the result is the
      // line's first word. A file that cannot be opened gives the same empty string as one without
      // a match.
      if (f == "UTF-16" || f == "UTF16") return fields.empty() ? std::string() : fields[0];
    }
  }
  return {};
}

} // namespace lxutest
