// tests/nlscore/nlsCharsetHandleTest.cpp: character-set handles: every set of the
// catalogue by its id and by its name (ASCII case ignored, a name given by length
// or terminated) is the same loaded object, whose id reads back; unknown ids and
// names, and environments that are not initialised, give none.
#include "nlsFixture.h"

namespace nlstest {
namespace {

TEST(NlsCharsetHandle, EverySetByIdAndByNameIsItsLoadedObject) {
  Environment env;
  ASSERT_TRUE(env.initialised());
  std::uint32_t sets = 0;
  // Counting starts at 1, so slot 0 is never asked for a name. A null name means the entry is
  // skipped, not failed.
  for (std::uint32_t index = 1; index < env.get()->objectDirectory->objectCount; ++index) {
    std::uint16_t id = 0;
    const char *name = nlsCharsetName(index, &id);
    if (name == nullptr) continue;
    SCOPED_TRACE(name);
    ++sets;
    const unsigned char *byId = nlsCharsetIdToHandle(id, env.get());
    ASSERT_NE(byId, nullptr) << nlsLastError();
    EXPECT_EQ(byId, env.object(index)) << "the object in the environment's table";
    EXPECT_EQ(nlsHandleToCharsetId(byId, env.get()), id);
    EXPECT_EQ(nlsCharsetNameToHandle(name, 0, env.get()), byId);
    std::string lower = name;
    for (char &c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    EXPECT_EQ(nlsCharsetNameToHandle(lower.c_str(), 0, env.get()), byId);
    // With the suffix the terminated string is a different name, so this matches only if the
    // lookup stops at the given length. The calls above pass 0, which means read to the
    // terminator.
    const std::string longer = lower + "-EXTRA";
    EXPECT_EQ(nlsCharsetNameToHandle(longer.c_str(), static_cast<std::uint32_t>(lower.size()), env.get()), byId);
  }
  // Without this floor, a catalogue that gave no names would pass with nothing checked.
  EXPECT_GT(sets, 10u);
}

TEST(NlsCharsetHandle, UnknownSetsAndUnusableEnvironmentsGiveNone) {
  Environment env;
  ASSERT_TRUE(env.initialised());
  EXPECT_EQ(nlsCharsetIdToHandle(kAsciiCharset, nullptr), nullptr);
  EXPECT_EQ(nlsCharsetIdToHandle(0, env.get()), nullptr);
  EXPECT_EQ(nlsCharsetIdToHandle(9999, env.get()), nullptr);
  // The low 16 bits of this value are kAsciiCharset itself, so a lookup that narrowed its argument
  // would find the set.
  EXPECT_EQ(nlsCharsetIdToHandle(0x10000 + kAsciiCharset, env.get()), nullptr) << "ids are 16 bits, not cut to them";
  EXPECT_EQ(nlsCharsetNameToHandle("US7ASCII", 0, nullptr), nullptr);
  EXPECT_EQ(nlsCharsetNameToHandle(nullptr, 0, env.get()), nullptr);
  EXPECT_EQ(nlsCharsetNameToHandle("", 0, env.get()), nullptr);
  EXPECT_EQ(nlsCharsetNameToHandle("US7ASCI", 0, env.get()), nullptr);
  EXPECT_EQ(nlsCharsetNameToHandle("US7ASCIIX", 0, env.get()), nullptr);
  // Seven bytes leave US7ASCI, which must not match as a prefix.
  EXPECT_EQ(nlsCharsetNameToHandle("US7ASCII", 7, env.get()), nullptr);
  EXPECT_EQ(nlsHandleToCharsetId(nullptr, env.get()), 0u);
  nlsEnv blank;
  // Unlike the null case above, this pointer is valid but its environment was never initialised.
  std::memset(static_cast<void *>(&blank), 0, sizeof blank);
  EXPECT_EQ(nlsCharsetIdToHandle(kAsciiCharset, &blank), nullptr);
  EXPECT_EQ(nlsCharsetNameToHandle("US7ASCII", 0, &blank), nullptr);
  const unsigned char *ascii = nlsCharsetNameToHandle("us7ascii", 0, env.get());
  ASSERT_NE(ascii, nullptr);
  // Reading an id back needs only the handle, so a null environment is accepted here, unlike in
  // the lookups.
  EXPECT_EQ(nlsHandleToCharsetId(ascii, nullptr), kAsciiCharset);
  EXPECT_EQ(nlsHandleToCharsetId(nlsCharsetIdToHandle(NLS_CHARSET_UTF16, env.get()), nullptr), NLS_CHARSET_UTF16);
}

} // namespace
} // namespace nlstest
