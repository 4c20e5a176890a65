#pragma once
// Description sourcing: after the analysis every record of an area is
// visited once; a file without description gets one, and the area's WRAP
// definition reshapes every description.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archives/archiver.h"
#include "areas/run_totals.h"
#include "base/macro_string.h"
#include "base/memory_tally.h"
#include "base/platform.h"
#include "base/status_screen.h"
#include "config/config.h"
#include "config/wrap_def.h"
#include "model/file_area.h"
#include "model/file_record.h"
#include "model/run_options.h"

// File line attributes: an offline record, a file whose description is sought.
inline constexpr uint8_t kFileLineOffline = 0x1C;
inline constexpr uint8_t kFileLineSought = 0x1A;

// What the run lends the sourcing. The macro values carry the run's date and
// time texts; a header read for a description changes its fields.
struct DescribeContext {
  const Config& config;
  Platform& platform;
  MemoryTally& tally;
  StatusScreen& screen;
  RunOptions options;
  MacroValues& macros;
  const RunTotals& totals;
  // Set when a description source was found and not read.
  bool read_refused = false;
};

// What IdentifyArchive gives for an archive that was found and not read
// (a link off the board, a FIFO): the file is passed over.
inline constexpr int kArchiveKindRefused = -1;

// Logs and notes that PATH, a description source just opened, was refused
// by the platform (LastReadRefused).
void RefuseSource(DescribeContext& ctx, std::string_view path);

// One record whose description is sought.
struct DescribeTarget {
  FileArea& area;
  FileRecord& record;
  const std::string& path;  // download path followed by the name
  AutoUueDef* auto_uue;     // the area's header definition, or none
};

// Where descriptions come from. This base is a run without archive support:
// every file is of kind 0 and no header file is looked for, so a file
// without description gets the BBS.NO_DESC lines. Archive support overrides
// the four steps.
class DescriptionSources {
 public:
  virtual ~DescriptionSources() = default;

  // The archive kind of the file at PATH: 0 none, 1 RAR, 2 ZIP, 100 + i the
  // i-th external definition.
  virtual int IdentifyArchive(DescribeContext& ctx, std::string_view path);
  // The sourcing of a kind other than 0; it ends by MarkRecord with the
  // kind's default lines.
  virtual void SourceArchive(DescribeContext& ctx, DescribeTarget& target, int kind);
  // The first step of kind 0: the description of the header file beside the
  // file, when the area has a header definition and the file exists.
  virtual void SourceHeader(DescribeContext& ctx, DescribeTarget& target);
  // The -diz step for a file that has a description.
  virtual void AddMissingDescription(DescribeContext& ctx, DescribeTarget& target);
};

// Unless -nocmt is given, and only while RECORD has no description: logs
// MESSAGE (READFILE, trace) and gives the record one line for each default
// line, expanded as description text.
void MarkRecord(DescribeContext& ctx, FileRecord& record, const char* message,
                const std::vector<MacroString>& default_lines);

// Visits every record of AREA in order. WRAP and AUTO_UUE are the area's
// definitions (each may be none); RECORD_COUNT is the number of records of
// the list, for the step progress.
void DescribeRecords(FileArea& area, const WrapDef* wrap, AutoUueDef* auto_uue,
                     uint32_t record_count, DescribeContext& ctx, DescriptionSources& sources);
// The same with the sources of a run without archive support.
void DescribeRecords(FileArea& area, const WrapDef* wrap, AutoUueDef* auto_uue,
                     uint32_t record_count, DescribeContext& ctx);
