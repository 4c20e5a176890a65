#include <signal.h>

#include <array>
#include <atomic>
#include <cstring>

#include "base/platform_posix.h"

namespace {

constexpr std::array<int, 3> kInterruptSignals = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> g_interrupt{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe: one atomic store. The first signal is the one told.
void OnInterrupt(int sig) {
  int none = 0;
  g_interrupt.compare_exchange_strong(none, sig);
}

}  // namespace

void PosixPlatform::CatchInterrupts() {
  for (int sig : kInterruptSignals) {
    struct sigaction old_action;
    if (sigaction(sig, nullptr, &old_action) != 0 || old_action.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Reads, writes and waits go on; the run looks at the flag between them.
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
  }
}

int PosixPlatform::InterruptSignal() { return g_interrupt.load(); }
