#pragma once
// FILES.BBS: the reader that turns its text into an area's records, and the
// writer that puts them back.

#include "base/lex.h"
#include "base/memory_tally.h"
#include "base/platform.h"
#include "config/config.h"
#include "model/file_area.h"

// Replaces area.records with the records of bytes, which become the area's
// list_image: the lines that the reader does not change are views of it.
void ReadFilesBbs(std::string bytes, FileArea& area, const Config& config, MemoryTally& tally);
// The same for text, read from its read position to its end.
void ReadFilesBbs(MemText& text, FileArea& area, const Config& config, MemoryTally& tally);

// The temporary and backup paths beside a list: FILES.BB$ and FILES.Bak.
std::string FilesBbsTempPath(std::string_view list_path);
std::string FilesBbsBackupPath(std::string_view list_path);

// The share of the list and its backup in the signature of LISTING, the
// download directory; nullopt when the list lives elsewhere, or a name is
// there in two spellings or in one that a write would not keep.
std::optional<uint32_t> OwnFilesSignature(const FileArea& area,
                                          const std::vector<DirEntry>& listing);

// Writes area.records as its FILES.BBS through a temporary file; the old list
// becomes the backup copy. False, with the old list untouched, when the new
// one could not be written whole.
[[nodiscard]] bool WriteFilesBbs(Platform& platform, FileArea& area, const Config& config);
// WriteFilesBbs for the runs that keep the file database. A list that could
// not be written gets figures no file has (date 0): otherwise the database
// would hold the new records under the old list's figures, and the next run
// would take the area as unchanged and never write them.
[[nodiscard]] bool WriteFilesBbsOrMarkStale(Platform& platform, FileArea& area,
                                            const Config& config);
