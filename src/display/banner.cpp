// The text banner. It draws over whatever the caller left on the screen and presents nothing
// itself: it runs after a dim, or over the menu or the pocket screen, which all leave the
// screen presenting automatically.
//
// The text goes through a queue file in the data folder, one line per character between
// double quotes, and is read back item by item: that keeps blanks and commas as characters,
// and a double quote of the text (written as three) comes back as an empty character, typed
// as a gap.
#include "display/banner.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/sfx.h"
#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "display/display.h"
#include "display/fades.h"
#include "display/speedrun.h"
#include "game/loop.h"
#include "platform/files/clearing.h"
#include "platform/files/paths.h"
#include "platform/files/textfile.h"
#include "platform/gfx/image.h"
#include "platform/strings/strings.h"

namespace gorv {

namespace {

using loc::step;

constexpr const char* kQueueName = "banner.tmp";
constexpr float kRow1 = 120, kRow2 = 130;  // fixed screen heights, whatever the screen's size
constexpr float kRowStart = 5;
constexpr double kTalkTone = 1 / 18.2;     // one tick of the platform clock
constexpr double kTypingPause = 0.05;

void speechColours(Engine& e) {
  const Metadata& m = e.meta;
  e.p.text.setColours(dataColour(m.LETSPEECHCOLOURR, m.LETSPEECHCOLOURG, m.LETSPEECHCOLOURB, m.LETSPEECHCOLOURA),
                      dataColour(m.BGSPEECHCOLOURR, m.BGSPEECHCOLOURG, m.BGSPEECHCOLOURB, m.BGSPEECHCOLOURA));
}

void clearColours(Engine& e) { e.p.text.setColours(0, 0); }

// The world is dimmed under the banner unless the menu or the pocket screen is up; a script
// always dims it.
bool dimsWorld(const Engine& e) {
  const DisplayState& d = e.display;
  return (d.POCKETON == 0 && d.MAINMENU == 0) || e.script.SCRIPTRUN == 1;
}

// The name tag and the face are left out over the menu and the pocket screen.
bool showsSpeaker(const Engine& e) { return e.display.MAINMENU == 0 && e.display.POCKETON != 1; }

// The last character slot to look at for the speaker: the slot that reaches MAPPLAYERNO or
// TOTALPLAYERS, slot 1 always, and never more than one past the table's last entry (that one
// access is the table's error 9).
int lastSpeakerSlot(const Engine& e) {
  double last = double(e.tables.PLAYERNAME.last()) + 1;
  for (double count : {double(e.world.MAPPLAYERNO), double(e.meta.TOTALPLAYERS)}) {
    const double reaches = std::ceil(count);
    if (reaches < last) last = reaches;  // a NaN count stops nothing
  }
  return last < 1 ? 1 : int(last);
}

// The face image of the speaker: 1 or 2 of the main player for "OBJ", of the speaking
// character for "NPC"; none for narration, and none for a character that is not on the map.
bool faceOf(Engine& e, int which, int& handle) {
  const std::string& kind = e.script.OBJECTTYPE;
  const BannerState& b = e.display.banner;
  if (kind == "OBJ") {
    handle = platformInt(which == 1 ? e.world.MPFACE1 : e.world.MPFACE2);
    return true;
  }
  if (kind == "NPC" && b.speakerSlot > 0) {
    handle = (which == 1 ? e.tables.PLAYERFACE1 : e.tables.PLAYERFACE2).get(e, b.speakerSlot);
    return true;
  }
  return false;
}

void drawFace(Engine& e, int handle, double left) {
  const Metadata& m = e.meta;
  e.p.images.drawScaled(e.p.screen(), handle, platformInt(left), platformInt(m.TEXTBANNERFACEY),
                        platformInt(left + m.TEXTBANNERFACERESX - 1),
                        platformInt(m.TEXTBANNERFACEY + m.TEXTBANNERFACERESY - 1));
}

double faceRestingLeft(const Engine& e) { return double(e.meta.RESX) - e.meta.TEXTBANNERFACERESX; }

// The banner image with its top edge at `top`.
void drawBanner(Engine& e, double top) {
  const Metadata& m = e.meta;
  e.p.images.drawScaled(e.p.screen(), platformInt(e.display.TEXTBANNER), 0, platformInt(top),
                        platformInt(m.TEXTBANNERRESX - 1), platformInt(top + m.TEXTBANNERRESY - 1));
}

void drawBannerAtRest(Engine& e) { drawBanner(e, double(e.meta.RESY) - e.meta.TEXTBANNERRESY); }

// Moves a slide one pixel on; true once it has reached `rest`, or when a step no longer moves
// it (a position beyond a double's whole numbers), so no setting can hold it forever.
bool slideOn(double& slide, double rest) {
  const double next = slide - 1;
  const bool stuck = next == slide;
  slide = next;
  return !(next > rest) || stuck;
}

void deleteQueue(const std::string& path) { files::clearName(files::fixPath(path)); }

// Waits for the space key at a page end and at the text's end. The clock ticks every frame
// and the face talks: face 1 in odd seconds of the clock, face 2 in even ones.
void waitForSpace(Engine& e) {
  for (;;) {
    e.p.limit(e.meta.HERTZ);
    ENGINETICK(e);
    int face = 0;
    const bool odd = std::fmod(std::floor(double(e.clock.CTIME)), 2.0) != 0;
    if (showsSpeaker(e) && faceOf(e, odd ? 1 : 2, face)) drawFace(e, face, faceRestingLeft(e));
    if (e.sw.SPEEDRUN > 0) SHOWSPEEDRUNTIMER(e);
    if (e.p.inkey() == " ") return;
  }
}

void PLAYTALKSOUND(Engine& e) {
  KeepLocation keep(e);
  BannerState& b = e.display.banner;

  at(e, step(loc::PLAYTALKSOUND, 1));
  const float mode = e.settings.SOUNDMODE;
  if (mode == 1 || mode == 3) return;

  if (e.meta.AUTOTXTSFX == 1) {
    at(e, step(loc::PLAYTALKSOUND, 21));
    if (b.note == 0) b.note = 1;
    const bool silent = b.TEXTLINE == " " || b.TEXTLINE.empty();
    const std::string& kind = e.script.OBJECTTYPE;
    if (kind == "OBJ" || kind.empty()) {
      at(e, step(loc::PLAYTALKSOUND, 22));
      if (!silent) {
        b.playingNote = b.note == 1 ? e.world.MPNOTE1 : e.world.MPNOTE2;
        e.p.sound.tone(b.playingNote, kTalkTone);
      }
    }
    if (kind == "NPC") {
      at(e, step(loc::PLAYTALKSOUND, 23));
      if (!silent) {
        b.playingNote = (b.note == 1 ? e.tables.PLAYERNOTE1 : e.tables.PLAYERNOTE2).get(e, b.speakerSlot);
        e.p.sound.tone(b.playingNote, kTalkTone);
      }
    }
    at(e, step(loc::PLAYTALKSOUND, 24));
    if (b.note == 1) b.note = 2;
    else if (b.note == 2) b.note = 1;
  }

  at(e, step(loc::PLAYTALKSOUND, 3));
  if (e.meta.AUTOTXTSFX == 2 && !b.talkPlayed) {
    playEffect(e, "talk");
    b.talkPlayed = true;
  }
}

void TYPEBANNERTEXT(Engine& e) {
  KeepLocation keep(e);
  const Metadata& m = e.meta;
  DisplayState& d = e.display;
  BannerState& b = d.banner;
  const std::string queue = m.DLOC + kQueueName;

  at(e, step(loc::TYPEBANNERTEXT, 1));
  speechColours(e);

  // Whatever stands at the queue's name goes, a link included (never what it points to): the
  // queue is then made anew, never through a link that a game could ship there.
  at(e, step(loc::TYPEBANNERTEXT, 2));
  deleteQueue(queue);

  // One line per character, all through one open file: an open per character made a long
  // text take seconds. An empty text still writes one (empty) character. A queue that cannot
  // be opened is reported once and nothing is written.
  at(e, step(loc::TYPEBANNERTEXT, 3));
  const std::string& text = b.TEXTSPEECH;
  const size_t count = std::max<size_t>(text.size(), 1);
  {
    files::Writer out(e.p.fail);
    if (out.createNew(queue)) {
      for (size_t k = 0; k < count; ++k) {
        const std::string character = k < text.size() ? std::string(1, text[k]) : std::string();
        out.write(files::Line().text("\"" + character + "\""));
      }
      out.close();  // before the queue is read back
    }
  }

  at(e, step(loc::TYPEBANNERTEXT, 4));
  logEvent(e, "TEXT BANNER:", text, double(count));

  at(e, step(loc::TYPEBANNERTEXT, 5));
  b.typingX = kRowStart;
  b.row = 1;
  b.typingPause = TypingPause::EachCharacter;
  files::Reader q(e.p.fail);
  q.open(queue);

  const float advance = m.DEFAULTFONTSIZE / 2 + 1;
  const float lineEnd = m.RESX - 5;
  b.wrapLimit = lineEnd - lineEnd / 4;
  while (!q.eof()) {
    at(e, step(loc::TYPEBANNERTEXT, 61));
    e.p.limit(m.HERTZ);
    at(e, step(loc::TYPEBANNERTEXT, 62));
    if (e.sw.SPEEDRUN > 0) {
      ENGINETICK(e);
      SHOWSPEEDRUNTIMER(e);
      speechColours(e);
    }
    at(e, step(loc::TYPEBANNERTEXT, 63));
    d.lastKey = strings::upper(e.p.inkey());
    at(e, step(loc::TYPEBANNERTEXT, 64));
    q.read(b.TEXTLINE);
    at(e, step(loc::TYPEBANNERTEXT, 65));
    e.p.text.drawAt(platformInt(b.typingX), platformInt(b.row == 1 ? kRow1 : kRow2), b.TEXTLINE);
    at(e, step(loc::TYPEBANNERTEXT, 66));
    PLAYTALKSOUND(e);
    at(e, step(loc::TYPEBANNERTEXT, 67));
    b.typingX += advance;
    at(e, step(loc::TYPEBANNERTEXT, 68));
    if (b.typingPause == TypingPause::EachCharacter) e.p.wait(kTypingPause);
    // Space types the rest of this page without the pause.
    at(e, step(loc::TYPEBANNERTEXT, 69));
    if (d.lastKey == " ") b.typingPause = TypingPause::Skipped;
    // A blank in the last quarter of the row ends the row (word wrap); so does the row's end.
    // These two share the loop's own location.
    at(e, step(loc::TYPEBANNERTEXT, 6));
    if (b.TEXTLINE == " " && b.typingX >= b.wrapLimit) b.typingX = m.RESX;
    if (b.typingX >= lineEnd) {
      b.typingX = kRowStart;
      if (b.row == 1) {
        b.row = 2;
      } else {
        waitForSpace(e);
        drawBannerAtRest(e);  // wipes the page
        b.row = 1;
        b.typingPause = TypingPause::EachCharacter;
      }
    }
  }

  at(e, step(loc::TYPEBANNERTEXT, 7));
  q.close();

  at(e, step(loc::TYPEBANNERTEXT, 8));
  waitForSpace(e);

  at(e, step(loc::TYPEBANNERTEXT, 9));
  if (m.TEXTBANNERSOUND == 1) {
    playEffect(e, "select");
  }

  at(e, step(loc::TYPEBANNERTEXT, 10));
  e.p.clearKeys();
  clearColours(e);
  deleteQueue(queue);

  at(e, step(loc::TYPEBANNERTEXT, 11));
  b.typingX = 0;
  b.row = 0;
  b.typingPause = TypingPause::None;
  b.playingNote = 0;
  b.note = 0;
  b.wrapLimit = 0;
  d.lastKey.clear();
  b.TEXTLINE.clear();
}

}  // namespace

void SHOWTEXTBANNER(Engine& e) {
  KeepLocation keep(e);
  const Metadata& m = e.meta;
  BannerState& b = e.display.banner;

  at(e, step(loc::SHOWTEXTBANNER, 1));
  speechColours(e);

  at(e, step(loc::SHOWTEXTBANNER, 2));
  if (dimsWorld(e)) DIMSCREEN(e);

  // The last character of the map with the name wins.
  at(e, step(loc::SHOWTEXTBANNER, 3));
  b.speakerSlot = 0;
  for (int k = 1, last = lastSpeakerSlot(e); k <= last; ++k)
    if (e.tables.PLAYERNAME.get(e, k) == e.script.SELECTOBJECT) b.speakerSlot = float(k);

  at(e, step(loc::SHOWTEXTBANNER, 4));
  b.SPEAKERNAME = e.script.OBJECTTYPE == "NPC" ? e.script.SELECTOBJECT : e.world.MPLAYERMODEL;

  // The banner slides up from below the screen, one pixel a frame, with the name tag on top of
  // it, until it rests on the bottom edge. Nothing is redrawn between frames: each frame covers
  // the last.
  const int screen = e.p.screen();
  const double bannerRest = double(m.RESY) - m.TEXTBANNERRESY - 1;
  b.slide = double(m.RESY) + 1;
  for (;;) {
    at(e, step(loc::SHOWTEXTBANNER, 5));
    e.p.limit(m.POCKETHUDANISPEED);
    at(e, step(loc::SHOWTEXTBANNER, 51));
    drawBanner(e, b.slide);
    if (showsSpeaker(e)) {
      at(e, step(loc::SHOWTEXTBANNER, 52));
      const double size = m.DEFAULTFONTSIZE;
      e.p.images.drawScaled(screen, platformInt(e.display.TEXTBANNERNAME), 0, platformInt(b.slide - size),
                            platformInt(size * double(b.SPEAKERNAME.size())), platformInt(b.slide));
      speechColours(e);
      e.p.text.drawAt(platformInt(size), platformInt(b.slide - size), b.SPEAKERNAME);
    }
    at(e, step(loc::SHOWTEXTBANNER, 53));
    if (slideOn(b.slide, bannerRest)) break;
  }

  // The face slides in from the right until it rests against the right edge.
  const double faceRest = faceRestingLeft(e);
  b.slide = double(m.RESX) + 1;
  for (;;) {
    at(e, step(loc::SHOWTEXTBANNER, 6));
    e.p.limit(m.POCKETHUDANISPEED);
    at(e, step(loc::SHOWTEXTBANNER, 61));
    int face = 0;
    if (showsSpeaker(e) && faceOf(e, 1, face)) drawFace(e, face, b.slide);
    at(e, step(loc::SHOWTEXTBANNER, 62));
    if (slideOn(b.slide, faceRest)) break;
  }
  b.slide = faceRest;

  // At rest: the banner again, and the face that shows while the text is typed (the main
  // player's first, a character's second).
  at(e, step(loc::SHOWTEXTBANNER, 7));
  drawBannerAtRest(e);
  int face = 0;
  if (showsSpeaker(e) && faceOf(e, e.script.OBJECTTYPE == "NPC" ? 2 : 1, face)) drawFace(e, face, faceRest);

  at(e, step(loc::SHOWTEXTBANNER, 8));
  TYPEBANNERTEXT(e);

  at(e, step(loc::SHOWTEXTBANNER, 9));
  clearColours(e);

  // The undim redraws the world over the banner.
  at(e, step(loc::SHOWTEXTBANNER, 10));
  if (dimsWorld(e)) UNDIMSCREEN(e);

  at(e, step(loc::SHOWTEXTBANNER, 11));
  b.slide = 0;
  b.speakerSlot = 0;
  b.talkPlayed = false;
  b.SPEAKERNAME.clear();
  b.TEXTSPEECH.clear();
  e.p.clearKeys();
}

}  // namespace gorv
