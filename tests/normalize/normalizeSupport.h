// tests/normalize/normalizeSupport.h: what the normalization tests share: ICU's four
// forms as the oracle, whole-string decomposition and composition through lxu on
// reused buffers, slow reference versions of canonical ordering and of the mixed
// decomposition mode, and seeded strings of text that composes in every way.
#ifndef LXU_TESTS_NORMALIZE_NORMALIZE_SUPPORT_H
#define LXU_TESTS_NORMALIZE_NORMALIZE_SUPPORT_H

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "lxu.h"
#include "support/reference.h"

namespace lxutest::norm {

// ---- The oracle ---------------------------------------------------------------------

enum class Form { kNfd, kNfkd, kNfc, kNfkc };
inline constexpr Form kForms[] = {Form::kNfd, Form::kNfkd, Form::kNfc, Form::kNfkc};

[[nodiscard]] inline const char *nameOf(Form form) {
  switch (form) {
  case Form::kNfd: return "NFD";
  case Form::kNfkd: return "NFKD";
  case Form::kNfc: return "NFC";
  case Form::kNfkc: return "NFKC";
  }
  return "?";
}
inline void PrintTo(Form form, std::ostream *os) { *os << nameOf(form); }

// The lxuDecomposition mode whose output the form is, or is composed from.
[[nodiscard]] constexpr std::uint8_t modeOf(Form form) noexcept {
  return form == Form::kNfd || form == Form::kNfc ? LXU_DECOMP_CANONICAL : LXU_DECOMP_COMPATIBILITY;
}
[[nodiscard]] constexpr bool composes(Form form) noexcept { return form == Form::kNfc || form == Form::kNfkc; }

[[nodiscard]] inline const icu::Normalizer2 &icuForm(Form form) {
  UErrorCode status = U_ZERO_ERROR;
  switch (form) {
  case Form::kNfd: return *icu::Normalizer2::getNFDInstance(status);
  case Form::kNfkd: return *icu::Normalizer2::getNFKDInstance(status);
  case Form::kNfc: return *icu::Normalizer2::getNFCInstance(status);
  case Form::kNfkc: return *icu::Normalizer2::getNFKCInstance(status);
  }
  return *icu::Normalizer2::getNFDInstance(status);
}

[[nodiscard]] inline std::u16string icuNormalize(Form form, const std::u16string &text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
  const icu::UnicodeString result = icuForm(form).normalize(source, status);
  if (U_FAILURE(status)) return u"<ICU failed>";
  return std::u16string(result.getBuffer(), static_cast<std::size_t>(result.length()));
}

// The units of a string as lxu takes them, and a string of the units lxu wrote.
[[nodiscard]] inline const lxuCodeUnit *unitsOf(const std::u16string &s) {
  return reinterpret_cast<const lxuCodeUnit *>(s.data());
}
[[nodiscard]] inline std::u16string stringOf(const lxuCodeUnit *p, std::size_t count) {
  return std::u16string(reinterpret_cast<const char16_t *>(p), count);
}

// The UTF-16 units of a list of code points (a surrogate code point gives its unit).
[[nodiscard]] inline std::u16string text(std::initializer_list<std::uint32_t> codePoints) {
  std::u16string s;
  for (std::uint32_t cp : codePoints) s += units(cp);
  return s;
}

// ---- Whole strings through lxu ----------------------------------------------------------

// lxuDecomposition and lxuComposition of whole strings, on buffers kept from call
// to call. A call that breaks the contract gives false, with the reason in why.
class Normalizer {
public:
  explicit Normalizer(lxuContext *ctx) : ctx_(ctx) {}

  // One call with room for any output (no unit expands to more than 18 units):
  // everything must be written at once and the position must read ended.
  bool decompose(const std::u16string &src, std::uint8_t mode, std::u16string &out, std::string &why) {
    const std::size_t capacity = 18 * src.size() + 4;
    if (dst_.size() < capacity) dst_.resize(capacity);
    std::int32_t position = 0;
    const std::uint32_t written = lxuDecomposition(ctx_, dst_.data(), static_cast<std::uint32_t>(capacity),
                                                   unitsOf(src), static_cast<std::uint32_t>(src.size()),
                                                   &position, mode);
    if (written == LXU_NORM_ERROR) {
      why = "LXU_NORM_ERROR";
      return false;
    }
    if (written > capacity) {
      why = "returned " + std::to_string(written) + " for room of " + std::to_string(capacity);
      return false;
    }
    if (position != LXU_NORM_ENDED) {
      why = "position " + std::to_string(position) + " after one call with room for everything";
      return false;
    }
    out = stringOf(dst_.data(), written);
    return true;
  }

