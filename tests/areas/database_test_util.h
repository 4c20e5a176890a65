#pragma once
// Shared by the database tests: a log over a FakePlatform that gives back its
// KORVEX lines, and a run of code in a child process under a file-size limit.

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/log.h"
#include "support/fake_platform.h"
#include "support/log_lines.h"

class DatabaseLogCapture {
 public:
  DatabaseLogCapture() : console_(log_platform_, false), log_(log_platform_, console_) {
    LogSwitchTable t{};
    for (int level = 0; level < 6; ++level) t[kModKorvex][static_cast<size_t>(level)] = 1;
    log_.SetSwitches(t);
    SetActiveLog(&log_);
    (void)log_.Open("test.log");
  }
  ~DatabaseLogCapture() { SetActiveLog(nullptr); }

  // The KORVEX lines as "<level> <text>".
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const LogEntry& entry : ParseLog(log_platform_.Content("test.log").value_or(""))) {
      if (entry.module != kModKorvex || entry.level < 0) continue;
      out.push_back(std::to_string(entry.level) + " " + entry.text);
    }
    return out;
  }

 private:
  FakePlatform log_platform_;
  Console console_;
  Log log_;
};

// Runs fn in a forked child whose files may not grow past limit bytes; the
// child's exit status is fn's result (0-255), or -1 when it did not exit.
inline int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& fn) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    struct rlimit rl{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(200);
    _exit(fn());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
