// Outside programs (argument vectors, exit status, no zombies) and the system's identity.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sys/sys.h"
#include "test_support.h"

namespace gorv::sys {
namespace {

namespace fs = std::filesystem;
using gorv::test::TempDir;
using gorv::test::readFile;
using gorv::test::waitUntil;
using gorv::test::writeFile;

TEST(Processes, ExitStatusOfTheProgram) {
  struct Case {
    std::vector<std::string> argv;
    int expected;
  } cases[] = {
      {{"/bin/true"}, 0},
      {{"/bin/false"}, 1},
      {{"true"}, 0},                                // found through PATH
      {{"/bin/sh", "-c", "exit 7"}, 7},
      {{"/bin/sh", "-c", "kill -TERM $$"}, 128 + 15},
      {{"/nonexistent/gorv-program"}, -1},
      {{"gorv-no-such-program-anywhere"}, -1},
      {{}, -1},
      {{""}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.empty() ? "(none)" : c.argv[0]);
    EXPECT_EQ(runAndWait(c.argv), c.expected);
  }
}

TEST(Processes, ArgumentsReachTheProgramLiterallyWithoutAShell) {
  TempDir dir;
  // Names that a shell would split, expand or execute.
  const std::string from = dir / "save data \"1\" 'q' $HOME;`touch pwned`&.ddf";
  const std::string to = dir / "copy * of $(touch pwned2) |x.ddf";
  writeFile(from, "payload");
  ASSERT_EQ(runAndWait({"cp", from, to}), 0);
  EXPECT_EQ(readFile(to), "payload");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists("pwned2"));
  // Every argument arrives as one, unchanged.
  const std::string out = dir / "args.txt";
  ASSERT_EQ(runAndWait({"/bin/sh", "-c", "printf '[%s]' \"$@\" > \"$0\"", out, "a b", "", "\"q\"",
                        "$HOME", "*"}),
            0);
  EXPECT_EQ(readFile(out), "[a b][][\"q\"][$HOME][*]");
}

TEST(Processes, ShellLineRunsThroughTheShell) {
  TempDir dir;
  const std::string out = dir / "shell.txt";
  EXPECT_EQ(runShellLine("echo hello > '" + out + "' && exit 3"), 3);
  EXPECT_EQ(readFile(out), "hello\n");
  EXPECT_EQ(runShellLine(""), 0);
}

// Children of this process that are zombies right now.
int zombieChildren() {
  int n = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    if (!std::getline(in, stat)) continue;
    auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    int ppid = 0;
    rest >> state >> ppid;
    if (ppid == getpid() && state == 'Z') ++n;
  }
  return n;
}

TEST(Processes, StartDetachedDoesNotWaitAndLeavesNoZombie) {
  TempDir dir;
  const std::string gate = dir / "gate", done = dir / "done";
  // The child cannot end before the test opens its gate, so a start that waited for it would
  // never return.
  ASSERT_EQ(startDetached({"/bin/sh", "-c",
                           "while [ ! -e \"$0\" ]; do sleep 0.01; done; echo ok > \"$1\"", gate,
                           done}),
            0);
  EXPECT_FALSE(fs::exists(done));
  writeFile(gate, "");
  ASSERT_TRUE(waitUntil([&] { return fs::exists(done); }));
  // Once it has ended, it is reaped.
  EXPECT_TRUE(waitUntil([] { return zombieChildren() == 0; }));
  EXPECT_EQ(startDetached({"/nonexistent/gorv-updater"}), -1);
  EXPECT_EQ(startDetached({}), -1);
}

TEST(SystemIdentity, PlatformTag) {
#if defined(__linux__)
  EXPECT_NE(platformTag().find("[LINUX]"), std::string::npos);
  EXPECT_EQ(platformTag().find("[WINDOWS]"), std::string::npos);
  EXPECT_EQ(platformTag().find("[MACOSX]"), std::string::npos);
#endif
}

// Sets or clears GORV_HOME for one test and puts the old value back.
class HomeVariable {
 public:
  explicit HomeVariable(const char* value) {
    if (const char* old = std::getenv("GORV_HOME")) old_ = old, had_ = true;
    if (value) setenv("GORV_HOME", value, 1);
    else unsetenv("GORV_HOME");
  }
  ~HomeVariable() {
    if (had_) setenv("GORV_HOME", old_.c_str(), 1);
    else unsetenv("GORV_HOME");
  }
 private:
  std::string old_;
  bool had_ = false;
};

TEST(SystemIdentity, ProgramFolderIsTheExecutablesFolder) {
  HomeVariable home(nullptr);
  std::string expected = fs::canonical("/proc/self/exe").parent_path().string() + "/";
  EXPECT_EQ(programFolder(), expected);
  HomeVariable empty("");
  EXPECT_EQ(programFolder(), expected);
}

TEST(SystemIdentity, GorvHomeOverridesTheProgramFolder) {
  TempDir dir;
  {
    HomeVariable home(dir.str().c_str());
    EXPECT_EQ(programFolder(), dir.str() + "/");
  }
  {
    HomeVariable home((dir.str() + "/").c_str());
    EXPECT_EQ(programFolder(), dir.str() + "/");
  }
  {
    // A relative name is taken from the current folder and made absolute.
    fs::create_directories(dir.path() / "game");
    auto old = fs::current_path();
    fs::current_path(dir.path());
    HomeVariable home("game");
    std::string folder = programFolder();
    fs::current_path(old);
    EXPECT_EQ(folder, dir.str() + "/game/");
  }
}

}  // namespace
}  // namespace gorv::sys
