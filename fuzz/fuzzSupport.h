// fuzz/fuzzSupport.h: what every fuzz target shares: the one context, option
// words and UTF-16 units read from the input bytes, buffers of exactly the size
// a call may touch (so that AddressSanitizer reports any access past them), and
// the report that ends the run when a result breaks an invariant.
#ifndef LXU_FUZZ_SUPPORT_H
#define LXU_FUZZ_SUPPORT_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lxu.h"
#include "nls.h"

namespace fuzz {

[[nodiscard]] constexpr bool isHigh(std::uint32_t u) noexcept { return u >= 0xD800 && u <= 0xDBFF; }
[[nodiscard]] constexpr bool isLow(std::uint32_t u) noexcept { return u >= 0xDC00 && u <= 0xDFFF; }
[[nodiscard]] constexpr std::uint32_t pack(std::uint32_t high, std::uint32_t low) noexcept {
  return (high << 16) | low;
}
[[nodiscard]] constexpr std::uint32_t codePoint(std::uint32_t high, std::uint32_t low) noexcept {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Every character set of the catalogue, by name, for the targets that run in each.
inline constexpr const char *kCharsets[] = {
    "US7ASCII",  "ISO-8859-1", "ISO-8859-2", "ISO-8859-5", "ISO-8859-7", "ISO-8859-15", "WINDOWS-1250", "WINDOWS-1252",
    "IBM037",    "IBM1047",    "KOI8-R",     "UTF-8",      "CESU-8",     "UTF-EBCDIC",  "UTF-16",       "UTF-16LE",
    "UTF-32BE",  "GB18030",    "SHIFT_JIS",  "EUC-JP",     "EUC-KR",     "BIG5",        "GBK",          "IBM939"};
inline constexpr std::uint32_t kCharsetCount = sizeof kCharsets / sizeof kCharsets[0];

// The context of AMERICAN_AMERICA in character set kCharsets[set], made on first
// use. A set that does not build stops the run: every set must be there.
[[nodiscard]] inline lxuContext *charsetContext(std::uint32_t set) {
  static lxuContext *contexts[kCharsetCount] = {};
  if (contexts[set] == nullptr) {
    const std::string name = std::string("AMERICAN_AMERICA.") + kCharsets[set];
    contexts[set] = lxuGetCtx(nullptr, nullptr, name.c_str());
    if (contexts[set] == nullptr) {
      std::fprintf(stderr, "fuzz: no context for %s: %s\n", name.c_str(), nlsLastError());
      std::abort();
    }
  }
  return contexts[set];
}

// The characters of a UTF-16 text: a pair is one, a lone surrogate one of its own.
[[nodiscard]] inline std::vector<std::vector<std::uint16_t>> characters(const std::vector<std::uint16_t> &text) {
  std::vector<std::vector<std::uint16_t>> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1])) {
      out.push_back({text[i], text[i + 1]});
      ++i;
    } else {
      out.push_back({text[i]});
    }
  }
  return out;
}

// The context of the UTF-16 language UNIVERSAL (or, failing that, of the process
// environment's language), made on first use and kept for the whole run. A fuzz
// run without one cannot test anything, so it stops.
inline lxuContext *context() {
  static lxuContext *const ctx = [] {
    lxuContext *made = lxuGetCtx(nullptr, nullptr, "UNIVERSAL");
    if (made == nullptr) made = lxuGetCtx(nullptr, nullptr, nullptr);
    if (made == nullptr) {
      std::fprintf(stderr, "fuzz: no context: %s\n", nlsLastError());
      std::abort();
    }
    return made;
  }();
  return ctx;
}

// Reads the input front to back: option bytes and words first, then the rest as
// little-endian UTF-16 units. Reads past the end give zeros.
class Input {
public:
  Input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

  [[nodiscard]] std::uint8_t byte() noexcept { return pos_ < size_ ? data_[pos_++] : 0; }

  // The bytes not read yet.
  [[nodiscard]] const std::uint8_t *rest() const noexcept { return data_ + pos_; }
  [[nodiscard]] std::size_t restBytes() const noexcept { return size_ - pos_; }

  [[nodiscard]] std::uint32_t word() noexcept {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<std::uint32_t>(byte()) << (8 * i);
    return w;
  }

  // The remaining bytes as units; an odd last byte is dropped.
  [[nodiscard]] std::vector<lxuCodeUnit> units() {
    std::vector<lxuCodeUnit> out;
    for (; pos_ + 1 < size_; pos_ += 2)
      out.push_back(static_cast<lxuCodeUnit>(data_[pos_] | (data_[pos_ + 1] << 8)));
    pos_ = size_;
    return out;
  }

private:
  const std::uint8_t *data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A heap block of exactly size units (a zero-size block is a valid pointer to
// nothing), so that any access past it is an AddressSanitizer report.
class Units {
public:
  explicit Units(std::size_t size, lxuCodeUnit fill = 0) : units_(new lxuCodeUnit[size]), size_(size) {
    for (std::size_t i = 0; i < size; ++i) units_[i] = fill;
  }
  // The units of v, followed by a zero unit when terminated.
  Units(const std::vector<lxuCodeUnit> &v, bool terminated) : Units(v.size() + (terminated ? 1 : 0)) {
    for (std::size_t i = 0; i < v.size(); ++i) units_[i] = v[i];
  }

  [[nodiscard]] lxuCodeUnit *data() noexcept { return units_.get(); }
  [[nodiscard]] const lxuCodeUnit *data() const noexcept { return units_.get(); }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  lxuCodeUnit &operator[](std::size_t i) noexcept { return units_[i]; }
  const lxuCodeUnit &operator[](std::size_t i) const noexcept { return units_[i]; }

private:
  std::unique_ptr<lxuCodeUnit[]> units_;
  std::size_t size_;
};

// The number of units before the first zero unit among the first limit.
[[nodiscard]] inline std::uint32_t unitsBeforeZero(const lxuCodeUnit *s, std::uint64_t limit) noexcept {
  std::uint32_t n = 0;
  while (n < limit && s[n] != 0) ++n;
  return n;
}

inline void dumpUnits(const char *name, const lxuCodeUnit *s, std::size_t n) {
  std::fprintf(stderr, "  %s (%zu units):", name, n);
  for (std::size_t i = 0; i < n && i < 64; ++i) std::fprintf(stderr, " %04X", s[i]);
  std::fprintf(stderr, n > 64 ? " ...\n" : "\n");
}

// Reports a broken invariant and ends the run, which libFuzzer records as a crash
// with the input that caused it.
[[noreturn]] inline void fail(const char *format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fprintf(stderr, "fuzz: invariant broken: ");
  std::vfprintf(stderr, format, args);
  std::fprintf(stderr, "\n");
  va_end(args);
  std::abort();
}

// A pointer's offset into s for messages, -1 for null.
[[nodiscard]] inline long offsetOf(const lxuCodeUnit *p, const lxuCodeUnit *s) noexcept {
  return p == nullptr ? -1L : static_cast<long>(p - s);
}

} // namespace fuzz

#endif // LXU_FUZZ_SUPPORT_H
