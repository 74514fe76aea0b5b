// The console log. The file is opened and closed for every line, so that between two lines it
// is always complete on disk and nothing is lost when the process ends abruptly.
#include "core/log.h"

#include "core/engine.h"
#include "core/locations.h"
#include "platform/files/paths.h"
#include "platform/files/textfile.h"

namespace gorv {

namespace {

using loc::step;

// Date and time, the first two zones of every line.
files::Line stamp(Engine& e) {
  files::Line line;
  line.text(e.p.dateText()).zone().text(e.p.timeText());
  return line;
}

// Writes the header line into a new file when the log does not exist yet.
void headerIfMissing(Engine& e, int where) {
  at(e, where);
  if (files::fileExists(e.boot.CONSOLELOG)) return;
  files::Line header = stamp(e);
  header.zone().text("Gorv CONSOLE LOG");
  files::Writer log(e.p.fail);
  if (log.create(e.boot.CONSOLELOG)) {
    log.write(header);
    log.close();
  }
}

// Appends one line; opening for appending creates a missing file (without a header).
void appendLine(Engine& e, const files::Line& line, int where) {
  at(e, where);
  files::Writer log(e.p.fail);
  if (log.append(e.boot.CONSOLELOG)) {
    log.write(line);
    log.close();
  }
}

void echo(Engine& e, const files::Line& line, int where) {
  at(e, where);
  e.p.consoleWrite(line.str());
}

// A marker line (boot or quit) under the two switches.
void writeMarker(Engine& e, loc::Routine r, int fileStep, int consoleStep, const std::string& marker) {
  files::Line line = stamp(e);
  line.zone().text(marker);
  if (e.meta.CONSOLELOGGING == 1) {
    headerIfMissing(e, step(r, fileStep));
    appendLine(e, line, step(r, fileStep));
  }
  if (e.meta.DISPLAYCONSOLE == 1) echo(e, line, step(r, consoleStep));
}

}  // namespace

void WRITECONSOLELOG(Engine& e) {
  KeepLocation keep(e);
  // Events come every frame in places; with both outputs off no line is built at all.
  if (e.meta.CONSOLELOGGING == 1 || e.meta.DISPLAYCONSOLE == 1) {
    files::Line line = stamp(e);
    line.zone().text(e.log.EVENTTITLE).zone().text(e.log.EVENTDATA);
    if (e.log.EVENTNUMBER != 0) line.join().num(e.log.EVENTNUMBER);

    if (e.meta.CONSOLELOGGING == 1) {
      headerIfMissing(e, step(loc::WRITECONSOLELOG, 11));
      appendLine(e, line, step(loc::WRITECONSOLELOG, 12));
    }
    if (e.meta.DISPLAYCONSOLE == 1) echo(e, line, step(loc::WRITECONSOLELOG, 2));
  }

  at(e, step(loc::WRITECONSOLELOG, 3));
  e.log.EVENTTITLE.clear();
  e.log.EVENTDATA.clear();
  e.log.EVENTNUMBER = 0;
}

void WRITEERRORLOG(Engine& e) {
  KeepLocation keep(e);
  files::Line line = stamp(e);
  line.zone().text("ERROR: ").join().num(int32_t(e.err.code));
  line.zone().text("LINE: ").join().num(int32_t(e.err.location));
  line.zone().text(e.err.ERRDESCRIPTION);

  // No header here: an error line recreates a deleted log without one.
  if (e.meta.CONSOLELOGGING == 1) appendLine(e, line, step(loc::WRITEERRORLOG, 1));
  if (e.meta.DISPLAYCONSOLE == 1) echo(e, line, step(loc::WRITEERRORLOG, 2));
}

void LOGBOOT(Engine& e) {
  KeepLocation keep(e);
  writeMarker(e, loc::LOGBOOT, 1, 2, "=== SYSTEM BOOT ===");
}

void LOGQUIT(Engine& e) {
  KeepLocation keep(e);
  at(e, step(loc::LOGQUIT, 1));
  // Each later true test overwrites the earlier: a fatal error during the shutdown still
  // closes the run as a quit.
  e.log.quitMarker.clear();
  if (e.err.ERRORCRASH == 1) e.log.quitMarker = "=== GURU MEDITATION ===";
  if (e.quit.USERQUIT == 1) e.log.quitMarker = "=== SYSTEM QUIT ===";
  if (e.prompt.PROMPTQUIT == 1 && e.prompt.VALUE == "hang") e.log.quitMarker = "=== SYSTEM HUNG ===";
  if (e.prompt.PROMPTQUIT == 1 && e.prompt.VALUE == "now") e.log.quitMarker = "=== SYSTEM HALT ===";

  writeMarker(e, loc::LOGQUIT, 2, 3, e.log.quitMarker);

  at(e, step(loc::LOGQUIT, 4));
  e.log.quitMarker.clear();
}

void logEvent(Engine& e, const std::string& title, const std::string& data, double number) {
  e.log.EVENTTITLE = title;
  e.log.EVENTDATA = data;
  e.log.EVENTNUMBER = float(number);
  WRITECONSOLELOG(e);
}

}  // namespace gorv
