// The script commands of speakers, items, currency and sound: what each hands to the routine
// that does the work, when its line counts as understood, the silent forms and their flags, the
// speaker restore at the end of a run, and the forms of `music`.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/metadata.h"
#include "core/tables.h"
#include "engine_script_harness.h"
#include "platform/gfx/image.h"
#include "pockets/pockets.h"
#include "script/dispatch.h"

namespace gorv::test {
namespace {

class ScriptItemsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Engine& g = e();
    Metadata& m = g.meta;
    // Room for the three effects.
    g.tables = WorldTables{};
    m.TOTALSFXS = 3;
    ALLOCATEWORLDARRAYS(g);
    // Animations of one or two frames, without dims, so that a give or take that animates
    // shows itself by its sound.
    g.sw.DISABLEFADE = 1;
    g.display.POCKETHUD = float(g.p.images.create(2, 2, gfx::rgba(1, 2, 3, 255)));
    m.POCKETHUDANISPEED = 1000;
    m.POCKETHUDRESX = 1;
    m.POCKETHUDRESY = 1;
    m.POCKETSPRITEX = 0;
    m.POCKETSPRITERESX = 1;
    m.POCKETSPRITERESY = 1;
    m.RESX = 0;
    m.SFXLOC = "sfx/";
    m.MUSELOC = "music/";
    writeFile(dir / "sfx/sfxfiles.ddf", "pickup\r\ndrop\r\nbell\r\n");
    writeFile(dir / "music/musicfiles.ddf", "title\r\ntide\r\n");
    g.settings.SOUNDMODE = 2;
    clearLog();
  }

  // Runs the lines as the script "m1/lines" and gives the log.
  std::vector<std::string> lines(const std::string& bytes) {
    clearLog();
    script("m1/lines", bytes);
    run("lines");
    return events();
  }
  int state(int index) { return e().tables.POCKETITEM.get(e(), index); }
  size_t countPrefix(const std::string& title) {
    size_t n = 0;
    for (const auto& l : events()) n += l.rfind(title, 0) == 0;
    return n;
  }
  static std::string played(const std::string& effect) { return event("SOUND EFFECT PLAYING:", effect); }
};

TEST_F(ScriptItemsTest, ItemLinesAreUnderstoodOnlyWhenTheListHoldsTheKey) {
  Engine& g = e();
  EXPECT_EQ(lines("give rope\r\ntake hook\r\nmarkgone lantern\r\ngive anchor\r\n"),
            (std::vector<std::string>{
                event("SCRIPT LAUNCHED:", "lines"),
                event("ITEM GIVEN:", "rope", 3),
                played("pickup"),
                event("SCRIPT LINE:", "give rope", 1),
                event("ITEM TAKEN:", "hook", 4),
                played("drop"),
                event("SCRIPT LINE:", "take hook", 2),
                event("ITEM FULLY TAKEN:", "lantern", 2),
                event("SCRIPT LINE:", "markgone lantern", 3),
                event("INVALID ITEM:", "anchor"),
                event("INVALID SCRIPT LINE:", "give anchor", 4),
                event("SCRIPT ENDED:", "lines"),
            }));
  EXPECT_EQ(state(3), 1);
  EXPECT_EQ(state(4), 0);
  EXPECT_EQ(state(2), 2);
  EXPECT_EQ(g.pockets.POCKETCARRY, 0);

  // The money's entry cannot be marked gone, but the list holds the key: the line is understood.
  const auto log = lines("markgone currency\r\n");
  EXPECT_EQ(log.at(1), event("INVALID ITEM:", "currency"));
  EXPECT_EQ(log.at(2), event("SCRIPT LINE:", "markgone currency", 1));
  EXPECT_EQ(state(1), 0);
}

TEST_F(ScriptItemsTest, SilentFormsSkipOneAnimationAndAFailedOneLeavesItsFlagForTheNext) {
  Engine& g = e();
  PocketState& pockets = g.pockets;
  auto log = lines("silentgive rope\r\ngive hook\r\n");
  EXPECT_EQ(count(played("pickup")), 1u);  // the second give animates again
  EXPECT_EQ(log.at(2), event("SCRIPT LINE:", "silentgive rope", 1));
  EXPECT_EQ(pockets.SILENTGIVE, 0);

  log = lines("silentgive anchor\r\ngive hook\r\n");
  EXPECT_EQ(count(event("INVALID SCRIPT LINE:", "silentgive anchor", 1)), 1u);
  EXPECT_EQ(count(played("pickup")), 0u);  // the flag the unknown key left makes this one silent
  EXPECT_EQ(pockets.SILENTGIVE, 0);

  log = lines("silenttake rope\r\ntake rope\r\n");
  EXPECT_EQ(count(played("drop")), 1u);
  EXPECT_EQ(g.pockets.POCKETCARRY, 1 + 1 + 1 - 2);

  // A silent currency change of 0 leaves the flag for the next give, item or money.
  log = lines("silentgivecurrency 0\r\ngive lantern\r\ngivecurrency 2\r\n");
  EXPECT_EQ(count(event("SCRIPT LINE:", "silentgivecurrency 0", 1)), 1u);
  EXPECT_EQ(count(played("pickup")), 1u);  // only the money's gain animates
  EXPECT_EQ(g.pockets.CURRENCY, 2);
}

