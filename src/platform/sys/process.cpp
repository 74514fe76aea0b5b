// Outside programs, always started from an argument vector.
#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>
#include <thread>

#include "platform/sys/sys.h"

extern char** environ;

namespace gorv::sys {

namespace {

// Starts argv; false when it could not start (no program, nothing executable).
bool spawn(const std::vector<std::string>& argv, pid_t& pid) {
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

int runAndWait(const std::vector<std::string>& argv) {
  pid_t pid = -1;
  if (!spawn(argv, pid)) return -1;
  return waitFor(pid);
}

int startDetached(const std::vector<std::string>& argv) {
  pid_t pid = -1;
  if (!spawn(argv, pid)) return -1;
  // A thread of its own waits for the child, so it leaves no zombie whenever it ends; waiting
  // for this one pid leaves every other child to its own waiter.
  try {
    std::thread([pid] { waitFor(pid); }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child still runs; it stays a zombie until the engine ends.
  }
  return 0;
}

int runShellLine(const std::string& line) {
  if (line.empty()) return 0;
  return runAndWait({"/bin/sh", "-c", line});
}

}  // namespace gorv::sys
