// Fuzzes the headless input script: its parser, and the headless device serving what it parsed.
//
// Input layout: the whole input is the script. Every line that is not blank or a comment gives
// exactly one event or one problem naming its line; the events come in time order, those of
// one time in the order of the file, each with the fields its kind needs. Written back as a
// script (without the shots, which would write files) they parse to the same events, and a
// headless device reading that script serves every key in that order and ends every hold.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/fail.h"
#include "platform/headless/headless.h"

namespace {

using namespace gorv;
using headless::InputEvent;
using fuzz::check;

bool blankChar(char c) { return c == ' ' || c == '\t'; }

// The lines that must give an event or a problem.
int eventLines(std::string_view text) {
  int n = 0;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    size_t i = 0;
    while (i < line.size() && blankChar(line[i])) ++i;
    if (i < line.size() && line[i] != '#' && !(line[i] == '\r' && i + 1 == line.size())) ++n;
  }
  return n;
}

std::string timeText(double t) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, t, std::chars_format::fixed);
  check(r.ec == std::errc());
  return std::string(buf, r.ptr);
}

// A key NAME that gives this buffer entry.
std::string nameOf(const std::string& entry) {
  static const struct {
    const char* name;
    const char* entry;
    size_t size;
  } kNamed[] = {{"space", " ", 1},      {"enter", "\r", 1},     {"escape", "\x1b", 1},  {"backspace", "\b", 1},
                {"tab", "\t", 1},       {"up", "\0H", 2},       {"down", "\0P", 2},     {"left", "\0K", 2},
                {"right", "\0M", 2},    {"f1", "\0;", 2},       {"f2", "\0<", 2},       {"f3", "\0=", 2},
                {"f4", "\0>", 2},       {"f5", "\0?", 2},       {"f6", "\0@", 2},       {"f7", "\0A", 2},
                {"f8", "\0B", 2},       {"f9", "\0C", 2},       {"f10", "\0D", 2},      {"f11", "\0\x85", 2},
                {"f12", "\0\x86", 2}};
  for (const auto& k : kNamed)
    if (entry == std::string(k.entry, k.size)) return k.name;
  check(entry.size() == 1);
  return entry;
}

std::string lineOf(const InputEvent& ev) {
  const std::string t = timeText(ev.time);
  switch (ev.kind) {
    case InputEvent::Key:
      return t + " key " + nameOf(ev.keys);
    case InputEvent::Text:
      return t + " text " + ev.keys;
    case InputEvent::Hold:
      return t + "\thold\t" + nameOf(ev.keys) + " " + timeText(ev.seconds) + " # held";
    case InputEvent::Close:
      return t + " CLOSE";
    case InputEvent::Shot:
      break;
  }
  return "";
}

bool same(const InputEvent& a, const InputEvent& b) {
  return a.kind == b.kind && a.time == b.time && a.keys == b.keys && a.heldCode == b.heldCode &&
         a.seconds == b.seconds && a.file == b.file;
}

struct Harness {
  Harness() : dir("input", {}) {}
  fuzz::WorkFolder dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness h;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> problems;
  const std::vector<InputEvent> events = headless::parseInputScript(text, &problems);
  check(int(events.size() + problems.size()) == eventLines(text));
  for (const std::string& p : problems) check(p.rfind("line ", 0) == 0 && p.find(": ") != std::string::npos);

  std::string written;
  std::vector<InputEvent> kept;
  for (size_t i = 0; i < events.size(); ++i) {
    const InputEvent& ev = events[i];
    check(std::isfinite(ev.time) && ev.time >= 0 && ev.line >= 1);
    if (i > 0) {
      const InputEvent& before = events[i - 1];
      check(before.time < ev.time || (before.time == ev.time && before.line < ev.line));
    }
    switch (ev.kind) {
      case InputEvent::Hold:
        check(std::isfinite(ev.seconds) && ev.seconds >= 0);
        [[fallthrough]];
      case InputEvent::Key: {
        std::string entry;
        int code = 0;
        check(headless::keyFromName(nameOf(ev.keys), entry, code) && entry == ev.keys && code == ev.heldCode);
        check(code > 0);
        break;
      }
      case InputEvent::Text:
        check(!ev.keys.empty() && ev.keys.find('\n') == std::string::npos);
        break;
      case InputEvent::Shot:
        check(!ev.file.empty() && ev.file[0] != '#');
        check(std::none_of(ev.file.begin(), ev.file.end(), blankChar));
        continue;  // not written back: a shot writes a file wherever it names
      case InputEvent::Close:
        break;
    }
    written += lineOf(ev) + "\r\n";
    kept.push_back(ev);
  }

  // Written back, the same events.
  std::vector<std::string> again;
  const std::vector<InputEvent> reparsed = headless::parseInputScript(written, &again);
  check(again.empty() && reparsed.size() == kept.size());
  for (size_t i = 0; i < kept.size(); ++i) check(same(reparsed[i], kept[i]));

  // Served by a device: every key in order, every hold ended, the close request kept. A close
  // at time 0 is left out: before anything could ask, it would end the process.
  std::string served;
  for (const InputEvent& ev : kept)
    if (!(ev.kind == InputEvent::Close && ev.time == 0)) served += lineOf(ev) + "\r\n";
  const std::string script = (h.dir / "input.txt").string();
  fuzz::put(script, served);
  headless::Options o = fuzz::fuzzOptions();
  o.inputPath = script;
  o.maxSeconds = std::numeric_limits<double>::infinity();
  Failures fail;
  std::unique_ptr<Device> device = makeHeadlessDevice(fail, o);
  check(!device->takeCloseRequest());  // asked once, a close request waits instead of ending
  std::string expected;
  double end = 0;
  bool closes = false;
  std::set<int> codes;
  for (const InputEvent& ev : kept) {
    if (ev.kind == InputEvent::Key || ev.kind == InputEvent::Text || ev.kind == InputEvent::Hold) expected += ev.keys;
    if (ev.kind == InputEvent::Hold) codes.insert(ev.heldCode);
    closes = closes || (ev.kind == InputEvent::Close && ev.time > 0);
    end = std::max(end, ev.time + (ev.kind == InputEvent::Hold ? ev.seconds : 0));
  }
  device->sleep(end);
  std::string keys;
  for (std::string k; !(k = device->nextKey()).empty();) keys += k;
  check(keys == expected);
  device->sleep(1);
  for (int code : codes) check(!device->keyHeld(code));
  check(device->takeCloseRequest() == closes);
  check(fail.count == 0);
  return 0;
}
