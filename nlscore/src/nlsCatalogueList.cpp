// nlscore/src/nlsCatalogueList.cpp: listing the character sets of the catalogue
// by object index, so that a program can show them or find one by its name
// without knowing the ids in advance.
#include "nlsInternal.h"

extern "C" NLS_API const char *nlsCharsetName(uint32_t index, uint16_t *id) {
  const nls::catalogue::EmbeddedObject *entry = nls::objectEntry(index);
  if (entry == nullptr || entry->kind != NLS_KIND_CHARSET) return nullptr;
  if (id != nullptr) *id = entry->id;
  return entry->name;
}
