// LOADMETADATA and CHECKDIRECTORIES on small game folders written by the tests, and on the demo
// and the minimal fixture as they are shipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "core/metadata.h"
#include "platform/files/textfile.h"
#include "test_support.h"

namespace gorv {
namespace {

namespace fs = std::filesystem;

struct Failure {
  int code;
  int location;
  bool operator==(const Failure&) const = default;
};

// Runs a test inside its own temporary program folder with a headless platform whose failure
// hook records every code instead of handling it.
class MetadataTest : public ::testing::Test {
 protected:
  MetadataTest() : p_(headlessDevice()), e(p_) {
    // The platform makes the program's folder the working folder; the test's folder wins.
    home_ = fs::current_path();
    fs::current_path(dir_.path());
    p_.fail.hook = [this](int code, int location) { failures.push_back({code, location}); };
    e.boot.CONSOLELOG = "data\\consolelog.txt";
    e.boot.ROS = "lnx";
    fs::create_directory("data");
  }
  ~MetadataTest() override { fs::current_path(home_); }

  static std::unique_ptr<Device> headlessDevice() {
    setenv("GORV_PLATFORM", "headless", 1);
    return nullptr;
  }

  // Every value of the three files set to something no file below holds.
  void presetAll() {
    for (auto fields : {engineFields(), folderFields(), colourFields()})
      for (const MetaField& f : fields) {
        if (f.number) e.meta.*f.number = 999;
        else e.meta.*f.text = "old";
      }
  }

