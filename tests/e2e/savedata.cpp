// The save data through the real binary: the save loaded at start-up and written again by the
// exit save, "-NOSAVE", the erase with its dated backups, the repair of a missing save, damaged
// saves kept before they are read, and saves never written through a link. What the player's
// disk, permissions and files can do to a save never loses it: an unreadable save, a damaged
// save whose copy does not fit, leftovers of killed copies, non-files at the names the engine
// reads and writes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "save_game.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::readFile;
using gorv::test::RunResult;
using gorv::test::writeFile;
using namespace gorv::test::e2e;

using Game = SaveGame;

// Every value of the save, a model name with a comma among them, is loaded at start-up and
// written back unchanged by the exit save, byte for byte. The engine loop runs one pass before
// it takes the close, so the map origin is one that pass leaves as it is: whole pixels, at the
// centre of the 320 x 180 screen, where the collision pass keeps the main player on a map of
// size 0 (the fixture has no world files).
TEST(SaveData, StartUpLoadsEveryValueAndTheExitSaveWritesThemBack) {
  const std::string saves[] = {
      "3,-12.5,1,160,90,4,3,.7,.3,2\r\n1\r\n2\r\n0\r\n1\r\n\"Wren, the Bold\"\r\n",
      "-1,1.234568E+07,2,160,90,1,1,1,.1,-3\r\n0\r\n0\r\n1\r\n1\r\n\"\"\r\n",
  };
  for (const std::string& saved : saves) {
    SCOPED_TRACE(saved);
    Game g;
    g.setSave(saved);
    RunResult r = g.run("1 close\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(g.save(), saved);

    auto b = g.log();
    EXPECT_TRUE(inOrder(b, {event("ARRAY VALUES ASSIGNED", ""), event("SAVEDATA LOADED:", "save/savedata.ddf"),
                            event("SAVEDATA STATUS:", "save on exit enabled", " 1 "),
                            event("ENGINE LOOP: ", "active!"), event("SAVEDATA SAVED:", "save/savedata.ddf"),
                            "=== SYSTEM QUIT ==="}));
    for (const auto& l : b) EXPECT_EQ(l.find("LINE:  8"), std::string::npos) << l;
  }
}

// A save in a form of its own (LF line ends, blanks, several items on a line) is rewritten in
// the engine's form by the exit save, unless "-NOSAVE" is given or the exit save is off.
TEST(SaveData, ExitSaveRewritesTheSaveUnlessNoSaveOrTheExitSaveIsOff) {
  const std::string handWritten = "2 , 5,1,0,0,3,2\n.5,.5,0\n1\n0\n0\n1\n\"wren\"\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* exitSave;
    std::string after;
  };
  const Case cases[] = {
      {"exit save", {}, "1", "2,5,1,0,0,3,2,.5,.5,0\r\n1\r\n0\r\n0\r\n1\r\n\"wren\"\r\n"},
      {"-NOSAVE", {"-NOSAVE"}, "1", handWritten},
      {"exit save off", {}, "0", handWritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    g.setLine("data/engine.ddf", 16, c.exitSave);
    g.setSave(handWritten);
    RunResult r = g.run("1 close\n", c.args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(g.save(), c.after);
    auto b = g.log();
    EXPECT_EQ(count(b, event("SAVEDATA LOADED:", "save/savedata.ddf")), 1u);
    EXPECT_EQ(count(b, event("SAVEDATA SAVED:", "save/savedata.ddf")), c.after == handWritten ? 0u : 1u);
    EXPECT_EQ(b.back(), "=== SYSTEM QUIT ===");
  }
}

// A run killed while it saved left its temporary file: the next start removes it and plays
// from the save beside it.
TEST(SaveData, StartRemovesTheTemporarySaveThatAKillLeft) {
  Game g;
  const std::string saved = "3,-12.5,1,160,90,4,3,.7,.3,2\r\n1\r\n2\r\n0\r\n1\r\n\"wren\"\r\n";
  g.setSave(saved);
  writeFile(g.path("save/savedata.ddf.tmp"), "9,9,9,9");
  RunResult r = g.run("1 close\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(fs::exists(g.path("save/savedata.ddf.tmp")));
  EXPECT_EQ(g.save(), saved);
  for (const auto& l : g.log()) EXPECT_EQ(l.find("LINE:  81"), std::string::npos) << l;  // the load's steps
  EXPECT_EQ(count(g.log(), event("SAVEDATA LOADED:", "save/savedata.ddf")), 1u);
}

TEST(SaveData, ErasingTwiceOnOneDayKeepsBothSavesAsDatedBackups) {
  Game g;
  const std::string first = "7,0,2,0,0,2,2,1,1,1\r\n1\r\n0\r\n1\r\n0\r\n\"first\"\r\n";
  const std::string second = "8,0,2,0,0,2,2,1,1,2\r\n1\r\n1\r\n1\r\n1\r\n\"second\"\r\n";
  ASSERT_NE(g.fallback(), first);

  g.setSave(first);
  RunResult r = g.run("8 key space\n", {"-ERASESAVE"});  // the erase's banner waits for space
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(g.path("save/savedata06-15-2024.old")), first);
  EXPECT_EQ(g.save(), g.fallback());

  g.setSave(second);
  r = g.run("8 key space\n", {"-ERASESAVE"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(g.path("save/savedata06-15-2024.old")), first);
  EXPECT_EQ(readFile(g.path("save/savedata06-15-2024-1.old")), second);
  EXPECT_EQ(g.save(), g.fallback());

  auto b = g.log();
  EXPECT_EQ(count(b, event("SAVEDATA ERASED:", "save/savedata.ddf")), 2u);
  EXPECT_EQ(count(b, event("SAVEDATA SAVED:", "save/savedata.ddf")), 0u);
  EXPECT_TRUE(inOrder(b, {event("SAVEDATA ERASED:", "save/savedata.ddf"), "=== SYSTEM QUIT ===",
                          event("SAVEDATA ERASED:", "save/savedata.ddf"), "=== SYSTEM QUIT ==="}));
  EXPECT_EQ(count(b, event("ENGINE LOOP: ", "active!")), 0u);
}

// A missing save: the default save takes its place and the program ends after a key press,
// without the shutdown; the next start plays from the repaired save.
TEST(SaveData, MissingSaveIsRepairedAndTheProgramEndsAfterAKey) {
  Game g;
  fs::remove(g.path("save/savedata.ddf"));

  // No key: the program is still waiting when the virtual time runs out.
  RunResult r = g.run("", {}, 5);
  EXPECT_EQ(r.exitCode, 124) << r.err;
  EXPECT_EQ(g.save(), g.fallback());

  fs::remove(g.path("save/savedata.ddf"));
  r = g.run("2 key space\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(g.save(), g.fallback());

  auto p = g.printed();
  const std::vector<std::string> lines = {"SAVE FILE MISSING OR CORRUPT", "resetting to default", "",
                                          "Fixture WILL NOW CLOSE! PLEASE RELAUNCH!"};
  EXPECT_NE(std::search(p.begin(), p.end(), lines.begin(), lines.end()), p.end());
  EXPECT_NE(std::find(p.begin(), p.end(), "Press any key to continue"), p.end());

  auto b = g.log();
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b.back(), event("SAVE FILE MISSING OR CORRUPT", "resetting to default"));
  EXPECT_EQ(count(b, "=== SYSTEM QUIT ==="), 0u);
  EXPECT_EQ(count(b, event("SAVEDATA LOADED:", "save/savedata.ddf")), 0u);

  r = g.run("1 close\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(count(g.log(), event("SAVEDATA LOADED:", "save/savedata.ddf")), 1u);
}

// Damaged saves through the real binary. A save file that does not read cleanly is read all the
// same, as ever (the log is the load's own, error lines and all), but its bytes are kept first
// under a dated name, and standard error names both. A save that is no file at all (a folder, a
// FIFO) is moved aside as it stands and repaired as a missing save. Either way the next start
// plays: nothing hangs, nothing fails at every start. A clean save gets no copy and no line.
TEST(SaveData, ADamagedSaveIsNeverLostAndTheNextStartPlays) {
  const std::string whole = "3,-12.5,1,160,90,4,3,.7,.3,2\r\n1\r\n2\r\n0\r\n1\r\n\"lantern\"\r\n";
  std::string noise;
  std::mt19937 random(615);
  for (int k = 0; k < 400; ++k) noise += char(random() & 0xff);
  const std::string pastEnd = "INPUT PAST END OF FILE";
  struct Case {
    const char* name;
    std::string bytes;                 // the save file's bytes; a kind below when empty
    fs::file_type kind;                // what stands at the save's name
    std::vector<std::string> errors;   // the load's error lines, in order (file cases)
  };
  const Case cases[] = {
      {"clean", whole, fs::file_type::regular, {}},
      {"empty", "", fs::file_type::regular,
       {error("62", "8112", pastEnd), error("62", "8113", pastEnd), error("62", "8113", pastEnd),
        error("62", "8114", pastEnd), error("62", "8114", pastEnd), error("62", "8115", pastEnd)}},
      {"cut in the first line", whole.substr(0, 9), fs::file_type::regular,
       {error("62", "8112", pastEnd), error("62", "8113", pastEnd), error("62", "8113", pastEnd),
        error("62", "8114", pastEnd), error("62", "8114", pastEnd), error("62", "8115", pastEnd)}},
      {"cut in the pocket lines", whole.substr(0, 33), fs::file_type::regular,
       {error("62", "8113", pastEnd), error("62", "8114", pastEnd), error("62", "8114", pastEnd),
        error("62", "8115", pastEnd)}},
      {"cut in the model", whole.substr(0, whole.size() - 6), fs::file_type::regular, {}},
      {"one comma missing", "3,-12.5,1,16090,4,3,.7,.3,2\r\n1\r\n2\r\n0\r\n1\r\n\"lantern\"\r\n",
       fs::file_type::regular, {error("62", "8115", pastEnd)}},
      {"random bytes", noise, fs::file_type::regular, {}},
      {"a folder", "", fs::file_type::directory, {}},
      {"a FIFO", "", fs::file_type::fifo, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    const std::string save = g.path("save/savedata.ddf");
    fs::remove(save);
    const bool file = c.kind == fs::file_type::regular;
    if (file) writeFile(save, c.bytes);
    if (c.kind == fs::file_type::directory) writeFile(save + "/inside", "kept");
    if (c.kind == fs::file_type::fifo) {
      ASSERT_EQ(mkfifo(save.c_str(), 0600), 0);
    }

    // A file is read and played; what is no file is repaired, and the end waits for a key.
    RunResult r = g.run(file ? "1 close\n" : "2 key space\n", {}, 20);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string copy = "save/savedata06-15-2024-093000.damaged";
    auto b = g.log();
    for (const auto& l : b) EXPECT_EQ(l.find("damaged"), std::string::npos) << l;
    if (c.bytes == whole) {
      EXPECT_TRUE(g.aside().empty());
      EXPECT_EQ(r.err.find("gorv: save/"), std::string::npos) << r.err;
      EXPECT_EQ(g.save(), whole);
    } else if (file) {
      ASSERT_EQ(g.aside(), std::vector<std::string>{"savedata06-15-2024-093000.damaged"});
      EXPECT_EQ(readFile(g.path(copy)), c.bytes);
      EXPECT_NE(r.err.find("gorv: save/savedata.ddf: damaged, copied to " + copy + "\n"), std::string::npos) << r.err;
      // The log as the load writes it: its error lines, then the load's own two lines.
      std::vector<std::string> errors;
      for (const auto& l : b)
        if (l.rfind("ERROR:", 0) == 0 && l.find("LINE:  81") != std::string::npos) errors.push_back(l);
      if (!c.errors.empty() || c.bytes == whole.substr(0, whole.size() - 6)) {
        EXPECT_EQ(errors, c.errors);
      }
      EXPECT_TRUE(inOrder(b, {event("SAVEDATA LOADED:", "save/savedata.ddf"),
                              event("SAVEDATA STATUS:", "save on exit enabled", " 1 "), "=== SYSTEM QUIT ==="}));
    } else {
      ASSERT_EQ(g.aside(), std::vector<std::string>{"savedata06-15-2024-093000.damaged"});
      EXPECT_EQ(fs::symlink_status(g.path(copy)).type(), c.kind);
      if (c.kind == fs::file_type::directory) {
        EXPECT_EQ(readFile(g.path(copy + "/inside")), "kept");
      }
      EXPECT_NE(r.err.find("gorv: save/savedata.ddf: not a regular file, moved aside to " + copy + "\n"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(g.save(), g.fallback());
      EXPECT_EQ(b.back(), event("SAVE FILE MISSING OR CORRUPT", "resetting to default"));
    }

    // The next start reads what the exit save or the repair left, cleanly, and plays.
    r = g.run("1 close\n", {}, 20);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
    EXPECT_EQ(g.aside().size(), c.bytes == whole ? 0u : 1u);
    EXPECT_EQ(count(g.log(), event("ENGINE LOOP: ", "active!")), file ? 2u : 1u);
  }
}

// A game folder could ship links at the names the engine writes (the temporary saves, the
// banner's queue), pointing at a file outside it. No save, default save, erase or banner ever
// writes through one: the file stays as it was, and the save is a regular file.
TEST(SaveData, NoSaveIsEverWrittenThroughALink) {
  Game g;
  const std::string bait = g.beside("bait.txt");
  writeFile(bait, "bait");
  const auto plant = [&] {
    for (const char* name : {"save/savedata.ddf.tmp", "save/defaultsave.ddf.tmp", "data/banner.tmp"}) {
      fs::remove(g.path(name));
      fs::create_symlink(bait, g.path(name));
    }
  };
  plant();
  // The banner of "say" takes the keys while it types and waits: space ends it, and an Enter
  // then closes the prompt.
  RunResult r = g.run(promptLines({"save game", "save default"}) + promptLines({"say hello"}, 7) +
                          "8 key space\n9 key enter\n10 close\n",
                      {"-DEVMODE"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(count(g.log(), event("SAVEDATA SAVED:", "save/savedata.ddf")), 2u);
  EXPECT_EQ(count(g.log(), event("DEFAULT SAVE OVERWRITTEN:", "save/defaultsave.ddf")), 1u);
  EXPECT_EQ(count(g.log(), event("TEXT BANNER:", "hello", " 5 ")), 1u);

  plant();
  r = g.run("8 key space\n", {"-ERASESAVE"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(count(g.log(), event("SAVEDATA ERASED:", "save/savedata.ddf")), 1u);

  EXPECT_EQ(readFile(bait), "bait");
  for (const char* name : {"save/savedata.ddf", "save/defaultsave.ddf", "save/savedata06-15-2024.old"})
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(g.path(name)))) << name;
  EXPECT_EQ(g.save(), g.fallback());
}

// The console log too lies at a fixed name in the game folder and holds the game's own texts: a
// link a game ships there (or a FIFO) is removed at the start, named on standard error, and the
// log is written in its place; the link's target is never written.
TEST(SaveData, TheLogIsNeverWrittenThroughALink) {
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link");
    Game g;
    const std::string bait = g.beside("bait.txt");
    writeFile(bait, "bait");
    fs::remove(g.path("data/consolelog.txt"));
    if (fifo) ASSERT_EQ(mkfifo(g.path("data/consolelog.txt").c_str(), 0600), 0);
    else fs::create_symlink(bait, g.path("data/consolelog.txt"));
    const RunResult r = g.run(promptLines({"say hello"}) + "7 key space\n8 key enter\n9 close\n", {"-DEVMODE"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(splitLines(r.err, "\n"), std::string("gorv: data/consolelog.txt: ") +
                                                  (fifo ? "not a regular file" : "a link") +
                                                  ", removed: the log is written there anew"))
        << r.err;
    EXPECT_EQ(readFile(bait), "bait");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(g.path("data/consolelog.txt"))));
    EXPECT_EQ(count(g.log(), event("TEXT BANNER:", "hello", " 5 ")), 1u);
  }
}

TEST(SaveData, MissingSaveWithoutADefaultSaveIsFatal422) {
  Game g;
  fs::remove(g.path("save/savedata.ddf"));
  fs::remove(g.path("save/defaultsave.ddf"));
  RunResult r = g.run("1 key space\n");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_FALSE(fs::exists(g.path("save/savedata.ddf")));

  auto p = g.printed();
  const std::vector<std::string> report = {"ERROR CODE:  422 ", "LINE:  8123 ",
                                           "MISSING DEFAULT SAVE FILE - TRY REINSTALL"};
  EXPECT_NE(std::search(p.begin(), p.end(), report.begin(), report.end()), p.end());
  auto b = g.log();
  EXPECT_EQ(count(b, zoned({"ERROR:  422 ", "LINE:  8123 ", "MISSING DEFAULT SAVE FILE - TRY REINSTALL"})), 1u);
  EXPECT_EQ(b.back(), "=== GURU MEDITATION ===");
}

}  // namespace

namespace {

// Makes a socket at `path` (bound, then closed: the name stays).
void makeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof(addr.sun_path));
  std::copy(path.begin(), path.end(), addr.sun_path);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)), 0) << path;
  ::close(fd);
}

// Puts a non-file of `kind` at `path`: a folder, a FIFO, a socket, a link to /dev/zero or a
// link to nothing; "missing" leaves nothing there.
void plantNonFile(const std::string& path, const std::string& kind) {
  fs::remove(path);
  if (kind == "folder") writeFile(path + "/inside", "kept");
  else if (kind == "FIFO") ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  else if (kind == "socket") makeSocket(path);
  else if (kind == "link to /dev/zero") fs::create_symlink("/dev/zero", path);
  else if (kind == "broken link") fs::create_symlink("nothing-here", path);
  else ASSERT_EQ(kind, "missing");
}

}  // namespace

// A save that stands but cannot be read (mode 000, the engine run as its owner but not root) is
// moved aside as it stands before anything can replace it, and repaired as a missing save. In
// a folder that lets the player make files but not move this one (sticky, the save another
// user's), it is read and fails as ever, and no save of the run writes over it.
TEST(SaveData, AnUnreadableSaveIsNeverReplaced) {
  const std::string why = noOtherUser();
  if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
  for (const bool movable : {true, false}) {
    SCOPED_TRACE(movable ? "movable" : "in a sticky folder");
    Game g;
    g.setSave(kWhole);
    const fs::path top = fs::path(g.home()).parent_path();
    ASSERT_EQ(gorv::test::run({"/bin/chown", "-R", "65534:65534", top.string()}).exitCode, 0);
    fs::permissions(top, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    if (!movable) {
      ASSERT_EQ(chown(g.path("save").c_str(), 0, 0), 0);
      ASSERT_EQ(chown(g.path("save/savedata.ddf").c_str(), 0, 0), 0);
      fs::permissions(g.path("save"), fs::perms::all | fs::perms::sticky_bit);
    }
    fs::permissions(g.path("save/savedata.ddf"), fs::perms::none);
    g.launchThrough(kAsNobody);

    RunResult r = g.run(movable ? "2 key space\n" : "1 close\n", {}, 20);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (movable) {
      EXPECT_EQ(told(r, "gorv: save/savedata.ddf: cannot be read (error 70), moved aside to " + kCopy), 1u) << r.err;
      ASSERT_EQ(g.aside(), std::vector<std::string>{"savedata06-15-2024-093000.damaged"});
      EXPECT_EQ(readFile(g.path(kCopy)), kWhole);  // read as root
      EXPECT_EQ(g.save(), g.fallback());
      EXPECT_EQ(g.log().back(), event("SAVE FILE MISSING OR CORRUPT", "resetting to default"));
      // The next start plays from the repaired save.
      r = g.run("1 close\n", {}, 20);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(count(g.log(), event("ENGINE LOOP: ", "active!")), 1u);
      EXPECT_EQ(g.aside().size(), 1u);
    } else {
      EXPECT_EQ(told(r, "gorv: save/savedata.ddf: cannot be read (error 70), could not be moved aside"), 1u) << r.err;
      EXPECT_EQ(told(r, "gorv: save/savedata.ddf: cannot be read, nor moved aside: not saved over (error 70)"), 1u)
          << r.err;
      EXPECT_TRUE(g.aside().empty());
      EXPECT_EQ(g.save(), kWhole);
      EXPECT_EQ(count(g.log(), event("SAVEDATA SAVED:", "save/savedata.ddf")), 0u);
      EXPECT_EQ(count(g.log(), event("ENGINE LOOP: ", "active!")), 1u);
    }
  }
}

// A damaged save whose copy does not fit on the disk (a small file system mounted over the save
// folder for the run alone) is never replaced: the prompt's save and the exit save each try
// the copy again and fail, the prompt says so, and standard error says why once. The save
// folder is copied out before the mount goes with the run.
TEST(SaveData, ADamagedSaveWithoutACopyIsNeverReplaced) {
  if (geteuid() != 0 || !fs::exists("/usr/bin/unshare")) GTEST_SKIP() << "skipped: needs root and unshare -m";
  Game g;
  const std::string damaged = kWhole + std::string(40000, 'x') + "\r\n";
  g.setSave(damaged);
  const std::string save = g.path("save"), in = g.beside("save.in"), out = g.beside("save.out");
  g.launchThrough({"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                   "cp -a " + save + " " + in + " && mount -t tmpfs -o size=64k tmpfs " + save + " && cp -a " + in +
                       "/. " + save + "/ || exit 77; \"$0\" \"$@\"; rc=$?; cp -a " + save + " " + out + "; exit $rc"});
  RunResult r = g.run(promptLines({"save game"}) + "8 close\n", {"-DEVMODE"});
  if (r.exitCode == 77) GTEST_SKIP() << "skipped: needs the right to mount in a private mount namespace: " << r.err;
  ASSERT_EQ(r.exitCode, 0) << r.err;

  EXPECT_EQ(readFile(out + "/savedata.ddf"), damaged);
  for (const auto& f : fs::directory_iterator(out)) EXPECT_NE(f.path().extension(), ".damaged") << f.path();
  EXPECT_EQ(told(r, "gorv: save/savedata.ddf: damaged, and no copy of it could be made (error 61)"), 1u) << r.err;
  EXPECT_EQ(told(r, "gorv: save/savedata.ddf: damaged, and no copy of it could be made: not saved over (error 61)"),
            1u)
      << r.err;
  EXPECT_TRUE(has(g.printed(), "SAVE FAILED!"));
  EXPECT_FALSE(has(g.printed(), "GAME SAVED!"));
  EXPECT_EQ(count(g.log(), event("SAVEDATA SAVED:", "save/savedata.ddf")), 0u);
  EXPECT_EQ(count(g.log(), zoned({"ERROR:  61 ", "LINE:  8201 ", "DISK FULL"})), 2u);
}

// With the exit save off, every start loads the same damaged save: it is copied once, and each
// later start names that copy instead of making another.
TEST(SaveData, FiftyStartsKeepOneCopyOfTheSameDamagedSave) {
  Game g;
  g.setLine("data/engine.ddf", 16, "0");
  const std::string damaged = kWhole.substr(0, 33);
  g.setSave(damaged);
  for (int start = 1; start <= 50; ++start) {
    const RunResult r = g.run("1 close\n", {}, 20);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string line = start == 1 ? "damaged, copied to " : "damaged, a copy of it is kept already as ";
    ASSERT_EQ(told(r, "gorv: save/savedata.ddf: " + line + kCopy), 1u) << "start " << start << "\n" << r.err;
  }
  EXPECT_EQ(g.aside(), std::vector<std::string>{"savedata06-15-2024-093000.damaged"});
  EXPECT_EQ(readFile(g.path(kCopy)), damaged);
  EXPECT_EQ(g.save(), damaged);
}

// A copy of a damaged save killed before its rename left its temporary file (or a game shipped
// something at such a name): the next start removes it, whatever it is, and never follows a
// link.
TEST(SaveData, StartRemovesTheTemporaryCopiesThatAKillLeft) {
  Game g;
  g.setSave(kWhole);
  const std::string bait = g.beside("bait.txt");
  writeFile(bait, "bait");
  writeFile(g.path(kCopy + ".tmp"), kWhole.substr(0, 20));
  writeFile(g.path("save/savedata06-14-2024-235959-2.damaged.tmp"), "");
  fs::create_symlink(bait, g.path("save/savedata06-01-2024-000000.damaged.tmp"));
  const RunResult r = g.run("1 close\n", {}, 20);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> left;
  for (const auto& f : fs::directory_iterator(g.path("save"))) left.push_back(f.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"defaultsave.ddf", "savedata.ddf"}));
  EXPECT_EQ(readFile(bait), "bait");
  EXPECT_EQ(g.save(), kWhole);
}

