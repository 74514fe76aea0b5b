// What the end-to-end tests share: a game folder copied into a temporary folder and run by the
// real binary through the headless backend, and the reading of the console log it writes.
//
// The title menu: a game with a title menu file (menus/mainmenu.ddf, the demo's) waits there
// for a choice before it plays. GameCopy::run() therefore presses space for the menu's first
// choice (the demo's "playgame") by itself, at titleMenuKeyTime(): see withTitleMenuKey().
// A test of the menu itself turns that off with GameCopy::pressPlayAtTitle(false). Games
// without a menu file (the minimal fixture) go past the title menu at once.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/image.h"
#include "test_support.h"

namespace gorv::test::e2e {

using test::spacePresses;
using test::splitLines;
using test::zoned;

// What follows the date and the time: the line from column 29 on.
inline std::string body(const std::string& line) { return line.size() > 28 ? line.substr(28) : ""; }

inline std::vector<std::string> bodies(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(body(l));
  return out;
}

// The bodies of a console log's complete lines (a line still unended is left out).
inline std::vector<std::string> logBodies(const std::string& log) {
  std::vector<std::string> lines = splitLines(log, "\r\n");
  if (!log.ends_with("\r\n") && !lines.empty()) lines.pop_back();
  return bodies(lines);
}

// Title and text in their zones from column 29, then the number text, if any.
inline std::string event(const std::string& title, const std::string& text, const std::string& number = "") {
  return zoned({title, text}) + number;
}

inline std::string error(const std::string& code, const std::string& line, const std::string& description) {
  return zoned({"ERROR:  " + code + " ", "LINE:  " + line + " ", description});
}

// The 16-bit little-endian sample at byte `i` of a WAV file's bytes.
inline int wavSample(const std::string& wav, size_t i) {
  return int16_t(uint16_t(uint8_t(wav[i])) | uint16_t(uint8_t(wav[i + 1])) << 8);
}

// Whether one of `lines` is exactly `want`.
inline bool has(const std::vector<std::string>& lines, const std::string& want) {
  return std::find(lines.begin(), lines.end(), want) != lines.end();
}

// Whether `want` occurs in `lines` in this order (other lines may stand between them).
inline ::testing::AssertionResult inOrder(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& want) {
  size_t i = 0;
  for (const auto& l : lines)
    if (i < want.size() && l == want[i]) ++i;
  if (i == want.size()) return ::testing::AssertionSuccess();
  std::string all;
  for (const auto& l : lines) all += "  |" + l + "|\n";
  return ::testing::AssertionFailure() << "missing in order: |" << want[i] << "|\nlines:\n" << all;
}

// A screen shot the headless backend wrote (a failed decode fails the test and gives an empty
// image).
inline gorv::gfx::Image decodeShot(const std::string& path) {
  gorv::gfx::Image img;
  const std::string bytes = readFile(path);
  EXPECT_TRUE(gorv::gfx::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img)) << path;
  return img;
}

inline size_t count(const std::vector<std::string>& lines, const std::string& want) {
  return size_t(std::count(lines.begin(), lines.end(), want));
}

// The events of an input script with "T key space" added in time order: one key for the title
// menu, whose first choice starts the game.
inline std::string withTitleMenuKey(const std::string& events, double at) {
  std::ostringstream key;
  key << at << " key space\n";
  std::string out;
  bool added = false;
  std::istringstream in(events);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    double t = 0;
    if (!added && (fields >> t) && t > at) {
      out += key.str();
      added = true;
    }
    out += line + "\n";
  }
  if (!added) out += key.str();
  return out;
}

// Input events that open the developer prompt ("\") at `from` seconds and type `lines`, each
// ended by Enter, then an empty line that closes the prompt (after a `script` line it has closed
// already, and the game takes that Enter). All within 0.2 s a line.
inline std::string promptLines(const std::vector<std::string>& lines, double from = 6) {
  std::ostringstream s;
  s << from << " key \\\n";
  double t = from + 0.1;
  for (const std::string& l : lines) {
    s << t << " text " << l << "\n" << t + 0.05 << " key enter\n";
    t += 0.2;
  }
  s << t << " key enter\n";
  return s.str();
}

// A copy of a game folder in a temporary folder, run by the real binary with its input events
// from a script file. Files a run writes beside the game (the input, the printed text) stay in
// the temporary folder too, so no run ever writes into the source tree.
class GameCopy {
 public:
  GameCopy() = default;
  explicit GameCopy(const std::string& source) { copy(source); }

