// search/lxuLineBreak.cpp: line-break opportunities through the pair table.
#include "search/lxuBoundary.h"

namespace lxu::boundary {
const lxuCodeUnit *previousLine(lxuContext *, const lxuCodeUnit *, const lxuCodeUnit *) noexcept { return nullptr; }
const lxuCodeUnit *nextLine(lxuContext *, const lxuCodeUnit *, std::uint32_t &) noexcept { return nullptr; }
} // namespace lxu::boundary
