// The settings switches: the two sound switches over the sound mode, the screen-mode and
// console switches, the volume steps, their banners and log lines, and what reaches the save
// data and the sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_menus_harness.h"
#include "menus/savedata.h"
#include "menus/settings.h"

namespace gorv::test {
namespace {

// A space every three seconds ends each banner (a space read while it types only hurries it).
std::string spaces(int n) {
  std::string s;
  for (int k = 1; k <= n; ++k) s += std::to_string(3 * k) + " key space\n";
  return s;
}

class SettingsTest : public MenuTest {
 protected:
  void game(const std::string& input = spaces(8)) {
    MenuTest::game(input);
    e().display.MAINMENU = 1;  // inside the menu: the banner neither dims nor shows a speaker
  }
  std::vector<std::string> banners() const { return linesOf("TEXT BANNER:"); }
};

TEST_F(SettingsTest, TheSoundSwitchesWalkTheSoundModes) {
  game();
  Engine& g = e();
  g.settings.SOUNDMODE = 1;
  g.audio.PLAYMUSIC = "title";
  TOGGLESFX(g);
  EXPECT_EQ(g.settings.SOUNDMODE, 4);
  TOGGLEMUSIC(g);
  EXPECT_EQ(g.settings.SOUNDMODE, 2);
  EXPECT_EQ(g.audio.CURRENTMUSIC, "title");
  TOGGLESFX(g);
  EXPECT_EQ(g.settings.SOUNDMODE, 3);
  TOGGLEMUSIC(g);
  EXPECT_EQ(g.settings.SOUNDMODE, 1);
  EXPECT_EQ(g.audio.CURRENTMUSIC, "");

  // Music on: the mode first, then the track; music off: the track stopped first.
  EXPECT_EQ(events(), (std::vector<std::string>{
                          ev("SOUND MODE SET:", "sfx on", " 4 "), ev("TEXT BANNER:", "Sound Effects On!", " 17 "),
                          ev("MUSIC PLAYING:", "title"), ev("SOUND MODE SET:", "music on", " 2 "),
                          ev("TEXT BANNER:", "Music On!", " 9 "), ev("SOUND MODE SET:", "sfx off", " 3 "),
                          ev("TEXT BANNER:", "Sound Effects Off!", " 18 "), ev("MUSIC STOPPED:", "title"),
                          ev("SOUND MODE SET:", "music off", " 1 "), ev("TEXT BANNER:", "Music Off!", " 10 ")}));
}

// "-LITE" and sound modes no switch knows leave everything as it is, silently; so do screen
// modes other than 1 and 2 and a console switch other than 0 and 1.
TEST_F(SettingsTest, UnknownValuesAndLiteChangeNothing) {
  struct Case {
    const char* name;
    float lite, sound, screen, console;
  };
  const Case cases[] = {{"lite", 1, 2, 3, 2}, {"mode 0", 0, 0, 0, 5}, {"mode 5", 0, 5, 7, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game();
    Engine& g = e();
    g.sw.LITELOAD = c.lite;
    g.settings.SOUNDMODE = c.sound;
    g.display.SCREENMODE = c.screen;
    g.meta.DISPLAYCONSOLE = c.console;
    g.audio.PLAYMUSIC = "marsh";
    for (auto* sw : {TOGGLESFX, TOGGLEMUSIC, TOGGLESCREENMODE, TOGGLECONSOLE}) sw(g);
    EXPECT_EQ(g.settings.SOUNDMODE, c.sound);
    EXPECT_EQ(g.display.SCREENMODE, c.screen);
    EXPECT_EQ(g.meta.DISPLAYCONSOLE, c.console);
    EXPECT_TRUE(events().empty());
    EXPECT_LT(now(), 3.0);  // no banner waited for its space
    TearDown();
  }
}

// With "-LITE" the screen, console and volume settings still work.
TEST_F(SettingsTest, LiteKeepsTheOtherSettings) {
  game();
  Engine& g = e();
  g.sw.LITELOAD = 1;
  g.display.SCREENMODE = 2;
  TOGGLESCREENMODE(g);
  TOGGLECONSOLE(g);
  MUSICVOLUMEUP(g);
  EXPECT_EQ(g.display.SCREENMODE, 1);
  EXPECT_EQ(g.meta.DISPLAYCONSOLE, 1);
  EXPECT_EQ(g.audio.MUSICVOL, 0.6f);
}

TEST_F(SettingsTest, TheScreenModeSwitchChangesOnlyTheWindow) {
  game();
  Engine& g = e();
  const int screen = g.p.screen();
  g.p.setFullscreen(true);
  g.display.SCREENMODE = 1;
  TOGGLESCREENMODE(g);
  EXPECT_EQ(g.display.SCREENMODE, 2);
  EXPECT_FALSE(g.p.device->fullscreen());
  TOGGLESCREENMODE(g);
  EXPECT_EQ(g.display.SCREENMODE, 1);
  EXPECT_TRUE(g.p.device->fullscreen());
  EXPECT_EQ(g.p.screen(), screen);
  EXPECT_EQ(events(), (std::vector<std::string>{ev("SCREEN MODE SET:", "windowed", " 2 "),
                                                ev("TEXT BANNER:", "Windowed Mode Set!", " 18 "),
                                                ev("SCREEN MODE SET:", "fullscreen", " 1 "),
                                                ev("TEXT BANNER:", "Fullscreen Mode Set!", " 20 ")}));
}

// The console window follows the switch and echoes the log while it is on; the switch itself
// logs nothing.
TEST_F(SettingsTest, TheConsoleSwitchShowsAndHidesTheConsole) {
  game();
  Engine& g = e();
  TOGGLECONSOLE(g);
  EXPECT_EQ(g.meta.DISPLAYCONSOLE, 1);
  TOGGLECONSOLE(g);
  EXPECT_EQ(g.meta.DISPLAYCONSOLE, 0);
  EXPECT_EQ(banners(), (std::vector<std::string>{ev("TEXT BANNER:", "Console Switched On!", " 20 "),
                                                 ev("TEXT BANNER:", "Console Switched Off!", " 21 ")}));
  EXPECT_EQ(events().size(), 2u);
}

// Each step in 64-bit arithmetic stored as a 32-bit float, held within 0.1 and 1, and applied.
TEST_F(SettingsTest, VolumeStepsStopAtTheirEnds) {
  game("");
  Engine& g = e();
  const auto steps = [&](void (*step)(Engine&), float& volume, float from, int n) {
    volume = from;
    for (int k = 0; k < n; ++k) step(g);
    return volume;
  };
  EXPECT_EQ(steps(MUSICVOLUMEUP, g.audio.MUSICVOL, 0.5f, 10), 1.0f);
  EXPECT_EQ(steps(MUSICVOLUMEDOWN, g.audio.MUSICVOL, 0.5f, 10), 0.1f);
  EXPECT_EQ(steps(MUSICVOLUMEUP, g.audio.MUSICVOL, 0.5f, 2), 0.70000005f);
  EXPECT_EQ(steps(SFXVOLUMEUP, g.audio.SFXVOL, 0.95f, 1), 1.0f);
  EXPECT_EQ(steps(SFXVOLUMEDOWN, g.audio.SFXVOL, 0.15f, 1), 0.1f);
  EXPECT_EQ(steps(SFXVOLUMEDOWN, g.audio.SFXVOL, 0.5f, 1), 0.4f);
  EXPECT_EQ(linesOf("MUSIC VOLUME SET:").size(), 22u);
  // Seven significant digits in the log, as in the save file.
  EXPECT_EQ(linesOf("MUSIC VOLUME SET:").back(), ev("MUSIC VOLUME SET:", "", " .7 "));
  EXPECT_EQ(linesOf("SOUND EFFECT VOLUME SET:").back(), ev("SOUND EFFECT VOLUME SET:", "", " .4 "));
}

// The sound mode, the screen mode and the volumes travel in the save data; the console switch
// does not.
TEST_F(SettingsTest, TheSettingsReachTheSaveData) {
  game();
  Engine& g = e();
  g.display.SCREENMODE = 2;
  g.settings.SOUNDMODE = 2;
  TOGGLESCREENMODE(g);
  TOGGLEMUSIC(g);
  TOGGLECONSOLE(g);
  MUSICVOLUMEUP(g);
  MUSICVOLUMEUP(g);
  SFXVOLUMEDOWN(g);
  SAVEGAME(g);
  const std::string save = readFile(dir / "save/savedata.ddf");
  EXPECT_EQ(save.substr(0, save.find("\r\n")), "0,0,1,0,0,0,4,.7,.4,0");

  // And back: a fresh load takes them up again.
  g.settings.SOUNDMODE = 2;
  g.display.SCREENMODE = 2;
  g.audio.MUSICVOL = g.audio.SFXVOL = 1;
  LOADSAVEDATA(g);
  EXPECT_EQ(g.settings.SOUNDMODE, 4);
  EXPECT_EQ(g.display.SCREENMODE, 1);
  EXPECT_EQ(g.audio.MUSICVOL, 0.7f);  // the stored seven digits, no longer the stepped value
  EXPECT_EQ(g.audio.SFXVOL, 0.4f);
}

// What the switches do to the sound: the music stops and starts with its switch at the volume
// the steps set, and effects switched off play nothing.
TEST_F(SettingsTest, TheSwitchesReachTheSound) {
  game();
  Engine& g = e();
  // The peak of the second tenth of a second of output from now, once a change of volume has
  // settled (the fixture tones are at half of full scale).
  const auto peak = [&] {
    const int frames = g.p.sound.outputRate() / 5;
    std::vector<int16_t> stereo(size_t(frames) * 2);
    g.p.sound.render(stereo.data(), frames);
    int m = 0;
    for (size_t i = stereo.size() / 2; i < stereo.size(); ++i) m = std::max(m, std::abs(int(stereo[i])));
    return double(m) / (0.5 * 32767);
  };
  g.audio.PLAYMUSIC = "title";
  STARTMUSIC(g);
  EXPECT_NEAR(peak(), 0.5, 0.05);
  TOGGLEMUSIC(g);  // off
  EXPECT_EQ(g.audio.CURRENTMUSIC, "");
  EXPECT_LT(peak(), 0.01);
  TOGGLEMUSIC(g);  // on: the requested track plays again
  EXPECT_EQ(g.audio.CURRENTMUSIC, "title");
  MUSICVOLUMEUP(g);
  MUSICVOLUMEUP(g);
  EXPECT_NEAR(peak(), 0.7, 0.05);
  MUSICVOLUMEDOWN(g);
  EXPECT_NEAR(peak(), 0.6, 0.05);

  // Effects off: a menu sound is neither played nor logged.
  TOGGLESFX(g);
  std::filesystem::remove(logPath());
  g.audio.PLAYSFX = "move";
  PLAYSOUNDEFFECT(g);
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace gorv::test
