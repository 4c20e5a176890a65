/*
 * Carries out the steps the run modes ask for by handing one shared set of state, the
 * configuration, the areas, the templates and the file database, to the functions that do the
 * work. The start directory and the configuration must be set before anything else is loaded, and
 * the areas before the templates, because the read limits are built from the area table. A scan
 * then works on the areas, and the writers of lists and database take their data from the same
 * table. ScanFileList also leaves the day number that WriteFileList uses.
 */
#include "app/korvex_services.h"

#include "archives/archiver_messages.h"
#include "areas/archive_description.h"
#include "areas/archive_sources.h"
#include "areas/backup_database.h"
#include "areas/describe_records.h"
#include "areas/file_database.h"
#include "areas/files_bbs.h"
#include "base/keep_until_exit.h"
#include "base/memory_tally.h"
#include "config/config_dump.h"
#include "config/filearea_reader.h"
#include "lists/file_list.h"
#include "templates/template_engine.h"

KorvexServices::KorvexServices(Platform& platform, bool full_build, std::string_view banner_name)
    : platform_(platform), full_build_(full_build), banner_name_(banner_name) {
  if (full_build && platform.StdoutIsTerminal()) {
    screen_ = std::make_unique<TextStatusScreen>(platform, platform.TerminalIsUtf8(), &terminal_);
  } else {
    // The plain StatusScreen fills the place, so screen() can dereference the pointer in every
    // build.
    screen_ = std::make_unique<StatusScreen>();
  }
}

// Lifts the read limits of the previous mode first, since krvx.ctl and the templates are read
// without them. The areas go before the database because their records may point into its bytes.
void KorvexServices::ResetConfig() {
  platform_.KeepReadsInside({});
  ::ResetConfig(config_);
  areas_ = AreaSet();
  database_ = FileDatabase();
  database_loaded_ = false;
}

bool KorvexServices::LoadConfig(std::string_view file_name) {
  // The leading colons reach the free function; without them the method would be looking at
  // itself. The start drive must already be set.
  return ::LoadConfig(config_, platform_, file_name, start_drive_);
}
bool KorvexServices::LoadFileAreas() {
  // Without BBS.FILES_BBS the list would be the download directory itself.
  std::string list_name = config_.files_bbs_name.empty() ? "FILES.BBS" : config_.files_bbs_name;
  FileAreaSettings settings{config_.file_area_ctl, config_.change_paths, list_name};
  return ::LoadFileAreas(settings, platform_, ProgramMemoryTally(), areas_);
}
bool KorvexServices::LoadTemplates() {
  templates_ = LoadedTemplates();
  // The templates have to be read before the limits are put in place. The limits are set even when
  // loading failed.
  bool ok = LoadListTemplates(platform_, config_, templates_);
  KeepReadsOnBoard();
  return ok;
}

// The configuration and the templates are the sysop's and were read as they
// are; from here on a link is followed only into a download directory or the
// folder of krvx.ctl, for the uploaders can plant links in the former.
void KorvexServices::KeepReadsOnBoard() {
  // Needs the area table filled: the download directories allowed for reading come from there.
  std::vector<std::string> dirs = DownloadPaths(areas_.table());
  dirs.insert(dirs.begin(), start_directory_);
  platform_.KeepReadsInside(dirs);
}
void KorvexServices::WriteDump() { WriteConfigDump(platform_, config_, areas_.table()); }
bool KorvexServices::LoadDatabase() {
  // A damaged or missing database is not a failure: every area is analysed.
  database_ = LoadFileDatabase(platform_, config_.list_defaults.file_base, ProgramMemoryTally());
  database_loaded_ = true;
  return true;
}

bool KorvexServices::WriteDatabase() {
  return WriteFileDatabase(platform_, config_.list_defaults.file_base, areas_.table());
}

RestoreResult KorvexServices::RestoreBackup(std::string_view database_path) {
  return ::RestoreBackup(platform_, database_path);
}
void KorvexServices::SetStartupTexts(const StartupTexts& texts) {
  startup_ = texts;
  // Starts from fresh values, so no macro set during an earlier mode carries over.
  macros_ = MacroValues();
  macros_.date = texts.short_date;
  macros_.ldate = texts.long_date;
  macros_.time = texts.time;
}

