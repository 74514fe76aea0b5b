// The headless input script: every event kind, key names, comments and lines to ignore.
#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/headless/headless.h"

namespace gorv::headless {
namespace {

// One character holding NUL; arrow and function keys enter the buffer as this character followed
// by a code byte, so up is NUL then 72.
const std::string ZERO(1, '\0');

// Each name must give both the buffered entry and the held code. A letter keeps its case in the
// entry but is held as lowercase ("A" gives "A" and 'a'). Arrows are held as the KEY_ constants,
// and function keys as their code byte times 256 (f1 gives 59 * 256). "ENTER" shows that this name
// is matched regardless of case.
TEST(InputScriptKeys, EveryNameGivesItsBufferEntryAndHeldCode) {
  struct Case {
    const char* name;
    std::string entry;
    int held;
  } cases[] = {
      {"a", "a", 'a'},           {"A", "A", 'a'},          {"7", "7", '7'},
      {"#", "#", '#'},           {"/", "/", '/'},          {"\\", "\\", '\\'},
      {"space", " ", 32},        {"enter", "\r", 13},      {"escape", "\x1b", 27},
      {"backspace", "\b", 8},    {"tab", "\t", 9},         {"ENTER", "\r", 13},
      {"up", ZERO + char(72), KEY_UP},        {"down", ZERO + char(80), KEY_DOWN},
      {"left", ZERO + char(75), KEY_LEFT},    {"right", ZERO + char(77), KEY_RIGHT},
      {"f1", ZERO + char(59), 59 * 256},      {"f10", ZERO + char(68), 68 * 256},
      {"f11", ZERO + char(133), 133 * 256},   {"f12", ZERO + char(134), 134 * 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string entry;
    int held = 0;
    // ASSERT ends the whole test at the first refused name, so the checks below never compare
    // leftover values.
    ASSERT_TRUE(keyFromName(c.name, entry, held));
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(held, c.held);
  }
  // Refused: empty, an unknown word, function keys outside 1 to 12, a lone blank, a control byte
  // and a non-ASCII byte.
  for (const char* bad : {"", "ab", "f13", "f0", "spacebar", " ", "\x01", "\xe9"}) {
    std::string entry;
    int held = 0;
    EXPECT_FALSE(keyFromName(bad, entry, held)) << bad;
  }
}

// Ten lines give seven events: comment lines, indented comments and blank lines are skipped, a
// hold takes a trailing comment, a CRLF ending is accepted and tabs separate fields.
TEST(InputScript, ParsesEveryEventKind) {
  const char* script =
      "# a comment line\n"
      "\n"
      "   # an indented comment\n"
      "0 key enter\n"
      "0.5 text Hello, World #1  \n"
      "1.25 hold up 3   # walk north\n"
      "2 hold A 0.5\r\n"
      "3 close\n"
      "4 shot frames/one.png\n"
      "5\tkey\tq\n";
  std::vector<std::string> problems;
  auto ev = parseInputScript(script, &problems);
  // gtest streams the message only on failure, so problems[0] is read only when the list has an
  // entry.
  EXPECT_TRUE(problems.empty()) << problems[0];
  ASSERT_EQ(ev.size(), 7u);

  EXPECT_EQ(ev[0].kind, InputEvent::Key);
  EXPECT_EQ(ev[0].time, 0);
  EXPECT_EQ(ev[0].keys, "\r");
  EXPECT_EQ(ev[0].line, 4);

  EXPECT_EQ(ev[1].kind, InputEvent::Text);
  EXPECT_EQ(ev[1].time, 0.5);
  EXPECT_EQ(ev[1].keys, "Hello, World #1  ");  // the rest of the line exactly, '#' included

  EXPECT_EQ(ev[2].kind, InputEvent::Hold);
  EXPECT_EQ(ev[2].time, 1.25);
  EXPECT_EQ(ev[2].heldCode, KEY_UP);
  EXPECT_EQ(ev[2].seconds, 3);

  EXPECT_EQ(ev[3].kind, InputEvent::Hold);
  EXPECT_EQ(ev[3].keys, "A");
  // The entry keeps the uppercase letter while the held code is the lowercase one.
  EXPECT_EQ(ev[3].heldCode, 'a');
  EXPECT_EQ(ev[3].seconds, 0.5);

  EXPECT_EQ(ev[4].kind, InputEvent::Close);
  EXPECT_EQ(ev[4].time, 3);
  EXPECT_EQ(ev[5].kind, InputEvent::Shot);
  EXPECT_EQ(ev[5].file, "frames/one.png");
  EXPECT_EQ(ev[6].kind, InputEvent::Key);
  EXPECT_EQ(ev[6].keys, "q");
}

// A bad line is skipped and parsing goes on; each of the 15 bad lines, 2 to 16, adds one problem.
TEST(InputScript, BadLinesAreSkippedAndReported) {
  const char* script =
      "1 key a\n"
      "x key b\n"           // 2: no time
      "-1 key c\n"          // 3: negative time
      "1e2 key d\n"         // 4: not a plain decimal time
      "nan key e\n"         // 5
      "2 key\n"             // 6: no name
      "2 key pageup\n"      // 7: unknown key
      "2 key a b\n"         // 8: something after the event
      "2 text\n"            // 9: no characters
      "2 hold up\n"         // 10: no duration
      "2 hold up -3\n"      // 11: negative duration
      "2 hold up 3 4\n"     // 12
      "2 shot\n"            // 13: no file
      "2 close now\n"       // 14
      "2 jump 4\n"          // 15: unknown kind
      "2\n"                 // 16: no kind
      "3 key z\n";
  std::vector<std::string> problems;
  auto ev = parseInputScript(script, &problems);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].keys, "a");
  EXPECT_EQ(ev[1].keys, "z");
  ASSERT_EQ(problems.size(), 15u);
  // rfind(x, 0) == 0 is a starts-with check.
  EXPECT_EQ(problems.front().rfind("line 2:", 0), 0u) << problems.front();
  EXPECT_EQ(problems.back().rfind("line 16:", 0), 0u) << problems.back();
}

TEST(InputScript, AnyBytesAreSafe) {
  std::string junk;
  // 7919 is odd, so each run of 256 steps yields every byte value once.
  for (int i = 0; i < 4096; ++i) junk += char((i * 7919) & 255);
  junk += std::string("\n1 key a\n") + '\0' + " key b\n2 text \0x\n";
  auto ev = parseInputScript(junk);
  bool found = false;
  // Only the valid line after the junk must survive; what the junk itself yields is not checked.
  for (const auto& e : ev) found = found || (e.kind == InputEvent::Key && e.keys == "a");
  EXPECT_TRUE(found);
}

TEST(InputScript, OutOfOrderEventsAreServedInTimeOrderStably) {
  // Events are sorted by time, and equal times keep script order: a before b, c before d.
  auto ev = parseInputScript("3 key c\n1 key a\n3 key d\n1 key b\n");
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0].keys + ev[1].keys + ev[2].keys + ev[3].keys, "abcd");
}

}  // namespace
}  // namespace gorv::headless
