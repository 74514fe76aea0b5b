// The headless input script: one timed event per line.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/device.h"
#include "platform/headless/headless.h"

namespace gorv::headless {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// Reads the next blank-separated token from `rest`, leaving `rest` after it.
std::string_view token(std::string_view& rest) {
  // When only blanks remain, the token is empty and `rest` becomes empty.
  size_t i = 0;
  while (i < rest.size() && blank(rest[i])) ++i;
  size_t start = i;
  while (i < rest.size() && !blank(rest[i])) ++i;
  std::string_view t = rest.substr(start, i - start);
  rest.remove_prefix(i);
  return t;
}

// Nothing left but blanks and perhaps a comment.
bool onlyComment(std::string_view rest) {
  size_t i = 0;
  while (i < rest.size() && blank(rest[i])) ++i;
  return i == rest.size() || rest[i] == '#';
}

// A plain decimal number of seconds, 0 or more.
bool seconds(std::string_view t, double& out) {
  // The whole token must be consumed, and the fixed format takes no exponent, so "1e3" and "2s"
  // both stop early and are refused.
  if (t.empty()) return false;
  const char* end = t.data() + t.size();
  auto [p, ec] = std::from_chars(t.data(), end, out, std::chars_format::fixed);
  return ec == std::errc() && p == end && std::isfinite(out) && out >= 0;
}

struct Named {
  const char* name;
  // When this is nonzero the key is an extended one, and `ch` is not read.
  int scan;       // 0: an ordinary key with the character below
  char ch;
};

constexpr Named NAMED_KEYS[] = {
    {"space", 0, ' '},   {"enter", 0, '\r'}, {"escape", 0, 27}, {"backspace", 0, 8},
    {"tab", 0, '\t'},    {"up", 72, 0},      {"down", 80, 0},   {"left", 75, 0},
    {"right", 77, 0},    {"f1", 59, 0},      {"f2", 60, 0},     {"f3", 61, 0},
    {"f4", 62, 0},       {"f5", 63, 0},      {"f6", 64, 0},     {"f7", 65, 0},
    {"f8", 66, 0},       {"f9", 67, 0},      {"f10", 68, 0},    {"f11", 133, 0},
    {"f12", 134, 0},
};

}  // namespace

// A single character names itself: only printable ASCII from 33 to 126 is taken, and letters are
// held as lowercase, so "A" queues "A" but holds 97. Longer names are matched case-insensitively
// against the table: an extended key queues a zero byte then its scan code and holds scan times
// 256, so "up" holds 18432.
bool keyFromName(std::string_view name, std::string& bufferEntry, int& heldCode) {
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(name[0]);
    if (c <= 32 || c >= 127) return false;  // printable, and a blank is `space`
    bufferEntry.assign(1, char(c));
    heldCode = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    return true;
  }
  std::string lower = lowerAscii(name);
  for (const auto& k : NAMED_KEYS) {
    if (lower != k.name) continue;
    if (k.scan) {
      bufferEntry = std::string(1, '\0') + char(k.scan);
      heldCode = k.scan * 256;
    } else {
      bufferEntry.assign(1, k.ch);
      heldCode = static_cast<unsigned char>(k.ch);
    }
    return true;
  }
  return false;
}

// A bad line adds a problem, when `problems` is not null, and is skipped; parsing always goes on
// to the end of the text.
std::vector<InputEvent> parseInputScript(std::string_view text, std::vector<std::string>* problems) {
  std::vector<InputEvent> events;
  int lineNo = 0;
  auto bad = [&](const std::string& why) {
    if (problems) problems->push_back("line " + std::to_string(lineNo) + ": " + why);
  };
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // A last line without a newline takes the rest of the text, which ends the loop.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++lineNo;
    // This removes the carriage return of CRLF line endings before any token is read.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (onlyComment(line)) continue;

    std::string_view rest = line;
    InputEvent ev;
    ev.line = lineNo;
    std::string_view timeText = token(rest);
    if (!seconds(timeText, ev.time)) {
      bad("not a time: " + std::string(timeText));
      continue;
    }
    // Event words are matched case-insensitively, so "KEY" and "Key" both give a key event.
    std::string kind = lowerAscii(token(rest));
    if (kind == "key") {
      ev.kind = InputEvent::Key;
      std::string_view name = token(rest);
      if (!keyFromName(name, ev.keys, ev.heldCode)) {
        bad("unknown key: " + std::string(name));
        continue;
      }
    } else if (kind == "text") {
      ev.kind = InputEvent::Text;
      // The rest of the line after the one blank that follows the word, taken as it stands.
      if (!rest.empty() && blank(rest[0])) rest.remove_prefix(1);
      if (rest.empty()) {
        bad("text without characters");
        continue;
      }
      ev.keys = std::string(rest);
      // The text takes the whole line, so clearing `rest` lets the trailing-text check pass.
      rest = {};
    } else if (kind == "hold") {
      ev.kind = InputEvent::Hold;
      std::string_view name = token(rest);
      if (!keyFromName(name, ev.keys, ev.heldCode)) {
        bad("unknown key: " + std::string(name));
        continue;
      }
      std::string_view len = token(rest);
      if (!seconds(len, ev.seconds)) {
        bad("not a number of seconds: " + std::string(len));
        continue;
      }
    } else if (kind == "close") {
      ev.kind = InputEvent::Close;
    } else if (kind == "shot") {
      ev.kind = InputEvent::Shot;
      ev.file = std::string(token(rest));
      // A token that starts with '#' is the start of a comment, not a file name.
      if (ev.file.empty() || ev.file[0] == '#') {
        bad("shot without a file name");
        continue;
      }
    } else {
      bad("unknown event: " + kind);
      continue;
    }
    if (!onlyComment(rest)) {
      bad("unexpected text after the event");
      continue;
    }
    events.push_back(std::move(ev));
  }
  // The sort is stable, so events with equal times keep the order they were written in: two events
  // at 1.0 run top to bottom.
  std::stable_sort(events.begin(), events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
  return events;
}

}  // namespace gorv::headless
