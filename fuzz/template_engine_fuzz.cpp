// Parses bytes as a template and writes every part of it for a fixed set of
// areas and records: a plain file, an offline one, a comment block, and none.
// A part written into a file is the part written into a string, in text mode.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/text_file.h"
#include "support/fake_platform.h"
#include "support/test_platform.h"
#include "templates/template.h"
#include "templates/template_engine.h"

namespace {

// Only the clock is used by the engine.
class FixedClock : public Clock {
 public:
  void Sleep(int) override {}
  LocalTime Now() override { return LocalTime{1998, 3, 5, 9, 5, 3}; }
  int64_t SecondsNow() override { return 0; }
  uint32_t HundredthsSinceStart() override { return 0; }
};

FileRecord MakeRecord(std::string_view name, uint64_t size, uint8_t flags,
                      std::vector<std::string> lines) {
  FileRecord record;
  (void)record.name.Set(name);
  record.size = size;
  record.flags = flags;
  record.day = 31;
  record.month = 12;
  record.year = 99;
  record.downloads = 65535;
  for (std::string& line : lines) record.lines.push_back(DescLine{std::move(line)});
  return record;
}

struct Fixture {
  Fixture() {
    list.user_name = "Sysop";
    list.system_name = "Board";
    list.offline = "offline";
    list.week1 = "*";
    list.older = "";
    area.full_tag = "DIV.AREA";
    area.name = "AREA";
    area.description = std::string(300, 'd');
    area.stat_bytes = ~uint64_t{0};
    area.stat_files = 1;
    records.push_back(
        MakeRecord("FILE.ZIP", 123456789, RecWeek1, {"First", std::string(1023, 'x'), "IGNORED"}));
    records.push_back(MakeRecord("GONE.ZIP", 0, RecOffline, {"ignored", "second"}));
    records.push_back(MakeRecord("-", 0, 0, {"", "comment"}));
    records.push_back(MakeRecord("EMPTY.ZIP", 99999, RecOlder, {}));
    totals = ListTotals{1, 0xFFFFFFFFu, 2, 3, 0xFFFFFFFFu, 1048576};
    desc_ignore = {"IGNORED"};
  }

  FixedClock clock;
  FakePlatform files;  // where the parts are written as files
  ListDef list;
  FileArea area;
  std::vector<FileRecord> records;
  ListTotals totals;
  std::vector<std::string> desc_ignore;
};

std::string Render(const TemplateValues& values, const FileArea* area, const FileRecord* record,
                   const TemplateParts& parts) {
  StringSink sink;
  WriteTemplateParts(sink, values, area, record, parts);
  return sink.text();
}

// The part prepared once, as a list's section body is, then written into a
// file for each record: the bytes that a text file of the part written into a
// string holds.
void CheckFileAgainstString(FakePlatform& files, const TemplateValues& values, const FileArea* area,
                            std::span<const FileRecord> records, const TemplateNodes& nodes) {
  PreparedPart prepared(nodes);
  for (const FileRecord& record : records) {
    StringSink expected;
    WriteTemplatePart(expected, values, area, &record, nodes);
    TextWriter text(files.OpenWrite("EXPECTED.TXT", WriteMode::kTruncate));
    if (!text.Write(expected.text()) || !text.Close()) __builtin_trap();

    TextWriter writer(files.OpenWrite("PART.TXT", WriteMode::kTruncate));
    TextWriterSink sink(writer);
    WriteTemplatePart(sink, values, area, &record, prepared);
    if (!sink.Flush() || !writer.Close()) __builtin_trap();
    if (files.Content("PART.TXT") != files.Content("EXPECTED.TXT")) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  TextReader reader(
      std::make_unique<MemoryInputFile>(std::string(reinterpret_cast<const char*>(data), size)));
  std::optional<TemplateParts> parts = ParseTemplate(reader);
  if (!parts) __builtin_trap();

  TemplateValues values{.clock = fixture.clock,
                        .program_version = "Korvex/2 1.09a",
                        .list = &fixture.list,
                        .desc_ignore = fixture.desc_ignore,
                        .totals = &fixture.totals};
  TemplateValues bare{.clock = fixture.clock,
                      .program_version = "",
                      .list = nullptr,
                      .desc_ignore = {},
                      .totals = nullptr};
  for (const FileRecord& record : fixture.records) {
    std::string once = Render(values, &fixture.area, &record, *parts);
    // Each part starts from a space fill, no offline width and no group.
    if (Render(values, &fixture.area, &record, *parts) != once) __builtin_trap();
  }
  for (const TemplateNodes* nodes : {&parts->before, &parts->body, &parts->after}) {
    CheckFileAgainstString(fixture.files, values, &fixture.area, fixture.records, *nodes);
  }
  (void)Render(values, &fixture.area, nullptr, *parts);
  (void)Render(bare, nullptr, nullptr, *parts);
  (void)Render(bare, nullptr, &fixture.records[1], *parts);
  return 0;
}
