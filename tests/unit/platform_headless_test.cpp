// The platform on the headless backend, in process: scripted keys, holds and closes served on
// the virtual clock, dates across midnight, shots, sound rendered to WAV, the line input and
// the ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "test_support.h"

namespace gorv {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

const std::string ZERO(1, '\0');
constexpr gfx::Pixel RED = gfx::rgba(255, 0, 0, 255);
constexpr gfx::Pixel BLUE = gfx::rgba(0, 0, 255, 255);

// One headless platform whose program folder is a fresh temp folder.
class Headless : public ::testing::Test {
 protected:
  ~Headless() override {
    p.reset();
    fs::current_path(oldCwd_);
    if (hadHome_) setenv("GORV_HOME", oldHome_.c_str(), 1);
    else unsetenv("GORV_HOME");
  }

  void start(const std::string& script, headless::Options o = {}) {
    if (!homeSaved_) {
      if (const char* h = std::getenv("GORV_HOME")) oldHome_ = h, hadHome_ = true;
      homeSaved_ = true;
    }
    setenv("GORV_HOME", dir.str().c_str(), 1);
    writeFile(dir / "input.txt", script);
    o.inputPath = dir / "input.txt";
    p.reset();
    p = std::make_unique<Platform>(makeHeadlessDevice(deviceFail_, o));
  }

  double now() { return p->device->now(); }

  // Waits for the next key the way a game loop does: polling an empty buffer.
  std::string waitKey() {
    for (;;)
      if (std::string k = p->inkey(); !k.empty()) return k;
  }

  TempDir dir;
  std::unique_ptr<Platform> p;

 private:
  Failures deviceFail_;
  fs::path oldCwd_ = fs::current_path();
  std::string oldHome_;
  bool hadHome_ = false;
  bool homeSaved_ = false;
};

TEST_F(Headless, ProgramFolderBecomesTheWorkingFolder) {
  start("");
  EXPECT_EQ(p->home(), dir.str() + "/");
  EXPECT_EQ(fs::current_path(), dir.path());
  EXPECT_EQ(p->args.size(), 0u);
  char a0[] = "gorv", a1[] = "-DEVMODE", a2[] = "two words";
  char* argv[] = {a0, a1, a2, nullptr};
  p->setArgs(3, argv);
  EXPECT_EQ(p->args, (std::vector<std::string>{"-DEVMODE", "two words"}));
}

TEST_F(Headless, KeyLoopReachesTheNextTimedEventWithoutRealTime) {
  start("2.5 key a\n100 key b\n");
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(p->inkey(), "");  // an empty poll costs a little virtual time
  EXPECT_GT(now(), 0);
  EXPECT_EQ(waitKey(), "a");
  EXPECT_GE(now(), 2.5);
  EXPECT_LT(now(), 2.502);
  EXPECT_EQ(waitKey(), "b");  // a long virtual wait, polled millisecond by millisecond
  // Waiting in real time would take the 100 virtual seconds (a bound that no load can reach
  // otherwise).
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(100));
}

TEST_F(Headless, KeysArriveInTheBufferFormInOrder) {
  start(
      "1 key up\n1 key down\n1 key left\n1 key right\n1 key f1\n1 key f12\n"
      "1 key enter\n1 key escape\n1 key backspace\n1 key tab\n1 key space\n1 key Q\n"
      "2 text a b,\n");
  const std::string expected[] = {ZERO + 'H', ZERO + 'P', ZERO + 'K', ZERO + 'M', ZERO + char(59),
                                  ZERO + char(134), "\r", "\x1b", "\b", "\t", " ", "Q",
                                  "a", " ", "b", ","};
  for (const auto& e : expected) EXPECT_EQ(waitKey(), e);
  // Keys that were pressed are not held.
  EXPECT_FALSE(p->keyHeld(KEY_UP));
  EXPECT_FALSE(p->keyHeld('q'));
  p->wait(1);
  EXPECT_EQ(p->inkey(), "");
}

