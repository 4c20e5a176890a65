#include "lists/file_list.h"

#include "config/text_util.h"
#include "core/log.h"
#include "lists/list_file.h"
#include "lists/list_messages.h"

namespace {

constexpr size_t kBoxWidth = 74;

// Pauses under -s, so a long run yields the processor.
constexpr int kAreaPassPauseMs = 3;
constexpr int kStatisticPassPauseMs = 1;

void ShowTotals(StatusScreen& screen, const ListTotals& totals) {
  screen.FilesCount(totals.files);
  screen.FilesSize(totals.bytes / 1024);
  screen.NewCount(totals.new_files);
  screen.NewSize(totals.new_bytes / 1024);
  screen.OfflineCount(totals.offline);
}

// Whether a record is shown in the area's section, by the check letters.
bool RecordShown(const FileArea& area, const FileRecord& record, uint8_t checks,
                 int32_t age_limit, uint32_t today_number) {
  if (checks & (kAreaCheckAge & ~kAreaCheckFiles)) {
    return age_limit == 0 || IsNewRecord(record, today_number, age_limit);
  }
  if (checks & (kAreaCheckOffline & ~kAreaCheckFiles)) return (record.flags & RecOffline) != 0;
  if (checks & kAreaCheckFiles) return area.stat_files != 0;
  return true;
}

// Whether an area takes part in the statistics, by the check letters.
bool AreaCounted(const FileArea& area, uint8_t checks, int32_t age_limit) {
  if (checks & (kAreaCheckAge & ~kAreaCheckFiles)) {
    return age_limit == 0 || area.stat_new_files != 0;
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

void CountArea(FileArea& area, int32_t age_limit, uint32_t today_number) {
  area.stat_files = 0;
  area.stat_bytes = 0;
  area.stat_new_files = 0;
  area.stat_new_bytes = 0;
  area.stat_offline = 0;
  for (const FileRecord& record : area.records) {
    ++area.stat_files;
    area.stat_bytes += record.size;
    if (IsNewRecord(record, today_number, age_limit)) {
      ++area.stat_new_files;
      area.stat_new_bytes += record.size;
    }
    if (record.flags & RecOffline) ++area.stat_offline;
  }
}

void WriteAreaSection(TemplateSink& out, const TemplateValues& values, const ListDef& list,
                      const ListTemplates& templates, const FileArea& area,
                      uint32_t today_number) {
  const TemplateParts* found = AreaTemplate(list, templates, area);
  if (!found) return;
  const TemplateParts& parts = *found;
  int32_t age_limit = AreaAgeLimit(list, area);
  uint8_t checks = AreaCheckFlags(list, area);
  const FileRecord* first = area.records.empty() ? nullptr : &area.records.front();
  bool any_shown = false;
  for (const FileRecord& record : area.records) {
    if (!RecordShown(area, record, checks, age_limit, today_number)) continue;
    if (!any_shown) {
      WriteTemplatePart(out, values, &area, first, parts.before);
      any_shown = true;
    }
    if (record.name.view().starts_with('-')) {
      if (checks & kAreaCheckNoComment) continue;
      for (const DescLine& line : record.lines) {
        out.Write(line.text);
        out.Write("\n");
      }
    } else {
      WriteTemplatePart(out, values, &area, &record, parts.body);
    }
  }
  if (any_shown) WriteTemplatePart(out, values, &area, first, parts.after);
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

bool IsNewRecord(const FileRecord& record, uint32_t today_number, int32_t age_limit) {
  // A negative FILEAGE gives no new files, like 0.
  if (age_limit <= 0) return false;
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

bool WriteFileList(Platform& platform, const Config& config, size_t list_index,
                   const std::vector<FileArea*>& areas, uint32_t today_number,
                   const LoadedTemplates& templates, std::string_view program_version,
                   StatusScreen& screen, ListTotals* totals_out) {
  if (list_index >= config.lists.size()) return false;
  const ListDef& list = config.lists[list_index];
  const ListTemplates none;
  const ListTemplates& tpl =
      list_index < templates.lists.size() ? templates.lists[list_index] : none;
  bool slow = (config.options.flags & kOptSlow) != 0;

  ListTotals totals;
  ShowTotals(screen, totals);
  screen.OverallProgress(0);

  ListFile file(platform, list.output_file);
  if (!file.Open()) return false;
  TextWriterSink out(file.writer());
  TemplateValues values{.platform = platform,
                        .program_version = std::string(program_version),
                        .list = &list,
                        .desc_ignore = config.list_defaults.desc_ignore,
                        .totals = &totals};

  WriteTemplatePart(out, values, nullptr, nullptr, tpl.header);

  for (FileArea* area : areas) {
    if (!AreaInList(list, *area)) continue;
    ++totals.areas;
    CountArea(*area, AreaAgeLimit(list, *area), today_number);
    totals.files += area->stat_files;
    totals.bytes += area->stat_bytes;
    totals.new_files += area->stat_new_files;
    totals.new_bytes += area->stat_new_bytes;
    totals.offline += area->stat_offline;
    ShowTotals(screen, totals);
  }

  if (!list.area_templates.empty()) {
    for (size_t k = 0; k < areas.size(); ++k) {
      const FileArea& area = *areas[k];
      if (area.listed) WriteAreaSection(out, values, list, tpl, area, today_number);
      screen.OverallProgress(static_cast<int>(k * 100 / areas.size()));
      if (slow) platform.Sleep(kAreaPassPauseMs);
    }
  }

  if (!list.statistic_template.empty()) {
    bool any_counted = false;
    for (const FileArea* area : areas) {
      if (area->listed &&
          AreaCounted(*area, AreaCheckFlags(list, *area), AreaAgeLimit(list, *area))) {
        if (!any_counted) {
          WriteTemplatePart(out, values, nullptr, nullptr, tpl.statistic.before);
          any_counted = true;
        }
        WriteTemplatePart(out, values, area, nullptr, tpl.statistic.body);
      }
      if (slow) platform.Sleep(kStatisticPassPauseMs);
    }
    if (any_counted) WriteTemplatePart(out, values, nullptr, nullptr, tpl.statistic.after);
  }

  if (!list.no_closing_banner) out.Write(ClosingBoxText());
  WriteTemplatePart(out, values, nullptr, nullptr, tpl.footer);

  bool written = file.Commit(out.Flush());
  screen.OverallProgress(100);
  if (totals_out) *totals_out = totals;
  return written;
}
