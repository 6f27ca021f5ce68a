/* include/lxu.h: the exported interface of lxu, the Unicode text library of the
** NLS layer. Plain C over caller-owned UTF-16 buffers; usable from C and C++.
** Lengths and capacities count UTF-16 code units unless a comment says otherwise,
** and the length 0xFFFFFFFF means "up to the first zero unit" where noted.
*/
#ifndef LXU_H
#define LXU_H

#include <stddef.h>
#include <stdint.h>

/* The functions never throw; C++ callers see that in their declarations. */
#ifdef __cplusplus
#define LXU_NOTHROW noexcept
#else
#define LXU_NOTHROW
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(LXU_BUILDING_LIBRARY)
#define LXU_API __attribute__((visibility("default")))
#else
#define LXU_API
#endif

/* One UTF-16 code unit. */
typedef uint16_t lxuCodeUnit;

/* One character in 32 bits: a BMP code point in the low 16 bits, or a surrogate
** pair as (high << 16) | low, so that 0xD800DC00..0xDBFFDFFF cover the
** supplementary planes. */
typedef uint32_t lxuPackedChar;

/* The NLS global area: the allocator record through which lxuGetCtx obtains and
** releases the two blocks of a context. The NLS core library defines the same
** record; callers may pass their own. Both callbacks take the context value first. */
#ifndef NLS_GLOBAL_AREA_DEFINED
#define NLS_GLOBAL_AREA_DEFINED
typedef struct nlsGlobalArea {
  void *(*allocate)(void *allocateContext, size_t bytes);
  void *allocateContext;
  void (*release)(void *releaseContext, void *block);
  void *releaseContext;
} nlsGlobalArea;
#endif

/* The NLS environment block and language handle are records of the NLS core
** library; a context is a language handle bound to the character data object. */
typedef struct nlsEnv nlsEnv;
typedef struct nlsLangHandle nlsLangHandle;
typedef struct nlsLangHandle lxuContext;

/* Case conversion (lxu4CnvCase and the string conversion). */
#define LXU_CASE_LINGUISTIC 0x2u
#define LXU_CASE_LOWER 0x10u
#define LXU_CASE_UPPER 0x20u
#define LXU_CASE_TITLE 0x40u
#define LXU_CASE_NOACCENT 0x200u
#define LXU_CASE_FOLD 0x400u

/* Counting units; LXU_CNT_CODEPOINT is also the code-point mode of lxuCpChar. */
#define LXU_CNT_CODEPOINT 0x2000u
#define LXU_CNT_ELEMENT 0x4000u
#define LXU_CNT_COLUMN 0x8000u

/* Searching. */
#define LXU_SCH_NOCASE 0x10u
#define LXU_SCH_BACKWARD 0x400u

/* Collation. */
#define LXU_COL_BINARY 0x1u
#define LXU_COL_NOCASE 0x10u
#define LXU_COL_PRIMARY 0x100u
#define LXU_COL_SECONDARY 0x200u
#define LXU_COL_TERTIARY 0x400u
#define LXU_COL_NULTERM 0x10000000u

/* Numeric strings. */
#define LXU_NUM_DECIMAL 0x1u
#define LXU_NUM_HEX 0x2u
#define LXU_NUM_ROMAN 0x4u
#define LXU_NUM_ROMAN_CHARS 0x8u
#define LXU_NUM_GROUP 0x10u
#define LXU_NUM_UPPER 0x20u

/* String editing. */
#define LXU_STR_TRAILING 0x800u

/* Boundary kinds. */
#define LXU_BND_GRAPHEME 0x4000u
#define LXU_BND_WORD 0x10000u
#define LXU_BND_SENTENCE 0x20000u
#define LXU_BND_LINE 0x80000u

/* XML name escaping. */
#define LXU_XML_ENCODE 0x10000u
#define LXU_XML_DECODE 0x20000u
#define LXU_XML_FULL 0x40000u

/* Decomposition types of lxu4Decomposition, and the modes of lxuDecomposition
** (where NONE orders combining marks without decomposing). */
#define LXU_DECOMP_NONE 0u
#define LXU_DECOMP_CANONICAL 8u
#define LXU_DECOMP_COMPATIBILITY 9u

