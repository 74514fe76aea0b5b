// The save data: loading, saving, the default save and the erase with its dated backup.
//
// Every copy, deletion and rename is a direct file operation. A file the engine writes in the
// save folder is written whole under a temporary name beside it, flushed to the disk and then
// renamed over its target, and the folder is flushed after the rename, so a write that fails
// part-way (a full disk, a kill, a power cut) leaves the earlier file intact. A temporary file
// that a kill left behind is removed at the next load or save; one that another run of the game
// is still writing (it holds the file's lock) is left alone, and waited for before a save.
//
// Every file the save code makes is created anew and exclusively, never through a link: a game
// folder could ship a link at a temporary name, through which a save would overwrite any file
// the player may write, and the rename would then turn the save itself into a link.
//
// One guard stands before every write that replaces the save (mayReplaceSave): whatever stands
// there that this run did not read whole and cleanly or write itself is kept first, so that no
// failure to read it, no damage and no change made during play costs the player a save.
#include "menus/savedata.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "core/log.h"
#include "core/shutdown.h"
#include "display/banner.h"
#include "platform/fail.h"
#include "platform/files/clearing.h"
#include "platform/files/freenames.h"
#include "platform/files/infile.h"
#include "platform/files/numtext.h"
#include "platform/files/paths.h"
#include "platform/files/search.h"
#include "platform/files/tempfile.h"
#include "platform/files/textfile.h"
#include "world/common.h"

namespace gorv {

namespace {

namespace fs = std::filesystem;
using files::plainNumber;
using files::Standing;
using files::TempFile;
using files::tempName;
using loc::step;
using world::readItem;

constexpr const char* kSaveName = "savedata.ddf";
constexpr const char* kDefaultName = "defaultsave.ddf";
// What the save folder keeps of a save: the copies and entries put aside, and the erase's
// backups.
constexpr const char* kAside = ".damaged";
constexpr const char* kBackup = ".old";

// A failure of a moment (a disk that drops out) need not cost the player the save: a look at it
// that fails is tried once more after this pause.
constexpr std::chrono::milliseconds kSecondLookPause{200};
// A save that another run of the game is writing takes a moment; one that takes longer is
// stuck, and this run's save fails rather than wait for ever.
constexpr std::chrono::seconds kOtherRunWait{10};

// The ten numbers of the first line, in file order.
std::array<float*, 10> firstLineValues(Engine& e) {
  return {&e.world.MAPNO,        &e.pockets.CURRENCY,  &e.display.SCREENMODE, &e.world.POSX,
          &e.world.POSY,         &e.world.DIRECTION, &e.settings.SOUNDMODE, &e.audio.MUSICVOL,
          &e.audio.SFXVOL,      &e.pockets.POCKETCARRY};
}

// A control character (a NUL among them) is in no name a game gives its models.
bool hasControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); });
}

std::string errorText(error::Code code) { return "(error " + std::to_string(code) + ")"; }

// The dated start of a name put aside in the save folder: SLOC + `stem` + "MM-DD-YYYY-HHMMSS".
// The free-name rule adds "-" and the smallest free number from 1 when that is taken.
std::string asideBase(Engine& e, const std::string& stem) {
  std::string time = e.p.timeText();
  std::erase(time, ':');
  return files::fixPath(e.meta.SLOC + stem + e.p.dateText() + "-" + time);
}

// Whether `name` is one the engine gives a copy while it is written: "savedata" + a stamp, with
// "-" and a number or without, + the copy's suffix + ".tmp". The stamp of a damaged save's copy
// is MM-DD-YYYY-HHMMSS (".damaged"), of the erase's backup MM-DD-YYYY (".old"). No other name is
// a leftover of the engine's, whatever it looks like.
bool isCopyInTheMaking(std::string_view name) {
  constexpr std::string_view stem = "savedata";
  struct Kind {
    std::string_view stamp, tail;
  };
  constexpr Kind kinds[] = {{"00-00-0000-000000", ".damaged.tmp"}, {"00-00-0000", ".old.tmp"}};
  if (!name.starts_with(stem)) return false;
  name.remove_prefix(stem.size());
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  return std::any_of(std::begin(kinds), std::end(kinds), [&](const Kind& kind) {
    std::string_view rest = name;
    if (!rest.ends_with(kind.tail) || rest.size() < kind.stamp.size() + kind.tail.size()) return false;
    rest.remove_suffix(kind.tail.size());
    for (size_t k = 0; k < kind.stamp.size(); ++k)
      if (kind.stamp[k] == '-' ? rest[k] != '-' : !digit(rest[k])) return false;
    rest.remove_prefix(kind.stamp.size());
    return rest.empty() || (rest.size() >= 2 && rest[0] == '-' && std::all_of(rest.begin() + 1, rest.end(), digit));
  });
}

