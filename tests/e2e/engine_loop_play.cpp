// The real binary playing the demo through the headless backend: a close during play
// and the whole shutdown it runs, frames of known positions against committed reference
// images, and the game clock across midnight.
//
// The references are tests/fixtures/frames/*.png. After an intended change to what a frame
// shows, run this test with GORV_UPDATE_REFERENCES=1 to write the new frames over them, and
// look at them before committing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::readFile;
using gorv::test::RunResult;
using namespace gorv::test::e2e;

const std::string kDemo = GORV_SOURCE_DIR "/demo";
const std::string kReferences = GORV_FIXTURES "/frames";

// The log's lines from column 29 on (after the date and the time), blanks run together, so
// lines of different title zones compare by their words.
std::vector<std::string> words(const std::string& log) {
  std::vector<std::string> out;
  for (const std::string& b : logBodies(log)) out.push_back(gorv::test::squeezeBlanks(b));
  return out;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// A copy of the demo with a fresh save and no log.
class DemoPlay : public ::testing::Test, protected GameCopy {
 protected:
  void SetUp() override {
    copy(kDemo);
    fs::remove(logPath());
    fs::copy_file(path("save/defaultsave.ddf"), path("save/savedata.ddf"), fs::copy_options::overwrite_existing);
  }

  std::vector<std::string> run(const std::string& events, const std::string& clockStart = "21:30:00") {
    RunResult r = GameCopy::run(events, {},
                                {"GORV_MAX_SECONDS=60", "GORV_DATE=06-15-2024", "GORV_CLOCK_START=" + clockStart});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return words(logText());
  }
};

// Closing the window during play (here after a walk to the right) is taken by the next tick and
// runs the orderly shutdown in full: the exit save with the walked position, then every set
// freed in its order, each item named as it was loaded: the map's characters, its objects and
// the map, the main player, the music stopped, the sound effects, the music, the pocket items,
// the interface images and the fonts; then the quit marker.
TEST_F(DemoPlay, ACloseDuringPlayRunsTheShutdownWithTheWholeUnloadList) {
  const std::vector<std::string> b = run("6 hold right 1\n8 close\n");
  for (const auto& l : b) EXPECT_FALSE(startsWith(l, "ERROR:")) << l;

  // The loaded items, in load order, by kind.
  std::vector<std::string> characters, objects, effects, tracks, pockets, fonts;
  std::string map, model;
  for (const auto& l : b) {
    const auto rest = [&](size_t n) { return l.substr(n); };
    if (startsWith(l, "PLAYER LOADED: ")) characters.push_back("PLAYER UNLOADED: " + rest(15));
    else if (startsWith(l, "OBJECT LOADED: ")) objects.push_back("OBJECT UNLOADED: " + rest(15));
    else if (startsWith(l, "SOUND EFFECT LOADED: ")) effects.push_back("SOUND EFFECT UNLOADED: " + rest(21));
    else if (startsWith(l, "MUSIC LOADED: ")) tracks.push_back("MUSIC UNLOADED: " + rest(14));
    else if (startsWith(l, "POCKET ITEM LOADED: ")) pockets.push_back("POCKET ITEM UNLOADED: " + rest(20));
    else if (startsWith(l, "MAP LOADED: ")) map = "MAP UNLOADED: " + rest(12);
    else if (startsWith(l, "MAIN PLAYER LOADED: ")) model = "MAIN PLAYER UNLOADED: " + rest(20);
    else if (std::regex_match(l, std::regex("(HEADER|DEFAULT|SMALL) FONT LOADED: .*")))
      fonts.push_back("FONT UNLOADED: " + l.substr(l.find(": ") + 2));
  }
  ASSERT_EQ(characters.size(), 2u);
  ASSERT_EQ(objects.size(), 47u);
  ASSERT_EQ(fonts.size(), 3u);
  ASSERT_FALSE(effects.empty());
  ASSERT_FALSE(tracks.empty());

  const auto request = std::find_if(b.begin(), b.end(), [](auto& l) { return startsWith(l, "SYSTEM QUIT REQUESTED! FRAMES: "); });
  ASSERT_NE(request, b.end());
  std::vector<std::string> want = {"SAVEDATA SAVED: save/savedata.ddf", "DISPLAY EFFECT: fade out"};
  want.insert(want.end(), characters.begin(), characters.end());
  want.insert(want.end(), objects.begin(), objects.end());
  want.push_back(map);
  want.push_back(model);
  want.push_back("MUSIC STOPPED: marsh");
  want.insert(want.end(), effects.begin(), effects.end());
  want.insert(want.end(), tracks.begin(), tracks.end());
  want.insert(want.end(), pockets.begin(), pockets.end());
  want.push_back("TERMINAL ITEMS UNLOADED");
  want.push_back("UI ITEMS UNLOADED");
  want.insert(want.end(), fonts.begin(), fonts.end());
  want.push_back("=== SYSTEM QUIT ===");
  EXPECT_EQ(std::vector<std::string>(request + 1, b.end()), want);
  // The loop was running: it logged its start before the close.
  EXPECT_LT(std::find(b.begin(), b.end(), "ENGINE LOOP: active!"), request);

  // A second of walking right at PACE 1 and 60 frames a second moved the map 60 pixels left
  // of where the new game starts (-160, -72).
  const std::string save = readFile(home() + "/save/savedata.ddf");
  EXPECT_EQ(save.substr(0, save.find('\r')), "1,0,2,-220,-72,3,2,.8,.8,1");
}

// Frames of known positions against committed references, within a small tolerance: the start
// of the demo after its fade-in (the main player idle, facing down, in the village), and the
// same after a second's walk to the right (standing, facing right, the map 60 pixels left).
TEST_F(DemoPlay, FramesOfKnownPositionsMatchTheirReferences) {
  run("6 shot start.png\n6.5 hold right 1\n8 shot walked.png\n8.5 close\n");
  const bool update = std::getenv("GORV_UPDATE_REFERENCES") != nullptr;
  for (const char* name : {"start", "walked"}) {
    SCOPED_TRACE(name);
    const std::string shot = home() + "/" + name + ".png";
    const std::string reference = kReferences + "/demo-" + name + ".png";
    ASSERT_TRUE(fs::exists(shot));
    if (update) {
      fs::create_directories(kReferences);
      fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
      continue;
    }
    const std::string a = readFile(shot), r = readFile(reference);
    gorv::gfx::Image got, want;
    ASSERT_TRUE(gorv::gfx::decodeImage(reinterpret_cast<const uint8_t*>(a.data()), a.size(), got));
    ASSERT_TRUE(gorv::gfx::decodeImage(reinterpret_cast<const uint8_t*>(r.data()), r.size(), want)) << reference;
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    // A pixel differs when a channel is more than 8 off. Rounding apart in the blending moves
    // channels by a unit or two; a wrong frame of one sprite already changes some 60 pixels.
    size_t differing = 0;
    double total = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i) {
      int worst = 0;
      for (int shift : {0, 8, 16, 24}) {
        const int d = std::abs(int((got.pixels[i] >> shift) & 255) - int((want.pixels[i] >> shift) & 255));
        worst = std::max(worst, d);
        total += d;
      }
      differing += worst > 8;
    }
    const size_t pixels = got.pixels.size();
    const bool close = differing <= 16 && total / double(pixels * 4) < 0.5;
    if (!close) {
      // Keep the frame for a look after the run.
      const std::string kept = std::string(GORV_BINARY_DIR) + "/demo-" + name + "-actual.png";
      fs::copy_file(shot, kept, fs::copy_options::overwrite_existing);
      ADD_FAILURE() << differing << " of " << pixels << " pixels differ, mean difference "
                    << total / double(pixels * 4) << "; the frame is kept as " << kept;
    }
  }
}