/* Reserved results. */
#define LXU_DECOMP_SURROGATE (-1)     /* lxu4Decomposition: a lone surrogate unit */
#define LXU_DECOMP_NO_DATA (-2)       /* lxu4Decomposition: no character data object */
#define LXU_NO_NUMERIC_VALUE (-1)     /* lxu4GNumValue: the character has none */
#define LXU_LENGTH_TO_ZERO 0xFFFFFFFFu /* a length meaning "up to the first zero unit" */
#define LXU_NORM_ERROR 0xFFFFFFFFu    /* lxuDecomposition, lxuComposition: see each */
#define LXU_NORM_ENDED (-1)           /* lxuDecomposition's position once all is written */

/* Codes left in the environment's errorCode. */
#define LXU_ERR_NONE 0u
#define LXU_ERR_BUFFER_TOO_SMALL 6u
#define LXU_ERR_BAD_NUMBER 20u
#define LXU_ERR_NO_DIRECTION 26u

/* ---- Contexts ------------------------------------------------------------ */

/* Creates a context for the language named by languageSpec
** (LANGUAGE_TERRITORY.CHARSET, each part optional, as in
** "AMERICAN_AMERICA.US7ASCII"); a null or empty languageSpec takes the language
** from the process environment. globalArea supplies the allocator (null: the
** NLS core's process-wide area); initArgument is passed unchanged to the NLS
** core's initialisation. Allocates the environment block and the handle through
** globalArea. Returns the context, or null when memory, the NLS core, the
** language name or the character data object fails; nothing is left allocated
** on failure. */
LXU_API lxuContext *lxuGetCtx(nlsGlobalArea *globalArea, void *initArgument,
                              const char *languageSpec) LXU_NOTHROW;

/* Releases a context made by lxuGetCtx with the same globalArea (or null both
** times): terminates its environment, then releases the environment block and
** the handle. Returns 1 when it released both blocks, 0 when it released
** nothing: a null context, one this library did not create (handle flag or
** environment mark unset), or one whose environment the NLS core refuses to
** terminate. When globalArea is null and the NLS core has no area either, the
** environment is terminated, nothing is released and 0 is returned. */
LXU_API int32_t lxuFreCtx(nlsGlobalArea *globalArea, lxuContext *ctx) LXU_NOTHROW;

/* Turns a language handle and environment the caller owns into a context by
** binding the character data object to it and storing environment in it. A
** handle whose unicodeIndex is already set is taken as bound and nothing is
** loaded. Returns the handle, or null when either argument is null or the
** object cannot be loaded (the handle then stays unbound). The context stays
** the caller's: lxuFreCtx does not release it. */
LXU_API lxuContext *lxuCvtToCtx(nlsLangHandle *languageHandle, nlsEnv *environment) LXU_NOTHROW;

/* ---- Language items --------------------------------------------------------
** The NLS core keeps a language's settings (decimal character, group separator
** and size, message language code, names; the codes are NLS_ITEM_* of nls.h) as
** items of its handle, in the language's character set. These three bridge them
** to UTF-16. Texts longer than 100 bytes in the language's set (102 for values
** read) are cut at a character boundary. */

/* Writes the value of item as UTF-16 to dst (capacity units; a character that
** does not fit is left out whole) and returns the units written; no terminator.
** An item the language does not have gives 0. */
LXU_API uint32_t lxuGetTxtHnd(lxuContext *ctx, lxuCodeUnit *dst, uint32_t capacity, uint32_t item) LXU_NOTHROW;

/* Looks up the name text (length units) among the names the NLS core's
** nlsFindLangItem searches: kind and options are its fourth and fifth arguments
** (NLS_FIND_*). Returns its result: the code or id found, or a negative
** NLS_FIND_ failure. */
LXU_API int32_t lxuMatItemHnd(lxuContext *ctx, const lxuCodeUnit *text, uint32_t length, uint32_t kind,
                              uint32_t options) LXU_NOTHROW;

/* lxuModTxtHnd flags. */
#define LXU_ITEM_CHECK 0x1u   /* only check that the value would be taken */
#define LXU_ITEM_DEFAULT 0x2u /* restore the language's own value; text is not read */

