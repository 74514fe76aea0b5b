// The save data: loading, saving, the default save and the erase with its dated backup.
//
// Every copy, deletion and rename is a direct file operation. A file the engine writes in the
// save folder is written whole under a temporary name beside it, flushed to the disk and then
// renamed over its target, and the folder is flushed after the rename, so a write that fails
// part-way (a full disk, a kill, a power cut) leaves the earlier file intact. A temporary file
// that a kill left behind is removed at the next load or save.
//
// Every file the save code makes is created anew and exclusively, never through a link: a game
// folder could ship a link at a temporary name, through which a save would overwrite any file
// the player may write, and the rename would then turn the save itself into a link.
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
#include "platform/fail.h"
#include "platform/files/durable.h"
#include "platform/files/infile.h"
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
  return {&e.world.MAPNO,        &e.pockets.CURRENCY,  &e.display.SCREENMODE, &e.world.POSX,
          &e.world.POSY,         &e.world.DIRECTION, &e.settings.SOUNDMODE, &e.audio.MUSICVOL,
          &e.audio.SFXVOL,      &e.pockets.POCKETCARRY};
}

// Number text without its leading blank: .5, -.5, 1.234568E+07, 2.
template <class T>
std::string plain(T v) {
  return files::ltrim(files::numberText(v));
}

// The platform's code for a file operation that failed.
error::Code codeOf(const std::error_code& ec) {
  if (ec.category() == std::generic_category() || ec.category() == std::system_category())
    return files::errnoToCode(ec.value(), false);
  return error::PathFileAccess;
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

  // Flushes it to the disk and renames it over the target: 0, or the failure's code. A folder
  // that could not be flushed after the rename is a failure too: the new file is in place but
  // might not survive a power cut.
  error::Code place() {
    const error::Code code = files::replaceDurably(path_, target_);
    made_ = made_ && somethingAt(path_);  // renamed: nothing of ours is left at the name
    return code;
  }
  bool place(Engine& e) {
    const error::Code code = place();
    if (code) RAISE(e, code, target_);
    return code == 0;
  }

 private:
  std::string target_;
  std::string path_;
  bool made_ = false;
};

// A free name in the save folder for a file put aside there, beside the erase's backups, under
// a name nothing else takes or overwrites: `stem` + "MM-DD-YYYY-HHMMSS.damaged", with "-" and
// the smallest free number from 1 before ".damaged" when that is taken.
std::string asideName(Engine& e, const std::string& stem) {
  std::string time = e.p.timeText();
  std::erase(time, ':');
  const std::string base = files::fixPath(e.meta.SLOC + stem + e.p.dateText() + "-" + time);
  std::string name = base + ".damaged";
  for (int n = 1; somethingAt(name); ++n) name = base + "-" + std::to_string(n) + ".damaged";
  return name;
}

// Moves what stands at `path` (the entry itself: a link, never what it points to) aside under a
// free name, and tells standard error: "`why`, moved aside to NAME".
void moveAside(Engine& e, const std::string& path, const std::string& stem, const std::string& why) {
  const std::string aside = asideName(e, stem);
  if (std::rename(path.c_str(), aside.c_str()) != 0) {
    e.p.fail.tellFile(path, why + ", could not be moved aside");
    return;
  }
  files::flushFolderOf(aside);
  e.p.fail.tellFile(path, why + ", moved aside to " + shownPath(aside));
}

// Clears the temporary name beside a file the engine writes, for a file to be created there
// exclusively: a file a kill left, or a link, a FIFO or a socket a game shipped, is removed (a
// link, never what it points to). A folder there would fail every save: it is moved aside.
void clearTempName(Engine& e, const std::string& temp, const std::string& stem) {
  if (!files::clearName(temp)) moveAside(e, temp, stem, "a folder");
}

// The temporary names of the save and the default save.
void removeLeftovers(Engine& e) {
  clearTempName(e, tempName(files::fixPath(e.meta.SLOC + kSaveName)), "savedata");
  clearTempName(e, tempName(files::fixPath(e.meta.SLOC + kDefaultName)), "defaultsave");
}

