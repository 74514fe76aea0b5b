// Names of sounds, fonts and interface pictures that would lead out of their folders: each
// loader takes them as files that are missing, although the file they name is there. These
// folders' names may reach into sub-folders, which load as ever. (Scripts, models, objects,
// menus, utility programs and the rest are shown through the real binary in
// tests/e2e/hostile_names.cpp; pocket keys, terminals and animations by their own tests.)
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "audio/music.h"
#include "audio/sfx.h"
#include "core/engine.h"
#include "display/fonts.h"
#include "display/screen.h"
#include "engine_harness.h"
#include "platform/gfx/image.h"

namespace gorv::test {
namespace {

namespace fs = std::filesystem;

const std::string kTone = GORV_FIXTURES "/audio-tones/blip.ogg";
const std::string kFont = GORV_SOURCE_DIR "/demo/fonts/DejaVuSans.ttf";

// The program's folders lie in "game/"; the bait lies beside it in "outside/", where a name
// "../../outside/x" joined to "game/<folder>/" would lead.
class NamesTest : public EngineTest {
 protected:
  void game() {
    start();
    Metadata& m = e().meta;
    m.MUSELOC = "game/music/";
    m.SFXLOC = "game/sfx/";
    m.FLOC = "game/fonts/";
    m.UILOC = "game/ui/";
    m.TOTALMUSICS = 4;
    m.TOTALSFXS = 4;
    e().tables.MUSICDATA.create(e(), 4);
    e().tables.SFXDATA.create(e(), 4);
    e().settings.SOUNDMODE = 2;
    for (const char* f : {"music", "sfx", "fonts/sub", "ui/sub"})
      fs::create_directories(dir / ("game/" + std::string(f)));
    fs::create_directories(dir / "outside");
    for (const char* to : {"outside/tone.ogg", "game/music/tone.ogg", "game/sfx/tone.ogg"})
      fs::copy_file(kTone, dir / to, fs::copy_options::overwrite_existing);
    for (const char* to : {"outside/font.ttf", "game/fonts/sub/font.ttf"})
      fs::copy_file(kFont, dir / to, fs::copy_options::overwrite_existing);
    gfx::Image img;
    img.width = img.height = 2;
    img.pixels.assign(4, gfx::rgba(1, 254, 3, 255));
    for (const char* to : {"outside/pic.png", "game/ui/sub/pic.png"}) ASSERT_TRUE(gfx::savePng(img, dir / to));
  }
};

TEST_F(NamesTest, SoundsFontsAndPicturesNamedOutOfTheirFoldersAreMissingOnes) {
  struct Case {
    const char* what;
    std::function<void(Engine&)> load;  // names the bait (first) and a file inside (second), loads
    std::function<int(Engine&)> bait, inside;
    int missing;                        // the handle of a missing file
  };
  const Case cases[] = {
      {"music list",
       [](Engine& g) {
         writeFile("game/music/musicfiles.ddf", "../../outside/tone\r\ntone\r\n");
         LOADMUSIC(g);
       },
       [](Engine& g) { return int(g.audio.MENUMUSIC); }, [](Engine& g) { return int(g.tables.MUSICDATA.get(g, 1)); },
       0},
      {"effect list",
       [](Engine& g) {
         writeFile("game/sfx/sfxfiles.ddf", "../../outside/tone\r\ntone\r\n");
         LOADSOUNDEFFECTS(g);
       },
       [](Engine& g) { return int(g.tables.SFXDATA.get(g, 1)); },
       [](Engine& g) { return int(g.tables.SFXDATA.get(g, 2)); },
       0},
      {"fonts",
       [](Engine& g) {
         g.meta.DEFAULTFONTNAME = "../../outside/font.ttf";
         g.meta.HEADERFONTNAME = "sub/font.ttf";
         g.meta.DEFAULTFONTSIZE = g.meta.HEADERFONTSIZE = 12;
         g.boot.SETUPBOOT = 1;
         LOADFONTS(g);
       },
       [](Engine& g) { return g.display.DEFAULTFONT; }, [](Engine& g) { return g.display.HEADERFONT; }, -1},
      {"interface pictures",
       [](Engine& g) {
         g.meta.SCRIPTIMAGE = "../../outside/pic";
         g.meta.POCKETHUDIMAGE = "sub/pic";
         LOADUIIMAGES(g);
       },
       [](Engine& g) { return int(g.display.SCRIPTIMAGE); }, [](Engine& g) { return int(g.display.POCKETHUD); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game();
    c.load(e());
    EXPECT_EQ(c.bait(e()), c.missing);
    EXPECT_NE(c.inside(e()), c.missing);
    EXPECT_GT(c.inside(e()), 0);
    // A missing sound, font or picture is not reported at its load (only the loading bar's own
    // missing pictures are, at 16xx).
    for (const std::string& l : events())
      if (l.rfind("ERROR:", 0) == 0) {
        EXPECT_NE(l.find("LINE:  16"), std::string::npos) << l;
      }
    TearDown();
  }
}

}  // namespace
}  // namespace gorv::test
