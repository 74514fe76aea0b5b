// The key buffer that both devices keep: the entries of the keys pressed (Device::nextKey's
// texts), taken in the order they came.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

namespace gorv {

class KeyQueue {
 public:
  // At most `most` entries wait; a key pressed while that many wait is dropped.
  explicit KeyQueue(std::size_t most = SIZE_MAX) : most_(most) {}

  void push(std::string entry) {
    if (keys_.size() < most_) keys_.push_back(std::move(entry));
  }
  bool empty() const { return keys_.empty(); }
  // The oldest entry, taken off the queue; "" when none waits.
  std::string take() {
    if (keys_.empty()) return "";
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }
  void clear() { keys_.clear(); }

 private:
  std::deque<std::string> keys_;
  std::size_t most_;
};

}  // namespace gorv
