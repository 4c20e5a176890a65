#pragma once
// Small pieces the parts of the POSIX platform share.

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "base/ascii.h"

// Writes all of DATA, going on after a signal interrupts.
inline bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The signals whose default action ends the process.
inline constexpr std::array<int, 9> kEndingSignals = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                                                      SIGSEGV, SIGBUS,  SIGFPE, SIGILL};

// Gives each ending signal whose action is the default to HANDLER. A signal
// the shell told us to ignore stays ignored; one the program handles (an
// interrupt that ends the run in order) is left to it.
inline void HandleDefaultEndingSignals(void (*handler)(int)) {
  for (int sig : kEndingSignals) {
    struct sigaction old_action;
    if (sigaction(sig, nullptr, &old_action) != 0 || old_action.sa_handler != SIG_DFL) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
  }
}

// From a signal's handler, once its own work is done: the default action
// then happens as it would have without us, ending the program or stopping
// it (the signal is blocked inside the handler and arrives once it returns).
inline void RaiseByDefault(int sig) {
  const int saved_errno = errno;
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
  errno = saved_errno;
}
