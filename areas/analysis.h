#pragma once
// Brings one area's file list in step with its download directory, and the
// two drivers that walk the area table.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "areas/file_database.h"
#include "areas/run_totals.h"
#include "base/macro_string.h"
#include "base/memory_tally.h"
#include "base/platform.h"
#include "base/status_screen.h"
#include "config/config.h"
#include "model/file_area.h"

// One FILES.BBS as the FILELIST driver read it; empty when it could not be.
struct ListImage {
  std::string list_path;
  std::string bytes;
  bool read = false;
  // Found and not read: see FileArea::list_refused.
  bool refused = false;
  // What the scan's listing gives the database check, so that an area is
  // not listed twice: the signature of every entry and the names too long
  // to keep (or that a list cannot hold).
  bool listed = false;
  uint32_t dir_signature = 0;
  std::vector<std::string> long_names;
};

struct AnalysisContext {
  AnalysisContext(Platform& p, Config& c, MemoryTally& t, StatusScreen& s)
      : platform(p), config(c), tally(t), screen(s) {}

  Platform& platform;
  Config& config;
  MemoryTally& tally;
  StatusScreen& screen;
  RunTotals totals;
  uint32_t today_number = 0;
  // On: the analysis reads FILES.BBS and the directory itself.
  bool update_mode = false;
  // The -s pauses; the plain build has none.
  bool pauses = false;
  // The stored areas of the file database, when it is in use.
  std::vector<StoredArea>* database = nullptr;
  // The macro values of the run; the date and time texts are renewed for
  // every area.
  MacroValues* macros = nullptr;
  // Finds descriptions for the area's records (given their count).
  std::function<void(AnalysisContext& ctx, FileArea& area, uint32_t record_count)> describe;
  // Writes the backup database; false when it could not.
  std::function<bool(const std::vector<ListImage>& images)> write_backup;
  // What a failed FILES.BBS write reports to the mode.
  bool write_failed = false;
  // What a file found and not read (a list, an archive, a header) reports.
  bool read_refused = false;
};

// The analysis of area, with the list image the FILELIST driver read (null
// in update mode).
void AnalyseArea(AnalysisContext& ctx, FileArea& area, ListImage* image);

// The FILELIST driver: reads every FILES.BBS and lists every directory,
// writes the backup database, then analyses every area. False when the backup
// database could not be written.
[[nodiscard]] bool ScanAllAreas(AnalysisContext& ctx, const std::vector<FileArea*>& areas);

// The UPDATE driver: analyses each area that a name matches (download path or
// full tag), once per matching name.
void UpdateAreas(AnalysisContext& ctx, const std::vector<FileArea*>& areas,
                 const std::vector<std::string>& names);
// The names of NAMES that UpdateAreas would match with no area, in order.
std::vector<std::string> NamesMatchingNoArea(const std::vector<FileArea*>& areas,
                                             const std::vector<std::string>& names);

// Logs and notes that the area's list, just found, was refused by the
// platform (LastReadRefused); the area is left as it is.
void RefuseList(AnalysisContext& ctx, FileArea& area);

// The day number of now.
uint32_t TodayNumberOf(const LocalTime& now);

// Null when a directory entry can stand in FILES.BBS, else the log line
// (a format for the name) that says why not: a name over 12 characters, or
// one with a blank or a control character, which the list cannot hold (its
// first word is the name, so "A B.ZIP" would come back as a file "A" and be
// added anew on every run).
const char* UnlistableName(std::string_view name);

// Whether a file of a directory is left out of its list (BBS.FILES_IGNORE).
bool IsIgnoredFile(const Config& config, std::string_view name);
