// The real binary through the headless backend: the screen, the interface images and the fonts
// in the start-up and in the shutdown, on the demo (every file present) and on the
// minimal fixture (no interface image, no font file).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::readFile;
using gorv::test::writeFile;
using namespace gorv::test::e2e;

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> pngSize(const std::string& bytes) {
  if (bytes.size() < 24) return {0, 0};
  auto be = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  return {be(16), be(20)};
}

class DisplayStartup : public ::testing::Test, protected GameCopy {
 protected:
  void game(const std::string& source) { copyFresh(source); }

  // Sets the screen mode, the third number of the save's first line.
  void saveScreenMode(const std::string& mode) {
    std::string save = readFile(home() + "/save/savedata.ddf");
    const size_t a = save.find(','), b = save.find(',', a + 1), c = save.find(',', b + 1);
    ASSERT_NE(c, std::string::npos);
    writeFile(home() + "/save/savedata.ddf", save.substr(0, b + 1) + mode + save.substr(c));
  }

  std::vector<std::string> run(const std::string& events) {
    return runToLog(events, {}, {"GORV_MAX_SECONDS=60"});
  }
};

TEST_F(DisplayStartup, DemoSetsItsScreenLoadsItsImagesAndFontsAndFreesThemAtTheEnd) {
  game(GORV_SOURCE_DIR "/demo");
  std::vector<std::string> b = run("1 shot screen.png\n2 close\n");

  EXPECT_TRUE(inOrder(b, {
                             event("SAVEDATA STATUS:", "save on exit enabled", " 1 "),
                             event("SCREEN MODE SET:", "windowed", " 2 "),
                             event("UI ITEMS LOADED", ""),
                             event("HEADER FONT LOADED:", "DejaVuSerif-Bold.ttf", " 16 "),
                             event("DEFAULT FONT LOADED:", "DejaVuSansMono.ttf", " 8 "),
                             event("SMALL FONT LOADED:", "DejaVuSans.ttf", " 7 "),
                             event("DEFAULT FONT SET:", "DejaVuSansMono.ttf", " 8 "),
                             event("ENGINE LOOP: ", "active!"),
                         }));
  // The interface images and the fonts go last, just before the quit marker.
  ASSERT_GE(b.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(b.end() - 5, b.end()),
            (std::vector<std::string>{event("UI ITEMS UNLOADED", ""),
                                      event("FONT UNLOADED:", "DejaVuSerif-Bold.ttf", " 16 "),
                                      event("FONT UNLOADED:", "DejaVuSansMono.ttf", " 8 "),
                                      event("FONT UNLOADED:", "DejaVuSans.ttf", " 7 "), "=== SYSTEM QUIT ==="}));
  // Every image and font was there: nothing failed to draw or to free.
  for (const auto& l : b) EXPECT_EQ(l.find("ERROR: "), std::string::npos) << l;
  // The screen is the demo's 320 x 180.
  EXPECT_EQ(pngSize(readFile(home() + "/screen.png")), (std::pair<uint32_t, uint32_t>{320, 180}));
}

TEST_F(DisplayStartup, TheSavedScreenModeChoosesTheWindowMode) {
  struct Case {
    const char* mode;
    std::string logged;
  };
  const Case cases[] = {{"1", event("SCREEN MODE SET:", "fullscreen", " 1 ")},
                        {"2", event("SCREEN MODE SET:", "windowed", " 2 ")},
                        {"7", event("SCREEN MODE SET:", "", " 7 ")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    game(GORV_SOURCE_DIR "/demo");
    saveScreenMode(c.mode);
    std::vector<std::string> b = run("1 close\n");
    EXPECT_EQ(std::count(b.begin(), b.end(), c.logged), 1);
    fs::remove_all(home());
  }
}

// Nothing to load: the bar's two images fail at every draw (258, recoverable), the three font
// slots use the built-in font, and freeing the sixteen dead handles is sixteen more 258s.
TEST_F(DisplayStartup, MinimalGameWithoutImagesOrFontsStillStartsAndEnds) {
  game(GORV_FIXTURES "/minimal");
  std::vector<std::string> b = run("1 close\n");

  const std::string icon = error("258", "1603", "INVALID HANDLE"), bar = error("258", "1604", "INVALID HANDLE");
  EXPECT_TRUE(inOrder(b, {
                             event("SCREEN MODE SET:", "windowed", " 2 "),
                             event("UI ITEMS LOADED", ""),
                             icon, bar,  // the bar at 0 %
                             event("HEADER FONT NOT SELECTED:", "will use engine default"),
                             icon, bar,
                             event("DEFAULT FONT NOT SELECTED:", "will use engine default"),
                             icon, bar,
                             event("SMALL FONT NOT SELECTED:", "will use engine default"),
                             icon, bar,
                             icon, bar,  // 15 %
                             event("DEFAULT FONT SET:", "engine default", " 8 "),
                             event("ENGINE LOOP: ", "active!"),
                         }));
  const std::string freed = error("258", "2301", "INVALID HANDLE");
  EXPECT_EQ(std::count(b.begin(), b.end(), freed), 16);
  ASSERT_GE(b.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(b.end() - 6, b.end()),
            (std::vector<std::string>{freed, event("UI ITEMS UNLOADED", ""),
                                      event("HEADER FONT NOT SELECTED:", "no font to unload"),
                                      event("DEFAULT FONT NOT SELECTED:", "no font to unload"),
                                      event("SMALL FONT NOT SELECTED:", "no font to unload"), "=== SYSTEM QUIT ==="}));
}

}  // namespace