// Whatever stands at the default save's name that is no file the engine reads is taken exactly
// as a missing default save: the same fatal error 422, the same log, and standard error says
// what stood there. Both for the repair of a missing save and for the erase.
TEST(SaveData, ANonFileAtTheDefaultSaveIsAMissingDefaultSave) {
  for (const bool erase : {false, true}) {
    SCOPED_TRACE(erase ? "-ERASESAVE" : "missing save");
    std::vector<std::string> missingLog;
    for (const std::string kind : {"missing", "folder", "FIFO", "socket", "link to /dev/zero"}) {
      SCOPED_TRACE(kind);
      Game g;
      if (!erase) fs::remove(g.path("save/savedata.ddf"));
      plantNonFile(g.path("save/defaultsave.ddf"), kind);
      const RunResult r = g.run("8 key space\n", erase ? std::vector<std::string>{"-ERASESAVE"} : std::vector<std::string>{}, 20);
      EXPECT_EQ(r.exitCode, 1) << r.err;
      const std::string said = kind == "missing" ? "missing" : "not a regular file, taken as missing";
      EXPECT_EQ(told(r, "gorv: save/defaultsave.ddf: " + said + " (error 422)"), 1u) << r.err;
      auto b = g.log();
      EXPECT_EQ(count(b, zoned({"ERROR:  422 ", erase ? "LINE:  8401 " : "LINE:  8123 ",
                                "MISSING DEFAULT SAVE FILE - TRY REINSTALL"})),
                1u);
      EXPECT_EQ(b.back(), "=== GURU MEDITATION ===");
      if (kind == "missing") missingLog = b;
      else EXPECT_EQ(b, missingLog);
      EXPECT_EQ(fs::exists(fs::symlink_status(g.path("save/savedata.ddf"))), erase);
    }
  }
}

