// context/lxuCharData.h: the character data object bound to a context, and the
// case index the NLS core derived from it, fetched through the environment on
// every call; no pointer to either is kept anywhere. Their layouts and readers are
// layout/charData.h, layout/charDataReader.h and layout/caseIndex.h.
#ifndef LXU_CONTEXT_CHAR_DATA_H
#define LXU_CONTEXT_CHAR_DATA_H

#include "context/lxuUnicode.h"
#include "layout/caseIndex.h"
#include "layout/charDataReader.h"
#include "nls.h"

namespace lxu {

namespace cd = layout::chardata;

// The character data object of ctx. A context returned by lxuGetCtx or
// lxuCvtToCtx always has it.
[[nodiscard]] inline const unsigned char *charData(const lxuContext *ctx) noexcept {
  return ctx->environment->objectDirectory->objectTable[ctx->unicodeIndex];
}

// The case index the NLS core derived from that object, or null when it has none
// (the case mappings then search the object's pair tables).
[[nodiscard]] inline const layout::caseindex::CaseIndex *caseIndex(const lxuContext *ctx) noexcept {
  const void *const *indexes = ctx->environment->objectDirectory->indexTable;
  return indexes == nullptr ? nullptr : static_cast<const layout::caseindex::CaseIndex *>(indexes[ctx->unicodeIndex]);
}

// The same, or null when ctx has no environment, directory or loaded object.
[[nodiscard]] inline const unsigned char *charDataIfLoaded(const lxuContext *ctx) noexcept {
  if (ctx == nullptr || ctx->environment == nullptr) return nullptr;
  const nlsObjectDirectory *directory = ctx->environment->objectDirectory;
  if (directory == nullptr || ctx->unicodeIndex == 0 || ctx->unicodeIndex >= directory->objectCount)
    return nullptr;
  return directory->objectTable[ctx->unicodeIndex];
}

} // namespace lxu

#endif // LXU_CONTEXT_CHAR_DATA_H
