// Music and sound effects through the loopback output: what the routines do is checked in the
// rendered sound (pure-tone fixture tracks told apart by their frequency) and in the log.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/sfx.h"
#include "core/engine.h"
#include "core/locations.h"
#include "engine_harness.h"

namespace gorv::test {
namespace {

namespace fs = std::filesystem;

// The fixture tracks: sines at half of full scale.
const std::string kTones = GORV_FIXTURES "/audio-tones/";
constexpr double FULL = 0.5 * 32767;  // a fixture's amplitude at volume 1
constexpr double SILENT = 200;        // well below any track at the volumes used here

class AudioTest : public EngineTest {
 protected:
  // A game with these tracks and effects. A name "x=y" lists x with the fixture y's sound;
  // a name without a fixture of its own is listed without a file.
  void game(const std::vector<std::string>& tracks, const std::vector<std::string>& effects,
            float totalMusics = 8, float totalSfxs = 8) {
    start();
    e().meta.MUSELOC = dir / "music/";
    e().meta.SFXLOC = dir / "sfx/";
    e().meta.TOTALMUSICS = totalMusics;
    e().meta.TOTALSFXS = totalSfxs;
    e().tables.MUSICDATA.create(e(), totalMusics);
    e().tables.SFXDATA.create(e(), totalSfxs);
    e().settings.SOUNDMODE = 2;
    e().audio.MUSICVOL = 1;
    e().audio.SFXVOL = 1;
    writeList(dir / "music/musicfiles.ddf", tracks, dir / "music/");
    writeList(dir / "sfx/sfxfiles.ddf", effects, dir / "sfx/");
  }

  static void writeList(const std::string& list, const std::vector<std::string>& names,
                        const std::string& folder) {
    std::string text;
    for (const std::string& n : names) {
      const size_t eq = n.find('=');
      const std::string name = n.substr(0, eq);
      const std::string sound = eq == std::string::npos ? name : n.substr(eq + 1);
      if (fs::exists(kTones + sound + ".ogg")) {
        fs::create_directories(folder);
        fs::copy_file(kTones + sound + ".ogg", folder + name + ".ogg",
                      fs::copy_options::overwrite_existing);
      }
      text += name + "\r\n";
    }
    writeFile(list, text);
  }

  void load() {
    LOADMUSIC(e());
    LOADSOUNDEFFECTS(e());
  }
  void play(const std::string& track) {
    e().audio.PLAYMUSIC = track;
    STARTMUSIC(e());
  }
  void sfx(const std::string& effect) {
    e().audio.PLAYSFX = effect;
    PLAYSOUNDEFFECT(e());
  }

