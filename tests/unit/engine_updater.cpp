// The update check and the clean-up of update leftovers. The downloads run fake `wget`,
// `curl` and batch downloader scripts (tests/fixtures/updater-net) put first on PATH, which
// copy files from a fixture "server" folder and record their arguments: nothing reaches the
// network. The check runs on a small world, so its closing frame and banners really draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "engine_loop_harness.h"
#include "platform/gfx/text.h"
#include "platform/sys/sha256.h"
#include "updater/updater.h"

namespace gorv::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDescriptorAddress = "https://updates.example.invalid/fixture/checkupdate.ddf";
constexpr const char* kUpdaterAddress = "https://updates.example.invalid/fixture/";
constexpr gfx::Pixel ICON = gfx::rgba(250, 200, 0, 255);
constexpr gfx::Pixel BACKDROP = gfx::rgba(30, 160, 220, 255);

// The descriptor's 21 items, each on its own line.
struct Descriptor {
  std::string version = "2.0";
  std::string zip = "fixtureupdater";
  std::string mac = std::string(kUpdaterAddress) + "fixtureupdater_macos";
  std::string lnx = std::string(kUpdaterAddress) + "fixtureupdater_linux";
  std::string win = std::string(kUpdaterAddress) + "fixtureupdater_win.exe";

  std::string bytes() const {
    const std::vector<std::string> items = {version, mac, lnx, win, "https://x.invalid/full.zip", "w.zip", "m.zip",
                                            "l.zip", "https://x.invalid/unzip.exe", "1", "fixture", "fixture.exe",
                                            "fixture", "fixture", "readme.txt", "changes.txt", "manual.pdf",
                                            "src.zip", "updsrc.zip", "updater2.zip", zip};
    std::string s;
    for (const auto& i : items) s += i + "\r\n";
    return s;
  }
};

class UpdaterTest : public WorldScreenTest {
 protected:
  // A space every half second closes each banner once it is typed.
  static std::string spaces() { return spacePresses(0.5, 115); }

