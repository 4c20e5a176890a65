#include "areas/analysis.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "areas/analysis_messages.h"
#include "areas/files_bbs.h"
#include "areas/sort_records.h"
#include "base/ascii.h"
#include "base/calendar.h"
#include "base/lex.h"
#include "base/log.h"
#include "base/run_failure.h"
#include "base/stable_sort.h"
#include "base/text_util.h"

namespace {

// DOS names: longer ones are logged and left out.
constexpr size_t kMaxDosName = 12;

bool MasksMatch(const std::vector<std::string>& masks, const FileArea& area) {
  for (const std::string& mask : masks) {
    if (strcmpx(mask, area.full_tag) || strcmpx(mask, area.download_path)) return true;
  }
  return false;
}

void SelectDefinitions(Config& config, const FileArea& area) {
  config.current_wrap = nullptr;
  config.current_auto_uue = nullptr;
  for (const WrapDef& def : config.wrap_defs) {
    if (MasksMatch(def.masks, area)) config.current_wrap = &def;
  }
  for (AutoUueDef& def : config.auto_uue_defs) {
    if (MasksMatch(def.masks, area)) config.current_auto_uue = &def;
  }
}

void Pause(const AnalysisContext& ctx, int milliseconds) {
  if (ctx.pauses) ctx.platform.Sleep(milliseconds);
}

// Lists the download directory into area.dir_entries, newest entry first.
// With a signature, every entry counts towards it.
void ListDirectory(AnalysisContext& ctx, FileArea& area, bool signature, bool log_accepted) {
  area.dir_entries.clear();
  std::optional<std::vector<DirEntry>> listing = ctx.platform.ListDirectory(area.download_path);
  if (!listing) return;
  if (signature) area.own_signature = OwnFilesSignature(area, *listing);
  for (DirEntry& entry : *listing) {
    if (signature && !entry.name.empty()) {
      area.dir_signature += StoredSize32(entry.size) + static_cast<unsigned char>(entry.name[0]);
    }
    if (const char* why = UnlistableName(entry.name)) {
      lprintf(kModReadFile, kLevelError, why, entry.name.c_str());
      continue;
    }
    if (log_accepted) lprintf(kModReadFile, kLevelTrace, kScanEntry, entry.name.c_str());
    area.dir_entries.push_front(std::move(entry));
  }
}

bool SortWanted(const AnalysisContext& ctx, const FileArea& area) {
  return (ctx.config.options.flags & kOptSort) || (area.maint_flags & kMaintSortFiles);
}

bool WriteWanted(const AnalysisContext& ctx, const FileArea& area) {
  return !(ctx.config.options.flags & kOptNoBbs) || (area.maint_flags & kMaintWriteBbs);
}

void WriteList(AnalysisContext& ctx, FileArea& area) {
  lprintf(kModWriteLst, kLevelDetail, kAnaWritingList);
  lprintf(kModWriteLst, kLevelDetail, kAnaWritingTo, area.list_path.c_str());
  if (!WriteFilesBbsOrMarkStale(ctx.platform, area, ctx.config)) ctx.write_failed = true;
}

// A stored record keeps a size in 32 bits: an area with a bigger file is
// never taken from the database, so that its lists give the real size.
bool HoldsUnstorableSize(const FileArea& area) {
  return std::any_of(area.dir_entries.begin(), area.dir_entries.end(),
                     [](const DirEntry& entry) { return StoredSize32(entry.size) != entry.size; });
}

// Lists the directory and looks the area up in the file database: the
// stored area when its directory and FILES.BBS are as they were stored, else
// null.
StoredArea* CheckDatabase(AnalysisContext& ctx, FileArea& area, const ListImage* image) {
  lprintf(kModReadFile, kLevelProgress, kAnaReadingDirectory);
  area.dir_signature = 0;
  if (image && image->listed && !ctx.update_mode) {
    // The scan has just listed the directory into area.dir_entries.
    area.dir_signature = image->dir_signature;
    for (const std::string& name : image->long_names) {
      lprintf(kModReadFile, kLevelError, UnlistableName(name), name.c_str());
    }
  } else {
    area.own_signature.reset();
    ListDirectory(ctx, area, true, false);
  }
  lprintf(kModReadFile, kLevelProgress, kAnaCheckingList);
  if (std::optional<uint64_t> size = ctx.platform.FileSize(area.list_path)) {
    area.list_size = static_cast<uint32_t>(*size);
    if (std::optional<DosDateTime> when = ctx.platform.GetFileTime(area.list_path)) {
      area.list_date = when->date;
      area.list_time = when->time;
    }
  }
  if (HoldsUnstorableSize(area)) return nullptr;
  // Compared in place: a thousand areas make a million comparisons.
  const std::string_view key = area.download_path;
  for (StoredArea& stored : *ctx.database) {
    if (!EqualsIgnoringCase(stored.download_path, key)) continue;
    if (stored.dir_signature == area.dir_signature && stored.list_size == area.list_size &&
        stored.list_date == area.list_date && stored.list_time == area.list_time) {
      return &stored;
    }
    return nullptr;
  }
  return nullptr;
}

void UseDatabase(AnalysisContext& ctx, FileArea& area, StoredArea& stored) {
  lprintf(kModReadFile, kLevelProgress, kAnaUsingDatabase);
  // A hit has its records; the listing has served, and the area outlives
  // the run's use of it.
  area.dir_entries.clear();
  TakeStoredRecords(area, stored);
  area.type_flags = stored.type_flags;
  area.maint_flags = stored.maint_flags;
  if (!SortWanted(ctx, area)) return;
  lprintf(kModReadFile, kLevelDetail, kAnaSorting);
  DecodeKeptRecords(area);
  SortRecords(area.records);
  if (!(ctx.config.options.flags2 & kOpt2DelayedBbs) && WriteWanted(ctx, area)) {
    WriteList(ctx, area);
  }
}

// False when the list was found and refused.
bool ReadList(AnalysisContext& ctx, FileArea& area, ListImage* image) {
  std::string owned;
  if (ctx.update_mode || !image) {
    std::optional<std::string> read = ReadWholeFile(ctx.platform, area.list_path);
    if (read) {
      owned = std::move(*read);
      ctx.tally.add(static_cast<int64_t>(owned.size()) + 4);
    } else if (ctx.platform.LastReadRefused()) {
      RefuseList(ctx, area);
      return false;
    } else {
      lprintf(kModReadFile, kLevelError, kAnaListUnreadable, area.list_path.c_str());
    }
  } else {
    owned = std::move(image->bytes);
  }
  // The records' lines view these bytes, which the area keeps from here on.
  ReadFilesBbs(std::move(owned), area, ctx.config, ctx.tally);
  ctx.screen.Memory(ctx.tally.get());
  return true;
}

// The files of the directory listing as records, dated and aged, with the
// run's totals counted; the entries are used up.
FileRecords DateDirectoryFiles(AnalysisContext& ctx, FileArea& area) {
  FileRecords found;
  const bool trace = LogWants(kModReadFile, kLevelTrace);
  for (const DirEntry& entry : area.dir_entries) {
    if (trace) {
      lprintf(kModReadFile, kLevelTrace, kAnaEntry, entry.name.c_str());
      lprintf(kModReadFile, kLevelTrace, kAnaEntryTime, entry.write_time);
      lprintf(kModReadFile, kLevelTrace, kAnaEntryDate, entry.write_date);
      lprintf(kModReadFile, kLevelTrace, kAnaEntrySize, entry.size);
    }
    if (IsIgnoredFile(ctx.config, entry.name)) {
      lprintf(kModReadFile, kLevelTrace, kAnaIgnored, entry.name.c_str());
      continue;
    }
    FileRecord& record = AppendRecord(found, ctx.tally);
    if (!SetRecordName(record, entry.name, kModReadFile)) {
      found.pop_back();
      continue;
    }
    record.write_time = entry.write_time;
    record.write_date = entry.write_date;
    record.size = entry.size;
    DecodeDate(record);
    ctx.totals.total_files += 1;
    ctx.totals.total_bytes += record.size;
    ApplyAgeClass(record, ctx.today_number);
    if (record.flags & RecWeek1) {
      ctx.totals.new_files += 1;
      ctx.totals.new_bytes += record.size;
    }
  }
  area.dir_entries.clear();
  return found;
}

// A listed record takes the figures of the file it names, and the file's
// spelling: the list must name what a case-sensitive disk holds.
void TakeFile(FileRecord& listed, const FileRecord& file) {
  listed.name = file.name;
  listed.write_time = file.write_time;
  listed.write_date = file.write_date;
  listed.day_number = file.day_number;
  listed.size = file.size;
  listed.day = file.day;
  listed.month = file.month;
  listed.year = file.year;
  listed.flags = file.flags;
}

// Names compared ignoring case. The directory's files sorted by prepared
// folded keys, found by binary search: no allocation per file. Equal names
// keep the directory's order, and the last of them gives its figures and
// spelling to the listing.
struct Named {
  FoldedKey key;
  FileRecords::iterator file;
  bool paired = false;
};

// Gives each listed record the figures of the found file it names, and
// takes that file out of FOUND.
void PairListed(FileRecords& listed_records, FileRecords& found) {
  std::vector<Named> by_name;
  by_name.reserve(found.size());
  for (auto it = found.begin(); it != found.end(); ++it) {
    by_name.push_back({MakeFoldedKey(it->name.view()), it});
  }
  // The listing comes sorted by name, and FOUND holds it backwards.
  StableSortPresorted(by_name,
                      [](const Named& a, const Named& b) { return KeyLess(a.key, b.key); });
  size_t unpaired = by_name.size();
  for (FileRecord& listed : listed_records) {
    if (IsCommentBlock(listed) || unpaired == 0) continue;
    FoldedKey key = MakeFoldedKey(listed.name.view());
    auto at =
        std::lower_bound(by_name.begin(), by_name.end(), key,
                         [](const Named& n, const FoldedKey& k) { return KeyLess(n.key, k); });
    for (; at != by_name.end() && CompareKeys(at->key, key) == 0; ++at) {
      if (at->paired) continue;
      TakeFile(listed, *at->file);
      key.name = listed.name.view();  // the same name folded, in its new storage
      at->paired = true;
      --unpaired;
    }
  }
  // Erased only now: the keys view the found records' names.
  for (const Named& named : by_name) {
    if (named.paired) found.erase(named.file);
  }
}

// Dates every file found in the directory, pairs it with its listing, and
// appends the unlisted ones; yields how many were unlisted.
uint32_t PairWithDirectory(AnalysisContext& ctx, FileArea& area) {
  lprintf(kModReadFile, kLevelTrace, kAnaAnalysing);
  FileRecords found = DateDirectoryFiles(ctx, area);
  PairListed(area.records, found);

  uint32_t unlisted = 0;
  for (FileRecord& record : found) {
    ++unlisted;
    record.flags |= RecFresh;
    lprintf(kModReadFile, kLevelTrace, kAnaUnlisted, record.name.c_str());
  }
  Pause(ctx, 4);
  area.records.splice(area.records.end(), found);
  return unlisted;
}

// The date and time texts of the macros, renewed for every area.
void RenewMacroTimes(AnalysisContext& ctx) {
  if (!ctx.macros) return;
  StartupTexts texts = MakeStartupTexts(ctx.platform.Now());
  ctx.macros->time = texts.time;
  ctx.macros->date = texts.short_date;
  ctx.macros->ldate = texts.long_date;
}

// With KillOffline (the area's or the run's), the records whose file is
// missing go.
void RemoveOfflineRecords(AnalysisContext& ctx, FileArea& area) {
  const bool kill_offline = (area.maint_flags & kMaintKillOffline) ||
                            (ctx.config.options.flags2 & kOpt2KillOffline);
  if (!kill_offline) return;
  for (auto it = area.records.begin(); it != area.records.end();) {
    if (IsOffline(*it)) {
      it = RemoveRecord(area.records, it);
      ctx.totals.removed_offline += 1;
    } else {
      ++it;
    }
  }
}

struct RecordCounts {
  uint32_t records = 0;
  uint32_t offline = 0;
};

// Counts the records, and in an area without maintenance flags marks
// those whose file is missing as offline.
RecordCounts MarkOfflineRecords(FileArea& area) {
  RecordCounts counts;
  for (FileRecord& record : area.records) {
    ++counts.records;
    if (area.maint_flags == 0 && IsOffline(record)) {
      record.flags |= RecOffline;
      lprintf(kModReadFile, kLevelTrace, kAnaOffline, record.name.c_str());
      ++counts.offline;
    }
  }
  return counts;
}

// The log lines that name an area with unlisted or offline files.
void ReportUnlistedAndOffline(const FileArea& area, uint32_t unlisted, uint32_t offline) {
  if (!unlisted && !offline) return;
  lprintf(kModReadFile, kLevelError, kAnaReport, area.full_tag.c_str(), area.description.c_str());
  std::string line;
  char buffer[64];
  if (unlisted) {
    std::snprintf(buffer, sizeof buffer, kAnaReportUnlisted, static_cast<int>(unlisted));
    line += buffer;
  }
  if (unlisted && offline) line += kAnaReportBoth;
  if (offline) {
    std::snprintf(buffer, sizeof buffer, kAnaReportOffline, static_cast<int>(offline));
    line += buffer;
  }
  lprintf(kModReadFile, kLevelError, "%s", line.c_str());
}

}  // namespace

