// nlscore/src/nlsCatalogueList.cpp: the character sets of the catalogue by object
// index, so that a program can show them or find one by its name without knowing
// the ids in advance, and the character-set handles (a set's loaded object) found
// by id or by name.
#include "layout/charData.h"
#include "nlsInternal.h"

namespace nls {
namespace {

[[nodiscard]] char upperAscii(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// True when the nameBytes bytes at name spell catalogueName, ASCII case ignored.
[[nodiscard]] bool sameName(const char *name, std::uint32_t nameBytes, const char *catalogueName) noexcept {
  std::uint32_t i = 0;
  for (; i < nameBytes; ++i)
    if (catalogueName[i] == '\0' || upperAscii(name[i]) != upperAscii(catalogueName[i])) return false;
  return catalogueName[i] == '\0';
}

// The loaded object of character-set object index (0: none) for env.
[[nodiscard]] const unsigned char *charsetHandle(std::uint32_t index, const nlsEnv *env) noexcept {
  if (index == 0 || env == nullptr || env->initMark != NLS_ENV_MARK) return nullptr;
  return loadObject(index, NLS_KIND_CHARSET);
}

} // namespace
} // namespace nls

using namespace nls;

extern "C" {

NLS_API const char *nlsCharsetName(uint32_t index, uint16_t *id) {
  const catalogue::EmbeddedObject *entry = objectEntry(index);
  if (entry == nullptr || entry->kind != NLS_KIND_CHARSET) return nullptr;
  if (id != nullptr) *id = entry->id;
  return entry->name;
}

NLS_API const unsigned char *nlsCharsetIdToHandle(uint32_t id, nlsEnv *env) {
  return charsetHandle(id <= 0xFFFF ? findObject(NLS_KIND_CHARSET, id) : 0, env);
}

NLS_API const unsigned char *nlsCharsetNameToHandle(const char *name, uint32_t nameBytes, nlsEnv *env) {
  if (name == nullptr) return nullptr;
  if (nameBytes == 0) nameBytes = static_cast<std::uint32_t>(std::strlen(name));
  if (nameBytes == 0) return nullptr;
  for (std::uint32_t i = 0; i < catalogue::kObjectCount; ++i) {
    const catalogue::EmbeddedObject &entry = catalogue::kObjects[i];
    if (entry.kind == NLS_KIND_CHARSET && sameName(name, nameBytes, entry.name)) return charsetHandle(i + 1, env);
  }
  return nullptr;
}

NLS_API uint16_t nlsHandleToCharsetId(const unsigned char *charset, nlsEnv *) {
  if (charset == nullptr) return 0;
  return layout::chardata::load(charset, layout::chardata::kCharsetId);
}

} // extern "C"
