#pragma once
// Archive kinds told apart by their leading bytes, and the runs of the
// archiver commands of ARC.RAR, ARC.ZIP and ARC.EXTERNAL.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "archives/byte_source.h"
#include "base/macro_string.h"
#include "base/platform.h"
#include "config/config.h"

// ArchiveKind: 0 none, 1 RAR, 2 ZIP, 100 + i the i-th ARC.EXTERNAL.
inline constexpr int kArchiveKindNone = 0;
inline constexpr int kArchiveKindRar = 1;
inline constexpr int kArchiveKindZip = 2;
inline constexpr int kArchiveKindExternal = 100;

// Reads the first bytes of the file at PATH. RAR and ZIP are recognised by
// their signatures; an external definition whose IDENT bytes lie at its
// offset then claims the file, the first one in configuration order. A file
// that cannot be opened is of kind 0 and logged.
[[nodiscard]] int IdentifyArchive(FileSystem& files, const Config& config, std::string_view path);
// The same on bytes already open.
[[nodiscard]] int IdentifyArchive(ByteSource& src, const Config& config);

// IdentifyArchive that keeps the file open, so that the reader of its kind
// need not open it again. src is null when the file could not be opened.
struct OpenedArchive {
  int kind = kArchiveKindNone;
  std::unique_ptr<FileByteSource> src;
};
[[nodiscard]] OpenedArchive OpenArchive(FileSystem& files, const Config& config,
                                        std::string_view path);

// What a run needs from the mode. The macro values get $(ARC) and $(DIZ).
struct ArchiverContext {
  const Config& config;
  Platform& platform;
  MacroValues& macros;
  int start_drive = 3;
  std::string start_directory;  // where the capture files are and relative paths start
};

enum class ArchiverUse {
  kRarExtract,         // EXTRACT of ARC.RAR, in the work directory
  kRarAddDescription,  // ADD of ARC.RAR, in the work directory
  kRarAddHeader,       // ADD of ARC.RAR, in the area's download directory
  kZipAddDescription,  // ADD of ARC.ZIP, in the work directory
  kZipAddHeader,       // ADD of ARC.ZIP, in the area's download directory
  kExternalExtract,    // EXTRACT of ARC.EXTERNAL definition `external`
};

struct ArchiverRequest {
  ArchiverUse use = ArchiverUse::kRarExtract;
  std::string_view arc;  // $(ARC)
  std::string_view diz;  // $(DIZ)
  // The two texts of the use's first log line.
  std::string_view shown_left;
  std::string_view shown_right;
  std::string_view download_path;  // header adds
  size_t external = 0;             // external extraction
};

// Expands the use's command with $(ARC) and $(DIZ) shell-quoted, runs it
// with its output captured, in the use's directory, and judges the result
// in the log. The command sees host paths (FileSystem::HostPath): the
// archive, a file of ours to add and the directory it runs in, a relative
// one taken from the start directory. The header adds, which run in the
// download directory, get the archive's and the header's bare names as spelt
// on disk. The adds run as CommandRunner::RunChangingCommand. The shell's
// status, or -1 when no command could be started (also when the block has no
// such command).
[[nodiscard]] int RunArchiver(ArchiverContext& ctx, const ArchiverRequest& request);

// The directory the work-directory uses run in: ARC.TMP_DIR without drive
// and trailing separator; a drive's root stays the root. Empty when
// ARC.TMP_DIR is not set.
std::string WorkDirectory(const Config& config);
// A file in the work directory: the work prefix followed by NAME, with a
// separator between them when the prefix lacks one. NAME alone when
// ARC.TMP_DIR is not set.
std::string WorkFilePath(const Config& config, std::string_view name);
// The area's download path as a directory to run in: without drive and one
// trailing separator; a drive's root stays the root.
std::string DownloadDirectory(std::string_view download_path);
// Name and extension of a path.
std::string_view PathBaseName(std::string_view path);
