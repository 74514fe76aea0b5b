// Free names: the numbered names of the rule, and moves that take a free name without ever
// replacing what stands at it.
#pragma once
#include <string>

#include "platform/errorcodes.h"

namespace gorv::files {

// The names of the free-name rule, in the order they are tried: `base` + `suffix` for number 0,
// else `base` + "-" + number + `suffix` (savedata06-15-2024.old, savedata06-15-2024-1.old, ...).
std::string numberedName(const std::string& base, int number, const std::string& suffix);

// Renames the entry `from` itself (a link, never what it points to; a folder with what it holds)
// to `to` only where nothing at all stands at `to`, also nothing that appeared after the name was
// found free: renameat2 with RENAME_NOREPLACE, so that choosing a free name and taking it are
// one step. On a file system without it, a file or a link is hard-linked to the new name (which
// never replaces either) and its old name removed. On one without hard links too (some shared
// and FUSE folders, exFAT), an empty file of ours is created exclusively at `to` first, which
// takes the name, and the entry is renamed over that file of ours alone. A folder, which no
// rename puts over a file, is looked for and then renamed, the best such a system allows. 0, or
// the errno of the failure: EEXIST when something stands at `to`.
int renameNoReplace(const std::string& from, const std::string& to);

// Moves the entry at `path` itself to the first free name of the rule of numberedName(base, n,
// suffix), each name tried by renameNoReplace, and flushes the folder that holds it. 0 with
// `movedTo` set, or the code of the rename that failed. A folder flush that fails is no failure:
// a power cut then at worst leaves the entry at its old name, where the next start finds it.
error::Code moveToFreeName(const std::string& path, const std::string& base, const std::string& suffix,
                           std::string* movedTo);

// For tests: renameNoReplace takes the way of a file system without RENAME_NOREPLACE
// (NoReplaceRename), or of one without hard links either (AlsoHardLinks).
enum class Missing { Nothing, NoReplaceRename, AlsoHardLinks };
void setMissingOperations(Missing missing);

}  // namespace gorv::files