TEST_F(Headless, HoldIsHeldForItsDurationAndBufferedOnce) {
  start("1 hold up 3\n1.5 hold A 1\n");
  p->wait(0.5);
  EXPECT_FALSE(p->keyHeld(KEY_UP));
  p->wait(0.6);  // 1.1
  EXPECT_TRUE(p->keyHeld(KEY_UP));
  EXPECT_FALSE(p->keyHeld(KEY_DOWN));
  p->wait(1.0);  // 2.1
  EXPECT_TRUE(p->keyHeld('a'));
  EXPECT_TRUE(p->keyHeld('A'));
  p->wait(0.5);  // 2.6: the letter is up again
  EXPECT_FALSE(p->keyHeld('a'));
  EXPECT_TRUE(p->keyHeld(KEY_UP));
  p->wait(1.3);  // 3.9
  EXPECT_TRUE(p->keyHeld(KEY_UP));
  p->wait(0.2);  // 4.1
  EXPECT_FALSE(p->keyHeld(KEY_UP));
  // Each hold entered the buffer once, when pressed, without repeating.
  EXPECT_EQ(p->inkey(), ZERO + 'H');
  EXPECT_EQ(p->inkey(), "A");
  EXPECT_EQ(p->inkey(), "");
}

TEST_F(Headless, CloseRequestIsHeldUntilAskedAndAskingClearsIt) {
  start("1 close\n2 close\n");
  EXPECT_FALSE(p->takeCloseRequest());  // the first ask: from now on a close is reported
  p->wait(1.5);
  EXPECT_TRUE(p->takeCloseRequest());
  EXPECT_FALSE(p->takeCloseRequest());
  p->wait(1.0);
  EXPECT_TRUE(p->takeCloseRequest());
}

TEST_F(Headless, ClearKeysEmptiesTheBuffer) {
  start("0 text abc\n");
  p->wait(0.1);
  p->clearKeys();
  EXPECT_EQ(p->inkey(), "");
}

TEST_F(Headless, PacingRunsOnTheVirtualClock) {
  start("");
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 601; ++i) p->limit(60);  // the first call only sets the deadline
  EXPECT_NEAR(now(), 10.0, 1e-6);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));  // not paced in real time
  p->wait(2.5);
  EXPECT_NEAR(now(), 12.5, 1e-6);
  p->limit(1.0 / 61);
  EXPECT_EQ(p->fail.lastCode, 5);
}

TEST_F(Headless, VirtualDayStartsAtNoonOfToday) {
  start("");
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char today[16];
  std::strftime(today, sizeof today, "%m-%d-%Y", &tm);
  EXPECT_EQ(p->dateText(), today);
  EXPECT_EQ(p->timeText(), "12:00:00");
  EXPECT_NEAR(p->timer(), 43200, 1e-6);
}

