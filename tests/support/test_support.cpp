/*
 * Implements the shared test helpers: temporary folders, file reading and writing, console-zone
 * text shaping, headless input scripts, unreadable fixtures, polling waits and running a child
 * program. run() makes its own TempDir to hold the child's captured output files and reads them
 * back with readFile; the other helpers stand alone.
 */
#include "test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

// The parent's environment, copied as the base of the child's environment in run().
extern char** environ;

namespace gorv::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  // A random name that already exists makes create_directory return false, so the loop draws
  // another number until it creates a new folder.
  for (;;) {
    path_ = fs::temp_directory_path() / ("gorv-test-" + std::to_string(rd()));
    std::error_code ec;
    if (fs::create_directory(path_, ec)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner permissions are restored first, so a test that left the folder read-only or unreadable
  // does not stop remove_all from deleting it.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> splitLines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Example: "a\n\nb" with end "\n" gives "a", "" and "b"; the last piece has no end and is added
  // after the loop, while "a\n" gives only "a".
  for (size_t p; (p = text.find(end, start)) != std::string::npos; start = p + end.size())
    lines.push_back(text.substr(start, p - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string zoned(const std::vector<std::string>& items) {
  std::string s;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      s += ' ';
      while ((28 + s.size()) % 14 != 0) s += ' ';
    }
    s += items[i];
  }
  return s;
}

std::string squeezeBlanks(const std::string& line) {
  std::string w;
  for (char c : line) {
    // A blank at the start or after another blank is dropped, so each run shrinks to one; the loop
    // below removes the one blank that may remain at the end.
    if (c == ' ' && (w.empty() || w.back() == ' ')) continue;
    w += c;
  }
  while (!w.empty() && w.back() == ' ') w.pop_back();
  return w;
}

std::string spacePresses(double from, double to, double gap) {
  std::string input;
  // std::to_string writes six decimals: from 1 to 2 with gap 0.5 gives "1.000000", "1.500000" and
  // "2.000000", each followed by " key space".
  for (double t = from; t <= to; t += gap) input += std::to_string(t) + " key space\n";
  return input;
}

void writeFile(const std::string& path, const std::string& bytes) {
  // Parent folders are created first, so a path in a new subfolder can be written.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> unreadableNames(const TempDir& dir, const std::string& extension) {
  const std::string fifo = dir / ("fifo" + extension), zero = dir / ("zero" + extension),
                    folder = dir / ("folder" + extension);
  // mkfifo fails if the name already exists, so each extension can be used once per folder.
  if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + fifo);
  fs::create_symlink("/dev/zero", zero);
  fs::create_directories(folder);
  return {fifo, zero, folder};
}

void copyTree(const std::string& from, const std::string& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

bool waitUntil(const std::function<bool()>& condition, double guardSeconds) {
  const auto guard = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
  while (!condition()) {
    // The guard is checked only after a failed condition, so a condition already true returns true
    // even with a zero guard.
    if (std::chrono::steady_clock::now() > guard) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

long peakVirtualKb() {
  std::istringstream status(readFile("/proc/self/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmPeak:", 0) == 0) return std::atol(line.c_str() + 7);
  return 0;
}

RunResult run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::string& workdir, double timeoutSeconds, long long fileSizeLimit) {
  RunResult r;
  TempDir tmp;
  std::string outPath = tmp / "out", errPath = tmp / "err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!workdir.empty()) posix_spawn_file_actions_addchdir_np(&fa, workdir.c_str());

  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  for (const auto& kv : env) {
    auto name = kv.substr(0, kv.find('=') + 1);
    std::erase_if(envStore, [&](const std::string& s) { return s.rfind(name, 0) == 0; });
    envStore.push_back(kv);
  }
  std::vector<char*> envp, args;
  // envp and args point into envStore and argStore, which must stay alive and unchanged until
  // posix_spawn returns.
  for (auto& s : envStore) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore = argv;
  for (auto& s : argStore) args.push_back(s.data());
  args.push_back(nullptr);

  // The child inherits the limit and the ignored signal at the spawn; this process gets its own
  // limit back at once (it writes nothing in between).
  pid_t pid = -1;
  rlimit saved{};
  struct sigaction savedXfsz {};
  if (fileSizeLimit > 0) {
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit capped = saved;
    capped.rlim_cur = rlim_t(fileSizeLimit);
    setrlimit(RLIMIT_FSIZE, &capped);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &savedXfsz);
  }
  // args[0] is taken as a path, since posix_spawn does not search PATH.
  int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
  if (fileSizeLimit > 0) {
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &savedXfsz, nullptr);
  }
  posix_spawn_file_actions_destroy(&fa);
  // A failed spawn leaves exitCode at -1 with empty outputs.
  if (rc != 0) return r;

  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  int status = 0;
  for (;;) {
    rusage usage{};
    // WNOHANG lets the loop check the deadline every 5 ms; wait4 also reports the child's peak
    // resident size, which Linux gives in KiB.
    pid_t w = wait4(pid, &status, WNOHANG, &usage);
    if (w == pid) {
      r.peakRssKb = usage.ru_maxrss;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      // -2 tells a timeout apart from a normal exit or a signal death.
      r.exitCode = -2;
      r.out = readFile(outPath);
      r.err = readFile(errPath) + "\n[killed after timeout]";
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A signal death maps to 128 plus the signal number, as a shell reports it: SIGKILL (9) gives
  // 137.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = readFile(outPath);
  r.err = readFile(errPath);
  return r;
}

}  // namespace gorv::test