// A broken link, a folder or a FIFO at the day's backup name takes that name: the erase backs
// the save up under the next free one and leaves what stood there as it was.
TEST(SaveData, ANonFileAtTheBackupNameNeverBlocksTheErase) {
  for (const std::string kind : {"broken link", "folder", "FIFO"}) {
    SCOPED_TRACE(kind);
    Game g;
    g.setSave(kWhole);
    const std::string taken = g.path("save/savedata06-15-2024.old");
    plantNonFile(taken, kind);
    const fs::file_type was = fs::symlink_status(taken).type();
    const RunResult r = g.run("8 key space\n", {"-ERASESAVE"}, 20);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(g.path("save/savedata06-15-2024-1.old")), kWhole);
    EXPECT_EQ(g.save(), g.fallback());
    EXPECT_EQ(fs::symlink_status(taken).type(), was);
    EXPECT_EQ(count(g.log(), event("SAVEDATA ERASED:", "save/savedata.ddf")), 1u);
    for (const auto& l : g.log()) EXPECT_EQ(l.rfind("ERROR:  75 ", 0), std::string::npos) << l;
  }
}

// A model name with a control character in it (a NUL among them) is damage: the save's bytes
// are kept as any damaged save's are, and the exit save holds no name, so that the next start
// reads a whole save instead of finding the same damage again.
TEST(SaveData, AControlCharacterInTheModelNameIsDamage) {
  for (const std::string& name : {std::string("Wr\0en", 5), std::string("Wr\x01" "en"), std::string("Wr\ten"),
                                 std::string("Wr\x7f" "en")}) {
    SCOPED_TRACE(int(name[2]));
    Game g;
    const std::string saved = "1,0,2,0,0,2,2,.8,.8,0\r\n0\r\n0\r\n0\r\n0\r\n\"" + name + "\"\r\n";
    g.setSave(saved);
    const RunResult r = g.run("1 close\n", {}, 20);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(told(r, "gorv: save/savedata.ddf: damaged, copied to " + kCopy), 1u) << r.err;
    ASSERT_EQ(g.aside(), std::vector<std::string>{"savedata06-15-2024-093000.damaged"});
    EXPECT_EQ(readFile(g.path(kCopy)), saved);
    EXPECT_EQ(g.save().substr(g.save().rfind('\n', g.save().size() - 2) + 1), "\"\"\r\n");
    const RunResult again = g.run("1 close\n", {}, 20);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err.find("damaged"), std::string::npos) << again.err;
  }
}
