// fuzz/fuzzText.cpp: the NLS core's text conversions (nlsTextToUtf16,
// nlsUtf16ToText, nlsConvertText) for US7ASCII, ISO-8859-1 and UTF-16 against
// plain per-character references read from the sets' tables: the result is the
// longest run of whole characters that fits, the count is what was written, and
// round trips hold where they must. Every destination ends its heap block and
// every source fills its own, so AddressSanitizer reports a write past the
// capacity or a read past the source length.
// Input: a mode byte, a byte choosing the sets, a 16-bit capacity, then the text
// (bytes of the source set, or little-endian UTF-16 units).
#include <cstring>
#include <memory>

#include "fuzzSupport.h"
#include "layout/charDataReader.h"
#include "nlscore/src/nlsText.h"

namespace {
namespace cd = layout::chardata;

using Bytes = std::vector<unsigned char>;
using Units = std::vector<std::uint16_t>;

constexpr std::uint16_t kReplacement = 0xFFFD;
constexpr std::uint32_t kSetCount = 3;
constexpr const char *kSetNames[kSetCount] = {"US7ASCII", "ISO-8859-1", "UTF-16"};
constexpr std::uint32_t kSetIds[kSetCount] = {1, 31, NLS_CHARSET_UTF16};

// The three sets' objects, loaded into an environment of the run's own once. A
// run without them cannot test anything, so it stops.
const unsigned char *const *setObjects() {
  static const unsigned char *objects[kSetCount] = {};
  static nlsEnv env;
  static const bool loaded = [] {
    std::uint32_t status = 0;
    void *global = nlsInitGlobal(nullptr, 1, &status);
    if (nlsInitEnv(&env, global, nullptr, 0) != 1) return false;
    for (std::uint32_t s = 0; s < kSetCount; ++s) {
      const std::uint32_t index = nlsCharsetIdToIndex(kSetIds[s], nullptr, NLS_KIND_CHARSET, nullptr, 0);
      if (index == 0 || nlsLoadObject(index, NLS_KIND_CHARSET, &env) == 0) return false;
      objects[s] = env.objectDirectory->objectTable[index];
    }
    return true;
  }();
  if (!loaded) {
    std::fprintf(stderr, "fuzz: character sets not loaded: %s\n", nlsLastError());
    std::abort();
  }
  return objects;
}

bool isUtf16(std::uint32_t set) { return kSetIds[set] == NLS_CHARSET_UTF16; }

// ---- References: texts as lists of characters ----------------------------------------

// The characters of a byte text, each as its UTF-16 units, and the bytes each took.
struct Decoded {
  std::vector<Units> characters;
  std::vector<std::uint32_t> bytes;
};

Decoded decode(std::uint32_t set, const unsigned char *object, const Bytes &text) {
  Decoded d;
  if (!isUtf16(set)) {
    for (unsigned char b : text) {
      d.characters.push_back({layout::load(object, cd::kToUnicodeTable, b)});
      d.bytes.push_back(1);
    }
    return d;
  }
  std::size_t i = 0;
  for (; i + 1 < text.size(); i += 2) {
    const std::uint16_t u = static_cast<std::uint16_t>(text[i] << 8 | text[i + 1]);
    if (fuzz::isHigh(u) && i + 3 < text.size()) {
      const std::uint16_t low = static_cast<std::uint16_t>(text[i + 2] << 8 | text[i + 3]);
      if (fuzz::isLow(low)) {
        d.characters.push_back({u, low});
        d.bytes.push_back(4);
        i += 2;
        continue;
      }
    }
    d.characters.push_back({u});
    d.bytes.push_back(2);
  }
  if (i < text.size()) { // an odd last byte
    d.characters.push_back({kReplacement});
    d.bytes.push_back(1);
  }
  return d;
}

// The characters of a UTF-16 text: a pair is one, a lone surrogate one of its own.
std::vector<Units> characters(const Units &text) {
  std::vector<Units> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (fuzz::isHigh(text[i]) && i + 1 < text.size() && fuzz::isLow(text[i + 1])) {
      out.push_back({text[i], text[i + 1]});
      ++i;
    } else {
      out.push_back({text[i]});
    }
  }
  return out;
}

