// The real binary through the headless backend: the sound loaders in the start-up and the sound
// unloaders in the shutdown, on a small game with two tracks and two effects.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::readFile;
using gorv::test::RunResult;
using gorv::test::TempDir;
using gorv::test::writeFile;

std::vector<std::string> logBodies(const std::string& log) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t p; (p = log.find("\r\n", start)) != std::string::npos; start = p + 2)
    out.push_back(p - start > 28 ? log.substr(start + 28, p - start - 28) : "");
  return out;
}

// Title and text in their zones from column 29, then the number text, if any.
std::string event(const std::string& title, const std::string& text, const std::string& number = "") {
  std::string s = title + ' ';
  while ((28 + s.size()) % 14 != 0) s += ' ';
  return s + text + number;
}

// The lines that name the sound loaders and unloaders, in their order.
std::vector<std::string> soundLines(const std::vector<std::string>& bodies) {
  std::vector<std::string> out;
  for (const std::string& b : bodies)
    if (b.rfind("MUSIC", 0) == 0 || b.rfind("SOUND EFFECT", 0) == 0) out.push_back(b);
  return out;
}

class AudioStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    gorv::test::copyTree(GORV_FIXTURES "/minimal", home());
    const std::string tones = GORV_FIXTURES "/audio-tones/";
    for (const char* t : {"low", "high"}) fs::copy_file(tones + t + ".ogg", home() + "/music/" + t + ".ogg");
    fs::copy_file(tones + "blip.ogg", home() + "/sfx/blip.ogg");
    writeFile(home() + "/music/musicfiles.ddf", "low\r\nhigh\r\n");
    writeFile(home() + "/sfx/sfxfiles.ddf", "blip\r\nmissing\r\n");
    if (!fs::exists(home() + "/save/savedata.ddf"))
      fs::copy_file(home() + "/save/defaultsave.ddf", home() + "/save/savedata.ddf");
  }

  std::string home() const { return dir_ / "game"; }

  std::vector<std::string> run(const std::vector<std::string>& args) {
    writeFile(dir_ / "input.txt", "1 close\n");
    std::vector<std::string> argv{GORV_BINARY_DIR "/gorv"};
    argv.insert(argv.end(), args.begin(), args.end());
    RunResult r = gorv::test::run(argv,
                                  {"GORV_PLATFORM=headless", "GORV_HOME=" + home(),
                                   "GORV_INPUT=" + (dir_ / "input.txt"), "GORV_MAX_SECONDS=60"},
                                  dir_.str());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return logBodies(readFile(home() + "/data/consolelog.txt"));
  }

  TempDir dir_;
};

// The volume lines carry the saved volumes; only their titles are compared.
std::string withoutNumber(const std::string& line) {
  return line.rfind("MUSIC VOLUME SET:", 0) == 0 || line.rfind("SOUND EFFECT VOLUME SET:", 0) == 0
             ? line.substr(0, line.find(':') + 1)
             : line;
}

TEST_F(AudioStartup, LoadsAtStartUpAndUnloadsInTheShutdownOrder) {
  std::vector<std::string> lines = soundLines(run({}));
  for (std::string& l : lines) l = withoutNumber(l);
  const std::vector<std::string> want = {
      event("MUSIC LOADED:", "low", " 1 "),
      event("MUSIC LOADED:", "high", " 2 "),
      "MUSIC VOLUME SET:",
      event("SOUND EFFECT LOADED:", "blip", " 1 "),
      event("SOUND EFFECT LOADED:", "missing", " 2 "),
      "SOUND EFFECT VOLUME SET:",
      // The shutdown: the music stopped first (none played: the last stopped, none, is named),
      // then the effects, then the music unloaded.
      event("MUSIC STOPPED:", ""),
      event("SOUND EFFECT UNLOADED:", "blip", " 1 "),
      event("SOUND EFFECT UNLOADED:", "missing", " 2 "),
      event("MUSIC UNLOADED:", "low", " 1 "),
      event("MUSIC UNLOADED:", "high", " 2 "),
  };
  EXPECT_EQ(lines, want);
}

// The unloaders run in every sound mode (whether the music is stopped first depends on the
// saved sound mode, which replaces the one "-LITE" sets).
TEST_F(AudioStartup, LiteLoadsNothingButStillUnloads) {
  std::vector<std::string> lines;
  for (const std::string& l : soundLines(run({"-LITE"})))
    if (l.find("LOADED:") != std::string::npos || l.find("VOLUME SET:") != std::string::npos)
      lines.push_back(l);
  const std::vector<std::string> want = {
      event("SOUND EFFECT UNLOADED:", "blip", " 1 "),
      event("SOUND EFFECT UNLOADED:", "missing", " 2 "),
      event("MUSIC UNLOADED:", "low", " 1 "),
      event("MUSIC UNLOADED:", "high", " 2 "),
  };
  EXPECT_EQ(lines, want);
}

}  // namespace
