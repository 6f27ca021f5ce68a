/* nlscore/include/nls.h: the interface of the NLS core library: set-up of the
** global area, environments and language handles, the NLS data objects, and the
** Unicode services lxu calls. Records here are read and written in place by lxu;
** their field positions are fixed (see the static_asserts at the end). */
#ifndef NLS_H
#define NLS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(NLS_BUILDING_LIBRARY)
#define NLS_API __attribute__((visibility("default")))
#else
#define NLS_API
#endif

#ifndef NLS_GLOBAL_AREA_DEFINED
#define NLS_GLOBAL_AREA_DEFINED
/* The allocator record. Both callbacks take the context value first. */
typedef struct nlsGlobalArea {
  void *(*allocate)(void *allocateContext, size_t bytes);
  void *allocateContext;
  void (*release)(void *releaseContext, void *block);
  void *releaseContext;
} nlsGlobalArea;
#endif

/* Object kinds passed to nlsCharsetIdToIndex and nlsLoadObject. */
#define NLS_KIND_CHARSET 2u
#define NLS_KIND_MAPPING 4u
#define NLS_KIND_LINGUISTIC_SORT 3u /* a language's sortId names an object of this kind */

/* NLS character-set ids. */
#define NLS_CHARSET_UTF16 2000u
#define NLS_CHARSET_UTF16LE 2002u

/* handleFlags bits. */
#define NLS_HANDLE_OWNED 0x4u          /* created by lxuGetCtx; lxuFreCtx may release it */
#define NLS_HANDLE_UTF16 0x4000000u    /* the language's character set is UTF-16 */

/* Block sizes lxuGetCtx allocates (100 and 540 bytes in a 32-bit build; each
** pointer field adds its growth on wider builds). */
#define NLS_ENV_BYTES (100u + (sizeof(void *) - 4u))
#define NLS_LANG_HANDLE_BYTES (540u + (sizeof(void *) - 4u))

/* Environment variables. */
#define NLS_LANGUAGE_VARIABLE "NLSCORE_LANGUAGE"   /* language name when none is given */
#define NLS_OBJECT_DIR_VARIABLE "NLSCORE_OBJECT_DIR" /* directory of object files to load */

/* The record environment -> objectDirectory points to. objectTable is indexed
** by a 16-bit object index; a null element is an object not loaded. indexTable,
** indexed alike, holds the lookup index the core derived from an object when it
** loaded it (for the character data object, the case index of
** layout/caseIndex.h); a null indexTable, or a null element, means none, and a
** reader then goes to the object's own tables. */
typedef struct nlsObjectDirectory {
  const unsigned char *const *objectTable;
  uint32_t objectCount; /* number of elements of objectTable */
  const void *const *indexTable;
} nlsObjectDirectory;

/* The NLS environment block: 100 bytes in a 32-bit build. */
typedef struct nlsEnv {
  const nlsObjectDirectory *objectDirectory; /* 0x00 */
  uint32_t reserved04[6];                    /* 0x04 */
  uint32_t lastLength;                       /* 0x1C */
  uint32_t partialKeyLength;                 /* 0x20 */
  uint32_t consumedUnits;                    /* 0x24 */
  uint32_t reserved28;                       /* 0x28 */
  uint32_t errorCode;                        /* 0x2C */
  uint32_t ownedByContext;                   /* 0x30 */
  uint32_t initMark;                         /* 0x34: NLS_ENV_MARK while initialised */
  uint32_t nlsPrivate[11];                   /* 0x38 .. 0x64 */
} nlsEnv;

#define NLS_ENV_MARK 0x4E4C5345u /* "NLSE" */

/* The language handle: 540 bytes in a 32-bit build. lxu uses it as its context. */
typedef struct nlsLangHandle {
  uint32_t langMark;          /* 0x00: NLS_LANG_MARK once a language is built */
  uint16_t languageIndex;     /* 0x04: index in the language catalogue */
  uint16_t territoryIndex;    /* 0x06: index in the territory catalogue */
  uint16_t charsetId;         /* 0x08: NLS id of the language's character set */
  uint16_t reserved0A;        /* 0x0A */
  uint32_t reserved0C[3];     /* 0x0C */
  nlsEnv *environment;        /* 0x18 */
  uint32_t handleFlags;       /* 0x1C */
  uint32_t sortFlags;         /* 0x20 */
  uint16_t charsetIndex;      /* 0x24 */
  uint16_t reserved26[2];     /* 0x26 */
  uint16_t languageId;        /* 0x2A */
  uint16_t reserved2C;        /* 0x2C */
  uint16_t collationIndex;    /* 0x2E */
  uint16_t reserved30[3];     /* 0x30 */
  uint16_t unicodeIndex;      /* 0x36 */
  unsigned char nlsPrivate[540 - 0x38]; /* 0x38 .. 0x21C: language items */
} nlsLangHandle;

#define NLS_LANG_MARK 0x4E4C534Cu /* "NLSL" */

/* ---- Set-up ---------------------------------------------------------------- */

/* The process-wide global area (allocate/release on malloc/free). Both
** arguments are reserved and must be 0. Null only when a test forces failure. */
NLS_API nlsGlobalArea *nlsGetGlobalArea(uint32_t reserved1, uint32_t reserved2);

/* Initialises the NLS core once per process; later calls return the same handle.
** mode must be 1. *status receives 0 or a failure code. Returns the global
** handle, or null on failure. */
NLS_API void *nlsInitGlobal(void *initArgument, uint32_t mode, uint32_t *status);

/* Initialises the environment block (NLS_ENV_BYTES) for the global handle:
** the object directory, zeroed result fields, ownedByContext 0. Returns 1, or 0
** when env or globalHandle is null. */
NLS_API int32_t nlsInitEnv(nlsEnv *env, void *globalHandle, void *initArgument, uint32_t flags);

/* Ends an environment set up by nlsInitEnv. Returns 1, or 0 when env is null or
** not initialised (nothing is changed then). */
NLS_API int32_t nlsTermEnv(nlsEnv *env);

/* Builds the language named by name (LANGUAGE_TERRITORY.CHARSET; an omitted part
** takes the language's default; names are case-insensitive) into handle, a block
** of NLS_LANG_HANDLE_BYTES. nameBytes is the length of name, 0 for a
** zero-terminated name. When the character set is UTF-16 the handle gets
** NLS_HANDLE_UTF16 and the character data object is loaded into env.
** Returns handle, or null for an unknown name or a failed load. */
NLS_API nlsLangHandle *nlsLangFromName(const char *name, uint32_t nameBytes,
                                       nlsLangHandle *handle, uint32_t flags, nlsEnv *env);