// The context points at members and its callbacks capture this object, so it must not outlive the
// services. Each scan builds a new one, so its failure flags start afresh.
AnalysisContext KorvexServices::MakeAnalysisContext() {
  AnalysisContext ctx{platform_, config_, ProgramMemoryTally(), *screen_};
  ctx.pauses = full_build_ && (config_.options.flags & kOptSlow);
  ctx.macros = &macros_;
  // The pointer is set only when LoadDatabase ran since the last reset.
  if (database_loaded_) ctx.database = &database_.areas;
  ctx.write_backup = [this](const std::vector<ListImage>& images) {
    std::vector<BackupImage> entries;
    entries.reserve(images.size());
    for (const ListImage& image : images) entries.push_back({image.list_path, image.bytes});
    return WriteBackupDatabase(platform_, kBackupDatabaseName, entries, config_.bbs_backups);
  };
  ctx.describe = [this](AnalysisContext& a, FileArea& area, uint32_t record_count) {
    DescribeContext d{a.config,         a.platform, a.tally, a.screen,
                      a.config.options, *a.macros,  a.totals};
    ArchiveSources sources(
        start_drive_, start_directory_,
        [this](std::string_view path, const FileArea& diz_area, const FileRecord& record) {
          // The template values are made only when a FILE_ID.DIZ is really to be written.
          TemplateValues values = CurrentListValues(platform_, config_, banner_name_, nullptr);
          return WriteTemplateFile(platform_, path, templates_.file_id_diz, values, &diz_area,
                                   &record);
        });
    DescribeRecords(area, a.config.current_wrap, a.config.current_auto_uue, record_count, d,
                    sources);
    // The describing context lasts for one area, so a refusal is copied to the scan's context. It
    // is only ever set here, so a later area cannot hide it.
    if (d.read_refused) a.read_refused = true;
  };
  return ctx;
}

bool KorvexServices::ScanFileList() {
  AnalysisContext ctx = MakeAnalysisContext();
  bool ok = ScanAllAreas(ctx, areas_.table());
  // Kept even when the scan failed, because the file lists are still written then.
  today_number_ = ctx.today_number;
  return ok && !ctx.write_failed && !ctx.read_refused;
}

bool KorvexServices::ScanUpdate(const std::vector<std::string>& area_names) {
  AnalysisContext ctx = MakeAnalysisContext();
  UpdateAreas(ctx, areas_.table(), area_names);
  return !ctx.write_failed && !ctx.read_refused;
}
bool KorvexServices::WriteFilesBbs(size_t area) {
  // An area whose list was refused is left alone, and that does not count as a failed write here.
  if (areas_.table()[area]->list_refused) return true;
  DecodeKeptRecords(*areas_.table()[area]);
  // A list that could not be written must not look unchanged to the next run.
  return WriteFilesBbsOrMarkStale(platform_, *areas_.table()[area], config_);
}

// The index is not checked; it must be below AreaCount.
bool KorvexServices::AreaHasWriteBbs(size_t area) {
  return (areas_.table()[area]->maint_flags & kMaintWriteBbs) != 0;
}

bool KorvexServices::AreaIsNoNew(size_t area) {
  return (areas_.table()[area]->type_flags & kTypeNoNew) != 0;
}

DupeReport KorvexServices::FindDuplicates(const DupeProgress& progress) {
  // The report loads no templates, which is where the other paths set the read limits, so they are
  // set here.
  KeepReadsOnBoard();
  return ::FindDuplicates(platform_, config_, areas_.table(), progress);
}

std::vector<ModeServices::AreaList> KorvexServices::AreaLists() {
  std::vector<AreaList> lists;
  for (const FileArea* area : areas_.table()) lists.push_back({area->full_tag, area->list_path});
  return lists;
}

// The paths depend on the configured names and work directory, so call this after LoadConfig.
std::vector<std::string> KorvexServices::WorkPaths() {
  std::vector<std::string> paths;
  for (const char* name : {kCaptureArchiver, kCaptureExternalOut, kCaptureExternalErr}) {
    paths.push_back(WorkFilePath(config_, name));
  }
  for (const std::string& name : config_.desc_file_names) {
    paths.push_back(WorkFilePath(config_, name));
  }
  paths.push_back(WorkFilePath(config_, FirstDescriptionName(config_)));
  return paths;
}

uint32_t KorvexServices::MemoryTotal() { return ProgramMemoryTally().get(); }
bool KorvexServices::WriteFileList(size_t list) {
  config_.current_list = static_cast<uint8_t>(list);
  for (FileArea* area : areas_.table()) DecodeKeptRecords(*area);
  return ::WriteFileList({platform_, config_, areas_.table(), today_number_, templates_,
                          ProgramVersionText(banner_name_), *screen_},
                         list);
}

// Moves the area table away, so this must be the last use of the areas.
void KorvexServices::KeepRecordsUntilExit() { KeepUntilExit(std::move(areas_)); }
