// The start-up's clean-up of what an update leaves in the program's folder: the updater
// programs, the batch downloader's copy, the descriptor, and what the updater unpacks there.
#include <filesystem>
#include <string>
#include <system_error>

#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "platform/files/paths.h"
#include "updater/updater.h"
#include "platform/strings/strings.h"

namespace gorv {

void CLEANUPDATERFILES(Engine& e) {
  namespace fs = std::filesystem;
  KeepLocation keep(e);
  UpdaterState& u = e.updater;
  const std::string t = strings::lower(e.meta.TITLE);
  const std::string leftovers[] = {t + "updater_win.exe", t + "updater_linux", t + "updater_macos",
                                   kBatchDownloaderFile, kUpdateDescriptorFile, t + "update.zip",
                                   "unzip.exe"};

  // A title holding a folder part would point these names outside the program's folder: such
  // a name is no leftover of an update and is left alone.
  at(e, loc::step(loc::CLEANUPDATERFILES, 1));
  for (const std::string& name : leftovers) {
    if (!plainFileName(name) || !files::fileExists(name)) continue;
    files::removeQuietly(name);
    u.cleaned = true;
  }

  // Archives made on macOS carry this folder; on macOS itself it may be the system's own.
  at(e, loc::step(loc::CLEANUPDATERFILES, 2));
  if (e.boot.ROS != "mac" && files::folderExists("__MACOSX")) {
    std::error_code ec;
    fs::remove_all("__MACOSX", ec);
    u.cleaned = true;
  }

  at(e, loc::step(loc::CLEANUPDATERFILES, 3));
  if (u.cleaned) logEvent(e, "UPDATER FILE DELETED!", "", 0);

  at(e, loc::step(loc::CLEANUPDATERFILES, 4));
  u.cleaned = false;
}

}  // namespace gorv
