#pragma once
// What the run modes call in the rest of the program. Each piece is reached
// through this interface so the modes can be driven and tested on their own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "areas/backup_database.h"
#include "areas/duplicates.h"
#include "base/calendar.h"
#include "base/log.h"
#include "base/status_screen.h"
#include "config/download_check.h"
#include "model/run_options.h"

class ModeServices {
 public:
  virtual ~ModeServices() = default;

  // Reset to defaults, then read krvx.ctl (messages on standard output).
  virtual void ResetConfig() = 0;
  [[nodiscard]] virtual bool LoadConfig(std::string_view file_name) = 0;
  virtual RunOptions& options() = 0;
  virtual std::string LogFileName() = 0;
  virtual LogSwitchTable LogSwitches() = 0;
  // The date and time texts of the mode, for the macros.
  virtual void SetStartupTexts(const StartupTexts& texts) = 0;
  virtual void SetStartDirectory(int drive, const std::string& directory) = 0;

  [[nodiscard]] virtual bool LoadFileAreas() = 0;
  [[nodiscard]] virtual bool LoadTemplates() = 0;
  virtual void WriteDump() = 0;
  // The loaded areas whose download directory is not there.
  virtual std::vector<MissingDownload> MissingDownloads() = 0;

  [[nodiscard]] virtual bool LoadDatabase() = 0;
  [[nodiscard]] virtual bool WriteDatabase() = 0;
  [[nodiscard]] virtual RestoreResult RestoreBackup(std::string_view database_path) = 0;

  // Scan drivers; false when the pass could not run.
  [[nodiscard]] virtual bool ScanFileList() = 0;
  [[nodiscard]] virtual bool ScanUpdate(const std::vector<std::string>& area_names) = 0;
  // The names of UPDATE that select no loaded area.
  virtual std::vector<std::string> AreaNamesMatchingNone(
      const std::vector<std::string>& area_names) = 0;

  virtual size_t AreaCount() = 0;
  virtual bool AreaHasWriteBbs(size_t area) = 0;
  virtual bool AreaIsNoNew(size_t area) = 0;
  [[nodiscard]] virtual bool WriteFilesBbs(size_t area) = 0;

  virtual size_t ListCount() = 0;
  virtual std::string ListFileName(size_t list) = 0;
  [[nodiscard]] virtual bool WriteFileList(size_t list) = 0;

  // The loaded areas' files that lie in more than one area; reads, never
  // writes.
  virtual DupeReport FindDuplicates(const DupeProgress& /*progress*/) { return {}; }
  // Each loaded area's tag and FILES.BBS, in area order.
  struct AreaList {
    std::string tag;
    std::string path;
  };
  virtual std::vector<AreaList> AreaLists() { return {}; }
  // The files unpackers leave for us and the command captures, in the work
  // directory (ARC.TMP_DIR, else the start directory).
  virtual std::vector<std::string> WorkPaths() { return {}; }

  virtual uint32_t MemoryTotal() = 0;
  virtual StatusScreen& screen() = 0;
};
