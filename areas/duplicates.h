#pragma once
// Files that lie in more than one area: the same name (ASCII case folded),
// or the same content (size, then CRC-32). Nothing here writes.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"
#include "config/config.h"
#include "model/file_area.h"

struct DupeFile {
  uint32_t area = 0;  // index into the area table
  std::string name;   // as spelt on disk
  uint64_t size = 0;
};

struct DupeGroup {
  bool by_name = true;
  std::string name;  // by name: the spelling of its first file
  uint64_t size = 0;
  uint32_t crc = 0;
  std::vector<uint32_t> files;  // indexes into the files, in their order
};

// One group per folded name whose files lie in two areas or more, in
// order of the folded name.
std::vector<DupeGroup> GroupByName(std::span<const DupeFile> files);

// The files whose content is worth a CRC: a size above 0 that another file
// has too. Empty files are never the same content: there is none.
std::vector<uint32_t> FilesOfSharedSize(std::span<const DupeFile> files);

// One group per size and CRC whose files lie in two areas or more, in order
// of size, then CRC. CRCS holds a value for each file; files without one
// (never read, or unreadable) are left out.
std::vector<DupeGroup> GroupByContent(std::span<const DupeFile> files,
                                      std::span<const std::optional<uint32_t>> crcs);

// What could not be looked at, and the system's reason.
struct DupeSkipped {
  bool directory = false;  // a download directory that could not be listed
  std::string host_path;
  std::string reason;
};

// The files of every area's download directory that the area's list would
// hold (no unlistable or ignored names), area by area in table order.
// ON_AREA is told each area's index before it is listed; false stops there.
std::vector<DupeFile> CollectAreaFiles(
    FileSystem& files, const Config& config, const std::vector<FileArea*>& areas,
    std::vector<DupeSkipped>& skipped, const std::function<bool(size_t)>& on_area);

// The CRC-32 of a file's bytes, read as the platform lets the board read;
// nullopt when it cannot be read.
std::optional<uint32_t> FileCrc32(FileSystem& files, std::string_view path);

// What the report tells: one block per group, each place an area's tag and
// the file's host path.
struct DupePlace {
  std::string area_tag;
  std::string host_path;
};

struct DupeBlock {
  bool by_name = true;
  std::string name;
  uint64_t size = 0;
  uint32_t crc = 0;
  std::vector<DupePlace> places;
};

struct DupeReport {
  size_t file_count = 0;
  size_t name_groups = 0;
  size_t content_groups = 0;
  std::vector<DupeBlock> blocks;  // the name groups, then the content groups
  std::vector<DupeSkipped> skipped;
};

// Progress: areas listed, then files read; STOP ends the work early.
struct DupeProgress {
  std::function<void(size_t area, size_t areas)> listing;
  std::function<void(size_t done, size_t total)> reading;
  std::function<bool()> stop;
};

// Lists every area, groups by name, reads the files of a shared size, and
// groups by content.
DupeReport FindDuplicates(FileSystem& files, const Config& config,
                          const std::vector<FileArea*>& areas, const DupeProgress& progress);