  void SetUp() override {
    world(spaces());
    Engine& g = e();
    Metadata& m = g.meta;
    m.TITLE = "Fixture";
    m.VERSIONNO = "1.0";
    m.UPDATELINK = kDescriptorAddress;
    m.DLOC = "data/";
    m.SLOC = "save/";
    m.DEFAULTFONTSIZE = 8;
    m.POCKETHUDANISPEED = 240;
    m.TEXTBANNERRESX = 320;
    m.TEXTBANNERRESY = 64;
    m.LOADICONRESX = 16;
    m.LOADICONRESY = 16;
    m.EXITSAVE = 1;
    g.display.TEXTBANNER = float(solid(8, 8, gfx::rgba(20, 30, 90, 255)));
    g.display.TEXTBANNERNAME = float(solid(8, 8, gfx::rgba(200, 120, 40, 255)));
    g.display.LOADICON = float(solid(4, 4, ICON));
    g.p.text.selectFont(gfx::FONT_BUILTIN_8);
    g.boot.ROS = "lnx";
    g.settings.SOUNDMODE = 2;
    fs::create_directories(dir / "save");
    m.MUSELOC = "music/";
    writeFile(dir / "music/musicfiles.ddf", "title\r\n");

    copyTree(std::string(GORV_FIXTURES) + "/updater-net", dir / "net");
    for (const char* script : {"bin/wget", "bin/curl", "bin/chmod", "utility/windownloader.bat", "server/updater"})
      fs::permissions(dir / (std::string("net/") + script), fs::perms::owner_all, fs::perm_options::add);
    for (const char* name : {"PATH", "GORV_FAKE_SERVER"}) {
      const char* v = std::getenv(name);
      env_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    const char* path = std::getenv("PATH");
    ::setenv("PATH", (dir / "net/bin" + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    ::setenv("GORV_FAKE_SERVER", server().c_str(), 1);
  }

  void restoreEnvironment() {
    for (const auto& [name, value] : env_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    env_.clear();
  }
  void TearDown() override {
    restoreEnvironment();
    WorldScreenTest::TearDown();
  }
  // A fresh engine on the same folder (after a hand-over has shut the one before down).
  void SetUpAgain() {
    restoreEnvironment();
    SetUp();
  }

  std::string server() const { return dir / "net/server"; }
  std::string updaterBytes() const { return readFile(dir / "net/server/updater"); }

  // The server offers `d`, and the updater program under every system's name.
  void offer(const Descriptor& d) {
    writeFile(server() + "/checkupdate.ddf", d.bytes());
    for (const char* suffix : {"_linux", "_macos", "_win.exe"}) {
      const std::string to = server() + "/fixtureupdater" + suffix;
      writeFile(to, updaterBytes());
      fs::permissions(to, fs::perms::owner_all, fs::perm_options::add);
    }
  }
  // The installation trusts the fixture's updater under `name`.
  void trust(const std::string& name = "fixtureupdater_linux") {
    writeFile(dir / "data/updater.sha256", sys::sha256Hex(updaterBytes()) + "  " + name + "\n");
  }

  // Runs the check; true when it ended the process (the hand-over).
  bool check() {
    try {
      UPDATECHECK(e());
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exitCode, 0);
      return true;
    }
    return false;
  }

  // The calls the fake tools received, one line each.
  std::vector<std::string> calls() const {
    const std::string path = server() + "/calls.txt";
    return fs::exists(path) ? splitLines(readFile(path), "\n") : std::vector<std::string>{};
  }

  // The log's events, without the header line and without the lines that other subsystems
  // write on the way (music, the save, the shutdown's unloads of this small world).
  std::vector<std::string> updaterEvents() const {
    std::vector<std::string> out;
    for (const auto& l : events())
      for (const char* t : {"UPDATE CHECK:", "ENGINE REPAIR", "TEXT BANNER:", "SYSTEM QUIT"})
        if (l.rfind(t, 0) == 0) out.push_back(l);
    return out;
  }
  static std::string banner(const std::string& text) { return ev("TEXT BANNER:", text, files::numberText(float(text.size())) + " "); }
  static std::string update(const std::string& text) { return ev("UPDATE CHECK:", text); }
  static std::string repair(const std::string& text) { return ev("ENGINE REPAIR:", text); }

  bool marker() {
    // The updater runs on its own after the engine has let it go; it writes its note under
    // another name and renames it, so the note is whole once it is there.
    return waitUntil([&] { return fs::exists(dir / "updater-ran.txt"); });
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> env_;
};

TEST_F(UpdaterTest, DeveloperBuildRefusesUpdateAndRepair) {
  // "DEV" anywhere, case counted; no tool runs, and the screen ends on a world frame.
  struct Case {
    const char* version;
    float repair;
  };
  for (const Case c : {Case{"0.1 DEV", 0}, Case{"DEV", 1}, Case{"2.0-preDEVEL", 0}, Case{"0.9 DEV", 1}}) {
    SCOPED_TRACE(c.version);
    clearLog();
    e().meta.VERSIONNO = c.version;
    e().sw.FIXGORV = c.repair;
    const int64_t frames = e().clock.FRAMES;
    EXPECT_FALSE(check());
    const std::string text = c.repair == 1 ? "Fixture cannot repair as this is a developer build!"
                                           : "Fixture cannot update as this is a developer build!";
    const std::string blocked = "Blocked due to developer build!";
    EXPECT_EQ(updaterEvents(), (std::vector<std::string>{banner(text), c.repair == 1 ? repair(blocked) : update(blocked)}));
    EXPECT_EQ(e().updater.FINDDEV, 0);
    EXPECT_GT(e().clock.FRAMES, frames);
  }
  EXPECT_TRUE(calls().empty());

  // Lower-case "dev" is no developer build: the check goes on (and finds no server).
  clearLog();
  e().meta.VERSIONNO = "1.0 dev";
  e().sw.FIXGORV = 0;
  EXPECT_FALSE(check());
  EXPECT_EQ(calls().size(), 1u);
}

TEST_F(UpdaterTest, NoDescriptorCannotConnect) {
  // A descriptor left from an earlier run is not taken for an answer of the server.
  writeFile(dir / "checkupdate.ddf", Descriptor().bytes());
  EXPECT_FALSE(check());
  EXPECT_EQ(updaterEvents(), (std::vector<std::string>{
                                 banner("Fixture will now check for updates!"), update("Initialised!"),
                                 banner("Cannot connect to server!"), update("Cannot connect to update server!")}));
  // The address is one argument, after the end of the options.
  EXPECT_EQ(calls(), (std::vector<std::string>{std::string("wget [-q] [--] [") + kDescriptorAddress + "]"}));
  EXPECT_FALSE(fs::exists(dir / "checkupdate.ddf"));
  EXPECT_FALSE(fs::exists(dir / "checkupdate.ddf.1"));
  EXPECT_FALSE(fs::exists(dir / "save/savedata.ddf"));
  EXPECT_EQ(e().settings.SOUNDMODE, 2);
}

TEST_F(UpdaterTest, EqualVersionsAreUpToDate) {
  Descriptor d;
  d.version = "1.0";
  offer(d);
  trust();
  EXPECT_FALSE(check());
  EXPECT_EQ(updaterEvents(), (std::vector<std::string>{
                                 banner("Fixture will now check for updates!"), update("Initialised!"),
                                 banner("Fixture is up to date!"), update("1.0 is the current version!")}));
  // Nothing saved, the sound untouched, the descriptor gone, no updater fetched.
  EXPECT_FALSE(fs::exists(dir / "save/savedata.ddf"));
  EXPECT_EQ(e().settings.SOUNDMODE, 2);
  EXPECT_FALSE(fs::exists(dir / "checkupdate.ddf"));
  EXPECT_EQ(calls().size(), 1u);
  EXPECT_EQ(e().updater.descriptor.UPDATEUPDATERZIP, "fixtureupdater");
  EXPECT_EQ(e().updater.descriptor.UPDATETYPE, 1);
}

TEST_F(UpdaterTest, NewVersionHandsOverToTheTrustedUpdater) {
  offer(Descriptor());
  trust();
  EXPECT_TRUE(check());
  // Nothing fails before the shutdown, which runs between the download and the launch.
  for (const auto& l : events()) {
    if (l.rfind("SYSTEM QUIT", 0) == 0) break;
    EXPECT_EQ(l.rfind("ERROR:", 0), std::string::npos) << l;
  }
  auto ev = updaterEvents();
  ASSERT_EQ(ev.size(), 7u);
  EXPECT_EQ(ev[5].rfind("SYSTEM QUIT REQUESTED!", 0), 0u);
  ev.erase(ev.begin() + 5);
  EXPECT_EQ(ev, (std::vector<std::string>{banner("Fixture will now check for updates!"), update("Initialised!"),
                                          banner("A new version of Fixture is available!"),
                                          update("Update to 2.0 available!"), update("Downloading 2.0 updater!"),
                                          update("Launching 2.0 updater!")}));
  EXPECT_TRUE(marker());
  EXPECT_EQ(readFile(dir / "updater-ran.txt"), "updater ran: ./fixtureupdater_linux\n");
  EXPECT_EQ(calls(), (std::vector<std::string>{std::string("wget [-q] [--] [") + kDescriptorAddress + "]",
                                               std::string("wget [-q] [--] [") + kUpdaterAddress + "fixtureupdater_linux]",
                                               "chmod [+x] [./fixtureupdater_linux]"}));
  // Saved before the hand-over with the player's sound mode; the descriptor stays for the updater.
  EXPECT_EQ(e().quit.RUNUPDATE, 1);
  EXPECT_EQ(e().settings.SOUNDMODE, 1);
  const auto save = splitLines(readFile(dir / "save/savedata.ddf"), "\r\n");
  ASSERT_FALSE(save.empty());
  EXPECT_NE(save[0].find(",2,"), std::string::npos) << save[0];
  EXPECT_TRUE(fs::exists(dir / "checkupdate.ddf"));
}

TEST_F(UpdaterTest, RepairFetchesTheUpdaterEvenWhenVersionsAreEqual) {
  Descriptor d;
  d.version = "1.0";
  offer(d);
  trust();
  e().sw.FIXGORV = 1;
  EXPECT_TRUE(check());
  EXPECT_EQ(e().updater.descriptor.NEWVERSIONNO, "FIX GORV");
  const auto ev = updaterEvents();
  const std::vector<std::string> want = {banner("Fixture will now attempt to repair!"), repair("Initialised!"),
                                         banner("Fixture has found a potential fix!"), repair("solution found!"),
                                         repair("Downloading repair file!")};
  ASSERT_GE(ev.size(), want.size() + 2);
  EXPECT_EQ(std::vector<std::string>(ev.begin(), ev.begin() + long(want.size())), want);
  EXPECT_EQ(ev.back(), repair("Launching engine updater!"));
  EXPECT_TRUE(marker());
}

TEST_F(UpdaterTest, UntrustedUpdaterIsRefusedAndDeleted) {
  // A program changed on the way, a list that does not vouch for it, or no list at all: the
  // program is deleted unstarted and the engine goes on with the player's sound.
  const std::string good = sys::sha256Hex(readFile(std::string(GORV_FIXTURES) + "/updater-net/server/updater"));
  struct Case {
    const char* what;
    std::optional<std::string> list;  // none: no list file
    bool tampered;
    std::string log;
  };
  const std::string noTrust = "No trusted checksum for fixtureupdater_linux!";
  const std::string mismatch = "Checksum of fixtureupdater_linux does not match!";
  const Case cases[] = {
      {"changed program", good + "  fixtureupdater_linux\n", true, mismatch},
      {"no list", std::nullopt, false, noTrust},
      {"empty list", "", false, noTrust},
      {"other name", good + "  fixtureupdater_macos\n", false, noTrust},
      {"short digest", good.substr(1) + "  fixtureupdater_linux\n", false, noTrust},
      {"not hex", "g" + good.substr(1) + "  fixtureupdater_linux\n", false, noTrust},
      {"one blank", good + " fixtureupdater_linux\n", false, noTrust},
      {"two digests", good + "  fixtureupdater_linux\n" + std::string(64, '0') + "  fixtureupdater_linux\n", false,
       noTrust},
      {"a folder", std::nullopt, false, noTrust},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearLog();
    fs::remove_all(dir / "data/updater.sha256");
    if (c.list) writeFile(dir / "data/updater.sha256", *c.list);
    if (std::string(c.what) == "a folder") fs::create_directories(dir / "data/updater.sha256");
    offer(Descriptor());
    if (c.tampered) writeFile(server() + "/fixtureupdater_linux", updaterBytes() + "echo tampered\n");
    e().settings.SOUNDMODE = 3;
    e().audio.CURRENTMUSIC = "title";
    EXPECT_FALSE(check());
    const auto got = updaterEvents();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(got.end() - 4, got.end()),
              (std::vector<std::string>{update("Downloading 2.0 updater!"), update(c.log),
                                        banner("Failed to download updater!"), update("Failed to download updater!")}));
    EXPECT_FALSE(fs::exists(dir / "fixtureupdater_linux"));
    EXPECT_FALSE(fs::exists(dir / "checkupdate.ddf"));
    // The sound went off for the hand-over and comes back: the player's mode and the track.
    EXPECT_EQ(countLog(ev("MUSIC STOPPED:", "title")), 1u);
    EXPECT_EQ(e().settings.SOUNDMODE, 3);
    EXPECT_EQ(e().audio.CURRENTMUSIC, "title");
    EXPECT_EQ(e().quit.RUNUPDATE, 0);
    EXPECT_EQ(countLogPrefix("ERROR:"), 0u);
  }
  EXPECT_FALSE(fs::exists(dir / "updater-ran.txt"));
}

TEST_F(UpdaterTest, TrustedListAcceptsSha256sumLines) {
  const std::string d(64, 'a');
  EXPECT_EQ(trustedDigest(d + "  x_linux\n", "x_linux"), d);
  EXPECT_EQ(trustedDigest(d + " *x_linux\r\n", "x_linux"), d);                       // binary mark, CR LF
  EXPECT_EQ(trustedDigest(std::string(64, 'A') + "  x_linux", "x_linux"), d);         // upper case, no line end
  EXPECT_EQ(trustedDigest("junk\n" + d + "  y\n" + d + "  x_linux\n" + d + "  x_linux\n", "x_linux"), d);
  EXPECT_EQ(trustedDigest(d + "  x_linux\n", "x_linu"), "");
  EXPECT_EQ(trustedDigest(d + "  x_linux \n", "x_linux"), "");
  EXPECT_EQ(trustedDigest(std::string("\0", 1) + d.substr(1) + "  x\n", "x"), "");
}

TEST_F(UpdaterTest, UpdaterNameMustBePlainAndAddressMustNameIt) {
  struct Case {
    const char* what;
    std::string zip;
    std::string address;
    std::string log;
  };
  const std::string addr = std::string(kUpdaterAddress) + "fixtureupdater_linux";
  const Case cases[] = {
      {"folder part", "../fixtureupdater", std::string(kUpdaterAddress) + "../fixtureupdater_linux",
       "Updater name is not a plain file name!"},
      {"back slash", "sub\\fixtureupdater", addr, "Updater name is not a plain file name!"},
      {"another file", "fixtureupdater", std::string(kUpdaterAddress) + "gorv", "Address does not end in fixtureupdater_linux!"},
      {"a query", "fixtureupdater", addr + "?v=2", "Address does not end in fixtureupdater_linux!"},
  };
  fs::create_directories(dir / "sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearLog();
    fs::remove(server() + "/calls.txt");
    trust();
    Descriptor d;
    d.zip = c.zip;
    d.lnx = c.address;
    offer(d);
    // A file the name points at in another folder is not the engine's to delete.
    writeFile(dir / "sub/fixtureupdater_linux", "inside a folder");
    EXPECT_FALSE(check());
    EXPECT_EQ(calls().size(), 1u);  // the descriptor only: the updater is not fetched
    EXPECT_EQ(countLog(update(c.log)), 1u);
    EXPECT_EQ(countLog(update("Failed to download updater!")), 1u);
    EXPECT_TRUE(fs::exists(dir / "sub/fixtureupdater_linux"));
  }
  EXPECT_TRUE(plainFileName("fixture updater_linux"));
  EXPECT_TRUE(plainFileName("-fixtureupdater_linux"));
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:x", "a\nb"}) EXPECT_FALSE(plainFileName(bad)) << bad;
}

TEST_F(UpdaterTest, MacUsesCurlAndWindowsTheBatchDownloader) {
  {
    SCOPED_TRACE("mac");
    e().boot.ROS = "mac";
    offer(Descriptor());
    trust("fixtureupdater_macos");
    EXPECT_TRUE(check());
    EXPECT_TRUE(marker());
    const std::string curl = "curl [-s] [-f] [-L] [-O] [--url] [";
    EXPECT_EQ(calls(), (std::vector<std::string>{curl + kDescriptorAddress + "]",
                                                 curl + kUpdaterAddress + "fixtureupdater_macos]",
                                                 "chmod [755] [./fixtureupdater_macos]"}));
  }
  {
    SCOPED_TRACE("win");
    fs::remove(dir / "updater-ran.txt");
    fs::remove(server() + "/calls.txt");
    // A fresh engine: the one before has shut down.
    SetUpAgain();
    e().boot.ROS = "win";
    fs::create_directories(dir / "data/utility");
    fs::copy_file(dir / "net/utility/windownloader.bat", dir / "data/utility/windownloader.bat",
                  fs::copy_options::overwrite_existing);
    offer(Descriptor());
    trust("fixtureupdater_win.exe");
    EXPECT_TRUE(check());
    EXPECT_TRUE(marker());
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           std::string("windownloader.bat [") + kDescriptorAddress + "] [checkupdate.ddf]",
                           std::string("windownloader.bat [") + kUpdaterAddress + "fixtureupdater_win.exe] [fixtureupdater_win.exe]"}));
    EXPECT_TRUE(fs::exists(dir / "windownloader.bat"));  // the updater's to use and the next start's to delete
  }
  {
    SCOPED_TRACE("win, versions equal");
    SetUpAgain();
    e().boot.ROS = "win";
    Descriptor d;
    d.version = "1.0";
    offer(d);
    EXPECT_FALSE(check());
    EXPECT_FALSE(fs::exists(dir / "windownloader.bat"));
    EXPECT_FALSE(fs::exists(dir / "checkupdate.ddf"));
  }
}

