// The updater and repair tool: the update check (UPDATECHECK), which fetches the update
// descriptor, compares versions and hands over to a downloaded updater program, and the
// start-up's clean-up of what an update leaves behind (CLEANUPDATERFILES).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace gorv {

struct Engine;

// The update descriptor "checkupdate.ddf", 21 items in this order. Only the version, the three
// updater addresses and the updater's base name serve the engine; the rest serve the updater.
struct UpdateDescriptor {
  std::string NEWVERSIONNO;        // the version offered ("FIX GORV" in repair mode)
  std::string UPDATERLINKMAC;      // the updater's address for each system
  std::string UPDATERLINKLNX;
  std::string UPDATERLINKWIN;
  std::string DOWNLOADLINK;
  std::string WINDOWNLOAD;
  std::string MACDOWNLOAD;
  std::string LNXDOWNLOAD;
  std::string UNZIPLINK;
  float UPDATETYPE = 0;
  std::string UPDATEFOLDER;
  std::string UPDATEWINEXE;
  std::string UPDATELINUXEXE;
  std::string UPDATEMACOSEXE;
  std::string UPDATEREADME;
  std::string UPDATECHANGELOG;
  std::string UPDATEMANUAL;
  std::string UPDATESOURCE;
  std::string UPDATEUPDATERSOURCE;
  std::string UPDATEUPDATERZIP2;
  std::string UPDATEUPDATERZIP;    // the updater program's base name
};

// The updater's state. Repair mode (FIXGORV) is a switch (Switches), RUNUPDATE a way out of the
// engine (QuitState).
struct UpdaterState {
  int16_t FINDDEV = 0;             // where "DEV" stands in VERSIONNO; 0 again after a refusal
  UpdateDescriptor descriptor;     // kept from the last descriptor read
  std::string updaterProgram;      // TEMP29: the updater program's file name in the working folder
  bool cleaned = false;            // the clean-up deleted something; false when it returns
};

// The file names the update check works with, all in the working folder but the trusted list.
inline constexpr const char* kUpdateDescriptorFile = "checkupdate.ddf";
inline constexpr const char* kBatchDownloaderFile = "windownloader.bat";
inline constexpr const char* kBatchDownloaderSource = "data\\utility\\windownloader.bat";
// The digests of the updater programs this installation trusts, shipped with the game (never
// downloaded): lines of 64 hex digits, a blank, a blank or "*", and the file name, as
// `sha256sum` writes them.
inline constexpr const char* kTrustedDigestsFile = "data\\updater.sha256";

// Fetches the descriptor, compares the versions and, when they differ (always in repair mode,
// FIXGORV 1), saves, downloads the updater program for this system, checks it against the
// trusted digests, shuts the engine down and starts the updater, ending the process. Every
// other outcome tells the player with a banner and returns. A developer build (VERSIONNO
// holding "DEV") refuses at once. True only when it found the installation up to date: every
// other outcome that returns did not check (refused, no descriptor) or did not update.
bool UPDATECHECK(Engine& e);

// Deletes the leftovers of an update from the working folder and logs once when it did.
void CLEANUPDATERFILES(Engine& e);

// Reads the 21 items of "checkupdate.ddf" into the descriptor; a short file stops at its end
// with one recoverable error, the fields after it keeping their values.
void readUpdateDescriptor(Engine& e);

// A name that stays in the working folder (files::staysInFolder, one entry) and that the
// download tools save under unchanged: not empty, no ":" and no control characters.
bool plainFileName(std::string_view name);

// The digest that the trusted list gives for `name` (64 lower-case hex digits), or "" when no
// well-formed line names it or two name it with different digests.
std::string trustedDigest(std::string_view list, std::string_view name);

}  // namespace gorv