/* Changes item of this context's language to text (length units) and returns
** the NLS core's result: 0 (NLS_ITEM_OK) or why the value was refused, the
** context then being unchanged. */
LXU_API int32_t lxuModTxtHnd(lxuContext *ctx, const lxuCodeUnit *text, uint32_t length, uint32_t item,
                             uint32_t flags) LXU_NOTHROW;

/* ---- One character -------------------------------------------------------- */

/* The 16-bit property value of a code point or packed pair, zero-extended:
** bits 0-5 the general category code (0 Cn ... 29 Pf), bits 6-7 the
** display-width class. A lone surrogate unit, and a value above 0x10FFFF that
** is not a packed pair, have property 0. */
LXU_API uint32_t lxu4Property(lxuContext *ctx, uint32_t ch) LXU_NOTHROW;

/* 1 when ch is in class classNumber (0-23), else 0; a class number outside 0-23
** answers 0. Category classes take a code point or a packed pair; the classes
** decided by value compare ch as given. */
LXU_API int32_t lxu4TstClass(lxuContext *ctx, uint32_t ch, uint32_t classNumber) LXU_NOTHROW;

/* 1 when ch (a BMP value, a packed pair or a supplementary code point) has a
** compatibility decomposition and no canonical one, else 0; 0 for a lone
** surrogate unit. */
LXU_API int32_t lxu4TstClsIsCompatibleChar(lxuContext *ctx, uint32_t ch) LXU_NOTHROW;

/* The XML public-identifier byte of ch: non-zero when ch (at most 0x7A) may
** appear in an XML public identifier; 0 for every other value. Takes no
** context. */
LXU_API int32_t lxu4TstClsXMLPubidChar0(uint32_t ch) LXU_NOTHROW;

/* Maps ch (code point or packed pair) by the LXU_CASE_ options UPPER, LOWER,
** TITLE and NOACCENT; returns the result as a code point, ch itself (as a code
** point) when nothing applies. UPPER wins over LOWER and NOACCENT, which win
** over TITLE. Outside U+0000..U+00FF a mapping is gated by the category: UPPER
** maps only lowercase letters (Ll), LOWER and NOACCENT only uppercase letters
** (Lu), TITLE everything but titlecase letters (Lt). So a titlecase letter such
** as U+01C5 keeps itself under UPPER and LOWER, and letters of category Nl or
** So (U+216B ROMAN NUMERAL TWELVE, U+24B6 CIRCLED LATIN CAPITAL LETTER A) are
** not mapped by UPPER or LOWER. NOACCENT then keeps the first character of the
** canonical decomposition. A value above 0x10FFFF that is not a packed pair
** comes back unchanged. */
LXU_API uint32_t lxu4CnvCase(lxuContext *ctx, uint32_t ch, uint32_t options) LXU_NOTHROW;

/* Writes the decomposition of ch of the given type (LXU_DECOMP_NONE: ch itself;
** CANONICAL; COMPATIBILITY; any other non-zero type: the decomposition ch has,
** canonical first) into dst, at most capacity units, and returns its full length
** in units, so a result above capacity means the output was cut. A character
** without a decomposition of that type is written as itself. Hangul syllables
** (and the rest of U+AC00..U+D7FF) decompose through the NLS core's jamo
** operation. Returns LXU_DECOMP_SURROGATE for a lone surrogate unit (any type
** but NONE) and for a value above 0x10FFFF that is not a packed pair, and
** LXU_DECOMP_NO_DATA when the context has no character data object; neither
** writes anything. */
LXU_API int32_t lxu4Decomposition(lxuContext *ctx, lxuCodeUnit *dst, uint32_t capacity,
                                  uint32_t ch, uint32_t type) LXU_NOTHROW;

/* The canonical combining class of ch (code point or packed pair), 0 when it
** has none. */
LXU_API uint32_t lxu4GCombiningClass(lxuContext *ctx, uint32_t ch) LXU_NOTHROW;

/* The integer numeric value of ch (code point or packed pair),
** LXU_NO_NUMERIC_VALUE when it has none; callers take any negative value as no
** numeric value. */
LXU_API int32_t lxu4GNumValue(lxuContext *ctx, uint32_t ch) LXU_NOTHROW;

/* The low 8 bits of ch: the byte of an 8-bit string for a character below 0x100.
** Does not read the context. */
LXU_API uint32_t lxu4CvCplrChar(lxuContext *ctx, uint32_t ch) LXU_NOTHROW;