TEST_F(UpdaterTest, ShortDescriptorKeepsTheLaterFields) {
  // Five items: one read-past-end error; the rest keep what the descriptor before gave.
  e().updater.descriptor.UPDATEUPDATERZIP = "earlier";
  e().updater.descriptor.DOWNLOADLINK = "earlier link";
  writeFile(server() + "/checkupdate.ddf", "1.0\r\nm\r\nl\r\nw\r\n");
  EXPECT_FALSE(check());
  const UpdateDescriptor& d = e().updater.descriptor;
  EXPECT_EQ(d.NEWVERSIONNO, "1.0");
  EXPECT_EQ(d.UPDATERLINKWIN, "w");
  EXPECT_EQ(d.DOWNLOADLINK, "earlier link");
  EXPECT_EQ(d.UPDATEUPDATERZIP, "earlier");
  EXPECT_EQ(countLogPrefix("ERROR:  62 "), 1u);
  EXPECT_EQ(countLog(update("1.0 is the current version!")), 1u);

  // A number beyond the float range reads as 0 with error 6, and the fields after it are read.
  clearLog();
  Descriptor big;
  big.version = "1.0";
  std::string bytes = big.bytes();
  bytes.replace(bytes.find("\r\n1\r\n"), 5, "\r\n1E99\r\n");
  writeFile(server() + "/checkupdate.ddf", bytes);
  EXPECT_FALSE(check());
  EXPECT_EQ(d.UPDATETYPE, 0);
  EXPECT_EQ(d.UPDATEUPDATERZIP, "fixtureupdater");
  EXPECT_EQ(countLogPrefix("ERROR:  6 "), 1u);
}

