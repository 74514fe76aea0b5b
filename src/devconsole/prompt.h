// The developer prompt and the debug overlays.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace gorv {

struct Engine;
struct Failures;

// PROMPTRESULT: what the line came to. "OK!" follows only Done.
enum class PromptResult { None = 0, Done = 1, BadArgument = 2, Failed = 3 };

// The developer prompt's state.
struct PromptState {
  std::string PROMPT;         // the line as typed, case kept
  std::string ACTION;         // the command word, lower case
  std::string VALUE;          // the argument, lower case ("now", "hang", ...)
  PromptResult PROMPTRESULT = PromptResult::None;  // TEMP: the line's result (Failed: the command
                                                  // printed so; no "OK!")
  float typedNumber = 0;      // TEMP5: the last number typed for `change`; kept from line to line
  std::string typedText;      // TEMP1: the last text typed for `change`; kept from line to line
  std::string CONFIRM;        // the answer typed to `markgone`'s question
  float LISTPOS = 0;          // `markback`'s position in the pocket list; 0 outside it
  float PROMPTQUIT = 0;       // 1 while a `system` line runs (LOGQUIT reads it with VALUE)

  // The debug overlay: whether its mouse mode took a pending mouse event this frame, and the
  // row it builds, kept so that drawing the overlay on every frame allocates nothing.
  float MOUSE = 0;
  std::string hudRow;
};

// Opens the developer prompt (developer mode, "\" or "/" during play) and returns when an empty
// line closes it, or after a `script` line has been answered.
void RUNPROMPT(Engine& e);

// The twelve simple commands (`save` ... `shell`) of the line in ACTION and VALUE; set
// PROMPTRESULT.
void PROMPTSIMPLECOMMANDS(Engine& e);
// The answer to one line by PROMPTRESULT: the log line (appended by the prompt itself), the
// screen line and the console window line.
void PROMPTREPORT(Engine& e);

// The prompt's `system` and `display` commands: act on VALUE, set PROMPTRESULT.
void PROMPTSYSTEM(Engine& e);
void PROMPTDISPLAY(Engine& e);

// Makes the prompt pair of the colour table the current text and background colours.
void setPromptColours(Engine& e);
// Prints a text at the text cursor and ends the screen line.
void promptPrint(Engine& e, const std::string& text);
// Answers a command by what it did: `done` printed and PROMPTRESULT Done, or `failed` printed and
// PROMPTRESULT Failed (no "OK!" follows; the failure's error line is in the log). An empty text
// prints nothing.
void promptAnswer(Engine& e, bool done, const std::string& doneText, const std::string& failedText);

// Sees the failures raised while it lives, each still handed on to the error manager, so that
// a command can tell whether what it announces was done.
class FailureWatch {
 public:
  explicit FailureWatch(Engine& e);
  ~FailureWatch();
  FailureWatch(const FailureWatch&) = delete;
  FailureWatch& operator=(const FailureWatch&) = delete;

  // Whether a failure other than an invalid handle was raised. An image that is missing is no
  // failure until it is used, and reloads free their sets a second time: both leave only
  // invalid handles behind.
  bool failed() const;
  bool raised(int code) const;

 private:
  Failures& fail_;
  std::function<void(int code, int location)> handOn_;
  std::vector<int> codes_;
};

// The prompt's `change` and `whatis` commands: act on ACTION and VALUE, set PROMPTRESULT.
void PROMPTCHANGE(Engine& e);
void PROMPTWHATIS(Engine& e);

// Prints the rows of the current debug overlay mode at the top left of the frame.
void DRAWHUD(Engine& e);

}  // namespace gorv
