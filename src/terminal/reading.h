// Reading the terminal's directory and text files.
#pragma once

#include "core/engine.h"
#include "platform/files/textfile.h"

namespace gorv::terminal {

// One item of a terminal file. An item that is not there (the file ended) is reported by the
// reader and leaves the variable as the file before left it, so a short file keeps the earlier
// values; a number out of range is reported too and gives 0.
template <class T>
void readItem(Engine& e, files::Reader& reader, T& target) {
  T value{};
  if (reader.read(value) || e.p.fail.lastCode == 6) target = value;
}

}  // namespace gorv::terminal
