// Fuzzes the music and effect lists through the loaders, the players and the unloaders.
//
// Input layout: byte 0 chooses the run (bits 0-1 the sound mode 1 to 4, bits 2-3 TOTALMUSICS
// 0 to 3, bits 4-5 TOTALSFXS 0 to 3, bit 6 "-LITE", bit 7 the start-up with its loading bar);
// then parts split at 0x1E: music/musicfiles.ddf, sfx/sfxfiles.ddf (a missing part is a missing
// list, and each list is cut at 8 KB), and requests, one a line: the first byte picks what is
// done (start, stop or pause the music, its volume, play an effect, the effects' volume), the
// rest of the line is the name or volume (the first 8 lines). "a" and "b" name sound files that
// exist in both folders. Every failure must be recoverable; loaded handles are distinct; a
// listed track that is started becomes the current one and a stop ends it (with the music on);
// after the shutdown's unloads every sound is freed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audio/music.h"
#include "audio/sfx.h"
#include "core/engine.h"
#include "core/tables.h"
#include "fuzz_support.h"
#include "platform/files/textfile.h"
#include "platform/strings/strings.h"

namespace {

using namespace gorv;
using fuzz::check;

constexpr size_t kMaxList = 8192;
constexpr int kMaxRequests = 8;

struct Harness : fuzz::Harness {
  Harness() : fuzz::Harness("lists", {"music", "sfx"}) {
    for (const char* f : {"music/a.ogg", "music/b.ogg", "sfx/a.ogg", "sfx/b.ogg"}) fuzz::ogg(dir / f);
  }
};

// The names a walk over the list meets, read as the walk reads them: the first always.
std::vector<std::string> names(std::string_view list, bool present) {
  Failures fail;
  files::Reader r(fail);
  if (present) r.openBytes(std::string(list));
  std::vector<std::string> out;
  do {
    std::string item;
    r.read(item);
    out.push_back(item);
  } while (!r.eof());
  return out;
}

bool listed(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  if (size == 0) return 0;
  const fuzz::SwitchedParts<3> input(data, size);
  const unsigned choice = input.choice;
  const std::string_view musicPart = input.part[0].substr(0, kMaxList);
  const std::string_view sfxPart = input.count > 1 ? input.part[1].substr(0, kMaxList) : std::string_view();
  fuzz::put("music/musicfiles.ddf", musicPart, input.count > 0);
  fuzz::put("sfx/sfxfiles.ddf", sfxPart, input.count > 1);
  const std::vector<std::string> music = names(musicPart, input.count > 0);

  Engine e(h.p);
  fuzz::RecoverableFailures failures(h.p);
  Metadata& m = e.meta;
  m.CONSOLELOGGING = 0;
  m.MUSELOC = "music/";
  m.SFXLOC = "sfx/";
  m.TOTALMUSICS = float(choice >> 2 & 3);
  m.TOTALSFXS = float(choice >> 4 & 3);
  ALLOCATEWORLDARRAYS(e);
  e.settings.SOUNDMODE = float(1 + (choice & 3));
  e.sw.LITELOAD = choice >> 6 & 1;
  e.boot.SETUPBOOT = choice >> 7;
  e.audio.MUSICVOL = e.audio.SFXVOL = 0.5f;
  const bool musicOn = e.settings.SOUNDMODE == 2 || e.settings.SOUNDMODE == 3;

  LOADMUSIC(e);
  LOADSOUNDEFFECTS(e);
  e.boot.SETUPBOOT = 0;
  std::vector<int> handles{e.audio.MENUMUSIC};
  for (int16_t v : e.tables.MUSICDATA.entries()) handles.push_back(v);
  for (int16_t v : e.tables.SFXDATA.entries()) handles.push_back(v);
  std::set<int> distinct;
  for (int v : handles) {
    check(v >= 0);
    if (e.sw.LITELOAD == 1) check(v == 0);
    if (v > 0) check(distinct.insert(v).second);
  }

  std::string_view requests = input.count > 2 ? input.part[2] : std::string_view();
  for (int k = 0; k < kMaxRequests && !requests.empty(); ++k) {
    const size_t nl = requests.find('\n');
    const std::string_view line = requests.substr(0, nl);
    requests.remove_prefix(nl == std::string_view::npos ? requests.size() : nl + 1);
    const std::string arg(line.empty() ? std::string_view() : line.substr(1));
    const std::string before = e.audio.CURRENTMUSIC;
    switch (line.empty() ? 0 : uint8_t(line[0]) % 6) {
      case 0:
        e.audio.PLAYMUSIC = arg;
        STARTMUSIC(e);
        if (musicOn && listed(music, arg)) check(e.audio.CURRENTMUSIC == arg);
        if (!musicOn) check(e.audio.CURRENTMUSIC == before);
        break;
      case 1:
        STOPMUSIC(e);
        // An empty item after the match matches the emptied name again, and OLDMUSIC with it.
        if (musicOn && listed(music, before))
          check(e.audio.CURRENTMUSIC.empty() && (e.audio.OLDMUSIC == before || e.audio.OLDMUSIC.empty()));
        if (!musicOn) check(e.audio.CURRENTMUSIC == before);
        break;
      case 2:
        PAUSEMUSIC(e);
        check(e.audio.CURRENTMUSIC == before);
        break;
      case 3:
        e.audio.MUSICVOL = float(strings::toNumber(arg));
        SETMUSICVOLUME(e);
        break;
      case 4:
        e.audio.PLAYSFX = arg;
        PLAYSOUNDEFFECT(e);
        break;
      default:
        e.audio.SFXVOL = float(strings::toNumber(arg));
        SETSFXVOLUME(e);
        break;
    }
  }

  // The shutdown's order: the music stops, the effects go, then the music.
  STOPMUSIC(e);
  UNLOADSOUNDEFFECTS(e);
  UNLOADMUSIC(e);
  fuzz::checkSoundsFreed(h.p, "music/a.ogg");
  return 0;
}
