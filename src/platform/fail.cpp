#include "platform/fail.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/files/infile.h"
#include "platform/files/paths.h"

namespace gorv {

namespace {

// `text` with control characters (a terminal would act on them) shown as "?".
std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return out;
}

// The first kShownHalf characters of `head` and the last kShownHalf of `tail`, "..." between:
// names that differ only in their ends (sprites of one long model folder) stay apart.
constexpr size_t kShownHalf = kShownNameLength / 2;
std::string joined(std::string_view head, std::string_view tail) {
  return printable(head.substr(0, kShownHalf)) + "..." +
         printable(tail.substr(tail.size() - std::min(tail.size(), kShownHalf)));
}

std::string cut(std::string_view name) { return name.size() <= kShownNameLength ? printable(name) : joined(name, name); }

std::string normal(std::string_view path) {
  return std::filesystem::path(files::fixPath(path)).lexically_normal().generic_string();
}

}  // namespace

std::string shownPath(std::string_view path) {
  // Normalising a name megabytes long would only be cut afterwards: a bounded head and tail are
  // enough, each normalised on its own.
  constexpr size_t kPiece = 4 * kShownNameLength;
  if (path.size() <= 2 * kPiece) return cut(normal(path));
  // The head's last part goes on past the piece: a mark keeps a fragment such as ".." from
  // reading as a part of its own, which would take the folder before it along.
  std::string head = normal(std::string(path.substr(0, kPiece)) + '#');
  head.pop_back();
  // The tail starts inside the name, never at its root: a leading "/" would drop the ".." after it.
  std::string_view tail = path.substr(path.size() - kPiece);
  tail.remove_prefix(std::min(tail.find_first_not_of("/\\"), tail.size()));
  return joined(head, normal(tail));
}

void Failures::raise(error::Code code, std::string_view failedPath, std::string_view failedWhat) {
  if (code <= 0) code = error::IllegalFunctionCall;
  lastCode = code;
  ++count;
  path.assign(failedPath);
  what.assign(failedWhat);
  // Both belong to this failure only, also when the hook unwinds (a fatal code's end).
  struct Forget {
    Failures& f;
    ~Forget() {
      f.path.clear();
      f.what.clear();
    }
  } forget{*this};
  if (hook) hook(code, location);
}

void Failures::writeLine(const std::string& line, int limit, std::string_view name) {
  std::string out;
  // A name megabytes long is kept as its digest: what is kept of a line stays short.
  const std::string key = name.size() > kShownNameLength ? line + '\n' + std::to_string(std::hash<std::string_view>{}(name)) : line;
  auto it = told_.find(key);
  if (it == told_.end()) {
    // Distinct lines are bounded too, and so is what is kept of them: a broken game cannot
    // name more files than anyone reads.
    if (told_.size() > kToldLines) return;
    if (told_.size() == kToldLines) {
      // Kept under a key no line has, so that the line it stands for is not written later.
      told_.emplace(std::string(), 0);
      out = "gorv: further lines not shown";
    } else {
      told_.emplace(key, 1);
      out = line;
    }
  } else {
    const int times = ++it->second;
    if (times <= limit) out = line;
    // A line told once a run repeats silently; one told several times says when it stops.
    else if (times == limit + 1 && limit > 1) out = "gorv: further repeats not shown: " + line.substr(6);
    else return;
  }
  if (lineSink) {
    lineSink(out);
    return;
  }
  std::fputs((out + "\n").c_str(), stderr);
  std::fflush(stderr);
}

void Failures::tellFile(std::string_view filePath, std::string_view fileWhat) {
  if (filePath.empty()) return;
  writeLine("gorv: " + shownPath(filePath) + ": " + std::string(fileWhat), 1, filePath);
}

void Failures::tell(std::string_view message) { writeLine("gorv: " + std::string(message), kTellRepeats); }

void Failures::loadFailed(const std::string& failedPath, std::string_view failedWhat, files::Refusal refused) {
  if (failedPath.empty()) return;
  // An empty name with its extension added (a list that could not be read) names no file.
  if (std::filesystem::path(failedPath).filename().string().starts_with('.')) return;
  std::error_code ec;
  if (refused != files::Refusal::None) {
    // A folder, FIFO, socket or device is never given to a decoder.
    tellFile(failedPath, files::takenAsMissing(refused, files::kMaxAssetBytes));
  } else if (!std::filesystem::exists(std::filesystem::symlink_status(failedPath, ec))) {
    tellFile(failedPath, "missing");
  } else {
    tellFile(failedPath, failedWhat);
  }
}

void Failures::refused(const std::string& refusedPath) {
  if (refusedPath.empty()) return;
  writeLine("gorv: " + files::fixPath(cut(refusedPath)) + ": leads outside its folder, taken as missing", 1, refusedPath);
}

}  // namespace gorv