TEST_F(Headless, DateMovesOnAtVirtualMidnight) {
  struct Case {
    int y, m, d;
    const char* before;
    const char* after;
  } cases[] = {
      {2023, 12, 31, "12-31-2023", "01-01-2024"},
      {2024, 2, 28, "02-28-2024", "02-29-2024"},
      {2023, 2, 28, "02-28-2023", "03-01-2023"},
      {2024, 4, 30, "04-30-2024", "05-01-2024"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    headless::Options o;
    o.clockStart = 23 * 3600 + 59 * 60 + 59;
    o.year = c.y;
    o.month = c.m;
    o.day = c.d;
    start("", o);
    EXPECT_EQ(p->dateText(), c.before);
    EXPECT_EQ(p->timeText(), "23:59:59");
    EXPECT_NEAR(p->timer(), std::floor(86399 * 18.2) / 18.2, 1e-6);
    p->wait(0.9);
    EXPECT_EQ(p->timeText(), "23:59:59");
    p->wait(0.2);  // 00:00:00.1 of the next day
    EXPECT_EQ(p->dateText(), c.after);
    EXPECT_EQ(p->timeText(), "00:00:00");
    EXPECT_NEAR(p->timer(), 1 / 18.2, 1e-6);  // back near 0, in 1/18.2 s steps
    LocalTime lt = p->localTime();
    EXPECT_NEAR(lt.secondsSinceMidnight, 0.1, 1e-6);
    p->wait(61);
    EXPECT_EQ(p->timeText(), "00:01:01");
  }
}

gfx::Image loadPng(Platform& p, const std::string& path) {
  int h = p.images.load(path);
  const gfx::Image* img = p.images.peek(h);
  return img ? *img : gfx::Image{};
}

TEST_F(Headless, ShotWritesTheScreenImageAsItStands) {
  start("1 shot first.png\n3 shot second.png\n");
  ASSERT_TRUE(p->newScreen(32, 24));
  p->autoPresent(false);
  p->images.fillBox(p->screen(), 0, 0, 31, 23, RED);
  p->images.fillBox(p->screen(), 4, 5, 6, 7, gfx::rgba(10, 200, 30, 255));
  gfx::Image first = *p->images.peek(p->screen());
  p->present();
  p->wait(2);
  // Drawn but not presented: the shot still shows the screen image as it is now.
  p->images.fillBox(p->screen(), 0, 0, 31, 23, BLUE);
  p->wait(2);
  ASSERT_TRUE(fs::exists(dir / "first.png"));  // relative to the working folder
  gfx::Image a = loadPng(*p, "first.png");
  EXPECT_EQ(a.width, 32);
  EXPECT_EQ(a.height, 24);
  EXPECT_EQ(a.pixels, first.pixels);
  gfx::Image b = loadPng(*p, dir / "second.png");
  ASSERT_EQ(b.pixels.size(), 32u * 24u);
  EXPECT_EQ(b.pixels[0], BLUE);
  EXPECT_EQ(b.pixels[5 * 32 + 4], BLUE);
}

TEST_F(Headless, ShotDuringLineInputShowsTheTypedEcho) {
  start("0.1 text abc\n0.5 shot typing.png\n1 key enter\n");
  gfx::Image blank = *p->images.peek(p->screen());
  EXPECT_EQ(p->inputText("? "), "abc");
  gfx::Image shot = loadPng(*p, "typing.png");
  ASSERT_EQ(shot.pixels.size(), blank.pixels.size());
  EXPECT_NE(shot.pixels, blank.pixels);
  // By then the prompt and the three letters stood on the first row, nothing below it.
  gfx::Image now = *p->images.peek(p->screen());
  EXPECT_EQ(shot.pixels, now.pixels);
}

TEST_F(Headless, NewScreenReplacesTheOldOneOrRefusesABadSize) {
  start("");
  int first = p->screen();
  EXPECT_EQ(p->images.peek(first)->width, DEFAULT_SCREEN_WIDTH);
  EXPECT_EQ(p->images.peek(first)->height, DEFAULT_SCREEN_HEIGHT);
  EXPECT_EQ(p->text.target(), first);
  for (auto [w, h] : {std::pair{0, 100}, {100, 0}, {-5, 10}}) {
    int before = p->fail.count;
    EXPECT_FALSE(p->newScreen(w, h));
    EXPECT_EQ(p->fail.count, before + 1);
    EXPECT_EQ(p->fail.lastCode, 5);
    EXPECT_EQ(p->screen(), first);
    EXPECT_TRUE(p->images.live(first));
  }
  p->text.selectFont(gfx::FONT_BUILTIN_8);
  ASSERT_TRUE(p->newScreen(320, 200));
  EXPECT_NE(p->screen(), first);
  EXPECT_FALSE(p->images.live(first));
  EXPECT_EQ(p->text.target(), p->screen());
  EXPECT_EQ(p->text.font(), gfx::FONT_BUILTIN_16);
  EXPECT_EQ(p->images.peek(p->screen())->width, 320);
}

// Types `script` into inputText after some printed lines and returns the result and screen.
struct Typed {
  std::string result;
  gfx::Image screen;
};

class LineInput : public Headless {
 protected:
  Typed type(const std::string& script, int linesBefore = 0, bool number = false, double* value = nullptr) {
    start(script);
    for (int i = 0; i < linesBefore; ++i) p->text.print("line " + std::to_string(i));
    Typed t;
    if (number) {
      *value = p->inputNumber("INSERT VALUE> ? ");
    } else {
      t.result = p->inputText(">? ");
    }
    p->text.print("after");
    t.screen = *p->images.peek(p->screen());
    return t;
  }
};

TEST_F(LineInput, TextItemRules) {
  struct Case {
    const char* typed;  // the text event's characters, then Enter
    const char* result;
  } cases[] = {
      {"save game", "save game"},
      {"  padded  ", "  padded  "},           // blanks kept at both ends
      {"a,b", "ab"},                          // a comma outside quotes is not taken
      {"\"a,b\" c", "a,b c"},                 // between quotes it is; quotes dropped
      {"say \"hi, you\", ok", "say hi, you ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(type(std::string("0.1 text ") + c.typed + "\n0.2 key enter\n").result, c.result);
  }
  // Cursor, function and control keys type nothing; Enter alone gives the empty text.
  EXPECT_EQ(type("0.1 key up\n0.1 key f1\n0.1 key escape\n0.1 key tab\n0.2 key enter\n").result, "");
}

TEST_F(LineInput, BackspaceEditsAndTheScreenShowsOnlyTheFinalLine) {
  Typed edited = type("0.1 text helo\n0.2 key backspace\n0.3 key backspace\n0.4 text llo, yoo\n"
                      "0.5 key backspace\n0.6 text u\n0.7 key enter\n");
  Typed direct = type("0.1 text hello you\n0.2 key enter\n");
  EXPECT_EQ(edited.result, "hello you");
  EXPECT_EQ(direct.result, "hello you");
  EXPECT_EQ(edited.screen.pixels, direct.screen.pixels);
  // Backspace on an empty line does nothing.
  EXPECT_EQ(type("0.1 key backspace\n0.2 text x\n0.3 key enter\n").result, "x");
  // A backspaced quote gives the comma rule back its meaning.
  EXPECT_EQ(type("0.1 text \"\n0.2 key backspace\n0.3 text a,b\n0.4 key enter\n").result, "ab");
}

TEST_F(LineInput, EditingAWrappedLineAtTheBottomOfTheScreen) {
  // 30 lines scroll the 25-row screen; 100 characters wrap and scroll again.
  std::string longText(100, 'x');
  for (int i = 0; i < 100; ++i) longText[size_t(i)] = char('a' + i % 26);
  Typed edited = type("0.1 text " + longText + "QQQ\n0.2 key backspace\n0.3 key backspace\n"
                      "0.4 key backspace\n0.5 key enter\n", 30);
  Typed direct = type("0.1 text " + longText + "\n0.2 key enter\n", 30);
  EXPECT_EQ(edited.result, longText);
  EXPECT_EQ(edited.screen.pixels, direct.screen.pixels);
}

TEST_F(LineInput, NumberItemTakesOnlyKeysThatKeepANumber) {
  struct Case {
    const char* typed;
    double value;
  } cases[] = {
      {"42", 42},          {"-3.5", -3.5},       {"1x2", 12},         {"1.2.3", 1.23},
      {"1.5E2", 150},      {"2d-1", 0.2},        {"e5", 5},           {"&HFF", 255},
      {"&O17", 15},        {"&B101", 5},         {"&HZ1", 1},         {"--4", -4},
      {" 7", 7},           {"abc", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    double v = -1;
    type(std::string("0.1 text ") + c.typed + "\n0.2 key enter\n", 0, true, &v);
    EXPECT_DOUBLE_EQ(v, c.value);
  }
  double v = -1;
  type("0.1 key enter\n", 0, true, &v);  // an empty entry
  EXPECT_EQ(v, 0);
}

TEST_F(LineInput, CloseDuringInputStaysPending) {
  start("0.1 close\n0.2 text x\n0.3 key enter\n");
  EXPECT_FALSE(p->takeCloseRequest());
  EXPECT_EQ(p->inputText("? "), "x");
  EXPECT_TRUE(p->takeCloseRequest());
}

TEST_F(Headless, EndAfterKeyEmptiesTheBufferAndWaitsForAKey) {
  headless::Options o;
  o.printLog = dir / "printed.txt";
  start("0 key z\n2 key a\n", o);
  p->text.print("=== REPORT ===");
  p->wait(1);  // "z" waits in the buffer and must not end the wait
  try {
    p->endAfterKey(3);
    FAIL() << "endAfterKey returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 3);
  }
  EXPECT_GE(now(), 2);
  EXPECT_EQ(p->text.cursorRow(), p->text.rows());  // on the bottom line
  const gfx::Image& s = *p->images.peek(p->screen());
  bool drawn = false;
  for (int y = s.height - 16; y < s.height; ++y)
    for (int x = 0; x < 200; ++x) drawn = drawn || s.pixels[size_t(y) * s.width + x] != s.pixels[0];
  EXPECT_TRUE(drawn);
  p.reset();
  EXPECT_EQ(readFile(dir / "printed.txt"), "=== REPORT ===\nPress any key to continue");
}

TEST_F(Headless, CloseDuringTheEndsWaitEndsAtOnce) {
  start("1 close\n");
  p->takeCloseRequest();
  EXPECT_THROW(p->endAfterKey(0), ProgramEnd);
  EXPECT_NEAR(now(), 1, 0.05);
  try {
    p->endNow(9);
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 9);
  }
}

TEST_F(Headless, PrintLogAndConsole) {
  headless::Options o;
  o.printLog = dir / "printed.txt";
  start("", o);
  p->text.print("HELLO");
  p->text.print("WORLD", false);
  testing::internal::CaptureStdout();
  p->consoleWrite("hidden");
  p->consoleEnable(true);
  p->consoleTitle("Gorv Console");
  p->consoleWrite("shown");
  p->consoleEnable(false);
  p->consoleWrite("hidden again");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown\n");
  p.reset();
  EXPECT_EQ(readFile(dir / "printed.txt"), "HELLO\nWORLD");
}

// The parts of a 16-bit stereo WAV file.
struct Wav {
  bool ok = false;
  int channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;
};

uint32_t le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + size_t(i)]);
  return v;
}

