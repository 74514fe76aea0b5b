// Fuzzes the command line: arbitrary arguments handed to the platform as main gets them, then
// read into the engine's switches and logged.
//
// Input layout: byte 0 bit 0 writes the console log file as well as the console echo; the
// rest is the arguments, split at the byte 0 (which no argument can hold), the first 1000 of
// them. Each argument sets the switches of the parameter it matches upper-cased (and only
// those), and is logged once, exactly as typed, as loaded or invalid; the counters end at 0
// and nothing fails.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "../unit/forwarding_device.h"
#include "core/engine.h"
#include "core/params.h"
#include "fuzz_support.h"
#include "platform/files/textfile.h"
#include "platform/strings/strings.h"

namespace {

using namespace gorv;
using fuzz::check;

constexpr size_t kMaxArgs = 1000;

// Keeps every line sent to the console window.
class ConsoleDevice : public test::ForwardingDevice {
 public:
  ConsoleDevice() : ForwardingDevice(fuzz::fuzzOptions()) {}
  void consoleWrite(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

struct Harness {
  Harness() : p(makeDevice()), dir("args", {"data"}) {}
  std::unique_ptr<Device> makeDevice() {
    auto d = std::make_unique<ConsoleDevice>();
    console = d.get();
    return d;
  }
  ConsoleDevice* console = nullptr;
  Platform p;
  fuzz::WorkFolder dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  if (size == 0) return 0;
  const bool logFile = data[0] & 1;
  std::vector<std::string> args;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  while (!rest.empty() && args.size() < kMaxArgs) {
    const size_t end = rest.find('\0');
    args.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  std::vector<char*> argv{const_cast<char*>("gorv")};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  h.p.setArgs(int(argv.size() - 1), argv.data());
  check(h.p.args == args);

  const std::string log = "data/consolelog.txt";
  fuzz::put(log, "", false);
  h.console->lines.clear();
  Engine e(h.p);
  fuzz::RecoverableFailures failures(h.p);
  e.meta.DISPLAYCONSOLE = 1;
  e.meta.CONSOLELOGGING = logFile ? 1 : 0;
  e.boot.CONSOLELOG = log;
  e.settings.SOUNDMODE = 2;
  READPARAMETERS(e);
  check(failures.codes.empty());
  check(e.sw.argumentIndex == 0 && !e.sw.argumentMatched);

  // The switches: each set exactly when its parameter was given.
  bool given[9] = {};
  static const char* const kParameters[9] = {"-LITE", "-UPDATE", "-DEVMODE", "-CONSOLE", "-ERASESAVE",
                                             "-NOSAVE", "-NOFX", "-FIX", "-SPEEDRUN"};
  std::string expectedFile;
  const auto stamp = [&] { return files::Line().text(h.p.dateText()).zone().text(h.p.timeText()); };
  if (logFile && !args.empty()) expectedFile = stamp().zone().text("Gorv CONSOLE LOG").str() + "\r\n";
  check(h.console->lines.size() == args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string u = strings::upper(args[i]);
    bool matched = false;
    for (int k = 0; k < 9; ++k)
      if (u == kParameters[k]) given[k] = matched = true;
    const std::string line =
        stamp().zone().text(matched ? "PARAMETER LOADED:" : "INVALID PARAMETER:").zone().text(args[i]).str();
    check(h.console->lines[i] == line);
    if (logFile) expectedFile += line + "\r\n";
  }
  check((e.sw.LITELOAD == 1) == given[0] && (e.settings.SOUNDMODE == 1) == given[0]);
  check((e.sw.UPDATEONLY == 1) == given[1]);
  check((e.meta.DEVMODE == 1) == given[2]);
  check((e.meta.DISPLAYCONSOLE == 1));
  check((e.sw.ERASESAVEONLY == 1) == given[4]);
  check((e.sw.NOSAVE == 1) == given[5]);
  check((e.sw.DISABLEFADE == 1) == (given[1] || given[6]));
  check((e.sw.FIXGORV == 1) == given[7]);
  check((e.sw.SPEEDRUN == 1) == given[8]);

  if (logFile) {
    std::ifstream in(log, std::ios::binary);
    const std::string written(std::istreambuf_iterator<char>(in), {});
    check(written == expectedFile);
  }
  return 0;
}
