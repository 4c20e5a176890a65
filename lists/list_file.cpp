#include "lists/list_file.h"

#include "base/log.h"
#include "lists/list_messages.h"

namespace {

// Beside the list, so that the rename stays on one file system.
constexpr char kTempSuffix[] = ".$$$";

}  // namespace

ListFile::ListFile(Platform& platform, std::string_view path)
    : platform_(platform), path_(path), temp_path_(std::string(path) + kTempSuffix) {}

ListFile::~ListFile() {
  if (created_ && !committed_) Discard();
}

bool ListFile::Open() {
  std::unique_ptr<OutputFile> file = platform_.OpenWrite(temp_path_, WriteMode::kCreateNew);
  if (!file && platform_.FileExists(temp_path_)) {
    // Left behind by a run that did not finish.
    if (platform_.RemoveFile(temp_path_)) {
      file = platform_.OpenWrite(temp_path_, WriteMode::kCreateNew);
    }
  }
  if (!file) {
    lprintf(kModWriteLst, kLevelError, kListCannotCreate, temp_path_.c_str());
    return false;
  }
  created_ = true;
  writer_ = std::make_unique<TextWriter>(std::move(file));
  return true;
}

bool ListFile::Commit(bool writes_ok) {
  if (!writer_) return false;
  bool ok = writes_ok && writer_->Flush() && writer_->file().Sync();
  std::string why = writer_->file().ErrorText();
  if (!writer_->Close()) {
    if (ok) why = writer_->file().ErrorText();
    ok = false;
  }
  writer_.reset();
  if (!ok) {
    if (why.empty()) why = "write failed";
    lprintf(kModWriteLst, kLevelError, kListWriteError, temp_path_.c_str(), why.c_str());
    Discard();
    return false;
  }
  if (!platform_.RenameFile(temp_path_, path_)) {
    lprintf(kModWriteLst, kLevelError, kListCannotReplace, temp_path_.c_str(), path_.c_str());
    Discard();
    return false;
  }
  committed_ = true;
  return true;
}

void ListFile::Discard() {
  if (writer_) {
    (void)writer_->Close();
    writer_.reset();
  }
  if (platform_.FileExists(temp_path_)) (void)platform_.RemoveFile(temp_path_);
  created_ = false;
}