/* Finds the occurrence-th (from 1) ch in the zero-terminated str, from the start,
** or from the end with LXU_SCH_BACKWARD, comparing lower-case mappings with
** LXU_SCH_NOCASE. ch is a code point (a packed pair is taken as its code
** point); above 0xFFFF only surrogate pairs match. Occurrences are counted in
** the search direction. Returns a pointer to the match's first unit, or null
** (occurrence 0, null or empty str, too few matches). */
LXU_API const lxuCodeUnit *lxu4SchChar(lxuContext *ctx, const lxuCodeUnit *str, uint32_t ch,
                                       uint32_t occurrence, uint32_t flags) LXU_NOTHROW;

/* The code point (0..0x10FFFF) of the character that starts bytes, in the
** language's own character set (the context's charsetIndex), reading as many
** bytes as it needs and never past a zero byte that ends a byte-oriented text.
** Bytes that do not form a character the set maps read as U+FFFD. Except in the
** UTF-16 set (most significant byte first), the bytes consumed are left in the
** environment's lastLength (for an ill-formed sequence, its maximal ill-formed
** part). In a shift-sensitive set the shift bytes before the character are
** consumed, the last of them choosing its width; no shift state is kept between
** calls. */
LXU_API uint32_t lxu4GUb1AbstChar(lxuContext *ctx, const unsigned char *bytes) LXU_NOTHROW;

/* Writes code point cp in the language's own character set to out and returns
** the bytes written (a null out only counts them). A character the set cannot
** represent, a surrogate and a value above 0x10FFFF are written as the set's
** substitute. In a shift-sensitive set a double-byte character is preceded by
** its shift-out byte (counted in the result), and no shift-in byte follows: each
** call stands alone, so a caller writing a text ends a run of double-byte
** characters with the shift-in byte itself. */
LXU_API uint32_t lxu4PUb1AbstChar(lxuContext *ctx, unsigned char *out, uint32_t cp) LXU_NOTHROW;

/* ---- Length, copy and validation ------------------------------------------ */

/* The number of units before the first zero unit of str; 0 for a null str. */
LXU_API uint32_t lxuStrLen(lxuContext *ctx, const lxuCodeUnit *str) LXU_NOTHROW;

/* Copies src up to its zero unit into dst, at most capacity units, never ending
** on a high surrogate: a high surrogate in the last copied slot (half of a pair
** cut by the capacity, or unpaired at the end of the source) is taken back and
** its slot zeroed. Otherwise a zero unit follows the copy when there is room for
** it. Returns the units copied, the terminator not counted. dst and src must not
** overlap. */
LXU_API uint32_t lxuCpStr(lxuContext *ctx, lxuCodeUnit *dst, const lxuCodeUnit *src,
                          uint32_t capacity) LXU_NOTHROW;

/* Widens the zero-terminated 8-bit src (each byte a code point U+0000..U+00FF)
** into dst, up to and including the zero byte, at most capacity units. Returns
** the units written, the zero unit counted when one was written. */
LXU_API uint32_t lxuCpCplrStr(lxuContext *ctx, lxuCodeUnit *dst, const unsigned char *src,
                              uint32_t capacity) LXU_NOTHROW;

/* Copies the text element that begins src (a starter and its combining marks, a
** surrogate pair, or a conjoining jamo syllable; one unit in mode
** LXU_CNT_CODEPOINT) into dst, which must have room for it. Returns its units, 0
** when no element begins at src (an empty source also gets a zero unit). */
LXU_API uint32_t lxuCpChar(lxuContext *ctx, lxuCodeUnit *dst, const lxuCodeUnit *src,
                           uint32_t mode) LXU_NOTHROW;

/* Checks the first length units of str (a zero unit ends it earlier). Returns
** null when the string is valid, else a pointer to the first invalid unit: an
** unpaired surrogate, U+FFFE or U+FFFF, a leading combining mark, or the start
** of an empty string. str must not be null. */
LXU_API const lxuCodeUnit *lxuVldStr(lxuContext *ctx, const lxuCodeUnit *str, uint32_t length) LXU_NOTHROW;

/* ---- Binary comparison ----------------------------------------------------- */