TEST_F(ScriptItemsTest, CurrencyLinesHandTheirNumberOnAndAreAlwaysUnderstood) {
  Engine& g = e();
  g.pockets.CURRENCY = 10;
  const auto log = lines("givecurrency 5\r\nsilenttakecurrency 3\r\ntakecurrency tide\r\ntakecurrency 1 5\r\n");
  EXPECT_EQ(log, (std::vector<std::string>{
                     event("SCRIPT LAUNCHED:", "lines"),
                     played("pickup"),
                     event("CURRENCY ADDED:", "+ 5", 15),
                     event("SCRIPT LINE:", "givecurrency 5", 1),
                     event("CURRENCY REMOVED:", "- 3", 12),
                     event("SCRIPT LINE:", "silenttakecurrency 3", 2),
                     event("SCRIPT LINE:", "takecurrency tide", 3),  // 0: nothing happens
                     played("drop"),
                     event("CURRENCY REMOVED:", "- 15", -3),  // blanks inside a number are skipped
                     event("CURRENCY BELOW ZERO!", "VALUE FIXED!:"),
                     event("SCRIPT LINE:", "takecurrency 1 5", 4),
                     event("SCRIPT ENDED:", "lines"),
                 }));
  EXPECT_EQ(g.pockets.CURRENCY, 0);
}

TEST_F(ScriptItemsTest, SfxPlaysTheNamedEffectAndAnUnknownNameIsStillUnderstood) {
  Engine& g = e();
  const auto log = lines("sfx bell\r\nsfx Bell\r\n");
  EXPECT_EQ(log.at(1), played("bell"));
  EXPECT_EQ(log.at(2), event("SCRIPT LINE:", "sfx bell", 1));
  EXPECT_EQ(log.at(3), event("SOUND EFFECT NOT PLAYING:", "file not loaded"));
  EXPECT_EQ(log.at(4), event("SCRIPT LINE:", "sfx Bell", 2));
  EXPECT_EQ(g.audio.PLAYSFX, "Bell");
}

TEST_F(ScriptItemsTest, SpeakerChoosesWhoSpeaksAndTheRunsEndPutsTheSelectionBack) {
  Engine& g = e();
  ScriptState& s = g.script;
  struct Case {
    std::string bytes;
    std::string afterRun;   // SELECTOBJECT after the run
    std::string type;       // OBJECTTYPE after the run
  };
  const std::vector<Case> cases{
      {"speaker mainplayer\r\n", "gull", "OBJ"},
      {"speaker moss\r\n", "gull", "NPC"},
      {"speaker Mainplayer\r\n", "gull", "NPC"},  // case counts
      {"speaker moss\r\nspeaker mainplayer\r\n", "moss", "OBJ"},  // the last line saved "moss"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    s.SELECTOBJECT = "gull";
    s.OBJECTTYPE = "";
    const auto log = lines(c.bytes);
    EXPECT_EQ(countPrefix("INVALID SCRIPT LINE:"), 0u);
    EXPECT_EQ(s.SELECTOBJECT, c.afterRun);
    EXPECT_EQ(s.OBJECTTYPE, c.type);
  }
  // During the run the banner speaks for the chosen speaker.
  s.SELECTOBJECT = "gull";
  script("m1/lines", "speaker mainplayer\r\nsay Hello\r\n");
  g.world.MPLAYERMODEL = "wren";
  run("lines");
  EXPECT_EQ(count(event("SCRIPT LINE:", "say Hello", 2)), 1u);
  EXPECT_EQ(s.SELECTOBJECT, "gull");
}

