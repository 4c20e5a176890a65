#include "lists/file_list.h"

#include <array>
#include <span>

#include "base/log.h"
#include "base/text_util.h"
#include "lists/json_list.h"
#include "lists/list_file.h"
#include "lists/list_messages.h"

namespace {

constexpr size_t kBoxWidth = 74;

// Pauses under -s, so a long run yields the processor.
constexpr int kAreaPassPauseMs = 3;
constexpr int kStatisticPassPauseMs = 1;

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

// One list once its areas are counted: what the passes that write the
// sections and the statistics share.
struct ListPass {
  const FileListSources& from;
  const ListTemplates& tpl;
  TextWriterSink& out;
  const TemplateValues& values;
  const ListPlan& plan;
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
    const AreaPlan& plan = pass.plan.areas[k];
    if (area.listed && plan.section) {
      const PreparedPart& body = bodies[static_cast<size_t>(plan.section - pass.tpl.areas.data())];
      WriteAreaSection(pass.out, pass.values, plan, body, area, pass.plan.Shown(k));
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
    const AreaPlan& plan = pass.plan.areas[k];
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
    // A JSON list reads no templates.
    if (list.format == ListFormat::kJson) continue;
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
  if (list.format == ListFormat::kJson) return WriteJsonList(from, list, totals_out);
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

  const ListPlan plan = PlanList(list, &tpl, from.areas, from.today_number, screen, totals);

  const ListPass pass{from, tpl, out, values, plan};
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
