// The game's configuration, read once at start-up from the "data" folder: the engine metadata
// "data\engine.ddf" (114 values), the folder list "data\filelocwin.ddf" or
// "data\filelocother.ddf" (14 folders) and the colour table "data\colours.ddf" (64 values).
// Every value keeps the engine's name and type: numbers are 32-bit floats, the rest text.
#pragma once
#include <span>
#include <string>

namespace gorv {

struct Engine;
namespace files {
class Reader;
}

struct Metadata {
  // data\engine.ddf, in file order.
  float DEVMODE = 0;
  float CONSOLELOGGING = 0;
  float DISPLAYCONSOLE = 0;
  std::string TITLE;

  // Capacities of the world tables (see core/tables.h) and of the map and save layouts.
  float TOTALOBJECTS = 0;
  float TOTALPLAYERS = 0;
  float TOTALTRIGGERS = 0;
  float TOTALPOCKETS = 0;
  float TOTALCHECKPOINTS = 0;
  float TOTALFRAMES = 0;
  float TOTALSFXS = 0;
  float TOTALMUSICS = 0;

  // Screen, frame rate, exit save, talk sound and the seven controls.
  float RESX = 0;
  float RESY = 0;
  float HERTZ = 0;
  float EXITSAVE = 0;
  float AUTOTXTSFX = 0;
  float UCONTROL = 0;
  float DCONTROL = 0;
  float LCONTROL = 0;
  float RCONTROL = 0;
  float SCONTROL = 0;
  float PCONTROL = 0;
  float BCONTROL = 0;

  // Random animation phases, fade speed, walking and collision.
  float ENABLEOBJECTOFFSETS = 0;
  float ENABLEPLAYEROFFSETS = 0;
  float ENABLEMAPOFFSETS = 0;
  float FADESPEED = 0;
  float PACE = 0;
  float OBJECTSTEP = 0;
  float COLLISIONSTEP = 0;
  float PLAYERIDLE = 0;
  float FOOTPACE = 0;

  // The three fonts: file in FLOC, pixel size, style words.
  std::string HEADERFONTNAME;
  float HEADERFONTSIZE = 0;
  std::string HEADERFONTSTYLE;
  std::string DEFAULTFONTNAME;
  float DEFAULTFONTSIZE = 0;
  std::string DEFAULTFONTSTYLE;
  std::string SMALLFONTNAME;
  float SMALLFONTSIZE = 0;
  std::string SMALLFONTSTYLE;

  // Walk dividers.
  float PLAYERWALKDIVIDE = 0;
  float SCRIPTWALKDIVIDE = 0;

  // Interface images (bare names: UILOC + name + ".png") and their layout.
  std::string SCRIPTIMAGE;
  float SCRIPTIMAGERESX = 0;
  float SCRIPTIMAGERESY = 0;
  std::string POCKETHUDIMAGE;
  float POCKETHUDRESX = 0;
  float POCKETHUDRESY = 0;
  std::string POCKETARROWRIGHT;
  std::string POCKETARROWLEFT;
  std::string POCKETARROWSELECTRIGHT;
  std::string POCKETARROWSELECTLEFT;
  std::string POCKETARROWUNAVAILABLERIGHT;
  std::string POCKETARROWUNAVAILABLELEFT;
  float POCKETARROWRESX = 0;
  float POCKETARROWRESY = 0;
  float POCKETHUDANISPEED = 0;
  float POCKETARROWRLOCX = 0;
  float POCKETARROWRLOCY = 0;
  float POCKETARROWLLOCX = 0;
  float POCKETARROWLLOCY = 0;
  float POCKETSPRITEX = 0;
  float POCKETSPRITEY = 0;
  float POCKETSPRITERESX = 0;
  float POCKETSPRITERESY = 0;
  std::string POCKETBANNER;
  float POCKETBANNERRESX = 0;
  float POCKETBANNERRESY = 0;
  float TEXTBANNERSOUND = 0;
  std::string TEXTBANNER;
  std::string TEXTBANNERNAME;
  float TEXTBANNERRESX = 0;
  float TEXTBANNERRESY = 0;
  std::string POCKETSELECT;
  float POCKETSELECTX = 0;
  float POCKETSELECTY = 0;
  float POCKETSELECTRESX = 0;
  float POCKETSELECTRESY = 0;

  // Pocket action labels and their x positions.
  std::string LOOKACTION;
  float LOOKX = 0;
  std::string USEACTION;
  std::string GIVEACTION;
  std::string COMBINEACTION;
  float USEX = 0;
  float GIVEX = 0;
  float COMBINEX = 0;

  // Banner face.
  float TEXTBANNERFACEY = 0;
  float TEXTBANNERFACERESX = 0;
  float TEXTBANNERFACERESY = 0;

  // Terminal layout.
  std::string TOS;
  float TDELAY = 0;
  float STPOSX = 0;
  float STPOSY = 0;
  float TANIDELAY = 0;
  float TERMINALCOL1 = 0;
  float TERMINALCOL2 = 0;
  float TERMINALCOL3 = 0;
  float TERMINALROW1 = 0;
  float TERMINALROW2 = 0;
  float TERMINALFACEX = 0;
  float TERMINALFACEY = 0;

