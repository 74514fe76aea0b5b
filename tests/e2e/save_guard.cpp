// The save's one guard through the real binary: a save that the run has not read whole is never
// written over, whatever the disk, the permissions or another run of the game do to it. A
// failing disk is a preloaded library (tests/support/fault_preload.c) that fails the system
// calls on the save; a changed permission is the engine run as another user. In every case the
// player's bytes are kept in the save folder, or a save played from them still holds them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "save_game.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::readFile;
using gorv::test::RunResult;
using gorv::test::writeFile;
using namespace gorv::test::e2e;

// The settings that preload the faults `settings` on the save.
std::vector<std::string> faults(std::vector<std::string> settings) {
  settings.insert(settings.begin(), "GORV_FAULT_FILE=save/savedata.ddf");
  return preloaded(settings);
}

const std::vector<std::string> kRepairScreen = {"SAVE FILE MISSING OR CORRUPT", "resetting to default", "",
                                                "Fixture WILL NOW CLOSE! PLEASE RELAUNCH!"};

bool shows(const std::vector<std::string>& printed, const std::vector<std::string>& lines) {
  return std::search(printed.begin(), printed.end(), lines.begin(), lines.end()) != printed.end();
}

// A disk that fails under the save, for good or for a moment. Only "no such file" means that the
// save is missing: a save that cannot be read after a second try is moved aside (a rename needs
// no read) and repaired as a missing one; one that the second try reads whole is played, and the
// exit save writes its values back. Before, a failing read played zeros and the exit save wrote
// them over the player's file, and a failing look took the save for missing and put the default
// save in its place.
TEST(SaveGuard, AFailingDiskNeverCostsThePlayerTheSave) {
  struct Case {
    const char* name;
    std::vector<std::string> faults;
    bool link;         // the save is a link to a file outside the save folder
    bool repaired;     // moved aside and repaired; else played and saved again
    std::string told;  // the line on standard error, after "gorv: save/savedata.ddf: "
  };
  const Case cases[] = {
      {"a read that fails every time", {"GORV_FAULT_READ=EIO:-1"}, false, true,
       "cannot be read (error 75), moved aside to " + kCopy},
      {"a read that fails once", {"GORV_FAULT_READ=EIO:1"}, false, false,
       "could not be read (error 75), read whole at a second try"},
      {"a look that fails for a moment", {"GORV_FAULT_LSTAT=EIO:100ms", "GORV_FAULT_STAT=EIO:100ms"}, false, false,
       "could not be read (error 75), read whole at a second try"},
      {"a link into a folder that may not be searched", {"GORV_FAULT_STAT=EACCES:-1", "GORV_FAULT_OPEN=EACCES:-1"},
       true, true, "cannot be read (error 70), moved aside to " + kCopy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveGame g;
    const std::string elsewhere = g.beside("elsewhere.ddf");
    if (c.link) {
      writeFile(elsewhere, kWhole);
      fs::remove(g.path("save/savedata.ddf"));
      fs::create_symlink(elsewhere, g.path("save/savedata.ddf"));
    } else {
      g.setSave(kWhole);
    }
    const RunResult r = g.run(c.repaired ? "2 key space\n" : "1 close\n", {}, 20, faults(c.faults));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(told(r, "gorv: save/savedata.ddf: " + c.told), 1u) << r.err;
    if (c.repaired) {
      ASSERT_EQ(g.aside(), std::vector<std::string>{fs::path(kCopy).filename().string()});
      EXPECT_EQ(fs::symlink_status(g.path(kCopy)).type(), c.link ? fs::file_type::symlink : fs::file_type::regular);
      EXPECT_EQ(readFile(g.path(kCopy)), kWhole);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(g.path("save/savedata.ddf"))));
      EXPECT_EQ(g.save(), g.fallback());
      EXPECT_TRUE(shows(g.printed(), kRepairScreen));
      EXPECT_EQ(g.log().back(), event("SAVE FILE MISSING OR CORRUPT", "resetting to default"));
    } else {
      EXPECT_TRUE(g.aside().empty());
      EXPECT_EQ(g.save(), kWhole);
      EXPECT_EQ(count(g.log(), event("SAVEDATA SAVED:", "save/savedata.ddf")), 1u);
    }
    if (c.link) {
      EXPECT_EQ(readFile(elsewhere), kWhole);
    }
  }
}