/* As nlsLangFromName, with the language name in the environment variable
** NLS_LANGUAGE_VARIABLE; unset or empty means "AMERICAN_AMERICA.US7ASCII". */
NLS_API nlsLangHandle *nlsLangFromEnvironment(nlsLangHandle *handle, uint32_t flags, nlsEnv *env);

/* ---- Data objects ---------------------------------------------------------- */

/* The 16-bit object index of the object of the given kind and NLS id, 0 when the
** core has no such object. status may be null; otherwise it receives 0 or 1 (not
** found). reserved must be 0. */
NLS_API uint32_t nlsCharsetIdToIndex(uint32_t nlsId, const unsigned char *const *objectTable,
                                     uint32_t kind, uint32_t *status, uint32_t reserved);

/* The name of the character set whose object has object index index (e.g.
** "ISO-8859-1"), with its NLS id in *id when id is not null; null, and *id
** untouched, when index names no object or one of another kind. A program lists
** the sets by asking for every index from 1 to its environment's
** objectDirectory->objectCount - 1. */
NLS_API const char *nlsCharsetName(uint32_t index, uint16_t *id);

/* Loads object index of the given kind into env's object table, checking it
** fully (sizes, ids, every header offset and count, every trie node) the first
** time the process loads it. Returns non-zero on success, 0 when the object is
** unknown, malformed or unreadable (index 0 always fails); nlsLastError then
** says why. */
NLS_API int32_t nlsLoadObject(uint32_t index, uint32_t kind, nlsEnv *env);

/* A text saying why the last failed load or language lookup of this thread
** failed; empty when none did. */
NLS_API const char *nlsLastError(void);

/* ---- Unicode services ------------------------------------------------------ */

/* Decomposes the run of units in 0xAC00..0xD7FF that starts at src[*position]
** (callers guarantee the first one is in that range) into dst from dst[*written],
** within dstLen units: each Hangul syllable (0xAC00..0xD7A3) becomes its two or
** three conjoining jamo, any other unit of the range is copied unchanged. Each
** unit is written whole or not at all; *written and *position advance past what
** was written and consumed. Stops at the first unit outside the range or at
** srcLen. Returns the number of units consumed, or a negative value when it
** stopped because the next unit's output did not fit (-1 - the units consumed).
** A null written, position or src, or a position outside 0..srcLen, consumes
** nothing and returns 0. */
NLS_API int32_t nlsJamoDecompose(uint16_t *dst, uint32_t *written, uint32_t dstLen,
                                 const uint16_t *src, int32_t *position, uint32_t srcLen);

/* Composes Hangul for lxuComposition. Writes src[*anchor..*position) to dst from
** dst[*written] unchanged, then the run of Hangul units (0x1100..0x11FF and
** 0xAC00..0xD7FF) that starts at src[*position], composed: a leading jamo
** (U+1100..U+1112) and a vowel jamo (U+1161..U+1175) make an LV syllable, and
** an LV syllable, composed or from the source, takes a trailing jamo
** (U+11A8..U+11C2) into an LVT syllable. Every other unit of the run (the other
** jamo, LVT syllables, 0xD7A4..0xD7FF) is copied unchanged. The run ends at the
** first unit outside those ranges or at count. *written advances by the units
** written, and *position and *anchor are both left after the last unit consumed.
** dst needs room for the units consumed (the output is never longer). Returns
** the units consumed from *position on, 0 when the unit there is not Hangul;
** -1, doing nothing, for a null argument or for *anchor > *position or
** *position > count. */
NLS_API int32_t nlsJamoCompose(uint16_t *dst, uint32_t *written, const uint16_t *src, uint32_t *position,
                               uint32_t *anchor, uint32_t count);

/* The canonical combining class, in the character data object (charset id
** 2000, as loaded), of the character whose UTF-16 units bytes holds most
** significant byte first: length 4 is a unit and the unit after it (a
** supplementary character when they are a high and a low surrogate), length 2
** one unit. Returns 0 for a starter, a lone surrogate, a null object or bytes,
** and any other length. */
NLS_API uint32_t nlsGetCombiningClass(const unsigned char *object, const unsigned char *bytes,
                                      uint32_t length);

/* The line-break class (0..35, the row and column of lxu's line pair table;
** class 9 is the space class) of the character whose UTF-16 units bytes holds
** most significant byte first: length 4 is a unit and the unit after it (one
** supplementary character when they are a high and a low surrogate), length 2
** one unit. object is the character-set object of the caller's language (any
** loaded set); the classes do not depend on it. The mapping of the Unicode
** line-break classes onto these numbers is documented beside its data. */
NLS_API uint32_t nlsLineBreakClass(const unsigned char *object, const unsigned char *bytes, uint32_t length);

/* What text segmentation needs to know of a character beyond its category,
** from the Unicode data of the core (character names, LineBreak.txt): */
typedef enum nlsSegmentClass {
  NLS_SEGMENT_OTHER = 0,
  NLS_SEGMENT_IDEOGRAPH = 1,      /* CJK unified and compatibility ideographs, U+3005 */
  NLS_SEGMENT_KANA = 2,           /* hiragana and katakana letters */
  NLS_SEGMENT_LEADING_JAMO = 3,   /* Hangul choseong (line class JL) */
  NLS_SEGMENT_VOWEL_JAMO = 4,     /* Hangul jungseong (JV) */
  NLS_SEGMENT_TRAILING_JAMO = 5,  /* Hangul jongseong (JT) */
  NLS_SEGMENT_HANGUL_SYLLABLE = 6 /* precomposed syllables (H2, H3) */
} nlsSegmentClass;

/* The segment class of the character whose UTF-16 units bytes holds, as for
** nlsLineBreakClass (length 4 or 2); NLS_SEGMENT_OTHER for a lone surrogate,
** null bytes or another length. */
NLS_API uint32_t nlsSegmentClassOf(const unsigned char *bytes, uint32_t length);

/* One byte per character U+0000..U+007A, non-zero exactly for the characters of
** the XML 1.0 PubidChar production. */
NLS_API extern const uint8_t nlsXmlPubidCharTable[0x7B];