/* Compares at most count units of a and b in code-unit order; option exactly
** LXU_COL_NOCASE compares lower-case mappings instead (any other option value
** compares exactly). A zero unit ends a string. Returns 0 when equal, else a
** value whose sign says which orders first. */
LXU_API int32_t lxuCmpBinStr(lxuContext *ctx, const lxuCodeUnit *a, const lxuCodeUnit *b,
                             uint32_t count, uint32_t option) LXU_NOTHROW;

/* Compares at most count positions of the UTF-16 string a with the 8-bit string
** b (each byte a code point); a zero byte ends b, while a zero unit in a is just
** the value 0. Returns -1, 0 or 1. */
LXU_API int32_t lxuCmpCplrStrBin(lxuContext *ctx, const lxuCodeUnit *a, const unsigned char *b,
                                 uint32_t count) LXU_NOTHROW;

/* ---- Counting ---------------------------------------------------------------- */

/* The number of code points (unit LXU_CNT_CODEPOINT), text elements
** (LXU_CNT_ELEMENT: a starter with the combining marks after it, or a run of
** conjoining jamo) or display columns (LXU_CNT_COLUMN and any other value; wide
** characters take two, and ambiguous-width ones two in the languages that use
** East Asian widths) in the first n units of str, fewer when a zero unit comes
** first. A surrogate pair is one character; a count that ends on a high
** surrogate leaves it out. 0 for a null str or n 0; LXU_LENGTH_TO_ZERO measures a
** zero-terminated string whole. */
LXU_API uint32_t lxuCntElementGivenCodepoint(lxuContext *ctx, const lxuCodeUnit *str, uint32_t n,
                                             uint32_t unit) LXU_NOTHROW;

/* The number of code units that make up the first n code points, text elements
** or display columns of str (unit as above), stopping at a zero unit. An element
** is never cut from its marks, a wide character never split, a pair never cut.
** 0 for a null str or n 0. */
LXU_API uint32_t lxuCntCodepointGivenElement(lxuContext *ctx, const lxuCodeUnit *str, uint32_t n,
                                             uint32_t unit) LXU_NOTHROW;

/* ---- Numeric strings -------------------------------------------------------- */

/* Results of the numeric-string functions other than a count or 0. */
#define LXU_NUM_NOFIT 0x80000001u   /* the text does not fit the buffer or the width */
#define LXU_NUM_RANGE 0x80000002u   /* out of the numeral's range, or beyond 32 bits */
#define LXU_NUM_INVALID 0x80000003u /* an invalid character or numeral sequence */

/* Writes value into dst (capacity units) in decimal (LXU_NUM_DECIMAL) or
** hexadecimal (LXU_NUM_HEX, letters from 'A' with LXU_NUM_UPPER), with the
** language's group separator every group-size digits (LXU_NUM_GROUP) and zeros
** up to width units (0: as many as needed); with neither base, as a Roman
** numeral (upper case with LXU_NUM_ROMAN, else lower case; LXU_NUM_ROMAN_CHARS
** writes 11 and 12 as one character each). No terminator. Returns the units
** written or LXU_NUM_NOFIT / LXU_NUM_RANGE. */
LXU_API uint32_t lxuCnvIntToNumStr(lxuContext *ctx, lxuCodeUnit *dst, uint32_t capacity, int32_t value,
                                   uint32_t width, uint32_t options) LXU_NOTHROW;

/* Reads a signed 32-bit value from the first length units of str (a zero unit
** ends it earlier) after an optional sign: digits of any script, hexadecimal
** letters (LXU_NUM_HEX), Roman numeral letters (LXU_NUM_ROMAN) and characters,
** ideographic numerals with their multipliers; LXU_NUM_GROUP skips one group
** separator after each character. Stores the value at result and returns 0, or
** returns LXU_NUM_RANGE / LXU_NUM_INVALID, result unchanged. -2147483648 reads
** back. */
LXU_API uint32_t lxuCnvNumStrToInt(lxuContext *ctx, int32_t *result, const lxuCodeUnit *str, uint32_t length,
                                   uint32_t options) LXU_NOTHROW;

/* ---- Editing ----------------------------------------------------------------- */

