// The erase through the save's one guard, and the last windows around the guard, through the real
// binary: another program or another run of the game acting while a save is flushed, six runs
// copying one damaged save at once, a lock that another run holds and never lets go, and a file
// system with neither a no-replace rename nor hard links. Faults come from the preloaded library
// of tests/support/fault_preload.c; a changed permission is the engine run as another user.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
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

// Another save than kWhole, as another run of the game would have written it.
const std::string kOther = "2,77,1,40,50,2,3,.7,.3,1\r\n1\r\n0\r\n1\r\n1\r\n\"lantern\"\r\n";

const std::string kBackup = "save/savedata06-15-2024.old";

// Writes `bytes` to `path` as another run of the game saves: whole under another name, then
// renamed over it.
void saveAsAnotherRun(const std::string& path, const std::string& bytes) {
  writeFile(path + ".other", bytes);
  fs::rename(path + ".other", path);
}

// The lines of standard error that hold `part`.
size_t linesHolding(const RunResult& r, const std::string& part) {
  size_t n = 0;
  for (const std::string& line : splitLines(r.err, "\n"))
    if (line.find(part) != std::string::npos) ++n;
  return n;
}

bool erased(const SaveGame& g) { return count(g.log(), event("SAVEDATA ERASED:", "save/savedata.ddf")) == 1; }

// ---------------------------------------------------------------------------------------------
// The erase

