// nlscore/include/nlsCatalogue.h: the catalogue of what the NLS core knows, as the
// data compiler generates it from data/: the embedded objects, the languages and
// the territories. The generated source defines these arrays; the core only reads them.
#ifndef NLS_CATALOGUE_H
#define NLS_CATALOGUE_H

#include <cstdint>

namespace nls::catalogue {

// One embedded NLS data object. Its object index is its position in kObjects plus
// one: index 0 never names an object.
struct EmbeddedObject {
  std::uint16_t kind;          // NLS_KIND_CHARSET, NLS_KIND_MAPPING, ...
  std::uint16_t id;            // NLS id (character-set id for kind 2)
  const char *name;            // character-set or object name, e.g. "UTF-16"
  const char *fileName;        // file name in an object directory, e.g. "charset-2000.nlo"
  const unsigned char *bytes;  // the object image
  std::uint32_t size;          // bytes of the image
};

// The most alternatives a one-character item (decimal character, group
// separator) lists, the zero that ends the list included.
inline constexpr std::uint32_t kItemAlternatives = 4;

// One language: its name, numeric id, defaults, sort settings and the values its
// language items start with.
struct Language {
  const char *name;             // upper case, e.g. "AMERICAN"
  std::uint16_t languageId;     // numeric identifier (handle field languageId)
  const char *defaultTerritory; // territory name used when the language name omits it
  const char *defaultCharset;   // character-set name used when the language name omits it
  std::uint32_t sortFlags;      // linguistic-sort option defaults (handle field sortFlags)
  std::uint16_t sortId;         // NLS id of the linguistic sort object; 0 = binary order
  // The decimal character and the group separator as code points, in order of
  // preference, ended by 0: a handle takes the first its character set holds.
  // The first is held by defaultCharset, the last by every character set of the
  // catalogue (the data compiler checks both), so a handle never starts with a
  // substitute.
  std::uint32_t decimal[kItemAlternatives];
  std::uint32_t groupSeparator[kItemAlternatives];
  std::uint8_t groupSize;       // digits per group, 0..99 (0 = no grouping)
  const char *messageCode;      // names the message files, e.g. "us": ASCII letters, digits, '-', '_'
  const char *languageCode;     // ISO 639 code, e.g. "en"
};

// One territory.
struct Territory {
  const char *name;            // upper case, e.g. "AMERICA"
  std::uint16_t territoryId;
  const char *territoryCode;   // ISO 3166 code, e.g. "US"
};

// One embedded message file (tools/msgc builds them from data/messages).
struct EmbeddedMessageFile {
  const char *fileName;       // e.g. "lxu-cli-us.nlm", as a message directory holds it
  const unsigned char *bytes; // the file image
  std::uint32_t size;         // bytes of the image
};

extern const EmbeddedObject kObjects[];
extern const std::uint32_t kObjectCount;
extern const Language kLanguages[];
extern const std::uint32_t kLanguageCount;
extern const Territory kTerritories[];
extern const std::uint32_t kTerritoryCount;
// Defined in the source tools/msgc generates (none in the build of msgc itself).
extern const EmbeddedMessageFile kMessageFiles[];
extern const std::uint32_t kMessageFileCount;

} // namespace nls::catalogue

#endif // NLS_CATALOGUE_H
