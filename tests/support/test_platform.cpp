/*
 * Hands out captured output by swap, leaving the capture empty, and serves a string in bounded
 * chunks, returning 0 at its end.
 */
#include "tests/support/test_platform.h"

#include <algorithm>
#include <cstring>

std::string StdoutCapture::TakeStdout() {
  std::string taken;
  taken.swap(stdout_);
  return taken;
}

std::optional<size_t> MemoryInputFile::Read(std::span<char> buffer) {
  size_t n = std::min({buffer.size(), chunk_, bytes_.size() - pos_});
  if (n > 0) std::memcpy(buffer.data(), bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}
