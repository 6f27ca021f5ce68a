// nlscore/src/nlsMsgNone.cpp: no embedded message files, for the build of the
// message compiler, which runs before the files it writes exist.
#include "nlsCatalogue.h"

namespace nls::catalogue {
const EmbeddedMessageFile kMessageFiles[1] = {{nullptr, nullptr, 0}};
const std::uint32_t kMessageFileCount = 0;
} // namespace nls::catalogue
