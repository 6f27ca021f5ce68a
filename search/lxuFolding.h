// search/lxuFolding.h: what the searches that compare through lower-case mappings
// share: the units below U+0080 that can match a folded character.
#ifndef LXU_SEARCH_FOLDING_H
#define LXU_SEARCH_FOLDING_H

#include <cstdint>

#include "char/lxuChar.h"
#include "string/lxuScan.h"

namespace lxu::search {

// Units below U+0080 change case only between A-Z and a-z, each the other's
// mapping (the data compiler and the NLS core's load check hold every object to
// it), so the only units below it whose lower-case mapping is a given value are
// that value and, for a lower-case letter, its upper-case partner, and none maps
// to a pair's key. Every other unit that may match is at or above U+0080.
inline constexpr scan::Unit kFoldBound = 0x80;

// The units a folded search must stop at for the character sought: its
// lower-case mapping, that mapping's upper-case partner, and everything at or
// above U+0080; the comparison then decides.
[[nodiscard]] inline scan::EitherUnitOrAbove foldedCandidates(const CaseData &data, std::uint32_t sought) noexcept {
  const std::uint32_t lower = lowerCaseOf(data, sought);
  if (lower >= kFoldBound) return {kFoldBound, kFoldBound, kFoldBound};
  const std::uint32_t upper = upperCaseOf(data, lower);
  return {static_cast<scan::Unit>(lower), static_cast<scan::Unit>(upper < kFoldBound ? upper : lower), kFoldBound};
}

} // namespace lxu::search

#endif // LXU_SEARCH_FOLDING_H