TEST_F(UpdaterTest, OutcomesEndOnTheMenuBackdropOrAWorldFrame) {
  // Over a menu the backdrop is drawn and the world does not move; otherwise one world frame.
  e().display.MAINMENU = 1;
  e().menu.backdropImage = float(solid(4, 4, BACKDROP));
  int64_t frames = e().clock.FRAMES;
  EXPECT_FALSE(check());  // no descriptor
  EXPECT_EQ(pixel(160, 90), BACKDROP);
  EXPECT_EQ(pixel(319, 179), BACKDROP);
  EXPECT_EQ(countLogPrefix("ERROR:"), 0u);

  e().display.MAINMENU = 0;
  paint(BLACK);
  frames = e().clock.FRAMES;
  EXPECT_FALSE(check());
  EXPECT_EQ(pixel(0, 0), MAP_A);
  EXPECT_GT(e().clock.FRAMES, frames);

  // During the start-up there is no world to draw yet: the cleared screen stays.
  e().boot.SETUPBOOT = 1;
  clearLog();
  EXPECT_FALSE(check());
  EXPECT_NE(pixel(0, 0), MAP_A);
  EXPECT_EQ(countLogPrefix("ERROR:"), 0u);
}

// The clean-up of leftovers.
class CleanupTest : public EngineTest {
 protected:
  void SetUp() override {
    start();
    e().meta.TITLE = "Fixture";
    e().boot.ROS = "lnx";
    std::filesystem::remove(logPath());
  }
  void put(const std::string& name) { writeFile(dir / name, "x"); }
  bool has(const std::string& name) const { return fs::exists(dir / name); }
};

