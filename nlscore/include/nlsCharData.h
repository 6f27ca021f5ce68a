// nlscore/include/nlsCharData.h: the byte layout of a character-set object, and of
// the character data object (character-set id 2000) that carries the Unicode tables.
// Shared by the data compiler that writes objects, the NLS core that checks them on
// load and lxu that reads them in place: one description, so writer and readers agree.
#ifndef NLS_CHAR_DATA_H
#define NLS_CHAR_DATA_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nls::chardata {

// Reads a field of an object image by copying its bytes, so no alignment or
// aliasing assumption is made about the image. Fields are in host byte order.
template <class T>
[[nodiscard]] inline T load(const unsigned char *object, std::uint32_t offset) noexcept {
  T value;
  std::memcpy(&value, object + offset, sizeof value);
  return value;
}

// ---- Header: positions are byte offsets from the start of the object. ----------
//
// 0x000..0x05C are our own identification fields; the positions from 0x05C on are
// the fixed character-set header. Fields not named below are zero.
inline constexpr std::uint32_t kMagic = 0x000;            // 4 bytes "NLSO"
inline constexpr std::uint32_t kFormatVersion = 0x004;    // u16, kCurrentFormat
inline constexpr std::uint32_t kObjectKind = 0x006;       // u16, NLS_KIND_CHARSET
inline constexpr std::uint32_t kObjectBytes = 0x008;      // u32, size of the whole object
inline constexpr std::uint32_t kChecksum = 0x00C;         // u32, FNV-1a of the object, this field as 0
inline constexpr std::uint32_t kUnicodeVersion = 0x010;   // 16 bytes, e.g. "15.0.0", zero padded
inline constexpr std::uint32_t kCharsetName = 0x020;      // 32 bytes, e.g. "UTF-16", zero padded
inline constexpr std::uint32_t kProducer = 0x040;         // 28 bytes, "tools/datac", zero padded
inline constexpr std::uint32_t kCharsetId = 0x05C;        // u16, NLS character-set id
inline constexpr std::uint32_t kCharsetFlags = 0x060;     // u32, kFlag* below
inline constexpr std::uint32_t kShiftInByte = 0x071;      // u8
inline constexpr std::uint32_t kShiftOutByte = 0x072;     // u8
inline constexpr std::uint32_t kMaxCharWidth = 0x073;     // u8, longest character in bytes
inline constexpr std::uint32_t kCaseTrieLatin1 = 0x08C;   // 256 x u16 (byte sets: leadByteTable)
inline constexpr std::uint32_t kLeadByteTable = 0x08C;
inline constexpr std::uint32_t kPropertiesLatin1 = 0x28C; // 256 x u16
inline constexpr std::uint32_t kUpperLatin1 = 0x48C;      // 256 x u16 (byte sets: toUnicodeTable)
inline constexpr std::uint32_t kToUnicodeTable = 0x48C;
inline constexpr std::uint32_t kLowerLatin1 = 0x68C;      // 256 x u16
inline constexpr std::uint32_t kUpperCount = 0x89C;       // u16, entries of the upper-case pair table
inline constexpr std::uint32_t kLowerCount = 0x89E;       // u16
inline constexpr std::uint32_t kTitleCount = 0x8A0;       // u16
inline constexpr std::uint32_t kCaseTrieOffset = 0x8F8;   // u32, offsets below are from kDataArea
inline constexpr std::uint32_t kCombiningStart = 0x904;   // u32
inline constexpr std::uint32_t kCombiningEnd = 0x908;     // u32
inline constexpr std::uint32_t kUpperOffset = 0x90C;      // u32
inline constexpr std::uint32_t kLowerOffset = 0x910;      // u32
inline constexpr std::uint32_t kTitleOffset = 0x914;      // u32
inline constexpr std::uint32_t kPropertyTrieOffset = 0x920; // u32
inline constexpr std::uint32_t kFromUnicodeOffset = 0x924;  // u32, byte sets only
inline constexpr std::uint32_t kDecompositionOffset = 0x928; // u32
inline constexpr std::uint32_t kNumericStart = 0x930;     // u32
inline constexpr std::uint32_t kNumericEnd = 0x934;       // u32
// Our own sizes, so a loader can bound every table without walking it first.
inline constexpr std::uint32_t kDataAreaBytes = 0x938;      // u32, kObjectBytes - kDataArea
inline constexpr std::uint32_t kPropertyTrieBytes = 0x93C;  // u32
inline constexpr std::uint32_t kCaseTrieBytes = 0x940;      // u32
inline constexpr std::uint32_t kDecompositionWords = 0x944; // u32, 16-bit words of the area
inline constexpr std::uint32_t kFromUnicodeBytes = 0x948;   // u32
inline constexpr std::uint32_t kDataArea = 0x9AC;         // start of the data area

