#include "base/platform_terminal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

enum class Ending { kExit, kSigint, kSigterm, kAbort, kReleasedThenExit };

struct EndingCase {
  const char* name;
  Ending ending;
  const char* written;  // what reaches standard output
  int signal;           // 0: a normal exit with status 0
};

class PlatformTerminalTest : public ::testing::TestWithParam<EndingCase> {};

// A child holds the terminal with its standard output on a pipe, then ends.
TEST_P(PlatformTerminalTest, EveryWayOfEndingGivesTheTerminalBack) {
  const EndingCase& c = GetParam();
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // What the test program has buffered must not reach the child's pipe.
  fflush(stdout);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    PosixTerminalControl terminal;
    terminal.Hold("<restore>");
    switch (c.ending) {
      case Ending::kExit: std::exit(0);
      case Ending::kSigint: raise(SIGINT); break;
      case Ending::kSigterm: raise(SIGTERM); break;
      case Ending::kAbort: std::abort();
      case Ending::kReleasedThenExit: terminal.Release(); std::exit(0);
    }
    _exit(99);
  }
  close(out[1]);
  std::string got;
  char buffer[256];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(got, c.written);
  if (c.signal == 0) {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  } else {
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.signal);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformTerminalTest,
    ::testing::Values(EndingCase{"Exit", Ending::kExit, "<restore>", 0},
                      EndingCase{"Sigint", Ending::kSigint, "<restore>", SIGINT},
                      EndingCase{"Sigterm", Ending::kSigterm, "<restore>", SIGTERM},
                      EndingCase{"Abort", Ending::kAbort, "<restore>", SIGABRT},
                      EndingCase{"ReleasedThenExit", Ending::kReleasedThenExit, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(PlatformTerminalStopTest, StopGivesTheTerminalBackAndContinueAsksForARedraw) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // What the test program has buffered must not reach the child's pipe.
  fflush(stdout);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A group of its own whose parent is in the session: stop signals are
    // not discarded as they are for an orphaned group.
    setpgid(0, 0);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    PosixTerminalControl terminal;
    terminal.Hold("<restore>");
    raise(SIGTSTP);
    if (terminal.TakeRedrawRequest()) (void)!write(STDOUT_FILENO, "redraw", 6);
    if (!terminal.TakeRedrawRequest()) (void)!write(STDOUT_FILENO, ";once", 5);
    std::exit(0);
  }
  close(out[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  kill(pid, SIGCONT);
  std::string got;
  char buffer[256];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  // Given back at the stop, held again after it, given back at the exit.
  EXPECT_EQ(got, "<restore>redraw;once<restore>");
}

}  // namespace

namespace {

// A resize is noted for the holder once; one before the hold is not, and a
// resize neither ends the program nor writes anything.
TEST(PlatformTerminalResizeTest, ASizeChangeWhileHeldIsTakenOnce) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  fflush(stdout);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    PosixTerminalControl terminal;
    terminal.Hold("<restore>");
    raise(SIGWINCH);
    if (terminal.TakeResize()) (void)!write(STDOUT_FILENO, "resized", 7);
    if (!terminal.TakeResize()) (void)!write(STDOUT_FILENO, ";once", 5);
    terminal.Release();
    raise(SIGWINCH);
    terminal.Hold("<again>");
    if (!terminal.TakeResize()) (void)!write(STDOUT_FILENO, ";not before the hold", 20);
    std::exit(0);
  }
  close(out[1]);
  std::string got;
  char buffer[256];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(got, "resized;once;not before the hold<again>");
}

}  // namespace
