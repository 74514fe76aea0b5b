// The update check and repair: fetch the descriptor, compare the versions, fetch the updater
// program for this system, check it against the digests the installation trusts, and hand over.
//
// Downloads and the other system commands run as argument vectors through the platform, each
// address and file name one argument. Deletions and the copy of the batch downloader are plain
// file operations; like a system command, a failed one is not the engine's concern.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "audio/music.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "core/log.h"
#include "core/shutdown.h"
#include "display/banner.h"
#include "display/display.h"
#include "game/loop.h"
#include "menus/savedata.h"
#include "platform/files/infile.h"
#include "platform/files/paths.h"
#include "platform/files/textfile.h"
#include "platform/gfx/image.h"
#include "platform/sys/sha256.h"
#include "updater/updater.h"

namespace gorv {

namespace {

namespace fs = std::filesystem;
using loc::step;

// The trusted list is a few lines; anything much longer is not one.
constexpr std::uintmax_t kTrustedListLimit = 1 << 20;

bool repairMode(const Engine& e) { return e.sw.FIXGORV == 1; }
std::string modeTitle(const Engine& e) { return repairMode(e) ? "ENGINE REPAIR:" : "UPDATE CHECK:"; }
const std::string& title(const Engine& e) { return e.meta.TITLE; }

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void clearScreen(Engine& e) { e.p.text.clear(); }

void showBanner(Engine& e, const std::string& text) {
  KeepLocation keep(e);
  e.display.banner.TEXTSPEECH = text;
  SHOWTEXTBANNER(e);
}

// The end of every outcome that returns: the menu's backdrop when a menu is up, else one frame
// of the world. During the start-up ("-UPDATE", "-FIX") there is no world yet: its frame would
// draw images that are not loaded, and its play keys could open screens before the game has
// started, so the cleared screen stays.
void restoreScreen(Engine& e) {
  KeepLocation keep(e);
  if (e.display.MAINMENU == 1) {
    e.p.images.drawScaled(e.p.screen(), platformInt(e.menu.backdropImage), 0, 0, platformInt(e.meta.RESX),
                          platformInt(e.meta.RESY));
  } else if (e.boot.SETUPBOOT != 1) {
    ENGINESTEP(e);
  }
}

void drawLoadIcon(Engine& e) {
  e.p.images.drawScaled(e.p.screen(), platformInt(e.display.LOADICON), 1, 1, platformInt(e.meta.LOADICONRESX + 1),
                        platformInt(e.meta.LOADICONRESY + 1));
}

// Deletes the descriptor and, on Windows, the copy of the batch downloader.
void removeDownloads(Engine& e) {
  files::removeQuietly(kUpdateDescriptorFile);
  if (e.boot.ROS == "win") files::removeQuietly(kBatchDownloaderFile);
}

// Downloads `address` into the working folder as `name`, with the system's tool, waiting for
// it. A tool that fails (no network, a wrong address) leaves no file, and that is the result.
void download(Engine& e, const std::string& address, const std::string& name) {
  const std::string& os = e.boot.ROS;
  if (os != "mac" && os != "lnx" && os != "win") return;
  if (os != "win" && !endsWith(address, "/" + name)) {
    // curl and wget save under the last part of the address: an address naming another file
    // would put that file into the program's folder (on macOS over one of the same name).
    logEvent(e, modeTitle(e), "Address does not end in " + name + "!", 0);
    return;
  }
  // An earlier copy would be read in place of the new one, and wget would save beside it.
  files::removeQuietly(name);
  if (os == "mac") {
    // -O keeps the remote file name; -f saves nothing for a server error; -L follows
    // redirections as wget does; --url so that an address is never taken for an option.
    e.p.runHidden({"curl", "-s", "-f", "-L", "-O", "--url", address});
  } else if (os == "lnx") {
    e.p.runHidden({"wget", "-q", "--", address});
  } else {
    e.p.runHidden({std::string("./") + kBatchDownloaderFile, address, name});
  }
}

bool readTrustedList(std::string& out) {
  out.clear();
  return files::readWhole(files::fixPath(kTrustedDigestsFile), kTrustedListLimit, out) == error::None;
}

// The updater check: the downloaded program must have the SHA-256 digest that the installation's
// own list gives for its name. The list ships with the game and is never downloaded, so a
// program swapped on the way or on the server is refused.
bool updaterTrusted(Engine& e, const std::string& name) {
  KeepLocation keep(e);
  at(e, step(loc::UPDATERDIGEST, 1));
  std::string list;
  std::string want;
  if (readTrustedList(list)) want = trustedDigest(list, name);
  if (want.empty()) {
    logEvent(e, modeTitle(e), "No trusted checksum for " + name + "!", 0);
    return false;
  }
  at(e, step(loc::UPDATERDIGEST, 2));
  std::string got;
  if (!sys::sha256File(files::fixPath(name), got) || got != want) {
    logEvent(e, modeTitle(e), "Checksum of " + name + " does not match!", 0);
    return false;
  }
  return true;
}

// Steps 8.6.1 to 8.6.4: shut down, start the updater without waiting, end.
[[noreturn]] void handOver(Engine& e) {
  const UpdaterState& u = e.updater;
  const std::string& os = e.boot.ROS;
  const std::string program = "./" + u.updaterProgram;  // a path, so that no program of that name elsewhere runs

  at(e, step(loc::UPDATEHANDOVER, 1));
  e.quit.RUNUPDATE = 1;
  SHUTDOWN(e);

  at(e, step(loc::UPDATEHANDOVER, 2));
  logEvent(e, modeTitle(e),
           repairMode(e) ? "Launching engine updater!" : "Launching " + u.descriptor.NEWVERSIONNO + " updater!", 0);

  at(e, step(loc::UPDATEHANDOVER, 3));
  if (os == "mac") e.p.runHidden({"chmod", "755", program});
  if (os == "lnx") e.p.runHidden({"chmod", "+x", program});
  if (os == "mac" || os == "lnx" || os == "win") e.p.startProgram({program});

  at(e, step(loc::UPDATEHANDOVER, 4));
  e.p.endNow(0);
}

std::string systemSuffix(const std::string& os) {
  if (os == "mac") return "_macos";
  if (os == "lnx") return "_linux";
  if (os == "win") return "_win.exe";
  return "";
}

const std::string& updaterAddress(const Engine& e) {
  const UpdateDescriptor& d = e.updater.descriptor;
  const std::string& os = e.boot.ROS;
  return os == "mac" ? d.UPDATERLINKMAC : os == "win" ? d.UPDATERLINKWIN : d.UPDATERLINKLNX;
}

}  // namespace

bool plainFileName(std::string_view name) {
  if (name.empty() || !files::staysInFolder(name)) return false;
  // Beyond staying in the folder, the name is handed to the download tools and run: no drive
  // or stream part anywhere, nothing a terminal or a tool would take for a control.
  for (char c : name)
    if (c == ':' || static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

std::string trustedDigest(std::string_view list, std::string_view name) {
  std::string found;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find('\n', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view line = list.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // 64 hex digits, a blank, a blank (text) or "*" (binary), the name.
    if (line.size() < 67 || line[64] != ' ' || (line[65] != ' ' && line[65] != '*')) continue;
    std::string digest;
    bool hexDigits = true;
    for (size_t i = 0; i < 64; ++i) {
      const char c = line[i];
      if (c >= '0' && c <= '9') digest += c;
      else if (c >= 'a' && c <= 'f') digest += c;
      else if (c >= 'A' && c <= 'F') digest += char(c - 'A' + 'a');
      else hexDigits = false;
    }
    if (!hexDigits || line.substr(66) != name) continue;
    if (!found.empty() && found != digest) return "";  // two digests for one program: neither is trusted
    found = digest;
  }
  return found;
}

void readUpdateDescriptor(Engine& e) {
  UpdateDescriptor& d = e.updater.descriptor;
  files::Reader r(e.p.fail);
  if (!r.open(kUpdateDescriptorFile)) return;
  std::string* const before[] = {&d.NEWVERSIONNO, &d.UPDATERLINKMAC, &d.UPDATERLINKLNX, &d.UPDATERLINKWIN,
                                 &d.DOWNLOADLINK, &d.WINDOWNLOAD,    &d.MACDOWNLOAD,    &d.LNXDOWNLOAD,
                                 &d.UNZIPLINK};
  std::string* const after[] = {&d.UPDATEFOLDER,   &d.UPDATEWINEXE,       &d.UPDATELINUXEXE,
                                &d.UPDATEMACOSEXE, &d.UPDATEREADME,       &d.UPDATECHANGELOG,
                                &d.UPDATEMANUAL,   &d.UPDATESOURCE,       &d.UPDATEUPDATERSOURCE,
                                &d.UPDATEUPDATERZIP2, &d.UPDATEUPDATERZIP};
  // The read stops at the file's end; the field it failed on and all after it keep their values.
  std::string item;
  for (std::string* field : before) {
    if (!r.read(item)) return;
    *field = item;
  }
  float number = 0;
  if (r.read(number)) {
    d.UPDATETYPE = number;
  } else if (r.eof()) {
    return;
  } else {
    d.UPDATETYPE = number;  // an overflow reads as 0 (error 6) and the reading goes on
  }
  for (std::string* field : after) {
    if (!r.read(item)) return;
    *field = item;
  }
}

bool UPDATECHECK(Engine& e) {
  KeepLocation keep(e);
  UpdaterState& u = e.updater;
  UpdateDescriptor& d = u.descriptor;
  const Metadata& m = e.meta;
  const std::string& os = e.boot.ROS;
  const bool repair = repairMode(e);

  // 1. A developer build neither updates nor repairs.
  at(e, step(loc::UPDATECHECK, 1));
  const size_t dev = m.VERSIONNO.find("DEV");
  if (dev != std::string::npos) {
    if (dev + 1 > 32767) RAISE(e, error::Overflow);  // the position does not fit; the build is refused all the same
    else u.FINDDEV = int16_t(dev + 1);
    at(e, step(loc::UPDATECHECK, 11));
    clearScreen(e);
    showBanner(e, title(e) + (repair ? " cannot repair as this is a developer build!"
                                     : " cannot update as this is a developer build!"));
    clearScreen(e);
    restoreScreen(e);
    at(e, step(loc::UPDATECHECK, 12));
    u.FINDDEV = 0;
    logEvent(e, modeTitle(e), "Blocked due to developer build!", 0);
    return false;
  }
  u.FINDDEV = 0;

  at(e, step(loc::UPDATECHECK, 2));
  clearScreen(e);
  showBanner(e, title(e) + (repair ? " will now attempt to repair!" : " will now check for updates!"));
  clearScreen(e);
  logEvent(e, modeTitle(e), "Initialised!", 0);

  at(e, step(loc::UPDATECHECK, 3));
  drawLoadIcon(e);

  // 4. The descriptor.
  if (os == "win") {
    at(e, step(loc::UPDATECHECK, 41));
    std::error_code ec;
    fs::copy_file(files::fixPath(kBatchDownloaderSource), kBatchDownloaderFile, fs::copy_options::overwrite_existing,
                  ec);
  }
  at(e, step(loc::UPDATECHECK, 42));
  download(e, m.UPDATELINK, kUpdateDescriptorFile);
  clearScreen(e);

  at(e, step(loc::UPDATECHECK, 5));
  if (std::string why; !files::fileToRead(kUpdateDescriptorFile, &why)) {
    if (!why.empty()) e.p.fail.tellFile(files::fixPath(kUpdateDescriptorFile), why);
    showBanner(e, "Cannot connect to server!");
    logEvent(e, "UPDATE CHECK:", "Cannot connect to update server!", 0);
    if (os == "win") files::removeQuietly(kBatchDownloaderFile);
    clearScreen(e);
    restoreScreen(e);
    return false;
  }

  at(e, step(loc::UPDATECHECK, 6));
  readUpdateDescriptor(e);
  if (repair) d.NEWVERSIONNO = "FIX GORV";

  at(e, step(loc::UPDATECHECK, 7));
  if (d.NEWVERSIONNO == m.VERSIONNO) {
    showBanner(e, title(e) + " is up to date!");
    logEvent(e, "UPDATE CHECK:", m.VERSIONNO + " is the current version!", 0);
    removeDownloads(e);
    clearScreen(e);
    restoreScreen(e);
    return true;
  }

  // 8. The versions differ (always in repair mode).
  at(e, step(loc::UPDATECHECK, 81));
  showBanner(e, repair ? title(e) + " has found a potential fix!" : "A new version of " + title(e) + " is available!");
  clearScreen(e);
  logEvent(e, modeTitle(e), repair ? "solution found!" : "Update to " + d.NEWVERSIONNO + " available!", 0);

  at(e, step(loc::UPDATECHECK, 82));
  SAVEGAME(e);

  // The sound goes off for the hand-over. Should the updater not come, the player's sound mode
  // and the track that played come back: left off, the next save would keep every sound off.
  at(e, step(loc::UPDATECHECK, 83));
  const float soundMode = e.settings.SOUNDMODE;
  std::string resumeTrack;
  if (soundMode == 2 || soundMode == 3) {
    if (e.audio.MUSICPAUSE == 0) resumeTrack = e.audio.CURRENTMUSIC;
    STOPMUSIC(e);
  }
  e.settings.SOUNDMODE = 1;

  at(e, step(loc::UPDATECHECK, 84));
  logEvent(e, modeTitle(e), repair ? "Downloading repair file!" : "Downloading " + d.NEWVERSIONNO + " updater!", 0);
  drawLoadIcon(e);

  // 5. The updater program: a plain name in the working folder, or nothing is fetched at all.
  at(e, step(loc::UPDATECHECK, 85));
  u.updaterProgram = d.UPDATEUPDATERZIP + systemSuffix(os);
  const bool plain = plainFileName(u.updaterProgram);
  if (plain) {
    download(e, updaterAddress(e), u.updaterProgram);
  } else {
    logEvent(e, modeTitle(e), "Updater name is not a plain file name!", 0);
  }
  clearScreen(e);

  at(e, step(loc::UPDATECHECK, 86));
  const bool arrived = plain && files::fileExists(u.updaterProgram);
  if (arrived && updaterTrusted(e, u.updaterProgram)) handOver(e);

  // 7. Not downloaded, or refused (and then deleted).
  at(e, step(loc::UPDATECHECK, 87));
  if (arrived) files::removeQuietly(u.updaterProgram);
  showBanner(e, repair ? "Failed to repair " + title(e) : "Failed to download updater!");
  if (repair) logEvent(e, "ENGINE REPAIR FAILED!", "", 0);
  else logEvent(e, "UPDATE CHECK:", "Failed to download updater!", 0);
  clearScreen(e);
  removeDownloads(e);
  clearScreen(e);
  e.settings.SOUNDMODE = soundMode;
  if (!resumeTrack.empty()) {
    e.audio.PLAYMUSIC = resumeTrack;
    STARTMUSIC(e);
  }
  restoreScreen(e);
  return false;
}

}  // namespace gorv