// One character in a set: a single-byte set's byte for its first unit from the
// UTF-16 -> byte table (a pair takes the substitute its high surrogate has),
// the UTF-16 set's units most significant byte first.
Bytes encode(std::uint32_t set, const unsigned char *object, const Units &character) {
  if (!isUtf16(set)) {
    const unsigned char *table = cd::table(object, cd::kFromUnicodeOffset);
    const std::uint32_t u = character[0];
    const auto leaf = layout::load<std::uint32_t>(table, (u >> 8) * cd::kNodeBytes);
    return {table[leaf + (u & 0xFF)]};
  }
  Bytes out;
  for (std::uint16_t u : character) {
    out.push_back(static_cast<unsigned char>(u >> 8));
    out.push_back(static_cast<unsigned char>(u));
  }
  return out;
}

// The longest run of whole pieces that fits capacity, joined.
template <class Out>
Out fitting(const std::vector<Out> &pieces, std::uint32_t capacity) {
  Out out;
  for (const Out &p : pieces) {
    if (out.size() + p.size() > capacity) break;
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}
template <class Out>
std::uint32_t totalSize(const std::vector<Out> &pieces) {
  std::uint32_t n = 0;
  for (const Out &p : pieces) n += static_cast<std::uint32_t>(p.size());
  return n;
}

// ---- The calls, each in blocks of exactly their sizes ---------------------------------------

Units callToUtf16(std::uint32_t set, const Bytes &text, std::uint32_t capacity) {
  std::unique_ptr<unsigned char[]> src(new unsigned char[text.size()]);
  if (!text.empty()) std::memcpy(src.get(), text.data(), text.size());
  std::unique_ptr<std::uint16_t[]> dst(new std::uint16_t[capacity]);
  const std::uint32_t n = nlsTextToUtf16(dst.get(), capacity, src.get(), setObjects()[set],
                                         static_cast<std::uint32_t>(text.size()), 0, nullptr);
  if (n > capacity) fuzz::fail("nlsTextToUtf16(%s, capacity %u) returned %u", kSetNames[set], capacity, n);
  return Units(dst.get(), dst.get() + n);
}

Bytes callToText(std::uint32_t set, const Units &text, std::uint32_t capacity) {
  std::unique_ptr<std::uint16_t[]> src(new std::uint16_t[text.size()]);
  if (!text.empty()) std::memcpy(src.get(), text.data(), text.size() * 2);
  std::unique_ptr<unsigned char[]> dst(new unsigned char[capacity]);
  const std::uint32_t n = nlsUtf16ToText(dst.get(), setObjects()[set], capacity, src.get(),
                                         static_cast<std::uint32_t>(text.size()), 0, nullptr);
  if (n > capacity) fuzz::fail("nlsUtf16ToText(%s, capacity %u) returned %u", kSetNames[set], capacity, n);
  return Bytes(dst.get(), dst.get() + n);
}

Bytes callConvert(std::uint32_t to, std::uint32_t from, const Bytes &text, std::uint32_t capacity) {
  std::unique_ptr<unsigned char[]> src(new unsigned char[text.size()]);
  if (!text.empty()) std::memcpy(src.get(), text.data(), text.size());
  std::unique_ptr<unsigned char[]> dst(new unsigned char[capacity]);
  const std::uint32_t n = nlsConvertText(dst.get(), setObjects()[to], capacity, src.get(), setObjects()[from],
                                         static_cast<std::uint32_t>(text.size()), nullptr);
  if (n > capacity) fuzz::fail("nlsConvertText(%s -> %s, capacity %u) returned %u", kSetNames[from], kSetNames[to], capacity, n);
  return Bytes(dst.get(), dst.get() + n);
}

// A capacity from the option word: around the full result, exactly it, one short.
std::uint32_t chooseCapacity(std::uint32_t mode, std::uint32_t word, std::uint32_t full) {
  switch (mode) {
  case 0: return full;
  case 1: return full > 0 ? full - 1 : 0;
  default: return word % (full + 4);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const unsigned char *const *objects = setObjects();
  fuzz::Input in(data, size);
  const std::uint32_t mode = in.byte();
  const std::uint32_t choice = in.byte();
  const std::uint32_t word = in.byte() | static_cast<std::uint32_t>(in.byte()) << 8;
  const std::uint32_t from = (choice & 0xF) % kSetCount;
  const std::uint32_t to = (choice >> 4) % kSetCount;
  const std::uint32_t capacityMode = (mode >> 2) % 3;
  const Bytes text(in.rest(), in.rest() + in.restBytes());

  switch (mode % 3) {
  case 0: { // text -> UTF-16
    const Decoded d = decode(from, objects[from], text);
    const std::uint32_t capacity = chooseCapacity(capacityMode, word, totalSize(d.characters));
    if (callToUtf16(from, text, capacity) != fitting(d.characters, capacity))
      fuzz::fail("nlsTextToUtf16(%s, %zu bytes, capacity %u): not the whole characters that fit", kSetNames[from],
                 text.size(), capacity);
    // The helpers walk the same characters. A text is well formed when no
    // character read as U+FFFD but from the bytes U+FFFD encodes to.
    std::uint32_t at = 0;
    bool mapped = true;
    for (std::size_t c = 0; c < d.bytes.size(); ++c) {
      const std::uint32_t n =
          nls::characterBytes(objects[from], text.data() + at, static_cast<std::uint32_t>(text.size()) - at);
      const std::uint32_t want = d.bytes[c] == 1 && isUtf16(from) ? 0 : d.bytes[c]; // an odd last byte is none
      if (n != want) fuzz::fail("characterBytes(%s) at byte %u: %u, not %u", kSetNames[from], at, n, want);
      if (d.characters[c] == Units{kReplacement} &&
          encode(from, objects[from], {kReplacement}) != Bytes(text.begin() + at, text.begin() + at + d.bytes[c]))
        mapped = false;
      at += d.bytes[c];
    }
    if (nls::wellFormedText(objects[from], text.data(), static_cast<std::uint32_t>(text.size())) != mapped)
      fuzz::fail("wellFormedText(%s, %zu bytes) is not %d", kSetNames[from], text.size(), mapped);
    break;
  }
  case 1: { // UTF-16 -> text
    Units units;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) units.push_back(static_cast<std::uint16_t>(text[i] | text[i + 1] << 8));
    std::vector<Bytes> encoded;
    for (const Units &c : characters(units)) encoded.push_back(encode(to, objects[to], c));
    const std::uint32_t capacity = chooseCapacity(capacityMode, word, totalSize(encoded));
    if (callToText(to, units, capacity) != fitting(encoded, capacity))
      fuzz::fail("nlsUtf16ToText(%s, %zu units, capacity %u): not the whole characters that fit", kSetNames[to],
                 units.size(), capacity);
    break;
  }
  default: { // one set -> another
    std::vector<Bytes> encoded;
    for (const Units &c : decode(from, objects[from], text).characters) encoded.push_back(encode(to, objects[to], c));
    const std::uint32_t capacity = chooseCapacity(capacityMode, word, totalSize(encoded));
    if (callConvert(to, from, text, capacity) != fitting(encoded, capacity))
      fuzz::fail("nlsConvertText(%s -> %s, %zu bytes, capacity %u): not the whole characters that fit",
                 kSetNames[from], kSetNames[to], text.size(), capacity);
    break;
  }
  }

  // Round trips through UTF-16 with room for everything: the UTF-16 set gives an
  // even-length text back unchanged; a single-byte set gives back every byte it
  // maps and the substitute for the others.
  const std::uint32_t room = static_cast<std::uint32_t>(text.size()) + 1;
  const Units units = callToUtf16(from, text, room);
  const Bytes back = callToText(from, units, 2 * room);
  if (isUtf16(from)) {
    // An odd last byte comes back as U+FFFD.
    Bytes want(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(text.size() & ~std::size_t{1}));
    if (text.size() % 2 != 0) want.insert(want.end(), {0xFF, 0xFD});
    if (back != want) fuzz::fail("UTF-16 bytes -> UTF-16 -> bytes changed the text (%zu bytes)", text.size());
  } else {
    if (back.size() != text.size()) fuzz::fail("%s: %zu bytes came back as %zu", kSetNames[from], text.size(), back.size());
    const unsigned char substitute = encode(from, objects[from], {kReplacement})[0];
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool mapped = layout::load(objects[from], cd::kToUnicodeTable, text[i]) != kReplacement;
      if (back[i] != (mapped ? text[i] : substitute))
        fuzz::fail("%s: byte 0x%02X came back as 0x%02X", kSetNames[from], text[i], back[i]);
    }
  }
  return 0;
}
