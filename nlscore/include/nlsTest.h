/* nlscore/include/nlsTest.h: test controls of the NLS core. Tests use them to make
** an NLS operation fail on its n-th call or to count calls; they are off (every
** call runs normally, nothing is counted) until a test turns them on. Only the
** test variant of the library (libnlscore-testing, the same objects as the
** product) exports them; the product libnlscore keeps them local, so a program
** linked with it cannot turn them on. */
#ifndef NLS_TEST_H
#define NLS_TEST_H

#include <stdint.h>
#include "nls.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum nlsTestOp {
  NLS_TEST_GET_GLOBAL_AREA = 0,
  NLS_TEST_INIT_GLOBAL,
  NLS_TEST_INIT_ENV,
  NLS_TEST_TERM_ENV,
  NLS_TEST_LANG_FROM_NAME,
  NLS_TEST_LANG_FROM_ENVIRONMENT,
  NLS_TEST_CHARSET_ID_TO_INDEX,
  NLS_TEST_LOAD_OBJECT,
  NLS_TEST_JAMO_DECOMPOSE,
  NLS_TEST_CASE_INDEX, /* building the case index of the character data object */
  NLS_TEST_MSG_OPEN,
  NLS_TEST_MSG_THREAD_INIT,
  NLS_TEST_MSG_READ_BLOCK,
  NLS_TEST_OP_COUNT
} nlsTestOp;

/* Turns counting on and clears all counters and planned failures. */
NLS_API void nlsTestReset(void);
/* Turns the controls off again: no counting, no failures. */
NLS_API void nlsTestOff(void);
/* Makes the nth call of op from now on (1 = the next one) fail as that operation
** fails (null or 0 result); 0 cancels. Implies nlsTestReset's counting. */
NLS_API void nlsTestFailCall(nlsTestOp op, uint32_t nth);
/* Calls of op since the last nlsTestReset. */
NLS_API uint32_t nlsTestCallCount(nlsTestOp op);

/* The embedded image of object index (1 .. number of catalogue objects) as the
** library was built with it, for tests that write object files of their own:
** *imageBytes receives its size and *fileName (either may be null) the file name
** an object directory holds it under. Null for index 0 or an unknown index. */
NLS_API const unsigned char *nlsTestEmbeddedObject(uint32_t index, uint32_t *imageBytes,
                                                   const char **fileName);

/* Runs the check nlsLoadObject makes on an image, as if it were the file of
** object index, without loading anything. Returns 1 when the image would be
** accepted; otherwise 0, with the reason in message (messageBytes bytes at most,
** zero-terminated; message may be null when messageBytes is 0). */
NLS_API int32_t nlsTestCheckObject(uint32_t index, const unsigned char *image, uint32_t imageBytes,
                                   char *message, uint32_t messageBytes);

/* The arguments and result of one recorded nlsMsgOpen call: each string as given
** (cut to 255 bytes), with its bit in nullMask (1 openArg1, 2 product, 4 facility,
** 8 languageCode, 16 openArg2) set when it was null. */
typedef struct nlsTestMsgOpenCall {
  char openArg1[256];
  char product[256];
  char facility[256];
  char languageCode[256];
  char openArg2[256];
  uint32_t nullMask;
  int32_t result;
} nlsTestMsgOpenCall;

/* The most nlsMsgOpen calls recorded after an nlsTestReset (later ones are counted only). */
#define NLS_TEST_MSG_OPEN_RECORDS 16u

/* Copies the index-th (0 = first) nlsMsgOpen call since the last nlsTestReset into
** *call. Returns 1, or 0 when no such call was recorded. */
NLS_API int32_t nlsTestMsgOpenCallAt(uint32_t index, nlsTestMsgOpenCall *call);

/* The embedded image of the index-th (0 = first) message file, with its size and
** file name; null past the last one. */
NLS_API const unsigned char *nlsTestEmbeddedMessageFile(uint32_t index, uint32_t *imageBytes,
                                                        const char **fileName);

#ifdef __cplusplus
}
#endif

#endif /* NLS_TEST_H */
