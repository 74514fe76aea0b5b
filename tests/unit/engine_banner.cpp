// The text banner: paging and the waits for space, the typing layout (row ends, word wrap, the
// gap of a double quote), the speaker's name tag and face by the selection and the screen it
// sits on, the talk sounds in the rendered output, and the state it leaves behind. Screens are
// read from the headless device's shots, taken at virtual times while the banner runs.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "audio/sfx.h"
#include "core/engine.h"
#include "core/locations.h"
#include "display/banner.h"
#include "display/display.h"
#include "engine_fades_harness.h"
#include "platform/files/textfile.h"
#include "platform/gfx/text.h"

namespace gorv::test {
namespace {

namespace fs = std::filesystem;

constexpr gfx::Pixel TEXT = gfx::rgba(255, 0, 0, 255);
constexpr gfx::Pixel BANNER = gfx::rgba(20, 30, 90, 255);
constexpr gfx::Pixel TAG = gfx::rgba(200, 120, 40, 255);
constexpr gfx::Pixel MPFACE1 = gfx::rgba(0, 200, 0, 255), MPFACE2 = gfx::rgba(0, 100, 0, 255);
constexpr gfx::Pixel FIRST1 = gfx::rgba(200, 0, 200, 255), FIRST2 = gfx::rgba(100, 0, 100, 255);
constexpr gfx::Pixel LATER1 = gfx::rgba(0, 200, 200, 255), LATER2 = gfx::rgba(0, 100, 100, 255);

// The typed rows' bands on the screen.
constexpr int ROW1 = 120, ROW2 = 130;

class BannerTest : public ScreenTest {
 protected:
  // A 320 x 180 game (or `width` wide) with a solid banner, name tag and faces, the built-in
  // 8-pixel font, red text on a transparent background, the main player "lamplighter" and two
  // characters both named "Mira" on the map. The world is shown, so the banner dims it: a black
  // map over the whole screen (the main player faces nowhere, so it is not drawn).
  void game(const std::string& input, int width = 320, const std::string& audioOut = "", double maxSeconds = 120) {
    begin(input, audioOut, maxSeconds);
    Metadata& m = e().meta;
    m.RESX = float(width);
    e().p.newScreen(width, 180);
    const int black = solid(4, 4, BLACK);
    e().world.MAPA = float(black);
    e().world.MAPB = float(black);
    e().world.MAPX = float(width);
    e().world.MAPY = 180;
    e().world.DIRECTION = 0;
    m.POCKETHUDANISPEED = 240;
    m.DEFAULTFONTSIZE = 8;
    m.TEXTBANNERRESX = float(width);
    m.TEXTBANNERRESY = 64;
    m.TEXTBANNERFACEY = 68;
    m.TEXTBANNERFACERESX = 48;
    m.TEXTBANNERFACERESY = 48;
    m.DLOC = dir / "data/";
    m.LETSPEECHCOLOURR = 255;
    m.LETSPEECHCOLOURA = 255;
    e().p.text.selectFont(gfx::FONT_BUILTIN_8);

    DisplayState& d = e().display;
    d.TEXTBANNER = float(solid(8, 8, BANNER));
    d.TEXTBANNERNAME = float(solid(8, 8, TAG));
    d.fade.FADESTATUS = 1;

    e().world.MPLAYERMODEL = "lamplighter";
    e().world.MPFACE1 = float(solid(4, 4, MPFACE1));
    e().world.MPFACE2 = float(solid(4, 4, MPFACE2));

    m.TOTALPLAYERS = 4;
    WorldTables& w = e().tables;
    for (auto* t : {&w.PLAYERFACE1, &w.PLAYERFACE2, &w.PLAYERNOTE1, &w.PLAYERNOTE2}) t->create(e(), 4);
    w.PLAYERNAME.create(e(), 4);
    e().world.MAPPLAYERNO = 2;
    const gfx::Pixel faces[2][2] = {{FIRST1, FIRST2}, {LATER1, LATER2}};
    for (int k = 1; k <= 2; ++k) {
      w.PLAYERNAME.set(e(), k, "Mira");
      w.PLAYERFACE1.set(e(), k, int16_t(solid(4, 4, faces[k - 1][0])));
      w.PLAYERFACE2.set(e(), k, int16_t(solid(4, 4, faces[k - 1][1])));
    }
    w.PLAYERNAME.set(e(), 3, "Beyond");  // past the map's characters: never the speaker
    e().settings.SOUNDMODE = 2;
  }