// Moves what stands at `path` (the entry itself: a link, never what it points to) aside under a
// free dated name, and tells standard error: "`why`, moved aside to NAME". 0, or the code of the
// rename that failed.
error::Code moveAside(Engine& e, const std::string& path, const std::string& stem, const std::string& why) {
  std::string aside;
  if (const error::Code code = files::moveToFreeName(path, asideBase(e, stem), kAside, &aside)) {
    e.p.fail.tellFile(path, why + ", could not be moved aside");
    return code;
  }
  e.p.fail.tellFile(path, why + ", moved aside to " + shownPath(aside));
  return error::None;
}

// Clears a temporary name in the save folder, telling standard error what it removed or moved:
// a file an earlier run left, a link, a FIFO or a socket a game shipped is removed (a link, never
// what it points to). A folder there would fail every save: it is moved aside. A file another
// run of the game is writing is left alone (files::clearTemp).
files::Cleared clearTempName(Engine& e, const std::string& temp, const std::string& stem) {
  std::string what;
  const files::Cleared cleared = files::clearTemp(temp, &what);
  if (cleared == files::Cleared::Removed) e.p.fail.tellFile(temp, what + ", removed");
  if (cleared == files::Cleared::Folder) moveAside(e, temp, stem, "a folder");
  return cleared;
}

// Creates the temporary file of `temp`, locked from its creation, its name cleared first
// (clearTempName). A file that another run of the game is writing there, or another run holding
// the new file, is waited for a while: then 55, raised, as for the run it waited for. 0, or the
// code of the failure.
error::Code createTemp(Engine& e, TempFile& temp, const std::string& stem) {
  const error::Code code =
      temp.create([&] { return clearTempName(e, temp.path(), stem); }, TempFile::Clock::now() + kOtherRunWait);
  if (code == error::FileAlreadyOpen) RAISE(e, code, temp.path(), "being written by another run of the game");
  return code;
}

// The temporary names of the save and the default save, and the temporary copies of damaged
// saves and of the erase's backups, that a run left when it ended before their rename. Only the
// engine's own names.
void removeLeftovers(Engine& e) {
  clearTempName(e, tempName(files::fixPath(e.meta.SLOC + kSaveName)), "savedata");
  clearTempName(e, tempName(files::fixPath(e.meta.SLOC + kDefaultName)), "defaultsave");
  for (const char* suffix : {kAside, kBackup})
    for (const std::string& leftover : files::entriesNamed(e.meta.SLOC, "savedata", tempName(suffix)))
      if (isCopyInTheMaking(fs::path(leftover).filename().string())) clearTempName(e, leftover, "savedata");
}

// Raises the failure `code` of the temporary file `temp`, naming `file` (the temporary file
// before it is put in place, its target at the rename), or the temporary file when something
// took it away; 55 is raised where it was met. The code.
error::Code raiseTemp(Engine& e, error::Code code, const TempFile& temp, const std::string& file) {
  if (!code || code == error::FileAlreadyOpen) return code;
  if (temp.takenAway()) RAISE(e, code, temp.path(), "taken away before it was put in place");
  else RAISE(e, code, file);
  return code;
}

// Puts a finished temporary file in place: 0, or the code raised when that failed.
error::Code place(Engine& e, TempFile& temp) { return raiseTemp(e, temp.place(), temp, temp.target()); }

// Writes `bytes` whole under the first free name of the rule numberedName(base, n, suffix), by
// way of the stamp's own temporary name (base + suffix + ".tmp"), cleared first and locked from
// its creation. The free name is taken by the rename, so nothing that appears meanwhile is ever
// replaced. 0 with `placed` set, or the code of the failure (55 raised); `failed` names the
// file that failed.
error::Code writeAtFreeName(Engine& e, const std::string& bytes, const std::string& base, const char* suffix,
                            std::string* placed, std::string* failed) {
  TempFile temp(base + suffix);
  error::Code code = createTemp(e, temp, "savedata");
  if (!code) code = temp.write(bytes);
  *failed = temp.path();
  if (code) return code;
  code = temp.placeAtFreeName(base, suffix, placed);
  if (code && !temp.takenAway()) *failed = base + suffix;
  return code;
}

