#pragma once
// The entry point: command line, banner and usage, the run modes.

#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/console.h"
#include "core/flavour.h"
#include "core/log.h"
#include "core/mode_services.h"
#include "core/platform.h"

// Runs every mode that args select; returns the process exit status.
int RunKorvex(const std::vector<std::string>& args, const Flavour& flavour, Platform& platform);

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitConfigUnreadable = 1;
inline constexpr int kExitLogNotOpened = 2;
inline constexpr int kExitStepFailed = 3;

class RunModes {
 public:
  RunModes(const Flavour& flavour, Platform& platform, Console& console, Log& log,
           ModeServices& services);
  int Run(const std::vector<std::string>& args);

  void PrintBanner();
  void PrintUsage();

 private:
  enum class Mode { kConfig, kFileList, kUpdate, kRestore };
  enum class Startup { kReady, kConfigFailed, kLogFailed };

  Startup CommonStartup(Mode mode);
  void ApplySwitches(Mode mode);
  void LogFailed();
  bool LoadAreasAndTemplates();
  bool DelayedPass();
  void ClosingLines();

  int RunConfig();
  int RunFileList();
  int RunUpdate();
  int RunRestore();

  bool ScreenInUse() const;
  // The log's echo and console output go to the screen while it is drawn.
  void RouteToScreen(StatusScreen& screen);
  void RouteToConsole();

  const Flavour& flavour_;
  Platform& platform_;
  Console& console_;
  Log& log_;
  ModeServices& services_;
  CommandLine cl_;
};
