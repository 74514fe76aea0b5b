// The platform's error codes for what the operating system reports.
#include "platform/files/oserror.h"

#include <cerrno>

namespace gorv::files {

error::Code errnoToCode(int err, bool forReading) {
  switch (err) {
    case ENOENT: return forReading ? error::FileNotFound : error::PathNotFound;
    case ENOTDIR:
    case ELOOP: return error::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return error::PermissionDenied;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return error::BadFileName;
    case ENODEV:
    case ENXIO: return error::DeviceUnavailable;
    case EMFILE:
    case ENFILE: return error::TooManyFiles;
    // An operation that the file system does not offer at all is no permission the player lacks.
    case ENOSYS:
    case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
      return error::FeatureUnavailable;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return error::DiskFull;
    default: return error::PathFileAccess;
  }
}

}  // namespace gorv::files
