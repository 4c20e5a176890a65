#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/platform_posix.h"

namespace {

// Only a file of its own: no link, FIFO or second name of another file.
bool IsPlainFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1; }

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
  pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    close_captures();
    return -1;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    if (out_fd >= 0) dup2(out_fd, STDOUT_FILENO);
    if (err_fd >= 0) dup2(err_fd, STDERR_FILENO);
    if (!dir.empty()) (void)chdir(dir.c_str());
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    int error = errno;
    (void)!write(report[1], &error, sizeof error);
    _exit(127);
  }
  close(report[1]);
  close_captures();
  int exec_error = 0;
  ssize_t got;
  do {
    got = read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);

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