/* The four edit a zero-terminated string in the caller's buffer, which must have
** room for the result; none leaves half of a surrogate pair at a cut.
**
** lxuAddToStr adds the first count units of source (fewer at its zero unit, one
** fewer when they end on a high surrogate) at the start of str, or at its end
** with LXU_STR_TRAILING, and returns the units added. */
LXU_API uint32_t lxuAddToStr(lxuContext *ctx, lxuCodeUnit *str, const lxuCodeUnit *source, uint32_t count,
                             uint32_t flags) LXU_NOTHROW;

/* Removes the first min(count, length) units of str (one fewer when that would
** split a pair) and returns the units removed. */
LXU_API uint32_t lxuRmFromStr(lxuContext *ctx, lxuCodeUnit *str, uint32_t count) LXU_NOTHROW;

/* Pads str to target code units (display columns with LXU_CNT_COLUMN) with
** copies of pad, at its start or, with LXU_STR_TRAILING, at its end; a partial
** last copy ends at a text-element boundary of pad (a column boundary with
** LXU_CNT_COLUMN). A string already as long, or an empty pad, is left unchanged.
** Returns the new length in the unit of measure. */
LXU_API uint32_t lxuPadStr(lxuContext *ctx, lxuCodeUnit *str, const lxuCodeUnit *pad, uint32_t target,
                           uint32_t flags) LXU_NOTHROW;

/* Removes the space, line and paragraph separators (categories Zs, Zl, Zp) at
** the start of str, or at its end with LXU_STR_TRAILING, and returns the new
** length in code units. Tabs and other controls stay. */
LXU_API uint32_t lxuTrimStr(lxuContext *ctx, lxuCodeUnit *str, uint32_t flags) LXU_NOTHROW;

/* ---- Boundaries and search ----------------------------------------------------- */

/* The count-th boundary of the kind flags names (LXU_BND_GRAPHEME, _WORD,
** _SENTENCE, _LINE, the first set in that order; none: code points) after text,
** or with LXU_SCH_BACKWARD before text + len; len LXU_LENGTH_TO_ZERO ends the
** text at its zero unit. Backward, the start of the text counts as a boundary;
** forward, the end does not (except, for lines, a zero unit). count 0 gives text
** (forward; for code points NULL when the text is empty or begins with a zero
** unit) or text + len (backward). No boundary falls inside a surrogate pair,
** and both directions find the same boundaries. NULL when there are fewer than
** count. */
LXU_API const lxuCodeUnit *lxuSchBoundary(lxuContext *ctx, const lxuCodeUnit *text, uint32_t len, uint32_t count,
                                          uint32_t flags) LXU_NOTHROW;

/* The occurrence-th (from 1) occurrence of pattern (patLen units, or up to its
** zero unit with LXU_LENGTH_TO_ZERO) in text (textLen likewise), counted from the
** start, or from the end with LXU_SCH_BACKWARD; occurrences may overlap. Forward,
** the text ends at its first zero unit and the pattern at its own; backward,
** zero units of the text are ordinary and one in the pattern never matches. With
** LXU_SCH_NOCASE characters compare by their lower-case mappings, a pair folded
** only against a pair; a surrogate unit that is not taken as part of a pair
** compares exactly. A pattern given to its zero unit that is empty matches at
** once (forward at text, backward at text + textLen). Returns the first unit of
** the match, or NULL (null pattern, patLen 0, occurrence 0, too few matches). */
LXU_API const lxuCodeUnit *lxuSchPattern(lxuContext *ctx, const lxuCodeUnit *text, uint32_t textLen,
                                         const lxuCodeUnit *pattern, uint32_t patLen, uint32_t occurrence,
                                         uint32_t flags) LXU_NOTHROW;

/* The first (or with LXU_SCH_BACKWARD the last) character of text (textLen
** units, or up to its zero unit) that is one of the characters of set (setLen
** units likewise; the set ends at its zero unit): pairs compare only with
** pairs, single units with single units, exactly or with LXU_SCH_NOCASE by
** lower-case mapping. Forward, the text ends at its zero unit; backward, its
** zero units are ordinary. Returns its first unit, or NULL (null or empty set,
** nothing found). */
LXU_API const lxuCodeUnit *lxuSchSet(lxuContext *ctx, const lxuCodeUnit *text, uint32_t textLen,
                                     const lxuCodeUnit *set, uint32_t setLen, uint32_t flags) LXU_NOTHROW;

/* ---- Normalization -------------------------------------------------------- */

