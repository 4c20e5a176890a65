#pragma once
// Description files out of ZIP archives: extraction into the work
// directory, and the question whether an archive holds one. Both are built
// on WalkZip.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "archives/byte_source.h"
#include "archives/unzip.h"
#include "archives/zip_walk.h"
#include "base/platform.h"
#include "base/status_screen.h"

// Colours of the member lines on the status screen.
inline constexpr uint8_t kMemberLineEncrypted = 0x1C;  // light red on blue
inline constexpr uint8_t kMemberLineSkipped = 0x1B;    // light cyan on blue
inline constexpr uint8_t kMemberLineExtracted = 0x1A;  // light green on blue

// What one description member may write; the rest is refused.
inline constexpr uint64_t kZipDescriptionLimit = 1u << 20;
// Compressed bytes of a description member read at most.
inline constexpr uint64_t kZipDescriptionInputLimit = 16u << 20;

// A member name as the reader sees it: '/' made '\', upper-cased.
struct ZipMemberName {
  std::string full;  // converted
  std::string base;  // name and extension, without drive and folder
};
ZipMemberName ConvertMemberName(std::string_view stored);

// The description-file names looked for: DESC_NAMES (ARC.FILE_ID_DIZ), or
// FILE_ID.DIZ when none is configured.
std::span<const std::string> ZipDescriptionNames(std::span<const std::string> desc_names);
// Whether the base name, in any folder, matches one of the description-file
// names as MatchingDescriptionName has it.
bool IsDescriptionMember(const ZipMemberName& name, std::span<const std::string> desc_names = {});

enum class ZipExtractStatus {
  kCannotOpen,  // the archive could not be opened
  kNone,        // no member was written
  kWritten,     // path holds the member
};

struct ZipExtraction {
  ZipExtractStatus status = ZipExtractStatus::kNone;
  std::string path;    // the written file
  std::string member;  // its base name as the reader sees it
  // How the member's decompression went; a written file holds what was
  // decoded even when this is not kOk.
  UnzipStatus unzip = UnzipStatus::kOk;
  bool crc_matches = false;
  ZipWalkEnd walk = ZipWalkEnd::kEnd;
};

// Walks the archive and writes its first unencrypted description member
// (IsDescriptionMember) under its upper-cased base name in tmp_dir
// (ARC.TMP_DIR as written), with the member's date and time. Member lines
// go to screen. No memory for a decompressor ends the program
// (ZipOutOfMemory).
[[nodiscard]] ZipExtraction ExtractZipDescription(FileSystem& files, std::string_view archive_path,
                                                  std::string_view tmp_dir, StatusScreen& screen,
                                                  std::span<const std::string> desc_names = {});
[[nodiscard]] ZipExtraction ExtractZipDescription(FileSystem& files, std::string_view archive_path,
                                                  std::string_view tmp_dir,
                                                  std::span<const std::string> desc_names = {});
// The same on bytes already open; archive_path is only for the log.
[[nodiscard]] ZipExtraction ExtractZipDescription(
    FileSystem& files, ByteSource& src, std::string_view archive_path, std::string_view tmp_dir,
    StatusScreen& screen, std::span<const std::string> desc_names = {});

// 1 when a member (encrypted or not) is a description member; 0 when none
// is or the archive cannot be opened.
[[nodiscard]] int ZipHasDescription(FileSystem& files, std::string_view archive_path,
                                    std::span<const std::string> desc_names = {});
[[nodiscard]] int ZipHasDescription(ByteSource& src, std::span<const std::string> desc_names = {});

// The decompressor could get no memory: logs "no memory allocating chunk"
// and "exiting" and ends the program with a nonzero status.
[[noreturn]] void ZipOutOfMemory();
