// The pocket item catalogue: loading and freeing the pocket list's items, the give, take and
// mark-gone of one item with their logs and counts, and the pocket bar's give and take
// animations, read from the headless device's shots.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/locations.h"
#include "engine_pockets_harness.h"
#include "pockets/pockets.h"

namespace gorv::test {
namespace {

constexpr gfx::Pixel WICK = gfx::rgba(240, 240, 230, 255);
constexpr gfx::Pixel MATCHES = gfx::rgba(180, 40, 30, 255);

std::string loaded(const std::string& key, int index) {
  return zoned({"POCKET ITEM LOADED:", key}) + " " + std::to_string(index) + " ";
}

TEST_F(PocketTest, LoadReadsEveryKeyItsFilesAndItsPictureInListOrder) {
  game();
  Engine& g = e();
  g.boot.SETUPBOOT = 1;
  g.boot.loadingPercent = 85;
  g.meta.LOADICONRESX = 0;
  g.meta.LOADICONRESY = 4;
  g.display.LOADICON = float(solid(2, 2, WHITE));
  g.display.LOADBAR = float(solid(2, 2, WHITE));
  LOADPOCKETITEMS(g);

  EXPECT_EQ(g.script.POCKETNOS, 6);
  // One per key, to 91, then 90: the bar, from x = 5 over 95 pixels, never erases, so its
  // longest draw (91 %) shows.
  EXPECT_EQ(g.boot.loadingPercent, 90);
  EXPECT_EQ(at(screenNow(), 91, 2), WHITE);
  EXPECT_EQ(at(screenNow(), 92, 2), WORLD);
  const std::vector<std::string> keys{"currency", "wick", "matches", "wick", "../outside", "nofile"};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(g.tables.POCKETSHORT.get(g, i), keys[size_t(i - 1)]) << i;
  EXPECT_EQ(g.tables.POCKETNAME.get(g, 1), "Shells");
  EXPECT_EQ(g.tables.POCKETDESCRIPTION.get(g, 1), "A handful of shells.");
  EXPECT_EQ(g.tables.POCKETDESCRIPTION.get(g, 2), "A new wick, wrapped in waxed paper.");
  EXPECT_EQ(g.tables.POCKETDESCRIPTION.get(g, 3), "[RUNSCRIPT] matches");
  EXPECT_EQ(g.tables.POCKETNAME.get(g, 4), "Lamp wick");  // the second entry is loaded too
  for (int i : {1, 2, 3, 4}) EXPECT_TRUE(g.p.images.live(picture(i))) << i;
  EXPECT_NE(picture(2), picture(4));

  // A key that would leave the pocket folder opens nothing: the file beside it is not read,
  // and the item is one whose file is missing.
  EXPECT_EQ(g.tables.POCKETNAME.get(g, 5), "");
  EXPECT_EQ(picture(5), -1);
  EXPECT_EQ(countLog(err(53, 16012, "METADATA FILE NOT FOUND")), 1u);
  // A key without files keeps its key, an empty name and no picture, and still counts.
  EXPECT_EQ(g.tables.POCKETNAME.get(g, 6), "");
  EXPECT_EQ(picture(6), -1);
  EXPECT_EQ(countLogPrefix(zoned({"ERROR:  76 ", "LINE:  16012 "})), 1u);  // no folder for its file
  EXPECT_EQ(countLogPrefix(zoned({"ERROR:  52 ", "LINE:  16013 "})), 4u);  // two items of each
  EXPECT_EQ(countLogPrefix("ERROR:"), 6u);

  for (int i = 1; i <= 6; ++i) EXPECT_EQ(countLog(loaded(keys[size_t(i - 1)], i)), 1u) << i;

  // Outside the start-up the loading bar is left alone.
  g.boot.SETUPBOOT = 0;
  g.boot.loadingPercent = 42;
  UNLOADPOCKETITEMS(g);
  LOADPOCKETITEMS(g);
  EXPECT_EQ(g.boot.loadingPercent, 42);
}

TEST_F(PocketTest, OnlyTheFirstKeysUpToTheCapacityLoadAndALaterKeyChangesNoState) {
  game("", 2);
  Engine& g = e();
  LOADPOCKETITEMS(g);
  EXPECT_EQ(g.script.POCKETNOS, 2);
  EXPECT_EQ(countLogPrefix("POCKET ITEM LOADED:"), 2u);

  g.pockets.GIVEITEM = "matches";  // position 3: beyond the tables
  g.pockets.SILENTGIVE = 1;
  GIVEPOCKETITEM(g);
  EXPECT_EQ(countLog(ev("ITEM GIVEN:", "matches", " 3 ")), 1u);
  EXPECT_EQ(g.pockets.POCKETCARRY, 1);  // counted
  EXPECT_EQ(g.script.POCKETFILE, "matches");
  EXPECT_EQ(countLogPrefix("ERROR:"), 0u);  // and no table entry touched
}

TEST_F(PocketTest, AMissingOrEmptyListLoadsNothing) {
  for (const char* list : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    game();
    Engine& g = e();
    if (list) writeFile(dir / "pockets/pocketfiles.ddf", list);
    else std::filesystem::remove(dir / "pockets/pocketfiles.ddf");
    g.boot.SETUPBOOT = 1;
    g.display.LOADICON = float(solid(2, 2, WHITE));
    g.display.LOADBAR = float(solid(2, 2, WHITE));
    LOADPOCKETITEMS(g);
    EXPECT_EQ(g.script.POCKETNOS, 0);
    EXPECT_EQ(g.boot.loadingPercent, 90);
    EXPECT_EQ(countLogPrefix("POCKET ITEM LOADED:"), 0u);
    EXPECT_EQ(countLogPrefix("ERROR:"), list ? 0u : 1u);
    EXPECT_EQ(g.tables.POCKETSHORT.get(g, 1), "");
    // Freeing goes by the same list: with no key read there is nothing to free or log; only a
    // missing list reports its open.
    std::filesystem::remove(logPath());
    UNLOADPOCKETITEMS(g);
    EXPECT_EQ(countLogPrefix("POCKET ITEM UNLOADED:"), 0u);
    EXPECT_EQ(countLogPrefix("ERROR:"), list ? 0u : 1u);
  }
}

TEST_F(PocketTest, UnloadFreesEachPictureOnceAndAReloadKeepsTheEntriesAfterAShorterList) {
  game();
  Engine& g = e();
  LOADPOCKETITEMS(g);
  std::vector<int> taken;
  for (int i = 1; i <= 4; ++i) taken.push_back(picture(i));
  g.tables.POCKETITEM.set(g, 2, 1);
  std::filesystem::remove(logPath());
  UNLOADPOCKETITEMS(g);
  for (int h : taken) EXPECT_FALSE(g.p.images.live(h)) << h;
  EXPECT_EQ(countLog(ev("POCKET ITEM UNLOADED:", "currency", " 1 ")), 1u);
  EXPECT_EQ(countLog(ev("POCKET ITEM UNLOADED:", "nofile", " 6 ")), 1u);
  // The two entries without a picture report their invalid handles; nothing else fails.
  EXPECT_EQ(countLogPrefix(zoned({"ERROR:  258 "})), 2u);
  EXPECT_EQ(countLogPrefix("ERROR:"), 2u);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(picture(i), -1) << i;
  EXPECT_EQ(g.tables.POCKETNAME.get(g, 1), "Shells");  // names and states stay
  EXPECT_EQ(state(2), 1);

  writeFile(dir / "pockets/pocketfiles.ddf", "matches\r\ncurrency\r\n");
  LOADPOCKETITEMS(g);
  EXPECT_EQ(g.script.POCKETNOS, 2);
  EXPECT_EQ(g.tables.POCKETSHORT.get(g, 1), "matches");
  EXPECT_EQ(g.tables.POCKETSHORT.get(g, 2), "currency");
  EXPECT_EQ(g.tables.POCKETSHORT.get(g, 3), "matches");  // overwritten, never cleared
  EXPECT_EQ(g.tables.POCKETNAME.get(g, 4), "Lamp wick");
  EXPECT_EQ(state(2), 1);
  taken = {picture(1), picture(2)};
  UNLOADPOCKETITEMS(g);
  for (int h : taken) EXPECT_FALSE(g.p.images.live(h)) << h;
  EXPECT_EQ(picture(3), -1);
}

TEST_F(PocketTest, GiveTakeAndMarkGoneChangeTheStateTheTallyAndTheLog) {
  game();
  Engine& g = e();
  LOADPOCKETITEMS(g);
  std::filesystem::remove(logPath());
  PocketState& pockets = g.pockets;

  // Marking gone also tells whether it marked the item.
  static bool marked = false;
  constexpr auto MARKGONE = [](Engine& e) { marked = MARKPOCKETITEMGONE(e); };
  struct Step {
    void (*routine)(Engine&);
    std::string key;
    int index;          // the entry whose state is checked
    int state;
    float carry;
    std::string line;   // the log line
    bool known;
  };
  const std::vector<Step> steps{
      {GIVEPOCKETITEM, "wick", 2, 1, 1, ev("ITEM GIVEN:", "wick", " 2 "), true},
      {GIVEPOCKETITEM, "wick", 2, 1, 2, ev("ITEM GIVEN:", "wick", " 2 "), true},  // counted again
      {TAKEPOCKETITEM, "matches", 3, 0, 1, ev("ITEM TAKEN:", "matches", " 3 "), true},  // never given
      {MARKGONE, "wick", 2, 2, 1, ev("ITEM FULLY TAKEN:", "wick", " 2 "), true},  // tally stays
      {TAKEPOCKETITEM, "matches", 3, 0, 0, ev("ITEM TAKEN:", "matches", " 3 "), true},
      {TAKEPOCKETITEM, "matches", 3, 0, -1, ev("ITEM TAKEN:", "matches", " 3 "), true},  // below 0
      {MARKGONE, "currency", 1, 0, -1, ev("INVALID ITEM:", "currency"), false},
      {GIVEPOCKETITEM, "Wick", 4, 0, -1, ev("INVALID ITEM:", "Wick"), false},  // case counts
      {TAKEPOCKETITEM, "", 1, 0, -1, ev("INVALID ITEM:", ""), false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.line);
    std::filesystem::remove(logPath());
    pockets.GIVEITEM = pockets.TAKEITEM = s.key;
    pockets.SILENTGIVE = pockets.SILENTTAKE = 1;
    marked = !s.known;
    s.routine(g);
    if (s.routine == +MARKGONE) {
      EXPECT_EQ(marked, s.known);
    }
    EXPECT_EQ(events(), std::vector<std::string>{s.line});
    EXPECT_EQ(state(s.index), s.state);
    EXPECT_EQ(g.pockets.POCKETCARRY, s.carry);
    EXPECT_EQ(g.script.POCKETFILE == s.key, s.known || s.key == "currency");
    EXPECT_EQ(pockets.lookupPosition, 0);
  }
  // The second "wick" of the list is never reached.
  EXPECT_EQ(state(4), 0);
}

TEST_F(PocketTest, ASilentFlagIsClearedOnlyByAGiveOrTakeThatFoundItsKey) {
  game();
  Engine& g = e();
  LOADPOCKETITEMS(g);
  PocketState& pockets = g.pockets;
  pockets.SILENTGIVE = 1;
  pockets.GIVEITEM = "rope";
  GIVEPOCKETITEM(g);
  EXPECT_EQ(pockets.SILENTGIVE, 1);  // the next give is silent as well
  EXPECT_NE(g.script.POCKETFILE, "rope");
  pockets.GIVEITEM = "matches";
  GIVEPOCKETITEM(g);
  EXPECT_EQ(pockets.SILENTGIVE, 0);
  EXPECT_EQ(countLogPrefix("DISPLAY EFFECT:"), 0u);
  EXPECT_EQ(countLogPrefix("SOUND EFFECT"), 0u);  // no animation, so no sound

  pockets.SILENTTAKE = 1;
  pockets.TAKEITEM = "matches";
  MARKPOCKETITEMGONE(g);
  EXPECT_EQ(pockets.SILENTTAKE, 1);  // marking gone leaves it
  EXPECT_EQ(state(3), 2);
}

// The bar unrolls one row a frame, the picture slides in to rest one pixel left of POCKETSPRITEX
// and "pickup" plays; the frames run at POCKETHUDANISPEED and the clock does not tick.
TEST_F(PocketTest, GiveUnrollsTheBarAndSlidesThePictureIn) {
  // Frames: the unroll's t = 0 ... 8 at 0.0 ... 0.8 s, the slide's x = -7 ... 19 at 0.9 ... 3.5 s.
  game("0.45 shot unroll.png\n2.25 shot slide.png\n");
  Engine& g = e();
  LOADPOCKETITEMS(g);
  const int64_t frames = g.clock.FRAMES;
  g.pockets.GIVEITEM = "wick";
  const double start = now();
  GIVEPOCKETITEM(g);
  EXPECT_NEAR(now() - start, 3.5 + 0.5, 0.05);
  EXPECT_EQ(g.clock.FRAMES, frames);
  EXPECT_EQ(g.pockets.slidePosition, 0);

  const gfx::Image& unroll = shot("unroll.png");
  EXPECT_EQ(at(unroll, 10, 4), BAR);    // rows 0 to 4 at t = 4
  EXPECT_EQ(at(unroll, 10, 5), WORLD);
  EXPECT_EQ(at(unroll, 60, 2), WORLD);  // the bar is 50 pixels wide

  const gfx::Image& slide = shot("slide.png");  // x = 6: columns 6 to 13
  EXPECT_EQ(at(slide, 5, 4), BAR);
  EXPECT_EQ(at(slide, 6, 4), WICK);
  EXPECT_EQ(at(slide, 13, 8), WICK);
  EXPECT_EQ(at(slide, 14, 4), BAR);
  EXPECT_EQ(at(slide, 10, 9), BAR);     // the bar's rows 0 to 9
  EXPECT_EQ(at(slide, 10, 10), WORLD);

  // At rest: the last frame put the picture at 19.
  const gfx::Image& now = screenNow();
  EXPECT_EQ(at(now, 19, 4), WICK);
  EXPECT_EQ(at(now, 26, 4), WICK);
  EXPECT_EQ(at(now, 27, 4), BAR);
  EXPECT_EQ(countLog(ev("SOUND EFFECT NOT PLAYING:", "file not loaded")), 1u);  // "pickup" asked for
  EXPECT_EQ(state(2), 1);
}

// A missing picture or bar is reported once for the whole give or take, not on every frame.
TEST_F(PocketTest, AMissingPictureOrBarIsReportedOncePerSlide) {
  struct Case {
    const char* name;
    bool noPicture, noBar;
    size_t errors;
  };
  for (const Case& c : {Case{"picture", true, false, 1}, Case{"bar", false, true, 2}, Case{"both", true, true, 3}}) {
    SCOPED_TRACE(c.name);
    game();
    Engine& g = e();
    LOADPOCKETITEMS(g);
    if (c.noPicture) g.tables.POCKETSPRITE.set(g, 2, -1);
    if (c.noBar) g.display.POCKETHUD = -1;
    std::filesystem::remove(logPath());
    g.pockets.GIVEITEM = "wick";
    GIVEPOCKETITEM(g);
    // The bar is drawn by the unroll and by the slide: one report each.
    EXPECT_EQ(countLogPrefix("ERROR:  258 "), c.errors);
    EXPECT_EQ(state(2), 1);
  }
}

// A take slides the picture out to the right until it has left the screen; beyond the bar each
// frame shows the world again, so the picture leaves no trail.
TEST_F(PocketTest, TakeSlidesThePictureOffTheScreenWithoutATrail) {
  // The slide's x = 20 ... 100 at 0.9 ... 8.9 s; at 6.05 s x = 71.
  game("6.05 shot slide.png\n");
  Engine& g = e();
  LOADPOCKETITEMS(g);
  g.pockets.TAKEITEM = "matches";
  const double start = now();
  TAKEPOCKETITEM(g);
  EXPECT_NEAR(now() - start, 8.9 + 0.5, 0.05);

  const gfx::Image& slide = shot("slide.png");
  EXPECT_EQ(at(slide, 71, 4), MATCHES);
  EXPECT_EQ(at(slide, 78, 8), MATCHES);
  for (int x = 50; x <= 70; ++x) EXPECT_EQ(at(slide, x, 4), WORLD) << x;
  EXPECT_EQ(at(slide, 79, 4), WORLD);
  EXPECT_FALSE(rowHas(screenNow(), 4, 0, 99, MATCHES));
  EXPECT_EQ(g.pockets.POCKETCARRY, -1);
}

}  // namespace
}  // namespace gorv::test
