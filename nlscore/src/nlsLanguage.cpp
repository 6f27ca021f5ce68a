// nlscore/src/nlsLanguage.cpp: building language handles from a language
// name LANGUAGE_TERRITORY.CHARSET. Any part may be omitted (an omitted
// language is AMERICAN, an omitted territory or character set the language's
// default); names compare without regard to ASCII case. The language's own
// character-set object is loaded into the environment, so a handle never names
// an object that is not there. The handle's changeable language items start with
// the language's own values (nlsLangItems.cpp).
#include <cstdlib>
#include <cstring>

#include "nlsInternal.h"

namespace nls {
namespace {

inline constexpr char kDefaultName[] = "AMERICAN_AMERICA.US7ASCII";
inline constexpr char kDefaultLanguage[] = "AMERICAN";
// Longest part quoted in an error message.
inline constexpr int kQuotedBytes = 64;

// A part of a language name: bytes [text, text + bytes), not terminated.
struct Part {
  const char *text = nullptr;
  std::uint32_t bytes = 0;
  bool given = false; // the separator or the text was there
};

[[nodiscard]] char upperAscii(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// True when part spells name (a zero-terminated upper-case catalogue name).
[[nodiscard]] bool sameName(const Part &part, const char *name) noexcept {
  std::uint32_t i = 0;
  for (; i < part.bytes; ++i)
    if (name[i] == '\0' || upperAscii(part.text[i]) != name[i]) return false;
  return name[i] == '\0';
}

[[nodiscard]] const catalogue::Language *findLanguage(const Part &part) noexcept {
  for (std::uint32_t i = 0; i < catalogue::kLanguageCount; ++i)
    if (sameName(part, catalogue::kLanguages[i].name)) return &catalogue::kLanguages[i];
  return nullptr;
}

[[nodiscard]] const catalogue::Territory *findTerritory(const Part &part) noexcept {
  for (std::uint32_t i = 0; i < catalogue::kTerritoryCount; ++i)
    if (sameName(part, catalogue::kTerritories[i].name)) return &catalogue::kTerritories[i];
  return nullptr;
}

// The object index of the character-set object named by part, 0 when none.
[[nodiscard]] std::uint32_t findCharset(const Part &part) noexcept {
  for (std::uint32_t i = 0; i < catalogue::kObjectCount; ++i)
    if (catalogue::kObjects[i].kind == NLS_KIND_CHARSET && sameName(part, catalogue::kObjects[i].name)) return i + 1;
  return 0;
}

[[nodiscard]] Part wholeName(const char *name) noexcept {
  return {name, static_cast<std::uint32_t>(std::strlen(name)), true};
}

// Splits languageName into its three parts: the language up to the first '_' or
// '.', the territory after a '_' up to the next '.', the character set after the
// '.' (the rest, underscores included).
void splitName(const char *languageName, std::uint32_t nameBytes, Part &language, Part &territory, Part &charset) noexcept {
  std::uint32_t i = 0;
  while (i < nameBytes && languageName[i] != '_' && languageName[i] != '.') ++i;
  language = {languageName, i, i > 0};
  if (i < nameBytes && languageName[i] == '_') {
    const std::uint32_t start = ++i;
    while (i < nameBytes && languageName[i] != '.') ++i;
    territory = {languageName + start, i - start, true};
  }
  if (i < nameBytes && languageName[i] == '.') {
    ++i;
    charset = {languageName + i, nameBytes - i, true};
  }
}

void unknownPart(const char *what, const Part &part, const char *languageName, std::uint32_t nameBytes) noexcept {
  const int partBytes = part.bytes > kQuotedBytes ? kQuotedBytes : static_cast<int>(part.bytes);
  const int quotedName = nameBytes > kQuotedBytes ? kQuotedBytes : static_cast<int>(nameBytes);
  setLastError("unknown %s '%.*s' in language name '%.*s'", what, partBytes, part.text, quotedName, languageName);
}

// Builds the handle for languageName; the handle is written only once everything is
// known and the character-set object is loaded.
nlsLangHandle *buildLanguage(const char *languageName, std::uint32_t nameBytes, nlsLangHandle *handle, nlsEnv *env) noexcept {
  if (handle == nullptr || languageName == nullptr) {
    setLastErrorText("no language handle or name given");
    return nullptr;
  }
  if (env == nullptr || env->initMark != NLS_ENV_MARK) {
    setLastErrorText("the environment is not initialised");
    return nullptr;
  }
  if (nameBytes == 0) nameBytes = static_cast<std::uint32_t>(std::strlen(languageName));

  Part languagePart, territoryPart, charsetPart;
  splitName(languageName, nameBytes, languagePart, territoryPart, charsetPart);

  if (languagePart.bytes == 0) languagePart = wholeName(kDefaultLanguage);
  const catalogue::Language *language = findLanguage(languagePart);
  if (language == nullptr) {
    unknownPart("language", languagePart, languageName, nameBytes);
    return nullptr;
  }
  if (territoryPart.bytes == 0) territoryPart = wholeName(language->defaultTerritory);
  const catalogue::Territory *territory = findTerritory(territoryPart);
  if (territory == nullptr) {
    unknownPart("territory", territoryPart, languageName, nameBytes);
    return nullptr;
  }
  if (charsetPart.bytes == 0) charsetPart = wholeName(language->defaultCharset);
  const std::uint32_t charsetIndex = findCharset(charsetPart);
  if (charsetIndex == 0) {
    unknownPart("character set", charsetPart, languageName, nameBytes);
    return nullptr;
  }
  std::uint32_t collationIndex = 0;
  if (language->sortId != 0) {
    collationIndex = findObject(NLS_KIND_LINGUISTIC_SORT, language->sortId);
    if (collationIndex == 0 || loadObject(collationIndex, NLS_KIND_LINGUISTIC_SORT) == nullptr) {
      if (collationIndex == 0) setLastError("linguistic sort %u of language %s is not available", language->sortId, language->name);
      return nullptr;
    }
  }
  const unsigned char *charsetImage = loadObject(charsetIndex, NLS_KIND_CHARSET);
  if (charsetImage == nullptr) return nullptr;

  const catalogue::EmbeddedObject &charset = catalogue::kObjects[charsetIndex - 1];
  const bool utf16 = charset.id == NLS_CHARSET_UTF16;
  std::memset(static_cast<void *>(handle), 0, NLS_LANG_HANDLE_BYTES);
  handle->langMark = NLS_LANG_MARK;
  handle->languageIndex = static_cast<std::uint16_t>(language - catalogue::kLanguages);
  handle->territoryIndex = static_cast<std::uint16_t>(territory - catalogue::kTerritories);
  handle->charsetId = charset.id;
  handle->environment = env;
  handle->handleFlags = utf16 ? NLS_HANDLE_UTF16 : 0;
  handle->sortFlags = language->sortFlags;
  handle->charsetIndex = static_cast<std::uint16_t>(charsetIndex);
  handle->languageId = language->languageId;
  handle->collationIndex = static_cast<std::uint16_t>(collationIndex);
  // A UTF-16 language's own object is the character data object; lxuGetCtx
  // loads nothing on that path and relies on this index.
  handle->unicodeIndex = utf16 ? static_cast<std::uint16_t>(charsetIndex) : 0;
  initLanguageItems(handle, charsetImage);
  return handle;
}

} // namespace
} // namespace nls

using namespace nls;

extern "C" {

NLS_API nlsLangHandle *nlsLangFromName(const char *name, uint32_t nameBytes, nlsLangHandle *handle, uint32_t,
                                       nlsEnv *env) {
  if (failByTest(NLS_TEST_LANG_FROM_NAME)) return nullptr;
  return buildLanguage(name, nameBytes, handle, env);
}

NLS_API nlsLangHandle *nlsLangFromEnvironment(nlsLangHandle *handle, uint32_t, nlsEnv *env) {
  if (failByTest(NLS_TEST_LANG_FROM_ENVIRONMENT)) return nullptr;
  const char *languageName = std::getenv(NLS_LANGUAGE_VARIABLE);
  if (languageName == nullptr || languageName[0] == '\0') languageName = kDefaultName;
  return buildLanguage(languageName, 0, handle, env);
}

} // extern "C"