  // Replaces the game folder with a copy of `source`.
  void copy(const std::string& source) {
    std::filesystem::remove_all(home());
    copyTree(source, home());
  }
  // A copy without a console log and with a save.
  void copyFresh(const std::string& source) {
    copy(source);
    std::filesystem::remove(logPath());
    ensureSave();
  }
  // The default save in place of a missing save.
  void ensureSave() const {
    if (!std::filesystem::exists(path("save/savedata.ddf")))
      std::filesystem::copy_file(path("save/defaultsave.ddf"), path("save/savedata.ddf"));
  }

  std::string home() const { return dir_ / "game"; }
  std::string path(const std::string& rel) const { return home() + "/" + rel; }
  // A file beside the game folder.
  std::string beside(const std::string& name) const { return dir_ / name; }
  std::string logPath() const { return path("data/consolelog.txt"); }
  std::string logText() const { return readFile(logPath()); }
  // What the text screen showed in the last run that set GORV_PRINT_LOG to printedPath().
  std::string printedPath() const { return beside("printed.txt"); }
  std::vector<std::string> printed() const { return splitLines(readFile(printedPath()), "\n"); }

  // The settings of a run on 06-15-2024 from 09:30:00 that keeps what the text screen shows.
  std::vector<std::string> datedAndPrinted(int maxSeconds) const {
    return {"GORV_PRINT_LOG=" + printedPath(), "GORV_DATE=06-15-2024", "GORV_CLOCK_START=09:30:00",
            "GORV_MAX_SECONDS=" + std::to_string(maxSeconds)};
  }

  // Replaces line `n` (from 1) of a data file.
  void setLine(const std::string& rel, size_t n, const std::string& value) const {
    auto lines = splitLines(readFile(path(rel)), "\r\n");
    ASSERT_LT(n - 1, lines.size());
    lines[n - 1] = value;
    std::string out;
    for (auto& l : lines) out += l + "\r\n";
    writeFile(path(rel), out);
  }

  // Whether run() presses space at the title menu (when the game has one); on by default.
  void pressPlayAtTitle(bool on) { pressPlay_ = on; }
  // Caps every file a run writes at `bytes` (0: no cap), as test::run() does.
  void limitFileSize(long long bytes) { fileSizeLimit_ = bytes; }
  // Starts the binary through `launcher` (a program by its full path and its arguments), as
  // {"/usr/bin/unshare", "-m"} gives a run a mount namespace of its own; empty: directly.
  void launchThrough(std::vector<std::string> launcher) { launcher_ = std::move(launcher); }

  // When the title menu takes its key: after the developer logo's last key read (its 52-step
  // fade-in at FADESPEED and its three seconds), halfway through its fade-out, so the key is
  // waiting when the menu opens and the logo never sees it. 0 without a title menu file.
  double titleMenuKeyTime() const {
    if (!std::filesystem::exists(path("menus/mainmenu.ddf"))) return 0;
    const auto items = splitLines(readFile(path("data/engine.ddf")), "\r\n");
    double speed = 0;
    if (items.size() >= 28) speed = std::atof(items[27].c_str());  // FADESPEED, item 28
    return speed > 0 ? 3 + 78 / speed : 3.5;
  }

  // Runs the binary with `args` on the game, headless, with the input `events` and the further
  // settings `env` ("NAME=value"), in the temporary folder. Unless turned off, a game with a
  // title menu gets the key that starts it from there (withTitleMenuKey()).
  RunResult run(const std::string& events, const std::vector<std::string>& args = {},
                const std::vector<std::string>& env = {}) const {
    const std::string input = beside("input.txt");
    // The erase, update and repair modes end before the title menu.
    bool reachesMenu = pressPlay_;
    for (std::string a : args) {
      std::transform(a.begin(), a.end(), a.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
      if (a == "-ERASESAVE" || a == "-UPDATE" || a == "-FIX") reachesMenu = false;
    }
    const double titleKey = reachesMenu ? titleMenuKeyTime() : 0;
    writeFile(input, titleKey > 0 ? withTitleMenuKey(events, titleKey) : events);
    std::filesystem::remove(printedPath());
    std::vector<std::string> argv = launcher_;
    argv.push_back(GORV_BINARY_DIR "/gorv");
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> all{"GORV_PLATFORM=headless", "GORV_HOME=" + home(), "GORV_INPUT=" + input};
    all.insert(all.end(), env.begin(), env.end());
    return gorv::test::run(argv, all, dir_.str(), 120, fileSizeLimit_);
  }

  // A run that must end normally; gives the bodies of the console log's lines.
  std::vector<std::string> runToLog(const std::string& events, const std::vector<std::string>& args = {},
                                    const std::vector<std::string>& env = {}) const {
    RunResult r = run(events, args, env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return logBodies(logText());
  }

 private:
  TempDir dir_;
  bool pressPlay_ = true;
  long long fileSizeLimit_ = 0;
  std::vector<std::string> launcher_;
};

}  // namespace gorv::test::e2e
