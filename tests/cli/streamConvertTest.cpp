// tests/cli/streamConvertTest.cpp: the stream converter behind `lxu convert`,
// fed random chunk sizes, gives exactly what one whole conversion gives (output,
// the problem found in strict mode and its byte offset), for every character set
// of the catalogue as the source, with UTF-8 or the set itself as the target, on
// the set's text for random characters with random bytes spliced in. Chunks cut
// characters anywhere, shift-sensitive runs included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cli/cliConvert.h"
#include "lxu.h"

namespace {

using lxucli::convert::StreamConverter;

// The defaulted comparison covers all three fields. A run that reaches the end of its text leaves
// problem and offset at 0, so a run that stops early differs from it.
struct Outcome {
  std::string out;
  int problem = 0;
  std::uint64_t offset = 0;
  bool operator==(const Outcome &) const = default;
};

// Converts text in chunks of random sizes (or whole) as the tool does.
Outcome run(const unsigned char *from, const unsigned char *to, const std::string &text, std::mt19937 &rng,
            bool randomChunks, bool strict) {
  StreamConverter converter(from, to, strict);
  Outcome result;
  auto sink = [&result](const unsigned char *p, std::size_t n) { result.out.append(reinterpret_cast<const char *>(p), n); };
  std::size_t at = 0;
  for (;;) {
    // A random chunk is 1 to 9 bytes three times in four, otherwise 1 to 300. It is never 0, so
    // the loop always advances. A whole run draws nothing from rng.
    const std::size_t want = randomChunks ? 1 + rng() % (rng() % 4 == 0 ? 300 : 9) : text.size();
    const std::size_t got = std::min(want, text.size() - at);
    // A whole run copies all its text here at once, so the input space must hold the longest one:
    // 800 units give a buffer of 6416 bytes, and 7 insertions make 6423.
    std::memcpy(converter.inputSpace(), text.data() + at, got);
    at += got;
    // Worked out after at has moved, so the last chunk itself carries the end mark. An empty text
    // still makes one call, with no bytes and end set.
    const bool end = at == text.size();
    if (!converter.process(got, end, sink)) {
      result.problem = static_cast<int>(converter.problem());
      result.offset = converter.problemOffset();
      return result;
    }
    if (end) return result;
  }
}

TEST(StreamConvert, ChunksGiveWhatOneConversionGives) {
  lxuContext *ctx = lxuGetCtx(nullptr, nullptr, nullptr);
  ASSERT_NE(ctx, nullptr);
  nlsEnv *env = ctx->environment;
  const unsigned char *utf8 = nullptr;
  std::vector<std::pair<std::string, const unsigned char *>> sets;
  for (std::uint32_t i = 1; i < env->objectDirectory->objectCount; ++i) {
    const char *name = nlsCharsetName(i, nullptr);
    if (name == nullptr || nlsLoadObject(i, NLS_KIND_CHARSET, env) == 0) continue;
    // The table entry is read only after its load succeeded. These pointers are used until the
    // context is released at the end of the test.
    sets.emplace_back(name, env->objectDirectory->objectTable[i]);
    if (std::strcmp(name, "UTF-8") == 0) utf8 = sets.back().second;
  }
  ASSERT_NE(utf8, nullptr);
  ASSERT_GT(sets.size(), 20u);

  // The fixed seed makes failures repeatable. Texts, splices and chunk sizes share this one
  // generator, so an extra draw anywhere changes every later round.
  std::mt19937 rng(12345);
  for (const auto &[name, set] : sets) {
    SCOPED_TRACE(name);
    int failures = 0;
    for (int round = 0; round < 600 && failures < 3; ++round) {
      std::vector<std::uint16_t> units;
      // Each pass adds one unit, or two for a surrogate pair, giving 400 to 800 units. The last
      // branch can also add zero or a lone surrogate.
      for (int k = 0; k < 400; ++k) {
        const int r = static_cast<int>(rng() % 10);
        if (r < 3) {
          units.push_back(static_cast<std::uint16_t>(0x20 + rng() % 0x5F));
        } else if (r < 7) {
          units.push_back(static_cast<std::uint16_t>(0x3000 + rng() % 0x6000));
        } else if (r < 8) {
          units.push_back(static_cast<std::uint16_t>(0x80 + rng() % 0x780));
        } else if (r < 9) {
          units.push_back(static_cast<std::uint16_t>(0xD800 + rng() % 0x400));
          units.push_back(static_cast<std::uint16_t>(0xDC00 + rng() % 0x400));
        } else {
          units.push_back(static_cast<std::uint16_t>(rng() % 0x10000));
        }
      }
      std::vector<unsigned char> bytes(units.size() * 8 + 16);
      bytes.resize(nlsUtf16ToText(bytes.data(), set, static_cast<std::uint32_t>(bytes.size()), units.data(),
                                  static_cast<std::uint32_t>(units.size()), 0, nullptr));
      std::string text(bytes.begin(), bytes.end());
      const int splices = round % 3 == 0 ? 0 : static_cast<int>(rng() % 8);
      for (int k = 0; k < splices && !text.empty(); ++k) {
        const std::size_t at = rng() % text.size();
        // Overwriting keeps the length, while inserting shifts the bytes after it.
        if (rng() % 2 != 0)
          text[at] = static_cast<char>(rng());
        else
          text.insert(at, 1, static_cast<char>(rng() % 4 == 0 ? 0 : rng()));
      }
      const unsigned char *to = round % 2 == 0 ? utf8 : set;
      // Strict rounds are 1, 5, 9 and so on, all odd, so their target is the set itself. Round 3
      // has the same target without strict.
      const bool strict = round % 4 == 1;
      const Outcome whole = run(set, to, text, rng, false, strict);
      const Outcome pieces = run(set, to, text, rng, true, strict);
      if (!(whole == pieces)) {
        ++failures;
        ADD_FAILURE() << "round " << round << (to == utf8 ? " to UTF-8" : " to itself") << (strict ? ", strict" : "")
                      << ": whole " << whole.out.size() << " bytes, problem " << whole.problem << " at "
                      << whole.offset << "; in chunks " << pieces.out.size() << " bytes, problem " << pieces.problem
                      << " at " << pieces.offset;
      }
    }
  }
  (void)lxuFreCtx(nullptr, ctx);
}

} // namespace
