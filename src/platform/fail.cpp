#include "platform/fail.h"

namespace gorv {

void Failures::raise(int code) {
  if (code <= 0) code = 5;
  lastCode = code;
  ++count;
  if (hook) hook(code, location);
}

}  // namespace gorv
