// context/lxuItemText.h: measuring a language item the NLS core wrote into a
// buffer. An item is a text in the language's character set ended by a zero unit
// of that set's width, which is what the language-item handles and the message
// handle's language code both read.
#ifndef LXU_CONTEXT_LXU_ITEM_TEXT_H
#define LXU_CONTEXT_LXU_ITEM_TEXT_H

#include <cstdint>

#include "layout/charData.h"
#include "lxu.h"
#include "nls.h"

namespace lxu {

// The width of the zero unit that ends a text of the language's set: 2 in a
// UTF-16 language; for the sets whose texts are made of wider units than bytes
// (UTF-16 either way round, UTF-32) their unit, since a zero byte inside a
// character is no terminator there (every ASCII character of a UTF-16 text has
// one); else 1. A null charset counts as a byte set.
[[nodiscard]] inline std::uint32_t itemTerminatorWidth(const lxuContext *ctx, const unsigned char *charset) noexcept {
  namespace cd = layout::chardata;
  if ((ctx->handleFlags & NLS_HANDLE_UTF16) != 0) return 2;
  if (charset == nullptr) return 1;
  const std::uint32_t flags = cd::load(charset, cd::kCharsetFlags);
  if ((flags & cd::kFlagFourByteUnicode) != 0) return 4;
  if ((flags & cd::kFlagUtf16BigEndian) != 0) return 2;
  return cd::load(charset, cd::kCharsetId) == NLS_CHARSET_UTF16LE ? 2 : 1;
}

// The bytes of the text in buffer (bufferBytes long) before its terminator, a
// zero unit of width bytes, never past the buffer. A buffer without a
// terminator is taken whole, to its last whole unit.
[[nodiscard]] inline std::uint32_t itemTextBytes(const unsigned char *buffer, std::uint32_t bufferBytes,
                                                 std::uint32_t width) noexcept {
  std::uint32_t n = 0;
  for (; n + width <= bufferBytes; n += width) {
    std::uint32_t zeros = 0;
    while (zeros < width && buffer[n + zeros] == 0) ++zeros;
    if (zeros == width) return n;
  }
  return n;
}

} // namespace lxu

#endif // LXU_CONTEXT_LXU_ITEM_TEXT_H
