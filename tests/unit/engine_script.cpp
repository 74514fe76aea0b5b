// The script runner: the keyword scan and the priority chain, the argument forms, how a file
// splits into lines, the three log forms, the end of a run, and malformed scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "core/metadata.h"
#include "engine_script_harness.h"
#include "script/scan.h"
#include "world/map.h"
#include "world/players.h"
#include "platform/strings/strings.h"

namespace gorv::test {
namespace {

// The chain row a line runs, after a scan with no characters or objects named.
int rowOf(Engine& g, const std::string& line) {
  g.script.SCRIPTLINE.text = line;
  scanScriptLine(g);
  const int row = chooseScriptCommand(g.script);
  clearScriptLine(g);
  return row;
}

std::string commandOf(int row) { return row == 0 ? "(none)" : kScriptChain[size_t(row - 1)].command; }

TEST_F(ScriptTest, EveryLineRunsTheFirstCommandOfTheChainWhoseKeywordItHolds) {
  // Names that hold no keyword, so only the line's own words count.
  e().tables.PLAYERNAME.set(e(), 1, "Tomas");
  e().world.MAPPLAYERNO = 1;
  struct Case {
    const char* line;
    const char* command;
  } cases[] = {
      // The overlaps: the earlier row wins whatever else the line holds.
      {"speaker Tomas say Mind the tide", "say"},         // "say " beats "speaker "
      {"say The script is on the desk", "say"},
      {"silentgivecurrency 5", "givecurrency"},           // also holds "givecurrency "
      {"silenttakecurrency 5", "takecurrency"},
      {"silentgive rope", "give"},
      {"silenttake rope", "take"},
      {"ifmodel wren", "ifmodel"},                        // holds "model", row 23 before 37
      {"model mainplayer gull", "model"},
      {"slowfade in", "slowfade"},                        // holds "fade", row 29 before 31
      {"fade out", "fade"},
      {"ifcheckpoint 3", "ifcheckpoint"},                 // holds "checkpoint ", row 17 steps aside
      {"checkpoint 3 on", "checkpoint"},
      {"music control play", "music"},                    // holds "control ", row 4 steps aside
      {"control up off", "control"},
      {"animate mainplayer awaiting", "wait"},            // the name holds "wait": row 32 first
      {"animate mainplayer lift", "animate"},
      {"mapeffect rain loading", "mapeffect"},            // row 9 before "loading"
      {"ifdirection 1", "ifdirection"},                   // holds "direction"
      {"ifmapno 2", "ifmapno"},
      // A capitalised keyword matches nothing.
      {"Say hello", "(none)"},
      {"IFCHECKPOINT 1", "(none)"},
      {"", "(none)"},
      {"hello there", "(none)"},
      // One line for each remaining row.
      {"complete speedrun", "complete speedrun"},
      {"carryvalues", "carryvalues"},
      {"run tidecalc", "run"},
      {"pilot player Tomas on", "pilot"},
      {"savegame", "savegame"},
      {"loadgame", "loadgame"},
      {"givecurrency 5", "givecurrency"},
      {"takecurrency 5", "takecurrency"},
      {"sfx bell", "sfx"},
      {"effects off", "effects"},
      {"clear", "clear"},
      {"loading", "loading"},
      {"speaker Tomas", "speaker"},
      {"ifcurrency 20", "ifcurrency"},
      {"ifpocket lantern", "ifpocket"},
      {"ifholding rope", "ifholding"},
      {"ifgone lantern", "ifgone"},
      {"give rope", "give"},
      {"take rope", "take"},
      {"markgone rope", "markgone"},
      {"dim on", "dim"},
      {"wait 2", "wait"},
      {"halt 1", "halt"},
      {"map 2", "map"},
      {"warp mainplayer x 50", "warp"},
      {"music file tidewatch", "music"},
      {"showimage chart", "showimage"},
      {"collision off", "collision"},
      {"script lanternlit", "script"},
      {"terminal desk", "terminal"},
      {"move player Tomas x 40", "move"},
      {"sprint mainplayer y 90", "move"},
      {"direction mainplayer 3", "direction"},
  };
  for (const Case& c : cases) EXPECT_EQ(commandOf(rowOf(e(), c.line)), c.command) << '"' << c.line << '"';
}

TEST_F(ScriptTest, KeywordHitsAreFirstPositionsFromOneAndMatchInsideWords) {
  ScriptState& s = e().script;
  s.SCRIPTLINE.text = "control pockets on";
  scanScriptLine(e());
  EXPECT_EQ(s.FINDCONTROL, 1);
  EXPECT_EQ(s.FINDON, 2);        // inside "control", before the word "on"
  EXPECT_EQ(s.FINDPOCKETS, 8);   // the blanks around it are part of the keyword
  EXPECT_EQ(s.FINDIN, 0);
  clearScriptLine(e());
  EXPECT_EQ(s.FINDCONTROL, 0);
  EXPECT_EQ(s.FINDON, 0);

  s.SCRIPTLINE.text = "control pockets";  // the last word has no blank after it
  scanScriptLine(e());
  EXPECT_EQ(s.FINDPOCKETS, 0);
  clearScriptLine(e());

  s.SCRIPTLINE.text = "warp object Net-Rack x -20";
  scanScriptLine(e());
  EXPECT_EQ(s.FINDWARP, 1);
  EXPECT_EQ(s.FINDOBJECT, 5);
  EXPECT_EQ(s.FINDMINUS, 16);    // the first "-", inside the name
  EXPECT_EQ(s.FINDX, 21);
  clearScriptLine(e());
}

TEST_F(ScriptTest, CharacterAndObjectScansFindEachSlotsNameAndAnEmptyNameEverywhere) {
  Engine& g = e();
  g.tables.PLAYERNAME.set(g, 1, "gull");
  g.tables.PLAYERNAME.set(g, 2, "Tomas");
  g.world.MAPPLAYERNO = 2;
  g.tables.OBJECTNAME.set(g, 1, "");  // an empty name: found at 1 in any non-empty line
  g.world.MAPOBJECTNO = 0;          // slot 1 is visited all the same
  g.script.SCRIPTLINE.text = "move player Tomas x 40";
  scanScriptLine(g);
  EXPECT_EQ(g.tables.FINDPLAYER.get(g, 1), 0);
  EXPECT_EQ(g.tables.FINDPLAYER.get(g, 2), 13);
  EXPECT_EQ(g.tables.FINDOBJECT.get(g, 1), 1);
  EXPECT_EQ(g.script.FINDPLAYER, 5);
  clearScriptLine(g);
  for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(g.tables.FINDPLAYER.get(g, slot), 0);
  EXPECT_EQ(g.tables.FINDOBJECT.get(g, 1), 0);

  // An empty line names nothing, not even an empty name.
  g.script.SCRIPTLINE.text = "";
  scanScriptLine(g);
  EXPECT_EQ(g.tables.FINDOBJECT.get(g, 1), 0);
  clearScriptLine(g);
  EXPECT_TRUE(events().empty()) << events().front();
}

TEST_F(ScriptTest, ArgumentFormsCutTheLineAtItsFirstBlank) {
  struct Case {
    const char* line;
    const char* word;
    const char* argument;
    float number;
  } cases[] = {
      {"say Mind the tide", "say", "Mind the tide", 0},
      {"say   Three blanks", "say", "Three blanks", 0},       // leading blanks go
      {"ifmodel Wren ", "ifmodel", "Wren ", 0},               // nothing else is trimmed
      {"script", "script", "script", 0},                      // no blank: the whole line
      {"ifcurrency 20", "ifcurrency", "20", 20},
      {"checkpoint 5on", "checkpoint", "5on", 5},             // reading stops at the letter
      {"ifcurrency 1 5", "ifcurrency", "1 5", 15},            // blanks inside are skipped
      {"ifcurrency -2.5E1", "ifcurrency", "-2.5E1", -25},
      {"ifcurrency &H1F", "ifcurrency", "&H1F", 31},
      {"ifcurrency tide", "ifcurrency", "tide", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(firstWord(c.line), c.word) << c.line;
    EXPECT_EQ(argumentText(c.line), c.argument) << c.line;
    EXPECT_EQ(numberArgument(e(), c.line), c.number) << c.line;
  }
  EXPECT_TRUE(events().empty());
  // Beyond the range of a 32-bit float: error 6, and 0.
  EXPECT_EQ(numberArgument(e(), "ifcurrency 1E39"), 0);
  EXPECT_EQ(e().err.code, 6);
}

TEST_F(ScriptTest, ACommaSplitsALineAndAQuotedItemKeepsIt) {
  e().world.MPLAYERMODEL = "wren, the lamplighter";
  run("quoted");
  EXPECT_EQ(events(), (std::vector<std::string>{
                          event("SCRIPT LAUNCHED:", "quoted"),
                          event("SCRIPT LINE:", "ifmodel wren", 1),           // false: goes on
                          event("INVALID SCRIPT LINE:", "the lamplighter", 2),
                          event("SCRIPT LINE:", "ifmodel wren, the lamplighter", 3),  // true: ends
                          event("SCRIPT ENDED:", "quoted"),
                      }));
  EXPECT_EQ(e().script.TRIGGERSPOOFNAME, "quoted-ifmodel");
}

// `say` speaks whatever follows the line's first word, whichever word that is, on the banner.
TEST_F(ScriptTest, SaySpeaksTheRestOfTheLineAfterItsFirstWord) {
  struct Case {
    const char* item;  // as written in the file
    const char* line;  // the script line read
    const char* text;  // what the banner types
  } cases[] = {
      {"say Mind the tide", "say Mind the tide", "Mind the tide"},
      {"\"say Evening, Wren.\"", "say Evening, Wren.", "Evening, Wren."},   // the comma kept
      {"\"say \"", "say ", ""},                                            // nothing to say
      {"speaker Tomas say Mind the tide", "speaker Tomas say Mind the tide", "Tomas say Mind the tide"},
      {"Gull: say nothing", "Gull: say nothing", "say nothing"},
      {"say   Three blanks", "say   Three blanks", "Three blanks"},
  };
  std::string bytes;
  std::vector<std::string> want = {event("SCRIPT LAUNCHED:", "speech")};
  int n = 0;
  for (const Case& c : cases) {
    bytes += std::string(c.item) + "\r\n";
    const std::string text = c.text;
    want.push_back(event("TEXT BANNER:", text, int(std::max<size_t>(text.size(), 1))));
    want.push_back(event("SCRIPT LINE:", c.line, ++n));
  }
  want.push_back(event("SCRIPT ENDED:", "speech"));
  script("m1/speech", bytes);
  run("speech");
  std::vector<std::string> got;  // the screen is not set up here: the banner's drawing is not under test
  for (const std::string& l : events())
    if (l.rfind("SCRIPT", 0) == 0 || l.rfind("TEXT BANNER:", 0) == 0) got.push_back(l);
  EXPECT_EQ(got, want);
  EXPECT_EQ(e().display.banner.TEXTSPEECH, "");  // the banner empties its request
}

TEST_F(ScriptTest, AFileGivesOneLinePerItemAndALastEmptyLineIsABlankLine) {
  run("threeitems");
  EXPECT_EQ(events(), (std::vector<std::string>{
                          event("SCRIPT LAUNCHED:", "threeitems"),
                          event("SCRIPT LINE:", "ifcurrency 999", 1),
                          event("SCRIPT LINE:", "ifmodel nobody", 2),
                          event("SCRIPT LINE:", "ifmapno 99", 3),
                          event("SCRIPT ENDED:", "threeitems"),
                      }));
  clearLog();
  run("trailingblank");
  EXPECT_EQ(events(), (std::vector<std::string>{
                          event("SCRIPT LAUNCHED:", "trailingblank"),
                          event("SCRIPT LINE:", "ifcurrency 999", 1),
                          event("BLANK SCRIPT LINE:", "LINE:", 2),
                          event("SCRIPT ENDED:", "trailingblank"),
                      }));
}

TEST_F(ScriptTest, AnEmptyFileRunsOneBlankLineAfterReadingPastItsEnd) {
  for (const char* bytes : {"", "\x1a" "ifcurrency 0\r\n"}) {  // byte 26 ends a file
    script("m1/empty", bytes);
    clearLog();
    run("empty");
    EXPECT_EQ(events(), (std::vector<std::string>{
                            event("SCRIPT LAUNCHED:", "empty"),
                            errorLine(62, 6202, "INPUT PAST END OF FILE"),
                            event("BLANK SCRIPT LINE:", "LINE:", 1),
                            event("SCRIPT ENDED:", "empty"),
                        }));
    EXPECT_EQ(e().script.SCRIPTRUN, 0);
  }
}

TEST_F(ScriptTest, AMissingScriptFailsItsOpenReadAndEndTestAndStillEnds) {
  run("nothere");
  EXPECT_EQ(events(), (std::vector<std::string>{
                          errorLine(53, 6102, "METADATA FILE NOT FOUND"),
                          event("SCRIPT LAUNCHED:", "nothere"),
                          errorLine(52, 6202, "METADATA FILE DATA NOT FOUND"),
                          event("BLANK SCRIPT LINE:", "LINE:", 1),
                          errorLine(52, 6105, "METADATA FILE DATA NOT FOUND"),
                          event("SCRIPT ENDED:", "nothere"),
                      }));
  // A folder kind outside 1 to 3 opens nothing at all.
  clearLog();
  run("threeitems", 0);
  EXPECT_EQ(events(), (std::vector<std::string>{
                          event("SCRIPT LAUNCHED:", "threeitems"),
                          errorLine(52, 6202, "METADATA FILE DATA NOT FOUND"),
                          event("BLANK SCRIPT LINE:", "LINE:", 1),
                          errorLine(52, 6105, "METADATA FILE DATA NOT FOUND"),
                          event("SCRIPT ENDED:", "threeitems"),
                      }));
}

TEST_F(ScriptTest, ALineOfStatusTwoEndsTheRunAndTheLinesAfterItAreNeverRead) {
  e().tables.CHECKPOINT.set(e(), 2, 1);
  run("stop");
  EXPECT_EQ(events(), (std::vector<std::string>{
                          event("SCRIPT LAUNCHED:", "stop"),
                          event("SCRIPT LINE:", "ifcheckpoint 2", 1),
                          event("SCRIPT ENDED:", "stop"),
                      }));

  // A stop request left while no script ran (status 2) ends the next run after its first
  // line, which then logs as understood although it set no status.
  clearLog();
  e().script.SCRIPTLINESTATUS = LineStatus::DoneAndEnd;
  script("m1/unknown", "hello\r\nifcurrency 0\r\n");
  run("unknown");
  EXPECT_EQ(events(), (std::vector<std::string>{
                          event("SCRIPT LAUNCHED:", "unknown"),
                          event("SCRIPT LINE:", "hello", 1),
                          event("SCRIPT ENDED:", "unknown"),
                      }));
}

TEST_F(ScriptTest, LinesNoCommandTakesLogAsInvalidAndTheRunGoesOn) {
  script("m1/pending", "chime\r\n  ring the bell  \r\n\r\nifcurrency 0\r\n");
  run("pending");
  EXPECT_EQ(events(), (std::vector<std::string>{
                          event("SCRIPT LAUNCHED:", "pending"),
                          event("INVALID SCRIPT LINE:", "chime", 1),
                          event("INVALID SCRIPT LINE:", "ring the bell", 2),   // blanks around go
                          event("BLANK SCRIPT LINE:", "LINE:", 3),
                          event("SCRIPT LINE:", "ifcurrency 0", 4),
                          event("SCRIPT ENDED:", "pending"),
                      }));
}

TEST_F(ScriptTest, TheEndOfARunRestoresTheRunStateAndClearsEveryTriggerMark) {
  Engine& g = e();
  ScriptState& s = g.script;
  g.world.MAPTRIGGERNO = 2;
  mark(1, "jetty");
  mark(2, "shrine");
  g.loop.CLEARSCREEN = 0;
  s.speakerRestore = true;  // as a `speaker` line leaves it
  s.speakerSaved = "Tomas";
  s.SELECTOBJECT = "gull";
  s.TRIGGERSPOOFA = 1;   // a queued follow-up is dropped when any script starts
  run("threeitems");
  EXPECT_EQ(s.SCRIPTRUN, 0);
  EXPECT_EQ(s.MAPSCRIPT, 0);
  EXPECT_EQ(s.SCRIPTLINESTATUS, LineStatus::NotRecognised);
  EXPECT_EQ(s.SCRIPTLINE.number, 0);
  EXPECT_EQ(s.SCRIPTLINE.text, "");
  EXPECT_EQ(s.OLDSCRIPT, "threeitems");
  EXPECT_EQ(g.loop.CLEARSCREEN, 1);
  EXPECT_EQ(s.TRIGGERSPOOFA, 0);
  EXPECT_EQ(s.SELECTOBJECT, "Tomas");
  EXPECT_FALSE(s.speakerRestore);
  EXPECT_EQ(g.tables.TRIGGERA.get(g, 1), 0);
  EXPECT_EQ(g.tables.TRIGGERA.get(g, 2), 0);
  EXPECT_FALSE(s.file.has_value());
}

TEST_F(ScriptTest, ScriptsOfCombinationsAndLooksComeFromTheirOwnFolders) {
  e().tables.CHECKPOINT.set(e(), 1, 1);
  run("rope-hook", 2);
  EXPECT_EQ(count(event("SCRIPT LINE:", "ifcheckpoint 1", 1)), 1u);
  EXPECT_EQ(e().script.NEXTMAPSCRIPT, 2);
  run("chart", 3);
  EXPECT_EQ(count(event("SCRIPT LINE:", "ifmapno 1", 1)), 1u);
  EXPECT_EQ(e().script.NEXTMAPSCRIPT, 3);
  EXPECT_EQ(e().script.TRIGGERSPOOFNAME, "chart-ifmapno");
}

TEST_F(ScriptTest, MalformedScriptsRunToTheirEndWithoutHarm) {
  std::string binary;
  for (int round = 0; round < 3; ++round)
    for (int c = 0; c < 256; ++c) binary += char((c * 37 + round) & 0xff);
  // A line of a million bytes whose keywords lie beyond the 16-bit positions, then a short one.
  const std::string longLine = std::string(1 << 20, 'x') + " ifcurrency 0\r\nifcurrency 0\r\n";
  const std::string unterminated = "ifcurrency 999\r\n\"ifcurrency 999, never closes";
  for (const std::string& bytes : {binary, longLine, unterminated, std::string("\0\0\0", 3)}) {
    script("m1/bad", bytes);
    clearLog();
    run("bad");
    const auto b = events();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.back(), event("SCRIPT ENDED:", "bad"));
    EXPECT_EQ(e().script.SCRIPTRUN, 0);
    EXPECT_FALSE(e().script.file.has_value());
  }
  // The long line: every keyword found beyond position 32767 is an overflow (error 6) and not
  // a hit, so the line is not understood; the next line is.
  script("m1/bad", longLine);
  clearLog();
  run("bad");
  EXPECT_EQ(count(errorLine(6, 6203, "OVERFLOW")), 1u);  // "ifcurrency "
  EXPECT_EQ(count(event("INVALID SCRIPT LINE:", std::string(1 << 20, 'x') + " ifcurrency 0", 1)), 1u);
  EXPECT_EQ(count(event("SCRIPT LINE:", "ifcurrency 0", 2)), 1u);
  // The unterminated quote takes the rest of the file, commas and all, as one line.
  script("m1/bad", unterminated);
  clearLog();
  run("bad");
  EXPECT_EQ(events(), (std::vector<std::string>{
                          event("SCRIPT LAUNCHED:", "bad"),
                          event("SCRIPT LINE:", "ifcurrency 999", 1),
                          event("SCRIPT LINE:", "ifcurrency 999, never closes", 2),
                          event("SCRIPT ENDED:", "bad"),
                      }));
}

// The demo's scripts: every line runs the command its first word names (a comma outside quotes
// would leave a fragment that runs nothing), every branch has the script whose conditional
// queues it, and every `script` line names a script of the same folder.
TEST_F(ScriptTest, EveryLineOfTheDemosScriptsRunsTheCommandItsFirstWordNames) {
  namespace fs = std::filesystem;
  const std::map<std::string, std::string> aliases = {
      {"sprint", "move"}, {"silentgive", "give"}, {"silenttake", "take"},
      {"silentgivecurrency", "givecurrency"}, {"silenttakecurrency", "takecurrency"},
      {"complete", "complete speedrun"}};
  const fs::path root = fs::path(GORV_SOURCE_DIR) / "demo/scripts";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".gsx") continue;
    ++files;
    const std::string name = entry.path().stem().string();
    files::Reader reader(e().p.fail);
    ASSERT_TRUE(reader.open(entry.path().string()));
    std::vector<std::string> lines;
    while (!reader.eof()) {
      std::string line;
      reader.read(line);
      lines.push_back(line);
    }
    ASSERT_FALSE(lines.empty()) << name;
    for (const std::string& line : lines) {
      std::string want = firstWord(line);
      if (aliases.count(want)) want = aliases.at(want);
      EXPECT_EQ(commandOf(rowOf(e(), line)), want) << name << ": " << line;
      if (want == "script") {
        EXPECT_TRUE(fs::exists(entry.path().parent_path() / (argumentText(line) + ".gsx"))) << name << ": " << line;
      }
    }
    // A branch "x-ifsomething" needs "x" with an "ifsomething" line.
    const size_t dash = name.rfind("-if");
    if (dash == std::string::npos) continue;
    const std::string parent = readFile((entry.path().parent_path() / (name.substr(0, dash) + ".gsx")).string());
    EXPECT_NE(parent.find(name.substr(dash + 1) + " "), std::string::npos) << name;
  }
  EXPECT_GT(files, 0);
}