// The code of a copy that failed, raised: a source that is not a text file the engine reads is
// taken as missing, as the reader takes it.
void raiseCopyFailure(Engine& e, error::Code code, const std::string& from, const std::string& to, files::Refusal refused) {
  if (refused != files::Refusal::None) files::raiseRefused(e.p.fail, from, refused, files::kMaxTextBytes);
  else RAISE(e, code, code == error::FileNotFound ? from : to);
}

// Copies `from` over `to` by way of a temporary copy beside `to`. False, with the code raised,
// when either step fails; `to` is then as it was.
bool copyOver(Engine& e, const std::string& from, const std::string& to, const std::string& stem) {
  TempFile temp(to);
  clearTempName(e, temp.path(), stem);
  files::Refusal refused = files::Refusal::None;
  if (const error::Code code = files::copyToNew(from, temp.path(), &refused)) {
    raiseCopyFailure(e, code, from, temp.path(), refused);
    return false;
  }
  temp.made();
  return temp.place(e);
}

// Copies `from` to the free name `to` and flushes the copy and its folder to the disk, since
// the caller deletes `from` next; a partial copy is removed when the copy fails.
bool copyTo(Engine& e, const std::string& from, const std::string& to) {
  files::Refusal refused = files::Refusal::None;
  error::Code code = files::copyToNew(from, to, &refused);
  if (code) {
    raiseCopyFailure(e, code, from, to, refused);
    return false;
  }
  code = files::flushFile(to);
  if (!code) code = files::flushFolderOf(to);
  if (!code) return true;
  std::error_code ignored;
  fs::remove(to, ignored);
  RAISE(e, code, to);
  return false;
}

// Keeps the bytes of a damaged save under a free name before anything can write over the save:
// written whole under a temporary name, flushed with its folder, and renamed into place. The
// log is the load's as ever; standard error names the save and its copy.
void keepDamaged(Engine& e, const std::string& save, const std::string& bytes) {
  if (e.save.damagedKept == bytes) return;  // this run has kept these very bytes already
  const std::string copy = asideName(e, "savedata");
  TempFile temp(copy);
  files::clearName(temp.path());
  error::Code code = files::writeNew(temp.path(), bytes);
  if (!code) {
    temp.made();
    code = temp.place();
  }
  if (code) {
    e.p.fail.tellFile(save, "damaged, and no copy of it could be made (error " + std::to_string(code) + ")");
    return;
  }
  e.save.damagedKept = bytes;
  e.p.fail.tellFile(save, "damaged, copied to " + shownPath(copy));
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
  if (!w.createNew(temp.path())) return false;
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
      RAISE(e, error::Overflow);
      return false;
    }
    if (!first.empty()) first += ',';
    first += plain(*v);
  }
  line(first);

  at(e, step(r, 4));
  eachEntry(e, e.tables.POCKETITEM, e.meta.TOTALPOCKETS, [&](int16_t& v) { return line(plain(int32_t(v))); });

  at(e, step(r, 5));
  eachEntry(e, e.tables.CHECKPOINT, e.meta.TOTALCHECKPOINTS, [&](int16_t& v) { return line(plain(int32_t(v))); });

  // A model name that leads out of the characters folder was never loaded (its files count as
  // missing) and must not come back at every start: its line holds no name.
  at(e, step(r, 61));
  const std::string& model = e.world.MPLAYERMODEL;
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
  if (!files::fileExists(folder + kDefaultName)) RAISE(e, error::MissingDefaultSave, folder + kDefaultName);  // fatal: ends here

  at(e, step(loc::LOADSAVEDATA, 24));
  copyOver(e, files::fixPath(folder + kDefaultName), files::fixPath(folder + kSaveName), "savedata");

  at(e, step(loc::LOADSAVEDATA, 25));
  e.p.endAfterKey(0);
}

