/*
 * Runs the analysis over many areas, in one of two ways. ScanAllAreas first reads every list and
 * directory into images, offers the images to the backup hook, and then analyses area by area;
 * areas and images share one index, so their order must not change between the passes. UpdateAreas
 * takes just the areas that a name selects and passes no image. Both set today's number and reset
 * the totals before the first analysis, and look at the interrupt signal between areas.
 */
#include <string>
#include <vector>

#include "areas/analysis.h"
#include "areas/analysis_messages.h"
#include "areas/files_bbs.h"
#include "base/log.h"
#include "base/text_util.h"

namespace {

// Per-area tables and records of the FILELIST driver, as the tally counts them.
constexpr int64_t kTableBytesPerArea = 8;
constexpr int64_t kRecordBytesPerArea = 508;
constexpr int kGapLines = 6;

bool HasDownloadPath(const FileArea& area) {
  if (!area.download_path.empty()) return true;
  lprintf(kModReadFile, kLevelError, kScanNoDownloadPath, area.full_tag.c_str());
  return false;
}

// The name is the mask, tried on the path and on the tag. UpdateAreas and NamesMatchingNoArea both
// ask here, so they agree on what a name selects.
bool NameSelectsArea(const std::string& name, const FileArea& area) {
  return strcmpx(name, area.download_path) || strcmpx(name, area.full_tag);
}

// Reads the area's FILES.BBS into its image.
void ReadListImage(AnalysisContext& ctx, FileArea& area, ListImage& image) {
  image.list_path = area.list_path;
  if (!area.list_path.empty()) {
    if (std::optional<std::string> bytes = ReadWholeFile(ctx.platform, area.list_path)) {
      image.bytes = std::move(*bytes);
      image.read = true;
      ctx.tally.add(static_cast<int64_t>(image.bytes.size()) + 4);
    } else if (ctx.platform.LastReadRefused()) {
      // A refused list goes to RefuseList and leaves here, before the general message for an
      // unreadable list; an area with no list path does get that message.
      image.refused = true;
      RefuseList(ctx, area);
      return;
    }
  }
  if (!image.read) lprintf(kModReadFile, kLevelError, kAnaListUnreadable, area.list_path.c_str());
}

// Lists the download directory into area.dir_entries, newest entry first,
// and keeps what the database check needs in the image.
void ListIntoImage(AnalysisContext& ctx, FileArea& area, ListImage& image) {
  lprintf(kModReadFile, kLevelTrace, kScanDirectory, area.download_path.c_str());
  area.dir_entries.clear();
  if (area.download_path.empty()) return;
  std::optional<std::vector<DirEntry>> listing = ctx.platform.ListDirectory(area.download_path);
  if (!listing) return;
  // Set for an empty directory too, but not for a missing path or a failed listing, so the cases
  // stay apart.
  image.listed = true;
  // Has to come before the loop, which moves entries out of the listing.
  if (ctx.database) area.own_signature = OwnFilesSignature(area, *listing);
  for (DirEntry& entry : *listing) {
    if (!entry.name.empty()) {
      // Names turned away just below count as well. The term must match SignatureTerm in
      // files_bbs_writer.cpp, which exchanges the list's own share of the sum after a write: a
      // stored size of 1000 and a name starting with A (65) add 1065.
      image.dir_signature += StoredSize32(entry.size) + static_cast<unsigned char>(entry.name[0]);
    }
    if (const char* why = UnlistableName(entry.name)) {
      lprintf(kModReadFile, kLevelError, why, entry.name.c_str());
      image.long_names.push_back(entry.name);
      continue;
    }
    lprintf(kModReadFile, kLevelTrace, kScanEntry, entry.name.c_str());
    area.dir_entries.push_front(std::move(entry));
  }
}

// The first pass: every FILES.BBS read and every directory listed.
std::vector<ListImage> ReadAllAreas(AnalysisContext& ctx, const std::vector<FileArea*>& areas) {
  const size_t count = areas.size();
  std::vector<ListImage> images(count);
  // Nothing is written until every directory is listed.
  ListingsExpected expected(ctx.platform, DownloadPaths(areas));
  int shown = 0;
  // After an interrupt the remaining images stay as constructed; ScanAllAreas then returns before
  // it uses them.
  for (size_t i = 0; i < count && ctx.platform.InterruptSignal() == 0; ++i) {
    FileArea& area = *areas[i];
    ctx.screen.AreaLine(area.description);
    int percent = static_cast<int>(i * 100 / count);
    if (percent != shown) {
      ctx.screen.OverallProgress(percent);
      shown = percent;
    }
    ctx.tally.add(kRecordBytesPerArea);
    ReadListImage(ctx, area, images[i]);
    ListIntoImage(ctx, area, images[i]);
    ctx.screen.Memory(ctx.tally.get());
  }
  return images;
}

// The second pass: every area with a download path analysed.
void AnalyseAllAreas(AnalysisContext& ctx, const std::vector<FileArea*>& areas,
                     std::vector<ListImage>& images) {
  ctx.screen.PaneTitle(kScanPaneAnalysing);
  for (int i = 0; i < kGapLines; ++i) ctx.screen.AreaLine("");
  ctx.totals = RunTotals();
  ctx.screen.OverallProgress(0);
  const size_t count = areas.size();
  for (size_t i = 0; i < count && ctx.platform.InterruptSignal() == 0; ++i) {
    FileArea& area = *areas[i];
    ctx.screen.AreaLine(area.description);
    if (HasDownloadPath(area)) AnalyseArea(ctx, area, &images[i]);
    ctx.screen.OverallProgress(static_cast<int>(i * 100 / count));
    ctx.screen.Memory(ctx.tally.get());
    // A pipe or a file sees each area's lines once the area is done.
    ctx.platform.FlushStdout();
  }
}

}  // namespace