// The demo's maps and script folders match: every trigger zone finds its script, and so does
// every object and character an interaction can select (else space beside it logs error 423);
// every script of a map's folder is started by something on that map, by a `script` line of
// the folder, or is the branch of such a script. A script that changes the map without a warp
// (the relit lantern's: the same gallery, lit) leaves what the main player faced selected, so
// what could be selected on the map it leaves must have its script on the new one as well.
TEST_F(ScriptTest, EveryTriggerObjectAndCharacterOfTheDemosMapsHasItsScript) {
  namespace fs = std::filesystem;
  Engine& g = e();
  demoGame();
  g.settings.SOUNDMODE = 1;
  g.boot.SETUPBOOT = 1;
  clearLog();
  std::map<int, std::set<std::string>> selectable;
  for (const int n : {1, 2, 3, 4}) {
    SCOPED_TRACE("map " + std::to_string(n));
    g.world.OLDMAPNO = 0;
    g.world.MAPNO = float(n);
    LOADMAP(g);
    ASSERT_EQ(g.world.MAPDIR, "m" + std::to_string(n) + "/");
    std::set<std::string> starts;
    for (int slot = 1; slot <= g.world.MAPTRIGGERNO; ++slot) {
      const std::string name = g.tables.TRIGGERNAME.get(g, slot);
      EXPECT_TRUE(files::fileExists(scriptPath(g, 1, name))) << "trigger " << name;
      starts.insert(name);
    }
    for (int slot = 1; slot <= g.world.MAPOBJECTNO; ++slot) {
      const std::string name = g.tables.OBJECTNAME.get(g, slot);
      if (name == "[COLLISIONONLY]") continue;
      EXPECT_TRUE(files::fileExists(scriptPath(g, 1, strings::lower(name)))) << "object " << name;
      selectable[n].insert(strings::lower(name));
    }
    for (int slot = 1; slot <= g.world.MAPPLAYERNO; ++slot) {
      const std::string name = g.tables.PLAYERNAME.get(g, slot);
      EXPECT_TRUE(files::fileExists(scriptPath(g, 1, strings::lower(name)))) << "character " << name;
      selectable[n].insert(strings::lower(name));
    }
    starts.insert(selectable[n].begin(), selectable[n].end());
    for (const auto& [from, names] : selectable) {
      if (from == n) continue;
      for (const auto& entry : fs::directory_iterator(dir.path() / ("scripts/m" + std::to_string(from)))) {
        const std::string body = readFile(entry.path().string());
        if (body.find("map " + std::to_string(n) + "\r") == std::string::npos || body.find("warp ") != std::string::npos)
          continue;
        for (const std::string& name : names) {
          EXPECT_TRUE(files::fileExists(scriptPath(g, 1, name))) << "still selected from map " << from << ": " << name;
          starts.insert(name);
        }
      }
    }
    // The pocket screen starts a target's script for an item (the object's or character's name
    // and the item's key) and a character's refusal ("nope").
    std::vector<std::string> keys;
    {
      files::Reader list(g.p.fail);
      if (list.open(g.meta.POCKETLOC + "pocketfiles.ddf"))
        for (std::string key; !list.eof() && list.read(key);) keys.push_back(strings::lower(key));
    }
    const std::set<std::string> targets = starts;
    for (const std::string& target : targets) {
      for (const std::string& key : keys) starts.insert(target + key);
      starts.insert(target + "nope");
    }
    // A terminal's app cells start the current map's script of their name.
    if (fs::is_directory(dir.path() / "terminals")) {
      for (const auto& d : fs::directory_iterator(dir.path() / "terminals")) {
        if (!d.is_directory()) continue;
        const std::string name = d.path().filename().string();
        files::Reader cells(g.p.fail);
        if (!cells.open((d.path() / (name + ".ddf")).string())) continue;
        for (int k = 0; k < 6; ++k) {
          float type = 0;
          std::string cell;
          cells.read(type);
          cells.read(cell);
          if (type == 3) starts.insert(cell);
        }
      }
    }
    const fs::path folder = dir.path() / ("scripts/" + g.world.MAPDIR);
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string body = readFile(entry.path().string());
      for (size_t at = body.find("script "); at != std::string::npos; at = body.find("script ", at + 1))
        starts.insert(body.substr(at + 7, body.find('\r', at) - at - 7));
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::string base = entry.path().stem().string();
      while (base.rfind("-if") != std::string::npos) base.erase(base.rfind("-if"));
      EXPECT_TRUE(starts.count(base)) << entry.path().filename() << " is started by nothing on the map";
    }
    UNLOADMAPPLAYERS(g);
    UNLOADMAPOBJECTS(g);
    UNLOADMAP(g);
  }
  for (const std::string& l : events()) EXPECT_EQ(l.rfind("ERROR:", 0), std::string::npos) << l;
}

}  // namespace
}  // namespace gorv::test
