/*
 * Drives one run from the parsed words to the exit status. RunKorvex builds the platform, console,
 * log and services, and Run then starts the selected modes in a fixed order: the duplicate report,
 * CONFIG, FILELIST, UPDATE, RESTORE. The modes proper begin with CommonStartup, work through
 * ModeServices and end in Conclude, which turns recorded failures and signals into messages and a
 * status. The failure record, the board lock and the dry-run notes are shared between modes. A
 * signal is not acted on at once: the code polls for it between steps.
 */
#include "app/run_modes.h"

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <optional>

#include "app/build_stamp.h"
#include "app/korvex_messages.h"
#include "app/korvex_services.h"
#include "base/ascii.h"
#include "base/line_diff.h"
#include "base/run_failure.h"
#include "base/start_directory.h"
#include "base/start_directory_messages.h"

RunModes::RunModes(const Flavour& flavour, Platform& platform, Console& console, Log& log,
                   ModeServices& services)
    : flavour_(flavour), platform_(platform), console_(console), log_(log), services_(services) {}

void RunModes::PrintBanner() {
  console_.SetForeground(14);
  // A string_view need not end in a zero byte, so %s gets a std::string copy that lives until the
  // call returns.
  console_.Print(kBannerFormat, std::string(flavour_.banner_name).c_str(), kVersion, BuildDate(),
                 BuildTime());
  console_.SetForeground(11);
  console_.Print("%s", kBannerNotice);
  console_.Print("\n");
}

void RunModes::PrintUsage() {
  PrintBanner();
  console_.SetForeground(7);
  console_.Print("%s", kUsageHead);
  console_.Print(kUsageProgram, std::string(flavour_.usage_name).c_str());
  console_.Print("%s", kUsageBody);
}

void RunModes::PrintHelp() {
  console_.Print(kHelpUsage, ProgramName().c_str());
  console_.Write(kHelpModes);
  console_.Write(flavour_.full_build ? kHelpSlowFull : kHelpSlowPlain);
  console_.Write(kHelpDirectoryDupes);
  console_.Write(kHelpRest);
}

void RunModes::PrintVersion() { console_.Print(kVersionLine, ProgramName().c_str(), kVersion); }

// "KRVXP" becomes "krvxp".
std::string RunModes::ProgramName() const { return AsciiLowered(flavour_.usage_name); }

void RunModes::Warn(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatMessage(format, args);
  va_end(args);
  // Buffered console text goes out first, so the warning appears after the lines that were printed
  // before it.
  console_.Flush();
  platform_.WriteStderr(text);
}

std::string SignalName(int sig) {
  switch (sig) {
    case SIGINT: return kSignalInt;
    case SIGTERM: return kSignalTerm;
    case SIGHUP: return kSignalHup;
  }
  return FormatText(kSignalNumber, sig);
}

// Drawing may find the terminal too small. Then the reason is told, the clock is not started and
// nothing is routed, so the mode goes on with plain lines.
void RunModes::ShowScreen(StatusScreen& screen, bool with_clock) {
  if (!ScreenInUse()) return;
  screen.Draw();
  if (std::optional<TerminalSize> size = screen.too_small()) {
    Warn(kScreenTooSmall, ProgramName().c_str(), size->cols, size->rows);
  }
  if (with_clock && screen.drawn()) screen.ClockStart();
  RouteToScreen(screen);
}

// Both callbacks return true when the screen took the text and false when it is no longer drawn.
// The screen can close while it handles a line, so the state is checked again after each write.
// The callbacks hold a reference to the screen, and RouteToConsole must remove them when the mode
// is done with it.
void RunModes::RouteToScreen(StatusScreen& screen) {
  if (!screen.drawn()) return;
  routed_to_screen_ = true;
  log_.SetLogWindow([this, &screen](std::string_view text, uint8_t attribute) {
    screen.LogWindowLine(text, attribute);
    if (screen.drawn()) return true;
    ScreenLeft(screen);
    return false;
  });
  log_.SetScreenRouting(true);
  console_.SetSink([this, &screen](std::string_view text, uint8_t attribute) {
    if (screen.drawn()) {
      screen.ConsoleWrite(text, attribute);
      if (screen.drawn()) return true;
    }
    ScreenLeft(screen);
    return false;
  });
}

