// Fuzzes the files the developer prompt reads itself: the pocket list searched by `markback`
// and the colour table read again by `system` with "colour".
//
// Input layout, parts split at the byte 0x1E: the pocket list, the colour table, the argument
// of `markback`. A missing part leaves its file out. Both commands must never crash, raise only
// recoverable codes, answer either done (1) or failed (3), never done after a colour table that
// is not there, and leave the prompt's scratch as they found it.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/engine.h"
#include "core/tables.h"
#include "devconsole/prompt.h"
#include "fuzz_support.h"
#include "../unit/world_capacities.h"
#include "platform/strings/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace gorv;
  using fuzz::check;
  static fuzz::Harness h("prompt", {"data", "pockets"});

  std::string_view parts[3];
  const int n = fuzz::splitParts({reinterpret_cast<const char*>(data), size}, parts, 3);
  fuzz::put("pockets/pocketfiles.ddf", parts[0], n >= 1);
  fuzz::put("data/colours.ddf", parts[1], n >= 2);

  Engine e(h.p);
  Metadata& m = e.meta;
  m.POCKETLOC = "pockets/";
  m.CONSOLELOGGING = 0;
  m.DISPLAYCONSOLE = 0;
  fuzz::RecoverableFailures failures(h.p);
  test::allocateWorld(e, {.pockets = 4});
  for (int i = 1; i <= 4; ++i) e.tables.POCKETITEM.set(e, i, 2);

  PromptState& p = e.prompt;
  p.ACTION = "markback";
  p.VALUE = strings::lower(n >= 3 ? parts[2] : std::string_view());
  PROMPTSIMPLECOMMANDS(e);
  check(p.PROMPTRESULT == PromptResult::Done || p.PROMPTRESULT == PromptResult::Failed);
  check(p.LISTPOS == 0);
  // At most one state went back to 0, and only a listed key other than "currency" does that.
  int recovered = 0;
  for (int i = 1; i <= 4; ++i) recovered += e.tables.POCKETITEM.get(e, i) == 0;
  check(recovered <= 1);
  check(recovered == 0 || p.VALUE != "currency");
  check(recovered == 0 || p.PROMPTRESULT == PromptResult::Done);

  p.PROMPTRESULT = PromptResult::None;
  p.ACTION = "system";
  p.VALUE = "colour";
  PROMPTSYSTEM(e);
  check(p.PROMPTRESULT == PromptResult::Done || p.PROMPTRESULT == PromptResult::Failed);
  check(n >= 2 || p.PROMPTRESULT == PromptResult::Failed);
  check(p.PROMPTQUIT == 0);
  return 0;
}
