// SHA-256 (FIPS 180-4): the digest the engine checks a downloaded program against.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gorv::sys {

class Sha256 {
 public:
  Sha256();
  void update(const void* data, size_t size);
  void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
  // The digest of everything given so far; the object starts again afterwards.
  std::array<uint8_t, 32> finish();

 private:
  void block(const uint8_t* p);
  void reset();

  std::array<uint32_t, 8> h_{};
  std::array<uint8_t, 64> buffer_{};
  size_t used_ = 0;      // bytes waiting in buffer_
  uint64_t length_ = 0;  // bytes given in all
};

// The digest as 64 lower-case hex digits.
std::string hex(const std::array<uint8_t, 32>& digest);
std::string sha256Hex(std::string_view bytes);
// The digest of a file's bytes, read in pieces; false (and `out` empty) when it cannot be read.
bool sha256File(const std::string& path, std::string& out);

}  // namespace gorv::sys
