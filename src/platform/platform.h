// The platform as the engine sees it: one object holding the device backend and the shared
// services. A test makes one with the headless device; main makes one with makeDevice().
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/fail.h"
#include "platform/gfx/image.h"
#include "platform/gfx/text.h"
#include "platform/sound/sound.h"
#include "platform/sys/sys.h"

namespace gorv {

// The default text screen that exists before the game sets up its own: 80 x 25 cells of the
// built-in 16-pixel font.
constexpr int DEFAULT_SCREEN_WIDTH = 640;
constexpr int DEFAULT_SCREEN_HEIGHT = 400;
// Its colours: light grey text on black.
constexpr gfx::Pixel DEFAULT_TEXT_COLOUR = gfx::rgba(170, 170, 170, 255);
constexpr gfx::Pixel DEFAULT_BACKGROUND_COLOUR = gfx::rgba(0, 0, 0, 255);

class Platform {
 public:
  // Takes a device; null makes one from the environment (GORV_PLATFORM). argc/argv are main's
  // (the program name first). The program folder (GORV_HOME, else the executable's folder)
  // becomes the working folder. The default text screen is made, shown automatically, and
  // the sound output opened.
  explicit Platform(std::unique_ptr<Device> device = nullptr, int argc = 0, char** argv = nullptr);
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  Failures fail;
  std::unique_ptr<Device> device;
  gfx::Images images;
  gfx::Text text;
  sound::Sound sound;
  sys::Pacer pacer;
  sys::Random random;
  std::vector<std::string> args;   // command-line arguments, without the program name
  void setArgs(int argc, char** argv);

  // Screen: the image every subsystem draws on. A new one of size 0 or less is error 5.
  int screen() const { return screen_; }
  bool newScreen(int width, int height);
  void present();                  // explicit presenting of the screen now
  void autoPresent(bool on);       // the device keeps showing the screen by itself
  bool autoPresenting() const { return autoPresent_; }
  void setFullscreen(bool on);

  // Time.
  double timer();                  // seconds since midnight in 1/18.2 s steps
  LocalTime localTime();
  std::string dateText();          // MM-DD-YYYY
  std::string timeText();          // HH:MM:SS
  void wait(double seconds);       // pumps input while waiting
  void limit(double rate);         // frame pacing (shared deadline)

  // Keyboard and mouse.
  std::string inkey();             // "" | one char | "\0" + scan code
  bool keyHeld(int code);
  void clearKeys();
  // One typed item after a prompt text, echoed at the text cursor; ended by Enter, which also
  // ends the screen line; backspace takes back the last character. Text: a comma is taken only
  // between double quotes, and the quotes are dropped from the result (blanks are kept).
  // Number: only keys that keep the item a valid number are taken; an empty entry gives 0.
  // A close request meanwhile stays pending.
  std::string inputText(const std::string& prompt);
  double inputNumber(const std::string& prompt);
  MouseEvent nextMouse();
  bool takeCloseRequest();

  // Console window.
  void consoleEnable(bool on);
  void consoleTitle(const std::string& title);
  void consoleWrite(const std::string& line);

  void beep();

  // Outside programs, as argument vectors (see sys.h for the results).
  int runHidden(const std::vector<std::string>& argv);             // waits; no window on this system
  int runLeavingFullscreen(const std::vector<std::string>& argv);  // waits; fullscreen returns after
  int startProgram(const std::vector<std::string>& argv);          // does not wait
  int runShellLine(const std::string& line);  // the prompt's `shell`: /bin/sh, leaving fullscreen

  // Ends. Both unwind with ProgramEnd; endAfterKey first shows "Press any key to continue" on
  // the bottom line, empties the key buffer and waits for a key (a close request ends at once).
  [[noreturn]] void endNow(int exitCode = 0);
  [[noreturn]] void endAfterKey(int exitCode = 0);

  std::string tag() const;         // the platform's tag text ("[LINUX]" ...)
  const std::string& home() const { return home_; }  // the program folder, with "/"

 private:
  std::string readItem(const std::string& prompt, bool number);

  int screen_ = -1;
  bool autoPresent_ = false;
  std::string home_;
};

}  // namespace gorv