// The save's items, read as the load always reads them, with a note of every fault of the file
// itself: an item past its end, an item that is not the number it must be (which the item rules
// read as 0, or as the number before its letters, without a failure), or a line of the wrong
// shape. A failure that the load's own steps raise on a whole file (error 9 for a capacity below
// 1) is none.
class SaveItems {
 public:
  SaveItems(Engine& e, files::Reader& r) : e_(e), r_(r) {}

  // A number item; `endsLine`: the last of its line. False when it was not read.
  template <class T>
  bool number(T& target, bool endsLine) {
    const bool read = readItem(e_, r_, target);
    const files::Reader::Item& item = r_.lastItem();
    if (!read || !item.number || item.endsLine != endsLine) damaged = true;
    return read;
  }
  // A pocket state or a checkpoint: a whole number on a line of its own.
  void state(int16_t& target) {
    if (number(target, true) && r_.lastItem().value != std::floor(r_.lastItem().value)) damaged = true;
  }
  // The model name: between double quotes, on the last line.
  void model(std::string& target) {
    const bool read = readItem(e_, r_, target);
    const files::Reader::Item& item = r_.lastItem();
    if (!read || !item.quoted || !item.endsLine || !r_.onlyBlanksLeft()) damaged = true;
  }

  bool damaged = false;

 private:
  Engine& e_;
  files::Reader& r_;
};

}  // namespace

bool LOADSAVEDATA(Engine& e) {
  KeepLocation keep(e);
  const std::string path = e.meta.SLOC + kSaveName;
  const std::string file = files::fixPath(path);

  at(e, step(loc::LOADSAVEDATA, 1));
  removeLeftovers(e);
  // A folder, FIFO or device at the save's name would fail or hang every start: it is moved
  // aside, and the save is repaired as a missing one.
  if (const files::Refusal why = files::refusalAt(file, files::kMaxTextBytes); why != files::Refusal::None) {
    moveAside(e, file, "savedata", files::refusalText(why, files::kMaxTextBytes));
    repairMissingSave(e);
  }
  if (!files::fileExists(path)) repairMissingSave(e);

  files::Reader r(e.p.fail);
  std::string bytes;
  at(e, step(loc::LOADSAVEDATA, 11));
  const bool opened = r.open(path, &bytes);
  SaveItems items(e, r);

  // One read request: it stops at the first item that fails.
  at(e, step(loc::LOADSAVEDATA, 12));
  const std::array<float*, 10> first = firstLineValues(e);
  for (size_t k = 0; k < first.size(); ++k)
    if (!items.number(*first[k], k + 1 == first.size())) break;

  at(e, step(loc::LOADSAVEDATA, 13));
  eachEntry(e, e.tables.POCKETITEM, e.meta.TOTALPOCKETS, [&](int16_t& v) {
    items.state(v);
    return true;
  });

  at(e, step(loc::LOADSAVEDATA, 14));
  eachEntry(e, e.tables.CHECKPOINT, e.meta.TOTALCHECKPOINTS, [&](int16_t& v) {
    items.state(v);
    return true;
  });

  at(e, step(loc::LOADSAVEDATA, 15));
  items.model(e.world.MPLAYERMODEL);
  r.close();
  if (opened && items.damaged) keepDamaged(e, file, bytes);

  at(e, step(loc::LOADSAVEDATA, 16));
  logEvent(e, "SAVEDATA LOADED:", path, 0);
  logEvent(e, "SAVEDATA STATUS:", e.meta.EXITSAVE == 1 ? "save on exit enabled" : "save on exit disabled",
           e.meta.EXITSAVE);
  return opened && !items.damaged;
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
  if (!files::fileExists(folder + kDefaultName)) RAISE(e, error::MissingDefaultSave, folder + kDefaultName);  // fatal: nothing is touched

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
        if (ec) RAISE(e, codeOf(ec), save);
      }
    }
    if (!kept) {
      at(e, step(loc::ERASESAVEDATA, 33));
      const bool replaced = copyOver(e, fallback, save, "savedata");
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
  e.quit.saveErased = true;
  SHUTDOWN(e);
  e.p.endNow(0);  // the shutdown returns only to the updater, which never erases
}

}  // namespace gorv
