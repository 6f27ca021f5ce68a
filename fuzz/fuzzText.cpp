// fuzz/fuzzText.cpp: the NLS core's text conversions (nlsTextToUtf16,
// nlsUtf16ToText, nlsConvertText) and the helpers of nlsText.h for every set of
// the catalogue, against plain per-character references: single-byte sets and
// UTF-16 read from the sets' tables, the others one character at a time through
// nlsCharacterLength and the set's own decoder and encoder, with the shift state
// of a shift-sensitive set kept by the reference itself. The result is the
// longest run of whole characters that fits (in a shift-sensitive set, with the
// SI that closes a double-byte run), the count is what was written, and round
// trips hold where they must. Every destination ends its heap block and every
// source fills its own, so AddressSanitizer reports a write past the capacity or
// a read past the source length; nlsCharacterLength is also run, unlimited, at
// every offset of the text put in a block that ends with a zero byte, which no
// byte-oriented set may read past.
// Input: a mode byte, two bytes choosing the sets, a 16-bit capacity, then the
// text (bytes of the source set, or little-endian UTF-16 units).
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

struct Set {
  const char *name;
  std::uint16_t id;
  const unsigned char *object;
};

// Every set of the catalogue, loaded into an environment of the run's own once.
// A run without them cannot test anything, so it stops.
const std::vector<Set> &sets() {
  static nlsEnv env;
  static const std::vector<Set> all = [] {
    std::vector<Set> out;
    std::uint32_t status = 0;
    void *global = nlsInitGlobal(nullptr, 1, &status);
    if (nlsInitEnv(&env, global, nullptr, 0) != 1) return out;
    for (std::uint32_t index = 1; index < env.objectDirectory->objectCount; ++index) {
      std::uint16_t id = 0;
      const char *name = nlsCharsetName(index, &id);
      if (name == nullptr) continue;
      if (nlsLoadObject(index, NLS_KIND_CHARSET, &env) == 0) return std::vector<Set>{};
      out.push_back({name, id, env.objectDirectory->objectTable[index]});
    }
    return out;
  }();
  if (all.empty()) {
    std::fprintf(stderr, "fuzz: character sets not loaded: %s\n", nlsLastError());
    std::abort();
  }
  return all;
}

using nls::text::Encoding;

// ---- References: texts as lists of characters ----------------------------------------

// The characters of a byte text, each as its UTF-16 units (none for a shift
// byte), and the bytes each took.
struct Decoded {
  std::vector<Units> characters;
  std::vector<std::uint32_t> bytes;
};

Units unitsOf(std::uint32_t value) {
  if (value > 0xFFFF && fuzz::isHigh(value >> 16) && fuzz::isLow(value & 0xFFFF))
    return {static_cast<std::uint16_t>(value >> 16), static_cast<std::uint16_t>(value)};
  return {static_cast<std::uint16_t>(value)};
}

