#pragma once
// The program's own ModeServices: each piece of korvex behind the interface
// the run modes use.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/mode_services.h"
#include "areas/analysis.h"
#include "base/platform.h"
#include "base/platform_terminal.h"
#include "config/config.h"
#include "model/file_area.h"
#include "templates/template.h"

class KorvexServices : public ModeServices {
 public:
  // The full build draws its status screen when standard output is a
  // terminal; otherwise the screen is never drawn.
  KorvexServices(Platform& platform, bool full_build = false,
                 std::string_view banner_name = "Korvex/W32");

  void ResetConfig() override;
  bool LoadConfig(std::string_view file_name) override;
  RunOptions& options() override { return config_.options; }
  std::string LogFileName() override { return config_.log_file; }
  LogSwitchTable LogSwitches() override { return config_.log_switches; }
  void SetStartupTexts(const StartupTexts& texts) override;
  void SetStartDirectory(int drive, const std::string& directory) override {
    start_drive_ = drive;
    start_directory_ = directory;
  }

  bool LoadFileAreas() override;
  bool LoadTemplates() override;
  void WriteDump() override;
  std::vector<MissingDownload> MissingDownloads() override {
    return FindMissingDownloads(platform_, areas_.table());
  }
  bool LoadDatabase() override;
  bool WriteDatabase() override;
  RestoreResult RestoreBackup(std::string_view database_path) override;
  bool ScanFileList() override;
  bool ScanUpdate(const std::vector<std::string>& area_names) override;
  std::vector<std::string> AreaNamesMatchingNone(
      const std::vector<std::string>& area_names) override {
    return NamesMatchingNoArea(areas_.table(), area_names);
  }
  size_t AreaCount() override { return areas_.table().size(); }
  bool AreaHasWriteBbs(size_t area) override;
  bool AreaIsNoNew(size_t area) override;
  bool WriteFilesBbs(size_t area) override;
  size_t ListCount() override { return config_.lists.size(); }
  std::string ListFileName(size_t list) override { return config_.lists[list].output_file; }
  bool WriteFileList(size_t list) override;
  DupeReport FindDuplicates(const DupeProgress& progress) override;
  std::vector<AreaList> AreaLists() override;
  std::vector<std::string> WorkPaths() override;
  uint32_t MemoryTotal() override;
  StatusScreen& screen() override { return *screen_; }

  // The areas and their records go with the process when it ends: walking
  // them to free them would only cost time.
  void KeepRecordsUntilExit();

 private:
  AnalysisContext MakeAnalysisContext();
  void KeepReadsOnBoard();

  Platform& platform_;
  Config config_;
  // Live to the end of the mode; the next mode starts afresh.
  AreaSet areas_;
  StartupTexts startup_;
  MacroValues macros_;
  bool full_build_;
  std::string banner_name_;
  // The FILELIST driver's day number, for the file lists.
  uint32_t today_number_ = 0;
  // The file database, when it is in use and loaded; the records of the
  // hits in areas_ may still point into its bytes.
  FileDatabase database_;
  bool database_loaded_ = false;
  LoadedTemplates templates_;
  int start_drive_ = 3;
  std::string start_directory_;
  PosixTerminalControl terminal_;  // outlives the screen that holds it
  std::unique_ptr<StatusScreen> screen_;
};
