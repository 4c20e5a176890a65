/*
 * Walks the records of an area and sees that each file gets a description, then reshapes it by the
 * area's wrap definition. DescribeRecords drives the loop and the screen, and DescribeFile decides
 * for one record whether to search and asks a DescriptionSources object for the steps. The base
 * class finds nothing, so its files end with default lines through MarkRecord. A refused source
 * sets read_refused in the shared context and the walk goes on.
 */
#include "areas/describe_records.h"

#include <algorithm>

#include "areas/description.h"
#include "areas/description_messages.h"
#include "base/log.h"
#include "base/run_failure.h"
#include "base/text_util.h"

namespace {

bool MatchesAnyMask(const std::vector<std::string>& masks, std::string_view name) {
  return std::any_of(masks.begin(), masks.end(),
                     [&](const std::string& mask) { return strcmpx(mask, name); });
}

void DescribeFile(FileArea& area, AutoUueDef* auto_uue, FileRecord& record, DescribeContext& ctx,
                  DescriptionSources& sources) {
  // Must come before the test below: dropping the lines makes the file count as undescribed, so it
  // is searched afresh.
  if (MatchesAnyMask(ctx.config.redescript, record.name.view())) FreeLines(record.lines);

  // Most records keep their lines: their path is made only when it is used.
  const bool described = !record.lines.empty();
  if (described && (ctx.options.flags & kOptDiz) == 0) return;
  // Files on this list stay without lines; not even the default ones are given.
  if (!described && MatchesAnyMask(ctx.config.no_desc_files, record.name.view())) return;
  // The target only refers to this string, so it has to live until the sources are done.
  const std::string path = area.download_path + record.name.c_str();
  DescribeTarget target{area, record, path, auto_uue};
  if (described) {
    sources.AddMissingDescription(ctx, target);
    return;
  }

  ctx.screen.FileLine(record.name.view(), kFileLineSought);
  if ((ctx.options.flags & kOptSlow) != 0) ctx.platform.Sleep(10);
  int kind = sources.IdentifyArchive(ctx, path);
  // A refused file gets no default lines, which would pass for the result of a search.
  if (kind == kArchiveKindRefused) return;
  if (kind == kArchiveKindNone) {
    // Fills the lines if it can; MarkRecord then does nothing unless they are still empty.
    sources.SourceHeader(ctx, target);
    MarkRecord(ctx, record, kDescribeUnknownFormat, ctx.config.no_desc_lines);
  } else {
    sources.SourceArchive(ctx, target, kind);
  }
}

}  // namespace

int DescriptionSources::IdentifyArchive(DescribeContext&, std::string_view) {
  return kArchiveKindNone;
}

void DescriptionSources::SourceArchive(DescribeContext& ctx, DescribeTarget& target, int) {
  // Without archive support no other kind is ever reported; should one be,
  // the file still gets the default lines of an unknown format.
  MarkRecord(ctx, target.record, kDescribeUnknownFormat, ctx.config.no_desc_lines);
}

void DescriptionSources::SourceHeader(DescribeContext&, DescribeTarget&) {}

void DescriptionSources::AddMissingDescription(DescribeContext&, DescribeTarget&) {}

void RefuseSource(DescribeContext& ctx, std::string_view path) {
  // Fetched before anything else is called, so that the log and the noted failure give the same
  // reason.
  const std::string reason = ctx.platform.LastErrorText();
  const std::string path_text(path);
  lprintf(kModReadFile, kLevelError, kDescribeRefused, path_text.c_str(), reason.c_str());
  NoteFailure(ctx.platform, FailedAction::kRead, path, reason);
  ctx.read_refused = true;
}

void MarkRecord(DescribeContext& ctx, FileRecord& record, const char* message,
                const std::vector<MacroString>& default_lines) {
  // This test lets callers finish every search with MarkRecord without checking whether a
  // description was found.
  if ((ctx.options.flags & kOptNoCmt) != 0 || !record.lines.empty()) return;
  lprintf(kModReadFile, kLevelTrace, "%s", message);
  for (const MacroString& line : default_lines) {
    std::string text = ExpandMacroString(&line, ctx.macros, MacroQuoting::kNone);
    // Cut after the expansion, because a macro can make a short line longer than the limit.
    if (text.size() > kDescLineMax) text.resize(kDescLineMax);
    AppendLine(record.lines, text, ctx.tally);
  }
}

void DescribeRecords(FileArea& area, const WrapDef* wrap, AutoUueDef* auto_uue,
                     uint32_t record_count, DescribeContext& ctx, DescriptionSources& sources) {
  const bool slow = (ctx.options.flags & kOptSlow) != 0;
  uint32_t handled = 0;
  for (FileRecord& record : area.records) {
    // Each file may run an archiver: after an interrupt the rest wait.
    if (ctx.platform.InterruptSignal() != 0) break;
    if (!IsCommentBlock(record)) {
      // An offline record is not searched or counted as handled, but its existing lines are still
      // wrapped below.
      if (IsOffline(record)) {
        ctx.screen.FileLine(record.name.view(), kFileLineOffline);
        lprintf(kModReadFile, kLevelTrace, kDescribeOffline, record.name.c_str());
      } else {
        // Counts the files done before this one: 50 of 200 shows 25 percent. The 64-bit product
        // keeps 100 * handled from overflowing, and a count of 0 shows 100 instead of dividing by
        // zero.
        int percent = record_count == 0 ? 100
                                        : static_cast<int>(uint64_t{100} * handled / record_count);
        // The cap matters when the area holds more records than record_count says: 3 handled of 2
        // would give 150.
        ctx.screen.StepProgress(std::min(percent, 100));
        ++handled;
        lprintf(kModReadFile, kLevelTrace, kDescribeRecord, record.name.c_str());
        DescribeFile(area, auto_uue, record, ctx, sources);
      }
      // Runs after the sourcing so that new descriptions and default lines are reshaped too.
      if (wrap != nullptr && !record.lines.empty()) {
        lprintf(kModReadFile, kLevelTrace, "%s", kDescribeManipulating);
        ManipulateDescription(record.lines, *wrap, ctx.tally);
      }
    }
    ShowRunTotals(ctx.screen, ctx.totals);
    ctx.screen.Memory(ctx.tally.get());
    if (slow) ctx.platform.Sleep(2);
  }
}

void DescribeRecords(FileArea& area, const WrapDef* wrap, AutoUueDef* auto_uue,
                     uint32_t record_count, DescribeContext& ctx) {
  // The plain base object is enough here: every file is then of kind 0.
  DescriptionSources kind0_only;
  DescribeRecords(area, wrap, auto_uue, record_count, ctx, kind0_only);
}