  // Currency name (kept, used nowhere), loading images, developer logo, versions, update address.
  std::string CURRENCYNAME;
  std::string LOADICON;
  float LOADICONRESX = 0;
  float LOADICONRESY = 0;
  std::string TORCHEFFECTFILE;
  std::string LOADBAR;
  std::string DEVLOGO;
  float DEVLOGOMODE = 0;
  std::string VERSIONNO;
  std::string ENGINEVERSIONNO;
  std::string UPDATELINK;

  // The folder list, in file order; each path ends with its separator.
  std::string DLOC;
  std::string MLOC;
  std::string PLOC;
  std::string FLOC;
  std::string SLOC;
  std::string OLOC;
  std::string SCRIPTLOC;
  std::string MUSELOC;
  std::string SFXLOC;
  std::string POCKETLOC;
  std::string UILOC;
  std::string TLOC;
  std::string ALOC;
  std::string MENULOC;

  // The colour table: eight pairs, each the text colour (LET) then the background (BG),
  // red, green, blue, alpha, 0 to 255.
  float LETMENUSELECTCOLOURR = 0, LETMENUSELECTCOLOURG = 0,
      LETMENUSELECTCOLOURB = 0, LETMENUSELECTCOLOURA = 0;
  float BGMENUSELECTCOLOURR = 0, BGMENUSELECTCOLOURG = 0,
      BGMENUSELECTCOLOURB = 0, BGMENUSELECTCOLOURA = 0;
  float LETMENUDEFAULTCOLOURR = 0, LETMENUDEFAULTCOLOURG = 0,
      LETMENUDEFAULTCOLOURB = 0, LETMENUDEFAULTCOLOURA = 0;
  float BGMENUDEFAULTCOLOURR = 0, BGMENUDEFAULTCOLOURG = 0,
      BGMENUDEFAULTCOLOURB = 0, BGMENUDEFAULTCOLOURA = 0;
  float LETPROMPTCOLOURR = 0, LETPROMPTCOLOURG = 0, LETPROMPTCOLOURB = 0, LETPROMPTCOLOURA = 0;
  float BGPROMPTCOLOURR = 0, BGPROMPTCOLOURG = 0, BGPROMPTCOLOURB = 0, BGPROMPTCOLOURA = 0;
  float LETPOCKETSELECTCOLOURR = 0, LETPOCKETSELECTCOLOURG = 0,
      LETPOCKETSELECTCOLOURB = 0, LETPOCKETSELECTCOLOURA = 0;
  float BGPOCKETSELECTCOLOURR = 0, BGPOCKETSELECTCOLOURG = 0,
      BGPOCKETSELECTCOLOURB = 0, BGPOCKETSELECTCOLOURA = 0;
  float LETPOCKETDEFAULTCOLOURR = 0, LETPOCKETDEFAULTCOLOURG = 0,
      LETPOCKETDEFAULTCOLOURB = 0, LETPOCKETDEFAULTCOLOURA = 0;
  float BGPOCKETDEFAULTCOLOURR = 0, BGPOCKETDEFAULTCOLOURG = 0,
      BGPOCKETDEFAULTCOLOURB = 0, BGPOCKETDEFAULTCOLOURA = 0;
  float LETCURRENCYCOLOURR = 0, LETCURRENCYCOLOURG = 0,
      LETCURRENCYCOLOURB = 0, LETCURRENCYCOLOURA = 0;
  float BGCURRENCYCOLOURR = 0, BGCURRENCYCOLOURG = 0, BGCURRENCYCOLOURB = 0, BGCURRENCYCOLOURA = 0;
  float LETSPEECHCOLOURR = 0, LETSPEECHCOLOURG = 0, LETSPEECHCOLOURB = 0, LETSPEECHCOLOURA = 0;
  float BGSPEECHCOLOURR = 0, BGSPEECHCOLOURG = 0, BGSPEECHCOLOURB = 0, BGSPEECHCOLOURA = 0;
  float LETTERMINALCOLOURR = 0, LETTERMINALCOLOURG = 0,
      LETTERMINALCOLOURB = 0, LETTERMINALCOLOURA = 0;
  float BGTERMINALCOLOURR = 0, BGTERMINALCOLOURG = 0, BGTERMINALCOLOURB = 0, BGTERMINALCOLOURA = 0;
};

// One value of a metadata file: its name and the variable it lands in (a number or a text).
struct MetaField {
  const char* name;
  float Metadata::*number;
  std::string Metadata::*text;
};

// The items of each file in file order, and the folders in the order CHECKDIRECTORIES tests them
// (which swaps the second and third).
std::span<const MetaField> engineFields();
std::span<const MetaField> folderFields();
std::span<const MetaField> colourFields();
std::span<const MetaField> folderTestOrder();

// Reads the given items in order as one read request: the first item that fails (past the end
// of the file) stops it; that item is left 0 or empty and the later ones keep their values.
// Returns false when the request stopped early.
bool readMetadataItems(files::Reader& reader, Metadata& meta, std::span<const MetaField> fields);

// Reads the three files into e.meta; a missing file raises error 420 and ends the reading.
void LOADMETADATA(Engine& e);

// Tests the 14 folders, logging each one found; raises error 421 at the first one missing.
void CHECKDIRECTORIES(Engine& e);

}  // namespace gorv