Wav readWav(const std::string& path) {
  Wav w;
  std::string s = readFile(path);
  if (s.size() < 44 || s.compare(0, 4, "RIFF") || s.compare(8, 8, "WAVEfmt ") || s.compare(36, 4, "data"))
    return w;
  if (le32(s, 4) != le32(s, 40) + 36) return w;
  w.channels = static_cast<unsigned char>(s[22]);
  w.rate = int(le32(s, 24));
  w.bits = static_cast<unsigned char>(s[34]);
  uint32_t bytes = le32(s, 40);
  if (bytes > s.size() - 44) return w;
  w.samples.resize(bytes / 2);
  std::memcpy(w.samples.data(), s.data() + 44, bytes);
  w.ok = true;
  return w;
}

TEST_F(Headless, SoundIsRenderedInStepWithTheVirtualClock) {
  headless::Options o;
  o.audioOut = dir / "out.wav";
  start("", o);
  ASSERT_TRUE(p->sound.hasOutput());
  p->wait(0.25);
  p->sound.tone(440, 0.5);  // from 0.25 to 0.75
  p->wait(1.0);
  p->inkey();               // an empty poll: one more millisecond
  p.reset();
  Wav w = readWav(dir / "out.wav");
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.channels, 2);
  EXPECT_EQ(w.rate, 48000);
  EXPECT_EQ(w.bits, 16);
  EXPECT_EQ(w.samples.size(), size_t(std::llround(1.251 * 48000)) * 2);  // exactly the time that passed
  auto rms = [&](double from, double to) {
    double sum = 0;
    size_t a = size_t(from * 48000), b = size_t(to * 48000);
    for (size_t i = a; i < b; ++i) sum += double(w.samples[2 * i]) * w.samples[2 * i];
    return std::sqrt(sum / double(b - a));
  };
  EXPECT_LT(rms(0.0, 0.24), 1.0);   // silence before the tone
  EXPECT_GT(rms(0.3, 0.7), 1000);   // the tone
  EXPECT_LT(rms(0.8, 1.25), 1.0);   // and after it
  int crossings = 0;
  for (size_t i = size_t(0.3 * 48000); i < size_t(0.7 * 48000); ++i)
    if ((w.samples[2 * i] < 0) != (w.samples[2 * i + 2] < 0)) ++crossings;
  EXPECT_NEAR(crossings, 2 * 440 * 0.4, 8);
}

}  // namespace
}  // namespace gorv
