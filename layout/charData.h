// layout/charData.h: the byte layout of a character-set object, and of the
// character data object (character-set id 2000) that carries the Unicode tables:
// header fields with their types, pair tables, value tries, property values and
// category codes, the decomposition area and the composition trie behind it.
// The data compiler writes this layout, the NLS core checks it on load and lxu
// reads it in place; each format is described here once.
#ifndef LAYOUT_CHAR_DATA_H
#define LAYOUT_CHAR_DATA_H

#include <array>
#include <cstdint>
#include <string_view>

#include "layout/object.h"
#include "layout/unicode.h"

namespace layout::chardata {

// A character-set object begins with the identification header every object has;
// its readers name that header and the field accessors as chardata's own.
using layout::Array;
using layout::checksum;
using layout::Field;
using layout::kChecksum;
using layout::kCurrentFormat;
using layout::kFormatVersion;
using layout::kMagic;
using layout::kMagicBytes;
using layout::kObjectBytes;
using layout::kObjectKind;
using layout::kObjectName;
using layout::kProducer;
using layout::kUnicodeVersion;
using layout::load;

// ---- Header: positions are byte offsets from the start of the object. ----------
//
// 0x000..0x05C is the identification header of layout/object.h; the positions from
// 0x05C on are the fixed character-set header. Fields not named below are zero.
inline constexpr Field<std::uint16_t> kCharsetId{0x05C};     // NLS character-set id
inline constexpr Field<std::uint32_t> kCharsetFlags{0x060};  // kFlag* below
inline constexpr Field<std::uint8_t> kShiftInByte{0x071};
inline constexpr Field<std::uint8_t> kShiftOutByte{0x072};
inline constexpr Field<std::uint8_t> kMaxCharWidth{0x073};   // longest character in bytes

// Four 256-entry arrays. In a byte-oriented set the first is the lead-byte table
// (bits 0-1: the character's length in bytes minus 1) and the third the UTF-16
// unit of each single byte; in the character data object they are the case
// trie's and property trie's values and the case mappings of U+0000..U+00FF.
inline constexpr Array<std::uint16_t, 256> kCaseTrieLatin1{0x08C};
inline constexpr Array<std::uint16_t, 256> kLeadByteTable{0x08C};
inline constexpr Array<std::uint16_t, 256> kPropertiesLatin1{0x28C};
inline constexpr Array<std::uint16_t, 256> kUpperLatin1{0x48C};
inline constexpr Array<std::uint16_t, 256> kToUnicodeTable{0x48C};
inline constexpr Array<std::uint16_t, 256> kLowerLatin1{0x68C};

inline constexpr Field<std::uint16_t> kUpperCount{0x89C}; // entries of the upper-case pair table
inline constexpr Field<std::uint16_t> kLowerCount{0x89E};
inline constexpr Field<std::uint16_t> kTitleCount{0x8A0};

// Table offsets, each relative to the data area (kDataArea).
inline constexpr Field<std::uint32_t> kCaseTrieOffset{0x8F8};
inline constexpr Field<std::uint32_t> kCombiningStart{0x904};
inline constexpr Field<std::uint32_t> kCombiningEnd{0x908};  // just past the last entry
inline constexpr Field<std::uint32_t> kUpperOffset{0x90C};
inline constexpr Field<std::uint32_t> kLowerOffset{0x910};
inline constexpr Field<std::uint32_t> kTitleOffset{0x914};
inline constexpr Field<std::uint32_t> kPropertyTrieOffset{0x920};
inline constexpr Field<std::uint32_t> kFromUnicodeOffset{0x924}; // byte sets only
inline constexpr Field<std::uint32_t> kDecompositionOffset{0x928};
inline constexpr Field<std::uint32_t> kNumericStart{0x930};
inline constexpr Field<std::uint32_t> kNumericEnd{0x934};

// Our own sizes, so a loader can bound every table without walking it first.
inline constexpr Field<std::uint32_t> kDataAreaBytes{0x938};      // kObjectBytes - kDataArea
inline constexpr Field<std::uint32_t> kPropertyTrieBytes{0x93C};
inline constexpr Field<std::uint32_t> kCaseTrieBytes{0x940};
inline constexpr Field<std::uint32_t> kDecompositionWords{0x944}; // 16-bit words of the area
inline constexpr Field<std::uint32_t> kFromUnicodeBytes{0x948};

inline constexpr std::uint32_t kDataArea = 0x9AC; // start of the data area

static_assert(kIdentificationEnd == kCharsetId.at);
static_assert(kCaseTrieLatin1.end() == kPropertiesLatin1.at);
static_assert(kPropertiesLatin1.end() == kUpperLatin1.at);
static_assert(kUpperLatin1.end() == kLowerLatin1.at);
static_assert(kLowerLatin1.end() <= kUpperCount.at);
static_assert(kUpperCount.end() == kLowerCount.at && kLowerCount.end() == kTitleCount.at);
static_assert(kNumericEnd.end() == kDataAreaBytes.at);
static_assert(kFromUnicodeBytes.end() <= kDataArea);

// charsetFlags bits.
inline constexpr std::uint32_t kFlagShiftSensitive = 0x4;
inline constexpr std::uint32_t kFlagUtf16BigEndian = 0x100;
inline constexpr std::uint32_t kFlagFourByteUnicode = 0x10000000;

// UTF-16 -> byte table of a byte-oriented set, at the data area + kFromUnicodeOffset:
// kFromUnicodeNodes nodes of kNodeBytes indexed by the high byte of a UTF-16 unit,
// each node's first u32 the offset (from the table start) of a leaf of
// kFromUnicodeLeafBytes bytes indexed by the low byte; every node points to a
// whole leaf. The node's last four bytes are zero and unread.
inline constexpr std::uint32_t kFromUnicodeNodes = 256;
inline constexpr std::uint32_t kFromUnicodeLeafBytes = 256;

// ---- Pair tables -----------------------------------------------------------------
//
// Arrays of 8-byte entries: a u32 key (a packed character) then a u32 value, in
// ascending order of the key as an unsigned number, keys unique. Case tables hold
// packed characters as values, the combining-class table the class, the numeric
// table a signed 32-bit value. The case tables are sized by a count; the
// combining-class and numeric tables are bounded by their start and end offsets,
// at most kMaxPairEntries entries (the search takes count - 1 as a signed 16-bit
// number).
inline constexpr std::uint32_t kPairEntryBytes = 8;
inline constexpr std::uint32_t kPairKey = 0;   // byte within an entry: u32 key
inline constexpr std::uint32_t kPairValue = 4; // byte within an entry: u32 value
inline constexpr std::uint32_t kMaxPairEntries = 32768;

struct CountedPairs {
  Field<std::uint32_t> offset;
  Field<std::uint16_t> count;
};
struct BoundedPairs {
  Field<std::uint32_t> start;
  Field<std::uint32_t> end;
};
inline constexpr CountedPairs kUpperPairs{kUpperOffset, kUpperCount};
inline constexpr CountedPairs kLowerPairs{kLowerOffset, kLowerCount};
inline constexpr CountedPairs kTitlePairs{kTitleOffset, kTitleCount};
inline constexpr BoundedPairs kCombiningPairs{kCombiningStart, kCombiningEnd};
inline constexpr BoundedPairs kNumericPairs{kNumericStart, kNumericEnd};

// ---- Value tries (property trie and case trie) -----------------------------------
//
// Nodes of 8 bytes: a u32 offset (from the start of the trie) and a u8 leaf flag;
// the remaining three bytes are zero and unread. A node table is 256 nodes. The trie
// starts with the root table: node c >> 8 for a BMP code point c always leads to a
// leaf of 256 u16 values indexed by c & 0xFF; for a packed supplementary key k, root
// node k >> 24 (0xD8..0xDB), then node (k >> 16) & 0xFF, then node (k >> 8) & 0xFF,
// each either a leaf (flag set; the third level always is) or the next table. A leaf
// node with offset 0 means value 0 for the whole leaf; a table node never has
// offset 0. Characters below 0x100 take their value from the trie's Latin-1 array.
inline constexpr std::uint32_t kNodeBytes = 8;
inline constexpr std::uint32_t kNodeOffset = 0;   // byte within a node: u32 offset
inline constexpr std::uint32_t kNodeLeafFlag = 4; // byte within a node: u8 leaf flag
inline constexpr std::uint32_t kNodeTableBytes = 256 * kNodeBytes;
inline constexpr std::uint32_t kLeafBytes = 256 * 2;

struct ValueTrie {
  Field<std::uint32_t> offset;
  Field<std::uint32_t> bytes;
  Array<std::uint16_t, 256> latin1;
};
inline constexpr ValueTrie kPropertyTrie{kPropertyTrieOffset, kPropertyTrieBytes, kPropertiesLatin1};
inline constexpr ValueTrie kCaseTrie{kCaseTrieOffset, kCaseTrieBytes, kCaseTrieLatin1};

// Property value: bits 0-5 general category code, bits 6-7 display-width class.
inline constexpr std::uint16_t kCategoryMask = 0x3F;
inline constexpr unsigned kWidthShift = 6;
inline constexpr std::uint16_t kWidthMask = 0xC0;

// General category codes.
enum class Category : std::uint8_t {
  Cn = 0, Mn = 1, Mc = 2, Me = 3, Nd = 4, Nl = 5, No = 6, Zs = 7, Zl = 8, Zp = 9,
  Cc = 10, Cf = 11, Cs = 12, Co = 13, Lu = 14, Ll = 15, Lt = 16, Lm = 17, Lo = 18,
  Pc = 19, Pd = 20, Ps = 21, Pe = 22, Po = 23, Sm = 24, Sc = 25, Sk = 26, So = 27,
  Pi = 28, Pf = 29,
};
inline constexpr std::uint32_t kCategoryCount = 30;

// The Unicode abbreviation of each category code, indexed by the code.
inline constexpr std::array<std::string_view, kCategoryCount> kCategoryNames = {
    "Cn", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Lu",
    "Ll", "Lt", "Lm", "Lo", "Pc", "Pd", "Ps", "Pe", "Po", "Sm", "Sc", "Sk", "So", "Pi", "Pf",
};
static_assert(kCategoryNames[static_cast<unsigned>(Category::Lu)] == "Lu");
static_assert(kCategoryNames[static_cast<unsigned>(Category::Pf)] == "Pf");

[[nodiscard]] constexpr std::uint32_t categoryOf(std::uint16_t property) noexcept {
  return property & kCategoryMask;
}
[[nodiscard]] constexpr std::uint32_t widthClassOf(std::uint16_t property) noexcept {
  return (property & kWidthMask) >> kWidthShift;
}
[[nodiscard]] constexpr std::uint16_t propertyValue(Category category, std::uint16_t widthClass) noexcept {
  return static_cast<std::uint16_t>(static_cast<std::uint16_t>(category) | (widthClass << kWidthShift));
}

// Display-width classes (bits 6-7 of the property value).
inline constexpr std::uint16_t kWidthUnspecified = 0; // no explicit East Asian width
inline constexpr std::uint16_t kWidthNarrow = 1;      // Na, H, N
inline constexpr std::uint16_t kWidthWide = 2;        // W, F
inline constexpr std::uint16_t kWidthAmbiguous = 3;   // A

// Case trie flags.
inline constexpr std::uint16_t kCaseUpperLetter = 0x4;        // general category Lu or Lt
inline constexpr std::uint16_t kCaseLowerLetter = 0x8;        // general category Ll
inline constexpr std::uint16_t kCaseWordContinues = 0x20;     // L*, M*, N*: continues a word
inline constexpr std::uint16_t kCaseLinguisticLetter = 0x800; // cased letters (Lu, Ll, Lt)

// ---- Decomposition area: 16-bit words D[0..] ---------------------------------------
//
// D[0]      u16: distance in words from D[0] to the composition trie.
// D[1..256] s16: root index by page; D[1 + (c >> 8)] for BMP c, D[1 + (k >> 24)] for
//           packed k. Negative: no decompositions in that page.
// D[257]    s16: pool position, in words from D[259]; the pool is D[259 + D[257]].
// D[258]    u16: region split T. Pool indices below T hold compatibility
//           decompositions, from T on canonical ones.
// D[259..]  index blocks of 256 s16 entries, addressed by their offset from D[259];
//           then the pool. A BMP entry is D[259 + r + (c & 0xFF)]; a supplementary
//           one follows bytes 2, 1 and 0 of k through two more blocks.
// Entry e:  -1 none; e >= 0 one decomposition at pool[e] (compatibility when e < T);
//           e <= -2 compatibility at pool[-e] and canonical at pool[-e + T] (indices
//           in 16 bits). A sequence is pool[i] = n followed by n UTF-16 units.
inline constexpr std::uint32_t kDecompTrieDistance = 0;
inline constexpr std::uint32_t kDecompRoot = 1;
inline constexpr std::uint32_t kDecompPoolPosition = 257;
inline constexpr std::uint32_t kDecompRegionSplit = 258;
inline constexpr std::uint32_t kDecompBlocks = 259;
inline constexpr std::uint32_t kDecompBlockEntries = 256;
inline constexpr std::int16_t kNoDecomposition = -1;
inline constexpr std::uint32_t kMaxSequenceUnits = 20;
// The lowest character with a decomposition: the compatibility test of the XML
// name classes looks for one only from here on.
inline constexpr std::uint32_t kFirstDecomposable = 0xA0;

// ---- Composition trie: 16-bit words C[0..] at D + D[0] ---------------------------
//
// C[0]          u16 N: values below N are inner states, from N on final records.
// C[1 + 2k]     u16: value of cell k.
// C[2 + 2k]     u16: check of cell k.
// The root is state 0. A transition from state s on byte b uses cell s + b and
// exists when the cell is not (0, 0) and its check equals s. Keys are the bytes of
// a canonically decomposed sequence, each UTF-16 unit high byte first. A final
// record is the cell v (v >= N) a transition leads to: its value is the first
// unit of the composite, its check the continuation state (0: no longer composite
// extends this sequence). A composite that begins with a high surrogate has its
// low surrogate in the value of cell v + 1, or of cell continuation + 1 when there
// is a continuation. A final record is only ever reached on the low byte of a unit,
// and never on the one that completes a high surrogate.
//
// The keys are the full canonical decompositions, in canonical order, of every
// character canonical composition produces (Hangul syllables excepted: they are
// composed by arithmetic), and a key's first k characters are always a single
// starter (k = 1) or another composite's key: composition walks one character at a
// time, from the state of the key so far or the continuation of its composite.
// Every state lies below N - 255, so that its cells s .. s + 255 hold no final
// record; the cells from N on hold the final records, each followed by its
// low-surrogate cell when it has one and no continuation, and the last followed
// by at least one more cell. A low-surrogate cell, whether after a record or at
// continuation + 1 (byte 0x01 of the continuation state, which then has no
// transition on that byte), has check 0xFFFF: N <= 0xFFFF, so no state has that
// number and no step reads the cell as a transition. Cell numbers and N fit 16
// bits; the number of cells follows from the area's size (the trie ends the area).
// No key continues with a unit below kFirstFollowingUnit (no state but the root
// has a transition on a high byte below 0x03 at a character boundary), so lxu
// copies a run of such units without walking the trie for any but the last.
inline constexpr std::uint32_t kFirstFollowingUnit = 0x300;
inline constexpr std::uint32_t kTrieInnerLimit = 0; // word of C: N
inline constexpr std::uint32_t kStateCells = 256;   // cells s .. s + 255 of a state s
inline constexpr std::uint32_t kTrieCells = 1;      // word of C: cell 0
inline constexpr std::uint32_t kCellWords = 2;
inline constexpr std::uint32_t kCellValue = 0; // word within a cell
inline constexpr std::uint32_t kCellCheck = 1; // word within a cell

} // namespace layout::chardata

#endif // LAYOUT_CHAR_DATA_H
