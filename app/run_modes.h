#pragma once
// The entry point: command line, banner and usage, the run modes.

#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/flavour.h"
#include "app/mode_services.h"
#include "base/console.h"
#include "base/dry_run_platform.h"
#include "base/log.h"
#include "base/platform.h"
#include "base/run_failure.h"
#include "base/start_directory.h"

// Runs every mode that args select; returns the process exit status.
int RunKorvex(const std::vector<std::string>& args, const Flavour& flavour, Platform& platform);

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitConfigUnreadable = 1;
inline constexpr int kExitLogNotOpened = 2;
inline constexpr int kExitStepFailed = 3;
// 4 is kExitOutOfMemory (base/memory_tally.h).
// Another korvex holds the board's lock file; nothing was done.
inline constexpr int kExitBoardLocked = 5;
// Plus the number of the signal (SIGINT, SIGTERM, SIGHUP) that stopped the run.
inline constexpr int kExitInterrupted = 128;

// The lock file in the current directory that keeps two runs off one board.
inline constexpr char kLockFileName[] = "korvex.lck";

class RunModes {
 public:
  RunModes(const Flavour& flavour, Platform& platform, Console& console, Log& log,
           ModeServices& services);
  int Run(const std::vector<std::string>& args);
  // The same, with the -C words already taken out of the arguments and the
  // rest parsed.
  int Run(const DirectoryWords& words, const CommandLine& command_line);
  // A dry run: PLATFORM is this overlay, which keeps every change in memory;
  // the run ends with what it would have changed.
  void SetDryRun(DryRunPlatform* overlay) { dry_run_ = overlay; }

  void PrintBanner();
  void PrintUsage();
  // --help and --version, on standard output.
  void PrintHelp();
  void PrintVersion();

 private:
  enum class Mode { kConfig, kFileList, kUpdate, kRestore };
  enum class Startup { kReady, kConfigFailed, kBoardLocked, kLockFailed, kLogFailed };

  // -C DIR and --directory=DIR; false (told on standard error) when one
  // is missing or cannot be entered.
  bool EnterStartDirectory(const DirectoryWords& words);
  Startup CommonStartup(Mode mode);
  void ApplySwitches(Mode mode);
  void LogFailed();
  bool LoadAreasAndTemplates();
  // CONFIG: logs and warns of each download directory that is not there.
  void CheckDownloadPaths();
  bool DelayedPass();
  void ClosingLines();
  // Whether a signal asked the run to stop: the modes end at the next step.
  bool Stopping();
  // The status a mode ends with: 128 + the signal once interrupted. Unless
  // it is 0, each failure noted is told on standard error and in the log,
  // and so is the interrupt.
  int Conclude(const char* mode_name, int status);
  // Conclude, then the closing lines of the log.
  int Finish(const char* mode_name, int status);
  // LINE after the program's name, on standard error and in the log.
  void Tell(std::string_view line);
  void TellInterrupt(int sig);
  // Takes the board's lock for the rest of the run; kReady, or why the mode
  // ends.
  Startup LockBoard();
  static int StartupStatus(Startup startup);

  int RunConfig();
  int RunFileList();
  int RunUpdate();
  int RunRestore();
  int RunDupes();
  // The report of --dupes on standard output.
  void PrintDupes(const DupeReport& report);

  // The program's name as the host knows it: "krvxw".
  std::string ProgramName() const;
  // One line on standard error, the format's first %s being ProgramName().
  [[gnu::format(printf, 2, 3)]] void Warn(const char* format, ...);

  // After a mode of a dry run: which lists it may have written.
  void NoteDryRunLists();
  // The diff of each FILES.BBS that would change, then each list written.
  void PrintDryRunReport();

  bool ScreenInUse() const;
  // Draws the screen when it is in use and the terminal is large enough
  // (otherwise says so), then routes to it.
  void ShowScreen(StatusScreen& screen, bool with_clock);
  // The log's echo and console output go to the screen while it is drawn;
  // once it is no longer drawn (the terminal shrank) they go to standard
  // output again, as with -std.
  void RouteToScreen(StatusScreen& screen);
  void RouteToConsole(const StatusScreen& screen);
  // The screen left on its own: says why, and shows its log window's lines.
  void ScreenLeft(const StatusScreen& screen);

  const Flavour& flavour_;
  Platform& platform_;
  Console& console_;
  Log& log_;
  ModeServices& services_;
  CommandLine command_line_;
  std::unique_ptr<FileLock> board_lock_;
  bool routed_to_screen_ = false;
  FailureRecord failures_;
  bool interrupt_told_ = false;
  DryRunPlatform* dry_run_ = nullptr;
  std::vector<ModeServices::AreaList> dry_run_areas_;
  std::vector<std::string> dry_run_lists_;
};

// "SIGTERM" for 15: the name of a signal that stops the run.
std::string SignalName(int sig);
