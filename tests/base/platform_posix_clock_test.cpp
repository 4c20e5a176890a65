#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/platform_posix.h"

namespace {

struct Ending {
  std::string output;  // standard output and error, as one pipe got them
  int exit_code = -1;
  int signal = 0;
};

// Runs BODY in a child whose standard output and error are one pipe.
Ending RunChild(void (*body)(PosixPlatform&)) {
  PosixPlatform parent;
  parent.FlushStdout();  // nothing of ours may be pending in the child
  std::fflush(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    const struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    PosixPlatform platform;
    body(platform);
    _exit(99);
  }
  close(fds[1]);
  Ending ending;
  char chunk[4096];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) {
    ending.output.append(chunk, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) ending.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  return ending;
}

std::string Long() {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// Standard output that is not a terminal is gathered; it must come out in
// full and in its place beside standard error however the process ends.
TEST(PosixStdoutTest, GatheredOutputLeavesInOrder) {
  struct Case {
    const char* name;
    void (*body)(PosixPlatform&);
    std::string want;
    int exit_code;
    int signal;
  };
  const Case cases[] = {
      {"at exit",
       [](PosixPlatform& p) {
         p.WriteStdout("one ");
         p.WriteStdout("two");
         std::exit(3);
       },
       "one two", 3, 0},
      {"before standard error",
       [](PosixPlatform& p) {
         p.WriteStdout("out1 ");
         p.WriteStderr("err ");
         p.WriteStdout("out2");
         std::exit(0);
       },
       "out1 err out2", 0, 0},
      {"on an ending signal",
       [](PosixPlatform& p) {
         p.WriteStdout("before");
         raise(SIGTERM);
       },
       "before", -1, SIGTERM},
      {"on abort",
       [](PosixPlatform& p) {
         p.WriteStdout("before");
         std::abort();
       },
       "before", -1, SIGABRT},
      {"flushed, then lost nothing at _exit",
       [](PosixPlatform& p) {
         p.WriteStdout("kept");
         p.FlushStdout();
         _exit(0);
       },
       "kept", 0, 0},
      {"more than the buffer holds, in pieces and whole",
       [](PosixPlatform& p) {
         const std::string text = Long();
         for (size_t i = 0; i < text.size(); i += 7) p.WriteStdout(text.substr(i, 7));
         p.WriteStdout(text);
         std::exit(0);
       },
       Long() + Long(), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ending ending = RunChild(c.body);
    EXPECT_EQ(ending.output, c.want);
    EXPECT_EQ(ending.exit_code, c.exit_code);
    EXPECT_EQ(ending.signal, c.signal);
  }
}

}  // namespace
