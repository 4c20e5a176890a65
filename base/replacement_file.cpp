/*
 * Writes new content for a target into a sibling .tmp file and renames it over the target at the
 * end. The order is Open or OpenUnlessUnchanged, then Write, then Commit. While old_ is set,
 * writes are only compared with the target and counted in matched_; the first mismatch goes
 * through Diverge, which switches to file_. The first failure sets failed_, after which Write and
 * Commit return false.
 */
#include "base/replacement_file.h"

#include <algorithm>
#include <cstring>

#include "base/replacement_file_messages.h"

namespace {

constexpr size_t kCopyChunk = size_t{1} << 20;

// Reads up to OUT.size() bytes, fewer only at the end of the file.
std::optional<size_t> ReadFull(InputFile& in, std::span<char> out) {
  size_t got = 0;
  while (got < out.size()) {
    std::optional<size_t> n = in.Read(out.subspan(got));
    if (!n) return std::nullopt;
    if (*n == 0) break;
    got += *n;
  }
  return got;
}

}  // namespace

ReplacementFile::ReplacementFile(Platform& platform, std::string_view target)
    // A 13-character name is never taken for a file of a download directory.
    : platform_(platform), target_(target), temporary_(std::string(target) + ".tmp") {}

ReplacementFile::~ReplacementFile() {
  if (committed_) return;
  if (file_) (void)file_->Close();
  // failed_ counts as well, because Commit drops file_ before a failed close or rename is noted,
  // with the temporary still on disk.
  if (file_ || failed_) (void)platform_.RemoveFile(temporary_);
}

void ReplacementFile::Fail(std::string_view why) {
  if (failed_) return;
  failed_ = true;
  error_ = why.empty() ? std::string(kReplaceWriteError) : std::string(why);
}

bool ReplacementFile::Open() {
  file_ = platform_.OpenWrite(temporary_, WriteMode::kTruncate);
  if (!file_) {
    failed_ = true;
    error_ = kReplaceCannotCreate;
    return false;
  }
  return true;
}

bool ReplacementFile::OpenUnlessUnchanged(std::optional<uint64_t> new_size) {
  if (std::optional<uint64_t> size = platform_.FileSize(target_);
      size && (!new_size || *new_size == *size)) {
    old_ = platform_.OpenRead(target_);
  }
  if (!old_) return Open();
  matched_ = 0;
  return true;
}

bool ReplacementFile::Diverge() {
  // Must come first: while old_ is set, the Write below would compare the copied chunks instead of
  // storing them.
  old_.reset();
  if (!Open()) return false;
  std::unique_ptr<InputFile> in = matched_ > 0 ? platform_.OpenRead(target_) : nullptr;
  if (matched_ > 0 && !in) {
    Fail(kReplaceWriteError);
    return false;
  }
  std::string chunk;
  for (uint64_t left = matched_; left > 0;) {
    // With 2.5 MiB matched, the passes copy 1 MiB, 1 MiB and 0.5 MiB.
    chunk.resize(static_cast<size_t>(std::min<uint64_t>(left, kCopyChunk)));
    std::optional<size_t> got = ReadFull(*in, chunk);
    if (!got || *got != chunk.size()) {
      Fail(kReplaceWriteError);
      return false;
    }
    if (!Write(chunk)) return false;
    left -= chunk.size();
  }
  return true;
}

bool ReplacementFile::Write(std::string_view bytes) {
  if (bytes.empty()) return !failed_ && (file_ || old_);
  if (old_) {
    // For a target "abcdef" and writes "abc" and "xyz", the first leaves matched_ at 3; the second
    // differs, so Diverge copies "abc" and "xyz" is written after it.
    compare_.resize(bytes.size());
    std::optional<size_t> got = ReadFull(*old_, compare_);
    if (got && *got == bytes.size() && std::memcmp(compare_.data(), bytes.data(), *got) == 0) {
      matched_ += bytes.size();
      return true;
    }
    if (!Diverge()) return false;
  }
  if (failed_ || !file_) return false;
  if (!file_->Write(bytes)) {
    Fail(file_->ErrorText());
    return false;
  }
  return true;
}

bool ReplacementFile::Commit() {
  if (old_) {
    char probe = 0;
    // Everything written matched, but the target may be longer; a further byte, or a failed read,
    // means it has to be replaced.
    std::optional<size_t> more = old_->Read(std::span<char>(&probe, 1));
    if (more && *more == 0) {
      old_.reset();
      unchanged_ = true;
      committed_ = true;
      return true;
    }
    if (!Diverge()) return false;
  }
  if (failed_ || !file_) return false;
  if (!file_->Sync()) {
    Fail(file_->ErrorText());
    return false;
  }
  bool closed = file_->Close();
  // Taken before the reset destroys the file that holds the text.
  std::string why = file_->ErrorText();
  file_.reset();
  if (!closed) {
    Fail(why);
    return false;
  }
  if (!platform_.RenameFile(temporary_, target_)) {
    Fail(kReplaceCannotRename);
    return false;
  }
  committed_ = true;
  return true;
}
