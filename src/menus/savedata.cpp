// The save data: loading, saving, the default save and the erase with its dated backup.
//
// Every copy, deletion and rename is a direct file operation. A file the engine writes in the
// save folder is written whole under a temporary name beside it, flushed to the disk and then
// renamed over its target, and the folder is flushed after the rename, so a write that fails
// part-way (a full disk, a kill, a power cut) leaves the earlier file intact. A temporary file
// that a kill left behind is removed at the next load or save.
#include "menus/savedata.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "core/log.h"
#include "core/shutdown.h"
#include "display/banner.h"
#include "platform/files/durable.h"
#include "platform/files/textfile.h"
#include "world/common.h"

namespace gorv {

namespace {

namespace fs = std::filesystem;
using loc::step;
using world::readItem;

constexpr const char* kSaveName = "savedata.ddf";
constexpr const char* kDefaultName = "defaultsave.ddf";

// The ten numbers of the first line, in file order.
std::array<float*, 10> firstLineValues(Engine& e) {
  return {&e.save.MAPNO,        &e.save.CURRENCY,  &e.display.SCREENMODE, &e.save.POSX,
          &e.save.POSY,         &e.save.DIRECTION, &e.settings.SOUNDMODE, &e.audio.MUSICVOL,
          &e.audio.SFXVOL,      &e.save.POCKETCARRY};
}

// Number text without its leading blank: .5, -.5, 1.234568E+07, 2.
template <class T>
std::string plain(T v) {
  return files::ltrim(files::numberText(v));
}

// The platform's code for a file operation that failed.
int codeOf(const std::error_code& ec) {
  if (ec.category() == std::generic_category() || ec.category() == std::system_category())
    return files::errnoToCode(ec.value(), false);
  return 75;
}

bool somethingAt(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// The temporary name beside a file the engine writes in the save folder.
std::string tempName(const std::string& target) { return target + ".tmp"; }

// A file written under a temporary name. Once made, it is removed again unless it was renamed
// into place, also when a fatal failure unwinds through its writer.
class TempFile {
 public:
  explicit TempFile(const std::string& target) : target_(target), path_(tempName(target)) {}
  ~TempFile() {
    if (!made_) return;
    std::error_code ec;
    fs::remove(path_, ec);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& path() const { return path_; }
  void made() { made_ = true; }

  // Flushes it to the disk and renames it over the target; the failure's code is raised when
  // that fails. A folder that could not be flushed after the rename is a failure too: the new
  // file is in place but might not survive a power cut.
  bool place(Engine& e) {
    const int code = files::replaceDurably(path_, target_);
    made_ = made_ && somethingAt(path_);  // renamed: nothing of ours is left at the name
    if (code) RAISE(e, code);
    return code == 0;
  }

 private:
  std::string target_;
  std::string path_;
  bool made_ = false;
};

// Copies `from` over `to` by way of a temporary copy beside `to`. False, with the code raised,
// when either step fails; `to` is then as it was.
bool copyOver(Engine& e, const std::string& from, const std::string& to) {
  TempFile temp(to);
  const bool existed = somethingAt(temp.path());
  std::error_code ec;
  fs::copy_file(from, temp.path(), fs::copy_options::overwrite_existing, ec);
  if (ec) {
    if (!existed && somethingAt(temp.path())) temp.made();  // a partial copy is removed
    RAISE(e, codeOf(ec));
    return false;
  }
  temp.made();
  return temp.place(e);
}

// Copies `from` to the free name `to` and flushes the copy and its folder to the disk, since
// the caller deletes `from` next; a partial copy is removed when the copy fails.
bool copyTo(Engine& e, const std::string& from, const std::string& to) {
  const bool existed = somethingAt(to);
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::none, ec);
  int code = ec ? codeOf(ec) : files::flushFile(to);
  if (!code) code = files::flushFolderOf(to);
  if (!code) return true;
  if (!existed && somethingAt(to)) {
    std::error_code ignored;
    fs::remove(to, ignored);
  }
  RAISE(e, code);
  return false;
}

// The temporary files a kill between their creation and their rename left in the save folder.
void removeLeftovers(Engine& e) {
  for (const char* name : {kSaveName, kDefaultName})
    files::removeLeftover(tempName(files::fixPath(e.meta.SLOC + name)));
}

// Entries 1, 2, ... of a table until the entry just done is at least the capacity. Entry 1 is
// always visited: a table without it (a capacity below 1) fails with error 9 there, once, and
// the group is then neither read nor written, so reader and writer stay in step.
template <class F>
void eachEntry(Engine& e, I16Table& table, float capacity, F&& f) {
  for (int entry = 1;; ++entry) {
    int16_t* v = table.at(e, entry);
    if (!v || !f(*v)) return;
    if (float(entry) >= capacity) return;
  }
}

// Writes the whole layout to `path` (under a temporary name, then renamed over it). False when
// the file could not be written; the failure has been raised and `path` is as it was.
bool writeSave(Engine& e, loc::Routine r, const std::string& path) {
  removeLeftovers(e);
  TempFile temp(files::fixPath(path));
  files::Writer w(e.p.fail);

  at(e, step(r, 2));
  if (!w.create(temp.path())) return false;
  temp.made();

  bool ok = true;
  const auto line = [&](const std::string& text) {
    if (ok) ok = w.write(files::Line().text(text));
    return ok;
  };

  // A value beyond the 32-bit range would be written as "inf" or "nan" and read back as 0:
  // such a save is refused with the overflow error and the one before it stands.
  at(e, step(r, 3));
  std::string first;
  for (const float* v : firstLineValues(e)) {
    if (!std::isfinite(*v)) {
      RAISE(e, 6);
      return false;
    }
    if (!first.empty()) first += ',';
    first += plain(*v);
  }
  line(first);

  at(e, step(r, 4));
  eachEntry(e, e.world.POCKETITEM, e.meta.TOTALPOCKETS, [&](int16_t& v) { return line(plain(int32_t(v))); });

  at(e, step(r, 5));
  eachEntry(e, e.world.CHECKPOINT, e.meta.TOTALCHECKPOINTS, [&](int16_t& v) { return line(plain(int32_t(v))); });

  // A model name that leads out of the characters folder was never loaded (its files count as
  // missing) and must not come back at every start: its line holds no name.
  at(e, step(r, 61));
  const std::string& model = e.save.MPLAYERMODEL;
  line("\"" + (files::staysInFolder(model) ? model : std::string()) + "\"");

  at(e, step(r, 62));
  if (!w.close() || !ok) return false;

  at(e, step(r, 63));
  return temp.place(e);
}

// The missing save: tell the user, put the default save in its place and end; the user
// relaunches to play from it.
[[noreturn]] void repairMissingSave(Engine& e) {
  const std::string& folder = e.meta.SLOC;

  at(e, step(loc::LOADSAVEDATA, 21));
  logEvent(e, "SAVE FILE MISSING OR CORRUPT", "resetting to default", 0);

  at(e, step(loc::LOADSAVEDATA, 22));
  e.p.text.print("SAVE FILE MISSING OR CORRUPT");
  e.p.text.print("resetting to default");
  e.p.text.print("");
  e.p.text.print(e.meta.TITLE + " WILL NOW CLOSE! PLEASE RELAUNCH!");

  at(e, step(loc::LOADSAVEDATA, 23));
  if (!files::fileExists(folder + kDefaultName)) RAISE(e, 422, folder + kDefaultName);  // fatal: ends here

  at(e, step(loc::LOADSAVEDATA, 24));
  copyOver(e, files::fixPath(folder + kDefaultName), files::fixPath(folder + kSaveName));

  at(e, step(loc::LOADSAVEDATA, 25));
  e.p.endAfterKey(0);
}

}  // namespace

void LOADSAVEDATA(Engine& e) {
  KeepLocation keep(e);
  const std::string path = e.meta.SLOC + kSaveName;

  at(e, step(loc::LOADSAVEDATA, 1));
  removeLeftovers(e);
  if (!files::fileExists(path)) repairMissingSave(e);

  files::Reader r(e.p.fail);
  at(e, step(loc::LOADSAVEDATA, 11));
  r.open(path);

  // One read request: it stops at the first item that fails.
  at(e, step(loc::LOADSAVEDATA, 12));
  for (float* v : firstLineValues(e))
    if (!readItem(e, r, *v)) break;

  at(e, step(loc::LOADSAVEDATA, 13));
  eachEntry(e, e.world.POCKETITEM, e.meta.TOTALPOCKETS, [&](int16_t& v) {
    readItem(e, r, v);
    return true;
  });

  at(e, step(loc::LOADSAVEDATA, 14));
  eachEntry(e, e.world.CHECKPOINT, e.meta.TOTALCHECKPOINTS, [&](int16_t& v) {
    readItem(e, r, v);
    return true;
  });

  at(e, step(loc::LOADSAVEDATA, 15));
  readItem(e, r, e.save.MPLAYERMODEL);
  r.close();

  at(e, step(loc::LOADSAVEDATA, 16));
  logEvent(e, "SAVEDATA LOADED:", path, 0);
  logEvent(e, "SAVEDATA STATUS:", e.meta.EXITSAVE == 1 ? "save on exit enabled" : "save on exit disabled",
           e.meta.EXITSAVE);
}

bool SAVEGAME(Engine& e) {
  KeepLocation keep(e);
  at(e, step(loc::SAVEGAME, 1));
  if (e.sw.NOSAVE == 1) return true;

  const std::string path = e.meta.SLOC + kSaveName;
  if (!writeSave(e, loc::SAVEGAME, path)) return false;  // nothing was saved: the old save stands

  at(e, step(loc::SAVEGAME, 64));
  logEvent(e, "SAVEDATA SAVED:", path, 0);
  return true;
}

bool WRITEDEFAULTSAVE(Engine& e) {
  KeepLocation keep(e);
  const std::string path = e.meta.SLOC + kDefaultName;
  if (!writeSave(e, loc::WRITEDEFAULTSAVE, path)) return false;

  at(e, step(loc::WRITEDEFAULTSAVE, 64));
  logEvent(e, "DEFAULT SAVE OVERWRITTEN:", path, 0);
  return true;
}

std::string backupName(Engine& e, const std::string& date) {
  SaveState& s = e.save;
  const std::string stem = e.meta.SLOC + "savedata" + date;
  s.backupNumber = 0;
  s.backupFound = !files::fileExists(stem + ".old");
  if (s.backupFound) return stem + ".old";
  // The first gap wins, so the numbers need not be contiguous. A name is only ever taken by a
  // backup file, of which there are finitely many.
  while (!s.backupFound) {
    ++s.backupNumber;
    s.backupFound = !files::fileExists(stem + "-" + plain(s.backupNumber) + ".old");
  }
  return stem + "-" + plain(s.backupNumber) + ".old";
}

void ERASESAVEDATA(Engine& e) {
  KeepLocation keep(e);
  const std::string& folder = e.meta.SLOC;
  const std::string save = files::fixPath(folder + kSaveName);
  const std::string fallback = files::fixPath(folder + kDefaultName);

  at(e, step(loc::ERASESAVEDATA, 1));
  if (!files::fileExists(folder + kDefaultName)) RAISE(e, 422, folder + kDefaultName);  // fatal: nothing is touched

  at(e, step(loc::ERASESAVEDATA, 2));
  const std::string backup = files::fixPath(backupName(e, e.p.dateText()));

  // Without a save there is nothing to back up or delete: the default save becomes the save.
  // A save whose backup copy failed is kept as it is, neither deleted nor replaced. A save
  // that could neither be deleted nor replaced still holds the old state. Neither is logged as
  // erased. On a system the engine does not know, its file commands are unknown too: none of
  // the three steps is done.
  const std::string& ros = e.boot.ROS;
  bool kept = false;  // the old save still stands
  if (ros == "win" || ros == "lnx" || ros == "mac") {
    bool gone = true;  // the old save is deleted, or there was none
    if (files::fileExists(save)) {
      at(e, step(loc::ERASESAVEDATA, 31));
      kept = !copyTo(e, save, backup);
      if (!kept) {
        at(e, step(loc::ERASESAVEDATA, 32));
        std::error_code ec;
        fs::remove(save, ec);
        gone = !ec;
        if (ec) RAISE(e, codeOf(ec));
      }
    }
    if (!kept) {
      at(e, step(loc::ERASESAVEDATA, 33));
      const bool replaced = copyOver(e, fallback, save);
      kept = !replaced && !gone;
    }
  }

  if (!kept) {
    at(e, step(loc::ERASESAVEDATA, 4));
    logEvent(e, "SAVEDATA ERASED:", folder + kSaveName, 0);
  }

  // The banner waits for the space key before the program closes. A save that was kept is not
  // announced as erased: the error line says what happened.
  if (!kept) {
    at(e, step(loc::ERASESAVEDATA, 5));
    e.display.banner.TEXTSPEECH = "Savedata erased! " + e.meta.TITLE + " will now close!";
    SHOWTEXTBANNER(e);
  }

  // No exit save: the state still in memory must not overwrite the reset save.
  at(e, step(loc::ERASESAVEDATA, 6));
  e.quit.TEMP82 = 1;
  SHUTDOWN(e);
  e.p.endNow(0);  // the shutdown returns only to the updater, which never erases
}

}  // namespace gorv
