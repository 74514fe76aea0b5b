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

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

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

using files::plainNumber;

// The platform's code for a file operation that failed.
error::Code codeOf(const std::error_code& ec) {
  if (ec.category() == std::generic_category() || ec.category() == std::system_category())
    return files::errnoToCode(ec.value(), false);
  return error::PathFileAccess;
}

using files::somethingAt;
using files::TempFile;
using files::tempName;

// A control character (a NUL among them) is in no name a game gives its models.
bool hasControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); });
}

// Puts a finished temporary file in place; false, with the failure raised, when that failed.
bool place(Engine& e, TempFile& temp) {
  const error::Code code = temp.place();
  if (code) RAISE(e, code, temp.target());
  return code == 0;
}

// A free name in the save folder for a file put aside there, beside the erase's backups, under
// a name nothing else takes or overwrites: `stem` + "MM-DD-YYYY-HHMMSS.damaged", with "-" and
// the smallest free number from 1 before ".damaged" when that is taken.
std::string asideName(Engine& e, const std::string& stem) {
  std::string time = e.p.timeText();
  std::erase(time, ':');
  return files::asideName(e.meta.SLOC, stem, e.p.dateText() + "-" + time);
}

// Moves what stands at `path` (the entry itself: a link, never what it points to) aside under a
// free name, and tells standard error: "`why`, moved aside to NAME". 0, or the code of the
// rename that failed.
error::Code moveAside(Engine& e, const std::string& path, const std::string& stem, const std::string& why) {
  const std::string aside = asideName(e, stem);
  if (const error::Code code = files::moveAside(path, aside)) {
    e.p.fail.tellFile(path, why + ", could not be moved aside");
    return code;
  }
  e.p.fail.tellFile(path, why + ", moved aside to " + shownPath(aside));
  return error::None;
}

// Clears the temporary name beside a file the engine writes, for a file to be created there
// exclusively: a file a kill left, or a link, a FIFO or a socket a game shipped, is removed (a
// link, never what it points to). A folder there would fail every save: it is moved aside.
void clearTempName(Engine& e, const std::string& temp, const std::string& stem) {
  if (!files::clearName(temp)) moveAside(e, temp, stem, "a folder");
}

// The temporary names of the save and the default save, and the temporary copies of damaged
// saves that a kill left (savedataMM-DD-YYYY-HHMMSS.damaged.tmp).
void removeLeftovers(Engine& e) {
  clearTempName(e, tempName(files::fixPath(e.meta.SLOC + kSaveName)), "savedata");
  clearTempName(e, tempName(files::fixPath(e.meta.SLOC + kDefaultName)), "defaultsave");
  for (const std::string& leftover : files::entriesNamed(e.meta.SLOC, "savedata", tempName(".damaged")))
    clearTempName(e, leftover, "savedata");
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
  return place(e, temp);
}

// Copies `from` to the free name `to`, flushed with its folder, since the caller deletes `from`
// next. False, with the code raised, when it failed; no partial copy is left.
bool copyTo(Engine& e, const std::string& from, const std::string& to) {
  files::Refusal refused = files::Refusal::None;
  const error::Code code = files::copyDurably(from, to, &refused);
  if (code) raiseCopyFailure(e, code, from, to, refused);
  return code == 0;
}

// Keeps the bytes of a damaged save under a free name before anything can write over the save:
// written whole under a temporary name, flushed with its folder, and renamed into place. The
// log is the load's as ever; standard error names the save and its copy. Bytes that a copy in
// the save folder holds already are not copied again (a run that never saves loads the same
// damaged save at every start). 0, or the code of the copy that failed: the bytes are then
// noted as unkept, and no save of this run writes over the save until a copy is made.
error::Code keepDamaged(Engine& e, const std::string& save, const std::string& bytes) {
  if (e.save.damagedKept == bytes) return error::None;  // this run has kept these very bytes already
  const std::string kept = files::fileHolding(files::entriesNamed(e.meta.SLOC, "savedata", ".damaged"), bytes);
  if (!kept.empty()) {
    e.save.damagedKept = bytes;
    e.save.unkeptBytes.reset();
    e.p.fail.tellFile(save, "damaged, a copy of it is kept already as " + shownPath(kept));
    return error::None;
  }
  const std::string copy = asideName(e, "savedata");
  clearTempName(e, tempName(copy), "savedata");
  if (const error::Code code = files::writeWhole(copy, bytes)) {
    e.save.unkeptBytes = bytes;
    e.p.fail.tellFile(save, "damaged, and no copy of it could be made (error " + std::to_string(code) + ")");
    return code;
  }
  e.save.damagedKept = bytes;
  e.save.unkeptBytes.reset();
  e.p.fail.tellFile(save, "damaged, copied to " + shownPath(copy));
  return error::None;
}

// A save that stands but cannot be read (no permission to read it, a loop of links): moved aside
// as it stands (a rename needs only the folder's permission) before anything can replace it.
// 0, or the code of the rename that failed: no save of this run then writes over it until a
// retry moves it.
error::Code moveUnreadableAside(Engine& e, const std::string& save, error::Code openCode) {
  const error::Code code = moveAside(e, save, "savedata", "cannot be read (error " + std::to_string(openCode) + ")");
  e.save.unreadableStands = code != 0;
  return code;
}

