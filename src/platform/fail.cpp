#include "platform/fail.h"

namespace gorv {

void Failures::raise(int code, std::string_view failedPath) {
  if (code <= 0) code = 5;
  lastCode = code;
  ++count;
  path.assign(failedPath);
  if (hook) hook(code, location);
  path.clear();  // a fatal code never gets here: its hook ends the program
}

}  // namespace gorv