  // lxuComposition into a destination of exactly src.size() units.
  bool compose(const std::u16string &src, std::u16string &out, std::string &why) {
    if (dst_.size() < src.size() + 1) dst_.resize(src.size() + 1);
    const std::uint32_t written =
        lxuComposition(ctx_, dst_.data(), unitsOf(src), static_cast<std::uint32_t>(src.size()));
    if (written == LXU_NORM_ERROR || written > src.size()) {
      why = "lxuComposition returned " + std::to_string(static_cast<std::int64_t>(written)) + " for " +
            std::to_string(src.size()) + " units";
      return false;
    }
    out = stringOf(dst_.data(), written);
    return true;
  }

  // The form of src: the decomposition of its mode, composed for NFC and NFKC.
  bool normalize(Form form, const std::u16string &src, std::u16string &out, std::string &why) {
    if (!decompose(src, modeOf(form), out, why)) return false;
    if (!composes(form)) return true;
    const std::u16string decomposed = out;
    return compose(decomposed, out, why);
  }

  // Compares the form of src with ICU's; adds a line to bad when they differ.
  template <class Bad>
  void check(Form form, const std::u16string &src, Bad &bad) {
    std::u16string got;
    std::string why;
    const std::u16string expected = icuNormalize(form, src);
    if (!normalize(form, src, got, why))
      bad.add(std::string(nameOf(form)) + " of " + hexUnits(src) + ": " + why);
    else if (got != expected)
      bad.add(std::string(nameOf(form)) + " of " + hexUnits(src) + ": " + hexUnits(got) + ", expected " +
              hexUnits(expected));
  }

private:
  lxuContext *ctx_;
  std::vector<lxuCodeUnit> dst_;
};

// ---- Slow references ------------------------------------------------------------------

// One character of a string: its code point (a lone surrogate is its own unit)
// and where it lies.
struct Char {
  std::uint32_t cp;
  std::size_t at;
  std::size_t size;
};
[[nodiscard]] inline std::vector<Char> chars(const std::u16string &s) {
  std::vector<Char> out;
  for (std::size_t i = 0; i < s.size();) {
    if (isHigh(s[i]) && i + 1 < s.size() && isLow(s[i + 1])) {
      out.push_back({0x10000 + ((std::uint32_t{s[i]} - 0xD800) << 10) + (s[i + 1] - 0xDC00u), i, 2});
      i += 2;
    } else {
      out.push_back({s[i], i, 1});
      ++i;
    }
  }
  return out;
}

[[nodiscard]] inline std::uint32_t combiningClass(std::uint32_t cp) {
  return isSurrogate(cp) ? 0 : u_getCombiningClass(static_cast<UChar32>(cp));
}

// Canonical ordering: a stable sort by class of each run of characters of
// non-zero class; pairs move whole, starters and lone surrogates stay.
[[nodiscard]] inline std::u16string canonicalOrder(const std::u16string &s) {
  std::vector<Char> cs = chars(s);
  for (std::size_t i = 0; i < cs.size();) {
    if (combiningClass(cs[i].cp) == 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < cs.size() && combiningClass(cs[end].cp) != 0) ++end;
    std::stable_sort(cs.begin() + static_cast<std::ptrdiff_t>(i), cs.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const Char &a, const Char &b) { return combiningClass(a.cp) < combiningClass(b.cp); });
    i = end;
  }
  std::u16string out;
  for (const Char &c : cs) out += s.substr(c.at, c.size);
  return out;
}

// The decomposition of each character alone, concatenated, not reordered: the
// canonical (full) one for LXU_DECOMP_CANONICAL, the compatibility one for
// LXU_DECOMP_COMPATIBILITY, and for any other non-zero mode the canonical one
// where the character has one, else the compatibility one.
[[nodiscard]] inline std::u16string decomposedByCharacter(const std::u16string &s, std::uint32_t mode) {
  std::u16string out;
  for (const Char &c : chars(s)) out += isSurrogate(c.cp) ? units(c.cp) : decomposition(c.cp, mode);
  return out;
}

// ---- Seeded text ------------------------------------------------------------------------

