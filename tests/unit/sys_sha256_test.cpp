// SHA-256 against the FIPS 180-4 example messages, fed whole and in pieces that cross the
// 64-byte block and the padding boundaries, and over files.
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

TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  // Lengths around the padding's edge (55/56 bytes) and the block's (63/64/65), split at
  // every place, and the long message in uneven pieces.
  for (size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u}) {
    std::string m;
    for (size_t i = 0; i < length; ++i) m += char('a' + i % 26);
    const std::string whole = sha256Hex(m);
    for (size_t cut = 0; cut <= length; ++cut) {
      Sha256 h;
      h.update(m.substr(0, cut));
      h.update(m.substr(cut));
      ASSERT_EQ(hex(h.finish()), whole) << length << " cut at " << cut;
    }
  }
  Sha256 h;
  const std::string a(1000000, 'a');
  for (size_t at = 0, piece = 1; at < a.size(); at += piece, piece = piece * 3 % 997 + 1)
    h.update(a.data() + at, std::min(piece, a.size() - at));
  EXPECT_EQ(hex(h.finish()), kVectors[4].digest);
  // finish() starts again: the next digest is of the next message alone.
  h.update("abc");
  EXPECT_EQ(hex(h.finish()), kVectors[1].digest);
}

TEST(Sha256, Files) {
  test::TempDir dir;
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
