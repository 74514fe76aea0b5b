// The demo's title and pause menus through the real binary: "Quit" on the title menu ends the
// run before any map, and a setting changed in the pause menu's Settings reaches the exit save.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace gorv::test::e2e {
namespace {

const std::string kDemo = GORV_SOURCE_DIR "/demo";

class DemoCopy : public GameCopy {
 public:
  DemoCopy() {
    copyFresh(kDemo);
    std::filesystem::copy_file(path("save/defaultsave.ddf"), path("save/savedata.ddf"),
                               std::filesystem::copy_options::overwrite_existing);
  }
};

TEST(DemoMenus, QuitOnTheTitleMenuEndsBeforeAnyMap) {
  DemoCopy g;
  g.pressPlayAtTitle(false);
  // Quit is the fifth choice.
  const std::string keys = "5.5 key down\n5.6 key down\n5.7 key down\n5.8 key down\n5.9 key space\n";
  const std::vector<std::string> b = g.runToLog(keys, {}, {"GORV_MAX_SECONDS=60"});
  EXPECT_TRUE(inOrder(b, {event("MENU LOADED:", "mainmenu"), event("MUSIC PLAYING:", "title"),
                          event("SOUND EFFECT PLAYING:", "move"), event("SOUND EFFECT PLAYING:", "select"),
                          "=== SYSTEM QUIT ==="}));
  EXPECT_EQ(count(b, event("ENGINE LOOP: ", "active!")), 0u);
  for (const auto& l : b) EXPECT_NE(l.rfind("MAP LOADED:", 0), 0u) << l;
}

TEST(DemoMenus, APauseMenuSettingReachesTheExitSave) {
  DemoCopy g;
  // Play from the title menu (the harness's key), then "Q"; Settings, Music On/Off and its
  // banner; Back (the sixth choice) to the main menu; Play; close.
  const std::string keys =
      "6 key q\n7.5 key down\n7.6 key space\n8 key space\n10 key space\n"
      "10.5 key down\n10.6 key down\n10.7 key down\n10.8 key down\n10.9 key down\n11 key space\n"
      "11.5 key space\n13 close\n";
  const std::vector<std::string> b = g.runToLog(keys, {}, {"GORV_MAX_SECONDS=60"});
  EXPECT_TRUE(inOrder(b, {event("MENU LOADED:", "mainmenu"), event("ENGINE LOOP: ", "active!"),
                          event("MENU LOADED:", "mainmenu"), event("MENU LOADED:", "settings"),
                          event("SOUND MODE SET:", "music off", " 4 "), event("TEXT BANNER:", "Music Off!", " 10 "),
                          event("MENU LOADED:", "mainmenu"), "=== SYSTEM QUIT ==="}));
  // The sound mode is the seventh number of the save's first line.
  const std::string save = readFile(g.path("save/savedata.ddf"));
  const std::vector<std::string> first = splitLines(save.substr(0, save.find("\r\n")), ",");
  ASSERT_EQ(first.size(), 10u);
  EXPECT_EQ(first[6], "4");
}

}  // namespace
}  // namespace gorv::test::e2e
