// nlscore/src/nlsText.h: what the core's own files need of a character set's
// text beyond the exported conversions: the length of one character and of a
// terminator, and whether a text is made of characters the set maps.
#ifndef NLS_TEXT_H
#define NLS_TEXT_H

#include <cstdint>

namespace nls {

// The bytes of the whole character at the start of text, at most available
// bytes, in charset: 1 in a single-byte set; 2, or 4 for a surrogate pair, in
// the UTF-16 set. available is what is left of the text: a high surrogate whose
// low surrogate does not lie within it is a lone surrogate, a character of 2
// bytes, as the conversions read it. 0 when available holds no whole character
// (an empty text, an odd last byte of a UTF-16 text), for a null charset or
// text, and for a set without a converter.
[[nodiscard]] std::uint32_t characterBytes(const unsigned char *charset, const unsigned char *text,
                                           std::uint32_t available) noexcept;

// The bytes of the terminator of a text in charset: 2 for UTF-16, else 1
// (also for a null charset).
[[nodiscard]] std::uint32_t terminatorBytes(const unsigned char *charset) noexcept;

// True when the bytes bytes of text are whole characters that charset maps
// (none reads as U+FFFD unless the set maps it to U+FFFD, no unit is cut). In the
// UTF-16 set that is any even length, lone surrogates included, since they pass
// through the conversions unchanged. An empty text is well formed; a null
// charset, a null text of some bytes and a set without a converter are not.
[[nodiscard]] bool wellFormedText(const unsigned char *charset, const unsigned char *text,
                                  std::uint32_t bytes) noexcept;

} // namespace nls

#endif // NLS_TEXT_H
