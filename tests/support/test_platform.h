#pragma once
// Test doubles: StdoutCapture keeps what is written to standard output;
// MemoryInputFile reads a string.

#include <string>
#include <string_view>

#include "base/platform.h"

class StdoutCapture : public Terminal {
 public:
  void WriteStdout(std::string_view bytes) override { stdout_.append(bytes); }
  void FlushStdout() override {}
  void WriteStderr(std::string_view bytes) override { stderr_.append(bytes); }
  bool StdoutIsTerminal() override { return false; }
  bool TerminalIsUtf8() override { return false; }

  const std::string& stdout_text() const { return stdout_; }
  const std::string& stderr_text() const { return stderr_; }
  // Returns what was written so far and forgets it.
  std::string TakeStdout();

 private:
  std::string stdout_;
  std::string stderr_;
};

class MemoryInputFile : public InputFile {
 public:
  explicit MemoryInputFile(std::string bytes, size_t chunk = 4096)
      : bytes_(std::move(bytes)), chunk_(chunk == 0 ? 1 : chunk) {}
  std::optional<size_t> Read(std::span<char> buffer) override;
  std::optional<uint64_t> Size() override { return bytes_.size(); }

 private:
  std::string bytes_;
  size_t chunk_;  // most bytes one Read returns, to exercise refills
  size_t pos_ = 0;
};