// The start removes only the temporary files that the engine itself writes, and names each on
// standard error; a file of the player's that only looks like one stays as it is.
TEST(SaveGuard, OnlyTheEnginesOwnLeftoversAreRemoved) {
  SaveGame g;
  g.setSave(kWhole);
  const std::vector<std::string> players = {"save/savedata - my notes.damaged.tmp",
                                            "save/savedata06-14-2024-2359.damaged.tmp",
                                            "save/savedata06-14-2024-235959-.damaged.tmp",
                                            "save/savedata.ddf.tmp.bak"};
  const std::vector<std::string> engines = {"save/savedata.ddf.tmp", "save/savedata06-14-2024-235959.damaged.tmp",
                                            "save/savedata06-14-2024-235959-2.damaged.tmp"};
  for (const std::string& name : players) writeFile(g.path(name), "the player's own " + name);
  for (const std::string& name : engines) writeFile(g.path(name), "9,9,9");

  const RunResult r = g.run("1 close\n", {}, 20);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const std::string& name : players) EXPECT_EQ(readFile(g.path(name)), "the player's own " + name);
  for (const std::string& name : engines) {
    EXPECT_FALSE(fs::exists(g.path(name))) << name;
    EXPECT_EQ(told(r, "gorv: " + name + ": a temporary file left by an earlier run, removed"), 1u) << r.err;
  }
  EXPECT_EQ(g.save(), kWhole);
}

// Two runs of the game on one game folder, the second starting while the first writes its save
// (held between its temporary file and its rename). The second's start leaves the first's
// temporary file alone, and its own save waits for the first's and then keeps it before writing
// over it: both players' bytes are kept. Before, the second's start removed the first's
// temporary file, and the first's save failed as "missing".
TEST(SaveGuard, TwoRunsSavingAtOnceBothKeepTheirSaves) {
  SaveGame g;
  g.setSave(kWhole);
  const std::string release = g.beside("release");
  // The first run's changes: 250 shells, its save held before its rename until the release.
  std::future<RunResult> first = std::async(std::launch::async, [&] {
    return g.run(promptLines({"change currency", "250"}) + "8 close\n", {"-DEVMODE"}, 60,
                 faults({"GORV_FAULT_HOLD=" + release}));
  });
  ASSERT_TRUE(waitFor([&] { return fs::exists(release + ".held"); })) << "the first run never saved";
  ASSERT_TRUE(fs::exists(g.path("save/savedata.ddf.tmp")));

  // The second run, with an input file and a screen of its own.
  const std::string input = g.beside("second-input.txt");
  writeFile(input, "1 close\n");
  std::future<RunResult> second = std::async(std::launch::async, [&] {
    return gorv::test::run({GORV_BINARY_DIR "/gorv"},
                           {"GORV_PLATFORM=headless", "GORV_HOME=" + g.home(), "GORV_INPUT=" + input,
                            "GORV_DATE=06-15-2024", "GORV_CLOCK_START=09:30:00", "GORV_MAX_SECONDS=60"},
                           g.beside(""), 120);
  });
  // Once the second has loaded the save as it stood, the first goes on.
  ASSERT_TRUE(waitFor([&] { return count(g.log(), event("SAVEDATA LOADED:", "save/savedata.ddf")) >= 2; }));
  writeFile(release, "");
  const RunResult a = first.get(), b = second.get();
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_EQ(b.exitCode, 0) << b.err;

  const std::string firsts = "3,250,1,160,90,4,3,.7,.3,2\r\n1\r\n2\r\n0\r\n1\r\n\"lantern\"\r\n";
  EXPECT_EQ(a.err.find("save/savedata.ddf"), std::string::npos) << a.err;
  const std::string copy = theOneAside(g);
  ASSERT_NE(copy, "");
  EXPECT_EQ(told(b, "gorv: save/savedata.ddf: changed during play, copied to " + copy), 1u) << b.err;
  EXPECT_EQ(readFile(g.path(copy)), firsts);
  EXPECT_EQ(g.save(), kWhole);
  EXPECT_EQ(count(g.log(), event("SAVEDATA SAVED:", "save/savedata.ddf")), 2u);
  EXPECT_FALSE(fs::exists(g.path("save/savedata.ddf.tmp")));
}

const fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;

// An unreadable save that could not be moved aside (mode 000 in a save folder of mode 555) is
// mended by the player during play, as its error invites (here through the prompt's shell).
// The exit save finds a save that it never read: it keeps a copy before writing over it.
// Before, "readable now" was taken as "replaced by someone else", and the values the run played
// with were written over the mended save.
TEST(SaveGuard, ASaveMendedDuringPlayIsKeptBeforeItIsSavedOver) {
  std::string why;
  std::unique_ptr<SaveGame> g = asNobody(why);
  if (!g) GTEST_SKIP() << "skipped: " << why;
  g->setSave(kWhole);
  fs::permissions(g->path("save/savedata.ddf"), fs::perms::none);
  fs::permissions(g->path("save"), kReadOnlyFolder);

  const std::string mend = "shell chmod 755 " + g->path("save") + " && chmod 644 " + g->path("save/savedata.ddf");
  const RunResult r = g->run(promptLines({mend}) + "8 close\n", {"-DEVMODE"}, 20);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(told(r, "gorv: save/savedata.ddf: cannot be read (error 70), could not be moved aside"), 1u) << r.err;
  const std::string copy = theOneAside(*g);
  ASSERT_NE(copy, "");
  EXPECT_EQ(told(r, "gorv: save/savedata.ddf: changed during play, copied to " + copy), 1u) << r.err;
  EXPECT_EQ(readFile(g->path(copy)), kWhole);
  EXPECT_NE(g->save(), kWhole);
  EXPECT_EQ(count(g->log(), event("SAVEDATA SAVED:", "save/savedata.ddf")), 1u);
}

// A missing save's repair that cannot write its save (a save folder of mode 555), or that finds
// in the save's place a file it can neither read nor move aside (beyond 16 MB, in such a
// folder), says so on its screen and on standard error instead of "resetting to default", ends
// as a failure, and leaves what stood there as it was. Before, the screen said "resetting to
// default ... PLEASE RELAUNCH!" at every start while the write failed.
TEST(SaveGuard, ARepairThatCannotWriteSaysSo) {
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "a save beyond 16 MB" : "no save");
    std::string why;
    std::unique_ptr<SaveGame> g = asNobody(why);
    if (!g) GTEST_SKIP() << "skipped: " << why;
    const std::string save = g->path("save/savedata.ddf");
    fs::remove(save);
    if (large) {
      writeFile(save, kWhole);
      fs::resize_file(save, uint64_t(3) << 30);
      ASSERT_EQ(chown(save.c_str(), 65534, 65534), 0);
    }
    fs::permissions(g->path("save"), kReadOnlyFolder);

    const RunResult r = g->run("2 key space\n", {}, 20);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(shows(g->printed(), {"SAVE FILE MISSING OR CORRUPT", "could not reset to default (error 70)", "",
                                     "Fixture WILL NOW CLOSE!"}))
        << readFile(g->printedPath());
    EXPECT_FALSE(shows(g->printed(), {"resetting to default"}));
    EXPECT_EQ(told(r, "gorv: save/savedata.ddf: could not be reset to default (error 70)"), 1u) << r.err;
    EXPECT_EQ(g->log().back(), zoned({"ERROR:  70 ", "LINE:  8124 ", "PERMISSION DENIED - try running as administrator"}));
    if (large) {
      EXPECT_EQ(told(r, "gorv: save/savedata.ddf: larger than 16 MB, could not be moved aside"), 1u) << r.err;
      EXPECT_EQ(fs::file_size(save), uint64_t(3) << 30);
      std::string start(kWhole.size(), '\0');
      std::ifstream(save, std::ios::binary).read(start.data(), std::streamsize(start.size()));
      EXPECT_EQ(start, kWhole);
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(save)));
    }
    EXPECT_TRUE(g->aside().empty());
  }
}

}  // namespace
