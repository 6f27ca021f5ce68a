// layout/object.h: what every NLS data object image shares: typed field positions
// read by copying bytes, the identification header at 0x000..0x05C and its checksum.
// The layout headers include only the standard library, so the data compiler, the
// NLS core and lxu all build on them without depending on one another.
#ifndef LAYOUT_OBJECT_H
#define LAYOUT_OBJECT_H

#include <cstdint>
#include <cstring>

namespace layout {

// A field of an object image: its byte position, with its type stated once here so
// that no reader can load it with another width.
template <class T>
struct Field {
  std::uint32_t at;
  [[nodiscard]] constexpr std::uint32_t end() const noexcept { return at + sizeof(T); }
};

// A fixed array of count elements of type T at byte position at.
template <class T, std::uint32_t Count>
struct Array {
  std::uint32_t at;
  static constexpr std::uint32_t kCount = Count;
  [[nodiscard]] constexpr std::uint32_t offsetOf(std::uint32_t index) const noexcept {
    return at + index * sizeof(T);
  }
  [[nodiscard]] constexpr std::uint32_t end() const noexcept { return at + Count * sizeof(T); }
};

// Reads a T at byte offset of an image by copying its bytes, so no alignment or
// aliasing assumption is made about the image. Fields are in host byte order.
template <class T>
[[nodiscard]] inline T load(const unsigned char *bytes, std::uint32_t offset) noexcept {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

template <class T>
[[nodiscard]] inline T load(const unsigned char *object, Field<T> field) noexcept {
  return load<T>(object, field.at);
}

template <class T, std::uint32_t Count>
[[nodiscard]] inline T load(const unsigned char *object, Array<T, Count> array, std::uint32_t index) noexcept {
  return load<T>(object, array.offsetOf(index));
}

// ---- Identification header, the same in every object -------------------------------
//
// Our own fields; the positions from 0x05C on belong to the kind of object.
inline constexpr Array<char, 4> kMagic{0x000};          // "NLSO"
inline constexpr Field<std::uint16_t> kFormatVersion{0x004}; // kCurrentFormat
inline constexpr Field<std::uint16_t> kObjectKind{0x006};    // NLS_KIND_*
inline constexpr Field<std::uint32_t> kObjectBytes{0x008};   // size of the whole object
inline constexpr Field<std::uint32_t> kChecksum{0x00C};      // FNV-1a of the object, this field as 0
inline constexpr Array<char, 16> kUnicodeVersion{0x010};     // e.g. "15.0.0", zero padded
inline constexpr Array<char, 32> kObjectName{0x020};         // e.g. "UTF-16", zero padded
inline constexpr Array<char, 28> kProducer{0x040};           // "tools/datac", zero padded
inline constexpr std::uint32_t kIdentificationEnd = 0x05C;

static_assert(kMagic.end() == kFormatVersion.at && kFormatVersion.end() == kObjectKind.at);
static_assert(kObjectKind.end() == kObjectBytes.at && kObjectBytes.end() == kChecksum.at);
static_assert(kChecksum.end() == kUnicodeVersion.at && kUnicodeVersion.end() == kObjectName.at);
static_assert(kObjectName.end() == kProducer.at && kProducer.end() == kIdentificationEnd);

inline constexpr char kMagicBytes[4] = {'N', 'L', 'S', 'O'};
inline constexpr std::uint16_t kCurrentFormat = 1;

// FNV-1a over bytes bytes of image with the 32-bit field at fieldAt read as zero:
// the checksum of an image that stores it in that field.
[[nodiscard]] inline std::uint32_t fnv1aWithoutField(const unsigned char *image, std::uint32_t bytes,
                                                     std::uint32_t fieldAt) noexcept {
  std::uint32_t hash = 2166136261u;
  for (std::uint32_t i = 0; i < bytes; ++i) {
    const unsigned char b = (i >= fieldAt && i < fieldAt + 4) ? 0 : image[i];
    hash = (hash ^ b) * 16777619u;
  }
  return hash;
}

// FNV-1a over the object bytes with the checksum field read as zero.
[[nodiscard]] inline std::uint32_t checksum(const unsigned char *object, std::uint32_t bytes) noexcept {
  return fnv1aWithoutField(object, bytes, kChecksum.at);
}

} // namespace layout

#endif // LAYOUT_OBJECT_H
