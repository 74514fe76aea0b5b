// A tiny program that drives a Platform through the headless backend, for the tests that must
// watch a whole process: its exit code, what it printed and the files it left behind.
// Usage: headless_probe SCENARIO [SECONDS]; the backend is chosen and set up by the same
// environment variables as the engine's (GORV_PLATFORM=headless, GORV_INPUT, ...).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

using gorv::Platform;

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string describe(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') return "scan" + std::to_string(static_cast<unsigned char>(key[1]));
  if (key.size() == 1 && static_cast<unsigned char>(key[0]) < 32) return "code" + std::to_string(key[0]);
  return key;
}

int run(Platform& p, const std::string& scenario, double seconds) {
  if (scenario == "wait") {  // never asks for the close request
    say("start");
    p.wait(seconds);
    say("done");
  } else if (scenario == "ask-wait") {  // asks once, then waits
    say(p.takeCloseRequest() ? "close" : "no close");
    p.wait(seconds);
    say(p.takeCloseRequest() ? "close" : "no close");
    say("done");
  } else if (scenario == "keys") {  // prints every key until "q"
    p.takeCloseRequest();
    for (std::string k; (k = p.inkey()) != "q";)
      if (!k.empty()) say(describe(k) + " at " + std::to_string(p.device->now()));
    say("done");
  } else if (scenario == "clock") {
    say(p.dateText() + " " + p.timeText());
    p.wait(seconds);
    say(p.dateText() + " " + p.timeText());
  } else if (scenario == "tone-kill") {  // a tone, then a hard kill part way through
    p.sound.tone(440, 10);
    p.wait(seconds);
    raise(SIGKILL);
  } else if (scenario == "end-after-key") {
    p.text.print("SOMETHING WENT WRONG");
    p.endAfterKey(7);
  } else if (scenario == "args") {
    for (const auto& a : p.args) say("[" + a + "]");
    say(p.home());
  } else {
    say("unknown scenario " + scenario);
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scenario = argc > 1 ? argv[1] : "";
  double seconds = argc > 2 ? std::atof(argv[2]) : 0;
  try {
    Platform p(nullptr, argc, argv);
    return run(p, scenario, seconds);
  } catch (const gorv::ProgramEnd& end) {
    return end.exitCode;
  }
}
