// Fuzzes the metadata loader, the folder check and the table sizing.
//
// Input layout: up to three parts split at the byte 0x1E: data/engine.ddf, the folder list
// (written as both data/filelocother.ddf and data/filelocwin.ddf) and data/colours.ddf. A part
// that is not there leaves its file missing, which is error 420. The run must end either
// normally or in ProgramEnd for a fatal code, and the tables must match their capacities
// without ever exceeding the engine's largest table.
#include <cstdint>
#include <string_view>

#include "core/engine.h"
#include "core/errors.h"
#include "core/metadata.h"
#include "core/tables.h"
#include "fuzz_support.h"

using namespace gorv;
using fuzz::check;
using fuzz::put;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Harness h("metadata", {"data"});
  std::string_view parts[3];
  const int count = fuzz::splitParts({reinterpret_cast<const char*>(data), size}, parts, 3);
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
  const fuzz::FailureHook hook(h.p, [&](int code, int) {
    check(!ended);
    if (!recoverableDescription(code)) {
      ended = true;
      throw ProgramEnd{1};
    }
  });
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

  e.tables.forEach([&](const char*, float Metadata::*capacity, const auto& table) {
    check(table.size() <= kMaxTableEntry + 1);
    if (!table.exists()) return;
    const long long n = wholeIndex(e.meta.*capacity);
    check(table.size() == (n < 0 ? 0 : n + 1));
  });
  return 0;
}
