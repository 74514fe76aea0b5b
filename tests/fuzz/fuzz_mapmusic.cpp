// Fuzzes the map file as the in-game menu key ("Q") reads it: after the menu, the map's own
// track is read again from the file the map loader read, and started.
//
// Input layout: byte 0 chooses the run (bits 0-1 the map number: 1, 2, 1.5 or -3, bit 2 the
// music off, bit 3 a track already current before the map loads, bits 4-5 the characters'
// capacity 0 to 2); then parts split at 0x1E: the map file of that number and the music list
// (a missing part is a missing file). The map loads, the menu's track takes over, and the
// menu key's reading of the file must give back the track that the loader read (or leave the
// menu's track when the file has no second item); the track then starts as the loader's own
// would. Every failure must be recoverable, and the unloads free every image and sound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "audio/music.h"
#include "core/engine.h"
#include "core/tables.h"
#include "fuzz_support.h"
#include "game/keys.h"
#include "platform/files/numtext.h"
#include "platform/files/textfile.h"
#include "world/map.h"
#include "world/players.h"

namespace {

using namespace gorv;
using fuzz::check;

constexpr gfx::Pixel kPicture = gfx::rgba(40, 80, 120, 255);
constexpr const char* kMenuTrack = "menutrack";

struct Harness : fuzz::Harness {
  Harness() : fuzz::Harness("mapmusic", {"maps", "music"}) {
    fuzz::png("maps/m1/map1a.png", kPicture);
    for (const char* f : {"music/marsh.ogg", "music/menutrack.ogg"}) fuzz::ogg(dir / f);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  if (size == 0) return 0;
  const fuzz::SwitchedParts<2> input(data, size);
  const unsigned choice = input.choice;
  static const float kMapNumbers[] = {1, 2, 1.5f, -3};
  const float mapNo = kMapNumbers[choice & 3];
  const std::string number = files::ltrim(files::numberText(mapNo));
  const std::string mapFile = "maps/m" + number + "/map" + number + ".ddf";
  fuzz::put(mapFile, input.part[0], input.count > 0);
  fuzz::put("music/musicfiles.ddf", input.count > 1 ? input.part[1] : std::string_view(), input.count > 1);

  // The track the file's second item gives, read as every text file is read.
  std::string second;
  bool hasSecond = false;
  if (input.count > 0) {
    Failures scratch;
    files::Reader r(scratch);
    r.openBytes(std::string(input.part[0]));
    std::string name;
    r.read(name);
    hasSecond = r.read(second);
  }

  {
    Engine e(h.p);
    fuzz::RecoverableFailures failures(h.p);
    Metadata& m = e.meta;
    m.CONSOLELOGGING = 0;
    m.MLOC = "maps/";
    m.MUSELOC = "music/";
    m.TOTALOBJECTS = 1;
    m.TOTALPLAYERS = float(choice >> 4 & 3);
    m.TOTALTRIGGERS = 1;
    m.TOTALMUSICS = 2;
    m.RESX = 64;
    m.RESY = 36;
    ALLOCATEWORLDARRAYS(e);
    e.settings.SOUNDMODE = (choice & 4) ? 1 : 2;
    e.audio.MUSICVOL = 0.5f;
    e.boot.SETUPBOOT = 1;
    LOADMUSIC(e);
    if (choice & 8) {
      e.audio.PLAYMUSIC = kMenuTrack;
      STARTMUSIC(e);
    }

    e.world.MAPNO = mapNo;
    e.audio.PLAYMUSIC.clear();
    LOADMAP(e);
    e.boot.SETUPBOOT = 0;
    const std::string loaded = e.audio.PLAYMUSIC;
    check(hasSecond ? loaded == second : loaded.empty());

    // The menu plays its own track; the key then gives the map its track back.
    e.audio.PLAYMUSIC = kMenuTrack;
    STARTMUSIC(e);
    READMAPMUSIC(e);
    check(e.audio.PLAYMUSIC == (hasSecond ? second : std::string(kMenuTrack)));
    STARTMUSIC(e);

    // The shutdown's unloads.
    e.quit.USERQUIT = 1;
    STOPMUSIC(e);
    UNLOADMAPPLAYERS(e);
    UNLOADMAPOBJECTS(e);
    UNLOADMAP(e);
    UNLOADMUSIC(e);
    fuzz::checkWorldImagesFreed(h.p, e);
  }
  fuzz::checkSoundsFreed(h.p, "music/marsh.ogg");
  return 0;
}
