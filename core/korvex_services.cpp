/*
 * Holds the configuration and status screen behind the steps a run asks for. LoadConfig and
 * ResetConfig work on config_ through free functions; the steps that go through NotBuiltYet report
 * that and do no work.
 */
#include "core/korvex_services.h"

#include "core/korvex_messages.h"

KorvexServices::KorvexServices(Platform& platform, Console& console, bool full_build)
    : platform_(platform), console_(console) {
  // Drawing needs both a full build and a terminal. Otherwise the base StatusScreen, whose
  // operations do nothing, is used, so screen_ is never null.
  if (full_build && platform.StdoutIsTerminal()) {
    screen_ = std::make_unique<TextStatusScreen>(platform, platform.TerminalIsUtf8(), &terminal_);
  } else {
    screen_ = std::make_unique<StatusScreen>();
  }
}

// Reports to the open log, or else to the console, and returns false so that a step can return the
// call directly.
bool KorvexServices::NotBuiltYet(const char* what) {
  if (ActiveLog() && ActiveLog()->is_open()) {
    lprintf(kModKorvex, kLevelMajor, kNotBuiltYet, what);
  } else {
    console_.Print(kNotBuiltYet, what);
    console_.Print("\n");
  }
  return false;
}

// The :: is needed because the member of the same name hides the free function.
void KorvexServices::ResetConfig() { ::ResetConfig(config_); }

bool KorvexServices::LoadConfig(std::string_view file_name) {
  return ::LoadConfig(config_, platform_, file_name, start_drive_);
}
bool KorvexServices::LoadFileAreas() { return NotBuiltYet("the filearea.ctl reader"); }
bool KorvexServices::LoadTemplates() { return NotBuiltYet("the template reader"); }
void KorvexServices::WriteDump() { (void)NotBuiltYet("the configuration dump"); }
bool KorvexServices::LoadDatabase() { return NotBuiltYet("the file database"); }
bool KorvexServices::WriteDatabase() { return NotBuiltYet("the file database"); }
bool KorvexServices::RestoreBackup(std::string_view) { return NotBuiltYet("RESTORE"); }
bool KorvexServices::ScanFileList() { return NotBuiltYet("the FILELIST scan"); }
bool KorvexServices::ScanUpdate(const std::vector<std::string>&) {
  return NotBuiltYet("the UPDATE scan");
}
bool KorvexServices::WriteFilesBbs(size_t) { return NotBuiltYet("the FILES.BBS writer"); }
bool KorvexServices::WriteFileList(size_t) { return NotBuiltYet("the file list writer"); }
