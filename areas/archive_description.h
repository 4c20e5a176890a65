#pragma once
// Descriptions out of archives and into them: FILE_ID.DIZ through the RAR
// unpacker, the ZIP reader or an external EXTRACT command, and a rendered
// FILE_ID.DIZ or an upload header file put into RAR and ZIP archives with
// their ADD commands, the archive keeping its date and time.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "archives/archiver.h"
#include "archives/byte_source.h"
#include "base/memory_tally.h"
#include "base/status_screen.h"
#include "model/file_area.h"
#include "model/file_record.h"

// Renders TPL.FILE_ID_DIZ for the area and the record into a new file at
// PATH; false when it could not be written.
using FileIdDizWriter =
    std::function<bool(std::string_view path, const FileArea& area, const FileRecord& record)>;

struct DescriptionOps {
  ArchiverContext archiver;
  MemoryTally& tally;
  StatusScreen& screen;
  // Empty while no template engine is plugged in: nothing is rendered and
  // no FILE_ID.DIZ is added.
  FileIdDizWriter write_file_id_diz;
  // Whether the work directory exists, once known; kept by the caller so
  // that it is looked up once per area, not once per archive.
  std::optional<bool>* work_directory_exists = nullptr;
};

// The first ARC.FILE_ID_DIZ name, FILE_ID.DIZ when none is configured.
std::string FirstDescriptionName(const Config& config);

// The first member of the RAR archive whose base name matches an
// ARC.FILE_ID_DIZ name, extracted by the ARC.RAR EXTRACT command and read.
// OPENED, when given, is the archive already open (OpenArchive); it is
// read from the start and closed before the unpacker runs.
[[nodiscard]] DescLines FindDescriptionInRar(DescriptionOps& ops, std::string_view archive_path,
                                             std::unique_ptr<ByteSource> opened = nullptr);
// The first unencrypted member of the ZIP archive whose base name matches
// an ARC.FILE_ID_DIZ name (FILE_ID.DIZ when none is configured), extracted
// and read.
[[nodiscard]] DescLines FindDescriptionInZip(DescriptionOps& ops, std::string_view archive_path,
                                             std::unique_ptr<ByteSource> opened = nullptr);
// The description file of an archive of external kind EXTERNAL (0-based),
// extracted by the definition's EXTRACT command and read.
[[nodiscard]] DescLines ExtractWithExternal(DescriptionOps& ops, size_t external,
                                            std::string_view archive_path);

// The adds work on a copy of the archive that replaces it, dated as the
// archive was, once the archiver succeeded; otherwise the archive is left as
// it was. They give the archive's size after the add, nullopt when it was
// not changed. KIND is kArchiveKindRar or kArchiveKindZip.
[[nodiscard]] std::optional<uint64_t> AddDescriptionToArchive(
    DescriptionOps& ops, int kind, const FileArea& area, const FileRecord& record,
    std::string_view archive_path);
// HEADER_NAME lies beside the archive in the area's download directory.
[[nodiscard]] std::optional<uint64_t> AddHeaderToArchive(
    DescriptionOps& ops, int kind, const FileArea& area, const FileRecord& record,
    std::string_view header_name);
// The -diz step for a record that has a description: a RAR or ZIP archive
// without a description file gets a rendered one. SIZE is the archive's size
// after the add (nullopt: not changed); REFUSED, that the archive was found
// and not read (FileSystem::LastReadRefused).
struct MissingDescriptionResult {
  std::optional<uint64_t> size;
  bool refused = false;
};
[[nodiscard]] MissingDescriptionResult AddMissingDescription(
    DescriptionOps& ops, const FileArea& area, const FileRecord& record);
