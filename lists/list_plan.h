#pragma once
// Which areas and records a list holds, by its INCLUDE/EXCLUDE, FILEAGE and
// AREACHECK lines, and their counts: what every form of a list shares.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/status_screen.h"
#include "config/list_def.h"
#include "model/file_area.h"
#include "templates/template.h"
#include "templates/template_engine.h"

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

// Whether an area takes part in the statistics, by the check letters.
bool AreaCounted(const FileArea& area, uint8_t checks, int32_t age_limit);

// The list totals on the status screen.
void ShowTotals(StatusScreen& screen, const ListTotals& totals);

// What the counting pass learns about an area of the table for the passes
// after it. The records the area shows are shown[begin, end) when it keeps
// them.
struct AreaPlan {
  const TemplateParts* section = nullptr;
  int32_t age_limit = 0;
  uint8_t checks = 0;
  bool keeps = false;
  size_t begin = 0;
  size_t end = 0;
};

// The plans of one list over an area table, one per area, and the records
// they show.
struct ListPlan {
  std::vector<AreaPlan> areas;
  std::vector<const FileRecord*> shown;

  std::span<const FileRecord* const> Shown(size_t k) const {
    return std::span(shown.data() + areas[k].begin, areas[k].end - areas[k].begin);
  }
};

// Plans each area of AREAS for LIST and counts them: fills each area's
// listed flag and counts, and TOTALS, showing them as they come in. With
// TPL an area keeps the records it shows only when an AREA line gives it a
// section; without, every listed area keeps them.
ListPlan PlanList(const ListDef& list, const ListTemplates* tpl,
                  const std::vector<FileArea*>& areas, uint32_t today_number, StatusScreen& screen,
                  ListTotals& totals);
