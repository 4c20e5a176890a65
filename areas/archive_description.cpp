#include "areas/archive_description.h"

#include <algorithm>
#include <optional>

#include "archives/memory_work_file.h"
#include "archives/rar_messages.h"
#include "archives/rar_reader.h"
#include "archives/zip_reader.h"
#include "areas/archive_description_messages.h"
#include "areas/description.h"
#include "base/ascii.h"
#include "base/log.h"
#include "base/text_util.h"

namespace {

bool MatchesAnyMask(const std::vector<std::string>& masks, std::string_view name) {
  return std::any_of(masks.begin(), masks.end(),
                     [&](const std::string& mask) { return strcmpx(mask, name); });
}

// An add works on a copy beside the archive, renamed over it only once the
// archiver succeeded and the copy has the archive's date and time: a failure
// or a kill leaves the archive as it was. The copy's name starts with '.',
// which directory listings pass over, so a copy left by a killed run is never
// listed, and the next add to that archive removes it; it ends in the
// archive's own name, extension included, which some archivers go by.
constexpr char kCopyPrefix[] = ".krvx-";

std::string CopyName(std::string_view name) { return kCopyPrefix + std::string(name); }

std::string CopyPathOf(std::string_view archive_path) {
  const std::string_view name = PathBaseName(archive_path);
  return std::string(archive_path.substr(0, archive_path.size() - name.size())) + CopyName(name);
}

// REQUEST's $(ARC) names the copy at COPY_PATH. The archive's size after
// the add, nullopt when it was left as it was.
std::optional<uint64_t> AddOnCopy(ArchiverContext& archiver, std::string_view archive_path,
                                  const std::string& copy_path, const ArchiverRequest& request) {
  Platform& platform = archiver.platform;
  const std::string archive(archive_path);
  const std::optional<DosDateTime> time = platform.GetFileTime(archive);
  if (!time || !platform.CopyToNew(archive, copy_path)) {
    lprintf(kModReadFile, kLevelWarning, kAddCopyFailed, archive.c_str(), copy_path.c_str(),
            platform.LastErrorText().c_str());
    return std::nullopt;
  }
  const bool added = RunArchiver(archiver, request) == 0 && platform.InterruptSignal() == 0;
  if (added && platform.SetFileTime(copy_path, *time) && platform.RenameFile(copy_path, archive)) {
    return platform.FileSize(archive);
  }
  if (added) {
    lprintf(kModReadFile, kLevelWarning, kAddReplaceFailed, copy_path.c_str(), archive.c_str(),
            platform.LastErrorText().c_str());
  }
  (void)platform.RemoveFile(copy_path);
  return std::nullopt;
}

}  // namespace

std::string FirstDescriptionName(const Config& config) {
  if (config.desc_file_names.empty()) return "FILE_ID.DIZ";
  return config.desc_file_names.front();
}

DescLines FindDescriptionInRar(DescriptionOps& ops, std::string_view archive_path,
                               std::unique_ptr<ByteSource> opened) {
  const Config& config = ops.archiver.config;
  Platform& platform = ops.archiver.platform;
  const RarMemberLineHook member_line = [&](std::string_view name, uint8_t attribute) {
    ops.screen.MemberLine(name, attribute);
  };
  RarFindResult found =
      opened
          ? FindRarDescriptionMember(*opened, config.desc_file_names, member_line)
          : FindRarDescriptionMember(platform, archive_path, config.desc_file_names, member_line);
  // The unpacker gets the archive to itself.
  opened.reset();
  if (found.status != RarFindStatus::kFound) return DescLines();

  const std::string shown_archive(PathBaseName(archive_path));
  ArchiverRequest request;
  request.use = ArchiverUse::kRarExtract;
  request.arc = archive_path;
  request.diz = found.stored_name;
  request.shown_left = shown_archive;
  request.shown_right = found.base_name;
  const std::string extracted = WorkFilePath(config, found.matched_name);
  // The unpacker writes under this name: a stale file or a planted link
  // must not be what it writes through or what is read back.
  (void)platform.RemoveFile(extracted);
  if (RunArchiver(ops.archiver, request) == -1) {
    lprintf(kModReadRar, kLevelWarning, "%s", kRarErrorExecutingUnpacker);
    return DescLines();
  }
  DescLines lines = ReadDescFile(extracted, config, platform, ops.tally);
  if (lines.empty()) {
    lprintf(kModReadRar, kLevelProgress, kRarExtract, shown_archive.c_str(),
            found.base_name.c_str());
    lprintf(kModReadRar, kLevelWarning, "%s", kRarDizFailed);
  }
  return lines;
}

DescLines FindDescriptionInZip(DescriptionOps& ops, std::string_view archive_path,
                               std::unique_ptr<ByteSource> opened) {
  const Config& config = ops.archiver.config;
  FileSystem& real = ops.archiver.platform;
  // The extracted file is read and deleted at once: it need not reach the
  // disk, as long as it could be written there.
  std::optional<bool> checked;
  std::optional<bool>& exists = ops.work_directory_exists ? *ops.work_directory_exists : checked;
  if (!exists) exists = !config.tmp_dir.empty() && real.DirectoryExists(config.tmp_dir);
  MemoryWorkFile memory(real);
  FileSystem& files = *exists ? static_cast<FileSystem&>(memory) : real;

  ZipExtraction extraction = opened ? ExtractZipDescription(files, *opened, archive_path,
                                                            config.tmp_dir, ops.screen,
                                                            config.desc_file_names)
                                    : ExtractZipDescription(files, archive_path, config.tmp_dir,
                                                            ops.screen, config.desc_file_names);
  opened.reset();
  if (extraction.status != ZipExtractStatus::kWritten) return DescLines();
  return ReadDescFile(extraction.path, config, files, ops.tally);
}

