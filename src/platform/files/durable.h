// Files that must survive a power cut, not only a killed process: a file is written whole under
// a temporary name, flushed to the disk, renamed over its target, and the folder that holds the
// name is flushed too. A cut at any moment then leaves either the old file or the new one, never
// an empty or partial file under the target's name.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace gorv::files {

// Flushes a file's data to the disk. 0, or the platform's code of the failure.
int flushFile(const std::string& path);

// Flushes the folder that holds `path` (its entries: a rename or a new name). Folders that
// cannot be flushed on their file system count as flushed. 0, or the platform's code.
int flushFolderOf(const std::string& path);

// Puts the finished file `temp` in place of `target`: flushes it, renames it over the target
// and flushes the folder. 0, or the code of the step that failed; when the flush or the rename
// failed, `target` is as it was.
int replaceDurably(const std::string& temp, const std::string& target);

// Removes a temporary file that an earlier run left when it was killed before its rename. Only
// a plain file is removed: anything else at that name is not the engine's own.
void removeLeftover(const std::string& path);

// For tests: sees each step of a replacement ("flush file", "rename", "flush folder") with its
// path just before it runs. Empty (the default) for none.
using DurableTrace = std::function<void(std::string_view step, const std::string& path)>;
void setDurableTrace(DurableTrace trace);

}  // namespace gorv::files
