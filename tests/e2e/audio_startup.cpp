// The real binary through the headless backend: the sound loaders in the start-up and the sound
// unloaders in the shutdown, on a small game with two tracks and two effects.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::writeFile;
using namespace gorv::test::e2e;

// The lines that name the sound loaders and unloaders, in their order.
std::vector<std::string> soundLines(const std::vector<std::string>& bodies) {
  std::vector<std::string> out;
  for (const std::string& b : bodies)
    if (b.rfind("MUSIC", 0) == 0 || b.rfind("SOUND EFFECT", 0) == 0) out.push_back(b);
  return out;
}

class AudioStartup : public ::testing::Test, protected GameCopy {
 protected:
  void SetUp() override {
    copy(GORV_FIXTURES "/minimal");
    const std::string tones = GORV_FIXTURES "/audio-tones/";
    for (const char* t : {"low", "high"}) fs::copy_file(tones + t + ".ogg", home() + "/music/" + t + ".ogg");
    fs::copy_file(tones + "blip.ogg", home() + "/sfx/blip.ogg");
    writeFile(home() + "/music/musicfiles.ddf", "low\r\nhigh\r\n");
    writeFile(home() + "/sfx/sfxfiles.ddf", "blip\r\nmissing\r\n");
    ensureSave();
  }

  std::vector<std::string> run(const std::vector<std::string>& args) {
    return runToLog("1 close\n", args, {"GORV_MAX_SECONDS=60"});
  }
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
