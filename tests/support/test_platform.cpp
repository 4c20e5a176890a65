#include "tests/support/test_platform.h"

#include <algorithm>
#include <cstring>

std::unique_ptr<InputFile> StdoutCapturePlatform::OpenRead(std::string_view) { return nullptr; }
std::unique_ptr<OutputFile> StdoutCapturePlatform::OpenWrite(std::string_view, WriteMode) {
  return nullptr;
}
bool StdoutCapturePlatform::FileExists(std::string_view) { return false; }
bool StdoutCapturePlatform::DirectoryExists(std::string_view) { return false; }
std::optional<uint64_t> StdoutCapturePlatform::FileSize(std::string_view) { return std::nullopt; }
bool StdoutCapturePlatform::RemoveFile(std::string_view) { return false; }
bool StdoutCapturePlatform::RenameFile(std::string_view, std::string_view) { return false; }
bool StdoutCapturePlatform::LinkOrCopy(std::string_view, std::string_view) { return false; }
std::unique_ptr<FileLock> StdoutCapturePlatform::TryLockFile(std::string_view,
                                                             LockFailure& failure) {
  failure = LockFailure::kCannotOpen;
  return nullptr;
}
std::optional<std::vector<DirEntry>> StdoutCapturePlatform::ListDirectory(std::string_view) {
  return std::nullopt;
}
std::optional<DosDateTime> StdoutCapturePlatform::GetFileTime(std::string_view) {
  return std::nullopt;
}
bool StdoutCapturePlatform::SetFileTime(std::string_view, DosDateTime) { return false; }
int StdoutCapturePlatform::RunCommand(std::string_view, std::string_view, const CommandCapture&) {
  return -1;
}
std::string StdoutCapturePlatform::CurrentDirectory() { return "C:\\"; }
void StdoutCapturePlatform::Sleep(int) {}
LocalTime StdoutCapturePlatform::Now() { return {}; }
int64_t StdoutCapturePlatform::SecondsNow() { return 0; }
uint32_t StdoutCapturePlatform::HundredthsSinceStart() { return 0; }
void StdoutCapturePlatform::WriteStdout(std::string_view bytes) { stdout_.append(bytes); }
void StdoutCapturePlatform::FlushStdout() {}
bool StdoutCapturePlatform::StdoutIsTerminal() { return false; }
bool StdoutCapturePlatform::TerminalIsUtf8() { return false; }

std::string StdoutCapturePlatform::TakeStdout() {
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
