// The walk over a sound list (the music list or the effect list). The lists keep no names in
// memory: every routine that turns a name into a handle reads its list again from the start.
#pragma once
#include <string>

#include "core/engine.h"
#include "core/locations.h"
#include "platform/files/textfile.h"

namespace gorv::audio {

// Sub-step n of step s (step 2.3 of a routine is its location 23).
constexpr int subStep(loc::Routine r, int s, int n) { return loc::step(r, s * 10 + n); }

// Opens the list, reads item k = 1, 2, ... into `item` and calls each(k) after every read,
// until the end of the file; closes it. The first item is always read, so a missing list
// (its open and its first read are recoverable failures) gives one pass with the empty text.
// The walk is step `s` of routine `r`: its sub-step 1 opens the list, 2 reads an item; each(k)
// marks its own sub-steps from 3 on with subStep(). Whether the list could be opened.
template <class Each>
bool walkList(Engine& e, const std::string& path, std::string& item, loc::Routine r, int s,
              Each&& each) {
  files::Reader list(e.p.fail);
  at(e, subStep(r, s, 1));
  const bool opened = list.open(path);
  for (int k = 1;; ++k) {
    at(e, subStep(r, s, 2));
    list.read(item);
    each(k);
    if (list.eof()) break;
  }
  return opened;
}

}  // namespace gorv::audio
