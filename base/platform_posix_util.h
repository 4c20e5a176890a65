#pragma once
// Small pieces the parts of the POSIX platform share.

#include <unistd.h>

#include <cerrno>
#include <cstddef>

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
