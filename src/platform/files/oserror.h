// The platform's error codes for what the operating system reports of a file operation.
#pragma once
#include "platform/errorcodes.h"

namespace gorv::files {

// The platform error code for a failed open/read/write, from errno (53, 64, 68, 70, 75, 76...).
error::Code errnoToCode(int err, bool forReading);

}  // namespace gorv::files
