// tools/datac/datac.h: what the parts of the data compiler share: reading the Unicode
// files and the definition files under data/, the object builders, the embedded
// source writer and the check of a built object. A bad input or a broken layout
// limit stops the build through DatacError, with a message naming it.
#ifndef DATAC_DATAC_H
#define DATAC_DATAC_H

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "layout/charData.h"
#include "layout/object.h"
#include "layout/unicode.h"

namespace datac {

// A failure of the build: bad input or a limit of the object layout exceeded.
class DatacError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string &message);

// "U+00E9", "U+1D11E": how every message names a code point.
[[nodiscard]] std::string codePointName(std::uint32_t cp);

// Writes value into image at offset, in host byte order, growing the image as needed.
template <class T>
void store(std::vector<unsigned char> &image, std::size_t offset, T value) {
  if (image.size() < offset + sizeof value) image.resize(offset + sizeof value);
  std::memcpy(image.data() + offset, &value, sizeof value);
}

// Writes a header field as the type the layout gives it; the value converts to
// that type, so no call restates it.
template <class T>
void store(std::vector<unsigned char> &image, layout::Field<T> field, std::type_identity_t<T> value) {
  store<T>(image, field.at, value);
}

// Writes element index of a fixed header array.
template <class T, std::uint32_t Count>
void store(std::vector<unsigned char> &image, layout::Array<T, Count> array, std::uint32_t index,
           std::type_identity_t<T> value) {
  store<T>(image, array.offsetOf(index), value);
}

// Appends the UTF-16 units of cp.
void appendUtf16(std::vector<std::uint16_t> &units, std::uint32_t cp);

// Writes contents to file through a temporary file beside it, renamed over file
// once written and closed, so a reader never sees half a file. A failed write
// leaves the old file as it was and fails naming the file and the system's reason.
void replaceFile(const std::filesystem::path &file, std::string_view contents);
void replaceFile(const std::filesystem::path &file, const std::vector<unsigned char> &contents);

// ---- Unicode Character Database ---------------------------------------------------

// What the compiler takes from UnicodeData.txt and EastAsianWidth.txt for one code
// point. Code points the files do not name keep the defaults.
struct CodePointData {
  layout::chardata::Category category = layout::chardata::Category::Cn;
  std::uint8_t widthClass = layout::chardata::kWidthUnspecified; // kWidth*: the listed East Asian width
  std::uint8_t combiningClass = 0;
  bool compatibilityMapping = false;          // the mapping is tagged <...>
  bool hasNumericValue = false;               // an integer that fits 32 bits
  std::int32_t numericValue = 0;
  std::uint32_t upper = 0, lower = 0, title = 0; // simple mappings, 0 = none
  std::vector<std::uint32_t> mapping;         // decomposition mapping, one level
  bool compositionExclusion = false;          // listed in CompositionExclusions.txt
};

// What the break data object is built from, per code point (tools/datac/breakData.cpp).
struct BreakProperties {
  std::vector<std::uint8_t> lineBreak;        // index into layout::breakdata::kClassNumbers
  std::vector<std::uint8_t> segmentClass;     // nlsSegmentClass
  std::vector<std::string> inputs;            // file names read, relative to data/
};

struct UnicodeData {
  std::string version;                        // e.g. "15.0.0"
  std::vector<CodePointData> points;          // kCodePoints elements
  std::vector<std::string> inputs;            // file names read, relative to data/
  BreakProperties breaks;                     // from LineBreak.txt and the character names
};

// The general category of a two-letter category name; fails on an unknown one.
[[nodiscard]] layout::chardata::Category categoryCode(std::string_view name);

// Reads data/unicode/UnicodeData.txt, EastAsianWidth.txt and CompositionExclusions.txt
// under dataDir, and the break properties (readBreakProperties).
[[nodiscard]] UnicodeData readUnicodeData(const std::filesystem::path &dataDir);

// Whether canonical composition never produces cp (Full_Composition_Exclusion): cp
// is listed in CompositionExclusions.txt, its canonical mapping is a single
// character, or cp or the first character of its canonical mapping has a
// non-zero combining class. Characters without a canonical mapping are not
// excluded.
[[nodiscard]] bool fullCompositionExclusion(const UnicodeData &ucd, std::uint32_t cp);

// The full canonical (compatibility = false) or full compatibility decomposition
// of cp: mappings applied until nothing changes, Hangul syllables that appear
// inside a mapping split into their jamo. Empty when cp has none of that kind.
[[nodiscard]] std::vector<std::uint32_t> fullDecomposition(const UnicodeData &ucd, std::uint32_t cp,
                                                           bool compatibility);

// Reads data/unicode/LineBreak.txt, applying the defaults of the file's header to
// the code points it does not list, and the segment classes of the characters
// named in data/unicode/UnicodeData.txt, into ucd.breaks.
void readBreakProperties(const std::filesystem::path &dataDir, UnicodeData &ucd);

// ---- Definition files ---------------------------------------------------------------

struct ByteMapping {
  std::uint8_t byte;
  std::uint16_t unit;
};

// One code of a character map: its bytes (first byte most significant) and length.
struct CharmapCode {
  std::uint32_t bytes;
  std::uint8_t length;
  std::uint32_t cp;
  bool decodeOnly = false; // the map marks it irreversible: it decodes, another code encodes
  bool encodeOnly = false; // the map marks it encode-only: the character encodes to it, it
                           // decodes otherwise (or not at all); it takes precedence
};