void RunModes::ScreenLeft(const StatusScreen& screen) {
  if (!routed_to_screen_) return;
  // Either callback or RouteToConsole may get here first. The flag makes the warning and the
  // rerouting happen once, and clearing it before Warn makes a nested call return at once.
  routed_to_screen_ = false;
  if (std::optional<TerminalSize> size = screen.too_small()) {
    Warn(kScreenShrank, ProgramName().c_str(), size->cols, size->rows);
  }
  log_.SetScreenRouting(false);
}

void RunModes::RouteToConsole(const StatusScreen& screen) {
  // Called with the screen closed: the window's lines go to the normal
  // screen, after the line that says why when a shrink had closed it.
  ScreenLeft(screen);
  console_.SetSink(nullptr);
  log_.SetLogWindow(nullptr);
}

bool RunModes::ScreenInUse() const { return flavour_.full_build && command_line_.status_screen; }

void RunModes::LogFailed() { lprintf(kModKorvex, kLevelMajor, kFailed); }

// Polled between steps and in loops, so a step already under way is not cut off by this check.
bool RunModes::Stopping() { return platform_.InterruptSignal() != 0; }

void RunModes::Tell(std::string_view line) {
  console_.Flush();
  TellFailureLine(platform_, &log_, ProgramName() + ": " + std::string(line));
}

void RunModes::TellInterrupt(int sig) {
  std::string name = SignalName(sig);
  Tell(FormatText(kInterruptedBy, name.c_str()));
}

// Taking the failures empties the record, so the next mode does not report them again. A
// successful mode without a signal says nothing, even if something was recorded. A signal outranks
// the mode's own status: SIGINT is 2, which gives 130 with the documented base of 128.
int RunModes::Conclude(const char* mode_name, int status) {
  std::vector<RunFailure> failures = failures_.Take();
  const int sig = platform_.InterruptSignal();
  if (sig == 0 && status == kExitOk) return status;
  for (const RunFailure& failure : failures) Tell(FailureText(failure));
  if (sig != 0) {
    TellInterrupt(sig);
    // Keeps Run from reporting the same signal a second time.
    interrupt_told_ = true;
    return kExitInterrupted + sig;
  }
  // Every failure should have said what failed; this says at least which mode.
  if (failures.empty()) Tell(FormatText(kModeFailed, mode_name));
  return status;
}

int RunModes::Finish(const char* mode_name, int status) {
  // Comes before the closing lines because those close the log, and the failure lines are meant to
  // reach it.
  status = Conclude(mode_name, status);
  ClosingLines();
  return status;
}

// The order matters. The reset would wipe anything loaded earlier, and LoadConfig uses the start
// drive. The lock is taken before the log is opened, so a run that finds the board busy leaves the
// log alone.
RunModes::Startup RunModes::CommonStartup(Mode mode) {
  services_.ResetConfig();
  services_.SetStartupTexts(MakeStartupTexts(platform_.Now()));
  services_.SetStartDirectory(platform_.CurrentDrive(), platform_.CurrentDirectory());
  if (!services_.LoadConfig(kConfigFileName)) {
    if (mode == Mode::kConfig) {
      console_.Print("%s", kCheckCtlConfigMode);
    } else {
      console_.Print("%s", kCheckCtl);
    }
    return Startup::kConfigFailed;
  }
  if (dry_run_) {
    // The work paths come from the configuration, so they can be named only once it has been
    // loaded.
    for (const std::string& path : services_.WorkPaths()) dry_run_->PassThrough(path);
  }
  // Only a directory that holds krvx.ctl is a board, so only then is it locked.
  if (mode != Mode::kConfig) {
    if (Startup locked = LockBoard(); locked != Startup::kReady) return locked;
  }
  log_.SetSwitches(services_.LogSwitches());
  const std::string log_name = services_.LogFileName();
  if (!log_.Open(log_name)) {
    if (log_name.empty()) {
      NoteFailure(platform_, FailedAction::kUse, kConfigFileName, kNoLogFileNamed);
    } else {
      NoteFileFailure(platform_, FailedAction::kWrite, log_name);
    }
    LogFailed();
    return Startup::kLogFailed;
  }
  return Startup::kReady;
}

