// What the end-to-end tests of the save share: a copy of the minimal fixture game run on a fixed
// date, the save's bytes, and a way to run the engine as another user.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e_harness.h"

namespace gorv::test::e2e {

// A copy of the minimal fixture game (two pocket items, two checkpoints, the exit save on),
// run by the real binary on 06-15-2024.
class SaveGame : public GameCopy {
 public:
  SaveGame() : GameCopy(GORV_FIXTURES "/minimal") {}

  std::string save() const { return readFile(path("save/savedata.ddf")); }
  void setSave(const std::string& bytes) const { writeFile(path("save/savedata.ddf"), bytes); }
  std::string fallback() const { return readFile(path("save/defaultsave.ddf")); }
  // The log lines from column 29 on (after the date and the time).
  std::vector<std::string> log() const { return bodies(splitLines(logText(), "\r\n")); }

  // A run on 06-15-2024 from 09:30:00 that keeps what the screen shows, with further settings
  // `env` ("NAME=value").
  RunResult run(const std::string& events, const std::vector<std::string>& args = {}, int maxSeconds = 120,
                const std::vector<std::string>& env = {}) {
    std::vector<std::string> all = datedAndPrinted(maxSeconds);
    all.insert(all.end(), env.begin(), env.end());
    return GameCopy::run(events, args, all);
  }

  // What the save folder holds under the names of things put aside (".damaged").
  std::vector<std::string> aside() const {
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(path("save")))
      if (f.path().extension() == ".damaged") names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

inline const std::string kWhole = "3,-12.5,1,160,90,4,3,.7,.3,2\r\n1\r\n2\r\n0\r\n1\r\n\"lantern\"\r\n";
inline const std::string kCopy = "save/savedata06-15-2024-093000.damaged";

// Whether standard error holds `line` exactly, and how often.
inline size_t told(const RunResult& r, const std::string& line) { return count(splitLines(r.err, "\n"), line); }

inline const std::string kSetpriv = "/usr/bin/setpriv";
inline const std::vector<std::string> kAsNobody = {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};

// Why the engine cannot be run as another user here; empty when it can.
inline std::string noOtherUser() {
  if (geteuid() != 0) return "needs root, to run the engine as another user";
  if (!std::filesystem::exists(kSetpriv)) return "needs " + kSetpriv + " (util-linux)";
  std::vector<std::string> probe = kAsNobody;
  probe.insert(probe.end(), {"/bin/sh", "-c", "test -x " GORV_BINARY_DIR "/gorv"});
  if (gorv::test::run(probe).exitCode != 0) return "the user nobody cannot run " GORV_BINARY_DIR "/gorv";
  return "";
}

// The settings of a run with the fault library of tests/support/fault_preload.c preloaded, and
// its `settings`.
inline std::vector<std::string> preloaded(const std::vector<std::string>& settings) {
  std::vector<std::string> env = {"LD_PRELOAD=" GORV_FAULTS};
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

// The one entry put aside in the save folder, named by the clock of the run that put it there;
// empty when there is not exactly one.
inline std::string theOneAside(const SaveGame& g) {
  const std::vector<std::string> names = g.aside();
  return names.size() == 1 ? "save/" + names[0] : "";
}

// Waits (in real time) until `done` holds; false after a minute.
inline bool waitFor(const std::function<bool()>& done) {
  for (int k = 0; k < 6000; ++k) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A copy of the minimal game owned by the user nobody, who runs it. Empty when that cannot be
// done here, with the reason in `why`.
inline std::unique_ptr<SaveGame> asNobody(std::string& why) {
  namespace fs = std::filesystem;
  why = noOtherUser();
  if (!why.empty()) return nullptr;
  auto g = std::make_unique<SaveGame>();
  const fs::path top = fs::path(g->home()).parent_path();
  if (gorv::test::run({"/bin/chown", "-R", "65534:65534", top.string()}).exitCode != 0) {
    why = "chown failed";
    return nullptr;
  }
  fs::permissions(top, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  g->launchThrough(kAsNobody);
  return g;
}

}  // namespace gorv::test::e2e
