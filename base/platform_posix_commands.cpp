#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/platform_posix.h"

namespace {

// Only a file of its own: no link, FIFO or second name of another file.
bool IsPlainFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1; }

// A command runs in a process group of its own, and whatever it starts
// stays in that group. The group ends with us: an interrupt sends it
// SIGTERM (platform_posix_signals.cpp), and a guard process, which holds
// the read end of a pipe whose write end only we have, sends it SIGKILL
// when the pipe ends while the command runs: we died, however. A
// parent-death signal alone would end the shell, not what the shell
// started.
struct CommandGuard {
  pid_t pid = -1;
  int pipe_fd = -1;
};

CommandGuard StartGuard(pid_t group) {
  CommandGuard guard;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return guard;
  pid_t pid = fork();
  if (pid < 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return guard;
  }
  if (pid == 0) {
    // Only async-signal-safe calls. Nothing of ours stays open in the
    // guard, the lock least of all: only the pipe, as its standard input.
    // The signals meant for us are not for the guard: it ends by the pipe.
    close(pipe_fds[1]);
    if (dup2(pipe_fds[0], STDIN_FILENO) < 0) _exit(0);
    if (close_range(STDIN_FILENO + 1, ~0U, 0) != 0) {
      for (int fd = STDIN_FILENO + 1; fd < 1024; ++fd) close(fd);
    }
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &ignore, nullptr);
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
    }
    kill(-group, SIGKILL);
    _exit(0);
  }
  close(pipe_fds[0]);
  guard.pid = pid;
  guard.pipe_fd = pipe_fds[1];
  return guard;
}

// The guard is ended before its pipe is closed, which would set it off.
// A kill, not a byte down the pipe: a write to a guard that died would
// raise SIGPIPE in us.
void EndGuard(const CommandGuard& guard) {
  if (guard.pid < 0) return;
  kill(guard.pid, SIGKILL);
  while (waitpid(guard.pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  close(guard.pipe_fd);
}

}  // namespace

int PosixPlatform::OpenCapture(const std::string& board_path, bool append) {
  if (board_path.empty()) return -1;
  std::string host = MapToHostPath(board_path);
  // The capture of an earlier command is written on; anything else under
  // its name is removed, never written through, and a new file made.
  struct stat st;
  if (lstat(host.c_str(), &st) == 0 && !IsPlainFile(st) && unlink(host.c_str()) != 0) return -1;
  int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0);
  int fd = open(host.c_str(), flags, 0666);
  if (fd < 0) return -1;
  // Planted again since the check: left alone.
  if (fstat(fd, &st) != 0 || !IsPlainFile(st) || fcntl(fd, F_SETFL, append ? O_APPEND : 0) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int PosixPlatform::RunCommand(std::string_view line, std::string_view work_dir,
                              const CommandCapture& capture) {
  FlushStdout();
  // What the command makes is not known to the listings.
  paths_.ForgetListings();
  ahead_.Stop();
  const std::string command(line);
  const std::string dir(work_dir);
  const int out_fd = OpenCapture(capture.stdout_path, capture.stdout_append);
  const int err_fd = OpenCapture(capture.stderr_path, capture.stderr_append);
  auto close_captures = [&] {
    if (out_fd >= 0) close(out_fd);
    if (err_fd >= 0) close(err_fd);
  };

  // The child reports a failed exec through this pipe; a successful exec closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    close_captures();
    return -1;
  }
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    close_captures();
    return -1;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    setpgid(0, 0);
    // Should the guard not start, the shell at least ends with us.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    if (out_fd >= 0) dup2(out_fd, STDOUT_FILENO);
    if (err_fd >= 0) dup2(err_fd, STDERR_FILENO);
    if (!dir.empty()) (void)chdir(dir.c_str());
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    int error = errno;
    (void)!write(report[1], &error, sizeof error);
    _exit(127);
  }
  // Set on both sides, so the group exists whichever runs first.
  setpgid(pid, pid);
  close(report[1]);
  close_captures();
  const CommandGuard guard = StartGuard(pid);
  NoteCommandGroup(pid);
  int exec_error = 0;
  ssize_t got;
  do {
    got = read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);

  // The shell is waited for without reaping it first: while its zombie
  // holds the group's number, a kill of the group cannot reach another.
  siginfo_t ended = {};
  while (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  NoteCommandGroup(0);
  // After an interrupt, what did not end on SIGTERM ends now.
  if (InterruptSignal() != 0) kill(-pid, SIGKILL);
  EndGuard(guard);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (got > 0) {
    errno = exec_error;
    return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}