  test::TempDir dir_;
  fs::path home_;
  Platform p_;
  Engine e;
  std::vector<Failure> failures;
};

// Writes one item per line, CR LF.
void writeItems(const std::string& path, const std::vector<std::string>& items) {
  std::string bytes;
  for (const auto& item : items) bytes += item + "\r\n";
  test::writeFile(path, bytes);
}

// Distinct values for every item of a file: numbers k + 0.25 (exact in a float) plus an offset,
// texts quoted with a comma inside so that the quoting rule is exercised too.
std::vector<std::string> itemsFor(std::span<const MetaField> fields, int offset, const char* tag) {
  std::vector<std::string> items;
  int k = 0;
  for (const MetaField& f : fields) {
    ++k;
    if (f.number) items.push_back(std::to_string(offset + k) + ".25");
    else items.push_back("\"" + std::string(tag) + std::to_string(k) + ", x/\"");
  }
  return items;
}

void expectValues(const Metadata& m, std::span<const MetaField> fields, int offset, const char* tag) {
  int k = 0;
  for (const MetaField& f : fields) {
    ++k;
    if (f.number) EXPECT_EQ(m.*f.number, float(offset + k) + 0.25f) << f.name;
    else EXPECT_EQ(m.*f.text, std::string(tag) + std::to_string(k) + ", x/") << f.name;
  }
}

void writeAllThree() {
  writeItems("data/engine.ddf", itemsFor(engineFields(), 0, "e"));
  writeItems("data/filelocother.ddf", itemsFor(folderFields(), 0, "other"));
  writeItems("data/filelocwin.ddf", itemsFor(folderFields(), 0, "win"));
  writeItems("data/colours.ddf", itemsFor(colourFields(), 100, "c"));
}

TEST(MetadataLayout, ItemCountsTypesAndOrder) {
  ASSERT_EQ(engineFields().size(), 114u);
  ASSERT_EQ(folderFields().size(), 14u);
  ASSERT_EQ(colourFields().size(), 64u);

  // A selection of items: place in the file and whether it is text.
  const struct {
    int item;
    const char* name;
    bool text;
  } cases[] = {
      {1, "DEVMODE", false},       {4, "TITLE", true},           {5, "TOTALOBJECTS", false},
      {12, "TOTALMUSICS", false},  {34, "HEADERFONTNAME", true}, {45, "SCRIPTIMAGE", true},
      {59, "POCKETHUDANISPEED", false}, {92, "TOS", true},       {93, "TDELAY", false},
      {104, "CURRENCYNAME", true}, {111, "DEVLOGOMODE", false},  {114, "UPDATELINK", true},
  };
  for (const auto& c : cases) {
    const MetaField& f = engineFields()[size_t(c.item - 1)];
    EXPECT_STREQ(f.name, c.name);
    EXPECT_EQ(f.text != nullptr, c.text) << c.name;
    EXPECT_EQ(f.number != nullptr, !c.text) << c.name;
  }
  EXPECT_STREQ(colourFields()[0].name, "LETMENUSELECTCOLOURR");
  EXPECT_STREQ(colourFields()[4].name, "BGMENUSELECTCOLOURR");
  EXPECT_STREQ(colourFields()[63].name, "BGTERMINALCOLOURA");
  for (const MetaField& f : colourFields()) EXPECT_TRUE(f.number) << f.name;
  for (const MetaField& f : folderFields()) EXPECT_TRUE(f.text) << f.name;

  // The folder check swaps the second and third folders of the file.
  std::vector<std::string> order;
  for (const MetaField& f : folderTestOrder()) order.push_back(f.name);
  EXPECT_EQ(order, (std::vector<std::string>{"DLOC", "PLOC", "MLOC", "FLOC", "SLOC", "OLOC",
                                             "SCRIPTLOC", "MUSELOC", "SFXLOC", "POCKETLOC",
                                             "UILOC", "TLOC", "ALOC", "MENULOC"}));
}

// The folder list follows the operating-system tag: only "win" reads filelocwin.ddf.
TEST_F(MetadataTest, ReadsEveryItemOfTheThreeFilesAndTheTagsFolderList) {
  writeAllThree();
  for (const char* ros : {"win", "lnx", "mac", ""}) {
    SCOPED_TRACE(ros);
    presetAll();
    failures.clear();
    e.boot.ROS = ros;
    LOADMETADATA(e);
    EXPECT_TRUE(failures.empty());
    expectValues(e.meta, engineFields(), 0, "e");
    expectValues(e.meta, folderFields(), 0, std::string(ros) == "win" ? "win" : "other");
    expectValues(e.meta, colourFields(), 100, "c");
  }
}

// A file with fewer items than its format: one error 62 at the first missing item, which
// becomes 0 or empty; the items after it keep their values, and the later files are read.
TEST_F(MetadataTest, ShortFileRaises62OnceAndKeepsTheLaterValues) {
  const struct {
    const char* file;
    std::span<const MetaField> fields;
    size_t kept;        // items left in the file
    int location;
  } cases[] = {
      {"data/engine.ddf", engineFields(), 10, 201},
      {"data/filelocother.ddf", folderFields(), 13, 202},
      {"data/colours.ddf", colourFields(), 63, 203},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    writeAllThree();
    auto items = itemsFor(c.fields, c.file == std::string("data/colours.ddf") ? 100 : 0,
                          c.file == std::string("data/engine.ddf") ? "e"
                          : c.file == std::string("data/colours.ddf") ? "c" : "other");
    items.resize(c.kept);
    writeItems(c.file, items);
    presetAll();
    failures.clear();

    LOADMETADATA(e);

    EXPECT_EQ(failures, (std::vector<Failure>{{62, c.location}}));
    for (size_t i = 0; i < c.fields.size(); ++i) {
      const MetaField& f = c.fields[i];
      if (i < c.kept) {
        if (f.number) EXPECT_NE(e.meta.*f.number, 999) << f.name;
        else EXPECT_NE(e.meta.*f.text, "old") << f.name;
      } else if (i == c.kept) {
        if (f.number) EXPECT_EQ(e.meta.*f.number, 0) << f.name;
        else EXPECT_EQ(e.meta.*f.text, "") << f.name;
      } else {
        if (f.number) EXPECT_EQ(e.meta.*f.number, 999) << f.name;
        else EXPECT_EQ(e.meta.*f.text, "old") << f.name;
      }
    }
    // The reading went on with the next file.
    EXPECT_EQ(e.meta.BGTERMINALCOLOURA, c.kept == 63 ? 0.f : 164.25f);
  }
  // The engine file that stopped after its tenth item: TOTALSFXS is 0, RESX kept.
  writeAllThree();
  auto items = itemsFor(engineFields(), 0, "e");
  items.resize(10);
  writeItems("data/engine.ddf", items);
  e.meta.RESX = 640;
  e.meta.TOTALSFXS = 12;
  LOADMETADATA(e);
  EXPECT_EQ(e.meta.TOTALFRAMES, 10.25f);
  EXPECT_EQ(e.meta.TOTALSFXS, 0);
  EXPECT_EQ(e.meta.RESX, 640);
}

// A missing file is error 420 at its step, and the files after it are not read.
TEST_F(MetadataTest, MissingFileRaises420AndStopsTheReading) {
  const struct {
    const char* ros;
    const char* missing;
    int location;
    bool engineRead, foldersRead;
  } cases[] = {
      {"lnx", "data/engine.ddf", 201, false, false},
      {"lnx", "data/filelocother.ddf", 202, true, false},
      {"win", "data/filelocwin.ddf", 202, true, false},
      {"lnx", "data/colours.ddf", 203, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    writeAllThree();
    fs::remove(c.missing);
    presetAll();
    failures.clear();
    e.boot.ROS = c.ros;

    LOADMETADATA(e);

    EXPECT_EQ(failures, (std::vector<Failure>{{420, c.location}}));
    EXPECT_EQ(e.meta.TITLE, c.engineRead ? "e4, x/" : "old");
    EXPECT_EQ(e.meta.MENULOC, c.foldersRead ? "other14, x/" : "old");
    EXPECT_EQ(e.meta.LETMENUSELECTCOLOURR, 999);
  }
}

// The real hook ends the program at 420 by throwing; nothing is left half-done behind it.
TEST_F(MetadataTest, FatalHookUnwindsOutOfTheLoader) {
  p_.fail.hook = [](int code, int) {
    if (code == 420) throw ProgramEnd{1};
  };
  EXPECT_THROW(LOADMETADATA(e), ProgramEnd);
}

// The paths logged as "DIRECTORY ACTIVE:", in order.
std::vector<std::string> activeDirectories() {
  std::vector<std::string> paths;
  const std::string log = test::readFile("data/consolelog.txt");
  const std::string title = "DIRECTORY ACTIVE:";
  size_t at = 0;
  while ((at = log.find(title, at)) != std::string::npos) {
    const size_t end = log.find("\r\n", at);
    std::string rest = log.substr(at + title.size(), end - at - title.size());
    paths.push_back(rest.substr(rest.find_first_not_of(' ')));
    at = end;
  }
  return paths;
}

class CheckDirectoriesTest : public MetadataTest {
 protected:
  CheckDirectoriesTest() {
    e.meta.CONSOLELOGGING = 1;
    for (const MetaField& f : folderFields()) {
      std::string name = f.name;
      for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      e.meta.*f.text = name + "/";
      fs::create_directory(name);
    }
  }
};

TEST_F(CheckDirectoriesTest, LogsEveryFolderInTheTestOrder) {
  e.meta.SLOC = "slo\\";  // "\" acts as "/"
  fs::rename("sloc", "slo");
  CHECKDIRECTORIES(e);
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(activeDirectories(),
            (std::vector<std::string>{"dloc/", "ploc/", "mloc/", "floc/", "slo\\", "oloc/",
                                      "scriptloc/", "museloc/", "sfxloc/", "pocketloc/",
                                      "uiloc/", "tloc/", "aloc/", "menuloc/"}));
  EXPECT_EQ(e.boot.folderCheckIndex, 14);
  EXPECT_EQ(e.boot.folderCheckPath, "menuloc/");
}

// The first missing folder in the test order raises 421; the folders before it are logged and
// those after it are not tested.
TEST_F(CheckDirectoriesTest, FirstMissingFolderRaises421) {
  const struct {
    const char* what;
    std::string Metadata::*folder;
    std::string value;   // the path the folder list gives
    size_t logged;       // folders logged before the failure
  } cases[] = {
      {"MLOC, second in the file, third tested", &Metadata::MLOC, "nowhere/", 2},
      {"the first", &Metadata::DLOC, "nowhere/", 0},
      {"MENULOC empty: a list short of its last item", &Metadata::MENULOC, "", 13},
      {"a file, not a folder", &Metadata::UILOC, "data/consolelog.txt", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string saved = e.meta.*c.folder;
    e.meta.*c.folder = c.value;
    fs::remove("data/consolelog.txt");
    test::writeFile("data/consolelog.txt", "");
    failures.clear();

    CHECKDIRECTORIES(e);

    EXPECT_EQ(activeDirectories().size(), c.logged);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].code, 421);
    EXPECT_EQ(failures[0].location, 300 + int(c.logged) + 1);
    EXPECT_EQ(e.boot.folderCheckIndex, float(c.logged + 1));
    EXPECT_EQ(e.boot.folderCheckPath, c.value);
    e.meta.*c.folder = saved;
  }
}

// The shipped demo and the minimal fixture: every metadata file holds exactly its items (no
// error, nothing left over), every folder exists, and the save files fit the capacities.
TEST_F(MetadataTest, ShippedGameFoldersAreComplete) {
  const struct {
    std::string root;
    const char* title;
    float objects, resx;
  } games[] = {
      {std::string(GORV_SOURCE_DIR) + "/demo", "Saltmarsh Lantern", 48, 320},
      {std::string(GORV_FIXTURES) + "/minimal", "Fixture", 4, 320},
  };
  for (const auto& g : games) {
    SCOPED_TRACE(g.root);
    fs::remove_all("data");
    test::copyTree(g.root, ".");
    for (const char* ros : {"lnx", "win"}) {
      e.boot.ROS = ros;
      failures.clear();
      LOADMETADATA(e);
      EXPECT_TRUE(failures.empty());
      EXPECT_EQ(e.meta.TITLE, g.title);
      EXPECT_EQ(e.meta.TOTALOBJECTS, g.objects);
      EXPECT_EQ(e.meta.RESX, g.resx);
      EXPECT_EQ(e.meta.HERTZ, 60);
      EXPECT_EQ(e.meta.DLOC, std::string("data") + (ros == std::string("win") ? "\\" : "/"));
      CHECKDIRECTORIES(e);
      EXPECT_TRUE(failures.empty());
    }
    for (const char* file : {"data/engine.ddf", "data/filelocother.ddf", "data/filelocwin.ddf",
                             "data/colours.ddf"}) {
      files::Reader r(p_.fail);
      ASSERT_TRUE(r.open(file));
      const auto fields = std::string(file) == "data/engine.ddf" ? engineFields()
                          : std::string(file) == "data/colours.ddf" ? colourFields()
                                                                     : folderFields();
      Metadata m;
      EXPECT_TRUE(readMetadataItems(r, m, fields));
      EXPECT_TRUE(r.eof()) << file << " holds more items";
    }
    for (const char* save : {"save/savedata.ddf", "save/defaultsave.ddf"}) {
      files::Reader r(p_.fail);
      ASSERT_TRUE(r.open(save));
      float number = 0;
      const int numbers = 10 + int(e.meta.TOTALPOCKETS) + int(e.meta.TOTALCHECKPOINTS);
      for (int i = 0; i < numbers; ++i) EXPECT_TRUE(r.read(number)) << save << " item " << i;
      std::string model;
      EXPECT_TRUE(r.read(model));
      EXPECT_FALSE(model.empty());
      EXPECT_TRUE(r.eof()) << save << " holds more items";
    }
    EXPECT_TRUE(failures.empty());
  }
}

}  // namespace
}  // namespace gorv
