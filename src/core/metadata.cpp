// Reading the engine metadata, the folder list and the colour table, and the folder check.
//
// Locations (see core/locations.h): LOADMETADATA's steps 1 to 3 are the three files in turn
// (201 engine.ddf, 202 the folder list, 203 the colour table). CHECKDIRECTORIES reports the
// folder's place in its test order as the step, so 303 is the third folder tested (MLOC).
#include "core/metadata.h"

#include <iterator>

#include "core/engine.h"
#include "core/errors.h"
#include "core/locations.h"
#include "core/log.h"
#include "platform/files/paths.h"
#include "platform/files/textfile.h"

namespace gorv {

namespace {

#define NUM(x) MetaField{#x, &Metadata::x, nullptr}
#define TXT(x) MetaField{#x, nullptr, &Metadata::x}

constexpr MetaField kEngine[] = {
    NUM(DEVMODE), NUM(CONSOLELOGGING), NUM(DISPLAYCONSOLE), TXT(TITLE), NUM(TOTALOBJECTS),
    NUM(TOTALPLAYERS), NUM(TOTALTRIGGERS), NUM(TOTALPOCKETS), NUM(TOTALCHECKPOINTS),
    NUM(TOTALFRAMES), NUM(TOTALSFXS), NUM(TOTALMUSICS), NUM(RESX), NUM(RESY), NUM(HERTZ),
    NUM(EXITSAVE), NUM(AUTOTXTSFX), NUM(UCONTROL), NUM(DCONTROL), NUM(LCONTROL), NUM(RCONTROL),
    NUM(SCONTROL), NUM(PCONTROL), NUM(BCONTROL), NUM(ENABLEOBJECTOFFSETS),
    NUM(ENABLEPLAYEROFFSETS), NUM(ENABLEMAPOFFSETS), NUM(FADESPEED), NUM(PACE), NUM(OBJECTSTEP),
    NUM(COLLISIONSTEP), NUM(PLAYERIDLE), NUM(FOOTPACE), TXT(HEADERFONTNAME), NUM(HEADERFONTSIZE),
    TXT(HEADERFONTSTYLE), TXT(DEFAULTFONTNAME), NUM(DEFAULTFONTSIZE), TXT(DEFAULTFONTSTYLE),
    TXT(SMALLFONTNAME), NUM(SMALLFONTSIZE), TXT(SMALLFONTSTYLE), NUM(PLAYERWALKDIVIDE),
    NUM(SCRIPTWALKDIVIDE), TXT(SCRIPTIMAGE), NUM(SCRIPTIMAGERESX), NUM(SCRIPTIMAGERESY),
    TXT(POCKETHUDIMAGE), NUM(POCKETHUDRESX), NUM(POCKETHUDRESY), TXT(POCKETARROWRIGHT),
    TXT(POCKETARROWLEFT), TXT(POCKETARROWSELECTRIGHT), TXT(POCKETARROWSELECTLEFT),
    TXT(POCKETARROWUNAVAILABLERIGHT), TXT(POCKETARROWUNAVAILABLELEFT), NUM(POCKETARROWRESX),
    NUM(POCKETARROWRESY), NUM(POCKETHUDANISPEED), NUM(POCKETARROWRLOCX), NUM(POCKETARROWRLOCY),
    NUM(POCKETARROWLLOCX), NUM(POCKETARROWLLOCY), NUM(POCKETSPRITEX), NUM(POCKETSPRITEY),
    NUM(POCKETSPRITERESX), NUM(POCKETSPRITERESY), TXT(POCKETBANNER), NUM(POCKETBANNERRESX),
    NUM(POCKETBANNERRESY), NUM(TEXTBANNERSOUND), TXT(TEXTBANNER), TXT(TEXTBANNERNAME),
    NUM(TEXTBANNERRESX), NUM(TEXTBANNERRESY), TXT(POCKETSELECT), NUM(POCKETSELECTX),
    NUM(POCKETSELECTY), NUM(POCKETSELECTRESX), NUM(POCKETSELECTRESY), TXT(LOOKACTION), NUM(LOOKX),
    TXT(USEACTION), TXT(GIVEACTION), TXT(COMBINEACTION), NUM(USEX), NUM(GIVEX), NUM(COMBINEX),
    NUM(TEXTBANNERFACEY), NUM(TEXTBANNERFACERESX), NUM(TEXTBANNERFACERESY), TXT(TOS), NUM(TDELAY),
    NUM(STPOSX), NUM(STPOSY), NUM(TANIDELAY), NUM(TERMINALCOL1), NUM(TERMINALCOL2),
    NUM(TERMINALCOL3), NUM(TERMINALROW1), NUM(TERMINALROW2), NUM(TERMINALFACEX),
    NUM(TERMINALFACEY), TXT(CURRENCYNAME), TXT(LOADICON), NUM(LOADICONRESX), NUM(LOADICONRESY),
    TXT(TORCHEFFECTFILE), TXT(LOADBAR), TXT(DEVLOGO), NUM(DEVLOGOMODE), TXT(VERSIONNO),
    TXT(ENGINEVERSIONNO), TXT(UPDATELINK),
};
constexpr MetaField kFolders[] = {
    TXT(DLOC), TXT(MLOC), TXT(PLOC), TXT(FLOC), TXT(SLOC), TXT(OLOC), TXT(SCRIPTLOC),
    TXT(MUSELOC), TXT(SFXLOC), TXT(POCKETLOC), TXT(UILOC), TXT(TLOC), TXT(ALOC), TXT(MENULOC),
};
constexpr MetaField kColours[] = {
    NUM(LETMENUSELECTCOLOURR), NUM(LETMENUSELECTCOLOURG), NUM(LETMENUSELECTCOLOURB),
    NUM(LETMENUSELECTCOLOURA), NUM(BGMENUSELECTCOLOURR), NUM(BGMENUSELECTCOLOURG),
    NUM(BGMENUSELECTCOLOURB), NUM(BGMENUSELECTCOLOURA), NUM(LETMENUDEFAULTCOLOURR),
    NUM(LETMENUDEFAULTCOLOURG), NUM(LETMENUDEFAULTCOLOURB), NUM(LETMENUDEFAULTCOLOURA),
    NUM(BGMENUDEFAULTCOLOURR), NUM(BGMENUDEFAULTCOLOURG), NUM(BGMENUDEFAULTCOLOURB),
    NUM(BGMENUDEFAULTCOLOURA), NUM(LETPROMPTCOLOURR), NUM(LETPROMPTCOLOURG),
    NUM(LETPROMPTCOLOURB), NUM(LETPROMPTCOLOURA), NUM(BGPROMPTCOLOURR), NUM(BGPROMPTCOLOURG),
    NUM(BGPROMPTCOLOURB), NUM(BGPROMPTCOLOURA), NUM(LETPOCKETSELECTCOLOURR),
    NUM(LETPOCKETSELECTCOLOURG), NUM(LETPOCKETSELECTCOLOURB), NUM(LETPOCKETSELECTCOLOURA),
    NUM(BGPOCKETSELECTCOLOURR), NUM(BGPOCKETSELECTCOLOURG), NUM(BGPOCKETSELECTCOLOURB),
    NUM(BGPOCKETSELECTCOLOURA), NUM(LETPOCKETDEFAULTCOLOURR), NUM(LETPOCKETDEFAULTCOLOURG),
    NUM(LETPOCKETDEFAULTCOLOURB), NUM(LETPOCKETDEFAULTCOLOURA), NUM(BGPOCKETDEFAULTCOLOURR),
    NUM(BGPOCKETDEFAULTCOLOURG), NUM(BGPOCKETDEFAULTCOLOURB), NUM(BGPOCKETDEFAULTCOLOURA),
    NUM(LETCURRENCYCOLOURR), NUM(LETCURRENCYCOLOURG), NUM(LETCURRENCYCOLOURB),
    NUM(LETCURRENCYCOLOURA), NUM(BGCURRENCYCOLOURR), NUM(BGCURRENCYCOLOURG),
    NUM(BGCURRENCYCOLOURB), NUM(BGCURRENCYCOLOURA), NUM(LETSPEECHCOLOURR), NUM(LETSPEECHCOLOURG),
    NUM(LETSPEECHCOLOURB), NUM(LETSPEECHCOLOURA), NUM(BGSPEECHCOLOURR), NUM(BGSPEECHCOLOURG),
    NUM(BGSPEECHCOLOURB), NUM(BGSPEECHCOLOURA), NUM(LETTERMINALCOLOURR), NUM(LETTERMINALCOLOURG),
    NUM(LETTERMINALCOLOURB), NUM(LETTERMINALCOLOURA), NUM(BGTERMINALCOLOURR),
    NUM(BGTERMINALCOLOURG), NUM(BGTERMINALCOLOURB), NUM(BGTERMINALCOLOURA),
};
constexpr MetaField kFolderTestOrder[] = {
    TXT(DLOC), TXT(PLOC), TXT(MLOC), TXT(FLOC), TXT(SLOC), TXT(OLOC), TXT(SCRIPTLOC),
    TXT(MUSELOC), TXT(SFXLOC), TXT(POCKETLOC), TXT(UILOC), TXT(TLOC), TXT(ALOC), TXT(MENULOC),
};

#undef NUM
#undef TXT

static_assert(std::size(kEngine) == 114);
static_assert(std::size(kFolders) == 14);
static_assert(std::size(kColours) == 64);
static_assert(std::size(kFolderTestOrder) == 14);

// One file of LOADMETADATA: missing is error 420 (and the reading ends there), otherwise its
// items are read in one request. Returns false when the file was missing. Anything but a
// regular file there (a FIFO, a link to a device) is missing as well.
bool readFile(Engine& e, int step, const char* path, std::span<const MetaField> fields) {
  at(e, loc::step(loc::LOADMETADATA, step));
  if (std::string why; !files::fileToRead(path, &why)) {
    RAISE(e, error::MissingEngineMetadata, path, why);
    return false;
  }
  files::Reader reader(e.p.fail);
  if (reader.open(path)) readMetadataItems(reader, e.meta, fields);
  reader.close();
  return true;
}

}  // namespace

std::span<const MetaField> engineFields() { return kEngine; }
std::span<const MetaField> folderFields() { return kFolders; }
std::span<const MetaField> colourFields() { return kColours; }
std::span<const MetaField> folderTestOrder() { return kFolderTestOrder; }

bool readMetadataItems(files::Reader& reader, Metadata& meta, std::span<const MetaField> fields) {
  for (const MetaField& f : fields) {
    const bool ok = f.number ? reader.read(meta.*f.number) : reader.read(meta.*f.text);
    if (!ok) return false;
  }
  return true;
}

void LOADMETADATA(Engine& e) {
  KeepLocation keep(e);
  if (!readFile(e, 1, "data\\engine.ddf", kEngine)) return;
  const char* folders = e.boot.ROS == "win" ? "data\\filelocwin.ddf" : "data\\filelocother.ddf";
  if (!readFile(e, 2, folders, kFolders)) return;
  if (!readFile(e, 3, "data\\colours.ddf", kColours)) return;
  // Text is printed with its cells filled in the background colour from here on; the
  // platform's text service always prints that way, so nothing needs switching.
}

void CHECKDIRECTORIES(Engine& e) {
  KeepLocation keep(e);
  for (int n = 1; n <= 14; ++n) {
    at(e, loc::step(loc::CHECKDIRECTORIES, n));
    e.boot.folderCheckIndex = float(n);
    e.boot.folderCheckPath = e.meta.*kFolderTestOrder[n - 1].text;
    // An empty path (a folder list that stopped short) names no folder.
    if (files::folderExists(e.boot.folderCheckPath)) {
      logEvent(e, "DIRECTORY ACTIVE:", e.boot.folderCheckPath, 0);
    } else {
      RAISE(e, error::MissingMetadataFolder, e.boot.folderCheckPath);
      return;
    }
  }
}

}  // namespace gorv
