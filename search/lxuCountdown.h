// search/lxuCountdown.h: the count of occurrences a search walks down, shared by
// the character search and the pattern search.
#ifndef LXU_SEARCH_COUNTDOWN_H
#define LXU_SEARCH_COUNTDOWN_H

#include <cstdint>

namespace lxu::search {

// Occurrences are counted in the search direction; each returns true when it
// was the one sought.
class Countdown {
public:
  explicit Countdown(std::uint32_t occurrence) noexcept : left_(occurrence) {}
  [[nodiscard]] bool reached() noexcept { return --left_ == 0; }

private:
  std::uint32_t left_;
};

} // namespace lxu::search

#endif // LXU_SEARCH_COUNTDOWN_H