TEST_F(CleanupTest, NothingLeftNothingLogged) {
  put("fixture.exe");
  CLEANUPDATERFILES(e());
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(has("fixture.exe"));
  EXPECT_FALSE(e().updater.cleaned);
}

TEST_F(CleanupTest, DeletesExactlyTheLeftovers) {
  const std::vector<std::string> leftovers = {"fixtureupdater_win.exe", "fixtureupdater_linux", "fixtureupdater_macos",
                                              "windownloader.bat", "checkupdate.ddf", "fixtureupdate.zip", "unzip.exe"};
  const std::vector<std::string> keep = {"Fixtureupdater_linux", "fixtureupdater_linux.1", "fixtureupdater",
                                         "checkupdate.ddf.bak", "update.zip", "data/checkupdate.ddf",
                                         "data/utility/windownloader.bat", "__MACOSX.txt", "unzip"};
  for (const auto& n : leftovers) put(n);
  for (const auto& n : keep) put(n);
  put("__MACOSX/fixture/._engine.ddf");
  e().meta.TITLE = "FixTure";  // sought under the lower-cased title
  CLEANUPDATERFILES(e());
  for (const auto& n : leftovers) EXPECT_FALSE(has(n)) << n;
  for (const auto& n : keep) EXPECT_TRUE(has(n)) << n;
  EXPECT_FALSE(has("__MACOSX"));
  EXPECT_EQ(events(), (std::vector<std::string>{zoned({"UPDATER FILE DELETED!", ""})}));
  EXPECT_FALSE(e().updater.cleaned);
}

TEST_F(CleanupTest, MacKeepsTheMacosxFolder) {
  e().boot.ROS = "mac";
  put("__MACOSX/._x");
  CLEANUPDATERFILES(e());
  EXPECT_TRUE(has("__MACOSX/._x"));
  EXPECT_TRUE(events().empty());
  put("fixtureupdater_macos");
  CLEANUPDATERFILES(e());
  EXPECT_FALSE(has("fixtureupdater_macos"));
  EXPECT_EQ(events().size(), 1u);
}

TEST_F(CleanupTest, TitleWithAFolderPartDeletesNothingOutside) {
  // The leftover names must stay in the program's folder.
  writeFile(dir / "data/xupdater_linux", "x");
  writeFile(dir / "data/xupdate.zip", "x");
  e().meta.TITLE = "data/x";
  CLEANUPDATERFILES(e());
  EXPECT_TRUE(has("data/xupdater_linux"));
  EXPECT_TRUE(has("data/xupdate.zip"));
  e().meta.TITLE = "data\\x";
  CLEANUPDATERFILES(e());
  EXPECT_TRUE(has("data/xupdater_linux"));
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace gorv::test
