#pragma once
// The file list of one LIST block: header, a section per listed area,
// statistics, the closing box and the footer.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/platform.h"
#include "base/status_screen.h"
#include "config/config.h"
#include "config/list_def.h"
#include "model/file_area.h"
#include "templates/template.h"
#include "templates/template_engine.h"

// The template files every LIST block of CONFIG names, in LIST order.
std::vector<ListTemplateNames> ListTemplateNamesOf(const Config& config);

// LoadTemplates for every LIST block and TPL.FILE_ID_DIZ of CONFIG.
[[nodiscard]] bool LoadListTemplates(Platform& platform, const Config& config,
                                     LoadedTemplates& out);

// Whether an area matches a LIST mask: its full tag, or else its download
// path.
bool AreaMatchesMask(std::string_view mask, const FileArea& area);

// Decides whether AREA belongs to LIST by its INCLUDE and EXCLUDE lines,
// stores it in area.listed and returns it.
bool AreaInList(const ListDef& list, FileArea& area);

// Days a file of AREA counts as new (the last matching FILEAGE); 0: none.
int32_t AreaAgeLimit(const ListDef& list, const FileArea& area);
// The AREACHECK letters of AREA (the last matching line); 0: none.
uint8_t AreaCheckFlags(const ListDef& list, const FileArea& area);
// Whether a list with this FILEAGE has an age limit: without one no file is
// new and AREACHECK A shows every record.
bool HasAgeLimit(int32_t age_limit);
// A record is new when today - its day is below the age limit, in unsigned
// 32-bit arithmetic: a file dated after today is never new.
bool IsNewRecord(const FileRecord& record, uint32_t today_number, int32_t age_limit);

// The five lines of the closing box, CP437, with '\n' line ends.
std::string ClosingBoxText();

// What the lists of a run are written from: AREAS is the area table, and
// PROGRAM_VERSION the value of prgversion ("Korvex/2 1.09a").
struct FileListSources {
  Platform& platform;
  const Config& config;
  const std::vector<FileArea*>& areas;
  uint32_t today_number;
  const LoadedTemplates& templates;
  std::string_view program_version;
  StatusScreen& screen;
};

// Writes the list of config.lists[list_index] over the areas of the table,
// in table order, and fills each area's listed flag and counts. TOTALS, when
// given, receives the list totals. False when the list was not written; the
// reason is logged and an existing list stays as it was.
[[nodiscard]] bool WriteFileList(const FileListSources& from, size_t list_index,
                                 ListTotals* totals = nullptr);
