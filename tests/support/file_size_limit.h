#pragma once
// A real failed write: code run in a forked child whose files may not grow
// past a limit, so that a write fails with EFBIG ("File too large").

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// Runs fn in a forked child whose files may not grow past limit bytes; the
// child's exit status is fn's result (0-255), or -1 when it did not exit.
inline int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& fn) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    struct rlimit rl {
      limit, limit
    };
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(200);
    _exit(fn());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
