// SHA-256 through nettle's sha256_* functions.
#include "platform/sys/sha256.h"

#include <nettle/sha2.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/files/infile.h"

namespace gorv::sys {

namespace {

std::string hexDigest(sha256_ctx& ctx) {
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof digest, digest);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * sizeof digest);
  for (uint8_t b : digest) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace

std::string sha256Hex(std::string_view bytes) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  return hexDigest(ctx);
}

bool sha256File(const std::string& path, std::string& out) {
  out.clear();
  // Only a regular file: a FIFO at the name would never end its open, a device its reading.
  files::InFile in(path, uint64_t(INT64_MAX));
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(in.release(), &std::fclose);
  if (!f) return false;
  sha256_ctx ctx;
  sha256_init(&ctx);
  uint8_t chunk[1 << 16];
  for (;;) {
    const size_t n = std::fread(chunk, 1, sizeof chunk, f.get());
    sha256_update(&ctx, n, chunk);
    if (n < sizeof chunk) break;
  }
  if (std::ferror(f.get())) return false;
  out = hexDigest(ctx);
  return true;
}

}  // namespace gorv::sys
