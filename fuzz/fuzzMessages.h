// fuzz/fuzzMessages.h: what the two message targets share: caller buffers of
// exactly the bytes given, filled with a guard pattern so that a check sees what a
// call wrote (AddressSanitizer reports a write past them); one retrieval with every
// result word; and the check of a retrieved text against the whole text it is cut
// from, by the rule every buffer keeps: the text's first units and a zero unit, as
// many as the buffer holds, never ending on a high surrogate the cut left alone.
#ifndef LXU_FUZZ_MESSAGES_H
#define LXU_FUZZ_MESSAGES_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzzSupport.h"

namespace fuzz::msg {

inline constexpr unsigned char kGuard = 0xA5;

[[nodiscard]] inline nlsMsgHandle *core(lxuMsgHandle *handle) noexcept {
  return reinterpret_cast<nlsMsgHandle *>(handle);
}

// A heap block of exactly bytes bytes, every byte kGuard, handed to a call as a
// buffer of UTF-16 units; or no buffer at all (a null pointer).
class Buffer {
public:
  static Buffer none() { return Buffer(); }
  explicit Buffer(std::uint32_t bytes) : bytes_(new unsigned char[bytes]), size_(bytes), given_(true) {
    std::memset(bytes_.get(), kGuard, bytes);
  }

  [[nodiscard]] bool given() const noexcept { return given_; }
  [[nodiscard]] std::uint32_t bytes() const noexcept { return size_; }
  // The units a text may take, the zero unit left out: an odd last byte holds none.
  [[nodiscard]] std::uint32_t textUnits() const noexcept { return size_ / 2 == 0 ? 0 : size_ / 2 - 1; }
  [[nodiscard]] lxuCodeUnit *units() noexcept {
    return given_ ? reinterpret_cast<lxuCodeUnit *>(bytes_.get()) : nullptr;
  }
  [[nodiscard]] bool untouched() const noexcept {
    return std::all_of(bytes_.get(), bytes_.get() + size_, [](unsigned char b) { return b == kGuard; });
  }

private:
  Buffer() = default;
  std::unique_ptr<unsigned char[]> bytes_;
  std::uint32_t size_ = 0;
  bool given_ = false;
};

// The result words of one lxumsgbcmt call, each preset to a value no call gives.
struct Retrieval {
  const lxuCodeUnit *result = nullptr;
  std::uint32_t status = 0xDEAD;
  std::uint32_t attribute = 0xDEADBEEF;
  std::uint16_t secondAttribute = 0xBEEF;
};

inline Retrieval retrieve(lxuMsgHandle *handle, std::int32_t number, Buffer &text, Buffer &second) {
  Retrieval r;
  r.result = lxumsgbcmt(handle, number, text.units(), text.bytes(), &r.secondAttribute, second.units(),
                        second.bytes(), &r.attribute, &r.status);
  return r;
}

// Checks that units, a buffer of textUnits units and one for the zero unit, holds
// whole as a retrieval cuts it: n units of it and a zero unit, n being
// min(whole.size(), textUnits), or one fewer when the unit left out is a high
// surrogate; a text that was cut never ends on a high surrogate. A zero unit in
// the text (a file may hold one) ends it for the reader there, so the text is
// taken up to it. Fails naming what.
inline void checkCut(const char *what, std::int32_t number, const lxuCodeUnit *units, std::uint32_t textUnits,
                     const std::u16string &wholeText) {
  const std::u16string whole = wholeText.substr(0, wholeText.find(u'\0'));
  const std::uint32_t n = unitsBeforeZero(units, std::uint64_t{textUnits} + 1);
  if (n > textUnits) {
    dumpUnits("buffer", units, textUnits + 1);
    fail("message %d: %s: no zero unit within the buffer's %u units", number, what, textUnits + 1);
  }
  const auto most = static_cast<std::uint32_t>(std::min<std::size_t>(whole.size(), textUnits));
  const bool cut = most < whole.size();
  bool ok = n <= whole.size() && std::equal(units, units + n, whole.begin());
  if (ok && n == most) ok = !(cut && n > 0 && isHigh(units[n - 1]));
  else if (ok) ok = n + 1 == most && isHigh(whole[n]);
  if (!ok) {
    dumpUnits("got", units, n);
    dumpUnits("whole text", reinterpret_cast<const lxuCodeUnit *>(whole.data()), whole.size());
    fail("message %d: %s: %u units in a buffer of %u text units is not the whole text of %zu units cut", number,
         what, n, textUnits, whole.size());
  }
}

} // namespace fuzz::msg

#endif // LXU_FUZZ_MESSAGES_H
