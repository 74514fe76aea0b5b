// The developer logo: its two 52-step fades over the stretched logo (the first ticking the
// clock), the hold that a space ends a second after it is taken, and the logo sound before or
// after the fade-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sfx.h"
#include "core/engine.h"
#include "core/locations.h"
#include "display/devlogo.h"
#include "display/display.h"
#include "engine_fades_harness.h"

namespace gorv::test {
namespace {

namespace fs = std::filesystem;

class DevLogoTest : public ScreenTest {
 protected:
  void game(const std::string& input = "", const std::string& audioOut = "") {
    begin(input, audioOut);
    e().display.DEVLOGO = float(solid(8, 8, WHITE));
    e().meta.DEVLOGOMODE = 0;
  }

  // The hold: from the fade-in's last presented step to the fade-out's first.
  double hold() const {
    const auto& p = window->presents;
    return p.size() == 104 ? p[52].time - p[51].time : -1;
  }
};

TEST_F(DevLogoTest, FadesTheLogoInWithClockTicksAndOutWithout) {
  game();
  SHOWDEVLOGO(e());

  // Only the fade-in ticks.
  EXPECT_EQ(e().clock.FRAMES, 52);
  ASSERT_EQ(window->presents.size(), 104u);
  for (int k = 0; k < 52; ++k) {
    EXPECT_EQ(window->presents[k].probe, veiled(WHITE, 255 - 5 * k)) << "fade-in step " << k;
    EXPECT_EQ(window->presents[52 + k].probe, veiled(WHITE, 5 * k)) << "fade-out step " << k;
  }
  // Each fade is 52 steps at 60 a second, its first pacing only setting the deadline.
  EXPECT_NEAR(window->presents[51].time - window->presents[0].time, 51.0 / 60, 0.01);
  EXPECT_NEAR(window->presents[103].time - window->presents[52].time, 51.0 / 60, 0.01);

  EXPECT_EQ(events(), (std::vector<std::string>{ev("DEVELOPER LOGO DISPLAYED", "")}));
  EXPECT_EQ(e().display.logoHeldSeconds, 0);
  EXPECT_TRUE(e().p.autoPresenting());
  // Left black for the title menu.
  for (int x : {0, 160, 319}) EXPECT_EQ(pixel(x, 90), BLACK);
}

// One key is taken after each second of the hold: a space ends it then, every other key taken
// first costs a second more, and three seconds end it in any case.
TEST_F(DevLogoTest, HoldEndsASecondAfterASpaceAndLaterAfterOtherKeys) {
  struct Case {
    const char* keys;
    double seconds;
  };
  // The fade-in ends at about 0.85 s; the hold takes a key at about 1.85, 2.85 and 3.85 s.
  const Case cases[] = {
      {"", 3},
      {"0.5 key space\n", 1},  // pressed during the fade-in
      {"1.5 key space\n", 1},
      {"2.5 key space\n", 2},
      {"1.2 key a\n1.4 key space\n", 2},
      {"1.2 key a\n1.3 key b\n1.4 key space\n", 3},
      {"1.5 key x\n", 3},
      {"1.5 key enter\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    game(c.keys);
    SHOWDEVLOGO(e());
    EXPECT_NEAR(hold(), c.seconds, 0.01);
    EXPECT_EQ(e().display.logoHeldSeconds, 0);
  }
}

// The logo sound (a 1000 Hz blip) starts with the fade-in in mode 1, after it in mode 2, and
// not at all otherwise.
TEST_F(DevLogoTest, LogoSoundPlaysBeforeOrAfterTheFadeInByMode) {
  struct Case {
    float mode;
    double onset;  // seconds; negative: no sound
  };
  const Case cases[] = {{1, 0}, {2, 51.0 / 60}, {0, -1}, {3, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string wav = dir / "out.wav";
    game("", wav);
    fs::create_directories(dir / "sfx");
    fs::copy_file(GORV_FIXTURES "/audio-tones/blip.ogg", dir / "sfx/devlogo.ogg", fs::copy_options::overwrite_existing);
    writeFile(dir / "sfx/sfxfiles.ddf", "devlogo\r\n");
    e().meta.SFXLOC = dir / "sfx/";
    e().meta.TOTALSFXS = 2;
    e().tables.SFXDATA.create(e(), 2);
    e().settings.SOUNDMODE = 2;
    e().audio.SFXVOL = 1;
    LOADSOUNDEFFECTS(e());
    fs::remove(logPath());
    e().meta.DEVLOGOMODE = c.mode;

    SHOWDEVLOGO(e());
    EXPECT_EQ(countLog(ev("SOUND EFFECT PLAYING:", "devlogo")), c.onset < 0 ? 0u : 1u);
    engine.reset();
    platform.reset();  // finishes the WAV file

    const std::vector<double> s = wavLeft(wav);
    ASSERT_GT(s.size(), size_t(headless::AUDIO_RATE));
    const auto loud = std::find_if(s.begin(), s.end(), [](double v) { return std::fabs(v) > 1000; });
    if (c.onset < 0) {
      EXPECT_EQ(loud, s.end());
    } else {
      ASSERT_NE(loud, s.end());
      EXPECT_NEAR(double(loud - s.begin()) / headless::AUDIO_RATE, c.onset, 0.02);
    }
  }
}

// A logo that failed to load: each drawing of it is the recoverable 258 at its step, and the
// veils are still drawn, so the fades run over a black screen.
TEST_F(DevLogoTest, MissingLogoIsLoggedAtEachDrawAndTheVeilsStillRun) {
  game();
  e().display.DEVLOGO = -1;
  SHOWDEVLOGO(e());
  const std::string bad = "INVALID HANDLE";
  EXPECT_EQ(countLog(err(258, loc::step(loc::SHOWDEVLOGO, 22), bad)), 52u);
  EXPECT_EQ(countLog(err(258, loc::step(loc::SHOWDEVLOGO, 3), bad)), 1u);
  EXPECT_EQ(countLog(err(258, loc::step(loc::SHOWDEVLOGO, 72), bad)), 52u);
  EXPECT_EQ(countLog(ev("DEVELOPER LOGO DISPLAYED", "")), 1u);
  EXPECT_EQ(window->presents.size(), 104u);
  EXPECT_EQ(e().clock.FRAMES, 52);
}

}  // namespace
}  // namespace gorv::test