// What stands at the save. A look that fails is tried once more after a pause, and a second
// look that reads the save whole is taken, with a line on standard error.
Standing lookAtSave(Engine& e, const std::string& save) {
  Standing found = files::readStanding(save, files::kMaxTextBytes);
  if (found.kind != Standing::Kind::Unreadable) return found;
  std::this_thread::sleep_for(kSecondLookPause);
  const error::Code firstFailure = found.code;
  found = files::readStanding(save, files::kMaxTextBytes);
  if (found.kind == Standing::Kind::Bytes)
    e.p.fail.tellFile(save, "could not be read " + errorText(firstFailure) + ", read whole at a second try");
  return found;
}

// Why what stands at the save cannot be taken as a save: "cannot be read (error N)", "not a
// regular file", "larger than 16 MB".
std::string whyNotASave(const Standing& found) {
  if (found.kind == Standing::Kind::Refused) return files::refusalText(found.refusal, files::kMaxTextBytes);
  return "cannot be read " + errorText(found.code);
}

// Keeps the bytes that stand at the save in the save folder, before anything can write over
// them: a file there that holds them already (a copy, an entry put aside, a backup) is enough;
// otherwise a copy is written whole under a temporary name, flushed, and renamed to a free
// dated name without ever replacing anything. Standard error says "`why`, copied to NAME", or,
// when `tellKept`, "`why`, a copy of it is kept already as NAME". 0, or the code of the copy
// that failed ("`why`, and no copy of it could be made (error N)").
error::Code keepBytes(Engine& e, const std::string& save, const std::string& bytes, const std::string& why,
                      bool tellKept) {
  std::vector<std::string> kept = files::entriesNamed(e.meta.SLOC, "savedata", kAside);
  for (std::string& backup : files::entriesNamed(e.meta.SLOC, "savedata", kBackup)) kept.push_back(std::move(backup));
  if (const std::string copy = files::fileHolding(kept, bytes); !copy.empty()) {
    if (tellKept) e.p.fail.tellFile(save, why + ", a copy of it is kept already as " + shownPath(copy));
    return error::None;
  }
  std::string copy, failed;
  if (const error::Code code = writeAtFreeName(e, bytes, asideBase(e, "savedata"), kAside, &copy, &failed)) {
    e.p.fail.tellFile(save, why + ", and no copy of it could be made " + errorText(code));
    return code;
  }
  e.p.fail.tellFile(save, why + ", copied to " + shownPath(copy));
  return error::None;
}

// The one guard of every write that replaces the save (the exit save, `savegame`, the prompt's
// save, the updater's save, the repair and the erase): what stands there now may be replaced
// when nothing stands there, when it holds the bytes this run last read whole and cleanly or
// wrote itself, or when a file in the save folder holds its bytes already. Anything else is kept
// first: its bytes copied under a free dated name ("damaged" when they are the damaged save the
// load read, "changed during play" otherwise), or, when it cannot be read or is no file, the
// entry moved aside as it stands. 0 when the save may be replaced; otherwise the failure is
// raised, standard error has said why, and what stands is left as it is.
error::Code mayReplaceSave(Engine& e, const std::string& save) {
  const SaveState& known = e.save;
  const Standing found = lookAtSave(e, save);
  if (found.kind == Standing::Kind::Nothing) return error::None;
  if (found.kind == Standing::Kind::Bytes) {
    const bool read = known.knownBytes == found.bytes;
    if (read && !known.knownDamaged) return error::None;
    const std::string why = read ? "damaged" : "changed during play";
    const error::Code code = keepBytes(e, save, found.bytes, why, false);
    if (code) RAISE(e, code, save, why + ", and no copy of it could be made: not saved over");
    return code;
  }
  const std::string why = whyNotASave(found);
  const error::Code code = moveAside(e, save, "savedata", why);
  if (code) {
    const std::string what = found.kind == Standing::Kind::Refused ? why : "cannot be read";
    RAISE(e, code, save, what + ", nor moved aside: not saved over");
  }
  return code;
}