// Switches only turn options on, so whatever krvx.ctl enabled stays enabled without the word. Call
// this after LoadConfig, which works on the same options. RESTORE takes none of them.
void RunModes::ApplySwitches(Mode mode) {
  RunOptions& opt = services_.options();
  if (mode == Mode::kRestore) return;
  if (command_line_.no_bbs) opt.flags |= kOptNoBbs;
  if (command_line_.sort) opt.flags |= kOptSort;
  if (command_line_.no_cmt) opt.flags |= kOptNoCmt;
  if (command_line_.quick) opt.flags |= kOptQuick;
  if (command_line_.diz) opt.flags |= kOptDiz;
  if (command_line_.delayed_bbs && (mode == Mode::kConfig || mode == Mode::kFileList)) {
    opt.flags2 |= kOpt2DelayedBbs;
  }
  // A switch bound to one mode is dropped without a message in the others: "update -s" leaves the
  // slow option as krvx.ctl had it.
  if (command_line_.slow && mode == Mode::kFileList) opt.flags |= kOptSlow;
  if (command_line_.kill_offline && mode == Mode::kUpdate) opt.flags2 |= kOpt2KillOffline;
}

// The templates are skipped when the areas failed, since loading them also sets read limits from
// the area table.
bool RunModes::LoadAreasAndTemplates() {
  lprintf(kModKorvex, kLevelProgress, kLoadingFileAreas);
  bool ok = services_.LoadFileAreas();
  if (ok) {
    lprintf(kModKorvex, kLevelProgress, kLoadingTemplates);
    ok = services_.LoadTemplates();
  }
  if (!ok) LogFailed();
  return ok;
}

// Only reports, to the log and to standard error; a missing directory does not change the exit
// status here.
void RunModes::CheckDownloadPaths() {
  for (const MissingDownload& m : services_.MissingDownloads()) {
    lprintf(kModKorvex, kLevelError, kDownloadMissing, m.area.c_str(), m.written.c_str(),
            m.host.c_str());
    Warn(kDownloadMissingWarning, ProgramName().c_str(), m.area.c_str(), m.written.c_str(),
         m.host.c_str());
  }
}

// The exit status of a mode that could not start; kExitOk when it is ready.
int RunModes::StartupStatus(Startup startup) {
  switch (startup) {
    case Startup::kReady: return kExitOk;
    case Startup::kConfigFailed: return kExitConfigUnreadable;
    case Startup::kBoardLocked: return kExitBoardLocked;
    case Startup::kLockFailed: return kExitStepFailed;
    case Startup::kLogFailed: return kExitLogNotOpened;
  }
  return kExitStepFailed;
}

RunModes::Startup RunModes::LockBoard() {
  // The lock is kept in a member between modes: with "update filelist", FILELIST takes it and
  // UPDATE finds it already held.
  if (board_lock_) return Startup::kReady;
  LockFailure failure = LockFailure::kNone;
  board_lock_ = platform_.TryLockFile(kLockFileName, failure);
  if (board_lock_) return Startup::kReady;
  // A lock held by another run and a lock file that cannot be opened give different exit statuses.
  if (failure == LockFailure::kBusy) {
    NoteFailure(platform_, FailedAction::kLock, kLockFileName, kLockHeldElsewhere);
    console_.Print("%s", kBoardLocked);
    return Startup::kBoardLocked;
  }
  NoteFileFailure(platform_, FailedAction::kLock, kLockFileName);
  console_.Print("%s", kLockFailed);
  return Startup::kLockFailed;
}

