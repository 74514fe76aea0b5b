// SHA-256 (from the library) against the FIPS 180-4 example messages, and over files read in
// pieces.
#include <gtest/gtest.h>

#include <string>

#include "platform/sys/sha256.h"
#include "test_support.h"

namespace gorv::sys {
namespace {

struct Vector {
  std::string message;
  const char* digest;
};

const Vector kVectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, FipsExampleMessages) {
  for (const Vector& v : kVectors) EXPECT_EQ(sha256Hex(v.message), v.digest) << v.message.size() << " bytes";
}

TEST(Sha256, Files) {
  test::TempDir dir;
  // Longer than one piece of the reader and not a whole number of them.
  test::writeFile(dir / "big", std::string(1000000, 'a'));
  test::writeFile(dir / "empty", "");
  std::string out;
  EXPECT_TRUE(sha256File(dir / "big", out));
  EXPECT_EQ(out, kVectors[4].digest);
  EXPECT_TRUE(sha256File(dir / "empty", out));
  EXPECT_EQ(out, kVectors[0].digest);
  EXPECT_FALSE(sha256File(dir / "missing", out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(sha256File(dir.str(), out));  // a folder has no bytes to digest
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace gorv::sys
