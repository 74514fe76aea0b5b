// An engine over the headless device for the menu screen and the settings switches: a 320 x 180
// screen, the built-in 8-pixel font, the menu colour pairs (selected: red on blue, others:
// white on nothing), a text banner, two loaded tracks ("title" and "marsh") and the effects
// "move" and "select", the menus folder "menus/" and the save folder "save/".
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/numtext.h"
#include "audio/music.h"
#include "audio/sfx.h"
#include "core/engine.h"
#include "display/fonts.h"
#include "engine_fades_harness.h"
#include "platform/gfx/image.h"
#include "platform/gfx/text.h"

namespace gorv::test {

constexpr gfx::Pixel SELECT_TEXT = gfx::rgba(255, 0, 0, 255);
constexpr gfx::Pixel SELECT_BG = gfx::rgba(0, 0, 255, 255);
constexpr gfx::Pixel DEFAULT_TEXT = gfx::rgba(255, 255, 255, 255);
constexpr gfx::Pixel BACKDROP = gfx::rgba(0, 120, 0, 255);

// One menu file's 22 items.
struct MenuFile {
  std::vector<std::string> labels;     // up to six; the rest empty
  std::vector<std::string> commands;   // up to six; the rest empty
  std::vector<float> ys = {10, 30, 50, 70, 90, 110};
  float nos = 2;
  float posx = -1;
  std::string backdrop = "back";
  std::string music = "title";

  std::string text() const {
    std::string out;
    for (size_t k = 0; k < 6; ++k) out += (k < labels.size() ? labels[k] : "") + "\r\n";
    for (size_t k = 0; k < 6; ++k) out += (k < commands.size() ? commands[k] : "") + "\r\n";
    for (size_t k = 0; k < 6; ++k) out += files::ltrim(files::numberText(ys[k])) + "\r\n";
    out += files::ltrim(files::numberText(nos)) + "\r\n";
    out += files::ltrim(files::numberText(posx)) + "\r\n";
    return out + backdrop + "\r\n" + music + "\r\n";
  }
};

class MenuTest : public ScreenTest {
 protected:
  void game(const std::string& input = "") {
    begin(input);
    Engine& g = e();
    Metadata& m = g.meta;
    m.MENULOC = "menus/";
    m.SLOC = "save/";
    m.DLOC = "data/";
    m.MUSELOC = "music/";
    m.SFXLOC = "sfx/";
    m.TITLE = "Test Game";
    m.TOTALMUSICS = 4;
    m.TOTALSFXS = 4;
    m.TOTALPOCKETS = m.TOTALCHECKPOINTS = 1;
    g.tables.MUSICDATA.create(g, 4);
    g.tables.SFXDATA.create(g, 4);
    g.tables.POCKETITEM.create(g, 1);
    g.tables.CHECKPOINT.create(g, 1);

    m.LETMENUSELECTCOLOURR = 255, m.LETMENUSELECTCOLOURA = 255;
    m.BGMENUSELECTCOLOURB = 255, m.BGMENUSELECTCOLOURA = 255;
    m.LETMENUDEFAULTCOLOURR = m.LETMENUDEFAULTCOLOURG = m.LETMENUDEFAULTCOLOURB = 255;
    m.LETMENUDEFAULTCOLOURA = 255;
    m.LETSPEECHCOLOURR = m.LETSPEECHCOLOURA = 255;
    SETDEFAULTFONT(g);  // none named: the built-in 8-pixel font, which centring measures

    // The banner.
    m.DEFAULTFONTSIZE = 8;
    m.TEXTBANNERRESX = 320;
    m.TEXTBANNERRESY = 64;
    m.TEXTBANNERFACEY = 68;
    m.TEXTBANNERFACERESX = m.TEXTBANNERFACERESY = 48;
    g.display.TEXTBANNER = float(solid(8, 8, gfx::rgba(20, 30, 90, 255)));
    g.display.TEXTBANNERNAME = float(solid(8, 8, gfx::rgba(200, 120, 40, 255)));
    g.display.fade.FADESTATUS = 1;
    m.POCKETHUDANISPEED = 240;  // the banner's slide
    m.TOTALPLAYERS = 1;         // the banner's speaker search
    for (auto* t : {&g.tables.PLAYERFACE1, &g.tables.PLAYERFACE2, &g.tables.PLAYERNOTE1, &g.tables.PLAYERNOTE2})
      t->create(g, 1);
    g.tables.PLAYERNAME.create(g, 1);

    // The sound: tracks and effects from the tone fixtures.
    g.settings.SOUNDMODE = 2;
    g.audio.MUSICVOL = 0.5f;
    g.audio.SFXVOL = 0.5f;
    list("music/", "musicfiles.ddf", {{"title", "low"}, {"marsh", "high"}});
    list("sfx/", "sfxfiles.ddf", {{"move", "blip"}, {"select", "blip"}});
    LOADMUSIC(g);
    LOADSOUNDEFFECTS(g);

    std::filesystem::create_directories(dir / "menus");
    std::filesystem::create_directories(dir / "save");
    g.p.takeCloseRequest();  // asked once: a close request is held from here on
    std::filesystem::remove(logPath());
  }

  void list(const std::string& folder, const std::string& name,
            const std::vector<std::pair<std::string, std::string>>& entries) {
    std::filesystem::create_directories(dir / folder);
    std::string text;
    for (const auto& [entry, tone] : entries) {
      std::filesystem::copy_file(std::string(GORV_FIXTURES "/audio-tones/") + tone + ".ogg",
                                 dir / (folder + entry + ".ogg"),
                                 std::filesystem::copy_options::overwrite_existing);
      text += entry + "\r\n";
    }
    writeFile(dir / (folder + name), text);
  }

  void menu(const std::string& name, const MenuFile& f) { writeFile(dir / ("menus/" + name + ".ddf"), f.text()); }

  // A solid backdrop image file.
  void backdrop(const std::string& name, gfx::Pixel colour = BACKDROP) {
    gfx::Image img;
    img.width = 4;
    img.height = 4;
    img.pixels.assign(16, colour);
    ASSERT_TRUE(gfx::savePng(img, dir / ("menus/" + name + ".png")));
  }

  // Shows the menu `name`; false when it ended the program.
  bool show(const std::string& name) {
    e().boot.MENU = name;
    try {
      SHOWMENU(e());
    } catch (const ProgramEnd&) {
      return false;
    }
    return true;
  }

  // A headless screenshot taken by the input script (relative to the program folder).
  gfx::Pixel shotPixel(const std::string& file, int x, int y) {
    const int h = e().p.images.load(dir / file);
    const gfx::Image* img = e().p.images.peek(h);
    const gfx::Pixel p = img && x < img->width && y < img->height ? img->row(y)[x] : 0;
    e().p.images.free(h);
    return p;
  }
};

}  // namespace gorv::test