// True also after an interrupt seen before the backup, when nothing was backed up or analysed.
// False tells of the backup alone: the analysis is run all the same.
bool ScanAllAreas(AnalysisContext& ctx, const std::vector<FileArea*>& areas) {
  ctx.today_number = TodayNumberOf(ctx.platform.Now());
  lprintf(kModReadFile, kLevelProgress, kScanReadingAll);
  ctx.screen.PaneTitle(kScanPaneReading);
  ctx.tally.add(kTableBytesPerArea * static_cast<int64_t>(areas.size()));
  ctx.screen.OverallProgress(0);
  std::vector<ListImage> images = ReadAllAreas(ctx, areas);
  // A backup of the lists read so far would replace one of them all.
  if (ctx.platform.InterruptSignal() != 0) return true;

  lprintf(kModReadFile, kLevelProgress, kScanWritingBackup);
  // A hook that is not set counts as a failed backup. The backup comes before the analysis because
  // AnalyseArea gets each image through a non-const pointer.
  bool backup_ok = ctx.write_backup && ctx.write_backup(images);
  if (!backup_ok) lprintf(kModReadFile, kLevelError, kScanFailed);

  AnalyseAllAreas(ctx, areas, images);
  return backup_ok;
}

void UpdateAreas(AnalysisContext& ctx, const std::vector<FileArea*>& areas,
                 const std::vector<std::string>& names) {
  ctx.today_number = TodayNumberOf(ctx.platform.Now());
  ctx.update_mode = true;
  ctx.totals = RunTotals();
  ctx.screen.PaneTitle(kScanPaneUpdating);
  for (FileArea* area : areas) {
    if (ctx.platform.InterruptSignal() != 0) break;
    ctx.screen.OverallProgress(0);
    // There is no break after a match: an area is analysed once for each name that selects it.
    for (const std::string& name : names) {
      if (!NameSelectsArea(name, *area)) continue;
      ctx.screen.AreaLine(area->description);
      if (ctx.screen.drawn()) {
        lprintf(kModReadFile, kLevelTrace, kScanUpdateMatchDrawn, name.c_str());
      } else {
        lprintf(kModReadFile, kLevelProgress, kScanUpdateMatch, area->full_tag.c_str(),
                area->description.c_str());
      }
      if (HasDownloadPath(*area)) AnalyseArea(ctx, *area, nullptr);
      ctx.screen.OverallProgress(95);
      ctx.screen.Memory(ctx.tally.get());
      ctx.screen.OverallProgress(100);
      ctx.platform.FlushStdout();
    }
  }
  ctx.screen.OverallProgress(100);
}

// Names come back in the order given, duplicates included; with no areas, all of them do.
std::vector<std::string> NamesMatchingNoArea(const std::vector<FileArea*>& areas,
                                             const std::vector<std::string>& names) {
  std::vector<std::string> unmatched;
  for (const std::string& name : names) {
    bool matched = false;
    for (const FileArea* area : areas) {
      if (NameSelectsArea(name, *area)) {
        matched = true;
        break;
      }
    }
    if (!matched) unmatched.push_back(name);
  }
  return unmatched;
}