TEST_F(ScriptItemsTest, MusicControlsAndFilesTakeTheirForms) {
  Engine& g = e();
  AudioState& a = g.audio;
  struct Case {
    std::string line;
    bool understood;
    std::string playMusic;   // PLAYMUSIC afterwards
    std::string current;     // CURRENTMUSIC afterwards
    float paused;
  };
  // One case after the other: each starts from what the one before left.
  const std::vector<Case> cases{
      {"music file tide", true, "tide", "tide", 0},
      {"music control stop", true, "tide", "", 0},
      {"music file title", true, "title", "title", 0},
      {"music control play", true, "tide", "tide", 0},          // not paused: the track stopped last
      {"music control pause", true, "tide", "tide", 1},
      {"music file title", true, "title", "title", 0},
      {"music control pause", true, "title", "title", 1},
      {"music control play", true, "title", "title", 1},        // paused: PLAYMUSIC is kept
      {"music  file tide", true, " tide", "title", 1},          // the name starts with a blank
      {"music control play stop", true, " tide", "", 1},        // both words run
      {"music tide", false, " tide", "", 1},
      {"music control", false, " tide", "", 1},                  // "control " needs its blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto log = lines(c.line + "\r\n");
    EXPECT_EQ(count(event(c.understood ? "SCRIPT LINE:" : "INVALID SCRIPT LINE:", c.line, 1)), 1u);
    EXPECT_EQ(a.PLAYMUSIC, c.playMusic);
    EXPECT_EQ(a.CURRENTMUSIC, c.current);
    EXPECT_EQ(a.MUSICPAUSE, c.paused);
  }
}

}  // namespace
}  // namespace gorv::test

namespace gorv::test {
namespace {

// The demo's money and items through its own scripts: Tamsin sells her chart for three shells,
// and the relighting of the great lantern uses up the wick and the last match.
TEST_F(ScriptTest, TheDemosShellsBuyTheChartAndTheRelightUsesUpTheWickAndTheMatch) {
  namespace fs = std::filesystem;
  Engine& g = e();
  fs::remove_all(dir.path() / "pockets");
  demoGame();
  g.settings.SOUNDMODE = 1;
  g.display.POCKETHUD = float(g.p.images.create(4, 4, gfx::rgba(1, 2, 3, 255)));
  LOADPOCKETITEMS(g);
  const auto index = [&](const std::string& key) {
    for (int i = 1; i <= int(g.script.POCKETNOS); ++i)
      if (g.tables.POCKETSHORT.get(g, i) == key) return i;
    return 0;
  };
  const auto serve = [&]() {
    EXPECT_EQ(g.script.TRIGGERSPOOFA, 1);
    RUNTRIGGERSCRIPTS(g);
  };

  g.world.MAPDIR = "m1/";
  g.pockets.CURRENCY = 5;
  g.script.SELECTOBJECT = "tamsin";
  g.script.OBJECTTYPE = "NPC";
  run("tamsin");
  serve();  // tamsin-ifcurrency
  EXPECT_EQ(g.pockets.CURRENCY, 2);
  EXPECT_EQ(g.tables.POCKETITEM.get(g, index("tidechart")), 1);
  EXPECT_EQ(g.pockets.POCKETCARRY, 1);
  EXPECT_EQ(g.script.SELECTOBJECT, "tamsin");  // the speaker of the sale's last line goes
  run("tamsin");
  EXPECT_EQ(g.script.TRIGGERSPOOFNAME, "tamsin-ifpocket");  // she sells it once

  g.world.MAPDIR = "m3/";
  g.tables.CHECKPOINT.set(g, 3, 1);
  for (const char* key : {"wick", "matches"}) {
    g.pockets.GIVEITEM = key;
    g.pockets.SILENTGIVE = 1;
    GIVEPOCKETITEM(g);
  }
  clearLog();
  run("greatlantern");
  serve();  // greatlantern-ifcheckpoint
  EXPECT_EQ(g.tables.CHECKPOINT.get(g, 2), 1);
  EXPECT_EQ(g.tables.POCKETITEM.get(g, index("wick")), 2);
  EXPECT_EQ(g.tables.POCKETITEM.get(g, index("matches")), 2);
  EXPECT_EQ(g.pockets.POCKETCARRY, 1);  // the chart
  // Every line is understood, and nothing of the pockets or their commands fails (the pictures
  // and animations this test does not load are others' failures).
  for (const std::string& l : events()) {
    EXPECT_NE(l.rfind("INVALID", 0), 0u) << l;
    if (l.rfind("ERROR:", 0) == 0) {
      EXPECT_EQ(l.find("LINE:  1"), std::string::npos) << l;
    }
  }
  EXPECT_EQ(g.audio.PLAYMUSIC, "title");
}

}  // namespace
}  // namespace gorv::test
