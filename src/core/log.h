// The console log: one line per event, echoed to the console window.
#pragma once
#include <string>

namespace gorv {

struct Engine;

// Writes EVENTTITLE, EVENTDATA, EVENTNUMBER as one log line and clears them.
void WRITECONSOLELOG(Engine& e);
void WRITEERRORLOG(Engine& e);
void LOGBOOT(Engine& e);
void LOGQUIT(Engine& e);

// Sets the three request variables and calls WRITECONSOLELOG.
void logEvent(Engine& e, const std::string& title, const std::string& data, double number = 0);

}  // namespace gorv
