// tests/support/breakTest.h: what the boundary tests share: building texts, the
// lines of a Unicode break-test file with their boundaries, and one boundary
// search reported as a position.
#ifndef LXU_TESTS_SUPPORT_BREAK_TEST_H
#define LXU_TESTS_SUPPORT_BREAK_TEST_H

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lxu.h"

namespace breaktest {

using Units = std::vector<lxuCodeUnit>;

inline void appendCodePoint(Units &u, std::uint32_t cp) {
  if (cp >= 0x10000) {
    u.push_back(static_cast<lxuCodeUnit>(0xD800 + ((cp - 0x10000) >> 10)));
    u.push_back(static_cast<lxuCodeUnit>(0xDC00 + (cp & 0x3FF)));
  } else {
    u.push_back(static_cast<lxuCodeUnit>(cp));
  }
}

inline Units ascii(const char *s) {
  Units u;
  for (; *s != 0; ++s) u.push_back(static_cast<unsigned char>(*s));
  return u;
}

// One line of a break-test file: its text and the boundaries strictly inside it.
struct BreakLine {
  Units text;
  std::set<long> interior; // in units
};

// The lines of data/unicode/auxiliary/<name>.
inline std::vector<BreakLine> readBreakTest(const std::string &name) {
  std::ifstream in(std::string(LXU_TEST_UNICODE_DIR) + "/auxiliary/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<BreakLine> lines;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line.substr(0, line.find('#')));
    std::string token;
    BreakLine b;
    while (fields >> token) {
      if (token == "\xC3\xB7") { // ÷
        if (!b.text.empty()) b.interior.insert(static_cast<long>(b.text.size()));
      } else if (token != "\xC3\x97") { // ×
        appendCodePoint(b.text, static_cast<std::uint32_t>(std::stoul(token, nullptr, 16)));
      }
    }
    if (b.text.empty()) continue;
    b.interior.erase(static_cast<long>(b.text.size()));
    lines.push_back(std::move(b));
  }
  return lines;
}

// The position (units from text) of a search, -1 for NULL. The text is copied
// with a zero unit after it, where searches to the zero unit end.
inline long search(lxuContext *ctx, const Units &text, std::uint32_t len, std::uint32_t count, std::uint32_t flags) {
  Units z = text;
  z.push_back(0);
  const lxuCodeUnit *r = lxuSchBoundary(ctx, z.data(), len, count, flags);
  return r == nullptr ? -1 : static_cast<long>(r - z.data());
}

} // namespace breaktest

#endif // LXU_TESTS_SUPPORT_BREAK_TEST_H
