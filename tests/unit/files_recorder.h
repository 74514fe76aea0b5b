// A Failures whose hook records every raised code, for the file service's tests.
#pragma once
#include <vector>

#include "platform/fail.h"

namespace gorv::test {

struct CodeRecorder {
  Failures failures;
  std::vector<int> codes;
  CodeRecorder() {
    failures.hook = [this](int code, int) { codes.push_back(code); };
  }
};

}  // namespace gorv::test
