// The error manager. Recoverable failures are logged and the failing routine goes on with its
// next step (the hook simply returns); fatal ones print the report on whatever screen exists
// and end the program after a key press, unwinding with ProgramEnd.
#include "core/errors.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/engine.h"
#include "core/locations.h"
#include "core/log.h"
#include "platform/files/textfile.h"

namespace gorv {

namespace {

using loc::step;

struct Row {
  int code;
  const char* description;
};

// Looked up in this order; the first matching row decides.
constexpr Row kRecoverable[] = {
    {error::SyntaxError, "SYNTAX ERROR"},
    {error::OutOfData, "OUT OF DATA"},
    {error::IllegalFunctionCall, "ILLEGAL FUNCTION CALL"},
    {error::Overflow, "OVERFLOW"},
    {error::LabelNotFound, "GOTO OR GOSUB LABEL NOT FOUND"},
    {error::SubscriptOutOfRange, "SUBSCRIPT OUT OF RANGE"},
    {error::DuplicateDefinition, "DUPLICATE DEFINITION"},
    {error::DivisionByZero, "DIVISION BY ZERO"},
    {error::IllegalInDirectMode, "ILLEGAL IN DIRECT MODE"},
    {error::TypeMismatch, "TYPE MISMATCH"},
    {error::OutOfStringSpace, "OUT OF STRING SPACE"},
    {error::StringFormulaTooComplex, "STRING FORMULA TOO COMPLEX"},
    {error::FunctionNotDefined, "FUNCTION NOT DEFINED"},
    {error::NoResume, "NO RESUME - RESUME REQUIRED"},
    {error::ResumeWithoutError, "RESUME WITHOUT ERROR"},
    {error::DeviceTimeout, "DEVICE TIMEOUT"},
    {error::DeviceFault, "DEVICE FAULT"},
    {error::ForWithoutNext, "FOR WITHOUT NEXT"},
    {error::PrinterOutOfPaper, "PRINTER OUT OF PAPER"},
    {error::ArgumentCountMismatch, "ARGUMENT COUNT MISMATCH"},
    {error::ArrayNotDefined, "ARRAY NOT DEFINED"},
    {error::VariableRequired, "VARIABLE REQUIRED"},
    {error::FieldOverflow, "FIELD OVERFLOW"},
    {error::InternalMalfunction, "INTERNAL MALFUNCTION"},
    {error::FileNotOpen, "METADATA FILE DATA NOT FOUND"},
    {error::FileNotFound, "METADATA FILE NOT FOUND"},
    {error::BadFileMode, "BAD FILE MODE"},
    {error::FileAlreadyOpen, "FILE ALREADY OPEN"},
    {error::DiskFull, "DISK FULL"},
    {error::InputPastEnd, "INPUT PAST END OF FILE"},
    {error::BadRecordNumber, "BAD RECORD NUMBER"},
    {error::BadFileName, "BAD FILE NAME"},
    {error::DeviceUnavailable, "DEVICE UNAVAILABLE"},
    {error::CommunicationBufferOverflow, "COMMUNICATION BUFFER OVERFLOW"},
    {error::PermissionDenied, "PERMISSION DENIED - try running as administrator"},
    {error::DiskNotReady, "DISK NOT READY"},
    {error::DiskMediaError, "DISK MEDIA ERROR"},
    {error::FeatureUnavailable, "FEATURE UNAVAILABLE"},
    {error::PathFileAccess, "PATH/FILE ACCESS ERROR"},
    {error::PathNotFound, "INVALID METADATA FILE PATH"},
    {error::FalseFlag, "FALSE FLAG"},
    {error::InvalidHandle, "INVALID HANDLE"},
    {error::MissingScript, "MISSING SCRIPT FILE - "},
    {error::MissingAnimation, "MISSING ANIMATION FILE - "},
    {error::MissingTerminalFile, "MISSING TERMINAL FILE - "},
};

constexpr Row kFatal[] = {
    {error::NextWithoutFor, "NEXT WITHOUT FOR"},
    {error::ReturnWithoutGosub, "RETURN WITHOUT GOSUB"},
    {error::OutOfMemory, "OUT OF MEMORY"},
    {error::CannotContinue, "CANNOT CONTINUE DEBUGGER"},
    {error::WhileWithoutWeld, "WHILE WITHOUT WELD"},
    {error::WeldWithoutWhile, "WELD WITHOUT WHILE"},
    {error::DuplicateLabel, "DUPLICATE LABEL"},
    {error::SubprogramNotDefined, "SUBPROGRAM NOT DEFINED"},
    {error::TooManyFiles, "TOO MANY FILES OPEN"},
    {error::MissingEngineMetadata, "MISSING ENGINE METADATA - TRY REINSTALL"},
    {error::MissingMetadataFolder, "MISSING METADATA DIRECTORY - TRY REINSTALL"},
    {error::MissingDefaultSave, "MISSING DEFAULT SAVE FILE - TRY REINSTALL"},
    {error::Demonic, "DEMONIC ERROR - CONTACT LOCAL UAC REP"},
    {error::UnsupportedSystem, "UNSUPPORTED OPERATING SYSTEM - LOCATE UNFORKED BUILD"},
};

// Exit status of the fatal ends; the shutdown ends with 0.
constexpr int kFatalExit = 1;

std::string dateAndTime(Engine& e) {
  files::Line line;
  line.text(e.p.dateText()).zone().text(e.p.timeText());
  return line.str();
}

// "ERROR CODE: " or "LINE: " joined with a whole number in number text.
std::string labelled(const char* label, int value) {
  files::Line line;
  line.text(label).join().num(int32_t(value));
  return line.str();
}

std::string closingLine(Engine& e) {
  return (e.meta.TITLE.empty() ? std::string("Gorv") : e.meta.TITLE) + " will now close.";
}

void print(Engine& e, int where, const std::string& text) {
  at(e, where);
  e.p.text.print(text);
}

// Guards the logging of a recoverable error: a failure meanwhile is not handed on.
class Handling {
 public:
  explicit Handling(Engine& e) : e_(e) { e_.err.handling = true; }
  ~Handling() { e_.err.handling = false; }
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;
 private:
  Engine& e_;
};

[[noreturn]] void fatalReport(Engine& e) {
  at(e, step(loc::ERRORMANAGER, 31));
  e.err.ERRORCRASH = 1;
  at(e, step(loc::ERRORMANAGER, 32));
  e.p.beep();

  // The report prints in the current font and colours, but the banner, the prompt and the
  // overlays leave both colours at 0 (fully transparent): a report printed so would show
  // nothing, not even the key prompt, so an invisible text colour gives way to the default
  // text screen's colours.
  at(e, step(loc::ERRORMANAGER, 33));
  if ((e.p.text.textColour() >> 24) == 0) e.p.text.setColours(DEFAULT_TEXT_COLOUR, DEFAULT_BACKGROUND_COLOUR);
  print(e, step(loc::ERRORMANAGER, 33), "=== GURU MEDITATION ===");
  print(e, step(loc::ERRORMANAGER, 33), dateAndTime(e));
  print(e, step(loc::ERRORMANAGER, 33), labelled("ERROR CODE: ", e.err.code));
  print(e, step(loc::ERRORMANAGER, 33), labelled("LINE: ", e.err.location));
  print(e, step(loc::ERRORMANAGER, 33), e.err.ERRDESCRIPTION);
  print(e, step(loc::ERRORMANAGER, 33), "DUMPING ERROR FILE...");

  // A missing metadata file or folder strikes before the log's settings are known.
  if (e.err.code == error::MissingEngineMetadata || e.err.code == error::MissingMetadataFolder) {
    print(e, step(loc::ERRORMANAGER, 34), "...ERROR FILE COULD NOT BE DUMPED!");
  } else {
    at(e, step(loc::ERRORMANAGER, 34));
    WRITEERRORLOG(e);
    print(e, step(loc::ERRORMANAGER, 34), "...DONE!");
    at(e, step(loc::ERRORMANAGER, 34));
    LOGQUIT(e);
  }

  print(e, step(loc::ERRORMANAGER, 35), "");
  print(e, step(loc::ERRORMANAGER, 35), closingLine(e));

  at(e, step(loc::ERRORMANAGER, 36));
  e.p.endAfterKey(kFatalExit);
}

// The codes of a file or folder that is not there: opened for reading (53), in a folder that
// is not there (76), or found missing by the engine (420 to 425).
bool missingCode(int code) {
  return code == error::FileNotFound || code == error::PathNotFound ||
         (code >= error::MissingEngineMetadata && code <= error::MissingTerminalFile);
}

const char* describe(int code) {
  const char* d = recoverableDescription(code);
  return d ? d : fatalDescription(code);
}

// Writes the failure's line on standard error, if it gets one, before anything else of the
// handling, so that it is there even when the report's wait for a key is never answered.
void tellStandardError(Engine& e, int code, bool fatal) {
  const std::string line = failureText(code, fatal, e.p.fail.path, e.p.fail.what);
  if (line.empty()) return;
  if (e.p.fail.path.empty()) e.p.fail.tell(line);
  else e.p.fail.tellFile(e.p.fail.path, line);
}

void onFailure(Engine& e, int code, int location) {
  if (e.err.superguru) return;  // the last report is on screen; nothing further can be told
  if (e.err.reporting) SUPERGURU(e, code, location);
  if (e.err.handling) {
    // The error line itself could not be written: the engine defines nothing further, so the
    // platform's standard error gets a last-resort note.
    e.p.fail.tell("error " + std::to_string(code) + " at " + std::to_string(location) + " while logging error " +
                  std::to_string(e.err.code));
    return;
  }
  ERRORMANAGER(e, code, location);
}

}  // namespace

const char* recoverableDescription(int code) {
  for (const Row& r : kRecoverable)
    if (r.code == code) return r.description;
  return nullptr;
}

const char* fatalDescription(int code) {
  for (const Row& r : kFatal)
    if (r.code == code) return r.description;
  return "UNKNOWN ERROR";
}

std::string failureText(int code, bool fatal, const std::string& path, const std::string& what) {
  if (path.empty() && !fatal) return "";
  const std::string happened = !what.empty() ? what : missingCode(code) && !path.empty() ? "missing" : describe(code);
  return happened + " (error " + std::to_string(code) + ")";
}

void RAISE(Engine& e, error::Code code, std::string_view path, std::string_view what) { e.p.fail.raise(code, path, what); }

bool storeFinite(Engine& e, float& var, float result) {
  if (!std::isfinite(result)) {
    RAISE(e, error::Overflow);
    return false;
  }
  var = result;
  return true;
}

void ARMERRORMANAGER(Engine& e) {
  e.p.fail.hook = [&e](int code, int location) { onFailure(e, code, location); };
}

void ERRORMANAGER(Engine& e, int code, int location) {
  e.err.code = code;
  e.err.location = location;

  if (const char* d = recoverableDescription(code)) {
    tellStandardError(e, code, false);
    Handling handling(e);
    e.err.ERRDESCRIPTION = d;
    if (code == error::MissingScript) e.err.ERRDESCRIPTION += e.script.SCRIPTNAME;
    if (code == error::MissingAnimation) e.err.ERRDESCRIPTION += e.anim.ANIFILE;
    if (code == error::MissingTerminalFile) e.err.ERRDESCRIPTION += e.terminal.RUNTERMINAL;
    WRITEERRORLOG(e);
    return;
  }

  tellStandardError(e, code, true);
  // From here any further failure goes to SUPERGURU.
  e.err.reporting = true;
  e.err.ERRDESCRIPTION = fatalDescription(code);
  fatalReport(e);
}

void SUPERGURU(Engine& e, int code, int location) {
  e.err.superguru = true;
  e.err.code = code;
  e.err.location = location;
  tellStandardError(e, code, true);

  at(e, step(loc::SUPERGURU, 1));
  e.p.beep();
  print(e, step(loc::SUPERGURU, 2), "=== SUPER GURU ===");
  print(e, step(loc::SUPERGURU, 2), "ERROR MANAGER HAS CRASHED!");
  print(e, step(loc::SUPERGURU, 2), dateAndTime(e));
  print(e, step(loc::SUPERGURU, 2), labelled("ERROR CODE: ", code));
  print(e, step(loc::SUPERGURU, 2), labelled("LINE: ", location));
  print(e, step(loc::SUPERGURU, 2), e.err.ERRDESCRIPTION);
  print(e, step(loc::SUPERGURU, 2), "ERROR INFO WILL NOT BE DUMPED TO FILE.");
  print(e, step(loc::SUPERGURU, 2), "");
  print(e, step(loc::SUPERGURU, 2), closingLine(e));

  at(e, step(loc::SUPERGURU, 3));
  e.p.endAfterKey(kFatalExit);
}

}  // namespace gorv
