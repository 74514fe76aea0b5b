// Helpers shared by the test executables.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gorv::test {

// A fresh folder under the system's temp folder, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
 private:
  std::filesystem::path path_;
};

std::string readFile(const std::string& path);
// The pieces of `text` ended by `end`, and what follows the last end, if anything.
std::vector<std::string> splitLines(const std::string& text, const std::string& end);

// Items joined by "," zones as they stand from column 29 of a console log line (after the date
// and the time): one blank, then blanks up to the next column 14k+1.
std::string zoned(const std::vector<std::string>& items);
// The words of a line one blank apart, without blanks before or after: lines of different
// zones compare by their words.
std::string squeezeBlanks(const std::string& line);
void writeFile(const std::string& path, const std::string& bytes);
// Headless input lines pressing space every `gap` seconds of virtual time from `from` to `to`
// (both included): what ends the waits of text banners.
std::string spacePresses(double from, double to, double gap = 0.5);
// Names under `dir` that stand for what no loader may read, each named `stem` + `extension`
// after its kind: a FIFO (whose open would wait for a writer for ever), a link to /dev/zero
// (which never ends) and a folder.
std::vector<std::string> unreadableNames(const TempDir& dir, const std::string& extension);
// Copies a folder tree (fixtures into a temp folder so runs never write into the source tree).
void copyTree(const std::string& from, const std::string& to);

// Waits until `condition` holds, asking every few milliseconds, for what another process does.
// The guard only ends a wait that would never end (a hang, reported as a failure): it lies far
// beyond what any condition takes on a loaded machine. False when the guard ran out.
bool waitUntil(const std::function<bool()>& condition, double guardSeconds = 120);

// The peak of this process's address space so far, in KiB (0 where the system does not tell):
// it shows a large allocation even when its pages were never touched.
long peakVirtualKb();

struct RunResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
  long peakRssKb = 0;  // the most memory the process held, in KiB (0 when it was killed)
};
// Runs a program with extra environment entries ("NAME=value"), capturing both outputs. A
// `fileSizeLimit` above 0 caps every file the program writes at that many bytes (RLIMIT_FSIZE),
// with SIGXFSZ ignored as a shell or a launcher may leave it: a write past the cap then fails
// with EFBIG instead of ending the program. Unlike a read-only folder, the cap binds root too.
RunResult run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
              const std::string& workdir = "", double timeoutSeconds = 120, long long fileSizeLimit = 0);

}  // namespace gorv::test