/* Decomposes src[*position..srcLen) into dst, at most dstLen units, in resumable
** steps: every call writes from dst[0] and returns the units it wrote, leaving
** *position at the first source unit not yet written, or LXU_NORM_ENDED once the
** whole source is. Call until the position reads LXU_NORM_ENDED; a call after
** that returns 0 and writes nothing (so does any negative position).
**
** mode LXU_DECOMP_CANONICAL writes the canonical decomposition (NFD),
** LXU_DECOMP_COMPATIBILITY the compatibility decomposition (NFKD), any other
** non-zero mode the canonical decomposition where a character has one and the
** compatibility one where it has only that. Hangul syllables decompose through
** the NLS core's jamo operation. In each mode the combining marks come out in
** canonical order, supplementary marks included, and the output is exact to the
** Unicode version of the character data.
**
** The output goes by segments: a character whose decomposition begins with a
** starter, with the characters after it whose decompositions begin with a
** combining mark. A segment is written whole or not at all, so when dst is full
** the position stays at the first unwritten segment. (The segments are built
** in dst itself: units of dst past the count returned are scratch and may have
** changed.) A segment of any length
** (a base with thousands of marks) comes out in exact order when dst can hold
** it; when the first segment does not fit an empty dst, the call returns 0 with
** the position unchanged and the caller must offer a larger destination.
**
** mode LXU_DECOMP_NONE copies min(srcLen - *position, dstLen) units and puts
** the marks of that chunk into canonical order; a run of marks cut by the end of
** the chunk is ordered within the chunk only.
**
** A high surrogate pairs only with a low surrogate right after it; a lone
** surrogate unit is a starter without decomposition and is copied unchanged.
**
** Returns LXU_NORM_ERROR, leaving *position unchanged, for a position beyond
** srcLen, a null position, or null buffers with non-zero lengths; and when the
** context has no character data object, after copying the first
** min(dstLen, srcLen) units of src unchanged. dst and src must not overlap. */
LXU_API uint32_t lxuDecomposition(lxuContext *ctx, lxuCodeUnit *dst, uint32_t dstLen,
                                  const lxuCodeUnit *src, uint32_t srcLen,
                                  int32_t *position, uint8_t mode) LXU_NOTHROW;

/* Copies count units from src to dst and puts every run of combining marks into
** canonical order (a stable sort by combining class; starters, lone surrogates
** included, never move and are never passed). Supplementary marks move as whole
** pairs. Returns count (0 for a null dst or src, which copies nothing).
** Without a character data object the copy is left unordered. dst and src must
** not overlap. */
LXU_API uint32_t lxuCanonicalize(lxuContext *ctx, lxuCodeUnit *dst, const lxuCodeUnit *src,
                                 uint32_t count) LXU_NOTHROW;

/* Composes the count units of src into dst, which must hold count units, and
** returns the units written. Each starter takes the longest composite the
** character data object's composition trie defines for it and the marks after
** it that are not blocked; Hangul jamo compose into syllables through the NLS
** core. On text decomposed and ordered as lxuDecomposition's mode
** LXU_DECOMP_CANONICAL (or LXU_DECOMP_COMPATIBILITY) writes it, the output is
** NFC (or NFKC), exact to the data's Unicode version, for any number of marks.
** Marks that do not combine follow the composite or the starter they came after,
** in source order; every unit of src is written exactly once, in a composite or
** as itself, and well-formed input gives well-formed output.
**
** Returns 0 for count 0, and LXU_NORM_ERROR when the context has no character
** data object (src is then copied unchanged, whatever count is), for null
** buffers with a non-zero count, and when the trie proves inconsistent (dst
** holds what was written before). dst and src must not overlap. */
LXU_API uint32_t lxuComposition(lxuContext *ctx, lxuCodeUnit *dst, const lxuCodeUnit *src,
                                uint32_t count) LXU_NOTHROW;

/* ---- Identifiers and XML names ---------------------------------------------- */

/* 1 when the first len units of text (a zero unit ends it earlier) are an
** unquoted identifier: a letter of any script, then letters, decimal digits,
** '#', '_' and '$'; supplementary characters are tested whole. 0 otherwise. */
LXU_API int32_t lxuZelIdentifier(lxuContext *ctx, const lxuCodeUnit *text, uint32_t len) LXU_NOTHROW;

