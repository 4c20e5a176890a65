#pragma once
// The failures that end a run with a nonzero status. The code that fails
// notes what it could not do, on which file and why; when the mode ends the
// run tells each one on standard error and in the log, whatever the log
// switches say, so that a run from cron never fails silently.

#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"

class Log;
class SafeFile;

enum class FailedAction { kRead, kWrite, kUse, kLock, kEnter };

struct RunFailure {
  FailedAction action = FailedAction::kUse;
  std::string host_path;
  std::string reason;
  bool operator==(const RunFailure&) const = default;
};

// "cannot write /srv/max/FILES.BBS: Permission denied": the line without
// the program's name.
std::string FailureText(const RunFailure& failure);

class FailureRecord {
 public:
  // Keeps FAILURE unless the same one is kept already.
  void Note(RunFailure failure);
  // The failures noted since the last Take, in the order noted; forgets them.
  std::vector<RunFailure> Take();
  bool empty() const { return failures_.empty(); }

 private:
  std::vector<RunFailure> failures_;
};

// The record that the Note functions below fill; none drops what they get.
FailureRecord* ActiveFailureRecord();
void SetActiveFailureRecord(FailureRecord* record);

// Notes a failure on PATH, a board path that FILES maps to the host's.
void NoteFailure(FileSystem& files, FailedAction action, std::string_view path,
                 std::string_view reason);
// The same, with the reason of the call of FILES that just failed.
void NoteFileFailure(FileSystem& files, FailedAction action, std::string_view path);
// A safe rewrite that did not commit; nothing when an interrupt stopped it.
void NoteWriteFailure(const SafeFile& file);

// Tells LINE ("krvxw: cannot ...", no line end) on standard error, and in
// the log when one is open.
void TellFailureLine(Terminal& terminal, Log* log, std::string_view line);

// The line that tells that memory ran out, made while there is memory:
// "krvxw: out of memory", on TERMINAL. Null forgets it.
void SetOutOfMemoryLine(Terminal* terminal, std::string_view program_name);
// Tells that line on standard error and in the active log; for the code
// that ends the run when an allocation fails.
void TellOutOfMemory();