/* ---- Text in a character set ---------------------------------------------------
** A character-set object (charset) is the image of a loaded object of kind
** NLS_KIND_CHARSET, as found in an environment's objectTable. Texts of a
** byte-oriented set count bytes; texts of the UTF-16 set (id 2000) are its units
** most significant byte first. The conversions handle every set: single-byte sets
** and UTF-16 from their tables, every other set one character at a time through
** its converter ("One character" below), which reads a character's length as
** nlsCharacterLength does.
**
** Rules shared by all of them:
** - Conversions never write part of a character: a character that does not fit
**   ends the conversion, so a capacity that would split a surrogate pair leaves
**   the whole pair out. The count returned is exactly what was written, and
**   nothing is written past the capacity.
** - Bytes that do not decode read as U+FFFD: a byte a single-byte set leaves
**   unmapped, the odd last byte of a UTF-16 text, and in the other sets one U+FFFD
**   for each maximal ill-formed subpart.
** - A character the set cannot represent is written as the set's substitute;
**   in a single-byte set a surrogate pair is one character and gives one
**   substitute, and so does a lone surrogate. The Unicode sets' substitute is
**   U+FFFD in that set.
** - A shift-sensitive set (charsetFlags 0x4) keeps its shift state within one
**   text, starting single-byte: reading, each SO or SI byte switches the mode;
**   writing, an SO goes before each run of double-byte characters and an SI after
**   it and at the end of the text, and a character is written only when its
**   bytes and that closing SI fit.
** - In the UTF-16 set lone surrogates pass through unchanged in both directions.
** - None of them writes a terminator or reads past the source length given.
** - A null destination, source or charset converts nothing and gives 0. env may be
**   null; no conversion reads or writes it. */

/* Converts srcBytes bytes of text in charset into UTF-16 (host order) at dst,
** at most capacity units. flags is reserved (0). Returns the units written. */
NLS_API uint32_t nlsTextToUtf16(uint16_t *dst, uint32_t capacity, const unsigned char *src,
                                const unsigned char *charset, uint32_t srcBytes, uint32_t flags, nlsEnv *env);

/* Converts srcUnits UTF-16 units (host order) into text in charset at dst, at
** most capacity bytes. A surrogate pair is one character; a lone surrogate is a
** character of its own. flags is reserved (0). Returns the bytes written. */
NLS_API uint32_t nlsUtf16ToText(unsigned char *dst, const unsigned char *charset, uint32_t capacity,
                                const uint16_t *src, uint32_t srcUnits, uint32_t flags, nlsEnv *env);

/* Converts srcBytes bytes of text in srcCharset into dstCharset at dst, at most
** capacity bytes, one character at a time through UTF-16 (no allocation): the
** result is what nlsTextToUtf16 then nlsUtf16ToText would give, cut after the
** last character that fits. Returns the bytes written. */
NLS_API uint32_t nlsConvertText(unsigned char *dst, const unsigned char *dstCharset, uint32_t capacity,
                                const unsigned char *src, const unsigned char *srcCharset, uint32_t srcBytes,
                                nlsEnv *env);

/* The length in bytes of the UTF-16 text at text (any alignment; read a byte at a
** time), without the zero 16-bit unit that ends it: always even. 0 for null. */
NLS_API uint32_t nlsTextLen(const void *text);

/* ---- One character ---------------------------------------------------------------
** The converters of the character sets that are neither single-byte nor UTF-16
** most significant byte first, chosen by this rule (nlsConverter.h states it in
** code, for the core and for C++ callers): by charsetId (854 GB18030, 871 the
** UTF-8 form that writes a supplementary character as two three-byte surrogate
** sequences, 872 UTF-EBCDIC, 873 UTF-8, 2000 UTF-16 most
** significant byte first, 2002 UTF-16 least significant byte first), then a set
** with the four-byte Unicode flag (0x10000000) is UTF-32, and any other the
** set's own table-driven multi-byte encoding.
**
** A decoder takes the set's object, the character's first byte and its length
** (as nlsCharacterLength gives it) and returns a BMP unit or a packed pair (high
** << 16 | low); U+FFFD when those bytes are not one well-formed character of
** that length that the set maps.
**
** An encoder takes the set's object, an output buffer of 20 bytes, a BMP unit or
** a packed pair, 0 and an environment (may be null), and returns the bytes
** written in the low 16 bits of its result. A character the set cannot represent
** (in every set but the UTF-16 ones also a lone surrogate, and in every set a
** value above 0xFFFF that is not a packed pair) is written as the set's
** substitute.
**
** The table-driven sets (layout/multiByte.h has the layout in full) keep their
** tables in the object's data area, found through header fields at 0x94C..0x998:
** decoding rows (row b for the byte after first byte b: a range of next bytes
** mapped to values or to further rows, as EUC-JP's three-byte 0x8F codes need),
** the decoded values (a unit, a packed pair, or U+FFFD for a code left out), a
** 256-bit set of the bytes that can follow a first byte, a two-level UTF-16 ->
** bytes table indexed by the high and low byte of a BMP unit (every index
** inside it), a sorted pair table for supplementary characters, the substitute
** (0x3F, '?' or EBCDIC SUB) and, for GB18030, runs of four-byte codes of BMP
** characters; GB18030's supplementary planes are the four-byte codes from
** 0x90308130 on, by arithmetic. A shift-sensitive set decodes its single bytes
** through toUnicodeTable and a double-byte code with nlsDecodeMultiByte and
** length 2; its encoder writes the two bytes without a shift byte. */
NLS_API uint32_t nlsDecodeGb18030(const unsigned char *charset, const unsigned char *bytes, uint32_t length);
NLS_API uint32_t nlsDecodeUtf8(const unsigned char *charset, const unsigned char *bytes, uint32_t length);
NLS_API uint32_t nlsDecodeUtfEbcdic(const unsigned char *charset, const unsigned char *bytes, uint32_t length);
NLS_API uint32_t nlsDecodeUtf8Full(const unsigned char *charset, const unsigned char *bytes, uint32_t length);
NLS_API uint32_t nlsDecodeUtf16Be(const unsigned char *charset, const unsigned char *bytes, uint32_t length);
NLS_API uint32_t nlsDecodeUtf16Le(const unsigned char *charset, const unsigned char *bytes, uint32_t length);
NLS_API uint32_t nlsDecodeUtf32(const unsigned char *charset, const unsigned char *bytes, uint32_t length);
NLS_API uint32_t nlsDecodeMultiByte(const unsigned char *charset, const unsigned char *bytes, uint32_t length);

NLS_API uint32_t nlsEncodeGb18030(const unsigned char *charset, unsigned char *out, uint32_t ch, uint32_t reserved,
                                  nlsEnv *env);
NLS_API uint32_t nlsEncodeUtf8(const unsigned char *charset, unsigned char *out, uint32_t ch, uint32_t reserved,
                               nlsEnv *env);
NLS_API uint32_t nlsEncodeUtfEbcdic(const unsigned char *charset, unsigned char *out, uint32_t ch, uint32_t reserved,
                                    nlsEnv *env);
NLS_API uint32_t nlsEncodeUtf8Full(const unsigned char *charset, unsigned char *out, uint32_t ch, uint32_t reserved,
                                   nlsEnv *env);
