// context/lxuLangItems.cpp: language items as UTF-16. The NLS core keeps each
// item of a language handle as a text in the language's character set; each
// function here is one conversion between UTF-16 and that set and one core call.
// Texts pass through fixed local buffers (102 bytes for a value read, 100 for a
// text given), and every conversion stops at a character boundary.
#include "context/lxuItemText.h"
#include "context/lxuUnicode.h"
#include "layout/charData.h"
#include "nls.h"

namespace lxu {
namespace {

inline constexpr std::uint32_t kValueBytes = 102; // an item value read from the core
inline constexpr std::uint32_t kTextBytes = 100;  // a name or value given to the core

// The language's own character-set object.
[[nodiscard]] const unsigned char *languageCharset(const lxuContext *ctx) noexcept {
  return ctx->environment->objectDirectory->objectTable[ctx->charsetIndex];
}

} // namespace
} // namespace lxu

using namespace lxu;

// The buffer starts as an empty text, and an item the core cannot give stays
// empty: nothing is measured that the core did not write.
LXU_EXPORT uint32_t lxuGetTxtHnd(lxuContext *ctx, lxuCodeUnit *dst, uint32_t capacity, uint32_t item) noexcept {
  unsigned char buffer[kValueBytes];
  buffer[0] = 0;
  buffer[1] = 0;
  nlsEnv *env = ctx->environment;
  if (nlsGetLangInfo(ctx, item, reinterpret_cast<char *>(buffer), kValueBytes, env) == nullptr) return 0;
  const unsigned char *charset = languageCharset(ctx);
  const std::uint32_t bytes = itemTextBytes(buffer, kValueBytes, itemTerminatorWidth(ctx, charset));
  return nlsTextToUtf16(dst, capacity, buffer, charset, bytes, 0, env);
}

LXU_EXPORT int32_t lxuMatItemHnd(lxuContext *ctx, const lxuCodeUnit *text, uint32_t length, uint32_t kind,
                                 uint32_t options) noexcept {
  unsigned char buffer[kTextBytes];
  nlsEnv *env = ctx->environment;
  const std::uint32_t n = nlsUtf16ToText(buffer, languageCharset(ctx), kTextBytes, text, length, 0, env);
  return nlsFindLangItem(ctx, buffer, n, kind, options, env);
}

LXU_EXPORT int32_t lxuModTxtHnd(lxuContext *ctx, const lxuCodeUnit *text, uint32_t length, uint32_t item,
                                uint32_t flags) noexcept {
  unsigned char buffer[kTextBytes];
  nlsEnv *env = ctx->environment;
  const std::uint32_t n = nlsUtf16ToText(buffer, languageCharset(ctx), kTextBytes, text, length, 0, env);
  return nlsModifyLangItem(ctx, buffer, n, item, flags & LXU_ITEM_DEFAULT, flags & LXU_ITEM_CHECK, env);
}
