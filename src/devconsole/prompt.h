// The developer prompt and the debug overlays.
#pragma once
#include <string>

namespace gorv {

struct Engine;

// The developer prompt's state.
struct PromptState {
  std::string PROMPT;         // the line as typed, case kept
  std::string ACTION;         // the command word, lower case
  std::string VALUE;          // the argument, lower case ("now", "hang", ...)
  float TEMP = 0;             // PROMPTRESULT of the line: 0 no command, 1 done, 2 bad argument,
                              // 3 done but failed (the command printed so; no "OK!")
  float TEMP5 = 0;            // the last number typed for `change`; kept from line to line
  std::string TEMP1;          // the last text typed for `change`; kept from line to line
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
// PROMPTRESULT (TEMP).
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

// The prompt's `change` and `whatis` commands: act on ACTION and VALUE, set PROMPTRESULT.
void PROMPTCHANGE(Engine& e);
void PROMPTWHATIS(Engine& e);

// Prints the rows of the current debug overlay mode at the top left of the frame.
void DRAWHUD(Engine& e);

}  // namespace gorv