NLS_API uint32_t nlsEncodeUtf16Be(const unsigned char *charset, unsigned char *out, uint32_t ch, uint32_t reserved,
                                  nlsEnv *env);
NLS_API uint32_t nlsEncodeUtf16Le(const unsigned char *charset, unsigned char *out, uint32_t ch, uint32_t reserved,
                                  nlsEnv *env);
NLS_API uint32_t nlsEncodeUtf32(const unsigned char *charset, unsigned char *out, uint32_t ch, uint32_t reserved,
                                nlsEnv *env);
NLS_API uint32_t nlsEncodeMultiByte(const unsigned char *charset, unsigned char *out, uint32_t ch,
                                    uint32_t reserved, nlsEnv *env);

/* The length in bytes of the character that starts at bytes, in charset, for a
** set that is not single-byte. Where the lead-byte table decides (a lead byte
** whose length is the same for every character it begins) it is that table's
** answer; otherwise the following bytes decide, read one at a time: a
** well-formed character gives its length, and bytes that are not one give the
** length of their maximal ill-formed subpart (at least 1), so no byte after the
** first one that cannot continue the character is read. At most available bytes
** are read; available 0xFFFFFFFF reads as many as the character needs (a zero
** byte ends a character early in every byte-oriented multi-byte set, so a
** zero-terminated text is never read past its terminator). In a table-driven set
** the bytes that can continue a character are those that follow the first byte
** in some code of the set; a complete code the set does not map keeps its length
** (and decodes to U+FFFD). Shift bytes are not skipped: in a shift-sensitive set
** the length is that of the single-byte mode, 1. 0 for a null argument,
** available 0, or a single-byte set. */
NLS_API uint32_t nlsCharacterLength(const unsigned char *charset, const unsigned char *bytes, uint32_t available);

/* ---- Language items ------------------------------------------------------------
** A language handle holds its language's settings as items, each a text in the
** language's character set (a UTF-16 language's texts are UTF-16, most
** significant byte first, ended by a zero unit; others end with a zero byte).
** Items are copied into the handle when it is built; changing one changes that
** handle only. */
#define NLS_ITEM_LANGUAGE 1u          /* language name, e.g. "AMERICAN" (read-only) */
#define NLS_ITEM_TERRITORY 2u         /* territory name, e.g. "AMERICA" (read-only) */
#define NLS_ITEM_CHARSET 3u           /* character-set name, e.g. "US7ASCII" (read-only) */
#define NLS_ITEM_LANGUAGE_CODE 4u     /* ISO 639 code of the language, e.g. "en" (read-only) */
#define NLS_ITEM_TERRITORY_CODE 5u    /* ISO 3166 code of the territory, e.g. "US" (read-only) */
#define NLS_ITEM_SORT 6u              /* name of the language's sort, e.g. "BINARY" (read-only) */
#define NLS_ITEM_DECIMAL 44u          /* decimal character: one character */
#define NLS_ITEM_GROUP_SEPARATOR 45u  /* digit-group separator: one BMP character */
#define NLS_ITEM_GROUP_SIZE 46u       /* digits per group: one byte holding the number (0 = no
                                      ** grouping), then one zero byte, in every character set */
#define NLS_ITEM_MESSAGE_LANGUAGE 61u /* code naming the language's message files, e.g. "us":
                                      ** ASCII letters, digits, '-' and '_' */

/* The name of item code item (as nlsFindLangItem kind 0 takes it, e.g.
** "GROUP-SEPARATOR"), or null when the core defines no such item. */
NLS_API const char *nlsLangItemName(uint32_t item);

/* Writes the text of item of handle into buffer, at most bufferBytes bytes with
** its terminator (a zero byte, or a zero unit in a UTF-16 language); a text too
** long for the buffer is cut at a character boundary. The group size is written
** whole as its two bytes (and, in a UTF-16 language with room for it, a zero
** unit after them), never cut. Returns buffer, or null, writing nothing, for an
** unknown item, a handle that is not a built language, a null buffer or one too
** small for the terminator (for the group size, smaller than 2 bytes). env is not
** used. */
NLS_API char *nlsGetLangInfo(const nlsLangHandle *handle, uint32_t item, char *buffer, uint32_t bufferBytes,
                             nlsEnv *env);

/* nlsFindLangItem kinds (its fourth argument): what the text names. */
#define NLS_FIND_ITEM 0u /* an item name (nlsLangItemName); the result is its code */
/* NLS_ITEM_LANGUAGE, NLS_ITEM_TERRITORY, NLS_ITEM_CHARSET, NLS_ITEM_SORT: a name of
** that catalogue; the result is its id (languageId, territory id, NLS
** character-set id, sort id). */
/* nlsFindLangItem options (its fifth argument). */
#define NLS_FIND_EXACT_CASE 0x1u /* names match only in their own case (default: ASCII case ignored);
                                 ** the other bits are ignored */
/* nlsFindLangItem failures. */
#define NLS_FIND_NOT_FOUND (-1)   /* no such name */
#define NLS_FIND_BAD_KIND (-2)    /* the kind is none of the above */
#define NLS_FIND_BAD_ARGUMENT (-3) /* a null or unbuilt handle, a null text or an empty text
                                   ** (checked before the kind) */

/* Looks up the name text (bytes bytes in the language's character set) among the
** names of kind. Returns the code or id found (0 or more) or one of the failures. */
NLS_API int32_t nlsFindLangItem(const nlsLangHandle *handle, const unsigned char *text, uint32_t bytes,
                                uint32_t kind, uint32_t options, nlsEnv *env);

/* nlsModifyLangItem flags: each is passed as 0 or its own value. */
#define NLS_MODIFY_DEFAULT 0x2u /* restore the language's own value; the text is not read */
#define NLS_MODIFY_CHECK 0x1u   /* only check that the value would be taken; change nothing */
/* nlsModifyLangItem results. */
#define NLS_ITEM_OK 0
#define NLS_ITEM_UNKNOWN 1    /* no such item */
#define NLS_ITEM_READ_ONLY 2  /* the item cannot be changed in a handle */
#define NLS_ITEM_EMPTY 3      /* an empty value */
#define NLS_ITEM_TOO_LONG 4   /* a value longer than the item holds: 4 bytes for a one-character
                              ** item (the longest character of any set), two digits for the
                              ** group size, 96 bytes for the message language code */
#define NLS_ITEM_INVALID 5    /* a value the item cannot take: malformed text, a lone surrogate or
                              ** a zero character, more than one character, a separator beyond
                              ** U+FFFF (numbers write it as one unit), the set's substitute
                              ** as a one-character item (a conversion writes it for a character
                              ** the set cannot hold), a group size other than the digits 0-9, a
                              ** code character other than ASCII letters, digits, '-' and '_' */
