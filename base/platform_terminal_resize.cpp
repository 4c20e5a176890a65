// SIGWINCH: the handler only notes the change; the holder of the terminal
// looks at the new size where it next writes to the screen.

#include <signal.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "base/platform_terminal.h"

namespace {

std::atomic<bool> g_resized{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnResize(int) { g_resized.store(true); }

}  // namespace

void PosixTerminalControl::WatchResizes() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnResize;
    sigemptyset(&action.sa_mask);
    // A resize must not fail a read, a write or a wait for an archiver.
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
  });
  // A change before the hold is the holder's to see when it draws.
  g_resized.store(false);
}

bool PosixTerminalControl::TakeResize() { return g_resized.exchange(false); }
