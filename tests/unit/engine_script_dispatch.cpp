// Where scripts start and what they leave for later: the conditionals and `script` with the
// follow-up queue, the trigger dispatch, the interaction, and a start request during a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_script_harness.h"
#include "script/conditionals.h"
#include "script/dispatch.h"

namespace gorv::test {
namespace {

class DispatchTest : public ScriptTest {
 protected:
  // Runs a one-line script from map 1's folder and returns whether it queued a follow-up.
  bool queues(const std::string& line, float kind = 1) {
    const std::string where = kind == 2 ? "combine/" : kind == 3 ? "image/" : "m1/";
    script(where + "test", line + "\r\n");
    e().script.TRIGGERSPOOFA = 0;
    e().script.SPOOFKIND = 0;
    run("test", kind);
    return e().script.TRIGGERSPOOFA == 1;
  }
  std::vector<std::string> launches() {
    std::vector<std::string> out;
    const std::string title = zoned({"SCRIPT LAUNCHED:", ""});
    for (const auto& l : events())
      if (l.rfind(title, 0) == 0) out.push_back(l.substr(title.size()));
    return out;
  }
};

TEST_F(DispatchTest, EachConditionalTestsItsFactAndATrueOneQueuesItsBranch) {
  Engine& g = e();
  g.tables.CHECKPOINT.set(g, 3, 1);
  g.pockets.CURRENCY = 20;
  g.world.DIRECTION = 1;
  g.tables.POCKETITEM.set(g, 2, 2);  // lantern: gone for good
  g.tables.POCKETITEM.set(g, 3, 1);  // rope: carried
  g.script.CURRENTPOCKETSHORT = "rope";
  g.world.MPLAYERMODEL = "wren";
  g.world.MAPNO = 4;
  struct Case {
    const char* line;
    bool holds;
    const char* suffix;
  } cases[] = {
      {"ifcheckpoint 3", true, "-ifcheckpoint"},
      {"ifcheckpoint 2", false, ""},
      {"ifcurrency 20", true, "-ifcurrency"},     // equal counts
      {"ifcurrency 21", false, ""},
      {"ifdirection 1", true, "-ifdirection"},
      {"ifdirection 2", false, ""},
      {"ifpocket lantern", true, "-ifpocket"},     // gone counts as had
      {"ifpocket rope", true, "-ifpocket"},
      {"ifpocket hook", false, ""},
      {"ifgone lantern", true, "-ifgone"},
      {"ifgone rope", false, ""},                  // carried is not gone
      {"ifholding rope", true, "-ifholding"},
      {"ifholding Rope", false, ""},               // case counts
      {"ifmodel wren", true, "-ifmodel"},
      {"ifmodel gull", false, ""},
      {"ifmapno 4", true, "-ifmapno"},
      {"ifmapno 1", false, ""},
  };
  for (const Case& c : cases) {
    clearLog();
    EXPECT_EQ(queues(c.line), c.holds) << c.line;
    // Understood either way; a true one is the last line run.
    EXPECT_EQ(count(event("SCRIPT LINE:", c.line, 1)), 1u) << c.line;
    if (!c.holds) continue;
    EXPECT_EQ(g.script.TRIGGERSPOOFNAME, std::string("test") + c.suffix);
    EXPECT_EQ(g.script.NEXTMAPSCRIPT, 1);
    EXPECT_EQ(g.script.SPOOFKIND, 2);
  }
  EXPECT_EQ(g.script.IFMAPNORESULT, 0);
  EXPECT_EQ(g.script.IFPOCKET.number, 0);  // hook: not carried
}

TEST_F(DispatchTest, ConditionalsThatCannotTestAreFalseButUnderstood) {
  // An item the pocket list does not hold.
  EXPECT_FALSE(queues("ifpocket kettle"));
  EXPECT_EQ(count(event("INVALID ITEM:", "kettle")), 1u);
  EXPECT_EQ(count(event("SCRIPT LINE:", "ifpocket kettle", 1)), 1u);
  // A checkpoint outside the table: error 9.
  clearLog();
  EXPECT_FALSE(queues("ifcheckpoint 9"));
  EXPECT_EQ(events()[1], errorLine(9, 6204, "SUBSCRIPT OUT OF RANGE"));
  EXPECT_EQ(count(event("SCRIPT LINE:", "ifcheckpoint 9", 1)), 1u);
  // An item beyond the loaded catalogue has state 0; slot 1 always counts.
  e().tables.POCKETITEM.set(e(), 1, 1);
  e().tables.POCKETITEM.set(e(), 4, 1);
  e().script.POCKETNOS = 0;
  EXPECT_TRUE(queues("ifpocket currency"));
  EXPECT_FALSE(queues("ifpocket hook"));
  // A missing pocket list: the file errors, then "INVALID ITEM:".
  e().meta.POCKETLOC = "nowhere/";
  clearLog();
  EXPECT_FALSE(queues("ifgone rope"));
  EXPECT_EQ(count(event("INVALID ITEM:", "rope")), 1u);
}

TEST_F(DispatchTest, IfholdingComparesWithTheTerminalsItemWhileATerminalRuns) {
  ScriptState& s = e().script;
  s.CURRENTPOCKETSHORT = "rope";
  s.TERMINALHOLD = "hook";
  s.terminalRequested = true;
  EXPECT_FALSE(queues("ifholding rope"));
  EXPECT_TRUE(queues("ifholding hook"));
  s.terminalRequested = false;
  EXPECT_TRUE(queues("ifholding rope"));
  // The routine only ever sets its result.
  s.IFHOLDING = {"kettle", 1};
  TESTIFHOLDING(e());
  EXPECT_EQ(s.IFHOLDING.number, 1);
}

TEST_F(DispatchTest, ScriptQueuesTheNamedScriptInTheRunningScriptsFolder) {
  EXPECT_TRUE(queues("script tidewatch-bell", 2));
  EXPECT_EQ(e().script.TRIGGERSPOOFNAME, "tidewatch-bell");
  EXPECT_EQ(e().script.NEXTMAPSCRIPT, 2);
  EXPECT_EQ(e().script.SPOOFKIND, 1);
  EXPECT_EQ(count(event("SCRIPT LINE:", "script tidewatch-bell", 1)), 1u);
}

TEST_F(DispatchTest, AChainOfTrueConditionalsRunsOneBranchPerPass) {
  Engine& g = e();
  g.tables.POCKETITEM.set(g, 2, 2);  // the lantern: had, and now gone
  run("shrine");                     // as an interaction would start it
  EXPECT_EQ(launches(), std::vector<std::string>{"shrine"});
  RUNTRIGGERSCRIPTS(g);
  RUNTRIGGERSCRIPTS(g);
  EXPECT_EQ(launches(), (std::vector<std::string>{"shrine", "shrine-ifpocket", "shrine-ifpocket-ifgone"}));
  EXPECT_EQ(count(event("SPOOF TRIGGER ACTIVE:", "shrine-ifpocket")), 1u);

  // The last branch queued nothing while the kind was back to 0: the flag is set again with
  // its own name, and each later pass clears and sets it without running anything.
  for (int pass = 0; pass < 3; ++pass) {
    RUNTRIGGERSCRIPTS(g);
    EXPECT_EQ(g.script.TRIGGERSPOOFA, 1);
    EXPECT_EQ(g.script.SCRIPTNAME, "shrine-ifpocket-ifgone");
    EXPECT_EQ(g.script.MAPSCRIPT, 0);
  }
  EXPECT_EQ(launches().size(), 3u);
  // Any script that starts drops it.
  run("threeitems");
  RUNTRIGGERSCRIPTS(g);
  EXPECT_EQ(g.script.TRIGGERSPOOFA, 0);
  EXPECT_EQ(launches().size(), 4u);
}

TEST_F(DispatchTest, AScriptHandOffIsServedOnceAndAScriptCannotQueueItself) {
  run("handoff");
  EXPECT_EQ(count(event("INVALID SCRIPT LINE:", "never read", 2)), 0u);
  RUNTRIGGERSCRIPTS(e());
  RUNTRIGGERSCRIPTS(e());
  EXPECT_EQ(launches(), (std::vector<std::string>{"handoff", "handoff2"}));
  EXPECT_EQ(e().script.TRIGGERSPOOFA, 0);
  EXPECT_EQ(e().script.SPOOFKIND, 0);

  clearLog();
  run("selfish");
  EXPECT_EQ(e().script.TRIGGERSPOOFA, 1);
  RUNTRIGGERSCRIPTS(e());
  EXPECT_EQ(launches(), std::vector<std::string>{"selfish"});
  EXPECT_EQ(e().script.TRIGGERSPOOFA, 0);
}

TEST_F(DispatchTest, AMissingFollowUpRunsAsOneBlankLine) {
  script("m1/test", "ifcurrency 0\r\n");
  run("test");
  clearLog();
  RUNTRIGGERSCRIPTS(e());
  EXPECT_EQ(events(), (std::vector<std::string>{
                          event("SPOOF TRIGGER ACTIVE:", "test-ifcurrency"),
                          errorLine(53, 6102, "METADATA FILE NOT FOUND"),
                          event("SCRIPT LAUNCHED:", "test-ifcurrency"),
                          errorLine(52, 6202, "METADATA FILE DATA NOT FOUND"),
                          event("BLANK SCRIPT LINE:", "LINE:", 1),
                          errorLine(52, 6105, "METADATA FILE DATA NOT FOUND"),
                          event("SCRIPT ENDED:", "test-ifcurrency"),
                      }));
}

TEST_F(DispatchTest, FollowUpsOfCombinationsAndLooksStayInTheirFolders) {
  e().tables.CHECKPOINT.set(e(), 1, 1);
  run("rope-hook", 2);
  RUNTRIGGERSCRIPTS(e());
  EXPECT_EQ(count(event("SCRIPT LINE:", "say The hook bites into the rope.", 1)), 1u);
  clearLog();
  run("chart", 3);
  RUNTRIGGERSCRIPTS(e());
  EXPECT_EQ(count(event("SCRIPT LINE:", "say You are here.", 1)), 1u);
}

TEST_F(DispatchTest, ATriggerStoodInFiresOnEveryPassAndOnlyTheLowestMarkedOneRuns) {
  Engine& g = e();
  g.world.MAPTRIGGERNO = 3;
  for (int pass = 0; pass < 3; ++pass) {
    mark(2, "jetty");  // the collision pass marks it again while the main player stands in it
    RUNTRIGGERSCRIPTS(g);
    EXPECT_EQ(g.tables.TRIGGERA.get(g, 2), 0);
  }
  EXPECT_EQ(launches(), (std::vector<std::string>{"jetty", "jetty", "jetty"}));

  // Facing up, the jetty queues its branch, which runs first at the next pass; the branch's
  // end clears the mark of that pass, so the trigger runs again only at the pass after.
  clearLog();
  g.world.DIRECTION = 1;
  for (int pass = 0; pass < 3; ++pass) {
    mark(2, "jetty");
    RUNTRIGGERSCRIPTS(g);
  }
  EXPECT_EQ(launches(), (std::vector<std::string>{"jetty", "jetty-ifdirection", "jetty"}));

  // Two marked triggers: the lower one runs and its end clears the other's mark.
  clearLog();
  g.script.TRIGGERSPOOFA = 0;
  mark(1, "threeitems");
  mark(3, "trailingblank");
  RUNTRIGGERSCRIPTS(g);
  EXPECT_EQ(launches(), std::vector<std::string>{"threeitems"});
  EXPECT_EQ(g.tables.TRIGGERA.get(g, 3), 0);
  EXPECT_EQ(g.script.MAPSCRIPT, 0);

  // With no live triggers, marks are not looked at.
  g.world.MAPTRIGGERNO = 0;
  mark(1, "threeitems");
  RUNTRIGGERSCRIPTS(g);
  EXPECT_EQ(launches().size(), 1u);
}

TEST_F(DispatchTest, AMarkedTriggerWithoutItsScriptIsError423AndTheScanGoesOn) {
  Engine& g = e();
  g.world.MAPTRIGGERNO = 2;
  mark(1, "Reeds");
  mark(2, "threeitems");
  RUNTRIGGERSCRIPTS(g);
  const auto b = events();
  ASSERT_GE(b.size(), 2u);
  EXPECT_EQ(b[0], errorLine(423, 6332, "MISSING SCRIPT FILE - Reeds"));
  EXPECT_EQ(b[1], event("SCRIPT LAUNCHED:", "threeitems"));
  EXPECT_EQ(g.tables.TRIGGERA.get(g, 1), 0);
}

TEST_F(DispatchTest, AnInteractionRunsTheSelectionsScriptByItsLowerCaseName) {
  ScriptState& s = e().script;
  s.SELECTOBJECT = "MooringPost";
  s.OBJECTTYPE = "OBJ";
  s.CURRENTPOCKETSHORT = "rope";
  INTERACTOBJECT(e());
  EXPECT_EQ(launches(), std::vector<std::string>{"mooringpost"});
  EXPECT_EQ(s.TRIGGERSPOOFNAME, "mooringpost-ifholding");
  EXPECT_EQ(s.SELECTOBJECT, "MooringPost");  // kept: space again runs it again
  EXPECT_EQ(e().loop.CLEARSCREEN, 1);

  // A missing script: error 423; none for an invisible collision box; nothing without a
  // selection.
  clearLog();
  e().loop.CLEARSCREEN = 0;
  s.SELECTOBJECT = "Crab";
  INTERACTOBJECT(e());
  EXPECT_EQ(events(), std::vector<std::string>{errorLine(423, 6604, "MISSING SCRIPT FILE - crab")});
  EXPECT_EQ(e().loop.CLEARSCREEN, 1);
  clearLog();
  s.SELECTOBJECT = "[COLLISIONONLY]";
  INTERACTOBJECT(e());
  s.SELECTOBJECT = "";
  INTERACTOBJECT(e());
  EXPECT_TRUE(events().empty());
}

TEST_F(DispatchTest, AStartRequestDuringARunIsRefusedAndTheRunReadsOn) {
  // The developer prompt can ask for a script from inside a waiting command; here the request
  // comes from the error raised by the running script's second line.
  Engine& g = e();
  script("m1/outer", "ifcurrency 999\r\nifcheckpoint 99\r\nifmodel wren\r\nnever read\r\n");
  const auto manager = g.p.fail.hook;
  bool asked = false;
  g.p.fail.hook = [&](int code, int where) {
    manager(code, where);
    if (code != 9 || asked) return;
    asked = true;
    g.script.SCRIPTNAME = "threeitems";
    g.script.MAPSCRIPT = 3;
    RUNSCRIPT(g);
  };
  run("outer");
  g.p.fail.hook = manager;
  EXPECT_EQ(events(), (std::vector<std::string>{
                          event("SCRIPT LAUNCHED:", "outer"),
                          event("SCRIPT LINE:", "ifcurrency 999", 1),
                          errorLine(9, 6204, "SUBSCRIPT OUT OF RANGE"),
                          event("SCRIPT REFUSED:", "threeitems"),
                          event("SCRIPT LINE:", "ifcheckpoint 99", 2),
                          event("SCRIPT LINE:", "ifmodel wren", 3),
                          event("SCRIPT ENDED:", "outer"),
                      }));
  // The running script's branch carries its own name and folder kind.
  EXPECT_EQ(g.script.TRIGGERSPOOFNAME, "outer-ifmodel");
  EXPECT_EQ(g.script.NEXTMAPSCRIPT, 1);
  EXPECT_EQ(g.script.OLDSCRIPT, "outer");
}

}  // namespace
}  // namespace gorv::test