#define NLS_ITEM_BAD_HANDLE 6 /* a null or unbuilt handle, or a null text */

/* Changes item of handle to the value text (bytes bytes in the language's
** character set, no terminator needed). restoreDefault and checkOnly count as set
** when non-zero. The handle is checked first, then the item (unknown, then
** read-only), then, unless restoring, the text (null, empty, too long, invalid).
** A refused value leaves the handle as it was. Returns NLS_ITEM_OK or the reason
** for refusal. */
NLS_API int32_t nlsModifyLangItem(nlsLangHandle *handle, const unsigned char *text, uint32_t bytes, uint32_t item,
                                  uint32_t restoreDefault, uint32_t checkOnly, nlsEnv *env);

/* ---- Numeral tables --------------------------------------------------------------
** Read in place by lxu's numeric-string conversion. Record 0 of
** nlsNumeralWriteIndex writes Roman numerals in upper-case letters (I V X L C D
** M), record 1 in lower-case letters. */

/* One write-table entry: count UTF-16 units (at most 6). */
typedef struct nlsNumeralWriteEntry {
  uint32_t count;
  uint16_t units[6];
} nlsNumeralWriteEntry;

/* One numeral record: 16 bytes in a 32-bit build, the table address at byte 12.
** The entry for digit d at decimal position k (1 = units) is table[d * positions + k - 1]. */
#pragma pack(push, 4)
typedef struct nlsNumeralRecord {
  int32_t minimum;                   /* 0x00 */
  int32_t maximum;                   /* 0x04 */
  uint8_t positions;                 /* 0x08: decimal positions P */
  uint8_t reserved09[3];             /* 0x09 */
  const nlsNumeralWriteEntry *table; /* 0x0C */
} nlsNumeralRecord;
#pragma pack(pop)

/* One read-table entry: a first unit and count further units (at most 3). */
typedef struct nlsNumeralReadEntry {
  uint32_t count;    /* 0x00 */
  uint16_t first;    /* 0x04 */
  uint16_t units[3]; /* 0x06 */
  int32_t value;     /* 0x0C */
} nlsNumeralReadEntry;

/* One entry of a Roman numeral character's group: count further units (at most 4). */
typedef struct nlsRomanCharEntry {
  uint32_t count;    /* 0x00; 0 ends the group */
  uint16_t units[4]; /* 0x04 */
  int32_t value;     /* 0x0C */
} nlsRomanCharEntry;

NLS_API extern const nlsNumeralRecord nlsNumeralWriteIndex[2];
/* nlsNumeralReadTableLength entries, in groups of nlsNumeralReadTableWidth
** entries that share their first unit. */
NLS_API extern const nlsNumeralReadEntry nlsNumeralReadTable[];
NLS_API extern const uint32_t nlsNumeralReadTableLength;
NLS_API extern const uint32_t nlsNumeralReadTableWidth;
/* For each character c of U+2160..U+2183 a group of nlsRomanCharReadTableWidth
** entries at nlsRomanCharReadTable[(c - 0x2160) * nlsRomanCharReadTableWidth]. */
NLS_API extern const nlsRomanCharEntry nlsRomanCharReadTable[];
NLS_API extern const uint32_t nlsRomanCharReadTableWidth;

/* ---- Character-set handles -----------------------------------------------------
** A character-set handle is the character-set object (kind NLS_KIND_CHARSET) as
** loaded into an environment's objectTable. */

/* The object of the set with NLS id id, loaded into env's object table if it was
** not yet; null for an unknown id, a failed load or a null env. */
NLS_API const unsigned char *nlsCharsetIdToHandle(uint32_t id, nlsEnv *env);

/* As nlsCharsetIdToHandle for the set named name (nameBytes bytes, 0 for a
** zero-terminated name; ASCII case ignored), e.g. "US7ASCII". */
NLS_API const unsigned char *nlsCharsetNameToHandle(const char *name, uint32_t nameBytes, nlsEnv *env);

/* The NLS id of the character-set object charset; 0 for null. env is not used. */
NLS_API uint16_t nlsHandleToCharsetId(const unsigned char *charset, nlsEnv *env);

/* ---- Messages --------------------------------------------------------------------
** Message files hold the messages of one product and facility in one language;
** layout/messageFile.h gives their format. A message handle (nlsMsgHandle, built by
** lxu's lxumsicmt) refers to at most two open files: the primary file and the
** fallback file of the base language "us".
**
** Where files are found: the directory openArg1 of nlsMsgOpen names when it is not
** null or empty; otherwise the directory the environment variable
** NLS_MESSAGE_DIR_VARIABLE (NLSCORE_MESSAGE_DIR) names when it is set and not
** empty, read at every open; otherwise the message files embedded in the library
** (built from data/messages). A directory, when one is named, replaces the
** embedded files entirely: a file missing there is missing. The file of product P,
** facility F and language code C is named "P-F-C.nlm"; only regular files are
** read (a FIFO, a device or a directory of that name is as no file, and is not
** waited on), each whole, into memory of the core's own that nlsMsgClose frees.
**
** Open files: the process keeps a table of 1024 open files, guarded by its own
** lock. Each embedded file has a place of its own in it for the life of the
** process, so opening embedded files never fills the table; each open of a file
** from a directory takes a place until nlsMsgClose releases it.
**
** Block numbers: the blocks of a file are numbered from 0 (the header) in file
** order; the fallback file's numbers carry NLS_MSG_FALLBACK_BLOCKS, so one number
** names one block of one of the handle's files. A kind's block-number base is such
** that block number = base + 2 + relative block number (0 .. its block count - 1).
**
** Thread safety: the operations change only the handle given and the process's
** table of open files, which has its own lock; a caller that shares a handle
** between threads serialises the handle's lookups with cacheMutex, as lxu does. */

#define NLS_MSG_KIND_TEXT 2u   /* message texts */
#define NLS_MSG_KIND_SECOND 5u /* secondary texts */

#define NLS_MESSAGE_DIR_VARIABLE "NLSCORE_MESSAGE_DIR" /* directory of message files */

#define NLS_MSG_BLOCK_BYTES 512u
#define NLS_MSG_FALLBACK_BLOCKS 0x8000u /* carried by the fallback file's block numbers */
/* Carried by the relative block number of a cache entry that holds texts of the
** fallback file (set by the caller that fills the entry), so that a later hit
** knows their file and character set. */
#define NLS_MSG_FALLBACK_ENTRY 0x8000u

/* textState and secondState values. */
#define NLS_MSG_STATE_NO_FILE 1u
#define NLS_MSG_STATE_OPEN 2u
#define NLS_MSG_STATE_CACHE_ONLY 3u

