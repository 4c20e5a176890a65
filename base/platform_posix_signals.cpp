#include <signal.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/platform_posix.h"

namespace {

constexpr std::array<int, 3> kInterruptSignals = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> g_interrupt{0};
static_assert(std::atomic<int>::is_always_lock_free);
// The process group of the command running now, 0 while none runs.
std::atomic<pid_t> g_command_group{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

// Async-signal-safe: atomics and kill. The first signal is the one told; a
// running command is asked to end, since the run ends once it returns.
void OnInterrupt(int sig) {
  int none = 0;
  g_interrupt.compare_exchange_strong(none, sig);
  if (pid_t group = g_command_group.load(); group > 0) {
    const int saved = errno;
    kill(-group, SIGTERM);
    errno = saved;
  }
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

void PosixPlatform::NoteCommandGroup(pid_t group) {
  g_command_group.store(group);
  // A signal that came before the group was known still ends it.
  if (group > 0 && g_interrupt.load() != 0) kill(-group, SIGTERM);
}
