// The containment rule for names joined to folders: which names stay inside, for a name that
// is one entry of its folder and for one that may reach into sub-folders; and that a refused
// name opens, loads and finds nothing, as a missing file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/fail.h"
#include "platform/files/names.h"
#include "platform/files/paths.h"
#include "platform/files/textfile.h"
#include "test_support.h"

namespace gorv::files {
namespace {

using test::TempDir;
using test::writeFile;

struct NameCase {
  std::string name;
  bool entry;  // stays inside as one entry of the folder (Reach::Entry)
  bool tree;   // stays inside as a file below the folder (Reach::Tree)
};

TEST(NamesInFolder, TheRuleForEveryShapeOfName) {
  const NameCase cases[] = {
      // Plain names, however odd, name an entry of the folder.
      {"chart", true, true},
      {"", true, true},
      {"a..b", true, true},
      {"..a", true, true},
      {"a..", true, true},
      {"...", true, true},
      {".hidden", true, true},
      {"two words", true, true},
      {"Wren, the Bold", true, true},
      {"note:1", true, true},
      // The folder itself and its parent.
      {".", false, true},
      {"..", false, false},
      // Sub-folders: only a name that may reach below its folder.
      {"npc/wave", false, true},
      {"npc\\wave", false, true},
      {"npc/", false, true},
      {"a/./b", false, true},
      {"a//b", false, true},
      // Any ".." step leads out, whichever separator and wherever it stands.
      {"../x", false, false},
      {"..\\x", false, false},
      {"x/../y", false, false},
      {"x/../../y", false, false},
      {"x\\..\\y", false, false},
      {"a/..", false, false},
      {"../../../outside/evil", false, false},
      {"..\\..\\outside\\evil", false, false},
      // Absolute names and drives.
      {"/etc/passwd", false, false},
      {"/", false, false},
      {"\\x", false, false},
      {"\\\\server\\share\\x", false, false},
      {"C:evil", false, false},
      {"c:\\windows\\x", false, false},
      {"z:/x", false, false},
      // A zero byte would cut the name short.
      {std::string("ok\0/../../x", 11), false, false},
      {std::string("a\0", 2), false, false},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE("name |" + c.name + "|");
    EXPECT_EQ(staysInFolder(c.name), c.entry);
    EXPECT_EQ(staysInFolder(c.name, Reach::Entry), c.entry);
    EXPECT_EQ(staysInFolder(c.name, Reach::Tree), c.tree);
    // The path made from a refused name is empty, and so names nothing.
    EXPECT_EQ(pathInside(c.name, "folder/" + c.name + ".ddf"), c.entry ? "folder/" + c.name + ".ddf" : "");
    EXPECT_EQ(pathInside(c.name, "p", Reach::Tree), c.tree ? "p" : "");
  }
}

// A refused name fails exactly as a missing file does (53, nothing open, the reads after it
// failing as on any closed file) although the file it names is there.
TEST(NamesInFolder, AReaderRefusesAsAtAMissingFile) {
  TempDir dir;
  writeFile(dir / "outside.ddf", "secret\r\n");
  std::filesystem::create_directories(dir / "folder");
  writeFile(dir / "folder/inside.ddf", "plain\r\n");

  Failures fail;
  Reader r(fail);
  std::string item;
  EXPECT_TRUE(r.openInside("inside", dir / "folder/inside.ddf"));
  EXPECT_TRUE(r.read(item));
  EXPECT_EQ(item, "plain");
  EXPECT_EQ(fail.count, 0);

  for (Reach reach : {Reach::Entry, Reach::Tree}) {
    fail = Failures{};
    EXPECT_FALSE(r.openInside("../outside", dir / "folder/../outside.ddf", reach));
    EXPECT_FALSE(r.isOpen());
    EXPECT_EQ(fail.lastCode, 53);
    EXPECT_FALSE(r.read(item));
    EXPECT_EQ(item, "");
    EXPECT_EQ(fail.lastCode, 52);
    EXPECT_EQ(fail.count, 2);
  }

  // A file already open is closed by a refused open, as by any other open.
  ASSERT_TRUE(r.openInside("inside", dir / "folder/inside.ddf"));
  EXPECT_FALSE(r.openInside("/abs", dir / "outside.ddf"));
  EXPECT_FALSE(r.isOpen());
  EXPECT_FALSE(fileExists(pathInside("../outside", dir / "folder/../outside.ddf")));
}

}  // namespace
}  // namespace gorv::files
