// The pocket screen's browsing: opening over empty pockets, stepping through the carried items
// in list order without wrap-around, the pressed arrows, the currency's amount after its name,
// keys pressed during a step, the name banner's slide under a menu, the speedrun tick, and the
// state the screen leaves behind. Screens are read from the headless device's shots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_pockets_screen_harness.h"

namespace gorv::test {
namespace {

using PocketBrowse = PocketScreenTest;

TEST_F(PocketBrowse, EmptyPocketsSayTheyAreEmptyInsteadOfOpening) {
  game(spaces(1), {0, 0, 0, 0, 0, 0}, 0);
  OPENPOCKETS(e());
  EXPECT_EQ(said("I have nothing in my pocket!"), 1u);
  EXPECT_EQ(countLog(ev("POCKETS:", "ACTIVE!")), 0u);
  EXPECT_EQ(effects("openpocket"), 0u);
}

// Carried: lantern (1), hook (3) and currency (5); rope is not carried, the chart is gone and
// the conch is not carried either. The arrows step between the three and stop at both ends.
TEST_F(PocketBrowse, ArrowsStepThroughCarriedItemsInListOrderWithoutWrapping) {
  std::string input = "0.5 shot s0.png\n";
  const char* keys[] = {"right", "right", "right", "left", "left", "left"};
  for (int k = 0; k < 6; ++k) {
    const double t = 1 + k;
    input += std::to_string(t) + " key " + keys[k] + "\n";
    input += std::to_string(t + 0.05) + " shot flash" + std::to_string(k) + ".png\n";
    input += std::to_string(t + 0.5) + " shot s" + std::to_string(k + 1) + ".png\n";
  }
  input += "8 key q\n";
  game(input, {1, 0, 1, 2, 1, 0});
  e().pockets.CURRENCY = 3;
  OPENPOCKETS(e());

  const char* shown[] = {"lantern", "hook", "currency", "currency", "hook", "lantern", "lantern"};
  for (int k = 0; k <= 6; ++k)
    EXPECT_EQ(itemAt(shot("s" + std::to_string(k) + ".png")), colourOf(shown[k])) << "after key " << k;
  // The pressed arrow shows on the side of the key for the 0.1 s of the flash, also at an end.
  for (int k = 0; k < 6; ++k) {
    const gfx::Image img = shot("flash" + std::to_string(k) + ".png");
    const bool right = k < 3;
    EXPECT_EQ(img.row(20)[right ? 300 : 12], ARROWPRESSED) << k;
    EXPECT_EQ(img.row(20)[right ? 12 : 300], ARROW) << k;
  }
  EXPECT_EQ(shot("s1.png").row(20)[300], ARROW);  // the next pass draws the plain arrow again

  EXPECT_EQ(countLog(ev("POCKETS:", "ACTIVE!")), 1u);
  EXPECT_EQ(effects("openpocket"), 1u);
  EXPECT_EQ(effects("move"), 6u);
  EXPECT_EQ(effects("closepocket"), 1u);
  // Closing: the item shown last stays held; the rest is reset.
  EXPECT_EQ(e().script.CURRENTPOCKETSHORT, "lantern");
  EXPECT_EQ(e().display.POCKETON, 0);
  EXPECT_EQ(e().loop.CLEARSCREEN, 1);
  EXPECT_EQ(screen().key, "");
  EXPECT_EQ(screen().POCKETDISPLAYNAME, "");
  EXPECT_EQ(screen().POCKETDISPLAYDESCRIPTION, "");
  EXPECT_EQ(screen().POCKETDIVERT, 0);
  // Items states are never changed by the screen.
  EXPECT_EQ(e().tables.POCKETITEM.get(e(), 4), 2);
}

TEST_F(PocketBrowse, SingleItemArrowsOnlyPlayTheEffectAndFlash) {
  game("1 key right\n1.05 shot r.png\n2 key left\n2.05 shot l.png\n3 key i\n", {0, 0, 1, 0, 0, 0});
  OPENPOCKETS(e());
  EXPECT_EQ(shot("r.png").row(20)[300], ARROWPRESSED);
  EXPECT_EQ(shot("l.png").row(20)[12], ARROWPRESSED);
  EXPECT_EQ(effects("move"), 2u);
  EXPECT_EQ(e().script.CURRENTPOCKETSHORT, "hook");
  EXPECT_EQ(screen().POCKETLINE, 3);
  EXPECT_EQ(effects("closepocket"), 1u);  // "I" closes as "Q" does
}

// The currency's name is shown with the amount's number text after a blank: two blanks before
// an amount that is not negative. The name is centred on its estimated width (8 pixels a
// character with the built-in font).
TEST_F(PocketBrowse, CurrencyShowsItsAmountAfterItsName) {
  struct Case {
    float amount;
    std::string text;
  } cases[] = {{12, "Shells  12"}, {-3, "Shells -3"}, {0, "Shells  0"}};
  for (const auto& c : cases) {
    game("0.5 shot c.png\n1 key q\n", {0, 0, 0, 0, 1, 0});
    e().pockets.CURRENCY = c.amount;
    OPENPOCKETS(e());
    EXPECT_EQ(e().display.CENTRENO, float(8 * c.text.size())) << c.text;
    const gfx::Image img = shot("c.png");
    const int left = 160 - int(4 * c.text.size());
    EXPECT_EQ(countColour(img, 0, 40, left, 48, DEFAULTTEXT), 0u) << c.text;
    EXPECT_GT(countColour(img, left, 40, left + 8, 48, DEFAULTTEXT), 0u) << c.text;
    EXPECT_GT(countColour(img, left + 8 * int(c.text.size()) - 8, 40, left + 8 * int(c.text.size()), 48, DEFAULTTEXT), 0u)
        << c.text;
  }
}

// A key pressed during a step (the effect, the 0.1 s flash, the list scan) is dropped: the next
// pass clears the key buffer before it reads.
TEST_F(PocketBrowse, KeysPressedDuringAStepAreDiscarded) {
  game("1 key right\n1.05 key q\n2 key right\n2.05 key left\n3 key q\n", {1, 1, 1, 0, 0, 0});
  OPENPOCKETS(e());
  EXPECT_EQ(e().script.CURRENTPOCKETSHORT, "hook");
  EXPECT_EQ(effects("move"), 2u);
}

// Over a menu the name banner does not slide down (the outer loop still draws it at once).
TEST_F(PocketBrowse, NoBannerSlideOverAMenu) {
  for (float menu : {0.0f, 1.0f}) {
    game("4.5 shot m.png\n7 key q\n", {1, 0, 0, 0, 0, 0});
    e().meta.POCKETHUDANISPEED = 10;  // the bar unrolls in 4 s, the banner slides 1.7 s more
    e().display.MAINMENU = menu;
    OPENPOCKETS(e());
    EXPECT_EQ(shot("m.png").row(55)[160] == NAMEBANNER, menu == 1) << menu;
  }
}

// The screen ticks the clock only in speedrun mode, at every pass of its key loop.
TEST_F(PocketBrowse, ClockTicksOnlyInSpeedrunMode) {
  for (float speedrun : {0.0f, 1.0f}) {
    game("1 key right\n2 key q\n", {1, 1, 0, 0, 0, 0});
    e().sw.SPEEDRUN = speedrun;
    const int64_t before = e().clock.FRAMES;
    OPENPOCKETS(e());
    if (speedrun == 0) EXPECT_EQ(e().clock.FRAMES, before);
    else EXPECT_GT(e().clock.FRAMES, before + 1000);  // two seconds of key-loop passes
  }
}

// The carried tally can be above 0 with nothing in state 1: the screen opens, shows no item and
// has nothing to act on; "Q" closes it.
TEST_F(PocketBrowse, TallyWithoutCarriedItemShowsNothing) {
  game("0.5 shot n.png\n1 key space\n1.5 key right\n2 key q\n", {0, 0, 0, 2, 0, 0}, 2);
  e().script.CURRENTPOCKETSHORT = "rope";
  OPENPOCKETS(e());
  EXPECT_EQ(itemAt(shot("n.png")), HUD);
  EXPECT_EQ(effects("select"), 0u);
  EXPECT_EQ(effects("move"), 1u);
  EXPECT_EQ(effects("closepocket"), 1u);
  EXPECT_EQ(countLogPrefix("ERROR:"), 0u);
}

// An item whose image did not load is reported once when it is shown, not at every pass.
TEST_F(PocketBrowse, MissingItemImageIsReportedOncePerShowing) {
  game("1 key right\n2 key left\n3 key q\n", {1, 0, 1, 0, 0, 0});
  e().tables.POCKETSPRITE.set(e(), 1, -1);
  OPENPOCKETS(e());
  EXPECT_EQ(countLogPrefix("ERROR:  258 "), 2u);  // lantern shown twice
}

// The steps by themselves, over the list: state 1 at 2, 3 and 5 of six keys.
TEST_F(PocketBrowse, StepsFindTheNextAndPreviousCarriedPosition) {
  game("", {0, 1, 1, 0, 1, 0});
  struct Case {
    float line;
    bool next;
    float display, newLine;  // the result (unchanged: the starting values)
  } cases[] = {
      {0, true, 2, 2}, {2, true, 3, 3}, {3, true, 5, 5}, {5, true, 5, 5},  // no step past the last
      {6, true, 6, 6},                                                     // from the list's end
      {5, false, 3, 3}, {3, false, 2, 2}, {2, false, 2, 2},               // none before the first
      {1, false, 1, 1}, {0, false, 0, 0},
  };
  for (const auto& c : cases) {
    screen().POCKETLINE = c.line;
    screen().POCKETDISPLAY = c.line;
    if (c.next) NEXTPOCKETITEM(e());
    else PREVPOCKETITEM(e());
    EXPECT_EQ(screen().POCKETDISPLAY, c.display) << c.line << (c.next ? " next" : " prev");
    EXPECT_EQ(screen().POCKETLINE, c.newLine) << c.line << (c.next ? " next" : " prev");
  }
  // A key beyond the loaded catalogue is never carried, and reading it is no error.
  e().script.POCKETNOS = 4;
  screen().POCKETLINE = screen().POCKETDISPLAY = 3;
  NEXTPOCKETITEM(e());
  EXPECT_EQ(screen().POCKETDISPLAY, 3);
  EXPECT_EQ(countLogPrefix("ERROR:"), 0u);
  EXPECT_EQ(e().script.POCKETFILE, "shell");  // the last key read
}

}  // namespace
}  // namespace gorv::test