// Characters that compose, decompose and reorder in every way the forms know:
// composing bases of several scripts, two-part Indic and Myanmar vowels, marks of
// many classes (supplementary ones too), class-0 characters whose decompositions
// begin with marks, compatibility characters, Hangul jamo and syllables of every
// kind, lone surrogates of both halves.
inline const std::vector<std::uint32_t> &composingPool() {
  static const std::vector<std::uint32_t> pool = {
      // Latin, with composites, singletons and characters with both decompositions
      0x41, 0x61, 0x43, 0x63, 0x44, 0x45, 0x65, 0x4F, 0x6F, 0x55, 0x75, 0x73, 0x78, 0xC5, 0xE9, 0x1EA5,
      0x212B, 0x1E0A, 0x1E9B, 0x17F, 0x1E63,
      // Greek, with the marks that decompose or compose specially
      0x391, 0x3B1, 0x3B9, 0x3C5, 0x3C9, 0x1F00, 0x385, 0x390, 0x344, 0x340, 0x341, 0x343, 0x345, 0x313,
      0x314, 0x342,
      // Cyrillic
      0x415, 0x435, 0x418, 0x438, 0x406, 0x456,
      // Vietnamese
      0x1EA0, 0x1EC7, 0x1A1, 0x1B0, 0x31B, 0x323, 0x309, 0x303,
      // Indic and Myanmar two-part vowels, nukta forms (some excluded from composition)
      0x0B47, 0x0B3E, 0x0B56, 0x0B57, 0x0B4B, 0x0CC6, 0x0CC2, 0x0CD5, 0x0CBF, 0x0CCA, 0x1025, 0x102E,
      0x0915, 0x093C, 0x0958, 0x09C7, 0x09BE, 0x09D7,
      // Kaithi and Grantha: supplementary composites
      0x11099, 0x1109B, 0x110A5, 0x110BA, 0x11347, 0x1133E, 0x11357, 0x1134B,
      // Marks of mixed classes, supplementary ones included
      0x300, 0x301, 0x302, 0x306, 0x307, 0x308, 0x315, 0x316, 0x327, 0x328, 0x334, 0x5AE, 0x1D165, 0x1D16D,
      0x1D16E, 0x16FF0, 0x16FF1, 0x10376, 0x1E130, 0x1D157, 0x1D15E,
      // Tibetan: class-0 characters whose decompositions begin with marks
      0x0F40, 0x0F43, 0x0F71, 0x0F72, 0x0F73, 0x0F74, 0x0F75, 0x0F80, 0x0F81,
      // Kana voicing, halfwidth and full
      0xFF76, 0xFF9E, 0x30AB, 0x304B, 0x3099, 0x309A,
      // Compatibility characters, the longest expansion among them
      0xA0, 0xFB01, 0xFDFA, 0x2460, 0xBD, 0x3131,
      // Hangul: jamo edges, syllables, the units after the syllables
      0x1100, 0x1112, 0x1161, 0x1175, 0x11A7, 0x11A8, 0x11C2, 0x11C3, 0xAC00, 0xAC01, 0xAC1C, 0xD7A3, 0xD7A4,
      // Lone surrogates of both halves (two in a row can make a pair)
      0xD800, 0xDBFF, 0xDC00, 0xDFFF};
  return pool;
}

// count strings of 0..maxChars characters: half from the pool, the rest random
// jamo, syllables and marks so that Hangul and mark runs grow long.
[[nodiscard]] inline std::vector<std::u16string> seededTexts(std::uint32_t seed, std::size_t count,
                                                            std::size_t maxChars) {
  std::mt19937 rng(seed);
  const std::vector<std::uint32_t> &pool = composingPool();
  static constexpr std::uint32_t kMarks[] = {0x300, 0x301, 0x316, 0x334, 0x5AE, 0x315, 0x327, 0x1D165,
                                             0x1D16D, 0x10376, 0x16FF0, 0x1E130, 0x345, 0x93C, 0x110BA};
  std::vector<std::u16string> out;
  for (std::size_t n = 0; n < count; ++n) {
    std::u16string s;
    const std::size_t length = rng() % (maxChars + 1);
    for (std::size_t i = 0; i < length; ++i) {
      const std::uint32_t kind = rng() % 8;
      std::uint32_t cp;
      if (kind < 4) cp = pool[rng() % pool.size()];
      else if (kind == 4) cp = kMarks[rng() % std::size(kMarks)];
      else if (kind == 5) cp = 0x1100 + rng() % 19;
      else if (kind == 6) cp = rng() % 2 == 0 ? 0x1161 + rng() % 21 : 0x11A7 + rng() % 28;
      else cp = 0xAC00 + rng() % 11172;
      s += units(cp);
    }
    out.push_back(std::move(s));
  }
  return out;
}

} // namespace lxutest::norm

#endif // LXU_TESTS_NORMALIZE_NORMALIZE_SUPPORT_H
