// nlscore/src/nlsMsgInternal.h: what the NLS core's message files share: the
// process's table of open message files, which the opening, the block operations
// and nlsMsgClose use. Nothing here is exported.
#ifndef NLS_MSG_INTERNAL_H
#define NLS_MSG_INTERNAL_H

#include <cstdint>

#include "nls.h"

namespace nls::msg {

// Slots of the table of open files; a file number is a slot index. The first
// slots belong to the embedded files, one each, for the life of the process (their
// images are the library's own, so opening one again costs nothing and closing it
// releases nothing); the others hold files read from a directory, one slot for
// each open, until it is closed.
inline constexpr std::uint32_t kFileSlots = 1024;

// The checked image of the primary file (fallback false) or the fallback file of
// handle, null when it has none. The image stays valid until the handle is closed
// and is read without a lock: it never changes while open.
[[nodiscard]] const unsigned char *handleFile(const nlsMsgHandle *handle, bool fallback) noexcept;

// Releases file number of the table: a directory file's slot and memory; nothing
// for an embedded file or a number that is not open.
void closeFile(std::uint32_t number) noexcept;

} // namespace nls::msg

#endif // NLS_MSG_INTERNAL_H
