// Whole processes on the headless backend (tests/support/headless_probe.cpp): the ends that
// leave the process, the time limit, the files left behind and the environment variables.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "test_support.h"

namespace gorv {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::RunResult;
using test::TempDir;
using test::writeFile;

class Probe : public ::testing::Test {
 protected:
  // Runs the probe from `dir` with the headless backend, the program folder dir/game and
  // the script given; `env` adds or overrides variables.
  RunResult probe(const std::vector<std::string>& args, const std::string& script,
                  std::vector<std::string> env = {}) {
    fs::create_directories(dir.path() / "game");
    writeFile(dir / "input.txt", script);
    std::vector<std::string> all = {"GORV_PLATFORM=headless", "GORV_HOME=game", "GORV_INPUT=input.txt",
                                    "GORV_MAX_SECONDS=", "GORV_CLOCK_START=", "GORV_DATE=",
                                    "GORV_AUDIO_OUT=", "GORV_PRINT_LOG="};
    all.insert(all.end(), env.begin(), env.end());
    std::vector<std::string> argv = {GORV_HEADLESS_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::run(argv, all, dir.str(), 60);
  }
  TempDir dir;
};

TEST_F(Probe, CloseBeforeTheFirstAskEndsTheProcessAtOnce) {
  RunResult r = probe({"wait", "5"}, "1 close\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "start\n");
}

TEST_F(Probe, CloseAfterTheFirstAskIsReported) {
  RunResult r = probe({"ask-wait", "5"}, "1 close\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "no close\nclose\ndone\n");
}

// The data of a WAV file as its header states it; empty when the header does not fit the file.
std::vector<int16_t> wavSamples(const std::string& path) {
  std::string s = readFile(path);
  if (s.size() < 44 || s.compare(0, 4, "RIFF") || s.compare(36, 4, "data")) return {};
  uint32_t bytes = 0;
  for (int i = 3; i >= 0; --i) bytes = bytes << 8 | static_cast<unsigned char>(s[40 + size_t(i)]);
  if (bytes > s.size() - 44) return {};
  std::vector<int16_t> v(bytes / 2);
  std::memcpy(v.data(), s.data() + 44, bytes);
  return v;
}

TEST_F(Probe, TimeLimitExits124WithALineOnStderrAndAFinishedWav) {
  RunResult r = probe({"keys"}, "1 key a\n", {"GORV_MAX_SECONDS=3", "GORV_AUDIO_OUT=out.wav"});
  EXPECT_EQ(r.exitCode, 124);
  EXPECT_NE(r.err.find("GORV_MAX_SECONDS"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.rfind("a at 1.0", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("done"), std::string::npos);
  // Written in the folder the process started in; exactly three seconds of frames.
  EXPECT_EQ(wavSamples(dir / "out.wav").size(), 3u * 48000 * 2);
}

TEST_F(Probe, KilledRunStillLeavesAReadableWav) {
  RunResult r = probe({"tone-kill", "2.5"}, "", {"GORV_AUDIO_OUT=out.wav"});
  EXPECT_EQ(r.exitCode, 128 + 9);
  auto samples = wavSamples(dir / "out.wav");
  // The header is brought up to date every virtual second.
  EXPECT_GE(samples.size(), 2u * 48000 * 2);
  EXPECT_LE(samples.size(), 3u * 48000 * 2);
  int16_t peak = 0;
  for (int16_t s : samples) peak = std::max<int16_t>(peak, s < 0 ? int16_t(-(s + 1)) : s);
  EXPECT_GT(peak, 1000);
}

TEST_F(Probe, ClockAndDateFromTheEnvironment) {
  RunResult r = probe({"clock", "3"}, "", {"GORV_CLOCK_START=23:59:58", "GORV_DATE=02-28-2023"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "02-28-2023 23:59:58\n03-01-2023 00:00:01\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(Probe, MalformedVariablesKeepTheirDefaultsAndSaySo) {
  RunResult r = probe({"clock", "1"}, "1 key a\nbogus line\n",
                      {"GORV_CLOCK_START=25:00:00", "GORV_DATE=02-30-2024", "GORV_MAX_SECONDS=abc"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(" 12:00:00\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 12:00:01\n"), std::string::npos) << r.out;
  for (const char* what : {"GORV_CLOCK_START", "GORV_DATE", "GORV_MAX_SECONDS", "line 2"})
    EXPECT_NE(r.err.find(what), std::string::npos) << what << " in " << r.err;
}

TEST_F(Probe, ProgramFolderIsTheWorkingFolderForShots) {
  RunResult r = probe({"args", "-DEVMODE", "a b"}, "0 shot first.png\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "[args]\n[-DEVMODE]\n[a b]\n" + dir.str() + "/game/\n");  // all but the program name
  // The probe never waited, so the shot due at 0 was never served.
  EXPECT_FALSE(fs::exists(dir.path() / "game" / "first.png"));
  r = probe({"wait", "1"}, "0.5 shot first.png\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir.path() / "game" / "first.png"));
  EXPECT_FALSE(fs::exists(dir.path() / "first.png"));
}

TEST_F(Probe, EndAfterKeyShowsItsLineAndEndsWithTheCode) {
  RunResult r = probe({"end-after-key"}, "1 key x\n", {"GORV_PRINT_LOG=printed.txt"});
  EXPECT_EQ(r.exitCode, 7) << r.err;
  EXPECT_EQ(readFile(dir / "printed.txt"), "SOMETHING WENT WRONG\nPress any key to continue");
}

}  // namespace
}  // namespace gorv
