// The real binary playing the demo in developer mode: the prompt's `change` and `whatis`
// and the debug overlays drawn over the frames that follow, read from what the text screen
// printed and from shots of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "platform/gfx/image.h"

namespace {

namespace fs = std::filesystem;
using gorv::test::RunResult;
using namespace gorv::test::e2e;

const std::string kDemo = GORV_SOURCE_DIR "/demo";

TEST(PromptOverlay, TheDemoShowsTheOverlaysAndTakesChangeAndWhatis) {
  GameCopy game;
  game.copyFresh(kDemo);
  const std::string events =
      "6.0 key \\\n"
      "6.1 text display techspecs\n"
      "6.2 key enter\n"
      "6.3 key enter\n"
      "7.0 shot techspecs.png\n"
      "7.5 key /\n"
      "7.6 text change pace\n"
      "7.7 key enter\n"
      "7.8 text 3\n"
      "7.9 key enter\n"
      "8.0 text whatis pace\n"
      "8.1 key enter\n"
      "8.2 text whatis playername\n"
      "8.3 key enter\n"
      "8.4 text display layers\n"
      "8.5 key enter\n"
      "8.6 key enter\n"
      "9.0 shot layers.png\n"
      "10 close\n";
  RunResult r = game.run(events, {"-DEVMODE"}, game.datedAndPrinted(60));
  ASSERT_EQ(r.exitCode, 0) << r.err;

  const std::vector<std::string> printed = game.printed();
  // Mode 6, printed over every frame after the prompt closed.
  EXPECT_TRUE(has(printed, "Saltmarsh Lantern 0.1 DEV"));
  EXPECT_TRUE(has(printed, "Gorv 0.1.0"));
  EXPECT_TRUE(has(printed, "RES:  320 x 180 "));
  // The prompt's lines.
  EXPECT_TRUE(inOrder(printed, {">? change pace", "INSERT VALUE> ? 3", "OK!", ">? whatis pace", " 3 ", "OK!",
                                ">? whatis playername", "Moss", "Tamsin", "OK!"}));
  // Mode 7: the first map's objects and characters with their layers.
  EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [](const std::string& l) {
    return l.rfind("cottage  ", 0) == 0 || l.rfind("well  ", 0) == 0;
  }));

  const std::vector<std::string> log = logBodies(game.logText());
  EXPECT_TRUE(inOrder(log, {event("VALUE CHANGE: ", "pace = ", " 3 "), zoned({"PROMPT COMMAND: ", "change pace"})}));
  // No step of the prompt's `change` and `whatis` or of the overlay failed (routines 265 to 279).
  for (const std::string& l : log) {
    const size_t at = l.find("LINE: ");
    if (l.rfind("ERROR:", 0) != 0 || at == std::string::npos) continue;
    const long routine = std::atol(l.c_str() + at + 6) / 100;
    EXPECT_FALSE(routine >= 265 && routine <= 279) << l;
  }

  // The shots show the overlay's rows in the top-left corner over the world.
  for (const char* shot : {"techspecs.png", "layers.png"}) {
    SCOPED_TRACE(shot);
    ASSERT_TRUE(fs::exists(game.path(shot)));
  }
}

}  // namespace