// Reads the default save `from` whole into `bytes`. 0, or the code raised naming it: one that
// is no text file the engine reads is taken as missing, as the reader takes it (53).
error::Code readDefault(Engine& e, const std::string& from, std::string& bytes) {
  files::Refusal refused = files::Refusal::None;
  const error::Code code = files::readWhole(from, files::kMaxTextBytes, bytes, &refused);
  if (refused != files::Refusal::None) files::raiseRefused(e.p.fail, from, refused, files::kMaxTextBytes);
  else if (code) RAISE(e, code, from);
  return code;
}

// Copies the default save `from` over the save `to` by way of a temporary copy beside it, which
// the guard looks past once it is flushed. 0, or the code raised; `to` is then as it was.
error::Code copyOver(Engine& e, const std::string& from, const std::string& to) {
  std::string bytes;
  if (const error::Code code = readDefault(e, from, bytes)) return code;
  TempFile temp(to);
  error::Code code = createTemp(e, temp, "savedata");
  if (!code) code = temp.write(bytes);
  if (!code) code = temp.flush();
  if (code) return raiseTemp(e, code, temp, temp.path());
  if (const error::Code refused = mayReplaceSave(e, to)) return refused;
  return place(e, temp);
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

// Writes the whole layout to `path` (under a temporary name, then renamed over it); a write over
// the save (`overTheSave`) passes the guard first. False when the file could not be written; the
// failure has been raised and `path` is as it was.
bool writeSave(Engine& e, loc::Routine r, const std::string& path, bool overTheSave) {
  removeLeftovers(e);
  TempFile temp(files::fixPath(path));
  files::Writer out(e.p.fail);

  at(e, step(r, 2));
  if (const error::Code code = createTemp(e, temp, overTheSave ? "savedata" : "defaultsave")) {
    raiseTemp(e, code, temp, temp.path());
    return false;
  }
  if (!out.writeInto(temp.descriptor(), temp.path())) return false;

  bool ok = true;
  std::string written;  // what the file holds once it is in place
  const auto line = [&](const std::string& text) {
    if (ok) ok = out.write(files::Line().text(text));
    if (ok) written += text + "\r\n";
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
  if (!out.close() || !ok) return false;
  at(e, step(r, 63));
  if (const error::Code code = temp.flush()) {
    raiseTemp(e, code, temp, temp.path());
    return false;
  }

  // Last before the rename, with this run's temporary file held and on the disk, so that only
  // the rename stands between the look and the replacement: neither another run's save nor
  // another program's write can come between them unseen, however slow the disk. A save the
  // guard refuses fails at its first step.
  if (overTheSave) {
    at(e, step(r, 1));
    if (mayReplaceSave(e, temp.target())) return false;
  }

  at(e, step(r, 63));
  if (place(e, temp)) return false;
  if (overTheSave) {
    e.save.knownBytes = std::move(written);
    e.save.knownDamaged = false;
  }
  return true;
}

// The default save, needed for a repair or an erase: a missing one is the fatal error 422, and
// so is one that is no file the engine reads (a folder, a FIFO, a device, far too large), which
// is taken as missing.
void requireDefaultSave(Engine& e) {
  const std::string path = e.meta.SLOC + kDefaultName;
  if (std::string why; !files::fileToRead(path, &why)) RAISE(e, error::MissingDefaultSave, path, why);
}

// A repair that could not put the default save in place ends as a failure does.
constexpr int kRepairFailedExit = 1;

// The repair's screen: the default save put in place, or the code of what kept it out.
void showRepair(Engine& e, error::Code failed) {
  e.p.text.print("SAVE FILE MISSING OR CORRUPT");
  e.p.text.print(failed ? "could not reset to default " + errorText(failed) : std::string("resetting to default"));
  e.p.text.print("");
  e.p.text.print(e.meta.TITLE + (failed ? " WILL NOW CLOSE!" : " WILL NOW CLOSE! PLEASE RELAUNCH!"));
}

// The missing save: tell the user, put the default save in its place and end; the user
// relaunches to play from it. The screen says what the copy did, so it follows the copy, but
// for a missing default save, whose fatal report follows the screen.
[[noreturn]] void repairMissingSave(Engine& e) {
  const std::string& folder = e.meta.SLOC;
  const std::string save = files::fixPath(folder + kSaveName);

  at(e, step(loc::LOADSAVEDATA, 21));
  logEvent(e, "SAVE FILE MISSING OR CORRUPT", "resetting to default", 0);

  at(e, step(loc::LOADSAVEDATA, 22));
  if (!files::fileToRead(folder + kDefaultName)) showRepair(e, error::None);

  at(e, step(loc::LOADSAVEDATA, 23));
  requireDefaultSave(e);  // fatal when missing: ends here

  at(e, step(loc::LOADSAVEDATA, 24));
  const error::Code failed = copyOver(e, files::fixPath(folder + kDefaultName), save);
  if (failed) e.p.fail.tellFile(save, "could not be reset to default " + errorText(failed));

  at(e, step(loc::LOADSAVEDATA, 22));
  showRepair(e, failed);

  at(e, step(loc::LOADSAVEDATA, 25));
  e.p.endAfterKey(failed ? kRepairFailedExit : 0);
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
  // What this load reads whole is what the saves of the run may write over, unless damaged.
  e.save.knownBytes.reset();
  e.save.knownDamaged = false;
  const Standing found = lookAtSave(e, file);
  if (found.kind == Standing::Kind::Nothing) repairMissingSave(e);
  // What is no file to read (a folder, a FIFO, a device, far too large) would fail or hang every
  // start, and a save that cannot be read would be replaced by the first save of the run: either
  // is moved aside as it stands, and the save repaired as a missing one. An unreadable save that
  // cannot even be moved is read (and fails) as ever; the guard keeps every save from it.
  if (found.kind == Standing::Kind::Refused) {
    moveAside(e, file, "savedata", whyNotASave(found));
    repairMissingSave(e);
  }
  if (found.kind == Standing::Kind::Unreadable && moveAside(e, file, "savedata", whyNotASave(found)) == 0)
    repairMissingSave(e);

  files::Reader r(e.p.fail);
  std::string bytes = found.bytes;
  at(e, step(loc::LOADSAVEDATA, 11));
  bool opened = true;
  if (found.kind == Standing::Kind::Bytes) r.openBytes(bytes, file);
  else opened = r.open(file, &bytes);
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
  if (opened) {
    e.save.knownBytes = bytes;
    e.save.knownDamaged = items.damaged;
    if (items.damaged) keepBytes(e, file, bytes, "damaged", true);
  }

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
  if (!writeSave(e, loc::SAVEGAME, path, true)) return false;  // nothing was saved: what stood there stands

  at(e, step(loc::SAVEGAME, 64));
  logEvent(e, "SAVEDATA SAVED:", path, 0);
  return true;
}

bool WRITEDEFAULTSAVE(Engine& e) {
  KeepLocation keep(e);
  const std::string path = e.meta.SLOC + kDefaultName;
  if (!writeSave(e, loc::WRITEDEFAULTSAVE, path, false)) return false;

  at(e, step(loc::WRITEDEFAULTSAVE, 64));
  logEvent(e, "DEFAULT SAVE OVERWRITTEN:", path, 0);
  return true;
}

void ERASESAVEDATA(Engine& e) {
  KeepLocation keep(e);
  const std::string& folder = e.meta.SLOC;
  const std::string save = files::fixPath(folder + kSaveName);
  const std::string fallback = files::fixPath(folder + kDefaultName);

  at(e, step(loc::ERASESAVEDATA, 1));
  requireDefaultSave(e);  // fatal when missing: nothing is touched

  // The save's bytes, as one look reads them, are kept under the day's backup name first; then
  // the default save replaces the save through the guard, as the repair puts it in place, so
  // that nothing else that stands there by then (another run's save) is lost, and the save is
  // never deleted first. Without a save the default save becomes the save. A save that cannot
  // be read is moved aside by the guard. When the backup or the replacement fails, the old
  // save still stands, and nothing says erased. On a system the engine does not know, its file
  // commands are unknown too: nothing is done.
  const std::string& ros = e.boot.ROS;
  bool kept = false;  // the old save still stands
  if (ros == "win" || ros == "lnx" || ros == "mac") {
    at(e, step(loc::ERASESAVEDATA, 2));
    const Standing found = lookAtSave(e, save);
    if (found.kind == Standing::Kind::Bytes) {
      at(e, step(loc::ERASESAVEDATA, 31));
      const std::string base = files::fixPath(folder + "savedata" + e.p.dateText());
      std::string backup, failed;
      if (const error::Code code = writeAtFreeName(e, found.bytes, base, kBackup, &backup, &failed)) {
        if (code != error::FileAlreadyOpen) RAISE(e, code, failed);
        kept = true;
      }
    }
    if (!kept) {
      at(e, step(loc::ERASESAVEDATA, 33));
      kept = copyOver(e, fallback, save) != error::None;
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
