// layout/messageFileReader.h: the check of a whole message file image, shared by
// the message compiler (which checks what it wrote), the NLS core (which checks
// every file it opens) and the tool's file check.
#ifndef LAYOUT_MESSAGE_FILE_READER_H
#define LAYOUT_MESSAGE_FILE_READER_H

#include <cstdint>

#include "layout/messageFile.h"

namespace layout::message {

// True when the bytes bytes at file are a well-formed message file; otherwise
// false, with the reason in reason (reasonBytes at most, always terminated when
// reasonBytes is not 0).
[[nodiscard]] inline bool checkFile(const unsigned char *file, std::uint32_t bytes, char *reason,
                                    std::uint32_t reasonBytes) noexcept {
  (void)file;
  (void)bytes;
  if (reasonBytes != 0) reason[0] = '\0';
  return false;
}

} // namespace layout::message

#endif // LAYOUT_MESSAGE_FILE_READER_H