/* Cache descriptor flags. */
#define NLS_MSG_CACHE_TEXT_BLOCKS 0x2u   /* whole text blocks may be read into entries */
#define NLS_MSG_CACHE_SECOND_BLOCKS 0x8u /* whole secondary blocks may be read into entries */

#pragma pack(push, 4)
/* One cache entry: 524 bytes in a 32-bit build. */
typedef struct nlsMsgCacheEntry {
  uint16_t firstNumber;            /* 0x00: first message number held */
  uint16_t lastNumber;             /* 0x02: last message number held */
  uint16_t messageCount;           /* 0x04: messages held */
  uint16_t relativeBlock;          /* 0x06: block number - base - 2, | NLS_MSG_FALLBACK_ENTRY */
  struct nlsMsgCacheEntry *next;   /* 0x08: next entry of its kind's list */
  unsigned char block[NLS_MSG_BLOCK_BYTES]; /* 0x0C: a message block, index in host order */
} nlsMsgCacheEntry;

/* The cache descriptor: 56 bytes in a 32-bit build, followed in the caller's memory
** by the entries (nlsMsgCacheAttach). An entry is "offered" while it has never been
** in a list; the previous-entry fields are left by nlsMsgCacheFind. */
typedef struct nlsMsgCacheDescriptor {
  uint8_t flags;                        /* 0x00: NLS_MSG_CACHE_* */
  uint8_t reserved01[3];                /* 0x01 */
  uint32_t textEntries;                 /* 0x04: entries of the text pool */
  uint32_t secondEntries;               /* 0x08: entries of the secondary pool */
  uint32_t reserved0C;                  /* 0x0C */
  nlsMsgCacheEntry *textPrevious;       /* 0x10: after a hit, the entry before it (null: the
                                        ** head); after a miss, the list's last entry, the
                                        ** one to reuse when no entry is offered */
  nlsMsgCacheEntry *textOffered;        /* 0x14: the next unused text entry, null when none */
  nlsMsgCacheEntry *textPool;           /* 0x18: the first text entry */
  uint32_t textUsed;                    /* 0x1C: text entries handed out */
  nlsMsgCacheEntry *secondPrevious;     /* 0x20: as 0x10, for secondary entries */
  nlsMsgCacheEntry *secondOffered;      /* 0x24 */
  nlsMsgCacheEntry *secondPool;         /* 0x28 */
  uint32_t secondUsed;                  /* 0x2C */
  uint32_t reserved30[2];               /* 0x30 */
} nlsMsgCacheDescriptor;

/* The message handle: 692 bytes in a 32-bit build, allocated by lxu's caller
** (LXU_MSG_HANDLE_BYTES). lxu reads and writes the fields it names; the core
** keeps its own in the fields marked "core". The lock objects sit inside their
** fields at the first address their type's alignment allows. */
typedef struct nlsMsgHandle {
  const uint16_t *productName;        /* 0x00: the caller's UTF-16 product name */
  const uint16_t *facilityName;       /* 0x04 */
  uint16_t targetCharsetId;           /* 0x08 */
  uint16_t asciiCharsetId;            /* 0x0A */
  uint16_t textCharsetId;             /* 0x0C: set of the primary file's texts */
  uint16_t reserved0E;                /* 0x0E */
  nlsEnv *msgEnvironment;             /* 0x10 */
  const nlsLangHandle *language;      /* 0x14 */
  uint32_t lastAttribute;             /* 0x18 */
  uint32_t lastStatus;                /* 0x1C: 0 primary, 3 fallback, 2 not found, 1 no file */
  uint8_t textState;                  /* 0x20: NLS_MSG_STATE_* */
  uint8_t secondState;                /* 0x21 */
  uint8_t noFallback;                 /* 0x22 */
  uint8_t useFallback;                /* 0x23: read by nlsMsgTextBlock, nlsMsgSecondBlock */
  uint32_t primaryFile;               /* 0x24: core: the primary file's number + 1, 0 none */
  int32_t fallbackFile;               /* 0x28: the fallback file's number, -1 none */
  uint32_t textBlockBase;             /* 0x2C */
  uint32_t textBlockCount;            /* 0x30 */
  nlsMsgCacheEntry *textCacheList;    /* 0x34: most recently used first */
  uint32_t cleared38;                 /* 0x38 */
  nlsMsgCacheDescriptor *cacheDescriptor; /* 0x3C */
  uint16_t fallbackCharsetId;         /* 0x40 */
  uint16_t reserved42;                /* 0x42 */
  uint32_t fallbackTextBase;          /* 0x44 */
  uint32_t reserved48;                /* 0x48: core: the fallback file's number + 1, 0 none */
  uint32_t fallbackSecondBase;        /* 0x4C */
  uint32_t secondBlockBase;           /* 0x50 */
  uint32_t secondBlockCount;          /* 0x54 */
  nlsMsgCacheEntry *secondCacheList;  /* 0x58 */
  uint32_t cleared5C;                 /* 0x5C */
  void *threadContext;                /* 0x60: non-null while thread safety is on */
  unsigned char cacheMutex[84];       /* 0x64: recursive: guards lookups and the cache */
  unsigned char bufferMutex[84];      /* 0xB8: guards textBuffer */
  unsigned char handleLock[168];      /* 0x10C: reader/writer lock of coreServices.h */
  uint16_t textBuffer[128];           /* 0x1B4: the handle's own text buffer */
} nlsMsgHandle;
#pragma pack(pop)

#define NLS_MSG_HANDLE_BYTES (692u + 8u * (sizeof(void *) - 4u))
#define NLS_MSG_CACHE_ENTRY_BYTES (524u + (sizeof(void *) - 4u))
#define NLS_MSG_CACHE_DESCRIPTOR_BYTES (56u + 6u * (sizeof(void *) - 4u))

/* The language substitution table: for nlsMsgFallbackLangs[i], a language code,
** nlsMsgFallbackTargets[i] is the code whose files are opened when its own cannot
** be. Both end with a null entry. */
NLS_API extern const char *const nlsMsgFallbackLangs[];
NLS_API extern const char *const nlsMsgFallbackTargets[];

