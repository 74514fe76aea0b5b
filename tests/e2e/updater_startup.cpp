// The update check and the clean-up of leftovers in the real binary: "-UPDATE" on the demo (a
// developer build) and "-FIX" on the minimal game, whose downloads run the fake tools of
// tests/fixtures/updater-net put first on PATH (nothing reaches the network).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::readFile;
using gorv::test::writeFile;
using namespace gorv::test::e2e;

const std::string kMinimal = GORV_FIXTURES "/minimal";
const std::string kDemo = GORV_SOURCE_DIR "/demo";
const std::string kNet = GORV_FIXTURES "/updater-net";

class UpdaterRun : public GameCopy {
 public:
  explicit UpdaterRun(const std::string& source) : GameCopy(source) {
    gorv::test::copyTree(kNet, beside("net"));
    for (const char* s : {"bin/wget", "bin/curl", "bin/chmod", "server/updater"})
      fs::permissions(beside("net") + "/" + s, fs::perms::owner_all, fs::perm_options::add);
  }
  std::string server() const { return beside("net") + "/server"; }
  std::vector<std::string> env() const {
    const char* path = std::getenv("PATH");
    auto e = datedAndPrinted(120);
    e.push_back("PATH=" + beside("net") + "/bin:" + (path ? path : "/usr/bin:/bin"));
    e.push_back("GORV_FAKE_SERVER=" + server());
    return e;
  }
};

TEST(UpdaterStartup, DemoIsADeveloperBuildAndFetchesNothing) {
  UpdaterRun game(kDemo);
  game.copyFresh(kDemo);
  const auto r = game.run(spacePresses(0.5, 50), {"-UPDATE"}, game.env());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto log = logBodies(game.logText());
  EXPECT_TRUE(inOrder(log, {event("TEXT BANNER:", "Saltmarsh Lantern cannot update as this is a developer build!",
                                  " 61 "),
                            event("UPDATE CHECK:", "Blocked due to developer build!")}))
      << game.logText();
  // Nothing fails on the way to the shutdown.
  for (const auto& l : log) {
    if (l.rfind("SYSTEM QUIT REQUESTED!", 0) == 0) break;
    EXPECT_EQ(l.rfind("ERROR:", 0), std::string::npos) << l;
  }
  EXPECT_FALSE(fs::exists(game.server() + "/calls.txt"));
}

TEST(UpdaterStartup, RepairCleansLeftoversThenHandsOver) {
  UpdaterRun game(kMinimal);
  game.copyFresh(kMinimal);
  game.setLine("data/engine.ddf", 112, "1.0");
  game.setLine("data/engine.ddf", 114, "https://updates.example.invalid/fixture/checkupdate.ddf");
  // What an earlier update left behind, and a file that only looks like it.
  writeFile(game.path("fixtureupdater_linux"), "old");
  writeFile(game.path("fixtureupdate.zip"), "old");
  writeFile(game.path("fixtureupdater_linux.txt"), "mine");
  // The server offers version 1.0 again: a repair fetches the updater anyway.
  std::string descriptor = "1.0\r\n";
  for (int i = 2; i <= 20; ++i)
    descriptor += (i == 3 ? "https://updates.example.invalid/fixture/fixtureupdater_linux" : "x") + std::string("\r\n");
  descriptor += "fixtureupdater\r\n";
  writeFile(game.server() + "/checkupdate.ddf", descriptor);
  fs::copy_file(game.server() + "/updater", game.server() + "/fixtureupdater_linux");
  // The installation vouches for the updater ("sha256sum" of the fixture's program).
  const auto r0 = gorv::test::run({"/usr/bin/sha256sum", "fixtureupdater_linux"}, {}, game.server());
  ASSERT_EQ(r0.exitCode, 0);
  writeFile(game.path("data/updater.sha256"), r0.out);

  const auto r = game.run(spacePresses(0.5, 50), {"-FIX"}, game.env());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto log = logBodies(game.logText());
  EXPECT_TRUE(inOrder(log, {event("UPDATER FILE DELETED!", ""), event("ENGINE REPAIR:", "Initialised!"),
                            event("ENGINE REPAIR:", "solution found!"),
                            event("ENGINE REPAIR:", "Downloading repair file!"),
                            event("ENGINE REPAIR:", "Launching engine updater!")}))
      << game.logText();
  EXPECT_FALSE(fs::exists(game.path("fixtureupdate.zip")));
  EXPECT_TRUE(fs::exists(game.path("fixtureupdater_linux.txt")));
  EXPECT_TRUE(fs::exists(game.path("checkupdate.ddf")));  // left for the updater
  // The updater runs on its own; its note is renamed into place whole.
  ASSERT_TRUE(gorv::test::waitUntil([&] { return fs::exists(game.path("updater-ran.txt")); }));
  EXPECT_EQ(readFile(game.path("updater-ran.txt")), "updater ran: ./fixtureupdater_linux\n");
}

}  // namespace
