// context/lxuLangItems.cpp: language items as UTF-16. The NLS core keeps each
// item of a language handle as a text in the language's character set; each
// function here is one conversion between UTF-16 and that set and one core call.
// Texts pass through fixed local buffers (102 bytes for a value read, 100 for a
// text given), and every conversion stops at a character boundary.
#include "context/lxuUnicode.h"
#include "layout/charData.h"
#include "nls.h"

namespace lxu {
namespace {

namespace cd = layout::chardata;

inline constexpr std::uint32_t kValueBytes = 102; // an item value read from the core
inline constexpr std::uint32_t kTextBytes = 100;  // a name or value given to the core

// The language's own character-set object.
[[nodiscard]] const unsigned char *languageCharset(const lxuContext *ctx) noexcept {
  return ctx->environment->objectDirectory->objectTable[ctx->charsetIndex];
}

// The width of the zero unit that ends a text of the language's set: 2 in a
// UTF-16 language; for the sets whose texts are made of wider units than bytes
// (UTF-16 least significant byte first, UTF-32) their unit, since a zero byte
// inside a character is no terminator there; else 1.
[[nodiscard]] std::uint32_t terminatorWidth(const lxuContext *ctx, const unsigned char *charset) noexcept {
  if ((ctx->handleFlags & NLS_HANDLE_UTF16) != 0) return 2;
  if (cd::load(charset, cd::kCharsetFlags) & cd::kFlagFourByteUnicode) return 4;
  return cd::load(charset, cd::kCharsetId) == NLS_CHARSET_UTF16LE ? 2 : 1;
}

// The bytes of the text in buffer before its terminator, a zero unit of width
// bytes, never past the buffer. A buffer without a terminator is taken whole.
[[nodiscard]] std::uint32_t textBytes(const unsigned char *buffer, std::uint32_t width) noexcept {
  std::uint32_t n = 0;
  for (; n + width <= kValueBytes; n += width) {
    std::uint32_t i = 0;
    while (i < width && buffer[n + i] == 0) ++i;
    if (i == width) return n;
  }
  return n;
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
  const std::uint32_t bytes = textBytes(buffer, terminatorWidth(ctx, charset));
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
