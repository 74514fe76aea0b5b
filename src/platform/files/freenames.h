// Free names: the numbered names of the rule, and moves that take a free name without ever
// replacing what stands at it.
#pragma once
#include <string>

#include "platform/errorcodes.h"

namespace gorv::files {

// The names of the free-name rule, in the order they are tried: `base` + `suffix` for number 0,
// else `base` + "-" + number + `suffix` (savedata06-15-2024.old, savedata06-15-2024-1.old, ...).
std::string numberedName(const std::string& base, int number, const std::string& suffix);

// Moves the entry at `path` itself (a link, never what it points to; a folder with what it
// holds) to the first free name of the rule of numberedName(base, n, suffix), each name taken
// by a rename that never replaces anything, also nothing that appeared after the name was found
// free (renameat2 with RENAME_NOREPLACE; on a file system without it, a hard link and an unlink;
// on one without hard links too, an empty file of ours created exclusively at the name and then
// renamed over; a folder, which no rename puts over a file, is looked for and then renamed), and
// flushes the folder that holds it. 0 with `movedTo` set, or the code of the rename that failed.
// A folder flush that fails is no failure: a power cut then at worst leaves the entry at its old
// name, where the next start finds it.
error::Code moveToFreeName(const std::string& path, const std::string& base, const std::string& suffix,
                           std::string* movedTo);

// For tests: the moves take the way of a file system without RENAME_NOREPLACE
// (NoReplaceRename), or of one without hard links either (AlsoHardLinks).
enum class Missing { Nothing, NoReplaceRename, AlsoHardLinks };
void setMissingOperations(Missing missing);

}  // namespace gorv::files