/* Converts a name into an XML name (LXU_XML_ENCODE: each character XML does not
** allow where it stands becomes "_xHHHH_" or "_xHHHHHHHH_"; LXU_XML_FULL also
** escapes ':' and marks a name beginning "xml" in any case with "_xFFFF_") or
** back (LXU_XML_DECODE). srcLen units of src, a zero unit ending it earlier.
** Writes into dst (dstLen units), terminated when room is left; dstLen 0 only
** measures. Returns the units written (or needed), terminator included; leaves
** the units consumed in the environment's consumedUnits and LXU_ERR_NONE,
** LXU_ERR_BUFFER_TOO_SMALL, LXU_ERR_BAD_NUMBER or LXU_ERR_NO_DIRECTION in its
** errorCode. */
LXU_API uint32_t lxuXmlIdConv(lxuContext *ctx, lxuCodeUnit *dst, uint32_t dstLen, const lxuCodeUnit *src,
                              uint32_t srcLen, uint32_t flags) LXU_NOTHROW;

/* ---- Messages ------------------------------------------------------------------ */

/* The message handle: a block the caller allocates (LXU_MSG_HANDLE_BYTES, aligned
** for a pointer; the union gives both) and keeps alive while it uses it. lxumsicmt
** prepares it; the NLS core's message operations keep their fields in it too. */
#define LXU_MSG_HANDLE_BYTES (692u + 8u * (sizeof(void *) - 4u))
typedef union lxuMsgHandle {
  unsigned char bytes[LXU_MSG_HANDLE_BYTES];
  void *alignment;
} lxuMsgHandle;

/* Result status of a retrieval (lxumsgbcmt's status word). */
#define LXU_MSG_FOUND 0u        /* in the language's own file, or the cache */
#define LXU_MSG_NO_FILE 1u      /* (the handle's status after lxumsicmt opened no file) */
#define LXU_MSG_NOT_FOUND 2u    /* the not-found text was composed */
#define LXU_MSG_FALLBACK 3u     /* in the base language's file */

/* Prepares handle for the messages of product and facility (UTF-16, zero-
** terminated; kept by reference, so they must outlive the handle) in the language
** of the context language: opens that language's message file, else its
** substitute's, else the base language's, and the base language's file "us" as a
** per-message fallback. openArg1, when not null, names the directory to read the
** files from for this handle (in place of the NLS core's setting or its embedded
** files); openArg2 is passed to the core's first open. Writes the cache memory the
** texts could use to *textCacheSize and the secondary texts' to *secondCacheSize
** (either may be null); 0 when no file opened. With threadSafe 1 sets up the handle's
** locks, *threadFailed (when not null) receiving 1 when that failed, else 0.
** Returns handle. */
LXU_API lxuMsgHandle *lxumsicmt(lxuMsgHandle *handle, const lxuCodeUnit *openArg1, const lxuCodeUnit *product,
                                const lxuCodeUnit *facility, lxuContext *language, uint32_t *textCacheSize,
                                uint32_t *secondCacheSize, const lxuCodeUnit *openArg2, uint8_t threadSafe,
                                uint8_t *threadFailed) LXU_NOTHROW;

/* The text of message msgNumber as a zero-terminated UTF-16 string: in textBuf
** (textBufLen bytes) when given, else in the handle's own buffer (127 units at
** most, shared by every thread using the handle). Never null: a message found
** nowhere gives a not-found text naming the product, the facility and the number.
** With secondBuf (secondBufLen bytes) also the secondary text, its attribute word
** in *secondAttr (0 and secondBuf untouched when there is none). *attrOut receives
** the text's attribute word and *statusOut an LXU_MSG_ status; either may be null.
** Nothing is written outside the buffers, and a buffer of at least one unit is
** always terminated. */
LXU_API lxuCodeUnit *lxumsgbcmt(lxuMsgHandle *handle, int32_t msgNumber, lxuCodeUnit *textBuf, uint32_t textBufLen,
                                uint16_t *secondAttr, lxuCodeUnit *secondBuf, uint32_t secondBufLen,
                                uint32_t *attrOut, uint32_t *statusOut) LXU_NOTHROW;

#ifdef __cplusplus
}
#endif

#endif /* LXU_H */