void RunModes::ClosingLines() {
  uint32_t t = platform_.HundredthsSinceStart();
  // The time is in hundredths of a second, 360000 to the hour. For 372500 the parts are 1, 125 /
  // 60 = 2 and 3725 % 60 = 5, printed as 01:02:05.
  lprintf(kModKorvex, kLevelMajor, kActive, static_cast<int>(t / 360000),
          static_cast<int>((t / 100 % 3600) / 60), static_cast<int>(t / 100 % 60));
  lprintf(kModKorvex, kLevelMajor, kShutdown);
  log_.Close();
}

int RunModes::RunConfig() {
  PrintBanner();
  Startup s = CommonStartup(Mode::kConfig);
  if (s == Startup::kConfigFailed) return Conclude(kModeConfig, kExitConfigUnreadable);
  bool ok = s == Startup::kReady;
  if (ok) {
    ApplySwitches(Mode::kConfig);
    ok = LoadAreasAndTemplates();
    CheckDownloadPaths();
  }
  // The dump is written even when the log could not be opened or the areas failed to load, for it
  // shows what was read. Only an unreadable configuration or a signal prevents it.
  if (!Stopping()) {
    lprintf(kModKorvex, kLevelProgress, kDumping);
    services_.WriteDump();
  }
  // A log that could not be opened outranks a failed step.
  int status = s == Startup::kLogFailed ? kExitLogNotOpened : ok ? kExitOk : kExitStepFailed;
  status = Conclude(kModeConfig, status);
  lprintf(kModKorvex, kLevelMajor, kShutdown);
  log_.Close();
  return status;
}

// With -NoBBS in force only areas marked WriteBBS are written; areas flagged NoNew are skipped
// either way. A failed write is remembered, but the remaining areas still get their turn.
bool RunModes::DelayedPass() {
  bool no_bbs = (services_.options().flags & kOptNoBbs) != 0;
  lprintf(kModKorvex, kLevelProgress, no_bbs ? kWritingBbsForced : kWritingBbsDelayed);
  StatusScreen& screen = services_.screen();
  screen.OverallProgress(0);
  size_t count = services_.AreaCount();
  bool ok = true;
  for (size_t k = 0; k < count && !Stopping(); ++k) {
    if ((!no_bbs || services_.AreaHasWriteBbs(k)) && !services_.AreaIsNoNew(k)) {
      if (!services_.WriteFilesBbs(k)) ok = false;
    }
    // Four areas show 0, 25, 50 and 75. The count cannot be zero inside the loop.
    screen.OverallProgress(static_cast<int>(k * 100 / count));
  }
  return ok;
}

// Once the areas and templates are loaded, a failed step only clears ok and the later steps still
// run. A signal skips the remaining work, but the screen is still closed and the closing lines are
// still logged.
int RunModes::RunFileList() {
  if (int status = StartupStatus(CommonStartup(Mode::kFileList)); status != kExitOk) {
    // Conclude rather than Finish, because the log may not be open yet.
    return Conclude(kModeFileList, status);
  }
  ApplySwitches(Mode::kFileList);
  bool ok = true;
  bool use_database = (services_.options().flags & kOptFileBase) != 0;
  if (use_database) {
    lprintf(kModKorvex, kLevelProgress, kLoadingDatabase);
    if (!services_.LoadDatabase()) ok = false;
  }
  if (!LoadAreasAndTemplates()) return Finish(kModeFileList, kExitStepFailed);
  lprintf(kModKorvex, kLevelProgress, kScanning);
  StatusScreen& screen = services_.screen();
  ShowScreen(screen, true);
  if (!Stopping() && !services_.ScanFileList()) ok = false;
  if (!Stopping() && (services_.options().flags2 & kOpt2DelayedBbs)) {
    if (!DelayedPass()) ok = false;
  }
  if (!command_line_.no_lst) {
    for (size_t i = 0; i < services_.ListCount() && !Stopping(); ++i) {
      lprintf(kModKorvex, kLevelProgress, kWritingList, services_.ListFileName(i).c_str());
      if (!services_.WriteFileList(i)) ok = false;
    }
  }
  if (ScreenInUse()) {
    // The clock stops before the screen closes, and the output is routed back only after that.
    screen.ClockStop();
    screen.Close();
    RouteToConsole(screen);
  }
  // After an interrupt the database would store areas never analysed.
  if (use_database && !Stopping()) {
    lprintf(kModKorvex, kLevelProgress, kWritingDatabase);
    if (!services_.WriteDatabase()) ok = false;
  }
  lprintf(kModKorvex, kLevelProgress, kTotalMemory,
          static_cast<unsigned long>(services_.MemoryTotal()));
  return Finish(kModeFileList, ok ? kExitOk : kExitStepFailed);
}