// Before a save writes over the save file: a damaged save that the load could not keep is kept
// now, or the save fails, raising the code of the retry that failed, and the damaged save
// stands. True when nothing stands in the way.
bool keepWhatTheLoadCouldNot(Engine& e, const std::string& save) {
  if (e.save.unreadableStands) {
    files::InFile in(save, files::kMaxTextBytes);
    if (in.isOpen() || in.refusal() != files::Refusal::None || in.error() == ENOENT) {
      e.save.unreadableStands = false;  // replaced or removed by someone else meanwhile
    } else if (const error::Code code = moveUnreadableAside(e, save, files::errnoToCode(in.error(), true))) {
      e.p.fail.raise(code, save, "cannot be read, nor moved aside: not saved over");
      return false;
    }
  }
  if (e.save.unkeptBytes) {
    const std::string bytes = *e.save.unkeptBytes;
    if (const error::Code code = keepDamaged(e, save, bytes)) {
      e.p.fail.raise(code, save, "damaged, and no copy of it could be made: not saved over");
      return false;
    }
  }
  return true;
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
    first += plainNumber(*v);
  }
  line(first);

  at(e, step(r, 4));
  eachEntry(e, e.tables.POCKETITEM, e.meta.TOTALPOCKETS, [&](int16_t& v) { return line(plainNumber(int32_t(v))); });

  at(e, step(r, 5));
  eachEntry(e, e.tables.CHECKPOINT, e.meta.TOTALCHECKPOINTS, [&](int16_t& v) { return line(plainNumber(int32_t(v))); });

  // A model name that leads out of the characters folder was never loaded (its files count as
  // missing) and must not come back at every start: its line holds no name. Nor does one with
  // a control character, which the next load would take for damage at every start.
  at(e, step(r, 61));
  const std::string& model = e.world.MPLAYERMODEL;
  line("\"" + (files::staysInFolder(model) && !hasControlCharacter(model) ? model : std::string()) + "\"");

  at(e, step(r, 62));
  if (!w.close() || !ok) return false;

  at(e, step(r, 63));
  return place(e, temp);
}

// The default save, needed for a repair or an erase: a missing one is the fatal error 422, and
// so is one that is no file the engine reads (a folder, a FIFO, a device, far too large), which
// is taken as missing.
void requireDefaultSave(Engine& e) {
  const std::string path = e.meta.SLOC + kDefaultName;
  if (std::string why; !files::fileToRead(path, &why)) RAISE(e, error::MissingDefaultSave, path, why);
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
  requireDefaultSave(e);  // fatal when missing: ends here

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
    if (hasControlCharacter(target)) damaged = true;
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
  // What the load finds now is what later saves must not lose.
  e.save.unkeptBytes.reset();
  e.save.unreadableStands = false;
  // A folder, FIFO or device at the save's name would fail or hang every start: it is moved
  // aside, and the save is repaired as a missing one.
  if (const files::Refusal why = files::refusalAt(file, files::kMaxTextBytes); why != files::Refusal::None) {
    moveAside(e, file, "savedata", files::refusalText(why, files::kMaxTextBytes));
    repairMissingSave(e);
  }
  if (!files::fileExists(path)) repairMissingSave(e);
  // A save that stands but cannot be opened would be replaced by the first save of the run: it
  // is moved aside and repaired as a missing one. One that cannot even be moved is read (and
  // fails) as ever, and no save of the run writes over it.
  if (files::InFile in(file, files::kMaxTextBytes); !in.isOpen() && in.refusal() == files::Refusal::None &&
                                                     in.error() != ENOENT) {
    if (moveUnreadableAside(e, file, files::errnoToCode(in.error(), true)) == 0) repairMissingSave(e);
  }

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
  if (!keepWhatTheLoadCouldNot(e, files::fixPath(path))) return false;  // the damaged save stands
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
  // Anything at a name takes it: a broken link or a folder there would fail the backup's copy
  // for the whole day.
  const auto isFree = [](const std::string& name) { return !somethingAt(files::fixPath(name)); };
  s.backupFound = isFree(stem + ".old");
  if (s.backupFound) return stem + ".old";
  // The first gap wins, so the numbers need not be contiguous. A name is only ever taken by a
  // backup file, of which there are finitely many.
  while (!s.backupFound) {
    ++s.backupNumber;
    s.backupFound = isFree(stem + "-" + plainNumber(s.backupNumber) + ".old");
  }
  return stem + "-" + plainNumber(s.backupNumber) + ".old";
}

void ERASESAVEDATA(Engine& e) {
  KeepLocation keep(e);
  const std::string& folder = e.meta.SLOC;
  const std::string save = files::fixPath(folder + kSaveName);
  const std::string fallback = files::fixPath(folder + kDefaultName);

  at(e, step(loc::ERASESAVEDATA, 1));
  requireDefaultSave(e);  // fatal when missing: nothing is touched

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
