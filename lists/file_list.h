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
#include "lists/list_plan.h"
#include "model/file_area.h"
#include "templates/template.h"
#include "templates/template_engine.h"

// The template files every LIST block of CONFIG names, in LIST order.
std::vector<ListTemplateNames> ListTemplateNamesOf(const Config& config);

// LoadTemplates for every LIST block and TPL.FILE_ID_DIZ of CONFIG.
[[nodiscard]] bool LoadListTemplates(Platform& platform, const Config& config,
                                     LoadedTemplates& out);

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
