// Fuzzes the metadata loader, the folder check and the table sizing.
//
// Input layout: up to three parts split at the byte 0x1E: data/engine.ddf, the folder list
// (written as both data/filelocother.ddf and data/filelocwin.ddf) and data/colours.ddf. A part
// that is not there leaves its file missing, which is error 420. The run must end either
// normally or in ProgramEnd for a fatal code, and the tables must match their capacities
// without ever exceeding the engine's largest table.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "core/engine.h"
#include "core/errors.h"
#include "core/metadata.h"
#include "core/tables.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
using namespace gorv;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::unique_ptr<Device> headless() {
  setenv("GORV_PLATFORM", "headless", 1);
  return nullptr;
}

// One platform and one working folder for the whole run; each input gets a fresh Engine.
struct Harness {
  Harness() : p(headless()) {
    // Every input rewrites the files: keep them in memory where the system allows it.
    std::error_code ec;
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    dir = base / ("gorv-fuzz-metadata-" + std::to_string(getpid()));
    fs::create_directories(dir / "data");
    fs::current_path(dir);
  }
  ~Harness() {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(dir, ec);
  }
  Platform p;
  fs::path dir;
};

void put(const char* path, std::string_view bytes, bool present) {
  if (!present) {
    std::error_code ec;
    fs::remove(path, ec);
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  std::string_view input(reinterpret_cast<const char*>(data), size);

  std::string_view parts[3];
  int count = 0;
  while (count < 3) {
    const size_t sep = count < 2 ? input.find('\x1e') : std::string_view::npos;
    parts[count++] = input.substr(0, sep);
    if (sep == std::string_view::npos) break;
    input.remove_prefix(sep + 1);
  }
  put("data/engine.ddf", parts[0], count > 0);
  put("data/filelocother.ddf", parts[1], count > 1);
  put("data/filelocwin.ddf", parts[1], count > 1);
  put("data/colours.ddf", parts[2], count > 2);

  Engine e(h.p);
  e.boot.ROS = (size & 1) ? "win" : "lnx";
  e.boot.CONSOLELOG = "data\\consolelog.txt";
  // Fatal codes unwind as they would in the engine. Each routine runs even after an earlier
  // one ended, so that fuzzed capacities reach the sizing whatever the folders say.
  bool ended = false;
  h.p.fail.hook = [&](int code, int) {
    check(!ended);
    if (!recoverableDescription(code)) {
      ended = true;
      throw ProgramEnd{1};
    }
  };
  const auto run = [&](void (*routine)(Engine&)) {
    ended = false;
    try {
      routine(e);
    } catch (const ProgramEnd&) {
      check(ended);
    }
  };

  run(LOADMETADATA);
  // The log writer is not under test here; keep the run quiet and the folder small.
  e.meta.CONSOLELOGGING = 0;
  e.meta.DISPLAYCONSOLE = 0;
  run(CHECKDIRECTORIES);
  run(ALLOCATEWORLDARRAYS);

  e.world.forEach([&](const char*, float Metadata::*capacity, const auto& table) {
    check(table.size() <= kMaxTableEntry + 1);
    if (!table.exists()) return;
    const long long n = wholeIndex(e.meta.*capacity);
    check(table.size() == (n < 0 ? 0 : n + 1));
  });
  h.p.fail.hook = nullptr;
  return 0;
}
