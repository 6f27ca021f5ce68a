// tests/support/searchBuffers.h: the buffers the search tests run each search on:
// exactly sized heap copies and copies against an unreadable page, so that a
// read past what a search may read faults.
#ifndef LXU_TESTS_SUPPORT_SEARCH_BUFFERS_H
#define LXU_TESTS_SUPPORT_SEARCH_BUFFERS_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lxu.h"
#include "support/guardedPage.h"
#include "support/reference.h"

namespace lxutest {

// Exactly sized heap copies, so that a read past what the search may read is a
// fault under the sanitizers: with a given length the first len units alone,
// with LXU_LENGTH_TO_ZERO the units and a terminator.
inline std::vector<lxuCodeUnit> bufferOf(const std::u16string &s, std::uint32_t len) {
  EXPECT_TRUE(len == LXU_LENGTH_TO_ZERO || len <= s.size()) << "a length past the units given: " << hexUnits(s);
  std::vector<lxuCodeUnit> buffer(s.begin(), s.begin() + (len == LXU_LENGTH_TO_ZERO ? s.size() : std::min<std::size_t>(len, s.size())));
  if (len == LXU_LENGTH_TO_ZERO) buffer.push_back(0);
  if (buffer.empty()) buffer.push_back(u'Q'); // a valid pointer that no search with length 0 reads
  return buffer;
}

struct Outcome {
  long got; // -2 when the two runs disagree
  long expected;
};

// Each search runs twice: on the heap copies, and on copies that end against an
// unreadable page at the next of the eight alignments in turn, gaps filled with
// a unit that is not zero. Both must give the same offset.
inline GuardedPage &textPage() {
  static GuardedPage page;
  return page;
}
inline GuardedPage &otherPage() {
  static GuardedPage page;
  return page;
}
inline std::size_t nextGap() {
  static std::size_t calls = 0;
  return calls++ % 8;
}

} // namespace lxutest

#endif // LXU_TESTS_SUPPORT_SEARCH_BUFFERS_H
