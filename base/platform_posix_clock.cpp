#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "base/platform_posix.h"
#include "base/platform_posix_util.h"

namespace {

// Standard output of the process, when it is not a terminal, gathered here
// and written at the points where its order matters: before standard
// error, before a command runs, at each area's end, at exit and on a signal
// that ends the process. A terminal gets every write as it comes. The
// signal handlers read only the bytes and the published length.
constexpr size_t kStdoutBufferSize = 16384;
char g_stdout_bytes[kStdoutBufferSize];
std::atomic<size_t> g_stdout_length{0};
static_assert(std::atomic<size_t>::is_always_lock_free);

std::mutex& StdoutMutex() {
  static std::mutex mutex;
  return mutex;
}

// Async-signal-safe: the length is taken before the bytes are written, so
// the handler and a flush never write the same bytes twice.
void WritePendingStdout() {
  const size_t length = g_stdout_length.exchange(0);
  if (length > 0) (void)WriteAll(STDOUT_FILENO, g_stdout_bytes, length);
}

void OnEndingSignal(int sig) {
  const int saved_errno = errno;
  WritePendingStdout();
  errno = saved_errno;
  RaiseByDefault(sig);
}

// Whether standard output is buffered, decided once; the first buffered
// write arranges for the bytes to leave at exit and on an ending signal
// that nobody handles.
bool StdoutBuffered() {
  static const bool buffered = [] {
    if (isatty(STDOUT_FILENO) == 1) return false;
    std::atexit(WritePendingStdout);
    HandleDefaultEndingSignals(OnEndingSignal);
    return true;
  }();
  return buffered;
}

}  // namespace

void PosixPlatform::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  struct timespec wait;
  wait.tv_sec = milliseconds / 1000;
  wait.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

LocalTime PosixPlatform::Now() { return ToLocalTime(time(nullptr)); }

int64_t PosixPlatform::SecondsNow() { return static_cast<int64_t>(time(nullptr)); }

uint32_t PosixPlatform::HundredthsSinceStart() {
  auto elapsed = std::chrono::steady_clock::now() - start_;
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 10);
}

void PosixPlatform::WriteStdout(std::string_view bytes) {
  if (!StdoutBuffered()) {
    (void)WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
    return;
  }
  std::lock_guard<std::mutex> lock(StdoutMutex());
  size_t length = g_stdout_length.load();
  if (length + bytes.size() > kStdoutBufferSize) {
    WritePendingStdout();
    length = 0;
    if (bytes.size() >= kStdoutBufferSize) {
      (void)WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(g_stdout_bytes + length, bytes.data(), bytes.size());
  g_stdout_length.store(length + bytes.size());
}

void PosixPlatform::FlushStdout() {
  {
    std::lock_guard<std::mutex> lock(StdoutMutex());
    WritePendingStdout();
  }
  std::fflush(stdout);
}

void PosixPlatform::WriteStderr(std::string_view bytes) {
  // What went to standard output before stays before it.
  FlushStdout();
  (void)WriteAll(STDERR_FILENO, bytes.data(), bytes.size());
}

bool PosixPlatform::StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

std::optional<TerminalSize> PosixPlatform::StdoutTerminalSize() {
  struct winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return std::nullopt;
  // A terminal that does not know its size reports zeros.
  if (size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  return TerminalSize{size.ws_col, size.ws_row};
}

bool PosixPlatform::TerminalIsUtf8() {
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  if (!locale) return false;
  std::string lowered;
  for (const char* p = locale; *p; ++p) lowered += AsciiLower(*p);
  return lowered.find("utf-8") != std::string::npos || lowered.find("utf8") != std::string::npos;
}
