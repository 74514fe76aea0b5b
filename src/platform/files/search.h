// The search of a folder for the files a caller keeps there: by the start and end of their names,
// and by the bytes they hold.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace gorv::files {

// The entries of `folder` (empty for the current folder) whose names start with `prefix` and
// end with `suffix`, the two not overlapping: their paths, in no particular order.
std::vector<std::string> entriesNamed(const std::string& folder, std::string_view prefix, std::string_view suffix);

// The first of `paths` that is a regular file (not a link, which could point anywhere and
// change) holding exactly `bytes`; empty when there is none. Only files of the same size are
// read.
std::string fileHolding(const std::vector<std::string>& paths, std::string_view bytes);

}  // namespace gorv::files