// The erase keeps the save's bytes as its backup, then replaces the save through the guard,
// never deleting it first: a reset that fails leaves the old save standing and nothing says
// erased, and every error names the file that failed. Before, the save was deleted first, so a
// default save the player cannot read, or a temporary name another run holds, left no save at
// all while the log said "SAVEDATA ERASED:"; a save that cannot be read had its failure blamed
// on the backup.
TEST(SaveErase, TheEraseNeverDeletesTheSaveAndNamesWhatFailed) {
  struct Case {
    const char* name;
    bool asNobody;
    std::function<void(SaveGame&)> prepare;
    std::function<std::string(SaveGame&)> events;  // and the arguments: see erasesAtStart
    bool erasesAtStart;                             // -ERASESAVE; else the prompt's "save erase"
    bool resets;                                    // the default save replaces the save
    std::string told;                               // a line of standard error, from "gorv: " on
  };
  int held = -1;  // another run's lock on the save's temporary name
  const Case cases[] = {
      {"a default save the player cannot read", true,
       [](SaveGame& g) { fs::permissions(g.path("save/defaultsave.ddf"), fs::perms::none); },
       [](SaveGame&) { return std::string("8 key space\n"); }, true, false,
       "gorv: save/defaultsave.ddf: PERMISSION DENIED - try running as administrator (error 70)"},
      {"another run holding the temporary name", false,
       [&](SaveGame& g) {
         writeFile(g.path("save/savedata.ddf.tmp"), "another run's save, half written");
         held = ::open(g.path("save/savedata.ddf.tmp").c_str(), O_RDONLY | O_CLOEXEC);
         ASSERT_EQ(::flock(held, LOCK_EX), 0);
       },
       [](SaveGame&) { return std::string("8 key space\n"); }, true, false,
       "gorv: save/savedata.ddf.tmp: being written by another run of the game (error 55)"},
      {"a save that became unreadable during play", true, [](SaveGame&) {},
       [](SaveGame& g) {
         return promptLines({"shell chmod 000 " + g.path("save/savedata.ddf"), "save erase"}) + "9 key space\n11 key space\n13 key space\n";
       },
       false, true, "gorv: save/savedata.ddf: cannot be read (error 70), moved aside to save/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SaveGame> g;
    if (c.asNobody) {
      std::string why;
      g = asNobody(why);
      if (!g) {
        std::cout << "skipped (" << why << "): " << c.name << "\n";
        continue;
      }
    } else {
      g = std::make_unique<SaveGame>();
    }
    g->setSave(kWhole);
    c.prepare(*g);
    const RunResult r = g->run(c.events(*g), c.erasesAtStart ? std::vector<std::string>{"-ERASESAVE"}
                                                             : std::vector<std::string>{"-DEVMODE"},
                               30);
    if (held >= 0) {
      ::close(held);
      held = -1;
    }
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(linesHolding(r, c.told), 1u) << r.err;
    EXPECT_EQ(linesHolding(r, ".old"), 0u) << r.err;
    EXPECT_EQ(erased(*g), c.resets);
    EXPECT_EQ(count(g->log(), event("SAVEDATA SAVED:", "save/savedata.ddf")), 0u);
    if (c.resets) {
      EXPECT_EQ(g->save(), g->fallback());
      const std::string aside = theOneAside(*g);
      ASSERT_NE(aside, "") << r.err;
      EXPECT_EQ(readFile(g->path(aside)), kWhole);
    } else {
      EXPECT_EQ(g->save(), kWhole);
      EXPECT_TRUE(g->aside().empty());
      for (const std::string& line : g->log())  // nothing erased, nothing announced
        EXPECT_NE(line.rfind("TEXT BANNER:", 0), 0u) << line;
    }
    EXPECT_FALSE(fs::exists(g->path("save/savedata06-15-2024.old.tmp")));
  }
}

// A save of another run that lands while the erase's backup is flushed, after the erase looked
// at the save, is kept by the guard before the default save replaces it. Before, the erase
// deleted it.
TEST(SaveErase, AnotherRunsSaveThatLandsDuringTheEraseIsKept) {
  SaveGame g;
  g.setSave(kWhole);
  const std::string release = g.beside("release");
  std::future<RunResult> run = std::async(std::launch::async, [&] {
    return g.run("8 key space\n", {"-ERASESAVE"}, 30,
                 preloaded({"GORV_FAULT_FSYNC_FILE=savedata06-15-2024.old", "GORV_FAULT_FSYNC_HOLD=" + release}));
  });
  ASSERT_TRUE(waitFor([&] { return fs::exists(release + ".held"); })) << "the erase never flushed its backup";
  saveAsAnotherRun(g.path("save/savedata.ddf"), kOther);
  writeFile(release, "");
  const RunResult r = run.get();
  ASSERT_EQ(r.exitCode, 0) << r.err;

  EXPECT_EQ(readFile(g.path(kBackup)), kWhole);
  const std::string copy = theOneAside(g);
  ASSERT_NE(copy, "") << r.err;
  EXPECT_EQ(readFile(g.path(copy)), kOther);
  EXPECT_EQ(told(r, "gorv: save/savedata.ddf: changed during play, copied to " + copy), 1u) << r.err;
  EXPECT_EQ(g.save(), g.fallback());
  EXPECT_TRUE(erased(g));
}

// The repair of a missing save with a default save the player cannot read names the default
// save, not the temporary file it never got to write.
TEST(SaveErase, ARepairFromAnUnreadableDefaultSaveNamesIt) {
  std::string why;
  std::unique_ptr<SaveGame> g = asNobody(why);
  if (!g) GTEST_SKIP() << "skipped: " << why;
  fs::remove(g->path("save/savedata.ddf"));
  fs::permissions(g->path("save/defaultsave.ddf"), fs::perms::none);
  const RunResult r = g->run("2 key space\n", {}, 20);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(told(r, "gorv: save/defaultsave.ddf: PERMISSION DENIED - try running as administrator (error 70)"), 1u)
      << r.err;
  EXPECT_EQ(told(r, "gorv: save/savedata.ddf: could not be reset to default (error 70)"), 1u) << r.err;
  EXPECT_EQ(linesHolding(r, ".tmp"), 0u) << r.err;
  EXPECT_FALSE(fs::exists(fs::symlink_status(g->path("save/savedata.ddf"))));
}

// ---------------------------------------------------------------------------------------------
// The guard's last windows

// Another program writes the save while the exit save flushes its temporary file (a slow disk):
// the guard looks after the flush, so the edit is kept before the save replaces it. Before, the
// guard looked before the flush, and the edit was replaced without a line.
TEST(SaveWindows, AnEditWhileTheSaveIsFlushedIsKept) {
  SaveGame g;
  g.setSave(kWhole);
  const std::string release = g.beside("release");
  std::future<RunResult> run = std::async(std::launch::async, [&] {
    return g.run("1 close\n", {}, 20,
                 preloaded({"GORV_FAULT_FSYNC_FILE=save/savedata.ddf.tmp", "GORV_FAULT_FSYNC_HOLD=" + release}));
  });
  ASSERT_TRUE(waitFor([&] { return fs::exists(release + ".held"); })) << "the exit save never flushed";
  saveAsAnotherRun(g.path("save/savedata.ddf"), kOther);
  writeFile(release, "");
  const RunResult r = run.get();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string copy = theOneAside(g);
  ASSERT_NE(copy, "") << r.err;
  EXPECT_EQ(readFile(g.path(copy)), kOther);
  EXPECT_EQ(told(r, "gorv: save/savedata.ddf: changed during play, copied to " + copy), 1u) << r.err;
  EXPECT_EQ(g.save(), kWhole);
}

// Six runs start at once on one damaged save of 15 MB, each copying it before it plays. Every
// temporary copy is locked from its creation, so no run takes another's live copy for a
// leftover, and runs that meet at one name wait for each other: every run ends well, says what
// it kept, and every copy holds the save's bytes. Before, the copy was written whole before its
// lock was taken: other runs removed a live copy, its writer failed with error 76, and runs in
// one second clashed with error 75.
TEST(SaveWindows, SixRunsCopyingOneDamagedSaveAtOnceAllKeepIt) {
  SaveGame g;
  std::string damaged(15 << 20, 'x');
  damaged.replace(0, kWhole.size(), kWhole);  // whole items, then garbage
  g.setSave(damaged);
  std::vector<std::future<RunResult>> runs;
  for (int k = 0; k < 6; ++k) {
    const std::string input = g.beside("input" + std::to_string(k) + ".txt");
    writeFile(input, "1 close\n");
    runs.push_back(std::async(std::launch::async, [&g, input] {
      return gorv::test::run({GORV_BINARY_DIR "/gorv", "-NOSAVE"},
                             {"GORV_PLATFORM=headless", "GORV_HOME=" + g.home(), "GORV_INPUT=" + input,
                              "GORV_DATE=06-15-2024", "GORV_CLOCK_START=09:30:00", "GORV_MAX_SECONDS=60"},
                             g.beside(""), 120);
    }));
  }
  for (auto& run : runs) {
    const RunResult r = run.get();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(linesHolding(r, "removed"), 0u) << r.err;
    EXPECT_EQ(linesHolding(r, "gorv: save/"), 1u) << r.err;
    EXPECT_EQ(linesHolding(r, "gorv: save/savedata.ddf: damaged, copied to ") +
                  linesHolding(r, "gorv: save/savedata.ddf: damaged, a copy of it is kept already as "),
              1u)
        << r.err;
  }
  const std::vector<std::string> copies = g.aside();
  ASSERT_FALSE(copies.empty());
  for (const std::string& copy : copies) EXPECT_TRUE(readFile(g.path("save/" + copy)) == damaged) << copy;
  for (const auto& entry : fs::directory_iterator(g.path("save")))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// Another run holds the lock of this run's new temporary file and never lets go (it was stopped
// while it cleared leftovers): the save waits as long as for any other run, then fails with error
// 55 and leaves the save and no temporary file. Before, the wait had no bound.
TEST(SaveWindows, ALockThatIsNeverLetGoIsWaitedForAWhileOnly) {
  SaveGame g;
  g.setSave(kWhole);
  const auto start = std::chrono::steady_clock::now();
  const RunResult r =
      g.run("1 close\n", {}, 20,
            preloaded({"GORV_FAULT_FILE=save/savedata.ddf.tmp", "GORV_FAULT_FLOCK=held"}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(told(r, "gorv: save/savedata.ddf.tmp: being written by another run of the game (error 55)"), 1u) << r.err;
  EXPECT_EQ(count(g.log(), event("SAVEDATA SAVED:", "save/savedata.ddf")), 0u);
  EXPECT_EQ(g.save(), kWhole);
  EXPECT_FALSE(fs::exists(g.path("save/savedata.ddf.tmp")));
}

// A save folder on a file system with neither a no-replace rename nor hard links (shared
// folders of a virtual machine, exFAT on a stick): a damaged save is still copied, a FIFO at the
// save is still moved aside and the save repaired, and the erase still keeps its backup, each at
// a free name that nothing is renamed over. Before, no copy could ever be made there ("no copy
// of it could be made: not saved over (error 70)" at every save), a FIFO made every start exit
// 1, and error 70 blamed a permission the player lacked.
TEST(SaveWindows, AFileSystemWithoutNoReplaceRenameOrHardLinksStillKeepsEverySave) {
  const std::string damaged = kWhole + "garbage\r\n";
  struct Case {
    const char* name;
    std::function<void(SaveGame&)> prepare;
    std::string events;
    std::vector<std::string> args;
    std::string told;  // after "gorv: save/savedata.ddf: "
    std::function<void(SaveGame&, const std::string& kept)> check;
  };
  const Case cases[] = {
      {"a damaged save", [&](SaveGame& g) { g.setSave(damaged); }, "1 close\n", {}, "damaged, copied to ",
       [&](SaveGame& g, const std::string& kept) {
         EXPECT_EQ(readFile(g.path(kept)), damaged);
         EXPECT_EQ(count(g.log(), event("SAVEDATA SAVED:", "save/savedata.ddf")), 1u);
         EXPECT_EQ(g.save(), kWhole);
       }},
      {"a FIFO at the save",
       [](SaveGame& g) {
         fs::remove(g.path("save/savedata.ddf"));
         ASSERT_EQ(mkfifo(g.path("save/savedata.ddf").c_str(), 0600), 0);
       },
       "2 key space\n", {}, "not a regular file, moved aside to ",
       [](SaveGame& g, const std::string& kept) {
         EXPECT_EQ(fs::symlink_status(g.path(kept)).type(), fs::file_type::fifo);
         EXPECT_EQ(g.save(), g.fallback());
       }},
      {"the erase", [](SaveGame& g) { g.setSave(kWhole); }, "8 key space\n", {"-ERASESAVE"}, "",
       [](SaveGame& g, const std::string&) {
         EXPECT_EQ(g.save(), g.fallback());
         EXPECT_TRUE(erased(g));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveGame g;
    writeFile(g.path("save/savedata06-15-2024-093000.damaged"), "taken: the copy takes the next free name");
    writeFile(g.path(kBackup), "taken: the backup takes the next free name");
    c.prepare(g);
    const RunResult r = g.run(c.events, c.args, 20, preloaded({"GORV_FAULT_NO_LINKS=1"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(linesHolding(r, "error 70"), 0u) << r.err;
    EXPECT_EQ(readFile(g.path("save/savedata06-15-2024-093000.damaged")), "taken: the copy takes the next free name");
    std::string kept;
    if (c.told.empty()) {
      EXPECT_EQ(readFile(g.path(kBackup)), "taken: the backup takes the next free name");
      kept = "save/savedata06-15-2024-1.old";
      EXPECT_EQ(readFile(g.path(kept)), kWhole);
      EXPECT_EQ(r.err.find("save/"), std::string::npos) << r.err;
    } else {
      kept = "save/savedata06-15-2024-093000-1.damaged";
      EXPECT_EQ(told(r, "gorv: save/savedata.ddf: " + c.told + kept), 1u) << r.err;
    }
    c.check(g, kept);
  }
}

}  // namespace
