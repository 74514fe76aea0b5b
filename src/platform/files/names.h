// The one rule for names that come from outside the engine (game data, a save, a script line, a
// menu file, a terminal cell, the developer prompt, the update descriptor) and are joined to a
// folder to make a path: the path must stay inside that folder.
//
// A name that breaks the rule is treated by every caller exactly as a file of its kind that is
// not there: the same error code, the same log lines, and nothing outside is opened, made
// executable or run.
#pragma once
#include <string>
#include <string_view>

namespace gorv {
struct Failures;
}

namespace gorv::files {

// How far below its folder a name may reach.
enum class Reach {
  Entry,  // one entry of the folder itself: no folder separator at all, and not "." or ".."
  Tree,   // a file anywhere below the folder: separators allowed, but no ".." step
};

// Whether `name` stays inside the folder it is joined to. Never: an absolute name ("/" or "\"
// first, or a drive such as "C:"), a ".." step ("\" counts as "/"), a zero byte (the system
// would cut the name short there). With Reach::Entry also never a separator, "." or "..".
bool staysInFolder(std::string_view name, Reach reach = Reach::Entry);

// `path` (built by joining `name` to its folder) when the name stays inside, else the empty
// text: an image, sound or font load of "" fails as at a missing file, and fileExists("") is
// false. A refused path is told to `tell` (Failures::refused), as a load tells a missing file.
std::string pathInside(std::string_view name, std::string path, Reach reach = Reach::Entry, Failures* tell = nullptr);

// Files read by the item rules take the rule through Reader::openInside (textfile.h).

}  // namespace gorv::files