// Across midnight the game clock restarts once, at the loop's first tick after the one that
// found CTIME below 0, and the frame counter goes on. A midnight during the start-up restarts
// nothing: the game clock only starts when the loop does.
TEST_F(DemoPlay, TheGameClockRestartsOnceAtMidnight) {
  struct Case {
    const char* clockStart;
    bool inPlay;
  };
  for (const Case& c : {Case{"23:59:54", true}, Case{"23:59:58", false}}) {
    SCOPED_TRACE(c.clockStart);
    SetUp();
    const std::vector<std::string> b = run("9 close\n", c.clockStart);
    std::vector<std::string> resets;
    for (const auto& l : b)
      if (startsWith(l, "COUNTER RESET:") || startsWith(l, "TIMER RESET:")) resets.push_back(l);
    std::smatch quit;
    const auto request = std::find_if(b.begin(), b.end(), [](auto& l) { return startsWith(l, "SYSTEM QUIT REQUESTED!"); });
    ASSERT_NE(request, b.end());
    ASSERT_TRUE(std::regex_match(*request, quit, std::regex(R"(SYSTEM QUIT REQUESTED! FRAMES: (\d+))")));
    if (!c.inPlay) {
      EXPECT_TRUE(resets.empty());
      continue;
    }
    ASSERT_EQ(resets.size(), 1u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(resets[0], m, std::regex(R"(COUNTER RESET: 00:00:00 (\d+))"))) << resets[0];
    const int atReset = std::stoi(m[1]), atQuit = std::stoi(quit[1]);
    EXPECT_GT(atReset, 52);  // after the loop started
    // The three seconds from midnight to the close were counted, at 60 ticks a second.
    EXPECT_NEAR(atQuit - atReset, 3 * 60, 5);
    EXPECT_LT(std::find(b.begin(), b.end(), "ENGINE LOOP: active!") - b.begin(),
              std::find(b.begin(), b.end(), resets[0]) - b.begin());
  }
}

}  // namespace
