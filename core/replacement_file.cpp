/*
 * Builds the new content in a ".tmp" file and renames it over the target. The order is Open, any
 * number of Writes, then Commit; after a failure both Write and Commit refuse, so incomplete
 * content never replaces the target.
 */
#include "core/replacement_file.h"

#include "core/database_messages.h"

ReplacementFile::ReplacementFile(Platform& platform, std::string_view target)
    // A 13-character name is never taken for a file of a download directory.
    : platform_(platform), target_(target), temporary_(std::string(target) + ".tmp") {}

ReplacementFile::~ReplacementFile() {
  if (committed_) return;
  if (file_) (void)file_->Close();
  // A failed close or rename leaves file_ null but failed_ set. If Open was never called, neither
  // holds and nothing is removed.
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

bool ReplacementFile::Write(std::string_view bytes) {
  if (failed_ || !file_) return false;
  if (bytes.empty()) return true;
  if (!file_->Write(bytes)) {
    Fail(file_->ErrorText());
    return false;
  }
  return true;
}

bool ReplacementFile::Commit() {
  if (failed_ || !file_) return false;
  if (!file_->Sync()) {
    Fail(file_->ErrorText());
    return false;
  }
  bool closed = file_->Close();
  // Fetched before reset destroys the file object that supplies the text.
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
