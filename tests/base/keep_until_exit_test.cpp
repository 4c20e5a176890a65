/*
 * Checks that an object moved into KeepUntilExit is not destroyed when the scope that made it
 * ends.
 */
#include "base/keep_until_exit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Watched {
  explicit Watched(bool* destroyed) : destroyed_(destroyed) {}
  Watched(Watched&& other) noexcept : destroyed_(other.destroyed_), text_(std::move(other.text_)) {
    // The moved-from object gives up the flag, so its own destructor cannot set it and only the
    // kept object counts.
    other.destroyed_ = nullptr;
  }
  ~Watched() {
    if (destroyed_ != nullptr) *destroyed_ = true;
  }
  bool* destroyed_;
  // On the heap: the leak checker must still find it at exit.
  std::string text_ = std::string(100, 'k');
};

TEST(KeepUntilExitTest, TheObjectIsNeverDestroyed) {
  // Static, so the pointer inside the kept object stays valid after the test returns.
  static bool destroyed = false;
  {
    Watched watched(&destroyed);
    KeepUntilExit(std::move(watched));
  }
  EXPECT_FALSE(destroyed);
}

}  // namespace