  // The next `seconds` of output, left channel.
  std::vector<double> render(double seconds) {
    const int rate = e().p.sound.outputRate();
    const int frames = static_cast<int>(std::lround(seconds * rate));
    std::vector<int16_t> stereo(static_cast<size_t>(frames) * 2);
    e().p.sound.render(stereo.data(), frames);
    std::vector<double> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) left[i] = stereo[2 * i];
    return left;
  }
  // The amplitude of the sine of this frequency in the samples (one bin of a Fourier sum).
  double level(const std::vector<double>& s, double hz) const {
    const double w = 2 * std::numbers::pi * hz / e_rate();
    std::complex<double> sum;
    for (size_t i = 0; i < s.size(); ++i) sum += s[i] * std::polar(1.0, -w * static_cast<double>(i));
    return s.empty() ? 0 : 2 * std::abs(sum) / static_cast<double>(s.size());
  }
  static double peak(const std::vector<double>& s) {
    double m = 0;
    for (double v : s) m = std::max(m, std::fabs(v));
    return m;
  }
  double e_rate() const { return engine->p.sound.outputRate(); }

};

TEST_F(AudioTest, StartMusicLoopsTheRequestedTrackAndSwitchesTracks) {
  game({"low", "high"}, {"blip"});
  load();
  EXPECT_NE(e().audio.MENUMUSIC, 0);              // the first item's handle is kept apart
  EXPECT_NE(e().tables.MUSICDATA.get(e(), 1), 0);  // the second in MUSICDATA(1)
  EXPECT_LT(peak(render(0.2)), 1) << "nothing plays before a request";
  clearLog();

  play("high");
  auto s = render(0.5);
  EXPECT_NEAR(level(s, 600), FULL, FULL * 0.1);
  EXPECT_LT(level(s, 300), SILENT);
  EXPECT_EQ(e().audio.CURRENTMUSIC, "high");
  // The 3-second track loops.
  render(3.0);
  EXPECT_NEAR(level(render(0.5), 600), FULL, FULL * 0.1);

  play("low");
  s = render(0.5);
  EXPECT_NEAR(level(s, 300), FULL, FULL * 0.1);
  EXPECT_LT(level(s, 600), SILENT);
  EXPECT_EQ(e().audio.OLDMUSIC, "high");

  EXPECT_EQ(events(), (std::vector<std::string>{ev("MUSIC PLAYING:", "high"), ev("MUSIC STOPPED:", "high"),
                                                  ev("MUSIC PLAYING:", "low")}));
}

TEST_F(AudioTest, SecondStartOfThePlayingTrackDoesNotRestartIt) {
  game({"low", "steps"}, {"blip"});
  load();
  clearLog();
  play("steps");  // 400 Hz, then 800 Hz from its second second
  EXPECT_GT(level(render(0.5), 400), FULL * 0.8);
  render(0.8);
  play("steps");
  auto s = render(0.5);  // 1.3 s to 1.8 s into the track
  EXPECT_GT(level(s, 800), FULL * 0.8);
  EXPECT_LT(level(s, 400), SILENT);
  EXPECT_EQ(events(), std::vector<std::string>{ev("MUSIC PLAYING:", "steps")});
}

// Pausing works through each kind of handle; a paused track stays current and paused until
// a listed track replaces it, and a request for it changes nothing.
TEST_F(AudioTest, PausedTrackStaysPausedAndCurrent) {
  game({"low", "steps", "high"}, {"blip"});
  load();
  clearLog();
  play("high");  // the third item: MUSICDATA(2)
  PAUSEMUSIC(e());
  EXPECT_LT(peak(render(0.3)), 1);
  EXPECT_EQ(e().audio.MUSICPAUSE, 1);

  play("high");
  EXPECT_LT(peak(render(0.3)), 1);
  play("nothere");
  EXPECT_LT(peak(render(0.3)), 1);
  EXPECT_EQ(e().audio.CURRENTMUSIC, "high");

  play("low");  // the first item: MENUMUSIC
  auto s = render(0.5);
  EXPECT_NEAR(level(s, 300), FULL, FULL * 0.1);
  EXPECT_LT(level(s, 600), SILENT);
  EXPECT_EQ(e().audio.MUSICPAUSE, 0);
  PAUSEMUSIC(e());
  EXPECT_LT(peak(render(0.3)), 1);

  EXPECT_EQ(events(), (std::vector<std::string>{
                            ev("MUSIC PLAYING:", "high"), ev("MUSIC PAUSED:", "high"),
                            ev("MUSIC NOT PLAYING:", "FILE NOT LOADED"), ev("MUSIC PLAYING:", "low"),
                            ev("MUSIC PAUSED:", "low")}));
}

TEST_F(AudioTest, StopAndUnlistedRequests) {
  game({"low", "high"}, {"blip"});
  load();
  clearLog();
  play("nothere");  // nothing current: nothing happens, nothing is logged
  play("high");
  play("nothere");  // stops the track, logs only its stop
  EXPECT_LT(peak(render(0.3)), 1);
  EXPECT_EQ(e().audio.CURRENTMUSIC, "");
  STOPMUSIC(e());   // no current track: names the one stopped before
  EXPECT_EQ(events(), (std::vector<std::string>{ev("MUSIC PLAYING:", "high"), ev("MUSIC STOPPED:", "high"),
                                                  ev("MUSIC STOPPED:", "high")}));
}

// Music sounds in modes 2 and 3, effects in 2 and 4; the routines a mode switches off return
// without a log line, and the volume a mode skipped is the platform's initial one.
class AudioModeTest : public AudioTest, public ::testing::WithParamInterface<int> {};

TEST_P(AudioModeTest, SoundModeDecidesWhatSounds) {
  const int mode = GetParam();
  const bool music = mode == 2 || mode == 3;
  const bool effects = mode == 2 || mode == 4;
  game({"low", "high"}, {"blip"});
  e().settings.SOUNDMODE = float(mode);
  e().audio.MUSICVOL = 0.5f;
  e().audio.SFXVOL = 0.5f;
  load();
  std::vector<std::string> want{ev("MUSIC LOADED:", "low", " 1 "), ev("MUSIC LOADED:", "high", " 2 ")};
  if (music) want.push_back(ev("MUSIC VOLUME SET:", "", " .5 "));
  want.push_back(ev("SOUND EFFECT LOADED:", "blip", " 1 "));
  if (effects) want.push_back(ev("SOUND EFFECT VOLUME SET:", "", " .5 "));
  EXPECT_EQ(events(), want);
  clearLog();

  play("high");
  EXPECT_NEAR(level(render(0.5), 600), music ? FULL / 2 : 0, FULL * 0.05);
  sfx("blip");
  EXPECT_NEAR(level(render(0.25), 1000), effects ? FULL / 2 : 0, FULL * 0.05);
  STOPMUSIC(e());
  SETMUSICVOLUME(e());
  SETSFXVOLUME(e());
  want.clear();
  if (music) want.push_back(ev("MUSIC PLAYING:", "high"));
  if (effects) want.push_back(ev("SOUND EFFECT PLAYING:", "blip"));
  if (music) want.push_back(ev("MUSIC STOPPED:", "high"));
  if (music) want.push_back(ev("MUSIC VOLUME SET:", "", " .5 "));
  if (effects) want.push_back(ev("SOUND EFFECT VOLUME SET:", "", " .5 "));
  EXPECT_EQ(events(), want);

  // Switched on later, a set loaded with it off plays at full volume until its volume is set.
  e().settings.SOUNDMODE = 2;
  play("low");
  EXPECT_NEAR(level(render(0.5), 300), music ? FULL / 2 : FULL, FULL * 0.05);
  SETMUSICVOLUME(e());
  EXPECT_NEAR(level(render(0.5), 300), FULL / 2, FULL * 0.05);
  STOPMUSIC(e());
  sfx("blip");
  EXPECT_NEAR(level(render(0.25), 1000), effects ? FULL / 2 : FULL, FULL * 0.05);
  SETSFXVOLUME(e());
  sfx("blip");
  EXPECT_NEAR(level(render(0.25), 1000), FULL / 2, FULL * 0.05);
}

INSTANTIATE_TEST_SUITE_P(Modes, AudioModeTest, ::testing::Values(1, 2, 3, 4));

TEST_F(AudioTest, PauseWorksInEveryMode) {
  game({"low", "high"}, {"blip"});
  load();
  play("high");
  e().settings.SOUNDMODE = 4;
  clearLog();
  PAUSEMUSIC(e());
  EXPECT_LT(peak(render(0.3)), 1);
  EXPECT_EQ(events(), std::vector<std::string>{ev("MUSIC PAUSED:", "high")});
}

TEST_F(AudioTest, EffectPlaysOnceAndNotForAnotherCase) {
  game({"low"}, {"move=high", "blip"});
  load();
  clearLog();
  sfx("blip");  // 0.3 s
  auto s = render(0.25);
  EXPECT_NEAR(level(s, 1000), FULL, FULL * 0.1);
  EXPECT_LT(level(s, 600), SILENT);
  render(0.15);
  EXPECT_LT(peak(render(1.0)), 1) << "an effect does not loop";
  sfx("Blip");
  sfx("Move");
  EXPECT_LT(peak(render(0.3)), 1);
  EXPECT_EQ(events(), (std::vector<std::string>{ev("SOUND EFFECT PLAYING:", "blip"),
                                                  ev("SOUND EFFECT NOT PLAYING:", "file not loaded"),
                                                  ev("SOUND EFFECT NOT PLAYING:", "file not loaded")}));
}

TEST_F(AudioTest, EveryEntryOfTheNamePlays) {
  game({"low"}, {"blip", "move=high", "blip"});
  e().audio.SFXVOL = 0.4f;
  load();
  EXPECT_NE(e().tables.SFXDATA.get(e(), 1), e().tables.SFXDATA.get(e(), 3));
  clearLog();
  sfx("blip");
  EXPECT_NEAR(level(render(0.25), 1000), 2 * 0.4 * FULL, FULL * 0.1);
  EXPECT_EQ(events(), std::vector<std::string>{ev("SOUND EFFECT PLAYING:", "blip")});
}

// A missing list is reported by its open and its first read, and the walk makes one pass with
// the empty name; a missing sound file leaves handle 0, still logged as loaded and as playing.
TEST_F(AudioTest, MissingListsAndFiles) {
  game({"low", "gone"}, {"blip", "lost"});
  fs::remove(dir / "music/musicfiles.ddf");
  LOADMUSIC(e());
  using loc::step;
  EXPECT_EQ(events(),
            (std::vector<std::string>{
                err(53, step(loc::LOADMUSIC, 21), "METADATA FILE NOT FOUND"),
                err(52, step(loc::LOADMUSIC, 22), "METADATA FILE DATA NOT FOUND"),
                ev("MUSIC LOADED:", "", " 1 "),
                err(53, step(loc::SETMUSICVOLUME, 21), "METADATA FILE NOT FOUND"),
                err(52, step(loc::SETMUSICVOLUME, 22), "METADATA FILE DATA NOT FOUND"),
                ev("MUSIC VOLUME SET:", "", " 1 ")}));
  EXPECT_EQ(e().audio.MENUMUSIC, 0);

  writeList(dir / "music/musicfiles.ddf", {"low", "gone"}, dir / "music/");
  clearLog();
  load();
  EXPECT_NE(e().audio.MENUMUSIC, 0);
  EXPECT_EQ(e().tables.MUSICDATA.get(e(), 1), 0);
  EXPECT_EQ(e().tables.SFXDATA.get(e(), 2), 0);
  play("gone");
  sfx("lost");
  EXPECT_LT(peak(render(0.3)), 1);
  EXPECT_EQ(events(), (std::vector<std::string>{
                            ev("MUSIC LOADED:", "low", " 1 "), ev("MUSIC LOADED:", "gone", " 2 "),
                            ev("MUSIC VOLUME SET:", "", " 1 "), ev("SOUND EFFECT LOADED:", "blip", " 1 "),
                            ev("SOUND EFFECT LOADED:", "lost", " 2 "),
                            ev("SOUND EFFECT VOLUME SET:", "", " 1 "), ev("MUSIC PLAYING:", "gone"),
                            ev("SOUND EFFECT PLAYING:", "lost")}));
}

// "-LITE" loads nothing, but requests are still logged as playing and the unloads still run.
TEST_F(AudioTest, LiteLoadsNothing) {
  game({"low", "high"}, {"blip"});
  e().sw.LITELOAD = 1;
  e().boot.SETUPBOOT = 1;
  e().boot.loadingPercent = 15;
  load();
  EXPECT_EQ(e().boot.loadingPercent, 15);
  EXPECT_EQ(e().audio.MENUMUSIC, 0);
  EXPECT_EQ(e().tables.MUSICDATA.get(e(), 1), 0);
  EXPECT_EQ(e().tables.SFXDATA.get(e(), 1), 0);
  play("high");
  sfx("blip");
  EXPECT_LT(peak(render(0.3)), 1);
  UNLOADSOUNDEFFECTS(e());
  UNLOADMUSIC(e());
  EXPECT_EQ(events(), (std::vector<std::string>{
                            ev("MUSIC PLAYING:", "high"), ev("SOUND EFFECT PLAYING:", "blip"),
                            ev("SOUND EFFECT UNLOADED:", "blip", " 1 "),
                            ev("MUSIC UNLOADED:", "low", " 1 "), ev("MUSIC UNLOADED:", "high", " 2 ")}));
}

// During start-up every track moves the bar 5 on and every effect 1, each drawn at once, then
// the bar is set to 70 and 85.
TEST_F(AudioTest, LoadingBarMovesOnlyDuringStartUp) {
  game({"low", "high", "steps", "low2=low"}, {"blip", "a=blip", "b=blip", "c=blip", "d=blip"});
  // No interface images here: every bar drawn is the invalid-handle error at the bar's step,
  // which shows the percentage it was drawn at.
  std::vector<float> drawn;
  auto manager = platform->fail.hook;
  platform->fail.hook = [&](int code, int location) {
    if (location == loc::step(loc::DRAWLOADBAR, 4)) drawn.push_back(e().boot.loadingPercent);
    manager(code, location);
  };
  e().boot.SETUPBOOT = 1;
  e().boot.loadingPercent = 15;
  LOADMUSIC(e());
  EXPECT_EQ(e().boot.loadingPercent, 70);
  LOADSOUNDEFFECTS(e());
  EXPECT_EQ(e().boot.loadingPercent, 85);
  EXPECT_EQ(drawn, (std::vector<float>{20, 25, 30, 35, 70, 71, 72, 73, 74, 75, 85}));
  drawn.clear();

  UNLOADSOUNDEFFECTS(e());
  UNLOADMUSIC(e());
  e().boot.SETUPBOOT = 0;
  e().boot.loadingPercent = 40;
  load();
  EXPECT_EQ(e().boot.loadingPercent, 40);
  EXPECT_TRUE(drawn.empty()) << "no bar after start-up";
  platform->fail.hook = manager;
}

// Entries beyond the table's capacity are error 9 at each step that touches them; the others
// load and play.
TEST_F(AudioTest, ListLongerThanTheTable) {
  game({"low", "high", "steps"}, {"blip", "high"}, /*totalMusics=*/1, /*totalSfxs=*/1);
  load();
  using loc::step;
  EXPECT_EQ(events(), (std::vector<std::string>{
                            ev("MUSIC LOADED:", "low", " 1 "), ev("MUSIC LOADED:", "high", " 2 "),
                            err(9, step(loc::LOADMUSIC, 23), "SUBSCRIPT OUT OF RANGE"),
                            ev("MUSIC LOADED:", "steps", " 3 "),
                            err(9, step(loc::SETMUSICVOLUME, 23), "SUBSCRIPT OUT OF RANGE"),
                            ev("MUSIC VOLUME SET:", "", " 1 "), ev("SOUND EFFECT LOADED:", "blip", " 1 "),
                            err(9, step(loc::LOADSOUNDEFFECTS, 23), "SUBSCRIPT OUT OF RANGE"),
                            ev("SOUND EFFECT LOADED:", "high", " 2 "),
                            err(9, step(loc::SETSFXVOLUME, 23), "SUBSCRIPT OUT OF RANGE"),
                            ev("SOUND EFFECT VOLUME SET:", "", " 1 ")}));
  clearLog();
  play("high");
  EXPECT_NEAR(level(render(0.5), 600), FULL, FULL * 0.1);
  sfx("high");  // beyond the table: nothing plays, but the match is logged
  EXPECT_EQ(events(), (std::vector<std::string>{
                            ev("MUSIC PLAYING:", "high"),
                            err(9, step(loc::PLAYSOUNDEFFECT, 23), "SUBSCRIPT OUT OF RANGE"),
                            ev("SOUND EFFECT PLAYING:", "high")}));
}

TEST_F(AudioTest, UnloadClosesEveryHandle) {
  game({"low", "high"}, {"blip", "move=high"});
  load();
  play("high");
  sfx("move");
  clearLog();
  UNLOADSOUNDEFFECTS(e());
  UNLOADMUSIC(e());
  EXPECT_LT(peak(render(0.3)), 1);
  EXPECT_EQ(events(), (std::vector<std::string>{
                            ev("SOUND EFFECT UNLOADED:", "blip", " 1 "), ev("SOUND EFFECT UNLOADED:", "move", " 2 "),
                            ev("MUSIC UNLOADED:", "low", " 1 "), ev("MUSIC UNLOADED:", "high", " 2 ")}));
}

}  // namespace
}  // namespace gorv::test