static_assert(kCaseTrieLatin1 + 256 * 2 == kPropertiesLatin1);
static_assert(kPropertiesLatin1 + 256 * 2 == kUpperLatin1);
static_assert(kUpperLatin1 + 256 * 2 == kLowerLatin1);
static_assert(kLowerLatin1 + 256 * 2 <= kUpperCount);
static_assert(kFromUnicodeBytes + 4 <= kDataArea);

inline constexpr char kMagicBytes[4] = {'N', 'L', 'S', 'O'};
inline constexpr std::uint16_t kCurrentFormat = 1;

// charsetFlags bits.
inline constexpr std::uint32_t kFlagShiftSensitive = 0x4;
inline constexpr std::uint32_t kFlagUtf16BigEndian = 0x100;
inline constexpr std::uint32_t kFlagFourByteUnicode = 0x10000000;

// ---- Pair tables -----------------------------------------------------------------
//
// Arrays of 8-byte entries: a u32 key (a packed character) then a u32 value, in
// ascending order of the key as an unsigned number, keys unique. Case tables hold
// packed characters as values, the combining-class table the class, the numeric
// table a signed 32-bit value. Combining-class and numeric tables are bounded by
// their start and end offsets, at most kMaxPairEntries entries (the search takes
// count - 1 as a signed 16-bit number).
inline constexpr std::uint32_t kPairEntryBytes = 8;
inline constexpr std::uint32_t kMaxPairEntries = 32768;

// ---- Value tries (property trie and case trie) -----------------------------------
//
// Nodes of 8 bytes: a u32 offset (from the start of the trie) and a u8 leaf flag;
// the remaining three bytes are zero and unread. A node table is 256 nodes. The trie
// starts with the root table: node c >> 8 for a BMP code point c always leads to a
// leaf of 256 u16 values indexed by c & 0xFF; for a packed supplementary key k, root
// node k >> 24 (0xD8..0xDB), then node (k >> 16) & 0xFF, then node (k >> 8) & 0xFF,
// each either a leaf (flag set; the third level always is) or the next table. A leaf
// node with offset 0 means value 0 for the whole leaf; a table node never has
// offset 0.
inline constexpr std::uint32_t kNodeBytes = 8;
inline constexpr std::uint32_t kNodeLeafFlag = 4; // byte within a node
inline constexpr std::uint32_t kNodeTableBytes = 256 * kNodeBytes;
inline constexpr std::uint32_t kLeafBytes = 256 * 2;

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

// Display-width classes (bits 6-7 of the property value).
inline constexpr std::uint16_t kWidthUnspecified = 0; // no explicit East Asian width
inline constexpr std::uint16_t kWidthNarrow = 1;      // Na, H, N
inline constexpr std::uint16_t kWidthWide = 2;        // W, F
inline constexpr std::uint16_t kWidthAmbiguous = 3;   // A

// Case trie flags.
inline constexpr std::uint16_t kCaseUpperLetter = 0x4;   // general category Lu or Lt
inline constexpr std::uint16_t kCaseLowerLetter = 0x8;   // general category Ll
inline constexpr std::uint16_t kCaseWordContinues = 0x20; // L*, M*, N*: continues a word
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
inline constexpr std::uint32_t kMaxSequenceUnits = 20;

// FNV-1a over the object bytes with the checksum field read as zero.
[[nodiscard]] inline std::uint32_t checksum(const unsigned char *object, std::uint32_t bytes) noexcept {
  std::uint32_t hash = 2166136261u;
  for (std::uint32_t i = 0; i < bytes; ++i) {
    const unsigned char b = (i >= kChecksum && i < kChecksum + 4) ? 0 : object[i];
    hash = (hash ^ b) * 16777619u;
  }
  return hash;
}

} // namespace nls::chardata

#endif // NLS_CHAR_DATA_H
