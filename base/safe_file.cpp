/*
 * Replaces a target through a temporary file, with an optional comparison first and an optional
 * backup. After Open or OpenUnlessUnchanged, data comes in through Write, directly or by way of
 * the Forward object that Output returns, and Commit finishes the job. Either old_ is set and
 * writes are compared, or file_ is set and they are stored; Diverge changes from the first state
 * to the second. Fail keeps the first failure and discards the temporary file at once, so later
 * writes and Commit return false.
 */
#include "base/safe_file.h"

#include <algorithm>
#include <cstring>

#include "base/safe_file_messages.h"

namespace {

constexpr size_t kCopyChunk = size_t{1} << 20;

// Reads up to OUT.size() bytes, fewer only at the end of the file.
std::optional<size_t> ReadFull(InputFile& in, std::span<char> out) {
  // A single Read may give less than was asked; only a count of 0 is taken as the end of the file.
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

// Holds a reference to its SafeFile, so it must not be used after that object is gone. Its
// failures are recorded in the owner, where Commit sees them.
class SafeFile::Forward final : public OutputFile {
 public:
  explicit Forward(SafeFile& owner) : owner_(owner) {}
  bool Write(std::string_view bytes) override { return owner_.Write(bytes); }
  bool Flush() override { return Checked(&OutputFile::Flush); }
  bool Sync() override { return Checked(&OutputFile::Sync); }
  // The file stays open for Commit to sync; the result only tells whether a step has failed so
  // far.
  bool Close() override { return owner_.failure_ == Failure::kNone; }
  std::string ErrorText() const override { return owner_.reason_; }

 private:
  // Runs one step of the real file through a member pointer, so that Flush and Sync share the same
  // failure handling.
  bool Checked(bool (OutputFile::*step)()) {
    if (owner_.failure_ != Failure::kNone) return false;
    // While the target is still being compared there is nothing to flush.
    if (!owner_.file_) return owner_.old_ != nullptr;
    if (((*owner_.file_).*step)()) return true;
    owner_.Fail(Failure::kWrite, owner_.file_->ErrorText());
    return false;
  }

  SafeFile& owner_;
};

SafeFile::SafeFile(Platform& platform, std::string_view target, std::string_view temporary)
    : platform_(platform), target_(target), temporary_(temporary) {}

SafeFile::SafeFile(Platform& platform, std::string_view target)
    // A 13-character name is never taken for a file of a download directory.
    : SafeFile(platform, target, std::string(target) + ".tmp") {}

SafeFile::~SafeFile() {
  if (!committed_) Discard();
}

void SafeFile::Fail(Failure failure, std::string_view reason) {
  if (failure_ != Failure::kNone) return;
  failure_ = failure;
  reason_ = reason;
  // The system's text is fetched before Discard, whose close and remove could replace it. An
  // interrupt has no system reason, so cause() falls back to error().
  system_reason_ = failure == Failure::kInterrupted ? std::string()
                   : reason.empty()                 ? platform_.LastErrorText()
                                                    : std::string(reason);
  Discard();
}

std::string SafeFile::error() const {
  switch (failure_) {
    case Failure::kNone: return std::string();
    case Failure::kCreate: return kSafeFileCannotCreate;
    case Failure::kWrite: return reason_.empty() ? std::string(kSafeFileWriteError) : reason_;
    case Failure::kRename: return kSafeFileCannotRename;
    case Failure::kInterrupted: return kSafeFileInterrupted;
  }
  return std::string();
}

std::string SafeFile::cause() const { return system_reason_.empty() ? error() : system_reason_; }

void SafeFile::Discard() {
  // Also ends a comparison, so that neither old_ nor file_ is set after a failure.
  old_.reset();
  if (file_) {
    (void)file_->Close();
    file_.reset();
  }
  // The remove comes after the close, and made_ keeps it from touching a name this object never
  // asked for.
  if (made_) (void)platform_.RemoveFile(temporary_);
  made_ = false;
}

bool SafeFile::Open() { return Open(CreateFreshFile(platform_, temporary_)); }

bool SafeFile::Open(std::unique_ptr<OutputFile> file) {
  // Set before the null check, so that a failed creation also has its name cleared by Discard.
  made_ = true;
  file_ = std::move(file);
  if (!file_) {
    Fail(Failure::kCreate);
    return false;
  }
  return true;
}

bool SafeFile::OpenUnlessUnchanged(std::optional<uint64_t> new_size) {
  // An unknown target size, or one that differs from new_size, skips the comparison and opens the
  // temporary file right away.
  if (std::optional<uint64_t> size = platform_.FileSize(target_);
      size && (!new_size || *new_size == *size)) {
    old_ = platform_.OpenRead(target_);
  }
  if (!old_) return Open();
  matched_ = 0;
  return true;
}

bool SafeFile::Diverge() {
  // With old_ gone, the Write in the loop below goes to file_; otherwise it would compare again.
  old_.reset();
  if (!Open()) return false;
  // The target is opened a second time because the first reader has already moved past the matched
  // bytes.
  std::unique_ptr<InputFile> in = matched_ > 0 ? platform_.OpenRead(target_) : nullptr;
  if (matched_ > 0 && !in) {
    Fail(Failure::kWrite);
    return false;
  }
  std::string chunk;
  for (uint64_t left = matched_; left > 0;) {
    chunk.resize(static_cast<size_t>(std::min<uint64_t>(left, kCopyChunk)));
    std::optional<size_t> got = ReadFull(*in, chunk);
    // The target gave these bytes before; getting fewer now means it changed or cannot be read,
    // and the copy would be incomplete.
    if (!got || *got != chunk.size()) {
      Fail(Failure::kWrite);
      return false;
    }
    if (!Write(chunk)) return false;
    left -= chunk.size();
  }
  return true;
}

bool SafeFile::Write(std::string_view bytes) {
  if (failure_ != Failure::kNone) return false;
  if (bytes.empty()) return file_ || old_;
  if (old_) {
    compare_.resize(bytes.size());
    std::optional<size_t> got = ReadFull(*old_, compare_);
    // A short or failed read counts as a difference. With target "abcd" and writes "abc" and "de",
    // the second read gets 1 byte of 2, so "abc" is copied and "de" follows.
    if (got && *got == bytes.size() && std::memcmp(compare_.data(), bytes.data(), *got) == 0) {
      matched_ += bytes.size();
      return true;
    }
    if (!Diverge()) return false;
  }
  if (!file_) return false;
  if (!file_->Write(bytes)) {
    Fail(Failure::kWrite, file_->ErrorText());
    return false;
  }
  return true;
}

std::unique_ptr<OutputFile> SafeFile::Output() { return std::make_unique<Forward>(*this); }

bool SafeFile::Commit() {
  if (failure_ == Failure::kNone && old_) {
    char probe = 0;
    // Looks for a byte beyond the matched content: if the target is longer, it must still be
    // replaced by the shorter content.
    std::optional<size_t> more = old_->Read(std::span<char>(&probe, 1));
    if (more && *more == 0) {
      old_.reset();
      unchanged_ = true;
      committed_ = true;
      return true;
    }
    if (!Diverge()) return false;
  }
  if (failure_ != Failure::kNone) return false;
  if (!file_) {
    Fail(Failure::kCreate);
    return false;
  }
  // Synced before the rename, so that the target's name is not given to content that is still
  // unwritten.
  if (!file_->Sync()) {
    Fail(Failure::kWrite, file_->ErrorText());
    return false;
  }
  bool closed = file_->Close();
  std::string why = file_->ErrorText();
  file_.reset();
  if (!closed) {
    Fail(Failure::kWrite, why);
    return false;
  }
  // The last check before the target's names are touched; an unchanged target has returned
  // earlier, as nothing is put in place.
  if (platform_.InterruptSignal() != 0) {
    Fail(Failure::kInterrupted, kSafeFileInterrupted);
    return false;
  }
  // The old target stays under its name until the new one replaces it. A
  // target that is not there has nothing to keep.
  if (!backup_.empty() && !platform_.LinkOrCopy(target_, backup_) &&
      platform_.FileExists(target_)) {
    backup_failed_ = true;
  }
  if (!platform_.RenameFile(temporary_, target_)) {
    Fail(Failure::kRename);
    return false;
  }
  // The temporary name now belongs to nothing of ours, so it must not be removed later.
  made_ = false;
  committed_ = true;
  return true;
}
