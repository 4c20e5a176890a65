#pragma once
// Config: every setting read from krvx.ctl, plus the run-time fields that
// name the definitions chosen for the area being processed.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/macro_string.h"
#include "base/platform.h"
#include "config/arc_def.h"
#include "config/list_def.h"
#include "config/wrap_def.h"
#include "model/run_options.h"

inline constexpr uint8_t kMinShortDesc = 13;
inline constexpr uint8_t kDefaultBbsBackups = 7;

// The LST. settings: what every LIST block starts from, and two list-wide
// values (desc_ignore, file_base).
struct ListDefaults {
  std::string user_name;
  std::string system_name;
  std::string offline;
  std::vector<std::string> desc_ignore;
  std::string file_base;
  std::string week1, week2, week3, week4;
  std::string older;
};

struct Config {
  std::string file_area_ctl;
  // CTL.CHANGEPATH: first the prefix to replace, second its replacement.
  std::vector<std::pair<std::string, std::string>> change_paths;
  LogSwitchTable log_switches{};
  std::string log_file;
  bool dumb_drive = false;
  std::vector<std::string> desc_file_names;
  // ARC.TMP_DIR: drive (1 = A; 0 = none, or the start drive), the path
  // without drive and trailing separator, and the value as written.
  int32_t tmp_drive = 0;
  std::string tmp_path;
  std::string tmp_dir;
  ArcDef rar_def;
  ArcDef zip_def;
  std::vector<ArcDef> external_defs;
  std::string files_bbs_name;
  std::vector<std::string> files_ignore;
  std::vector<std::string> no_desc_files;
  uint8_t short_desc_read = kMinShortDesc;
  uint8_t short_desc_write = kMinShortDesc;
  uint8_t long_desc_read = 0;
  uint8_t long_desc_write = 0;
  bool dlc_support = false;
  char dlc_start = 0;
  char dlc_end = 0;
  uint8_t dlc_length = 0;
  bool dlc_zeroed = false;
  // BBS.BACKUPS: how many earlier backup databases are kept beside the
  // newest (backup.bbs.1 to .N); 0 keeps only the newest.
  uint8_t bbs_backups = kDefaultBbsBackups;
  std::vector<MacroString> no_desc_lines;
  std::vector<std::string> desc_kill;
  std::vector<WrapDef> wrap_defs;
  std::vector<AutoUueDef> auto_uue_defs;
  std::vector<std::string> redescript;
  std::vector<ListDef> lists;
  ListDefaults list_defaults;
  uint8_t current_list = 0;
  std::string tpl_file_id_diz;
  RunOptions options;

  // Run time: the definitions chosen for the current area, or none. They
  // point into wrap_defs and auto_uue_defs, which do not change after the
  // load (so they belong to this object, not to a copy of it).
  const WrapDef* current_wrap = nullptr;
  AutoUueDef* current_auto_uue = nullptr;
};

// Every field back to zero or empty, both SHORTDESC widths to 13.
void ResetConfig(Config& config);

// Resets config and reads file_name. False when the file cannot be opened
// (nothing printed) or when an error that fails the load was met; what was
// read stays in config either way. start_drive is the drive current when the
// mode began (1 = A). Messages go to standard output.
[[nodiscard]] bool LoadConfig(Config& config, FileSystem& files, std::string_view file_name,
                              int start_drive);
