// tests/message/messageBufferTest.cpp: no byte outside [buffer, buffer + size) is
// ever written, for every buffer size from 0 to 600 bytes and texts of 0 to 400
// units (as far as a block holds them) in each kind of character set; a buffer of
// one unit or more ends with a zero unit; a cut never leaves a high surrogate
// last; and textBuffer, inside its handle between guard bytes, is treated alike.
#include <algorithm>
#include <ostream>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout/messageFile.h"
#include "message/messageSupport.h"
#include "support/testSupport.h"

namespace lxutest::msgtest {
namespace {

struct SetCase {
  const char *code;    // language code of the file
  const char *charset; // its set
  std::vector<char32_t> cycle; // the characters texts are made of, in turn
  std::vector<std::uint32_t> bytesPerCharacter; // in the set
};

const SetCase kSets[] = {
    {"us", "US7ASCII", {U'a', U'b', U'c', U'Z'}, {1, 1, 1, 1}},
    {"de", "ISO-8859-1", {U'a', 0xE9, 0xDF, U'Z', 0xFF}, {1, 1, 1, 1, 1}},
    {"fr", "UTF-8", {U'a', 0xE9, 0x4E2D, 0x1D11E, U'b'}, {1, 2, 3, 4, 1}},
    {"ja", "SHIFT_JIS", {U'a', 0xFF71, 0x30A2, 0x6F22}, {1, 1, 2, 2}},
    {"zh-hans", "UTF-16", {U'a', 0x1D11E, 0x4E2D}, {2, 4, 2}},
};

void PrintTo(const SetCase &set, std::ostream *out) { *out << set.charset << " (" << set.code << ")"; }

inline constexpr std::uint32_t kMaxUnits = 400;
inline constexpr std::uint32_t kMaxBufferBytes = 600;
inline constexpr std::uint32_t kGuardBytes = 16;
inline constexpr unsigned char kFill = 0xA5;

// A text of exactly units units made of the set's cycle (a pair that would not
// fit whole gives way to 'x'), with its size in the set's bytes.
std::u16string textOf(const SetCase &set, std::uint32_t units, std::uint32_t &bytes) {
  std::u16string text;
  bytes = 0;
  for (std::size_t i = 0; text.size() < units; ++i) {
    const char32_t cp = set.cycle[i % set.cycle.size()];
    if (cp > 0xFFFF && text.size() + 2 <= units) {
      text += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      bytes += set.bytesPerCharacter[i % set.cycle.size()];
    } else if (cp > 0xFFFF) {
      text += u'x';
      bytes += set.charset == std::string("UTF-16") ? 2 : 1;
    } else {
      text += static_cast<char16_t>(cp);
      bytes += set.bytesPerCharacter[i % set.cycle.size()];
    }
  }
  return text;
}

// The units a buffer of capacityUnits receives of text, before its zero unit.
std::size_t keptUnits(const std::u16string &text, std::uint32_t capacityUnits) {
  if (capacityUnits == 0) return 0;
  std::size_t kept = std::min<std::size_t>(text.size(), capacityUnits - 1);
  if (kept != 0 && text[kept - 1] >= 0xD800 && text[kept - 1] <= 0xDBFF) --kept;
  return kept;
}

// A buffer of size bytes between guard bytes, everything filled with kFill.
class GuardedBuffer {
public:
  GuardedBuffer() : bytes_(kGuardBytes + kMaxBufferBytes + kGuardBytes + 2) {}
  lxuCodeUnit *reset() {
    std::fill(bytes_.begin(), bytes_.end(), kFill);
    return reinterpret_cast<lxuCodeUnit *>(bytes_.data() + kGuardBytes);
  }
  // Empty when the buffer holds text[0..kept) and a zero unit (nothing when size
  // is below 2 bytes) and every other byte is untouched; else what is wrong.
  std::string check(const std::u16string &text, std::size_t kept, std::uint32_t size) const {
    const unsigned char *buffer = bytes_.data() + kGuardBytes;
    const std::size_t written = size < 2 ? 0 : 2 * (kept + 1);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(kGuardBytes);
      if (at >= 0 && static_cast<std::size_t>(at) < written) continue;
      if (bytes_[i] != kFill) return "byte " + std::to_string(at) + " written";
    }
    for (std::size_t u = 0; 2 * u < written; ++u) {
      lxuCodeUnit unit;
      std::memcpy(&unit, buffer + 2 * u, 2);
      const lxuCodeUnit want = u < kept ? text[u] : 0;
      if (unit != want) return "unit " + std::to_string(u) + " is " + std::to_string(unit);
    }
    return "";
  }

private:
  std::vector<unsigned char> bytes_;
};

class MessageBuffers : public ::testing::TestWithParam<SetCase> {};

TEST_P(MessageBuffers, NothingOutsideTheBuffer) {
  const SetCase &set = GetParam();
  // The file "buf-len-<code>": message n has a text and a secondary text of n
  // units, for every n whose text a block holds.
  FileSpec spec{"buf", "len", set.code, set.charset, {}};
  std::vector<std::u16string> texts(kMaxUnits + 1);
  std::vector<bool> present(kMaxUnits + 1, false);
  for (std::uint32_t units = 0; units <= kMaxUnits; ++units) {
    std::uint32_t bytes = 0;
    texts[units] = textOf(set, units, bytes);
    if (bytes > layout::message::kMaxTextBytes) continue;
    present[units] = true;
    spec.messages.push_back({units, static_cast<std::uint16_t>(units + 1), texts[units], texts[units],
                             static_cast<std::uint16_t>(units + 2)});
  }
  TempDir dir;
  dir.write(spec);
  if (::testing::Test::HasFailure()) return;
  Language language(languageFor(set.code));
  ASSERT_NE(language.get(), nullptr);
  Handle::Options options;
  options.directory = &dir.path();
  options.product = "buf";
  options.facility = "len";
  Handle h(language.get(), options);
  ASSERT_EQ(h.core()->textState, NLS_MSG_STATE_OPEN);

  // Every length up to 8, those around textBuffer's 127 units and around the
  // largest texts, and a spread between.
  std::vector<std::uint32_t> lengths;
  for (std::uint32_t n = 0; n <= kMaxUnits; ++n)
    if (present[n] && (n <= 8 || (n >= 124 && n <= 131) || n % 23 == 0 || n + 3 > kMaxUnits ||
                       (n + 1 <= kMaxUnits && !present[n + 1])))
      lengths.push_back(n);

  GuardedBuffer text, second;
  Mismatches faults(std::string("buffers in ") + set.charset);
  for (std::uint32_t units : lengths) {
    const std::u16string &want = texts[units];
    for (std::uint32_t size = 0; size <= kMaxBufferBytes; ++size) {
      lxuCodeUnit *textBuf = text.reset();
      lxuCodeUnit *secondBuf = second.reset();
      std::uint16_t secondAttr = 0;
      std::uint32_t attribute = 0, status = 0xEE;
      const lxuCodeUnit *result = lxumsgbcmt(h.get(), static_cast<std::int32_t>(units), textBuf, size, &secondAttr,
                                             secondBuf, size, &attribute, &status);
      const std::string where = std::to_string(units) + " units in " + std::to_string(size) + " bytes: ";
      if (result != textBuf) faults.add(where + "another buffer returned");
      if (status != LXU_MSG_FOUND || attribute != units + 1 || secondAttr != units + 2)
        faults.add(where + "status " + std::to_string(status));
      const std::size_t kept = keptUnits(want, size / 2);
      if (std::string why = text.check(want, kept, size); !why.empty()) faults.add(where + "text: " + why);
      if (std::string why = second.check(want, kept, size); !why.empty()) faults.add(where + "second: " + why);
      // textBuffer holds a text short enough for it, and is empty after one that
      // went straight into the caller's buffer.
      const lxuCodeUnit *own = h.core()->textBuffer;
      const std::u16string inOwn(reinterpret_cast<const char16_t *>(own));
      if (inOwn != (units < 128 ? want : u"")) faults.add(where + "textBuffer holds " + printable(inOwn));
    }
    // No caller buffer: textBuffer, cut to 127 units.
    const lxuCodeUnit *result = lxumsgbcmt(h.get(), static_cast<std::int32_t>(units), nullptr, 0, nullptr, nullptr, 0,
                                           nullptr, nullptr);
    if (result != h.core()->textBuffer) faults.add(std::to_string(units) + " units: textBuffer not returned");
    const std::u16string inOwn(reinterpret_cast<const char16_t *>(result));
    if (inOwn != want.substr(0, keptUnits(want, 128)))
      faults.add(std::to_string(units) + " units without a buffer: " + printable(inOwn));
    if (!h.guardsIntact()) faults.add(std::to_string(units) + " units: bytes around the handle written");
  }
  EXPECT_TRUE(faults.none());
}

INSTANTIATE_TEST_SUITE_P(EachKindOfSet, MessageBuffers, ::testing::ValuesIn(kSets),
                         [](const ::testing::TestParamInfo<SetCase> &info) {
                           std::string name = info.param.charset;
                           for (char &c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

} // namespace
} // namespace lxutest::msgtest