/* Opens the message file of product, facility and languageCode (zero-terminated
** ASCII; product and facility 1 .. 31 letters, digits or '_', the code 1 .. 99
** letters, digits, '-' or '_': anything else, a null name included, opens nothing,
** and is refused before any file name is built) for handle, from the place
** openArg1 or the setting gives (see above). openArg2 is accepted and not used.
** The file is checked whole first (as nlsMsgCheckFile) and must name the same
** product, facility and code (exactly, case included), and a character set the
** core has and can load; a file refused is as a file missing. When handle has no
** primary file yet (primaryFile 0) the file becomes it: primaryFile,
** textCharsetId, textBlockBase, textBlockCount, secondBlockBase and
** secondBlockCount are set. Otherwise it becomes the fallback file: fallbackFile,
** reserved48, fallbackCharsetId, fallbackTextBase and fallbackSecondBase (the
** bases carry NLS_MSG_FALLBACK_BLOCKS). A handle with both files open opens no
** third. Returns 1, or 0, changing nothing in handle, when no such file opens;
** nlsLastError then says why. */
NLS_API int32_t nlsMsgOpen(nlsMsgHandle *handle, const char *openArg1, const char *product, const char *facility,
                           const char *languageCode, const char *openArg2);

/* Turns thread safety on for handle: sets up cacheMutex (recursive: the thread
** that holds it may take it again), bufferMutex and handleLock, and sets
** threadContext. Returns 1 (also, changing nothing, when threadContext is set
** already), or 0 (threadContext left null, nothing left set up) for a null handle
** or when a lock cannot be set up. */
NLS_API int32_t nlsMsgThreadInit(nlsMsgHandle *handle);

/* Takes and releases a mutex object of a handle set up by nlsMsgThreadInit
** (cacheMutex or bufferMutex). Nothing is done when threadContext is null.
** Return 0, or an errno value. */
NLS_API int32_t nlsMsgMutexLock(void *threadContext, void *mutexObject);
NLS_API int32_t nlsMsgMutexUnlock(void *threadContext, void *mutexObject);

/* Attaches a cache to handle, which has files open: memory (aligned for a pointer,
** bytes long) receives the descriptor and then as many entries as fit, text entries
** first (up to textBlockCount), then secondary ones (up to secondBlockCount). flags
** are NLS_MSG_CACHE_*. The sizes lxumsicmt reports, added, hold an entry for every
** block. Returns 1, or 0 (nothing attached) for a handle without files, a handle
** with a cache already, null or unaligned memory, or room for no entry. The
** descriptor then holds flags, the pools and their counts and offers each pool's
** first entry, its other fields zero; the entries start zeroed and the handle's two
** lists empty. The memory must stay valid while the handle is used; the core never
** frees it. */
NLS_API int32_t nlsMsgCacheAttach(nlsMsgHandle *handle, void *memory, uint32_t bytes, uint32_t flags);

/* Closes handle's files (primaryFile and reserved48 become 0, fallbackFile -1; a
** file read from a directory gives back its place in the table and its memory)
** and releases its lock objects when threadContext is set (it becomes null). A
** textState or secondState that is NLS_MSG_STATE_OPEN or NLS_MSG_STATE_CACHE_ONLY
** becomes NLS_MSG_STATE_CACHE_ONLY when a cache is attached (the handle serves
** what its cache holds) and NLS_MSG_STATE_NO_FILE without one; other states stay.
** No other thread may use the handle during the call, nor after it as a
** thread-safe handle. The handle may be opened again. Returns 1, or 0 for a null
** handle. */
NLS_API int32_t nlsMsgClose(nlsMsgHandle *handle);

/* The entry of kind's cache list that holds number: the first whose block's index
** has it; failing that, the first whose range (firstNumber .. lastNumber) covers it
** (its block is the one block of its file that could hold number, which is then
** not in that file). Null when none does, for a number outside 0 .. 65535, for a
** kind other than NLS_MSG_KIND_TEXT and NLS_MSG_KIND_SECOND, and always without a
** cache. While useFallback is 1 only the entries holding fallback-file texts
** (relativeBlock carrying NLS_MSG_FALLBACK_ENTRY) count: a primary entry whose
** range covers number says nothing of the fallback file. Leaves the previous-entry
** field of kind in the descriptor as documented there (unchanged for another kind
** or without a cache); the entries passed over still count as previous ones. */
NLS_API nlsMsgCacheEntry *nlsMsgCacheFind(nlsMsgHandle *handle, int32_t number, uint32_t kind);

/* Makes entry, filled, the head of kind's list: an entry already in the list is
** unlinked first, so the list never holds an entry twice; an offered entry stops
** being offered (the next unused one is offered). Clears kind's previous-entry
** field. Nothing is done without a cache, for another kind, or for an entry that is
** not one of kind's entries of the attached cache. */
NLS_API void nlsMsgCacheInsert(nlsMsgHandle *handle, nlsMsgCacheEntry *entry, uint32_t kind);

/* The block number of the block that may hold message number, in the primary file,
** or the fallback file while useFallback is 1 (non-zero): the text block
** (nlsMsgSecondBlock: the secondary block) whose range holds it. -1 for a number
** outside 0 .. 65535, one no range holds, or a null handle or one without that file. */
NLS_API int32_t nlsMsgTextBlock(const nlsMsgHandle *handle, int32_t number);
NLS_API int32_t nlsMsgSecondBlock(const nlsMsgHandle *handle, int32_t number);

/* Copies block number block of one of handle's files into buffer (512 bytes), its
** index words (count, entries and closing entry) in host order, its texts as the
** file holds them. Only message blocks (text and secondary blocks) are read: the
** block numbers textBlockBase + 2 .. secondBlockBase + secondBlockCount + 1 of the
** primary file and the same carrying NLS_MSG_FALLBACK_BLOCKS of the fallback file.
** Returns 1, or 0, writing nothing, for any other number, a null handle or buffer. */
NLS_API int32_t nlsMsgReadBlock(const nlsMsgHandle *handle, uint16_t block, unsigned char *buffer);

/* The entry number, in the index of block (host order, as nlsMsgReadBlock gives it),
** of message number; -1 when it is not there, for a number outside 0 .. 65535, a
** null block or an index whose count is 0 or above 84. Only the entries the count
** names are read (a binary search: numbers increase within a block). */
NLS_API int32_t nlsMsgFindText(const unsigned char *block, int32_t number);
NLS_API int32_t nlsMsgFindSecond(const unsigned char *block, int32_t number);

/* Sets the header of entry, whose block area holds a block, from that block: its
** first and last numbers, its count and relativeBlock (its low 16 bits). A block
** whose count is 0 or above 84 gives an entry that holds nothing (0, 0, count 0).
** Nothing is done for a null entry. */
NLS_API void nlsMsgFillTextEntry(nlsMsgCacheEntry *entry, uint32_t relativeBlock);
NLS_API void nlsMsgFillSecondEntry(nlsMsgCacheEntry *entry, uint32_t relativeBlock);

/* Checks a message file image as nlsMsgOpen does (every header field, the checksum,
** the range index and every block). Returns 1 when it is well-formed; otherwise 0,
** with the reason in reason (reasonBytes at most, terminated; may be null when
** reasonBytes is 0). */
NLS_API int32_t nlsMsgCheckFile(const unsigned char *file, uint32_t bytes, char *reason, uint32_t reasonBytes);

