#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/platform_posix.h"
#include "base/platform_posix_util.h"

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
  (void)WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

void PosixPlatform::FlushStdout() { std::fflush(stdout); }

void PosixPlatform::WriteStderr(std::string_view bytes) {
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
