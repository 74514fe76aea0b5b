// Files made anew and exclusively: never through a link and never over anything that stands at
// the name.
#pragma once
#include <string>
#include <string_view>

#include "platform/errorcodes.h"
#include "platform/files/infile.h"

namespace gorv::files {

// Creates `path` as a new file for writing, never through a link and never over anything that
// stands at the name (O_CREAT | O_EXCL | O_NOFOLLOW): the standard first step of a replacement.
// The descriptor, or -1 with errno set.
int createExclusive(const std::string& path);

// Writes `bytes` to the new file `path` (createExclusive). Nothing is flushed. 0, or the
// platform's code; a partial file is removed.
error::Code writeNew(const std::string& path, std::string_view bytes);

// Copies the text file `from` (a regular file of at most kMaxTextBytes, through links) to the
// new file `to` (writeNew). 0, or the platform's code: 53 when `from` is missing, or is refused
// (then `refused` tells why, when given).
error::Code copyToNew(const std::string& from, const std::string& to, Refusal* refused = nullptr);

}  // namespace gorv::files
