// The pocket actions: the action bar's labels by what the main player faces, look (the look text
// or a look script), use on an object and give to a character with their scripts and their
// refusals, and combining with a second item chosen on the row below (the script names in both
// orders, the skipped first item, the turn at an end of the list). The fixture's scripts each set
// their own checkpoint, which tells which one ran.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_pockets_screen_harness.h"

namespace gorv::test {
namespace {

class PocketActions : public PocketScreenTest {
 protected:
  // Opens the pockets facing `kind` named `target` with the lantern, rope and hook carried.
  void open(const std::string& input, const std::string& kind, const std::string& target,
            const std::vector<int>& states = {1, 1, 1, 0, 0, 0}, float carry = -1) {
    game(input, states, carry);
    e().script.OBJECTTYPE = kind;
    e().script.SELECTOBJECT = target;
    OPENPOCKETS(e());
  }
  int ran() {
    int which = 0;
    for (int k = 1; k <= 7; ++k)
      if (checkpoint(k) == 1) which = which * 10 + k;
    return which;
  }
};

// The bar shows LOOK chosen first; the right arrow chooses the second label, which follows the
// target: USE for an object, GIVE for a character, COMBINE for nothing, none for anything else.
TEST_F(PocketActions, LabelsFollowTheTargetAndTheChoice) {
  struct Case {
    std::string kind;
    int x;      // the second label's x
    int width;  // its width in pixels (8 a character)
  } cases[] = {{"OBJ", 192, 24}, {"NPC", 192, 32}, {"", 184, 56}, {"ODD", 0, 0}};
  for (const auto& c : cases) {
    open("1 key space\n1.5 shot a.png\n2 key right\n2.5 shot b.png\n3 key q\n3.5 key q\n", c.kind, "Gate");
    const gfx::Image a = shot("a.png"), b = shot("b.png");
    EXPECT_GT(countColour(a, 96, 40, 128, 48, SELECTTEXT), 0u) << c.kind;
    EXPECT_GT(countColour(b, 96, 40, 128, 48, DEFAULTTEXT), 0u) << c.kind;
    EXPECT_EQ(countColour(b, 96, 40, 128, 48, SELECTTEXT), 0u) << c.kind;
    if (c.width > 0) {
      EXPECT_GT(countColour(a, c.x, 40, c.x + c.width, 48, DEFAULTTEXT), 0u) << c.kind;
      EXPECT_GT(countColour(b, c.x, 40, c.x + c.width, 48, SELECTTEXT), 0u) << c.kind;
    } else {
      EXPECT_EQ(countColour(b, 130, 40, 320, 48, SELECTTEXT), 0u) << c.kind;
    }
    // The bar's frame and greyed arrows.
    EXPECT_EQ(a.row(2)[141], SELECTFRAME) << c.kind;
    EXPECT_EQ(a.row(20)[300], ARROWGREY) << c.kind;
    EXPECT_EQ(a.row(20)[12], ARROWGREY) << c.kind;
    // "Q" goes back to browsing (the arrows again); the second "Q" closes the screen.
    EXPECT_EQ(effects("closepocket"), 1u) << c.kind;
    EXPECT_EQ(effects("select"), 1u) << c.kind;
  }
}

TEST_F(PocketActions, QuitFromTheBarReturnsToBrowsing) {
  open("1 key space\n1.5 key q\n2 key right\n2.5 shot b.png\n3 key q\n", "OBJ", "Gate");
  EXPECT_EQ(shot("b.png").row(20)[300], ARROW);
  EXPECT_EQ(e().script.CURRENTPOCKETSHORT, "rope");
  EXPECT_EQ(effects("closepocket"), 1u);
}

// Look says the look text; a look text "[RUNSCRIPT] name" runs the script from "image/"
// instead, and a missing one is error 423 (then the screen closes with its effect).
TEST_F(PocketActions, LookSaysTheTextOrRunsTheLookScript) {
  open("1 key space\n1.5 key space\n" + spaces(2), "OBJ", "Gate");
  EXPECT_EQ(said("A little brass lantern."), 1u);
  EXPECT_EQ(effects("closepocket"), 0u);
  EXPECT_EQ(ran(), 0);

  // The chart is the fourth item; carried alone.
  open("1 key space\n1.5 key space\n" + spaces(2), "", "", {0, 0, 0, 1, 0, 0});
  EXPECT_EQ(ran(), 1);
  EXPECT_EQ(countLog(ev("SCRIPT LAUNCHED:", "oldchart")), 1u);
  EXPECT_EQ(countLogPrefix(ev("TEXT BANNER:", "")), 0u);
  EXPECT_EQ(effects("closepocket"), 0u);

  struct Case {
    std::string look, name;
  } missing[] = {{"[RUNSCRIPT] nochart", "nochart"},
                 {"[RUNSCRIPT]    spaced", "spaced"},
                 {"[RUNSCRIPT] ../m1/gate", "../m1/gate"},  // never a file outside the folder
                 {"[RUNSCRIPT]", ""}};
  for (const auto& c : missing) {
    game("1 key space\n1.5 key space\n", {0, 0, 0, 1, 0, 0});
    e().tables.POCKETDESCRIPTION.set(e(), 4, c.look);
    OPENPOCKETS(e());
    EXPECT_EQ(countLog(err(423, 18463, "MISSING SCRIPT FILE - " + c.name)), 1u) << c.look;
    EXPECT_EQ(ran(), 0) << c.look;
    EXPECT_EQ(effects("closepocket"), 1u) << c.look;
    EXPECT_EQ(screen().LOOKSCRIPT, 0);
  }
}

// Use and give run the target's script for the item (lower-cased names) from the map's folder
// and keep the item for the terminal; without one, an object gets the refusal and a character
// its "nope" script, or error 423 when that is missing too.
TEST_F(PocketActions, UseAndGiveRunTheTargetsScriptOrRefuse) {
  const std::string choose = "1 key space\n1.5 key right\n2 key space\n" + spaces(2.5);
  struct Case {
    std::string kind, target;
    int ran;
    std::string said;
    int error;  // the location of error 423, 0 none
    std::string missing;
  } cases[] = {
      {"OBJ", "GATE", 2, "", 0, ""},
      {"NPC", "Moss", 3, "", 0, ""},
      {"OBJ", "Well", 0, "I can't use my Lantern with that!", 0, ""},
      {"NPC", "Tamsin", 4, "", 0, ""},
      {"NPC", "Edda", 0, "", 18533, "eddanope"},
  };
  for (const auto& c : cases) {
    open(choose, c.kind, c.target);
    EXPECT_EQ(ran(), c.ran) << c.target;
    if (!c.said.empty()) {
      EXPECT_EQ(said(c.said), 1u) << c.target;
    }
    if (c.error) {
      EXPECT_EQ(countLog(err(423, c.error, "MISSING SCRIPT FILE - " + c.missing)), 1u) << c.target;
    }
    EXPECT_EQ(effects("closepocket"), 0u) << c.target;
    EXPECT_EQ(e().script.TERMINALHOLD, c.ran == 2 || c.ran == 3 ? "lantern" : "") << c.target;
    EXPECT_EQ(e().script.CURRENTPOCKETSHORT, "lantern") << c.target;
    EXPECT_EQ(e().display.POCKETON, 0) << c.target;
  }
}

// Combining with one item carried (by the tally) only says so.
TEST_F(PocketActions, CombineNeedsTwoItems) {
  open("1 key space\n1.5 key right\n2 key space\n" + spaces(2.5), "", "", {1, 0, 0, 0, 0, 0});
  EXPECT_EQ(said("I have no pocket items to COMBINE!"), 1u);
  EXPECT_EQ(effects("closepocket"), 0u);
}

// The pair's script is looked for as the second key then the first, then the other way round;
// neither: the main player refuses, naming both items by their plain names.
TEST_F(PocketActions, CombineRunsThePairsScriptInEitherOrder) {
  // Lantern first: the chooser starts past it, on the rope; right goes on to the hook.
  open("1 key space\n1.5 key right\n2 key space\n3 shot c.png\n4 key right\n5 key space\n" + spaces(5.5), "", "");
  EXPECT_EQ(ran(), 5);  // hooklantern
  const gfx::Image c = shot("c.png");
  EXPECT_EQ(itemAt(c), SELECTFRAME);               // the frame over the first item
  EXPECT_EQ(itemAt(c, 40), colourOf("rope"));      // the candidate on the row below
  EXPECT_EQ(c.row(48)[300], ARROW);                // the arrows moved down a row
  EXPECT_GT(countColour(c, 1, 1, 57, 9, DEFAULTTEXT), 0u);   // "COMBINE"
  EXPECT_GT(countColour(c, 1, 17, 33, 25, DEFAULTTEXT), 0u);  // "WITH"
  EXPECT_EQ(e().script.SELECTOBJECT, "");

  // Hook first (step right twice), rope second (one right past the lantern): "ropehook".
  open("1 key right\n1.5 key right\n2 key space\n2.5 key right\n3 key space\n3.5 key right\n4.5 key space\n" +
           spaces(5),
       "", "");
  EXPECT_EQ(ran(), 6);

  // Rope first, lantern second: neither "lanternrope" nor "ropelantern".
  open("1 key right\n2 key space\n2.5 key right\n3 key space\n4 key space\n" + spaces(4.5), "", "Gate");
  EXPECT_EQ(ran(), 0);
  EXPECT_EQ(said("I can't combine my Rope with the Lantern!"), 1u);
  EXPECT_EQ(e().script.OBJECTTYPE, "");
  EXPECT_EQ(e().script.SELECTOBJECT, "");
  EXPECT_EQ(effects("closepocket"), 0u);
}

// The chooser never offers the first item: stepping onto it moves on in the same direction,
// and at the end of the list it turns back after four attempts. The currency is offered under
// its plain name.
TEST_F(PocketActions, ChooserSkipsTheFirstItemAndTurnsBackAtTheEnd) {
  // Carried: lantern, hook, currency; the first item is the currency (the last).
  open("1 key right\n1.5 key right\n2 key space\n2.5 key right\n3 key space\n"
       "3.5 shot c1.png\n4 key right\n4.5 shot c2.png\n5 key right\n5.5 shot c3.png\n6 key space\n" +
           spaces(6.5),
       "", "", {1, 0, 1, 0, 1, 0});
  EXPECT_EQ(itemAt(shot("c1.png"), 40), colourOf("lantern"));
  EXPECT_EQ(itemAt(shot("c2.png"), 40), colourOf("hook"));
  EXPECT_EQ(itemAt(shot("c3.png"), 40), colourOf("hook"));  // past the currency and back
  EXPECT_EQ(said("I can't combine my Shells with the Hook!"), 1u);
  EXPECT_EQ(screen().combineFirstItem, 0);
  EXPECT_EQ(screen().key, "");
}

// "Q" in the chooser ends the pocket screen, with the closing effect.
TEST_F(PocketActions, QuitFromTheChooserClosesTheScreen) {
  open("1 key space\n1.5 key right\n2 key space\n3 key q\n", "", "");
  EXPECT_EQ(effects("closepocket"), 1u);
  EXPECT_EQ(ran(), 0);
  EXPECT_EQ(screen().combineFirstItem, 0);
  EXPECT_EQ(screen().POCKETDISPLAY, 1);
}

// The tally can promise a second item that is not carried: the chooser ends, saying there is
// nothing to combine, instead of searching for ever.
TEST_F(PocketActions, ChooserWithoutASecondCarriedItemEnds) {
  open("1 key space\n1.5 key right\n2 key space\n" + spaces(2.5), "", "", {0, 1, 0, 0, 0, 0}, 3);
  EXPECT_EQ(said("I have no pocket items to COMBINE!"), 1u);
  EXPECT_EQ(ran(), 0);
  EXPECT_EQ(effects("closepocket"), 0u);
}

}  // namespace
}  // namespace gorv::test
