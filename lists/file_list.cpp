#include "lists/file_list.h"

#include <array>
#include <span>

#include "base/log.h"
#include "base/text_util.h"
#include "lists/list_file.h"
#include "lists/list_messages.h"

namespace {

constexpr size_t kBoxWidth = 74;

// Pauses under -s, so a long run yields the processor.
constexpr int kAreaPassPauseMs = 3;
constexpr int kStatisticPassPauseMs = 1;

void ShowTotals(StatusScreen& screen, const ListTotals& totals) {
  screen.FilesCount(totals.files);
  screen.FilesSize(static_cast<uint32_t>(totals.bytes / 1024));
  screen.NewCount(totals.new_files);
  screen.NewSize(static_cast<uint32_t>(totals.new_bytes / 1024));
  screen.OfflineCount(totals.offline);
}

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

// Whether an area takes part in the statistics, by the check letters.
bool AreaCounted(const FileArea& area, uint8_t checks, int32_t age_limit) {
  if (checks & (kAreaCheckAge & ~kAreaCheckFiles)) {
    return !HasAgeLimit(age_limit) || area.stat_new_files != 0;
  }
  if (checks & (kAreaCheckOffline & ~kAreaCheckFiles)) return area.stat_offline != 0;
  if (checks & kAreaCheckFiles) return area.stat_files != 0;
  return true;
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

// What the counting pass learns about an area of the table for the passes
// after it. The records its section shows are shown[begin, end).
struct AreaPlan {
  const TemplateParts* section = nullptr;
  int32_t age_limit = 0;
  uint8_t checks = 0;
  size_t begin = 0;
  size_t end = 0;
};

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
// area with a section keeps the records the section shows. ON_COUNTED gets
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
      if (plans[k].section) lane.shown = shown.data() + plans[k].begin;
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

// How far ahead of the record being written the section pass asks for
// the record, its first description line, and that line's text: each is
// found through the one before it, and none is near the others in memory.
constexpr size_t kRecordAhead = 12;
constexpr size_t kLineAhead = 8;
constexpr size_t kTextAhead = 4;

void WriteAreaSection(TextWriterSink& out, const TemplateValues& values, const AreaPlan& plan,
                      const PreparedPart& body, const FileArea& area,
                      std::span<const FileRecord* const> shown) {
  if (shown.empty()) return;
  const TemplateParts& parts = *plan.section;
  const FileRecord* first = &area.records.front();
  WriteTemplatePart(out, values, &area, first, parts.before);
  for (size_t i = 0; i < shown.size(); ++i) {
    // In the loop itself: GCC drops a call to a function that only
    // prefetches, as one without effects.
    if (i + kRecordAhead < shown.size()) {
      const char* ahead = reinterpret_cast<const char*>(shown[i + kRecordAhead]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
      __builtin_prefetch(ahead + sizeof(FileRecord) - 1);
    }
    if (i + kLineAhead < shown.size() && !shown[i + kLineAhead]->lines.empty()) {
      __builtin_prefetch(&shown[i + kLineAhead]->lines.front());
    }
    if (i + kTextAhead < shown.size() && !shown[i + kTextAhead]->lines.empty()) {
      __builtin_prefetch(shown[i + kTextAhead]->lines.front().text.data());
    }
    const FileRecord* record = shown[i];
    if (record->name.view().starts_with('-')) {
      if (plan.checks & kAreaCheckNoComment) continue;
      for (const DescLine& line : record->lines) {
        out.Write(line.text);
        out.Write("\n");
      }
    } else {
      WriteTemplatePart(out, values, &area, record, body);
    }
  }
  WriteTemplatePart(out, values, &area, first, parts.after);
}

// Plans each listed area of AREAS (its age limit, check letters and
// section) and counts the listed areas into TOTALS. Returns how many
// records the sections may show, which the plans share out.
size_t PlanAreas(const ListDef& list, const ListTemplates& tpl, const std::vector<FileArea*>& areas,
                 std::vector<AreaPlan>& plans, ListTotals& totals) {
  size_t kept = 0;
  for (size_t k = 0; k < areas.size(); ++k) {
    FileArea& area = *areas[k];
    if (!AreaInList(list, area)) continue;
    ++totals.areas;
    AreaPlan& plan = plans[k];
    plan.age_limit = AreaAgeLimit(list, area);
    plan.checks = AreaCheckFlags(list, area);
    plan.section = AreaTemplate(list, tpl, area);
    plan.begin = plan.end = kept;
    if (plan.section) kept += area.records.size();
  }
  return kept;
}

// The counting pass, adding each area's counts to TOTALS and showing them
// as they come in.
void CountListed(const FileListSources& from, std::vector<AreaPlan>& plans,
                 std::vector<const FileRecord*>& shown, ListTotals& totals) {
  CountAreas(from.areas, plans, shown, from.today_number, [&](const FileArea& area) {
    totals.files += area.stat_files;
    totals.bytes += area.stat_bytes;
    totals.new_files += area.stat_new_files;
    totals.new_bytes += area.stat_new_bytes;
    totals.offline += area.stat_offline;
    ShowTotals(from.screen, totals);
  });
}

// One list once its areas are counted: what the passes that write the
// sections and the statistics share.
struct ListPass {
  const FileListSources& from;
  const ListTemplates& tpl;
  TextWriterSink& out;
  const TemplateValues& values;
  const std::vector<AreaPlan>& plans;
  const std::vector<const FileRecord*>& shown;
};

// The section of every listed area that has one, in table order.
void WriteAreaSections(const ListPass& pass) {
  const std::vector<FileArea*>& areas = pass.from.areas;
  const bool slow = (pass.from.config.options.flags & kOptSlow) != 0;
  std::vector<PreparedPart> bodies;
  bodies.reserve(pass.tpl.areas.size());
  for (const TemplateParts& parts : pass.tpl.areas) bodies.emplace_back(parts.body);
  for (size_t k = 0; k < areas.size(); ++k) {
    const FileArea& area = *areas[k];
    const AreaPlan& plan = pass.plans[k];
    if (area.listed && plan.section) {
      const PreparedPart& body = bodies[static_cast<size_t>(plan.section - pass.tpl.areas.data())];
      WriteAreaSection(pass.out, pass.values, plan, body, area,
                       std::span(pass.shown.data() + plan.begin, plan.end - plan.begin));
    }
    pass.from.screen.OverallProgress(static_cast<int>(k * 100 / areas.size()));
    if (slow) pass.from.platform.Sleep(kAreaPassPauseMs);
  }
}

// A statistic line for every counted area; the statistic template's
// parts before and after stand only around at least one.
void WriteStatistics(const ListPass& pass) {
  const std::vector<FileArea*>& areas = pass.from.areas;
  const ListTemplates& tpl = pass.tpl;
  const bool slow = (pass.from.config.options.flags & kOptSlow) != 0;
  bool any_counted = false;
  for (size_t k = 0; k < areas.size(); ++k) {
    const FileArea* area = areas[k];
    const AreaPlan& plan = pass.plans[k];
    if (area->listed && AreaCounted(*area, plan.checks, plan.age_limit)) {
      if (!any_counted) {
        WriteTemplatePart(pass.out, pass.values, nullptr, nullptr, tpl.statistic.before);
        any_counted = true;
      }
      WriteTemplatePart(pass.out, pass.values, area, nullptr, tpl.statistic.body);
    }
    if (slow) pass.from.platform.Sleep(kStatisticPassPauseMs);
  }
  if (any_counted) WriteTemplatePart(pass.out, pass.values, nullptr, nullptr, tpl.statistic.after);
}

}  // namespace

std::vector<ListTemplateNames> ListTemplateNamesOf(const Config& config) {
  std::vector<ListTemplateNames> names;
  names.reserve(config.lists.size());
  for (const ListDef& list : config.lists) {
    ListTemplateNames& one = names.emplace_back();
    one.output_file = list.output_file;
    one.header = list.header_template;
    for (const AreaTemplateRule& rule : list.area_templates) {
      one.areas.push_back(rule.template_file);
    }
    one.statistic = list.statistic_template;
    one.footer = list.footer_template;
  }
  return names;
}

bool LoadListTemplates(Platform& platform, const Config& config, LoadedTemplates& out) {
  std::vector<ListTemplateNames> names = ListTemplateNamesOf(config);
  return LoadTemplates(platform, names, config.tpl_file_id_diz, out);
}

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

std::string ClosingBoxText() {
  std::string text = "\n";
  text += " \xD5";
  text.append(kBoxWidth, '\xCD');
  text += "\xB8\n \xB3";
  std::string line = kListBoxText;
  line.resize(kBoxWidth, ' ');
  text += line;
  text += "\xB3\n \xD4";
  text.append(kBoxWidth, '\xCD');
  text += "\xBE\n\n";
  return text;
}

bool WriteFileList(const FileListSources& from, size_t list_index, ListTotals* totals_out) {
  const Config& config = from.config;
  Platform& platform = from.platform;
  StatusScreen& screen = from.screen;
  if (list_index >= config.lists.size()) return false;
  const ListDef& list = config.lists[list_index];
  const ListTemplates none;
  const ListTemplates& tpl =
      list_index < from.templates.lists.size() ? from.templates.lists[list_index] : none;

  ListTotals totals;
  ShowTotals(screen, totals);
  screen.OverallProgress(0);

  SafeFile file(platform, list.output_file, ListTempPath(list.output_file));
  if (!OpenListFile(file)) return false;
  TextWriter writer(file.Output());
  TextWriterSink out(writer);
  TemplateValues values{.clock = platform,
                        .program_version = std::string(from.program_version),
                        .list = &list,
                        .desc_ignore = config.list_defaults.desc_ignore,
                        .totals = &totals};

  WriteTemplatePart(out, values, nullptr, nullptr, tpl.header);

  std::vector<AreaPlan> plans(from.areas.size());
  std::vector<const FileRecord*> shown(PlanAreas(list, tpl, from.areas, plans, totals));
  CountListed(from, plans, shown, totals);

  const ListPass pass{from, tpl, out, values, plans, shown};
  if (!list.area_templates.empty()) WriteAreaSections(pass);
  if (!list.statistic_template.empty()) WriteStatistics(pass);

  if (!list.no_closing_banner) out.Write(ClosingBoxText());
  WriteTemplatePart(out, values, nullptr, nullptr, tpl.footer);

  // A failed write fails the commit, which logs it.
  (void)out.Flush();
  bool written = CommitListFile(file);
  screen.OverallProgress(100);
  if (totals_out) *totals_out = totals;
  return written;
}