Decoded decode(const Set &set, const Bytes &text) {
  Decoded d;
  const unsigned char *object = set.object;
  const Encoding encoding = nls::text::encodingOf(object);
  const nls::Converter converter = nls::converterOf(object);
  const unsigned char shiftIn = layout::load(object, cd::kShiftInByte);
  const unsigned char shiftOut = layout::load(object, cd::kShiftOutByte);
  bool doubleByte = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto left = static_cast<std::uint32_t>(text.size() - i);
    const unsigned char *p = text.data() + i;
    Units c;
    std::uint32_t n = 1;
    switch (encoding) {
    case Encoding::SingleByte:
      c = {layout::load(object, cd::kToUnicodeTable, p[0])};
      break;
    case Encoding::Utf16Be:
      if (left < 2) {
        c = {kReplacement};
      } else if (left >= 4 && fuzz::isHigh(p[0] << 8 | p[1]) && fuzz::isLow(p[2] << 8 | p[3])) {
        c = {static_cast<std::uint16_t>(p[0] << 8 | p[1]), static_cast<std::uint16_t>(p[2] << 8 | p[3])};
        n = 4;
      } else {
        c = {static_cast<std::uint16_t>(p[0] << 8 | p[1])};
        n = 2;
      }
      break;
    case Encoding::Shifted: {
      const auto isShift = [&](unsigned char b) { return b != 0 && (b == shiftIn || b == shiftOut); };
      if (isShift(p[0])) {
        doubleByte = p[0] == shiftOut;
        break; // no character
      }
      if (!doubleByte) {
        c = {layout::load(object, cd::kToUnicodeTable, p[0])};
        break;
      }
      n = 0;
      while (n < 2 && n < left && p[n] != 0 && !isShift(p[n])) ++n;
      if (n < 2) {
        c = {kReplacement};
        n = n == 0 ? 1 : n;
      } else {
        c = unitsOf(converter.decode(object, p, 2));
      }
      break;
    }
    default:
      n = nlsCharacterLength(object, p, left);
      if (n == 0 || n > left) fuzz::fail("nlsCharacterLength(%s) at byte %zu: %u of %u", set.name, i, n, left);
      if (n == 1 && encoding == Encoding::MultiByte)
        c = {(layout::load(object, cd::kLeadByteTable, p[0]) & 3) != 0 ? kReplacement
                                                                       : layout::load(object, cd::kToUnicodeTable, p[0])};
      else
        c = unitsOf(converter.decode(object, p, n));
      break;
    }
    d.characters.push_back(c);
    d.bytes.push_back(n);
    i += n;
  }
  return d;
}

using fuzz::characters;

// One character in a set on its own, without shift bytes.
Bytes encode(const Set &set, const Units &character) {
  const unsigned char *object = set.object;
  switch (nls::text::encodingOf(object)) {
  case Encoding::SingleByte: {
    const unsigned char *table = cd::table(object, cd::kFromUnicodeOffset);
    const std::uint32_t u = character[0];
    const auto leaf = layout::load<std::uint32_t>(table, (u >> 8) * cd::kNodeBytes);
    return {table[leaf + (u & 0xFF)]};
  }
  case Encoding::Utf16Be: {
    Bytes out;
    for (std::uint16_t u : character) out.insert(out.end(), {static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)});
    return out;
  }
  default: {
    unsigned char out[20];
    const std::uint32_t value = character.size() == 2 ? static_cast<std::uint32_t>(character[0]) << 16 | character[1]
                                                      : character[0];
    const std::uint32_t n = nls::converterOf(object).encode(object, out, value, 0, nullptr) & 0xFFFF;
    return Bytes(out, out + n);
  }
  }
}

// The text the conversions write for characters within capacity: whole
// characters while they fit; in a shift-sensitive set an SO before a run of
// double-byte characters, an SI after it, and a character goes in only when its
// shift byte, its bytes and the closing SI all fit.
Bytes writeWithin(const Set &set, const std::vector<Units> &chars, std::uint32_t capacity) {
  Bytes out;
  const bool shifted = nls::text::encodingOf(set.object) == Encoding::Shifted;
  bool doubleByte = false;
  for (const Units &c : chars) {
    if (c.empty()) continue;
    const Bytes bytes = encode(set, c);
    Bytes piece;
    bool mode = doubleByte;
    if (shifted) {
      mode = bytes.size() > 1;
      if (mode != doubleByte) piece.push_back(mode ? layout::load(set.object, cd::kShiftOutByte)
                                                   : layout::load(set.object, cd::kShiftInByte));
    }
    piece.insert(piece.end(), bytes.begin(), bytes.end());
    if (bytes.empty() || out.size() + piece.size() + (mode ? 1 : 0) > capacity) break;
    out.insert(out.end(), piece.begin(), piece.end());
    doubleByte = mode;
  }
  if (doubleByte) out.push_back(layout::load(set.object, cd::kShiftInByte));
  return out;
}

