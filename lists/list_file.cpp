/*
 * Wraps the opening and the commit of a list's SafeFile, so that a failure is passed to
 * NoteWriteFailure, logged as an error and returned as false.
 */
#include "lists/list_file.h"

#include "base/log.h"
#include "base/run_failure.h"
#include "lists/list_messages.h"

std::string ListTempPath(std::string_view path) { return std::string(path) + ".$$$"; }

bool OpenListFile(SafeFile& file) {
  if (file.Open()) return true;
  NoteWriteFailure(file);
  lprintf(kModWriteLst, kLevelError, kListCannotCreate, file.temporary_path().c_str());
  return false;
}

bool CommitListFile(SafeFile& file) {
  if (file.Commit()) return true;
  NoteWriteFailure(file);
  const char* temp = file.temporary_path().c_str();
  if (file.failure() == SafeFile::Failure::kRename) {
    lprintf(kModWriteLst, kLevelError, kListCannotReplace, temp, file.target_path().c_str());
  } else {
    // The fixed text becomes a temporary string, which this reference keeps alive for the log
    // call.
    const std::string& why = file.reason().empty() ? kListWriteFailed : file.reason();
    lprintf(kModWriteLst, kLevelError, kListWriteError, temp, why.c_str());
  }
  return false;
}
