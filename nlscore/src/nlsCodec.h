// nlscore/src/nlsCodec.h: the converter family of a character set that is
// neither single-byte nor UTF-16 most significant byte first: how long its
// character at a position is, and its decoder and encoder (the exported
// converters of nls.h). The string conversions and nlsCharacterLength go through
// it; each family implements its three functions in its own file.
#ifndef NLS_CODEC_H
#define NLS_CODEC_H

#include <cstdint>

#include "nls.h"

namespace nls {

struct Codec {
  // The bytes of the character at bytes, reading at most available bytes, as
  // nlsCharacterLength documents (at least 1 when available is not 0).
  std::uint32_t (*length)(const unsigned char *charset, const unsigned char *bytes, std::uint32_t available) noexcept;
  std::uint32_t (*decode)(const unsigned char *charset, const unsigned char *bytes, std::uint32_t length);
  std::uint32_t (*encode)(const unsigned char *charset, unsigned char *out, std::uint32_t ch, std::uint32_t reserved,
                          nlsEnv *env);
};

// The family of charset by the dispatch rule of nls.h; null for a single-byte
// set (width 1, not shift-sensitive) and for a null charset. The UTF-16 set
// (2000) has one too, though its string conversions read it directly.
[[nodiscard]] const Codec *codecFor(const unsigned char *charset) noexcept;

// The length functions of the families (nlsUtf.cpp, nlsMultiByte.cpp).
std::uint32_t lengthGb18030(const unsigned char *, const unsigned char *, std::uint32_t) noexcept;
std::uint32_t lengthUtf8(const unsigned char *, const unsigned char *, std::uint32_t) noexcept;
std::uint32_t lengthUtfEbcdic(const unsigned char *, const unsigned char *, std::uint32_t) noexcept;
std::uint32_t lengthUtf8Full(const unsigned char *, const unsigned char *, std::uint32_t) noexcept;
std::uint32_t lengthUtf16Be(const unsigned char *, const unsigned char *, std::uint32_t) noexcept;
std::uint32_t lengthUtf16Le(const unsigned char *, const unsigned char *, std::uint32_t) noexcept;
std::uint32_t lengthUtf32(const unsigned char *, const unsigned char *, std::uint32_t) noexcept;
std::uint32_t lengthMultiByte(const unsigned char *, const unsigned char *, std::uint32_t) noexcept;

} // namespace nls

#endif // NLS_CODEC_H
