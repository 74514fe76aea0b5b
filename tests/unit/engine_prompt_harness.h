// The developer prompt in-process: the script fixture game (scripts and a pocket list) in the
// program folder, the prompt colours set, and typed lines fed through the headless input.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "devconsole/prompt.h"
#include "engine_script_harness.h"

namespace gorv::test {

// The input events of a prompt session: typed lines (each ended by Enter) and single keys, half
// a second apart from the first second on.
class Typing {
 public:
  Typing& line(const std::string& text) {
    if (!text.empty()) out_ << t_ << " text " << text << "\n";
    out_ << t_ << " key enter\n";
    t_ += 0.5;
    return *this;
  }
  Typing& key(const std::string& name) {
    out_ << t_ << " key " << name << "\n";
    t_ += 0.5;
    return *this;
  }
  // Closes a text banner: space at every half second, then backspaces take back whatever
  // spaces the banner left for the prompt's line.
  Typing& banner() {
    for (int i = 0; i < 40; ++i) key("space");
    for (int i = 0; i < 40; ++i) key("backspace");
    return *this;
  }
  Typing& pause(double seconds) {
    t_ += seconds;
    return *this;
  }
  std::string str() const { return out_.str(); }

 private:
  std::ostringstream out_;
  double t_ = 1;
};

// One line as the screen showed it: what was typed after ">? " and the lines printed after it.
struct Answered {
  std::string typed;
  std::vector<std::string> out;
};

class PromptTest : public EngineTest {
 protected:
  // Starts the engine with the input and the script fixture's world.
  void begin(const Typing& input) {
    start(input.str());
    copyTree(std::string(GORV_FIXTURES) + "/scripts", dir.str());
    Engine& g = e();
    scriptFixtureWorld(g);
    g.meta.POCKETLOC = "pockets/";
    g.meta.SLOC = "save/";
    g.script.POCKETNOS = 4;
    g.world.MPLAYERMODEL = "wren";
    g.world.MAPNO = 1;
    g.world.DIRECTION = 2;
    g.meta.DEVMODE = 1;
    // The default text screen's size, for the banner that some commands show.
    g.meta.RESX = 640;
    g.meta.RESY = 400;
    g.meta.POCKETHUDANISPEED = 240;
    g.display.fade.FADESTATUS = 1;
    g.sw.DISABLEFADE = 1;
    // The prompt pair: green on dark blue.
    g.meta.LETPROMPTCOLOURR = 0;
    g.meta.LETPROMPTCOLOURG = 255;
    g.meta.LETPROMPTCOLOURB = 0;
    g.meta.LETPROMPTCOLOURA = 255;
    g.meta.BGPROMPTCOLOURR = 0;
    g.meta.BGPROMPTCOLOURG = 0;
    g.meta.BGPROMPTCOLOURB = 64;
    g.meta.BGPROMPTCOLOURA = 255;
    std::filesystem::create_directories(dir / "save");
    std::filesystem::remove(logPath());
  }

  // Writes a script into the fixture's folders ("m1/name", "combine/name", ...).
  void script(const std::string& where, const std::string& bytes) {
    writeFile(dir / ("scripts/" + where + ".gsx"), bytes);
  }

  // Opens the prompt; the input must close it (an empty line or a `script` line).
  void prompt() {
    printedText.clear();
    RUNPROMPT(e());
  }

  // Opens the prompt expecting the program to end; gives the exit code (-1: it returned).
  int promptToEnd() {
    printedText.clear();
    try {
      RUNPROMPT(e());
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
    return -1;
  }

  // The lines typed at the prompt, each with what was printed after it.
  std::vector<Answered> answers() const {
    std::vector<Answered> all;
    for (const std::string& l : printed()) {
      if (l.rfind(">? ", 0) == 0) {
        all.push_back({l.substr(3), {}});
      } else if (!all.empty()) {
        all.back().out.push_back(l);
      }
    }
    return all;
  }

  static std::string report(const std::string& title, const std::string& line) { return zoned({title, line}); }
  static std::string ok(const std::string& line) { return report("PROMPT COMMAND: ", line); }
};

}  // namespace gorv::test