int RunModes::RunUpdate() {
  if (int status = StartupStatus(CommonStartup(Mode::kUpdate)); status != kExitOk) {
    return Conclude(kModeUpdate, status);
  }
  ApplySwitches(Mode::kUpdate);
  if (!LoadAreasAndTemplates()) return Finish(kModeUpdate, kExitStepFailed);
  // Before the screen is drawn, so the lines stay readable.
  for (const std::string& name : services_.AreaNamesMatchingNone(command_line_.area_names)) {
    Warn(kNoAreaNamed, ProgramName().c_str(), name.c_str());
  }
  StatusScreen& screen = services_.screen();
  ShowScreen(screen, false);
  lprintf(kModKorvex, kLevelProgress, kUpdating);
  // An interrupted run counts as fine here, because Conclude replaces the status with the
  // signal's.
  bool ok = Stopping() || services_.ScanUpdate(command_line_.area_names);
  if (ScreenInUse()) {
    screen.Close();
    RouteToConsole(screen);
  }
  lprintf(kModKorvex, kLevelProgress, kTotalMemory,
          static_cast<unsigned long>(services_.MemoryTotal()));
  return Finish(kModeUpdate, ok ? kExitOk : kExitStepFailed);
}

// Works from the backup file alone: areas and templates are not loaded and no switches are
// applied.
int RunModes::RunRestore() {
  if (int status = StartupStatus(CommonStartup(Mode::kRestore)); status != kExitOk) {
    return Conclude(kModeRestore, status);
  }
  lprintf(kModKorvex, kLevelProgress, kRestoring);
  if (Stopping()) return Finish(kModeRestore, kExitOk);
  RestoreResult result = services_.RestoreBackup(command_line_.database_path);
  if (result == RestoreResult::kUnusable) LogFailed();
  // Anything but a full restore fails the run, though only an unusable backup is logged as failed
  // here.
  return Finish(kModeRestore, result == RestoreResult::kRestored ? kExitOk : kExitStepFailed);
}

int RunModes::RunDupes() {
  services_.ResetConfig();
  services_.SetStartupTexts(MakeStartupTexts(platform_.Now()));
  services_.SetStartDirectory(platform_.CurrentDrive(), platform_.CurrentDirectory());
  // Like the modes, but with no lock and no log: the report writes nothing.
  if (!services_.LoadConfig(kConfigFileName)) {
    console_.Print("%s", kCheckCtl);
    return Conclude(kModeDupes, kExitConfigUnreadable);
  }
  log_.SetSwitches(services_.LogSwitches());
  if (!services_.LoadFileAreas()) {
    LogFailed();
    return Conclude(kModeDupes, kExitStepFailed);
  }
  DupeProgress progress;
  progress.stop = [this] { return Stopping(); };
  const bool show_progress = platform_.StdoutIsTerminal();
  if (show_progress) {
    // Redrawn once per percent: a million files, a hundred lines.
    auto shower = [this](const char* format) {
      // Each callback keeps its own last percentage, so listing and reading do not disturb each
      // other. With 400 files, done = 4 is 1 percent and prints "5 of 400"; 5 to 7 are still 1
      // percent and print nothing. The total must not be zero.
      return [this, format, shown = size_t{0}](size_t done, size_t total) mutable {
        const size_t percent = done * 100 / total;
        if (done != 0 && percent == shown) return;
        shown = percent;
        console_.Print(format, done + 1, total);
        console_.Flush();
      };
    };
    progress.listing = shower(kDupesListing);
    progress.reading = shower(kDupesReading);
  }
  const DupeReport report = services_.FindDuplicates(progress);
  if (show_progress) console_.Print("%s", kDupesProgressGone);
  // After a signal the report would be incomplete, so it is not printed.
  if (!Stopping()) PrintDupes(report);
  return Conclude(kModeDupes, kExitOk);
}