DescLines ExtractWithExternal(DescriptionOps& ops, size_t external, std::string_view archive_path) {
  const Config& config = ops.archiver.config;
  if (external >= config.external_defs.size()) return DescLines();
  const ArcDef& def = config.external_defs[external];
  lprintf(kModReadFile, kLevelTrace, kExternalLooking, def.name.c_str());
  if (!def.extract) return DescLines();

  const std::string desc_name = FirstDescriptionName(config);
  ArchiverRequest request;
  request.use = ArchiverUse::kExternalExtract;
  request.arc = archive_path;
  request.diz = desc_name;
  request.shown_left = archive_path;
  request.shown_right = desc_name;
  request.external = external;
  const std::string extracted = WorkFilePath(config, desc_name);
  (void)ops.archiver.platform.RemoveFile(extracted);
  // Whatever the command reports, the file it left is what counts.
  (void)RunArchiver(ops.archiver, request);

  DescLines lines = ReadDescFile(extracted, config, ops.archiver.platform, ops.tally);
  if (lines.empty()) lprintf(kModReadFile, kLevelDetail, "%s", kExternalDizFailed);
  return lines;
}

std::optional<uint64_t> AddDescriptionToArchive(DescriptionOps& ops, int kind, const FileArea& area,
                                                const FileRecord& record,
                                                std::string_view archive_path) {
  if (!ops.write_file_id_diz) return std::nullopt;
  const Config& config = ops.archiver.config;
  Platform& platform = ops.archiver.platform;
  const std::string desc_name = FirstDescriptionName(config);
  const std::string rendered = WorkFilePath(config, desc_name);
  (void)ops.write_file_id_diz(rendered, area, record);

  const std::string copy_path = CopyPathOf(archive_path);
  ArchiverRequest request;
  request.use = kind == kArchiveKindRar ? ArchiverUse::kRarAddDescription
                                        : ArchiverUse::kZipAddDescription;
  request.arc = copy_path;
  request.diz = rendered;
  request.shown_left = desc_name;
  request.shown_right = PathBaseName(archive_path);
  std::optional<uint64_t> size = AddOnCopy(ops.archiver, archive_path, copy_path, request);
  (void)platform.RemoveFile(rendered);
  return size;
}

std::optional<uint64_t> AddHeaderToArchive(DescriptionOps& ops, int kind, const FileArea& area,
                                           const FileRecord& record, std::string_view header_name) {
  const std::string copy_name = CopyName(record.name.view());
  ArchiverRequest request;
  request.use = kind == kArchiveKindRar ? ArchiverUse::kRarAddHeader : ArchiverUse::kZipAddHeader;
  request.arc = copy_name;
  request.diz = header_name;
  request.shown_left = header_name;
  request.shown_right = record.name.view();
  request.download_path = area.download_path;
  return AddOnCopy(ops.archiver, area.download_path + record.name.c_str(),
                   area.download_path + copy_name, request);
}

MissingDescriptionResult AddMissingDescription(DescriptionOps& ops, const FileArea& area,
                                               const FileRecord& record) {
  const Config& config = ops.archiver.config;
  Platform& platform = ops.archiver.platform;
  if (MatchesAnyMask(config.no_desc_files, record.name.view())) return {};
  const std::string path = area.download_path + record.name.c_str();
  OpenedArchive opened = OpenArchive(platform, config, path);
  const int kind = opened.kind;
  if (kind == kArchiveKindNone)
    return {.size = std::nullopt, .refused = !opened.src && platform.LastReadRefused()};
  if (kind >= kArchiveKindExternal) {
    lprintf(kModReadFile, kLevelWarning, "%s", kNoHandlerForFormat);
    return {};
  }

  const bool rar = kind == kArchiveKindRar;
  const ArcDef& def = rar ? config.rar_def : config.zip_def;
  const std::string_view first_line =
      record.lines.empty() ? std::string_view() : std::string_view(record.lines.front().text);
  if (EqualsIgnoringCase(first_line, def.no_desc_first)) {
    lprintf(kModReadFile, kLevelTrace, "%s", rar ? kRarNotImporting : kZipNotImporting);
    return {};
  }
  lprintf(kModReadFile, kLevelTrace, "%s", rar ? kRarLookingForExisting : kZipLookingForExisting);
  // A damaged RAR header (-1) gets nothing added either.
  const bool absent = rar ? RarHasDescription(*opened.src, config.desc_file_names) ==
                                RarHasDescriptionResult::kAbsent
                          : ZipHasDescription(*opened.src, config.desc_file_names) == 0;
  // Closed before the ADD command rewrites the archive.
  opened.src.reset();
  if (!absent || !def.add) return {};
  return {.size = AddDescriptionToArchive(ops, kind, area, record, path)};
}
