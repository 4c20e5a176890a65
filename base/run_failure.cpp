/*
 * Collects the failures of a run and turns them into lines for standard error and the log. The
 * Note functions build a RunFailure and put it in the active record, which Take later empties;
 * FailureText makes the line and TellFailureLine sends it. The out of memory line takes a separate
 * path: SetOutOfMemoryLine formats it ahead of time into a fixed buffer, and TellOutOfMemory only
 * sends it.
 */
#include "base/run_failure.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/board_path.h"
#include "base/console.h"
#include "base/log.h"
#include "base/run_failure_messages.h"
#include "base/safe_file.h"

namespace {

// Not owned: whoever sets it must clear it before the record goes away.
FailureRecord* g_active_record = nullptr;

// Kept in place, so that telling it allocates nothing.
Terminal* g_memory_terminal = nullptr;
std::array<char, 128> g_memory_line{};
size_t g_memory_line_length = 0;

const char* FormatOf(FailedAction action) {
  switch (action) {
    case FailedAction::kRead: return kFailedRead;
    case FailedAction::kWrite: return kFailedWrite;
    case FailedAction::kUse: return kFailedUse;
    case FailedAction::kLock: return kFailedLock;
    case FailedAction::kEnter: return kFailedEnter;
  }
  return kFailedUse;
}

}  // namespace

std::string FailureText(const RunFailure& failure) {
  // The conditional makes a temporary string, which this reference keeps alive until the function
  // returns.
  const std::string& reason = failure.reason.empty() ? kFailureNoReason : failure.reason;
  return FormatText(FormatOf(failure.action), failure.host_path.c_str(), reason.c_str());
}

void FailureRecord::Note(RunFailure failure) {
  // Action, path and reason must all be equal; the same path with another reason is kept as a
  // second failure.
  if (std::find(failures_.begin(), failures_.end(), failure) != failures_.end()) return;
  failures_.push_back(std::move(failure));
}

std::vector<RunFailure> FailureRecord::Take() {
  std::vector<RunFailure> taken;
  taken.swap(failures_);
  return taken;
}

FailureRecord* ActiveFailureRecord() { return g_active_record; }
void SetActiveFailureRecord(FailureRecord* record) { g_active_record = record; }

namespace {

// The host's path; one given relative stays relative, as the sysop wrote it
// for the folder the program runs in ("krvx.ctl").
std::string ToldPath(FileSystem& files, std::string_view path) {
  if (path.empty()) return std::string();
  std::string host = files.HostPath(path);
  const std::string folded = FoldBoardPath(path);
  if (!folded.empty() && folded.front() == '/') return host;
  std::string cwd = files.CurrentDirectory();
  if (cwd.empty()) return host;
  // The slash keeps "/srv/max" from matching "/srv/maxi/a"; with it, "/srv/max/krvx.ctl" becomes
  // "krvx.ctl".
  if (cwd.back() != '/') cwd += '/';
  if (host.starts_with(cwd)) host.erase(0, cwd.size());
  return host;
}

}  // namespace

void NoteFailure(FileSystem& files, FailedAction action, std::string_view path,
                 std::string_view reason) {
  // With no record set, the failure is dropped.
  if (!g_active_record) return;
  g_active_record->Note({action, ToldPath(files, path), std::string(reason)});
}

void NoteFileFailure(FileSystem& files, FailedAction action, std::string_view path) {
  // Taken first: mapping the path may make calls of its own.
  std::string reason = files.LastErrorText();
  NoteFailure(files, action, path, reason);
}

void NoteWriteFailure(const SafeFile& file) {
  if (file.failure() == SafeFile::Failure::kInterrupted) return;
  NoteFailure(file.platform(), FailedAction::kWrite, file.target_path(), file.cause());
}

void TellFailureLine(Terminal& terminal, Log* log, std::string_view line) {
  std::string text(line);
  text += '\n';
  terminal.WriteStderr(text);
  if (log) log->Record(line);
}

void SetOutOfMemoryLine(Terminal* terminal, std::string_view program_name) {
  g_memory_terminal = terminal;
  // The view need not end in a zero byte, which "%s" requires.
  std::string name(program_name);
  int n = std::snprintf(g_memory_line.data(), g_memory_line.size() - 1, kOutOfMemory, name.c_str());
  // snprintf returns the length it wanted, even when it cut the text, so the length is capped at
  // 126. That leaves room for the line end: "krvxw: out of memory" has length 20, and its line end
  // goes to index 20.
  g_memory_line_length = n < 0 ? 0 : std::min(static_cast<size_t>(n), g_memory_line.size() - 2);
}

void TellOutOfMemory() {
  if (!g_memory_terminal || g_memory_line_length == 0) return;
  std::string_view line(g_memory_line.data(), g_memory_line_length);
  if (Log* log = ActiveLog()) log->Record(line);
  // Replaces the closing zero byte; the length stays as it was, so a second call sends the same
  // line.
  g_memory_line[g_memory_line_length] = '\n';
  g_memory_terminal->WriteStderr(std::string_view(g_memory_line.data(), g_memory_line_length + 1));
}