#ifdef __cplusplus
} /* extern "C" */

#include <type_traits>
namespace nls::records {
inline constexpr std::size_t kPointerGrowth = sizeof(void *) - 4;
static_assert(std::is_standard_layout_v<nlsGlobalArea>);
static_assert(offsetof(nlsGlobalArea, allocate) == 0);
static_assert(offsetof(nlsGlobalArea, allocateContext) == 4 + kPointerGrowth);
static_assert(offsetof(nlsGlobalArea, release) == 8 + 2 * kPointerGrowth);
static_assert(offsetof(nlsGlobalArea, releaseContext) == 12 + 3 * kPointerGrowth);

static_assert(std::is_standard_layout_v<nlsEnv>);
static_assert(offsetof(nlsEnv, objectDirectory) == 0);
static_assert(offsetof(nlsEnv, lastLength) == 0x1C + kPointerGrowth);
static_assert(offsetof(nlsEnv, partialKeyLength) == 0x20 + kPointerGrowth);
static_assert(offsetof(nlsEnv, consumedUnits) == 0x24 + kPointerGrowth);
static_assert(offsetof(nlsEnv, errorCode) == 0x2C + kPointerGrowth);
static_assert(offsetof(nlsEnv, ownedByContext) == 0x30 + kPointerGrowth);
static_assert(sizeof(nlsEnv) == NLS_ENV_BYTES);

static_assert(std::is_standard_layout_v<nlsLangHandle>);
static_assert(offsetof(nlsLangHandle, environment) == 0x18);
static_assert(offsetof(nlsLangHandle, handleFlags) == 0x1C + kPointerGrowth);
static_assert(offsetof(nlsLangHandle, sortFlags) == 0x20 + kPointerGrowth);
static_assert(offsetof(nlsLangHandle, charsetIndex) == 0x24 + kPointerGrowth);
static_assert(offsetof(nlsLangHandle, languageId) == 0x2A + kPointerGrowth);
static_assert(offsetof(nlsLangHandle, collationIndex) == 0x2E + kPointerGrowth);
static_assert(offsetof(nlsLangHandle, unicodeIndex) == 0x36 + kPointerGrowth);
static_assert(sizeof(nlsLangHandle) == NLS_LANG_HANDLE_BYTES);
static_assert(sizeof(nlsNumeralWriteEntry) == 16);
static_assert(offsetof(nlsNumeralRecord, positions) == 8);
static_assert(offsetof(nlsNumeralRecord, table) == 12);
static_assert(sizeof(nlsNumeralRecord) == 16 + kPointerGrowth);
static_assert(offsetof(nlsNumeralReadEntry, first) == 4);
static_assert(offsetof(nlsNumeralReadEntry, units) == 6);
static_assert(offsetof(nlsNumeralReadEntry, value) == 12);
static_assert(sizeof(nlsNumeralReadEntry) == 16);
static_assert(offsetof(nlsRomanCharEntry, units) == 4);
static_assert(offsetof(nlsRomanCharEntry, value) == 12);
static_assert(sizeof(nlsRomanCharEntry) == 16);

static_assert(offsetof(nlsMsgCacheEntry, relativeBlock) == 6);
static_assert(offsetof(nlsMsgCacheEntry, next) == 8);
static_assert(offsetof(nlsMsgCacheEntry, block) == 12 + kPointerGrowth);
static_assert(sizeof(nlsMsgCacheEntry) == NLS_MSG_CACHE_ENTRY_BYTES);
static_assert(offsetof(nlsMsgCacheDescriptor, textPrevious) == 0x10);
static_assert(offsetof(nlsMsgCacheDescriptor, textOffered) == 0x14 + kPointerGrowth);
static_assert(offsetof(nlsMsgCacheDescriptor, textPool) == 0x18 + 2 * kPointerGrowth);
static_assert(offsetof(nlsMsgCacheDescriptor, textUsed) == 0x1C + 3 * kPointerGrowth);
static_assert(offsetof(nlsMsgCacheDescriptor, secondPrevious) == 0x20 + 3 * kPointerGrowth);
static_assert(offsetof(nlsMsgCacheDescriptor, secondOffered) == 0x24 + 4 * kPointerGrowth);
static_assert(offsetof(nlsMsgCacheDescriptor, secondPool) == 0x28 + 5 * kPointerGrowth);
static_assert(offsetof(nlsMsgCacheDescriptor, secondUsed) == 0x2C + 6 * kPointerGrowth);
static_assert(sizeof(nlsMsgCacheDescriptor) == NLS_MSG_CACHE_DESCRIPTOR_BYTES);

static_assert(std::is_standard_layout_v<nlsMsgHandle>);
static_assert(offsetof(nlsMsgHandle, productName) == 0x00);
static_assert(offsetof(nlsMsgHandle, facilityName) == 0x04 + kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, targetCharsetId) == 0x08 + 2 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, asciiCharsetId) == 0x0A + 2 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, textCharsetId) == 0x0C + 2 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, msgEnvironment) == 0x10 + 2 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, language) == 0x14 + 3 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, lastAttribute) == 0x18 + 4 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, lastStatus) == 0x1C + 4 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, textState) == 0x20 + 4 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, secondState) == 0x21 + 4 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, noFallback) == 0x22 + 4 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, useFallback) == 0x23 + 4 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, primaryFile) == 0x24 + 4 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, fallbackFile) == 0x28 + 4 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, textBlockBase) == 0x2C + 4 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, textBlockCount) == 0x30 + 4 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, textCacheList) == 0x34 + 4 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, cleared38) == 0x38 + 5 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, cacheDescriptor) == 0x3C + 5 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, fallbackCharsetId) == 0x40 + 6 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, fallbackTextBase) == 0x44 + 6 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, reserved48) == 0x48 + 6 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, fallbackSecondBase) == 0x4C + 6 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, secondBlockBase) == 0x50 + 6 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, secondBlockCount) == 0x54 + 6 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, secondCacheList) == 0x58 + 6 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, cleared5C) == 0x5C + 7 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, threadContext) == 0x60 + 7 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, cacheMutex) == 0x64 + 8 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, bufferMutex) == 0xB8 + 8 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, handleLock) == 0x10C + 8 * kPointerGrowth);
static_assert(offsetof(nlsMsgHandle, textBuffer) == 0x1B4 + 8 * kPointerGrowth);
static_assert(sizeof(nlsMsgHandle) == NLS_MSG_HANDLE_BYTES);
} // namespace nls::records
#endif

#endif /* NLS_H */