bool IsIgnoredFile(const Config& config, std::string_view name) {
  for (const std::string& mask : config.files_ignore) {
    if (strcmpx(mask, name)) return true;
  }
  return false;
}

const char* UnlistableName(std::string_view name) {
  if (name.size() > kMaxDosName) return kAnaLongName;
  for (char c : name) {
    if (static_cast<unsigned char>(c) <= ' ' || c == '\x7F') return kAnaUnlistableName;
  }
  return nullptr;
}

void RefuseList(AnalysisContext& ctx, FileArea& area) {
  const std::string reason = ctx.platform.LastErrorText();
  lprintf(kModReadFile, kLevelError, kAnaListRefused, area.list_path.c_str(), reason.c_str());
  NoteFailure(ctx.platform, FailedAction::kRead, area.list_path, reason);
  area.list_refused = true;
  ctx.read_refused = true;
}

uint32_t TodayNumberOf(const LocalTime& now) { return TodayNumber(now.year, now.month, now.day); }

void AnalyseArea(AnalysisContext& ctx, FileArea& area, ListImage* image) {
  RenewMacroTimes(ctx);
  lprintf(kModReadFile, kLevelDetail, kAnaAreaTitle, area.full_tag.c_str(),
          area.description.c_str());
  // A list that was found and not read must not be replaced by one made
  // without it.
  if (image && image->refused) return;
  SelectDefinitions(ctx.config, area);
  if (ctx.macros) ctx.macros->header_definition_applies = ctx.config.current_auto_uue != nullptr;

  if (ctx.database) {
    if (StoredArea* stored = CheckDatabase(ctx, area, image)) {
      UseDatabase(ctx, area, *stored);
      return;
    }
  } else if (ctx.update_mode) {
    ListDirectory(ctx, area, false, false);
  }

  if (!ReadList(ctx, area, image)) return;
  uint32_t unlisted = PairWithDirectory(ctx, area);
  RemoveOfflineRecords(ctx, area);
  const RecordCounts counts = MarkOfflineRecords(area);
  Pause(ctx, 4);

  const bool no_new = (area.type_flags & kTypeNoNew) != 0;
  if (!(ctx.config.options.flags & kOptQuick) && !no_new && !area.records.empty() && ctx.describe) {
    ctx.describe(ctx, area, counts.records);
  }
  ReportUnlistedAndOffline(area, unlisted, counts.offline);

  if (SortWanted(ctx, area)) {
    lprintf(kModReadFile, kLevelDetail, kAnaSorting);
    SortRecords(area.records);
    Pause(ctx, 2);
  }
  ctx.screen.StepProgress(100);
  Pause(ctx, 2);

  // An interrupted description pass leaves the list as it was.
  if (ctx.platform.InterruptSignal() != 0) return;
  if (!(ctx.config.options.flags2 & kOpt2DelayedBbs) && WriteWanted(ctx, area) && !no_new) {
    WriteList(ctx, area);
  }
}
