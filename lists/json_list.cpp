/*
 * Builds one JSON document in a string and hands it to the list's temporary file in pieces, then
 * commits the file. The counting pass of PlanList runs before any JSON is written, because the
 * totals stand ahead of the areas. That pass also leaves the counts in each area and the shown
 * records in the plan, which the area loop then only reads.
 */
#include "lists/json_list.h"

#include <array>
#include <string>
#include <utility>

#include "base/calendar.h"
#include "base/json_writer.h"
#include "lists/list_file.h"

namespace {

// The document is handed to the file in pieces of about this size.
constexpr size_t kFlushSize = 64 * 1024;
// Pause per area under -s, as the template list's area pass makes.
constexpr int kAreaPauseMs = 3;

// Both callers fill this by position, so a change in the order of the fields must be made there
// too.
struct Counts {
  uint64_t files, bytes, new_files, new_bytes, offline;
};

void WriteCounts(JsonWriter& json, const Counts& counts) {
  const std::array<std::pair<const char*, uint64_t>, 5> fields = {{{"files", counts.files},
                                                                   {"bytes", counts.bytes},
                                                                   {"new_files", counts.new_files},
                                                                   {"new_bytes", counts.new_bytes},
                                                                   {"offline", counts.offline}}};
  json.BeginObject();
  for (const auto& [key, value] : fields) {
    json.Key(key);
    json.Number(value);
  }
  json.EndObject();
}

void WriteLines(JsonWriter& json, const DescLines& lines) {
  json.BeginArray();
  for (const DescLine& line : lines) json.String(line.text);
  json.EndArray();
}

// What every record of a list is written with.
struct RecordContext {
  const FileListSources& from;
  const AreaPlan& plan;
};

void WriteRecord(JsonWriter& json, const RecordContext& at, const FileRecord& record) {
  json.BeginObject();
  json.Key("name");
  json.String(record.name.view());
  json.Key("size");
  json.Number(record.size);
  json.Key("date");
  // A DOS date of zero has month 0 and day 0, which is no calendar day, so it is written as null.
  if (record.write_date == 0) {
    json.Null();
  } else {
    json.String(IsoDateTime(UnpackDosDateTime({record.write_date, record.write_time})));
  }
  json.Key("new");
  // With an age limit of 7, a record 6 days old is new and one 7 days old is not; without a limit
  // no record is new.
  json.Bool(IsNewRecord(record, at.from.today_number, at.plan.age_limit));
  json.Key("offline");
  json.Bool((record.flags & RecOffline) != 0);
  if (at.from.config.dlc_support) {
    json.Key("downloads");
    json.Number(record.downloads);
  }
  json.Key("description");
  // A description the lists ignore ("No description yet") is shown as none.
  if (record.lines.empty() ||
      IsIgnoredDescription(at.from.config.list_defaults.desc_ignore, record.lines.front().text)) {
    // Only the first line is tested, so a match drops the lines after it as well.
    json.BeginArray();
    json.EndArray();
  } else {
    WriteLines(json, record.lines);
  }
  json.EndObject();
}

// The totals count every record of the area, while SHOWN holds those the check letters let
// through: an area of 10 files checked for offline ones may give "files" 10 and only 2 records.
void WriteArea(JsonWriter& json, const RecordContext& at, const FileArea& area,
               std::span<const FileRecord* const> shown) {
  json.BeginObject();
  json.Key("tag");
  json.String(area.full_tag);
  json.Key("description");
  json.String(area.description);
  json.Key("totals");
  WriteCounts(json, {area.stat_files, area.stat_bytes, area.stat_new_files, area.stat_new_bytes,
                     area.stat_offline});
  json.Key("records");
  json.BeginArray();
  for (const FileRecord* record : shown) {
    // Comment blocks are named "-"; they keep their lines and nothing else.
    if (record->name.view().starts_with('-')) {
      if (at.plan.checks & kAreaCheckNoComment) continue;
      json.BeginObject();
      json.Key("comment");
      WriteLines(json, record->lines);
      json.EndObject();
    } else {
      WriteRecord(json, at, *record);
    }
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace

bool WriteJsonList(const FileListSources& from, const ListDef& list, ListTotals* totals_out) {
  Platform& platform = from.platform;
  StatusScreen& screen = from.screen;
  ListTotals totals;
  ShowTotals(screen, totals);
  screen.OverallProgress(0);

  SafeFile file(platform, list.output_file, ListTempPath(list.output_file));
  if (!OpenListFile(file)) return false;
  // Without templates the plan keeps records for every listed area. Planning after the open means
  // a failed open leaves the areas' flags and counts untouched.
  const ListPlan plan = PlanList(list, nullptr, from.areas, from.today_number, screen, totals);

  std::string text;
  // A failed write fails the commit, which logs it.
  auto flush = [&] {
    (void)file.Write(text);
    // The JSON writer goes on appending to this same string, so it is emptied in place.
    text.clear();
  };
  JsonWriter json(text);
  json.BeginObject();
  json.Key("system");
  json.String(list.system_name);
  json.Key("program");
  json.String(from.program_version);
  json.Key("created");
  json.String(IsoDateTimeWithOffset(platform.Now(), platform.SecondsNow()));
  json.Key("totals");
  // These cover all listed areas, including those the AreaCounted test below leaves out.
  WriteCounts(json,
              {totals.files, totals.bytes, totals.new_files, totals.new_bytes, totals.offline});
  json.Key("areas");
  json.BeginArray();
  const bool slow = (from.config.options.flags & kOptSlow) != 0;
  for (size_t k = 0; k < from.areas.size(); ++k) {
    const FileArea& area = *from.areas[k];
    const AreaPlan& area_plan = plan.areas[k];
    if (area.listed && AreaCounted(area, area_plan.checks, area_plan.age_limit)) {
      WriteArea(json, {from, area_plan}, area, plan.Shown(k));
      // The size is looked at only between areas, so the string can pass the limit by the whole of
      // one area.
      if (text.size() >= kFlushSize) flush();
    }
    screen.OverallProgress(static_cast<int>(k * 100 / from.areas.size()));
    if (slow) platform.Sleep(kAreaPauseMs);
  }
  json.EndArray();
  json.EndObject();
  json.Finish();
  // Writes what is left since the last piece, including the closing brackets; it must come before
  // the commit.
  flush();

  bool written = CommitListFile(file);
  screen.OverallProgress(100);
  // The totals are handed over even when the commit failed, but not when the open did.
  if (totals_out) *totals_out = totals;
  return written;
}
