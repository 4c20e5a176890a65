#include "lists/list_plan.h"

#include <array>

#include "base/text_util.h"

namespace {

// Whether a record is shown in its area's section, by the check letters.
// A record makes its area one with files, so the FILES letter shows it.
bool RecordShown(const FileRecord& record, uint8_t checks, int32_t age_limit,
                 uint32_t today_number) {
  if (checks & (kAreaCheckAge & ~kAreaCheckFiles)) {
    return !HasAgeLimit(age_limit) || IsNewRecord(record, today_number, age_limit);
  }
  if (checks & (kAreaCheckOffline & ~kAreaCheckFiles)) return (record.flags & RecOffline) != 0;
  return true;
}

// One area being counted.
struct CountLane {
  FileArea* area = nullptr;
  AreaPlan* plan = nullptr;
  FileRecords::const_iterator at;
  FileRecords::const_iterator stop;
  const FileRecord** shown = nullptr;  // where the next shown record goes; null: none kept
  uint32_t files = 0;
  uint64_t bytes = 0;
  uint32_t new_files = 0;
  uint64_t new_bytes = 0;
  uint32_t offline = 0;
};

// The records of an area are a chain of pointers, and the areas of a big
// board are far bigger than the cache: each step of one walk waits for
// memory. Walking this many areas side by side keeps as many loads in flight.
constexpr size_t kCountLanes = 8;

void StepLane(CountLane& lane, uint32_t today_number) {
  const FileRecord& record = *lane.at;
  ++lane.at;
  // Its next record is wanted once the other lanes have had their turn.
  if (lane.at != lane.stop) {
    __builtin_prefetch(&*lane.at);
    __builtin_prefetch(&lane.at->flags);
  }
  ++lane.files;
  lane.bytes += record.size;
  if (IsNewRecord(record, today_number, lane.plan->age_limit)) {
    ++lane.new_files;
    lane.new_bytes += record.size;
  }
  if (record.flags & RecOffline) ++lane.offline;
  if (lane.shown && RecordShown(record, lane.plan->checks, lane.plan->age_limit, today_number)) {
    *lane.shown++ = &record;
  }
}

void FinishLane(CountLane& lane, const std::vector<const FileRecord*>& shown) {
  FileArea& area = *lane.area;
  area.stat_files = lane.files;
  area.stat_bytes = lane.bytes;
  area.stat_new_files = lane.new_files;
  area.stat_new_bytes = lane.new_bytes;
  area.stat_offline = lane.offline;
  if (lane.shown) lane.plan->end = static_cast<size_t>(lane.shown - shown.data());
}

// The counting pass over the listed areas: fills their counts, and for each
// area that keeps them keeps the records it shows. ON_COUNTED gets
// the listed areas in table order, each once its counts are in.
template <typename OnCounted>
void CountAreas(const std::vector<FileArea*>& areas, std::vector<AreaPlan>& plans,
                std::vector<const FileRecord*>& shown, uint32_t today_number,
                OnCounted on_counted) {
  std::vector<bool> counted(areas.size(), false);
  size_t reported = 0;
  auto report = [&] {
    for (; reported < areas.size() && (counted[reported] || !areas[reported]->listed); ++reported) {
      if (areas[reported]->listed) on_counted(*areas[reported]);
    }
  };

  std::array<CountLane, kCountLanes> lanes;
  size_t busy = 0;
  size_t next = 0;
  auto fill = [&] {
    while (busy < kCountLanes && next < areas.size()) {
      size_t k = next++;
      FileArea& area = *areas[k];
      if (!area.listed) continue;
      CountLane& lane = lanes[busy];
      lane = CountLane{.area = &area,
                       .plan = &plans[k],
                       .at = area.records.cbegin(),
                       .stop = area.records.cend()};
      if (plans[k].keeps) lane.shown = shown.data() + plans[k].begin;
      if (lane.at == lane.stop) {
        FinishLane(lane, shown);
        counted[k] = true;
        continue;
      }
      ++busy;
    }
  };

  fill();
  while (busy > 0) {
    for (size_t i = 0; i < busy;) {
      CountLane& lane = lanes[i];
      StepLane(lane, today_number);
      if (lane.at != lane.stop) {
        ++i;
        continue;
      }
      FinishLane(lane, shown);
      counted[static_cast<size_t>(lane.plan - plans.data())] = true;
      lane = lanes[--busy];
    }
    report();
    fill();
  }
  report();
}

// The template parts of the last AREA line that matches. None: the area has
// no section, so that its comment blocks do not stand headless in the list.
const TemplateParts* AreaTemplate(const ListDef& list, const ListTemplates& templates,
                                  const FileArea& area) {
  const TemplateParts* parts = nullptr;
  for (size_t i = 0; i < list.area_templates.size(); ++i) {
    if (!AreaMatchesMask(list.area_templates[i].mask, area)) continue;
    parts = i < templates.areas.size() ? &templates.areas[i] : nullptr;
  }
  return parts;
}

// Plans each listed area of AREAS (its age limit, check letters and
// section) and counts the listed areas into TOTALS. Returns how many
// records the areas may show, which the plans share out.
size_t PlanAreas(const ListDef& list, const ListTemplates* tpl, const std::vector<FileArea*>& areas,
                 std::vector<AreaPlan>& plans, ListTotals& totals) {
  size_t kept = 0;
  for (size_t k = 0; k < areas.size(); ++k) {
    FileArea& area = *areas[k];
    if (!AreaInList(list, area)) continue;
    ++totals.areas;
    AreaPlan& plan = plans[k];
    plan.age_limit = AreaAgeLimit(list, area);
    plan.checks = AreaCheckFlags(list, area);
    plan.section = tpl ? AreaTemplate(list, *tpl, area) : nullptr;
    plan.keeps = tpl == nullptr || plan.section != nullptr;
    plan.begin = plan.end = kept;
    if (plan.keeps) kept += area.records.size();
  }
  return kept;
}

// The counting pass, adding each area's counts to TOTALS and showing them
// as they come in.
void CountListed(const std::vector<FileArea*>& areas, uint32_t today_number, StatusScreen& screen,
                 ListPlan& plan, ListTotals& totals) {
  CountAreas(areas, plan.areas, plan.shown, today_number, [&](const FileArea& area) {
    totals.files += area.stat_files;
    totals.bytes += area.stat_bytes;
    totals.new_files += area.stat_new_files;
    totals.new_bytes += area.stat_new_bytes;
    totals.offline += area.stat_offline;
    ShowTotals(screen, totals);
  });
}

}  // namespace