void RunModes::PrintDupes(const DupeReport& report) {
  for (const DupeSkipped& skipped : report.skipped) {
    Warn(skipped.directory ? kDupesUnlisted : kDupesUnread, ProgramName().c_str(),
         skipped.host_path.c_str(), skipped.reason.c_str());
  }
  for (const DupeBlock& block : report.blocks) {
    if (block.by_name) {
      console_.Print(kDupesSameName, block.name.c_str());
    } else {
      console_.Print(kDupesSameContent, static_cast<unsigned long long>(block.size), block.crc);
    }
    // The column width is worked out for each block: tags of 3 and 8 characters pad to 8.
    size_t width = 0;
    for (const DupePlace& place : block.places) width = std::max(width, place.area_tag.size());
    for (const DupePlace& place : block.places) {
      console_.Print(kDupesPlace, static_cast<int>(width), place.area_tag.c_str(),
                     place.host_path.c_str());
    }
    console_.Print("\n");
  }
  console_.Print(kDupesSummary, report.file_count, report.name_groups, report.content_groups);
}

// Runs before Run installs its own failure record, so it lends failures_ to the directory change
// and puts the outer record back. The failures are told here because no mode follows to conclude
// them.
bool RunModes::EnterStartDirectory(const DirectoryWords& words) {
  if (words.directory_missing) {
    Tell(kDirectoryWordMissing);
    return false;
  }
  FailureRecord* outer_record = ActiveFailureRecord();
  SetActiveFailureRecord(&failures_);
  const bool entered = EnterDirectories(platform_, words.directories);
  SetActiveFailureRecord(outer_record);
  for (const RunFailure& failure : failures_.Take()) Tell(FailureText(failure));
  return entered;
}

// Parses the raw words itself; RunKorvex uses the other overload because it must know of --dry-run
// before this object exists.
int RunModes::Run(const std::vector<std::string>& args) {
  const DirectoryWords words = TakeDirectoryWords(args);
  return Run(words, ParseCommandLine(words.rest));
}

int RunModes::Run(const DirectoryWords& words, const CommandLine& command_line) {
  // Before anything else: every path of the run is DIR's.
  if (!EnterStartDirectory(words)) return kExitConfigUnreadable;
  command_line_ = command_line;
  for (const std::string& word : command_line_.unknown_switches) {
    Warn(kUnknownSwitch, ProgramName().c_str(), word.c_str());
  }
  // Unknown switches have already been warned about at this point, but no mode starts.
  if (command_line_.help || command_line_.version) {
    if (command_line_.help) PrintHelp();
    if (command_line_.version) PrintVersion();
    console_.Flush();
    return kExitOk;
  }
  FailureRecord* outer_record = ActiveFailureRecord();
  SetActiveFailureRecord(&failures_);
  SetOutOfMemoryLine(&platform_, ProgramName());
  interrupt_told_ = false;
  int status = kExitOk;
  // Any failed mode makes the run fail, so a cron job hears of it.
  auto note = [&status](int mode_status) {
    // The last failing mode decides: a CONFIG that ends with 1 and then an UPDATE that ends with 3
    // give 3. A later success does not clear an earlier failure.
    if (mode_status != kExitOk) status = mode_status;
  };
  if (command_line_.usage) PrintUsage();
  if (command_line_.dupes) note(RunDupes());
  // Once interrupted, no further mode starts.
  if (command_line_.config && !Stopping()) note(RunConfig());
  if (command_line_.filelist && !Stopping()) {
    note(RunFileList());
    // Noted straight after the mode, because the next one resets the configuration and the areas
    // these names come from.
    NoteDryRunLists();
  }
  if (command_line_.update && !Stopping()) {
    note(RunUpdate());
    NoteDryRunLists();
  }
  if (command_line_.restore && !Stopping()) note(RunRestore());
  PrintDryRunReport();
  console_.ResetColours();
  if (int sig = platform_.InterruptSignal(); sig != 0 && !interrupt_told_) {
    // The signal came between modes or after the last one.
    TellInterrupt(sig);
    status = kExitInterrupted + sig;
  }
  console_.Flush();
  // Withdraws the pointer to the platform, which belongs to the caller and may be gone soon after.
  SetOutOfMemoryLine(nullptr, {});
  SetActiveFailureRecord(outer_record);
  return status;
}

