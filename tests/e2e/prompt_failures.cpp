// What the developer prompt announces, through the real binary in developer mode: each command
// first done (its message and "OK!"), then made to fail for real (a file removed or cut short
// while the game runs, a value out of range, a full disk, a read-only folder) and answered
// with its failure line and no "OK!", its error line in the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::readFile;
using gorv::test::writeFile;
using namespace gorv::test::e2e;

const std::string kDemo = GORV_SOURCE_DIR "/demo";
const std::string kMinimal = GORV_FIXTURES "/minimal";
const std::string kUnshare = "/usr/bin/unshare";

// A printed line as the line input left it: a backspace takes back the character before it.
std::string typedOut(const std::string& printed) {
  std::string out;
  for (char c : printed) {
    if (c != '\b') out += c;
    else if (!out.empty()) out.pop_back();
  }
  return out;
}

// What the screen answered each time `line` was typed at the prompt: the printed lines after it,
// up to the next prompt.
std::vector<std::vector<std::string>> repliesTo(const std::vector<std::string>& printed, const std::string& line) {
  std::vector<std::vector<std::string>> out;
  bool in = false;
  for (const std::string& raw : printed) {
    const std::string l = typedOut(raw);
    if (l.rfind(">? ", 0) == 0) {
      in = l == ">? " + line;
      if (in) out.emplace_back();
    } else if (in) {
      out.back().push_back(l);
    }
  }
  return out;
}

bool isReport(const std::string& l) { return l.rfind("PROMPT COMMAND: ", 0) == 0 || l.rfind("INVALID PROMPT ", 0) == 0; }

// The error lines logged while each `line` ran: those between its report and the report before.
std::vector<std::vector<std::string>> errorsOf(const std::vector<std::string>& log, const std::string& line) {
  std::vector<std::vector<std::string>> out;
  std::vector<std::string> since;
  for (const std::string& l : log) {
    if (l.rfind("ERROR:", 0) == 0) since.push_back(l);
    if (!isReport(l)) continue;
    if (l == zoned({"PROMPT COMMAND: ", line})) out.push_back(since);
    since.clear();
  }
  return out;
}

// An error line of this code and description. An invalid handle is what missing images and a
// reload's second free leave, and no failure of a command.
bool isError(const std::string& l, const std::string& code, const std::string& description) {
  return l.rfind("ERROR:  " + code + " ", 0) == 0 && l.ends_with(description);
}
bool isInvalidHandle(const std::string& l) { return isError(l, "258", "INVALID HANDLE"); }

// Checks that the first answer to `line` was `done` and "OK!", and the last one `failed` and no
// "OK!".
void expectDoneThenFailed(const std::vector<std::string>& printed, const std::string& line,
                          const std::vector<std::string>& done, const std::vector<std::string>& failed) {
  const auto replies = repliesTo(printed, line);
  std::string all;
  for (const std::string& l : printed) all += "  |" + typedOut(l) + "|\n";
  ASSERT_GE(replies.size(), 2u) << "typed once or never: " << line << "\n" << all;
  std::vector<std::string> ok = done;
  ok.push_back("OK!");
  EXPECT_TRUE(inOrder(replies.front(), ok));
  EXPECT_TRUE(inOrder(replies.back(), failed));
  EXPECT_FALSE(has(replies.back(), "OK!"));
  for (const std::string& d : done) EXPECT_FALSE(has(replies.back(), d)) << d;
}

struct Case {
  const char* what;
  void (*setup)(GameCopy& game);
  std::vector<std::string> typed;  // the command, what breaks it, the command again
  std::string line;                // the command: done the first time, failed the last
  std::vector<std::string> done;
  std::vector<std::string> failed;
  std::string code, description;   // the failure's error line; none when empty
};

// Cut-down copies of data files, put in place by a `shell` line while the game runs.
void shortColours(GameCopy& g) {
  writeFile(g.path("data/colours.short"), splitLines(readFile(g.path("data/colours.ddf")), "\r\n").at(0) + "\r\n");
}
void shortMap(GameCopy& g) {
  const auto lines = splitLines(readFile(g.path("maps/m1/map1.ddf")), "\r\n");
  writeFile(g.path("maps/m1/map1.short"), lines.at(0) + "\r\n" + lines.at(1) + "\r\n");
}

