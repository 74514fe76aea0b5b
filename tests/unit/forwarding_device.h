// A device that hands every call to an inner device, for tests that record some of the calls:
// derive from it and override only what is recorded (calling the base to pass it on).
#pragma once
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/device.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace gorv::test {

class ForwardingDevice : public Device {
 public:
  // The inner headless device is made on attach, when the platform's failure reporting
  // exists: from the environment as it is then ...
  ForwardingDevice() : makeOnAttach_(true) {}
  // ... or from these options.
  explicit ForwardingDevice(headless::Options options) : options_(std::move(options)), makeOnAttach_(true) {}
  // In front of a device the platform already has (and has attached): attach does nothing.
  explicit ForwardingDevice(std::unique_ptr<Device> inner) : inner_(std::move(inner)), makeOnAttach_(false) {}

  void attach(Platform& platform) override {
    if (!makeOnAttach_) return;
    inner_ = options_ ? makeHeadlessDevice(platform.fail, *options_) : makeHeadlessDevice(platform.fail);
    inner_->attach(platform);
  }
  void setTitle(const std::string& t) override { inner_->setTitle(t); }
  void setIcon(const gfx::Image& icon) override { inner_->setIcon(icon); }
  void setVisible(bool v) override { inner_->setVisible(v); }
  void setScreenSize(int w, int h) override { inner_->setScreenSize(w, h); }
  void setFullscreen(bool on) override { inner_->setFullscreen(on); }
  bool fullscreen() const override { return inner_->fullscreen(); }
  void allowFullscreenShortcut(bool allow) override { inner_->allowFullscreenShortcut(allow); }
  void showPointer(bool show) override { inner_->showPointer(show); }
  void present(const gfx::Image& screen) override { inner_->present(screen); }
  void setAutoPresent(const gfx::Image* screen) override { inner_->setAutoPresent(screen); }
  void pump() override { inner_->pump(); }
  bool keyHeld(int code) override { return inner_->keyHeld(code); }
  std::string nextKey() override { return inner_->nextKey(); }
  void clearKeys() override { inner_->clearKeys(); }
  MouseEvent nextMouse() override { return inner_->nextMouse(); }
  void mousePosition(int& x, int& y) override { inner_->mousePosition(x, y); }
  bool takeCloseRequest() override { return inner_->takeCloseRequest(); }
  double now() override { return inner_->now(); }
  void sleep(double seconds) override { inner_->sleep(seconds); }
  LocalTime localTime() override { return inner_->localTime(); }
  void consoleEnable(bool on) override { inner_->consoleEnable(on); }
  void consoleTitle(const std::string& t) override { inner_->consoleTitle(t); }
  void consoleWrite(const std::string& line) override { inner_->consoleWrite(line); }
  void openSound(sound::Sound& s) override { inner_->openSound(s); }
  [[noreturn]] void exitNow(int code) override {
    inner_->exitNow(code);
    std::abort();  // not reached: the inner device ends the process
  }

 private:
  std::optional<headless::Options> options_;
  std::unique_ptr<Device> inner_;
  bool makeOnAttach_;
};

}  // namespace gorv::test