void RunModes::NoteDryRunLists() {
  if (!dry_run_) return;
  for (ModeServices::AreaList& area : services_.AreaLists()) {
    dry_run_areas_.push_back(std::move(area));
  }
  for (size_t i = 0; i < services_.ListCount(); ++i) {
    dry_run_lists_.push_back(services_.ListFileName(i));
  }
}

void RunModes::PrintDryRunReport() {
  if (!dry_run_) return;
  std::vector<std::string> shown;
  // Two modes, or two areas, can name the same file. Paths are compared as host paths, so
  // different spellings that lead to one file are reported once.
  auto first_time = [&](const std::string& path) {
    const std::string host = dry_run_->HostPath(path);
    if (std::find(shown.begin(), shown.end(), host) != shown.end()) return false;
    shown.push_back(host);
    return true;
  };
  for (const ModeServices::AreaList& area : dry_run_areas_) {
    if (!first_time(area.path) || !dry_run_->Touched(area.path)) continue;
    // A file that does not exist counts as empty, so a new list shows as added lines only.
    const std::string diff = UnifiedDiff(dry_run_->BytesOnDisk(area.path).value_or(""),
                                         dry_run_->BytesAfterRun(area.path).value_or(""),
                                         FormatText(kDryRunBefore, area.tag.c_str()),
                                         FormatText(kDryRunAfter, area.tag.c_str()));
    console_.Write(diff);
  }
  for (const std::string& list : dry_run_lists_) {
    if (!first_time(list) || !dry_run_->Touched(list)) continue;
    // There is no size to print when the list would not exist after the run.
    if (std::optional<uint64_t> size = dry_run_->FileSize(list)) {
      console_.Print(kDryRunList, list.c_str(), static_cast<unsigned long long>(*size));
    }
  }
  dry_run_areas_.clear();
  dry_run_lists_.clear();
}

// The overlay, console, log, services and modes refer to one another, so they are built in order
// of dependence and destroyed in reverse. For a dry run they all get the overlay in place of the
// real platform.
int RunKorvex(const std::vector<std::string>& args, const Flavour& flavour, Platform& real) {
  // -C words first: their operands would end the parse before --dry-run.
  const DirectoryWords words = TakeDirectoryWords(args);
  const CommandLine command_line = ParseCommandLine(words.rest);
  std::optional<DryRunPlatform> overlay;
  if (command_line.dry_run) overlay.emplace(real);
  Platform& platform = overlay ? *overlay : real;
  Console console(platform, flavour.full_build);
  ScopedConsole scoped_console(console);
  Log log(platform, console);
  SetActiveLog(&log);
  KorvexServices services(platform, flavour.full_build, flavour.banner_name);
  RunModes modes(flavour, platform, console, log, services);
  modes.SetDryRun(overlay ? &*overlay : nullptr);
  int status = modes.Run(words, command_line);
  // Comes after the last mode, since it takes the area table away from the services.
  services.KeepRecordsUntilExit();
  // The log is a local object, so the global pointer to it must be cleared before it goes out of
  // scope.
  SetActiveLog(nullptr);
  return status;
}