// The units of the whole characters that fit capacity.
Units unitsWithin(const std::vector<Units> &chars, std::uint32_t capacity) {
  Units out;
  for (const Units &c : chars) {
    if (out.size() + c.size() > capacity) break;
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

std::uint32_t unitCount(const std::vector<Units> &chars) {
  std::uint32_t n = 0;
  for (const Units &c : chars) n += static_cast<std::uint32_t>(c.size());
  return n;
}

// ---- The calls, each in blocks of exactly their sizes ---------------------------------------

Units callToUtf16(const Set &set, const Bytes &text, std::uint32_t capacity) {
  std::unique_ptr<unsigned char[]> src(new unsigned char[text.size()]);
  if (!text.empty()) std::memcpy(src.get(), text.data(), text.size());
  std::unique_ptr<std::uint16_t[]> dst(new std::uint16_t[capacity]);
  const std::uint32_t n =
      nlsTextToUtf16(dst.get(), capacity, src.get(), set.object, static_cast<std::uint32_t>(text.size()), 0, nullptr);
  if (n > capacity) fuzz::fail("nlsTextToUtf16(%s, capacity %u) returned %u", set.name, capacity, n);
  return Units(dst.get(), dst.get() + n);
}

Bytes callToText(const Set &set, const Units &text, std::uint32_t capacity) {
  std::unique_ptr<std::uint16_t[]> src(new std::uint16_t[text.size()]);
  if (!text.empty()) std::memcpy(src.get(), text.data(), text.size() * 2);
  std::unique_ptr<unsigned char[]> dst(new unsigned char[capacity]);
  const std::uint32_t n =
      nlsUtf16ToText(dst.get(), set.object, capacity, src.get(), static_cast<std::uint32_t>(text.size()), 0, nullptr);
  if (n > capacity) fuzz::fail("nlsUtf16ToText(%s, capacity %u) returned %u", set.name, capacity, n);
  return Bytes(dst.get(), dst.get() + n);
}

Bytes callConvert(const Set &to, const Set &from, const Bytes &text, std::uint32_t capacity) {
  std::unique_ptr<unsigned char[]> src(new unsigned char[text.size()]);
  if (!text.empty()) std::memcpy(src.get(), text.data(), text.size());
  std::unique_ptr<unsigned char[]> dst(new unsigned char[capacity]);
  const std::uint32_t n = nlsConvertText(dst.get(), to.object, capacity, src.get(), from.object,
                                         static_cast<std::uint32_t>(text.size()), nullptr);
  if (n > capacity) fuzz::fail("nlsConvertText(%s -> %s, capacity %u) returned %u", from.name, to.name, capacity, n);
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

// Whether a set has characters of several bytes made of bytes, so a zero byte
// ends any of them (single-byte sets have no character length at all).
bool multiByteOriented(const Set &set) {
  const Encoding e = nls::text::encodingOf(set.object);
  return e != Encoding::Utf16Be && e != Encoding::SingleByte && nls::text::unitBytes(set.object) == 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::vector<Set> &all = sets();
  fuzz::Input in(data, size);
  const std::uint32_t mode = in.byte();
  const Set &from = all[in.byte() % all.size()];
  const Set &to = all[in.byte() % all.size()];
  const std::uint32_t word = in.byte() | static_cast<std::uint32_t>(in.byte()) << 8;
  const std::uint32_t capacityMode = (mode >> 2) % 3;
  const Bytes text(in.rest(), in.rest() + in.restBytes());

  // Unlimited lengths over a zero-terminated copy: never past the terminator.
  if (multiByteOriented(from)) {
    std::unique_ptr<unsigned char[]> block(new unsigned char[text.size() + 1]);
    if (!text.empty()) std::memcpy(block.get(), text.data(), text.size());
    block[text.size()] = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const std::uint32_t n = nlsCharacterLength(from.object, block.get() + at, 0xFFFFFFFF);
      if (n == 0 || at + n > text.size() + (block[at] == 0 ? 1 : 0))
        fuzz::fail("nlsCharacterLength(%s) unlimited at byte %zu: %u, past the terminator", from.name, at, n);
    }
  }

  switch (mode % 3) {
  case 0: { // text -> UTF-16
    const Decoded d = decode(from, text);
    const std::uint32_t capacity = chooseCapacity(capacityMode, word, unitCount(d.characters));
    // A shift byte after the last unit that fits costs no room but is read, so
    // compare what was written only.
    if (callToUtf16(from, text, capacity) != unitsWithin(d.characters, capacity))
      fuzz::fail("nlsTextToUtf16(%s, %zu bytes, capacity %u): not the whole characters that fit", from.name,
                 text.size(), capacity);
    // The helpers: a text is well formed when no character read as U+FFFD but
    // from the bytes U+FFFD encodes to, and none is a cut unit.
    bool mapped = true;
    std::uint32_t at = 0;
    for (std::size_t c = 0; c < d.bytes.size(); ++c) {
      if (d.characters[c] == Units{kReplacement}) {
        const Bytes own = encode(from, {kReplacement});
        if (own != Bytes(text.begin() + at, text.begin() + at + d.bytes[c])) mapped = false;
      }
      at += d.bytes[c];
    }
    if (nls::text::encodingOf(from.object) == Encoding::Utf16Be) mapped = text.size() % 2 == 0;
    if (nls::text::encodingOf(from.object) != Encoding::SingleByte &&
        nls::wellFormedText(from.object, text.data(), static_cast<std::uint32_t>(text.size())) != mapped)
      fuzz::fail("wellFormedText(%s, %zu bytes) is not %d", from.name, text.size(), mapped);
    if (!text.empty()) {
      const std::uint32_t n = nls::characterBytes(from.object, text.data(), static_cast<std::uint32_t>(text.size()));
      if (n > text.size()) fuzz::fail("characterBytes(%s): %u of %zu bytes", from.name, n, text.size());
    }
    break;
  }
  case 1: { // UTF-16 -> text
    Units units;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) units.push_back(static_cast<std::uint16_t>(text[i] | text[i + 1] << 8));
    const std::vector<Units> chars = characters(units);
    const std::uint32_t capacity =
        chooseCapacity(capacityMode, word, static_cast<std::uint32_t>(writeWithin(to, chars, 0xFFFFFFFF).size()));
    if (callToText(to, units, capacity) != writeWithin(to, chars, capacity))
      fuzz::fail("nlsUtf16ToText(%s, %zu units, capacity %u): not the whole characters that fit", to.name,
                 units.size(), capacity);
    // Sets that hold every character give the units back (UTF-16 keeps lone
    // surrogates too).
    const Encoding e = nls::text::encodingOf(to.object);
    bool lone = false;
    for (const Units &c : chars) lone = lone || (c.size() == 1 && (fuzz::isHigh(c[0]) || fuzz::isLow(c[0])));
    const bool keepsAll = e == Encoding::Utf16Be || e == Encoding::Utf8 || e == Encoding::Unicode;
    const bool keepsLone = e == Encoding::Utf16Be || to.id == NLS_CHARSET_UTF16LE;
    if (keepsAll && (keepsLone || !lone)) {
      const Bytes bytes = callToText(to, units, static_cast<std::uint32_t>(units.size()) * 6 + 4);
      if (callToUtf16(to, bytes, static_cast<std::uint32_t>(units.size())) != units)
        fuzz::fail("%s: UTF-16 -> text -> UTF-16 changed %zu units", to.name, units.size());
    }
    break;
  }
  default: { // one set -> another
    const std::vector<Units> chars = decode(from, text).characters;
    const std::uint32_t capacity =
        chooseCapacity(capacityMode, word, static_cast<std::uint32_t>(writeWithin(to, chars, 0xFFFFFFFF).size()));
    if (callConvert(to, from, text, capacity) != writeWithin(to, chars, capacity))
      fuzz::fail("nlsConvertText(%s -> %s, %zu bytes, capacity %u): not the whole characters that fit", from.name,
                 to.name, text.size(), capacity);
    break;
  }
  }
  return 0;
}