TEST(PromptFailures, EachCommandAnnouncesOnlyWhatItDid) {
  const std::string missing = "METADATA FILE NOT FOUND";
  const std::string pastEnd = "INPUT PAST END OF FILE";
  const std::string illegal = "ILLEGAL FUNCTION CALL";
  const Case cases[] = {
      {"colour table missing", nullptr, {"system colour", "shell mv data/colours.ddf data/colours.bak", "system colour"},
       "system colour", {"COLOURS RELOADED!"}, {"COLOURS NOT RELOADED!"}, "53", missing},
      {"colour table short", shortColours,
       {"system colour", "shell cp data/colours.short data/colours.ddf", "system colour"}, "system colour",
       {"COLOURS RELOADED!"}, {"COLOURS NOT RELOADED!"}, "62", pastEnd},
      {"pocket list missing", nullptr, {"system pockets", "shell rm pockets/pocketfiles.ddf", "system pockets"},
       "system pockets", {"POCKET DATA RELOADED!"}, {"POCKET DATA NOT RELOADED!"}, "53", missing},
      {"music list missing", nullptr, {"system music", "shell rm music/musicfiles.ddf", "system music"},
       "system music", {"MUSIC DATA RELOADED!"}, {"MUSIC DATA NOT RELOADED!"}, "53", missing},
      {"effect list missing", nullptr, {"system sfx", "shell rm sfx/sfxfiles.ddf", "system sfx"}, "system sfx",
       {"SOUND EFFECT DATA RELOADED!"}, {"SOUND EFFECT DATA NOT RELOADED!"}, "53", missing},
      {"map file short", shortMap, {"system map", "shell cp maps/m1/map1.short maps/m1/map1.ddf", "system map"},
       "system map", {"MAP DATA RELOADED!"}, {"MAP DATA NOT RELOADED!"}, "62", pastEnd},
      // The old number made the same as the current one: the loader loads nothing, and nothing
      // failed either.
      {"map number unchanged", nullptr, {"system map", "change mapno", "1", "system map"}, "system map",
       {"MAP DATA RELOADED!"}, {"MAP DATA NOT RELOADED!"}, "", ""},
      {"model file missing", nullptr, {"system mainplayer", "shell rm players/?ren/?ren.ddf", "system mainplayer"},
       "system mainplayer", {"MAINPLAYER DATA RELOADED!"}, {"MAINPLAYER DATA NOT RELOADED!"}, "53", missing},
      {"font style refused", nullptr, {"system font", "change defaultfontstyle", "slanted", "system font"},
       "system font", {"FONT DATA RELOADED!"}, {"FONT DATA NOT RELOADED!"}, "5", illegal},
      {"screen size refused", nullptr, {"system screen", "change resx", "0", "system screen", "change resx", "320"},
       "system screen", {"SCREEN DATA RELOADED!"}, {"SCREEN DATA NOT RELOADED!"}, "5", illegal},
      {"item to mark gone unknown", nullptr, {"markgone lantern", "y", "markgone lanterns", "y"}, "", {}, {}, "", ""},
      {"item to recover unknown", nullptr, {"markback lantern", "markback lanterns"}, "", {}, {}, "", ""},
      {"money beyond the range", nullptr, {"givecurrency 3e38", "givecurrency 3e38"}, "givecurrency 3e38", {},
       {"CURRENCY NOT CHANGED!"}, "6", "OVERFLOW"},
      {"value beyond the range", nullptr, {"change pace", "3", "change pace", "1e39"}, "change pace",
       {"INSERT VALUE> ? 3"}, {"INSERT VALUE> ? 1e39", "VALUE TOO LARGE - SET TO 0"}, "6", "OVERFLOW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameCopy game;
    game.copyFresh(kDemo);
    if (c.setup) c.setup(game);
    const auto r = game.run(promptLines(c.typed, 7) + "30 close\n", {"-DEVMODE"}, game.datedAndPrinted(60));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto printed = game.printed();
    const auto log = logBodies(game.logText());

    // The item commands name two different items: the one in the pocket list, then one not.
    if (c.line.empty()) {
      const std::string& known = c.typed.front();
      const std::string& unknown = c.typed[c.typed.size() / 2];
      const std::string item = unknown.substr(unknown.find(' ') + 1);
      const bool gone = known.rfind("markgone", 0) == 0;
      const auto first = repliesTo(printed, known), last = repliesTo(printed, unknown);
      ASSERT_EQ(first.size(), 1u);
      ASSERT_EQ(last.size(), 1u);
      EXPECT_TRUE(inOrder(first[0], gone ? std::vector<std::string>{"lantern marked as gone forever", "OK!"}
                                         : std::vector<std::string>{"OK!"}));
      EXPECT_TRUE(inOrder(last[0], {item + (gone ? " not marked as gone" : " not recovered")}));
      EXPECT_FALSE(has(last[0], "OK!"));
      EXPECT_TRUE(has(log, event(gone ? "ITEM FULLY TAKEN:" : "ITEM RECOVERED:", "lantern", " 8 ")));
      EXPECT_TRUE(has(log, event("INVALID ITEM:", item)));
      EXPECT_TRUE(has(log, zoned({"PROMPT COMMAND: ", unknown})));
      continue;
    }

    expectDoneThenFailed(printed, c.line, c.done, c.failed);
    // The log keeps both report lines as they were; only the failure has an error line.
    const auto errors = errorsOf(log, c.line);
    ASSERT_GE(errors.size(), 2u) << game.logText();
    for (const std::string& l : errors.front()) EXPECT_TRUE(isInvalidHandle(l)) << l;
    bool found = false;
    for (const std::string& l : errors.back()) {
      if (c.code.empty()) {
        EXPECT_TRUE(isInvalidHandle(l)) << l;
      }
      found |= !c.code.empty() && isError(l, c.code, c.description);
    }
    EXPECT_EQ(found, !c.code.empty()) << game.logText();
  }
}

// `script stop` stops the script running under the prompt, and says so only then; a second
// script asked for meanwhile is refused and not announced as run. The prompt opened inside the
// script's wait is a nested one: its `script` lines close it.
TEST(PromptFailures, ScriptLinesAnnounceOnlyWhatRan) {
  GameCopy game;
  game.copyFresh(kDemo);
  writeFile(game.path("scripts/combine/waiter.gsx"), "wait 2\r\nwait 2\r\n");
  const std::string events =
      "7 key \\\n"
      "7.1 text script waiter\n"
      "7.15 key enter\n"
      "7.5 key \\\n"
      "7.6 text script waiter\n"
      "7.65 key enter\n"
      "8 key \\\n"
      "8.1 text script stop\n"
      "8.15 key enter\n"
      // The script ends after its current line, the first prompt answers it and stays open.
      "12 text script stop\n"
      "12.05 key enter\n"
      "30 close\n";
  const auto r = game.run(events, {"-DEVMODE"}, game.datedAndPrinted(60));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto printed = game.printed();
  expectDoneThenFailed(printed, "script stop", {"SCRIPT STOPPED!"}, {"NO SCRIPT RUNNING"});
  const auto run = repliesTo(printed, "script waiter");
  ASSERT_EQ(run.size(), 2u);
  EXPECT_EQ(run[1], std::vector<std::string>{"SCRIPT NOT RUN - ANOTHER SCRIPT IS RUNNING"});
  const auto log = logBodies(game.logText());
  EXPECT_TRUE(inOrder(log, {event("SCRIPT LAUNCHED:", "waiter"), event("SCRIPT REFUSED:", "waiter"),
                            zoned({"PROMPT COMMAND: ", "script waiter"}), event("SCRIPT LINE:", "wait 2", " 1 "),
                            event("SCRIPT ENDED:", "waiter")}));
  // Stopped after its first line.
  EXPECT_FALSE(has(log, event("SCRIPT LINE:", "wait 2", " 2 ")));
}

// The update check is complete when it found the game up to date; without the server's
// descriptor it is not. Its banners wait for space.
TEST(PromptFailures, TheUpdateCheckIsCompleteOnlyWhenItChecked) {
  GameCopy game(kMinimal);
  gorv::test::copyTree(GORV_FIXTURES "/updater-net", game.beside("net"));
  for (const char* s : {"bin/wget", "bin/curl", "bin/chmod"})
    fs::permissions(game.beside("net") + "/" + s, fs::perms::owner_all, fs::perm_options::add);
  const std::string server = game.beside("net") + "/server";
  game.setLine("data/engine.ddf", 112, "1.0");  // VERSIONNO: no developer build
  game.setLine("data/engine.ddf", 114, "https://updates.example.invalid/fixture/checkupdate.ddf");
  std::string descriptor = "1.0\r\n";
  for (int i = 2; i <= 20; ++i) descriptor += "x\r\n";
  writeFile(server + "/checkupdate.ddf", descriptor + "fixtureupdater\r\n");

  std::string events = "6 key \\\n";
  double t = 6.1;
  for (const char* line : {"system update", "shell rm ../net/server/checkupdate.ddf", "system update"}) {
    events += std::to_string(t) + " text " + line + "\n" + std::to_string(t + 0.05) + " key enter\n";
    // A space the prompt's next line takes is taken back at once, so the line never wraps.
    for (int i = 1; i <= 40; ++i) {
      const std::string at = std::to_string(t + 0.25 * i);
      events += at + " key space\n" + at + " key backspace\n";
    }
    t += 11;
  }
  events += std::to_string(t) + " key enter\n" + std::to_string(t + 1) + " close\n";

  auto env = game.datedAndPrinted(120);
  const char* path = std::getenv("PATH");
  env.push_back("PATH=" + game.beside("net") + "/bin:" + (path ? path : "/usr/bin:/bin"));
  env.push_back("GORV_FAKE_SERVER=" + server);
  const auto r = game.run(events, {"-DEVMODE"}, env);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  expectDoneThenFailed(game.printed(), "system update", {"UPDATE CHECK COMPLETE!"}, {"UPDATE CHECK FAILED!"});
  const auto log = logBodies(game.logText());
  EXPECT_TRUE(inOrder(log, {event("UPDATE CHECK:", "1.0 is the current version!"),
                            zoned({"PROMPT COMMAND: ", "system update"}),
                            event("UPDATE CHECK:", "Cannot connect to update server!"),
                            zoned({"PROMPT COMMAND: ", "system update"})}))
      << game.logText();
}

// Why a run in a mount namespace of its own cannot be had on this machine; empty when it can.
std::string noMountNamespace() {
  if (geteuid() != 0) return "needs root, to mount a file system for the run";
  if (!fs::exists(kUnshare)) return "needs " + kUnshare + " (util-linux)";
  gorv::test::TempDir dir;
  const auto r = gorv::test::run({kUnshare, "-m", "/bin/sh", "-c", "mount -t tmpfs -o size=16k tmpfs " + dir.str()});
  if (r.exitCode != 0) return "needs the right to mount in a private mount namespace (unshare -m): " + r.err;
  return "";
}

// Faults that need a file system of their own: each run is started by `unshare -m`, so that
// what its `shell` lines mount is the run's alone and goes with it. A full disk (a small tmpfs
// over the data folder, filled up, the log on it emptied first: a log that held something
// frees its pages for the header) and a read-only data folder: the log cannot be erased, and
// the error that says so cannot reach the log either, so it goes to standard error. The real
// log, under the mount, keeps what it held. A shell that cannot be started runs nothing.
TEST(PromptFailures, FullDiskReadOnlyFolderAndNoShell) {
  const std::string why = noMountNamespace();
  if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
  struct MountCase {
    const char* what;
    std::vector<std::string> typed;
    std::string line;
    std::string done, failed;
    std::string told;  // on standard error, for the failure
    bool logErased;    // the real log holds the first erase and its report only
  };
  const MountCase cases[] = {
      {"full disk",
       {"system consolelog", "shell mount -t tmpfs -o size=16k tmpfs data && cat /dev/zero > data/fill",
        "system consolelog"},
       "system consolelog", "CONSOLELOG.TXT ERASED", "CONSOLELOG.TXT NOT ERASED", "while logging error 61", true},
      {"read-only folder",
       {"system consolelog", "shell mount --bind -o ro data data", "system consolelog"},
       "system consolelog", "CONSOLELOG.TXT ERASED", "CONSOLELOG.TXT NOT ERASED", "while logging error 70", true},
      {"no shell", {"shell true", "shell mount --bind /dev/null /bin/sh", "shell true"}, "shell true", "",
       "SHELL NOT STARTED!", "", false},
  };
  for (const MountCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameCopy game;
    game.copyFresh(kDemo);
    game.launchThrough({kUnshare, "-m"});
    const auto r = game.run(promptLines(c.typed, 7) + "30 close\n", {"-DEVMODE"}, game.datedAndPrinted(60));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectDoneThenFailed(game.printed(), c.line, c.done.empty() ? std::vector<std::string>{} : std::vector{c.done},
                         {c.failed});
    if (!c.told.empty()) {
      EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    }
    if (c.logErased) {
      EXPECT_EQ(logBodies(game.logText()),
                (std::vector<std::string>{"Gorv CONSOLE LOG", zoned({"PROMPT COMMAND: ", c.line})}));
    }
  }
}

}  // namespace
