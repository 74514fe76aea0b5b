// Fuzzes what the update check reads and the clean-up's names: the update descriptor, the
// trusted digest list and the game title.
//
// Input layout: three parts split at byte 0x1E: "checkupdate.ddf", the trusted list, the title.
// The descriptor read must never crash and raise only recoverable codes; the digest the list
// gives is empty or 64 lower-case hex digits, the same as the list's own line for the name; the
// clean-up never deletes a name with a folder part.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/engine.h"
#include "fuzz_support.h"
#include "platform/files/paths.h"
#include "updater/updater.h"
#include "platform/strings/strings.h"

namespace {

using namespace gorv;
using fuzz::check;

bool lowerHex64(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A name inside the work folder that is safe to create for the test (no "..", not absolute).
bool creatable(const std::string& name) {
  const std::filesystem::path p(files::fixPath(name));
  if (p.empty() || p.is_absolute()) return false;
  for (const auto& part : p)
    if (part == ".." || part == "." || part.empty()) return false;
  return p.has_parent_path() && name.find('\0') == std::string::npos && name.size() < 200;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Harness h("updater", {"data"});
  std::string_view parts[3];
  const int n = fuzz::splitParts({reinterpret_cast<const char*>(data), size}, parts, 3);
  fuzz::put(h.dir / "checkupdate.ddf", parts[0], n >= 1);

  Engine e(h.p);
  e.meta.CONSOLELOGGING = 0;
  e.meta.DISPLAYCONSOLE = 0;
  e.boot.ROS = "lnx";
  {
    fuzz::RecoverableFailures failures(h.p);
    readUpdateDescriptor(e);
  }

  // The trusted list for the updater's name as the descriptor gives it.
  const std::string name = e.updater.descriptor.UPDATEUPDATERZIP + "_linux";
  const std::string list(n >= 2 ? parts[1] : std::string_view());
  const std::string digest = trustedDigest(list, name);
  check(digest.empty() || lowerHex64(digest));
  if (!digest.empty()) {
    const std::string line = digest + "  " + name;
    check(trustedDigest(line, name) == digest);
  }
  if (plainFileName(name)) check(name.find('/') == std::string::npos && name.find('\\') == std::string::npos);

  // The clean-up under the input's title: a leftover name with a folder part stays.
  if (n >= 3) {
    e.meta.TITLE = std::string(parts[2]);
    const std::string t = strings::lower(e.meta.TITLE);
    std::string kept;
    if (creatable(t + "update.zip")) {
      kept = files::fixPath(t + "update.zip");
      fuzz::put(h.dir / kept, "x");
    }
    fuzz::RecoverableFailures failures(h.p);
    CLEANUPDATERFILES(e);
    if (!kept.empty()) {
      std::error_code ec;
      check(std::filesystem::exists(kept, ec));
      std::filesystem::remove(kept, ec);
    }
  }
  return 0;
}
