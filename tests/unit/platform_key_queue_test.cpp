// The key buffer both devices keep: entries in the order they came, whole (an arrow's zero
// character included), and a bounded buffer that drops what comes while it is full.
#include <gtest/gtest.h>

#include <string>

#include "platform/key_queue.h"

namespace gorv {
namespace {

using namespace std::string_literals;

TEST(KeyQueue, TakesEntriesInTheOrderTheyCameAndNothingWhenEmpty) {
  KeyQueue keys;
  EXPECT_EQ(keys.take(), "");
  for (const std::string& entry : {"a"s, "\0\x48"s, "\r"s, " "s}) keys.push(entry);
  EXPECT_FALSE(keys.empty());
  for (const std::string& entry : {"a"s, "\0\x48"s, "\r"s, " "s}) EXPECT_EQ(keys.take(), entry);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(keys.take(), "");

  keys.push("q");
  keys.clear();
  EXPECT_TRUE(keys.empty());
}

// Full, it keeps what it holds and drops the newcomers; a key taken makes room for one more.
TEST(KeyQueue, ABoundedQueueDropsKeysPressedWhileItIsFull) {
  KeyQueue keys(3);
  for (char c : "abcde"s) keys.push(std::string(1, c));
  EXPECT_EQ(keys.take(), "a");
  keys.push("f");
  keys.push("g");
  for (const char* entry : {"b", "c", "f", ""}) EXPECT_EQ(keys.take(), entry);
}

}  // namespace
}  // namespace gorv
