// tests/abi/cInterfaceTest.cpp: the interface from C (cInterface.c, compiled as C)
// and the layout of the records shared with the NLS core: the C compiler and the
// C++ compiler place every field at the documented position.
#include <cstddef>

#include <gtest/gtest.h>

#include "lxu.h"
#include "nls.h"

// Declares by hand the two entry points of the C half. C linkage leaves the parameter types out of
// the symbol name, so a signature changed on one side alone can still link. One test takes 0 from
// lxuTestCCalls as success; the other fetches the C offsets as a bare array and matches them by
// index to a table of C++ and documented values.
extern "C" std::size_t lxuTestCLayout(std::size_t *out, std::size_t capacity);
extern "C" int lxuTestCCalls(void);

namespace {

// Extra bytes of a pointer over a 4-byte one: 0 on a 32-bit target, 4 on a 64-bit one. With three
// pointers ahead of it, releaseContext moves from 12 to 12 + 3 * 4 = 24.
constexpr std::size_t kGrowth = sizeof(void *) - 4;

TEST(CInterface, CallsFromCWork) { EXPECT_EQ(lxuTestCCalls(), 0) << "the first wrong answer (see cInterface.c)"; }

// Each field: where C put it, where C++ puts it, where it is documented.
TEST(CInterface, SharedRecordsHaveTheSameLayoutInCAndCxx) {
  struct Field {
    const char *name;
    std::size_t cxx;
    std::size_t documented;
  };
  // Must keep the order of values[] in lxuTestCLayout, which returns numbers without names.
  const Field fields[] = {
      {"nlsGlobalArea.allocate", offsetof(nlsGlobalArea, allocate), 0},
      {"nlsGlobalArea.allocateContext", offsetof(nlsGlobalArea, allocateContext), 4 + kGrowth},
      {"nlsGlobalArea.release", offsetof(nlsGlobalArea, release), 8 + 2 * kGrowth},
      {"nlsGlobalArea.releaseContext", offsetof(nlsGlobalArea, releaseContext), 12 + 3 * kGrowth},
      {"sizeof nlsGlobalArea", sizeof(nlsGlobalArea), 16 + 4 * kGrowth},
      {"nlsEnv.objectDirectory", offsetof(nlsEnv, objectDirectory), 0},
      {"nlsEnv.lastLength", offsetof(nlsEnv, lastLength), 0x1C + kGrowth},
      {"nlsEnv.partialKeyLength", offsetof(nlsEnv, partialKeyLength), 0x20 + kGrowth},
      {"nlsEnv.consumedUnits", offsetof(nlsEnv, consumedUnits), 0x24 + kGrowth},
      {"nlsEnv.errorCode", offsetof(nlsEnv, errorCode), 0x2C + kGrowth},
      {"nlsEnv.ownedByContext", offsetof(nlsEnv, ownedByContext), 0x30 + kGrowth},
      {"sizeof nlsEnv", sizeof(nlsEnv), 100 + kGrowth},
      {"nlsLangHandle.environment", offsetof(nlsLangHandle, environment), 0x18},
      {"nlsLangHandle.handleFlags", offsetof(nlsLangHandle, handleFlags), 0x1C + kGrowth},
      {"nlsLangHandle.sortFlags", offsetof(nlsLangHandle, sortFlags), 0x20 + kGrowth},
      {"nlsLangHandle.charsetIndex", offsetof(nlsLangHandle, charsetIndex), 0x24 + kGrowth},
      {"nlsLangHandle.languageId", offsetof(nlsLangHandle, languageId), 0x2A + kGrowth},
      {"nlsLangHandle.collationIndex", offsetof(nlsLangHandle, collationIndex), 0x2E + kGrowth},
      {"nlsLangHandle.unicodeIndex", offsetof(nlsLangHandle, unicodeIndex), 0x36 + kGrowth},
      {"sizeof nlsLangHandle", sizeof(nlsLangHandle), 540 + kGrowth},
  };
  constexpr std::size_t kCount = sizeof fields / sizeof fields[0];
  // The spare slot exposes a longer C list: with 20 rows here and 21 values there, the call
  // returns 21 and the assertion fails, where a capacity of 20 would clip the count to a match.
  std::size_t fromC[kCount + 1] = {};
  ASSERT_EQ(lxuTestCLayout(fromC, kCount + 1), kCount);
  for (std::size_t i = 0; i < kCount; ++i) {
    EXPECT_EQ(fromC[i], fields[i].cxx) << fields[i].name << ": C and C++ differ";
    EXPECT_EQ(fields[i].cxx, fields[i].documented) << fields[i].name;
  }
  // The size macros must agree with the real records too.
  EXPECT_EQ(NLS_ENV_BYTES, sizeof(nlsEnv));
  EXPECT_EQ(NLS_LANG_HANDLE_BYTES, sizeof(nlsLangHandle));
}

} // namespace
