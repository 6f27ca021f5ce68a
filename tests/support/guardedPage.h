// tests/support/guardedPage.h: a page of code units followed by one that cannot be
// read or written, so that a string placed against its end faults on any access
// past it. Block-wise scans may read past a string's end only inside the aligned
// block that holds its last unit; one that reads further faults here, with or
// without a sanitizer.
#ifndef LXU_TESTS_SUPPORT_GUARDED_PAGE_H
#define LXU_TESTS_SUPPORT_GUARDED_PAGE_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "lxu.h"

namespace lxutest {

class GuardedPage {
public:
  GuardedPage() : pageBytes_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    void *map = mmap(nullptr, 2 * pageBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) std::abort();
    base_ = static_cast<unsigned char *>(map);
    if (mprotect(base_ + pageBytes_, pageBytes_, PROT_NONE) != 0) std::abort();
  }
  GuardedPage(const GuardedPage &) = delete;
  GuardedPage &operator=(const GuardedPage &) = delete;
  ~GuardedPage() { munmap(base_, 2 * pageBytes_); }

  // The units the readable page holds.
  [[nodiscard]] std::size_t units() const { return pageBytes_ / sizeof(lxuCodeUnit); }
  // One past the last readable unit: the first unit of the guard page.
  [[nodiscard]] lxuCodeUnit *end() { return reinterpret_cast<lxuCodeUnit *>(base_ + pageBytes_); }

  // Copies text (any sequence of units with size() and []) so that it ends
  // gapUnits before the guard page, fills the gap with gapFill, and returns where
  // the text begins.
  template <class Units>
  lxuCodeUnit *place(const Units &text, std::size_t gapUnits = 0, lxuCodeUnit gapFill = 0) {
    lxuCodeUnit *gap = end() - gapUnits;
    for (std::size_t i = 0; i < gapUnits; ++i) gap[i] = gapFill;
    lxuCodeUnit *start = gap - text.size();
    for (std::size_t i = 0; i < text.size(); ++i) start[i] = text[i];
    return start;
  }

private:
  std::size_t pageBytes_;
  unsigned char *base_;
};

// The offset of p in its aligned 16-byte block, in units: 0..7.
[[nodiscard]] inline std::size_t alignmentOf(const lxuCodeUnit *p) {
  return (reinterpret_cast<std::uintptr_t>(p) % 16) / sizeof(lxuCodeUnit);
}

} // namespace lxutest

#endif // LXU_TESTS_SUPPORT_GUARDED_PAGE_H
