// SHA-256: the digest the engine checks a downloaded program against. The digest itself comes
// from nettle, a maintained and reviewed library; this file only reads files and writes hex.
#pragma once
#include <string>
#include <string_view>

namespace gorv::sys {

// The digest as 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);
// The digest of a file's bytes, read in pieces; false (and `out` empty) when it cannot be read
// or is not a regular file.
bool sha256File(const std::string& path, std::string& out);

}  // namespace gorv::sys
