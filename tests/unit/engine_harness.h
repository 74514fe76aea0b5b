// A fresh engine over a headless platform, in-process, with its program folder in a temporary
// folder, the error manager armed, and everything printed on the screen collected.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "platform/fail.h"
#include "test_support.h"
#include "world_capacities.h"

namespace gorv::test {

// An error line of the log from column 29: code, location and description in their zones.
inline std::string errorLine(int code, int where, const std::string& description) {
  return zoned({"ERROR:  " + std::to_string(code) + " ", "LINE:  " + std::to_string(where) + " ", description});
}

class EngineTest : public ::testing::Test {
 protected:
  // `input`: the headless input script; the default presses a key at 1 s, which ends the
  // wait of a fatal report.
  void start(const std::string& input = "1 key space\n") {
    writeFile(dir / "input.txt", input);
    if (saved_.empty()) {
      // The platform makes its program folder the working folder: put both back afterwards.
      cwd_ = std::filesystem::current_path();
      for (const char* name : kVariables) {
        const char* v = std::getenv(name);
        saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
      }
    }
    ::setenv("GORV_PLATFORM", "headless", 1);
    ::setenv("GORV_HOME", dir.str().c_str(), 1);
    ::setenv("GORV_INPUT", (dir / "input.txt").c_str(), 1);
    ::setenv("GORV_DATE", "06-15-2024", 1);
    ::setenv("GORV_CLOCK_START", "09:30:00", 1);
    ::setenv("GORV_MAX_SECONDS", "60", 1);
    ::unsetenv("GORV_PRINT_LOG");
    ::unsetenv("GORV_AUDIO_OUT");
    platform = std::make_unique<Platform>();
    engine = std::make_unique<Engine>(*platform);
    platform->text.printed = [this](const std::string& s) { printedText += s; };
    ARMERRORMANAGER(*engine);
    e().boot.CONSOLELOG = logPath();
    writeFile(dir / "data/.keep", "");
    e().meta.CONSOLELOGGING = 1;
  }

  void TearDown() override {
    engine.reset();
    platform.reset();
    if (saved_.empty()) return;
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    saved_.clear();
    std::error_code ec;
    std::filesystem::current_path(cwd_, ec);
  }

  Engine& e() { return *engine; }
  std::string logPath() const { return dir / "data/consolelog.txt"; }
  std::string log() const { return readFile(logPath()); }
  std::vector<std::string> logLines() const { return splitLines(log(), "\r\n"); }
  // The lines from column 29 on (after the date and the time).
  std::vector<std::string> logBodies() const {
    std::vector<std::string> out;
    for (const auto& l : logLines()) out.push_back(l.size() > 28 ? l.substr(28) : "");
    return out;
  }
  std::vector<std::string> printed() const { return splitLines(printedText, "\n"); }
  void clearLog() { std::filesystem::remove(logPath()); }
  // The log's event and error lines, without the header line of a new log.
  std::vector<std::string> events() const {
    std::vector<std::string> b = logBodies();
    if (!b.empty() && b.front() == "Gorv CONSOLE LOG") b.erase(b.begin());
    return b;
  }
  static std::string ev(const std::string& title, const std::string& text, const std::string& number = "") {
    return zoned({title, text}) + number;
  }
  static std::string err(int code, int location, const std::string& description) {
    return errorLine(code, location, description);
  }

  static constexpr const char* kVariables[] = {"GORV_PLATFORM", "GORV_HOME", "GORV_INPUT", "GORV_DATE",
                                               "GORV_CLOCK_START", "GORV_MAX_SECONDS", "GORV_PRINT_LOG",
                                               "GORV_AUDIO_OUT"};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::filesystem::path cwd_;

  TempDir dir;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Engine> engine;
  std::string printedText;
};

}  // namespace gorv::test