bool AreaMatchesMask(std::string_view mask, const FileArea& area) {
  return strcmpx(mask, area.full_tag) || strcmpx(mask, area.download_path);
}

bool AreaInList(const ListDef& list, FileArea& area) {
  bool listed = true;
  for (const AreaMask& mask : list.area_masks) {
    if (AreaMatchesMask(mask.mask, area)) listed = mask.is_include;
  }
  area.listed = listed ? 1 : 0;
  return listed;
}

int32_t AreaAgeLimit(const ListDef& list, const FileArea& area) {
  int32_t days = 0;
  for (const FileAgeRule& rule : list.file_ages) {
    if (AreaMatchesMask(rule.mask, area)) days = rule.days;
  }
  return days;
}

uint8_t AreaCheckFlags(const ListDef& list, const FileArea& area) {
  uint8_t flags = 0;
  for (const AreaCheckRule& rule : list.area_checks) {
    if (AreaMatchesMask(rule.mask, area)) flags = rule.check_flags;
  }
  return flags;
}

// A negative FILEAGE is taken as 0.
bool HasAgeLimit(int32_t age_limit) { return age_limit > 0; }

bool IsNewRecord(const FileRecord& record, uint32_t today_number, int32_t age_limit) {
  if (!HasAgeLimit(age_limit)) return false;
  return today_number - record.day_number < static_cast<uint32_t>(age_limit);
}

bool AreaCounted(const FileArea& area, uint8_t checks, int32_t age_limit) {
  if (checks & (kAreaCheckAge & ~kAreaCheckFiles)) {
    return !HasAgeLimit(age_limit) || area.stat_new_files != 0;
  }
  if (checks & (kAreaCheckOffline & ~kAreaCheckFiles)) return area.stat_offline != 0;
  if (checks & kAreaCheckFiles) return area.stat_files != 0;
  return true;
}

void ShowTotals(StatusScreen& screen, const ListTotals& totals) {
  screen.FilesCount(totals.files);
  screen.FilesSize(static_cast<uint32_t>(totals.bytes / 1024));
  screen.NewCount(totals.new_files);
  screen.NewSize(static_cast<uint32_t>(totals.new_bytes / 1024));
  screen.OfflineCount(totals.offline);
}

ListPlan PlanList(const ListDef& list, const ListTemplates* tpl,
                  const std::vector<FileArea*>& areas, uint32_t today_number, StatusScreen& screen,
                  ListTotals& totals) {
  ListPlan plan;
  plan.areas.resize(areas.size());
  plan.shown.resize(PlanAreas(list, tpl, areas, plan.areas, totals));
  CountListed(areas, today_number, screen, plan, totals);
  return plan;
}
