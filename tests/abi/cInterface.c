/* tests/abi/cInterface.c: lxu.h and nls.h used from C, compiled as C with
** -pedantic: the headers are plain C, the shared records have the documented
** positions under the C compiler too, and a few interface functions work when
** called from C. The C++ side (cInterfaceTest.cpp) runs these and compares the
** offsets the C compiler chose with its own.
*/
#include <stddef.h>
#include <stdint.h>

#include "lxu.h"
#include "nls.h"

#define POINTER_GROWTH (sizeof(void *) - 4u)

_Static_assert(sizeof(lxuCodeUnit) == 2, "a code unit is 16 bits");
_Static_assert(sizeof(lxuPackedChar) == 4, "a packed character is 32 bits");
_Static_assert(offsetof(nlsGlobalArea, allocate) == 0, "allocate");
_Static_assert(offsetof(nlsGlobalArea, allocateContext) == 4 + POINTER_GROWTH, "allocateContext");
_Static_assert(offsetof(nlsGlobalArea, release) == 8 + 2 * POINTER_GROWTH, "release");
_Static_assert(offsetof(nlsGlobalArea, releaseContext) == 12 + 3 * POINTER_GROWTH, "releaseContext");
_Static_assert(offsetof(nlsEnv, objectDirectory) == 0, "objectDirectory");
_Static_assert(offsetof(nlsEnv, lastLength) == 0x1C + POINTER_GROWTH, "lastLength");
_Static_assert(offsetof(nlsEnv, partialKeyLength) == 0x20 + POINTER_GROWTH, "partialKeyLength");
_Static_assert(offsetof(nlsEnv, consumedUnits) == 0x24 + POINTER_GROWTH, "consumedUnits");
_Static_assert(offsetof(nlsEnv, errorCode) == 0x2C + POINTER_GROWTH, "errorCode");
_Static_assert(offsetof(nlsEnv, ownedByContext) == 0x30 + POINTER_GROWTH, "ownedByContext");
_Static_assert(sizeof(nlsEnv) == 100 + POINTER_GROWTH, "environment block size");
_Static_assert(offsetof(nlsLangHandle, environment) == 0x18, "environment");
_Static_assert(offsetof(nlsLangHandle, handleFlags) == 0x1C + POINTER_GROWTH, "handleFlags");
_Static_assert(offsetof(nlsLangHandle, sortFlags) == 0x20 + POINTER_GROWTH, "sortFlags");
_Static_assert(offsetof(nlsLangHandle, charsetIndex) == 0x24 + POINTER_GROWTH, "charsetIndex");
_Static_assert(offsetof(nlsLangHandle, languageId) == 0x2A + POINTER_GROWTH, "languageId");
_Static_assert(offsetof(nlsLangHandle, collationIndex) == 0x2E + POINTER_GROWTH, "collationIndex");
_Static_assert(offsetof(nlsLangHandle, unicodeIndex) == 0x36 + POINTER_GROWTH, "unicodeIndex");
_Static_assert(sizeof(nlsLangHandle) == 540 + POINTER_GROWTH, "language handle size");

/* The offsets and sizes the C compiler chose, in the order cInterfaceTest.cpp
** expects them. Returns how many it wrote (at most capacity). */
size_t lxuTestCLayout(size_t *out, size_t capacity);
size_t lxuTestCLayout(size_t *out, size_t capacity) {
  const size_t values[] = {
      offsetof(nlsGlobalArea, allocate),     offsetof(nlsGlobalArea, allocateContext),
      offsetof(nlsGlobalArea, release),      offsetof(nlsGlobalArea, releaseContext),
      sizeof(nlsGlobalArea),                 offsetof(nlsEnv, objectDirectory),
      offsetof(nlsEnv, lastLength),          offsetof(nlsEnv, partialKeyLength),
      offsetof(nlsEnv, consumedUnits),       offsetof(nlsEnv, errorCode),
      offsetof(nlsEnv, ownedByContext),      sizeof(nlsEnv),
      offsetof(nlsLangHandle, environment),  offsetof(nlsLangHandle, handleFlags),
      offsetof(nlsLangHandle, sortFlags),    offsetof(nlsLangHandle, charsetIndex),
      offsetof(nlsLangHandle, languageId),   offsetof(nlsLangHandle, collationIndex),
      offsetof(nlsLangHandle, unicodeIndex), sizeof(nlsLangHandle),
  };
  size_t n = sizeof values / sizeof values[0];
  size_t i;
  if (n > capacity) n = capacity;
  for (i = 0; i < n; ++i) out[i] = values[i];
  return n;
}

/* Calls a few interface functions from C. Returns 0 when every answer is right,
** else the number (from 1) of the first wrong one. */
int lxuTestCCalls(void);
int lxuTestCCalls(void) {
  static const lxuCodeUnit text[] = {'a', 'B', 0xD834, 0xDD1E, 'c', 0};
  static const lxuCodeUnit upper[] = {'A', 'b', 0xD834, 0xDD1E, 'C', 0};
  static const unsigned char bytes[] = {'a', 'B', 0};
  lxuCodeUnit copy[8];
  lxuCodeUnit decomposed[4];
  int result = 0;
  lxuContext *ctx = lxuGetCtx(NULL, NULL, "AMERICAN_AMERICA.US7ASCII");
  if (ctx == NULL) return 1;
  if (lxu4CnvCase(ctx, 'a', LXU_CASE_UPPER) != 'A') result = 2;
  else if (lxu4TstClass(ctx, 0x1C5, 4) != 1) result = 3;
  else if (lxuStrLen(ctx, text) != 5) result = 4;
  else if (lxuCpStr(ctx, copy, text, 3) != 2 || copy[2] != 0) result = 5;
  else if (lxuCmpBinStr(ctx, text, upper, 6, LXU_COL_NOCASE) != 0) result = 6;
  else if (lxuCmpBinStr(ctx, text, upper, 6, 0) <= 0) result = 7;
  else if (lxuVldStr(ctx, text, LXU_LENGTH_TO_ZERO) != NULL) result = 8;
  else if (lxu4SchChar(ctx, text, 0x1D11E, 1, LXU_SCH_BACKWARD) != text + 2) result = 9;
  else if (lxu4Decomposition(ctx, decomposed, 4, 0xE9, LXU_DECOMP_CANONICAL) != 2 || decomposed[1] != 0x301)
    result = 10;
  else if (lxuCmpCplrStrBin(ctx, text, bytes, 2) != 0 || lxuCmpCplrStrBin(ctx, text, bytes, 3) != 1) result = 11;
  else if (lxu4TstClsXMLPubidChar0(0x7B) != 0) result = 12;
  if (lxuFreCtx(NULL, ctx) != 1 && result == 0) result = 13;
  return result;
}
