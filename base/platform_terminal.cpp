/*
 * Puts the terminal back in order on exit, on an ending signal and on a stop from the keyboard.
 * Hold stores a restore string and the terminal settings, turns echo off and arms the state; the
 * exit hook and the signal handlers write the string and reset the settings only while it is
 * armed. The continue after such a stop arms it again and raises a flag that TakeRedrawRequest
 * hands to the program. Release disarms and resets the settings but does not write the string.
 */
#include "base/platform_terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/platform_posix_util.h"

namespace {

// Read by the signal handlers: only lock-free atomics and plain data that is
// written before the flag that publishes it.
constexpr size_t kRestoreMax = 128;
char g_restore[kRestoreMax];
std::atomic<size_t> g_restore_length{0};
std::atomic<bool> g_armed{false};
struct termios g_saved_termios;
std::atomic<bool> g_termios_saved{false};
std::atomic<bool> g_stopped{false};
std::atomic<bool> g_redraw{false};

static_assert(std::atomic<size_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// Async-signal-safe: write, tcsetattr and atomics only.
void RestoreTerminal() {
  // The exchange lets one caller through, so a second handler or the exit hook finds nothing left
  // to do.
  if (!g_armed.exchange(false)) return;
  size_t length = g_restore_length.load();
  size_t done = 0;
  while (done < length) {
    ssize_t n = write(STDOUT_FILENO, g_restore + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (g_termios_saved.exchange(false)) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
}

void OnEndingSignal(int sig) {
  const int saved_errno = errno;
  RestoreTerminal();
  errno = saved_errno;
  RaiseByDefault(sig);
}

void OnExit() { RestoreTerminal(); }

void EchoOff() {
  struct termios t = g_saved_termios;
  t.c_lflag &= static_cast<tcflag_t>(~ECHO);
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
}

void OnStop(int sig) {
  int saved_errno = errno;
  // Gives the terminal back like an ending, but stays held.
  if (g_armed.load()) {
    RestoreTerminal();
    g_stopped.store(true);
  }
  RaiseByDefault(sig);
  errno = saved_errno;
}

void OnContinue(int) {
  int saved_errno = errno;
  // OnStop left SIGTSTP at its default action so that the stop could happen; without this the next
  // stop would skip the restore.
  struct sigaction stop;
  std::memset(&stop, 0, sizeof stop);
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  if (g_stopped.exchange(false)) {
    // The settings are read afresh, as the shell may have changed them while the program was
    // stopped.
    if (isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &g_saved_termios) == 0) {
      g_termios_saved.store(true);
      EchoOff();
    }
    g_armed.store(true);
    g_redraw.store(true);
  }
  errno = saved_errno;
}

void InstallOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::atexit(OnExit);
    HandleDefaultEndingSignals(OnEndingSignal);
    struct sigaction old_stop;
    if (sigaction(SIGTSTP, nullptr, &old_stop) == 0 && old_stop.sa_handler != SIG_IGN) {
      struct sigaction action;
      std::memset(&action, 0, sizeof action);
      action.sa_handler = OnStop;
      sigemptyset(&action.sa_mask);
      sigaction(SIGTSTP, &action, nullptr);
      action.sa_handler = OnContinue;
      sigaction(SIGCONT, &action, nullptr);
    }
  });
}

}  // namespace

void PosixTerminalControl::Hold(std::string_view restore) {
  InstallOnce();
  WatchResizes();
  // Disarmed first, so that a signal arriving during the copy does not write a half-filled buffer.
  g_armed.store(false);
  size_t length = restore.size() < kRestoreMax ? restore.size() : kRestoreMax;
  std::memcpy(g_restore, restore.data(), length);
  g_restore_length.store(length);
  g_stopped.store(false);
  g_redraw.store(false);
  struct termios t;
  // A second Hold without a Release keeps the first settings; reading them again would save echo
  // as already off.
  if (!g_termios_saved.load() && isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &t) == 0) {
    g_saved_termios = t;
    g_termios_saved.store(true);
    EchoOff();
  }
  g_armed.store(true);
}

void PosixTerminalControl::Release() {
  g_armed.store(false);
  g_stopped.store(false);
  g_redraw.store(false);
  if (g_termios_saved.exchange(false)) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
}

bool PosixTerminalControl::TakeRedrawRequest() { return g_redraw.exchange(false); }