// Reads a character map in the C library's charmap format (plain or gzip), file
// relative to dataDir; fails on codes longer than four bytes or that read as more
// than one code point. Codes behind %IRREVERSIBLE% only decode, codes behind
// %ENCODE-ONLY% only encode.
[[nodiscard]] std::vector<CharmapCode> readCharmap(const std::filesystem::path &dataDir, const std::string &file);

struct CharsetDefinition {
  std::uint16_t id = 0;
  std::string name;
  std::string kind;                  // "unicode", "single-byte", "utf", "multi-byte", "gb18030",
                                     // "shift-sensitive"
  std::string mapFile;               // single-byte: mapping file, relative to data/
  std::string charmapFile;           // a character map, relative to data/
  std::string form;                  // utf: utf-8, cesu-8, utf-ebcdic, utf-16le, utf-32be
  std::uint8_t substitute = 0x3F;    // byte written for unmappable units
  std::uint8_t shiftIn = 0x0F;       // shift-sensitive: the byte back to single bytes
  std::uint8_t shiftOut = 0x0E;      // shift-sensitive: the byte before double-byte codes
  std::vector<ByteMapping> mapping;  // single-byte: byte -> UTF-16 unit
  std::vector<CharmapCode> codes;    // multi-byte, gb18030, shift-sensitive, utf-ebcdic: the charmap
};

struct LanguageDefinition {
  std::string name;
  std::uint16_t id = 0;
  std::string territory;
  std::string charset;
  std::uint32_t sortFlags = 0;
  std::uint16_t sortId = 0;
  // Code points in order of preference (see nlsCatalogue.h): the first is held by
  // the default character set, the last by every character set.
  std::vector<std::uint32_t> decimal;
  std::vector<std::uint32_t> groupSeparator;
  std::uint8_t groupSize = 0;
  std::string messageCode;
  std::string languageCode; // ISO 639
};

struct TerritoryDefinition {
  std::string name;
  std::uint16_t id = 0;
  std::string code; // ISO 3166
};

struct Definitions {
  std::vector<CharsetDefinition> charsets;
  std::vector<LanguageDefinition> languages;
  std::vector<TerritoryDefinition> territories;
  std::vector<std::string> inputs; // file names read, relative to data/
};

// Reads data/charsets.txt, data/languages.txt, data/territories.txt and the
// mapping files they name, and checks that every name they use is defined.
[[nodiscard]] Definitions readDefinitions(const std::filesystem::path &dataDir);

// ---- Objects ---------------------------------------------------------------------------

// Sizes of the tables of a built object, for the listing and the build log.
struct TableSize {
  std::string name;
  std::uint32_t bytes;
  std::string detail;
};

struct BuiltObject {
  std::uint16_t kind = 0;
  std::uint16_t id = 0;
  std::string name;
  std::string fileName;                 // e.g. "charset-2000.nlo"
  std::vector<unsigned char> bytes;
  std::vector<TableSize> tables;
  std::vector<std::string> inputs;      // files the object was built from
  std::uint32_t checksum = 0;
};

// The character data object of the UTF-16 character set.
[[nodiscard]] BuiltObject buildCharacterDataObject(const UnicodeData &ucd, const CharsetDefinition &charset);

// The object of a single-byte character set.
[[nodiscard]] BuiltObject buildByteCharsetObject(const CharsetDefinition &charset, const std::string &unicodeVersion);

// The object of a UTF set (header fields only), a table-driven multi-byte set,
// GB18030 or a shift-sensitive double-byte set (tools/datac/multiByte.cpp).
[[nodiscard]] BuiltObject buildMultiByteObject(const CharsetDefinition &charset, const std::string &unicodeVersion);

// The break data object: the line-break and segment class of every code point.
[[nodiscard]] BuiltObject buildBreakObject(const UnicodeData &ucd);

// Fills the identification header (magic, format, kind, size, checksum, names)
// of an image whose other fields are set; the checksum comes last.
void finishHeader(BuiltObject &object, const std::string &unicodeVersion);

// Writes the C++ source that embeds the objects and the catalogue.
void writeEmbeddedSource(const std::filesystem::path &file, const std::vector<BuiltObject> &objects,
                         const Definitions &definitions, const std::string &unicodeVersion);

// The text of a listing: producer, inputs, version, table sizes and checksum.
[[nodiscard]] std::string listing(const BuiltObject &object, const std::string &unicodeVersion);

// ---- Check ---------------------------------------------------------------------------

// Re-reads an object image against the data it was built from: header, sizes and
// checksum, the order of every pair table, every trie node and index block, and
// for every code point each table value against the database. Returns the list of
// faults found (empty when the object is right), at most maxFaults of them.
[[nodiscard]] std::vector<std::string> checkObject(const std::vector<unsigned char> &image, const UnicodeData &ucd,
                                                   const Definitions &definitions, std::size_t maxFaults = 50);

// The same for a break data object: every code point's value against the files.
void checkBreakObject(const std::vector<unsigned char> &image, const UnicodeData &ucd,
                      std::vector<std::string> &faults, std::size_t maxFaults);

// ---- The whole build -------------------------------------------------------------------

struct BuildResult {
  std::vector<BuiltObject> objects;
  Definitions definitions;
  std::string unicodeVersion;
};

// Reads everything under dataDir and builds every object charsets.txt defines.
[[nodiscard]] BuildResult buildAll(const std::filesystem::path &dataDir);

} // namespace datac

#endif // DATAC_DATAC_H
