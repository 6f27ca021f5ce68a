// search/lxuBoundary.h: the steps of the boundary search that live in their own
// files, shared by lxuSchBoundary.
#ifndef LXU_SEARCH_BOUNDARY_H
#define LXU_SEARCH_BOUNDARY_H

#include <cstdint>

#include "context/lxuUnicode.h"

namespace lxu::boundary {

// Line kind (search/lxuLineBreak.cpp). previousLine: p is the last unit before
// the boundary searched from; returns the start of the line segment that ends
// there (start itself at the beginning), or null. nextLine: p is the first unit
// of a segment; returns the first unit of the next one, or null, lowering budget
// (units left, LXU_LENGTH_TO_ZERO: up to the zero unit) by the distance advanced.
[[nodiscard]] const lxuCodeUnit *previousLine(lxuContext *ctx, const lxuCodeUnit *p,
                                              const lxuCodeUnit *start) noexcept;
[[nodiscard]] const lxuCodeUnit *nextLine(lxuContext *ctx, const lxuCodeUnit *p, std::uint32_t &budget) noexcept;

} // namespace lxu::boundary

#endif // LXU_SEARCH_BOUNDARY_H