  void say(const std::string& text, const std::string& kind = "", const std::string& name = "") {
    e().script.OBJECTTYPE = kind;
    e().script.SELECTOBJECT = name;
    e().display.banner.TEXTSPEECH = text;
    SHOWTEXTBANNER(e());
  }

  gfx::Image shot(const std::string& name) {
    const std::string bytes = readFile(dir / name);
    gfx::Image img;
    EXPECT_TRUE(gfx::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img)) << name;
    return img;
  }
  // The columns in [x0, x1) that hold text pixels in the row band from y.
  static std::set<int> textColumns(const gfx::Image& img, int y, int x0 = 0, int x1 = 1 << 20) {
    std::set<int> cols;
    for (int yy = y; yy < y + 8 && yy < img.height; ++yy)
      for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x)
        if (img.row(yy)[x] == TEXT) cols.insert(x);
    return cols;
  }
  static bool any(const gfx::Image& img, int x0, int x1, int y0, int y1, gfx::Pixel colour) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (img.row(y)[x] == colour) return true;
    return false;
  }
};

std::string repeat(char c, size_t n) { return std::string(n, c); }

// A page holds two rows of 62 characters on a 320-pixel screen. A page that fills both rows
// waits for space before the next one, also when nothing follows it, and the text's end waits
// once more: the banner returns only with the last space it needs.
TEST_F(BannerTest, LongTextPagesAndWaitsForSpaceEachTime) {
  struct Case {
    size_t length;
    double returnsAfter;  // the space that ends it
  };
  const Case cases[] = {{62, 10}, {123, 10}, {124, 20}, {250, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    game("9 shot p1.png\n10 key space\n15 shot p2.png\n20 key space\n25 shot p3.png\n30 key space\n");
    say(repeat('x', c.length));
    EXPECT_GE(now(), c.returnsAfter);
    EXPECT_LT(now(), c.returnsAfter + 1);  // the undim and the return
    EXPECT_EQ(countLog(ev("TEXT BANNER:", repeat('x', c.length), " " + std::to_string(c.length) + " ")), 1u);
    if (c.length != 250) continue;

    // Page 1 typed in full by 9 s; page 2 part-typed at 15 s on the wiped banner; page 3 holds
    // the last two characters.
    gfx::Image p1 = shot("p1.png"), p2 = shot("p2.png"), p3 = shot("p3.png");
    EXPECT_FALSE(textColumns(p1, ROW1, 300).empty());
    EXPECT_FALSE(textColumns(p1, ROW2, 300).empty());
    EXPECT_FALSE(textColumns(p2, ROW1, 300).empty());
    EXPECT_FALSE(textColumns(p2, ROW2, 0, 100).empty());
    EXPECT_TRUE(textColumns(p2, ROW2, 250).empty());
    EXPECT_FALSE(textColumns(p3, ROW1, 0, 15).empty());
    EXPECT_TRUE(textColumns(p3, ROW1, 20).empty());
    EXPECT_TRUE(textColumns(p3, ROW2).empty());
  }
}

// Space while typing drops the 0.05 s pause for the rest of that page only. Here page 1 (124
// characters) starts at about 0.9 s: with the pause it would take 6 s, without it 2 s after
// the space. Page 2 (60 characters) types with the pause again: 3 s, not 1 s.
TEST_F(BannerTest, SpaceWhileTypingDropsThePauseForThatPageOnly) {
  game("1.5 key space\n3.5 shot fast.png\n10 key space\n12 shot slow.png\n20 key space\n");
  say(repeat('x', 184));
  gfx::Image fast = shot("fast.png"), slow = shot("slow.png");
  EXPECT_FALSE(textColumns(fast, ROW2, 300).empty()) << "page 1 done by 3.5 s";
  EXPECT_FALSE(textColumns(slow, ROW1, 0, 100).empty());
  EXPECT_TRUE(textColumns(slow, ROW1, 250).empty()) << "page 2 still typing at 12 s";
  EXPECT_GE(now(), 20);
}

// Row ends and word wrap on a 256-pixel screen with an advance of 5 pixels from x = 5: a row
// ends after its 50th character (x = 255 >= 251), or after a blank typed as its 37th character
// or later (x = 190 >= 188.25). A double quote of the text is an empty character: a gap of one
// advance with nothing drawn.
TEST_F(BannerTest, RowsEndAtTheEdgeOrAfterABlankInTheirLastQuarter) {
  struct Case {
    const char* name;
    std::string text;
    int lastRow1;   // the x of the last character on row 1
    int firstRow2;  // the x of the first character on row 2; 0: row 2 is empty
  };
  const Case cases[] = {
      {"50 characters fill a row", repeat('x', 49) + "yz", 250, 5},
      {"a blank as 37th character wraps", repeat('x', 36) + " zzz", 180, 5},
      {"a blank as 36th does not", repeat('x', 35) + " zzz", 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game("7 shot typed.png\n8 key space\n", 256);
    say(c.text);
    gfx::Image img = shot("typed.png");
    std::set<int> row1 = textColumns(img, ROW1), row2 = textColumns(img, ROW2);
    ASSERT_FALSE(row1.empty());
    EXPECT_GE(*row1.rbegin(), c.lastRow1);
    EXPECT_LT(*row1.rbegin(), c.lastRow1 + 8);
    if (c.firstRow2 == 0) {
      EXPECT_TRUE(row2.empty());
    } else {
      ASSERT_FALSE(row2.empty());
      EXPECT_GE(*row2.begin(), c.firstRow2);
      EXPECT_LT(*row2.rbegin(), c.firstRow2 + 3 * 5 + 8);
    }
  }

  // "|" is one narrow glyph: two of them stand one advance apart. A character between them
  // puts the second one advance further: a quote and a blank as a gap, a comma drawn in it
  // (the queue keeps it a character of its own).
  struct Between {
    std::string text;
    int shift;
    bool drawn;  // the middle character leaves pixels between the two
  };
  for (const Between& c : {Between{"||", 5, false}, {"|\"|", 10, false}, {"| |", 10, false}, {"|,|", 10, true}}) {
    SCOPED_TRACE(c.text);
    game("7 shot typed.png\n8 key space\n", 256);
    say(c.text);
    EXPECT_EQ(countLog(ev("TEXT BANNER:", c.text, " " + std::to_string(c.text.size()) + " ")), 1u);
    std::set<int> cols = textColumns(shot("typed.png"), ROW1);
    std::set<int> first, bars, middle;
    for (int x : cols)
      if (x < 5 + 5) first.insert(x);
    ASSERT_FALSE(first.empty());
    for (int x : first) {
      bars.insert(x);
      bars.insert(x + c.shift);
    }
    for (int x : bars) EXPECT_TRUE(cols.count(x)) << x;
    for (int x : cols)
      if (!bars.count(x)) middle.insert(x);
    EXPECT_EQ(!middle.empty(), c.drawn);
    if (!middle.empty()) {
      EXPECT_GT(*middle.begin(), *first.rbegin());
      EXPECT_LT(*middle.rbegin(), *first.begin() + c.shift);
    }
  }
}

// The name tag and the face follow OBJECTTYPE and SELECTOBJECT; over the menu or the pocket
// screen neither shows and the world is not dimmed, unless a script runs, which dims it.
// While the banner waits, the face shows face 1 in odd seconds of the clock and face 2 in even
// ones (the clock starts at 09:30:00, so 6.5 s is an even second and 7.5 s an odd one).
TEST_F(BannerTest, SpeakerTagAndFaceFollowTheSelectionAndTheScreenBelow) {
  struct Case {
    const char* name;
    std::string kind, select;
    float mainmenu, pocketon, scriptrun;
    bool dims;
    int tagLength;             // characters of the name on the tag; 0: no tag
    gfx::Pixel odd, even;      // the face at rest; 0: none
  };
  const Case cases[] = {
      {"main player", "OBJ", "", 0, 0, 0, true, 11, MPFACE1, MPFACE2},
      {"character: the later of two alike", "NPC", "Mira", 0, 0, 0, true, 4, LATER1, LATER2},
      {"character not on the map", "NPC", "Beyond", 0, 0, 0, true, 6, 0, 0},
      {"narrator", "", "Mira", 0, 0, 0, true, 11, 0, 0},
      {"over the menu", "OBJ", "", 1, 0, 0, false, 0, 0, 0},
      {"over the pocket screen", "NPC", "Mira", 0, 1, 0, false, 0, 0, 0},
      {"over the pocket screen in a script", "NPC", "Mira", 0, 1, 1, true, 0, 0, 0},
      {"pocket flag 2", "OBJ", "", 0, 2, 0, false, 11, MPFACE1, MPFACE2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game("6.5 shot even.png\n7.5 shot odd.png\n8 key space\n");
    e().display.MAINMENU = c.mainmenu;
    e().display.POCKETON = c.pocketon;
    e().script.SCRIPTRUN = c.scriptrun;
    say("Hello.", c.kind, c.select);

    EXPECT_EQ(countLog(ev("DISPLAY EFFECT:", "dim screen")), c.dims ? 1u : 0u);
    EXPECT_EQ(countLog(ev("DISPLAY EFFECT:", "undim screen")), c.dims ? 1u : 0u);
    for (const char* file : {"even.png", "odd.png"}) {
      SCOPED_TRACE(file);
      gfx::Image img = shot(file);
      // The banner rests on the bottom edge, the tag on top of it: 8 pixels a character wide.
      EXPECT_EQ(img.row(116)[300], BANNER);
      EXPECT_EQ(img.row(179)[0], BANNER);
      EXPECT_NE(img.row(115)[300], BANNER);
      EXPECT_EQ(any(img, 0, 2, 108, 116, TAG), c.tagLength > 0);
      if (c.tagLength > 0) {
        EXPECT_TRUE(any(img, c.tagLength * 8 - 2, c.tagLength * 8, 108, 116, TAG));
        EXPECT_FALSE(any(img, c.tagLength * 8 + 1, c.tagLength * 8 + 8, 100, 116, TAG));
      }
      const gfx::Pixel face = std::string(file) == "odd.png" ? c.odd : c.even;
      const gfx::Pixel at = img.row(70)[274];
      if (face) {
        EXPECT_EQ(at, face);
        EXPECT_NE(img.row(70)[270], face) << "the face rests against the right edge";
      } else {
        for (gfx::Pixel f : {MPFACE1, MPFACE2, FIRST1, FIRST2, LATER1, LATER2}) EXPECT_NE(at, f);
      }
    }
  }
}

// After the banner: no request, no typing state, no key in the buffer, both text colours fully
// transparent black, no queue file. An empty text types nothing, logs 1 and still waits.
TEST_F(BannerTest, LeavesNothingBehindAndAnEmptyTextStillWaits) {
  game("1 key q\n4 key space\n4 key b\n");
  writeFile(dir / "data/banner.tmp", "\"z\"\r\n\"z\"\r\n");  // a stale queue is replaced, not added to
  e().display.banner.typingPause = TypingPause(5);
  say("");
  EXPECT_GE(now(), 4);
  EXPECT_EQ(countLog(ev("TEXT BANNER:", "", " 1 ")), 1u);
  const DisplayState& d = e().display;
  EXPECT_EQ(d.banner.TEXTSPEECH, "");
  EXPECT_EQ(d.banner.SPEAKERNAME, "");
  EXPECT_EQ(d.banner.TEXTLINE, "");
  EXPECT_EQ(d.banner.speakerSlot, 0);
  EXPECT_EQ(d.banner.slide, 0);
  EXPECT_EQ(d.banner.typingX, 0);
  EXPECT_EQ(d.banner.row, 0);
  EXPECT_EQ(d.banner.note, 0);
  EXPECT_FALSE(d.banner.talkPlayed);
  EXPECT_EQ(d.banner.typingPause, TypingPause::None);
  EXPECT_EQ(d.lastKey, "");
  EXPECT_EQ(e().display.banner.playingNote, 0);
  EXPECT_EQ(e().p.text.textColour(), 0u);
  EXPECT_EQ(e().p.text.backgroundColour(), 0u);
  EXPECT_EQ(e().p.inkey(), "");
  EXPECT_FALSE(fs::exists(dir / "data/banner.tmp"));
  EXPECT_EQ(e().display.fade.FADESTATUS, 1);

  // The stale queue's characters were not typed.
  game("3 shot typed.png\n4 key space\n");
  writeFile(dir / "data/banner.tmp", "\"z\"\r\n\"z\"\r\n\"z\"\r\n");
  say("ab");
  EXPECT_EQ(countLog(ev("TEXT BANNER:", "ab", " 2 ")), 1u);
  EXPECT_TRUE(textColumns(shot("typed.png"), ROW1, 5 + 2 * 5 + 8).empty());
}

// What the banner survives: every failing step is logged at its own place, and the banner goes
// on to the space at its end and returns, leaving no queue behind.
TEST_F(BannerTest, FailuresAreLoggedAtTheirStepsAndTheBannerStillReturns) {
  struct Error {
    int code, location;
    const char* description;
    size_t count;
  };
  struct Case {
    const char* name;
    void (*spoil)(Engine&);
    std::vector<Error> errors;
    bool typed;  // the text reaches the screen
  };
  const char* bad = "INVALID HANDLE";
  const char* illegal = "ILLEGAL FUNCTION CALL";
  using loc::step;
  const Case cases[] = {
      // The banner slides 66 frames up from RESY + 1 and the face 49 in from RESX + 1; the
      // banner is drawn at rest once more, and the face once.
      {"images that failed to load",
       [](Engine& e) {
         e.display.TEXTBANNER = -1;
         e.display.TEXTBANNERNAME = -1;
         e.world.MPFACE1 = -1;
       },
       {{258, step(loc::SHOWTEXTBANNER, 51), bad, 66},
        {258, step(loc::SHOWTEXTBANNER, 52), bad, 66},
        {258, step(loc::SHOWTEXTBANNER, 61), bad, 49},
        {258, step(loc::SHOWTEXTBANNER, 7), bad, 2}},
       true},
      // "ab cd": four tones, the blank is silent.
      {"a note below 37 Hz",
       [](Engine& e) {
         e.meta.AUTOTXTSFX = 1;
         e.world.MPNOTE1 = 20;
         e.world.MPNOTE2 = 20;
       },
       {{5, step(loc::PLAYTALKSOUND, 22), illegal, 4}},
       true},
      {"no slide pace", [](Engine& e) { e.meta.POCKETHUDANISPEED = 0; },
       {{5, step(loc::SHOWTEXTBANNER, 5), illegal, 66}, {5, step(loc::SHOWTEXTBANNER, 6), illegal, 49}},
       true},
      {"no typing pace", [](Engine& e) { e.meta.HERTZ = 0; }, {{5, step(loc::TYPEBANNERTEXT, 61), illegal, 5}}, true},
      // The queue cannot be opened for writing (once for all five lines), then not for
      // reading: nothing is typed, and the banner still waits for the space.
      {"a queue folder that is not there", [](Engine& e) { e.meta.DLOC = "nowhere/at/all/"; },
       {{76, step(loc::TYPEBANNERTEXT, 3), "INVALID METADATA FILE PATH", 1},
        {76, step(loc::TYPEBANNERTEXT, 5), "INVALID METADATA FILE PATH", 1}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game("2 shot typed.png\n3 key space\n");
    c.spoil(e());
    say("ab cd", "OBJ");
    EXPECT_GE(now(), 3);
    EXPECT_LT(now(), 4);
    EXPECT_EQ(countLog(ev("TEXT BANNER:", "ab cd", " 5 ")), 1u);
    for (const Error& x : c.errors)
      EXPECT_EQ(countLog(err(x.code, x.location, x.description)), x.count) << x.code << " at " << x.location;
    EXPECT_EQ(!textColumns(shot("typed.png"), ROW1).empty(), c.typed);
    EXPECT_FALSE(fs::exists(dir / "data/banner.tmp"));
    EXPECT_EQ(e().display.banner.TEXTSPEECH, "");
  }
}

// The queue file holds the same bytes as when every line was appended through a file opened
// for that line alone; it is now written through one open file, closed before it is read back.
// The opens and closes are watched with inotify: one for writing, then one for reading.
TEST_F(BannerTest, QueueIsWrittenThroughOneOpenFileWithTheSameBytes) {
  const std::string texts[] = {
      "",
      "Hello, world.",
      "She said \"no\", twice: \"\"no\"\".",
      " leading and trailing blanks ",
      "a,b,,c;d\tTAB",
      std::string("bytes \x01\x7f\xc3\xa9 end"),
      repeat('w', 300) + ", " + repeat('q', 200) + "\"",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    game("0.5 text " + repeat(' ', text.size() + 20) + "\n");
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (dir / "data").c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0);
    std::vector<std::string> seen;
    const auto drain = [&](bool keep) {
      alignas(inotify_event) char events[1 << 16];
      for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;) {
        for (char* p = events; p < events + n;) {
          const auto* ev = reinterpret_cast<const inotify_event*>(p);
          if (ev->mask & IN_Q_OVERFLOW) seen.push_back("overflow");
          if (keep && ev->len && std::string(ev->name) == "banner.tmp")
            seen.push_back(ev->mask & IN_OPEN ? "open" : ev->mask & IN_CLOSE_WRITE ? "written" : "read");
          p += sizeof(inotify_event) + ev->len;
        }
      }
    };
    // The queue as it stands when the typing reads its first key (this test's own read of it
    // is left out of what is seen).
    const std::string queue = dir / "data/banner.tmp";
    std::string written;
    window->onNextKey = [&] {
      if (!written.empty() || !fs::exists(queue)) return;
      drain(true);
      written = readFile(queue);
      drain(false);
    };
    say(text);
    drain(true);
    close(watch);
    EXPECT_EQ(seen, (std::vector<std::string>{"open", "written", "open", "read"}));

    // What every line appended on its own gives.
    const std::string old = dir / "old.tmp";
    fs::remove(old);
    for (size_t k = 0; k < std::max<size_t>(text.size(), 1); ++k) {
      files::Writer w(e().p.fail);
      ASSERT_TRUE(w.append(old));
      w.write(files::Line().text("\"" + (k < text.size() ? text.substr(k, 1) : std::string()) + "\""));
      ASSERT_TRUE(w.close());
    }
    EXPECT_EQ(written, readFile(old));
    EXPECT_FALSE(fs::exists(queue));
  }
}

// A 40,000-character banner typed at full speed (space in the buffer for every character)
// asks for a talk tone every frame, three times faster than they play: the tone queue keeps a
// few buffers at most, and the text is typed to its end.
TEST_F(BannerTest, ALongBannerTypedAtFullSpeedKeepsTheToneQueueShort) {
  const size_t length = 40000;
  std::string text;
  for (size_t k = 0; text.size() < length; ++k) text += k % 7 == 6 ? ' ' : char('a' + k % 26);
  text.resize(length);
  game("0.5 text " + repeat(' ', 2 * length) + "\n", 320, "", 3600);
  e().meta.AUTOTXTSFX = 1;
  e().world.MPNOTE1 = 500;
  e().world.MPNOTE2 = 1000;
  size_t mostBuffers = 0;
  window->onNextKey = [&] { mostBuffers = std::max(mostBuffers, e().p.sound.toneBuffers()); };
  say(text, "OBJ");
  EXPECT_EQ(countLog(ev("TEXT BANNER:", text, " 40000 ")), 1u);
  EXPECT_GT(mostBuffers, 0u);
  EXPECT_LE(mostBuffers, 6u);  // a quarter second of tones of one clock tick, and the one playing
  EXPECT_LE(now(), 0.5 + double(length) / 60 + 60);  // one character a frame, pages included
}

// The talk sound by AUTOTXTSFX: 1 a tone of one clock tick per typed character, the notes
// alternating 1, 2, 1 ... with the blanks counted but silent; 2 the effect "talk" once per
// banner; effects off (sound modes 1 and 3) no tone at all.
class TalkTest : public BannerTest {
 protected:
  void talkGame(float mode, float autoTxt, const std::string& input = "3 key space\n") {
    wav = dir / "talk.wav";
    game(input, 320, wav);
    e().meta.AUTOTXTSFX = autoTxt;
    e().settings.SOUNDMODE = mode;
    e().world.MPNOTE1 = 500;
    e().world.MPNOTE2 = 1000;
    for (int k = 1; k <= 2; ++k) {
      e().tables.PLAYERNOTE1.set(e(), k, int16_t(300 * k));  // the later Mira: 600 and 1500
      e().tables.PLAYERNOTE2.set(e(), k, int16_t(750 * k));
    }
    fs::create_directories(dir / "sfx");
    fs::copy_file(GORV_FIXTURES "/audio-tones/blip.ogg", dir / "sfx/talk.ogg", fs::copy_options::overwrite_existing);
    writeFile(dir / "sfx/sfxfiles.ddf", "talk\r\nselect\r\n");
    e().meta.SFXLOC = dir / "sfx/";
    e().meta.TOTALSFXS = 2;
    e().tables.SFXDATA.create(e(), 2);
    e().audio.SFXVOL = 1;
    LOADSOUNDEFFECTS(e());
    fs::remove(logPath());
  }
  // The rendered output once the platform has finished its file.
  std::vector<double> output() {
    engine.reset();
    platform.reset();
    return wavLeft(wav);
  }
  // The runs of sound: [start, end) seconds of the stretches louder than a whisper, in 5 ms
  // blocks.
  static std::vector<std::pair<double, double>> runs(const std::vector<double>& s) {
    const size_t block = headless::AUDIO_RATE / 200;
    std::vector<std::pair<double, double>> out;
    bool in = false;
    for (size_t b = 0; b * block < s.size(); ++b) {
      double peak = 0;
      for (size_t i = b * block; i < std::min(s.size(), (b + 1) * block); ++i) peak = std::max(peak, std::fabs(s[i]));
      const double t = double(b) / 200;
      if (peak > 500 && !in) out.push_back({t, t});
      if (peak > 500) out.back().second = t + 0.005;
      in = peak > 500;
    }
    return out;
  }
  // The stronger of two frequencies in [from, to).
  static double stronger(const std::vector<double>& s, double a, double b, double from, double to) {
    const double la = level(s, a, from, to), lb = level(s, b, from, to);
    EXPECT_GT(std::max(la, lb), 5 * std::min(la, lb)) << a << " Hz: " << la << ", " << b << " Hz: " << lb;
    return la > lb ? a : b;
  }

  std::string wav;
};

TEST_F(TalkTest, TonesAlternateTheSpeakersNotesAndBlanksAreSilentButCounted) {
  struct Case {
    const char* name;
    float mode;
    std::string kind, select;
    double note1, note2;  // 0: silence
  };
  const Case cases[] = {
      {"main player, all sound on", 2, "OBJ", "", 500, 1000},
      {"narrator, effects only", 4, "", "", 500, 1000},
      {"the later Mira", 2, "NPC", "Mira", 600, 1500},
      {"all off", 1, "OBJ", "", 0, 0},
      {"music only", 3, "OBJ", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    talkGame(c.mode, 1);
    say("ab cd", c.kind, c.select);
    const std::vector<double> s = output();
    const auto r = runs(s);
    if (c.note1 == 0) {
      EXPECT_TRUE(r.empty());
      continue;
    }
    // "a" and "b" sound back to back (each tone one clock tick, queued after the one before),
    // the blank leaves a gap, then "c" and "d" follow: note 1, 2 | 2, 1.
    ASSERT_EQ(r.size(), 2u);
    for (const auto& [from, to] : r) EXPECT_NEAR(to - from, 2 / 18.2, 0.012);
    const double tick = 1 / 18.2;
    EXPECT_EQ(stronger(s, c.note1, c.note2, r[0].first + 0.005, r[0].first + tick - 0.005), c.note1);
    EXPECT_EQ(stronger(s, c.note1, c.note2, r[0].first + tick + 0.005, r[0].second - 0.005), c.note2);
    EXPECT_EQ(stronger(s, c.note1, c.note2, r[1].first + 0.005, r[1].first + tick - 0.005), c.note2);
    EXPECT_EQ(stronger(s, c.note1, c.note2, r[1].first + tick + 0.005, r[1].second - 0.005), c.note1);
  }
}

TEST_F(TalkTest, TalkEffectPlaysOncePerBannerInMode2) {
  talkGame(2, 2, "3 key space\n6 key space\n");
  say("Two pages would not change it.", "OBJ");
  say("Nor a second banner's first.", "OBJ");
  EXPECT_EQ(countLog(ev("SOUND EFFECT PLAYING:", "talk")), 2u);
  const std::vector<double> s = output();
  const auto r = runs(s);
  ASSERT_EQ(r.size(), 2u);  // one blip per banner, no tones
  for (const auto& [from, to] : r) {
    EXPECT_GT(level(s, 1000, from, to), 1000);
    EXPECT_LT(level(s, 500, from, to), 200);
  }
}

// TEXTBANNERSOUND 1: the effect "select" when the banner closes, after the last space.
TEST_F(TalkTest, SelectSoundsWhenTheBannerClosesWithTheBannerSoundOn) {
  for (float on : {1.0f, 0.0f}) {
    SCOPED_TRACE(on);
    talkGame(2, 0);
    e().meta.TEXTBANNERSOUND = on;
    say("Done.", "OBJ");
    const std::vector<std::string> b = events();
    const auto select = std::find(b.begin(), b.end(), ev("SOUND EFFECT PLAYING:", "select"));
    EXPECT_EQ(select != b.end(), on == 1);
    if (select != b.end()) {
      const auto undim = std::find(b.begin(), b.end(), ev("DISPLAY EFFECT:", "undim screen"));
      EXPECT_LT(select, undim);
    }
  }
}

// A speaking character's banner as the player sees it: the demo's banner and name tag images,
// its default font and speech colours, and a drawn portrait. Set GORV_WRITE_REFERENCE to write
// the reference anew after an intended change.
TEST_F(BannerTest, SpeakingCharacterMatchesTheReferenceScreenshot) {
  const std::string reference = GORV_FIXTURES "/banner/speaking-character.png";
  game("7.5 shot banner.png\n8 key space\n");
  Metadata& m = e().meta;
  m.LETSPEECHCOLOURR = 240, m.LETSPEECHCOLOURG = 240, m.LETSPEECHCOLOURB = 224, m.LETSPEECHCOLOURA = 255;
  DisplayState& d = e().display;
  d.TEXTBANNER = float(e().p.images.load(GORV_SOURCE_DIR "/demo/ui/textbanner.png"));
  d.TEXTBANNERNAME = float(e().p.images.load(GORV_SOURCE_DIR "/demo/ui/nametag.png"));
  const int font = e().p.text.loadFont(GORV_SOURCE_DIR "/demo/fonts/DejaVuSansMono.ttf", 8, "");
  ASSERT_GE(font, gfx::FONT_FIRST_LOADED);
  e().p.text.selectFont(font);
  // A portrait: a round face on a dark ground, two eyes, an open mouth (face 1) or a line
  // (face 2, not shown at 7.5 s, an odd second).
  for (int which = 1; which <= 2; ++which) {
    gfx::Image face;
    face.width = face.height = 48;
    face.pixels.assign(48 * 48, gfx::rgba(36, 52, 60, 255));
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        const int dx = 2 * x - 47, dy = 2 * y - 47;
        if (dx * dx + dy * dy <= 44 * 44) face.row(y)[x] = gfx::rgba(226, 182, 140, 255);
        if ((x - 16) * (x - 16) + (y - 18) * (y - 18) <= 9 || (x - 31) * (x - 31) + (y - 18) * (y - 18) <= 9)
          face.row(y)[x] = gfx::rgba(40, 30, 30, 255);
        if (x >= 17 && x <= 30 && y >= 32 && y <= (which == 1 ? 37 : 33)) face.row(y)[x] = gfx::rgba(120, 40, 40, 255);
      }
    (which == 1 ? e().tables.PLAYERFACE1 : e().tables.PLAYERFACE2).set(e(), 2, int16_t(e().p.images.adopt(face)));
  }
  say("The lantern has been dark for nine winters. Bring oil, a wick and the keeper's key.", "NPC", "Mira");

  const std::string taken = dir / "banner.png";
  if (std::getenv("GORV_WRITE_REFERENCE")) {
    fs::create_directories(fs::path(reference).parent_path());
    fs::copy_file(taken, reference, fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "reference written: " << reference;
  }
  gfx::Image want, got = shot("banner.png");
  const std::string bytes = readFile(reference);
  ASSERT_TRUE(gfx::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), want)) << reference;
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  size_t off = 0;
  for (size_t i = 0; i < got.pixels.size(); ++i) {
    const gfx::Pixel a = got.pixels[i], b = want.pixels[i];
    const int diff = std::max({std::abs(red(a) - red(b)), std::abs(green(a) - green(b)), std::abs(blue(a) - blue(b))});
    off += diff > 8;
  }
  EXPECT_LE(off, got.pixels.size() / 500) << "pixels that differ from " << reference;
}

}  // namespace
}  // namespace gorv::test
