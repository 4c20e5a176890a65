#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "areas/files_bbs.h"
#include "areas/files_bbs_messages.h"
#include "base/ascii.h"
#include "base/log.h"
#include "base/run_failure.h"
#include "base/safe_file.h"

std::string FilesBbsTempPath(std::string_view list_path) {
  std::string path(list_path);
  if (!path.empty()) path.back() = '$';
  return path;
}

std::string FilesBbsBackupPath(std::string_view list_path) {
  std::string path(list_path);
  if (path.size() >= 2) path.replace(path.size() - 2, 2, "ak");
  return path;
}

namespace {

// Appends text with every LF turned into CR LF.
void AppendCrLf(std::string& out, std::string_view text) {
  for (size_t lf; (lf = text.find('\n')) != std::string_view::npos; text.remove_prefix(lf + 1)) {
    out.append(text.substr(0, lf));
    out += "\r\n";
  }
  out.append(text);
}

// The counter as "%0*u" or "%*u" print it into a 64-byte buffer: padded to
// WIDTH, and cut at 63 characters.
void AppendCounter(std::string& out, unsigned value, size_t width, bool zeroed) {
  constexpr size_t kMaxChars = 63;
  char digits[16];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const size_t pad = std::min(width > count ? width - count : 0, kMaxChars);
  out.append(pad, zeroed ? '0' : ' ');
  for (size_t i = 0; i < count && pad + i < kMaxChars; ++i) out += digits[count - 1 - i];
}

// The text of one area's list, lines ended by CR LF.
std::string FormatRecords(const FileArea& area, const Config& config) {
  const int name_width = config.short_desc_write > 0 ? config.short_desc_write - 1 : 0;
  const std::string indent(config.long_desc_write, ' ');
  std::string out;
  for (const FileRecord& record : area.records) {
    if (IsCommentBlock(record)) {
      for (const DescLine& line : record.lines) {
        AppendCrLf(out, line.text);
        out += "\r\n";
      }
      continue;
    }
    lprintf(kModWriteLst, kLevelTrace, kBbsWritingFile, record.name.c_str());
    std::string_view name = record.name.view();
    AppendCrLf(out, name);
    if (name.size() < static_cast<size_t>(name_width)) out.append(name_width - name.size(), ' ');
    if (config.dlc_support) {
      // A name that fills its field would run into the counter and be read
      // back as a comment line.
      if (name.size() >= static_cast<size_t>(name_width)) out += ' ';
      if (config.dlc_start) AppendCrLf(out, std::string_view(&config.dlc_start, 1));
      AppendCounter(out, record.downloads, config.dlc_length, config.dlc_zeroed);
      if (config.dlc_end) AppendCrLf(out, std::string_view(&config.dlc_end, 1));
    }
    bool first = true;
    for (const DescLine& line : record.lines) {
      out += first ? std::string_view(" ") : std::string_view(indent);
      AppendCrLf(out, line.text);
      out += "\r\n";
      first = false;
    }
    if (first) out += "\r\n";
  }
  return out;
}

// What an entry adds to a directory signature.
uint32_t SignatureTerm(uint64_t size, std::string_view name) {
  return StoredSize32(size) + static_cast<unsigned char>(name[0]);
}

// The name of PATH inside DIR, or empty when PATH is not directly in DIR.
std::string_view NameInDirectory(std::string_view path, std::string_view dir) {
  if (dir.empty() || path.size() <= dir.size()) return {};
  if (!EqualsIgnoringCase(path.substr(0, dir.size()), dir)) return {};
  std::string_view name = path.substr(dir.size());
  if (name.find_first_of("/\\") != std::string_view::npos) return {};
  return name;
}

// Puts the new figures of the list and its backup into the signature.
void RenewOwnSignature(Platform& platform, FileArea& area, uint64_t list_size) {
  if (!area.own_signature) return;
  uint32_t share = SignatureTerm(list_size, NameInDirectory(area.list_path, area.download_path));
  const std::string backup_path = FilesBbsBackupPath(area.list_path);
  if (std::optional<uint64_t> size = platform.FileSize(backup_path)) {
    share += SignatureTerm(*size, NameInDirectory(backup_path, area.download_path));
  }
  area.dir_signature += share - *area.own_signature;
  area.own_signature = share;
}

}  // namespace

std::optional<uint32_t> OwnFilesSignature(const FileArea& area,
                                          const std::vector<DirEntry>& listing) {
  const std::string backup_path = FilesBbsBackupPath(area.list_path);
  const std::string_view names[2] = {NameInDirectory(area.list_path, area.download_path),
                                     NameInDirectory(backup_path, area.download_path)};
  if (names[0].empty() || names[1].empty()) return std::nullopt;
  uint32_t share = 0;
  bool seen[2] = {false, false};
  for (const DirEntry& entry : listing) {
    for (int i = 0; i < 2; ++i) {
      if (!EqualsIgnoringCase(entry.name, names[i])) continue;
      // A write keeps the first letter of the name it was given.
      if (seen[i] || entry.name[0] != names[i][0]) return std::nullopt;
      seen[i] = true;
      share += SignatureTerm(entry.size, entry.name);
    }
  }
  return share;
}

bool WriteFilesBbs(Platform& platform, FileArea& area, const Config& config) {
  const std::string& list_path = area.list_path;
  if (list_path.size() < 2) {
    lprintf(kModWriteLst, kLevelWarning, kBbsBadListPath);
    NoteFailure(platform, FailedAction::kWrite, list_path, kBbsNoListPath);
    return false;
  }
  const std::string temp_path = FilesBbsTempPath(list_path);
  const std::string backup_path = FilesBbsBackupPath(list_path);
  // Both names are looked up before either is made: where that takes a
  // listing of the directory, one does for both.
  HeldNames held(platform, {temp_path, backup_path});

  SafeFile file(platform, list_path, temp_path);
  // The old list stays under its name until the new one replaces it.
  file.KeepBackupAs(backup_path);
  if (!file.Open()) {
    NoteWriteFailure(file);
    lprintf(kModWriteLst, kLevelWarning, kBbsWriteOpenFailed);
    return false;
  }
  const std::string crlf = FormatRecords(area, config);
  bool ok = file.Write(crlf) && file.Commit();
  if (file.backup_failed()) {
    lprintf(kModWriteLst, kLevelWarning, kBbsBackupFailed, backup_path.c_str());
  }
  if (!ok) {
    NoteWriteFailure(file);
    if (file.failure() == SafeFile::Failure::kRename) {
      lprintf(kModWriteLst, kLevelError, kBbsReplaceFailed, list_path.c_str());
    } else {
      lprintf(kModWriteLst, kLevelError, kBbsWriteFailed, temp_path.c_str(), file.reason().c_str());
    }
    return false;
  }
  area.list_size = static_cast<uint32_t>(crlf.size());
  RenewOwnSignature(platform, area, crlf.size());
  if (std::optional<DosDateTime> when = platform.GetFileTime(list_path)) {
    area.list_date = when->date;
    area.list_time = when->time;
  }
  return true;
}

bool WriteFilesBbsOrMarkStale(Platform& platform, FileArea& area, const Config& config) {
  if (WriteFilesBbs(platform, area, config)) return true;
  area.list_size = 0;
  area.list_date = 0;
  area.list_time = 0;
  return false;
}
