#pragma once
// File areas and file divisions of the board, and the area table every pass
// walks.

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/memory_tally.h"
#include "base/node_pool.h"
#include "base/platform.h"
#include "model/file_record.h"

// Type bits of an area.
inline constexpr uint16_t kTypeDateAuto = 0x0001;
inline constexpr uint16_t kTypeDateList = 0x0002;
inline constexpr uint16_t kTypeDateManual = 0x0004;
inline constexpr uint16_t kTypeFreeBytes = 0x0010;
inline constexpr uint16_t kTypeFreeTime = 0x0020;
inline constexpr uint16_t kTypeHidden = 0x0040;
inline constexpr uint16_t kTypeNoNew = 0x0080;
inline constexpr uint16_t kTypeSlow = 0x0100;
inline constexpr uint16_t kTypeStaged = 0x0200;
inline constexpr uint16_t kTypeDivision = 0x0400;  // a file division node

// Maintenance bits of the %Korvex line.
inline constexpr uint16_t kMaintKillOffline = 0x0001;
inline constexpr uint16_t kMaintSortFiles = 0x0002;
inline constexpr uint16_t kMaintWriteBbs = 0x0004;

// What the memory tally counts for an area: a fixed figure, not its size here.
inline constexpr uint32_t kFileAreaTally = 84;

struct FileArea {
  std::string full_tag;  // divisions' names each followed by ".", then the name
  std::string name;
  std::string description;
  std::string download_path;        // ends in the path's own separator
  std::string download_as_written;  // in filearea.ctl, before CTL.CHANGEPATH
  std::string list_path;
  // Its list was found and not read (a link off the board, a FIFO): it is
  // neither analysed nor rewritten.
  bool list_refused = false;
  std::string access;
  uint16_t type_flags = 0;
  uint16_t maint_flags = 0;
  int32_t listed = 0;
  // Pooled, as the record and line lists are: a node for each file.
  std::list<DirEntry, PoolAllocator<DirEntry>> dir_entries;  // newest listing entry first
  // The FILES.BBS bytes that the lines of records may view: shared, so that
  // a copy of the area or of its records keeps them.
  std::shared_ptr<const std::string> list_image;
  FileRecords records;
  // A database hit's records, still as the database stores them, while
  // nothing has needed them decoded (records is empty then); a view of
  // stored_file, which is told once they are used.
  std::string_view stored_records;
  const WholeFile* stored_file = nullptr;
  uint32_t stored_record_count = 0;
  bool records_stored = false;
  // Neighbours in the level's definition list, and a division's first node.
  FileArea* prev = nullptr;
  FileArea* next = nullptr;
  FileArea* children = nullptr;
  uint32_t dir_signature = 0;
  // What the list and its backup gave dir_signature, when both live in the
  // download directory: a write puts their new figures in its place, so that
  // an area nobody touched matches on the next run.
  std::optional<uint32_t> own_signature;
  uint32_t list_size = 0;
  uint16_t list_date = 0;
  uint16_t list_time = 0;
  uint32_t stat_files = 0;
  uint64_t stat_bytes = 0;
  uint32_t stat_new_files = 0;
  uint64_t stat_new_bytes = 0;
  uint32_t stat_offline = 0;

  bool is_division() const { return (type_flags & kTypeDivision) != 0; }
};

// The download paths of the AREAS that have one, in their order.
std::vector<std::string> DownloadPaths(const std::vector<FileArea*>& areas);

// Owns every area and division node of a mode, and the area table.
class AreaSet {
 public:
  AreaSet() = default;
  AreaSet(const AreaSet&) = delete;
  AreaSet& operator=(const AreaSet&) = delete;
  AreaSet(AreaSet&&) = default;
  AreaSet& operator=(AreaSet&&) = default;

  // A zeroed node linked behind `after`, which must be the last of its list
  // (its next is overwritten); with none it starts a new list. Counts 84.
  FileArea* AppendArea(FileArea* after, MemoryTally& tally);

  // The first node of the top level.
  FileArea* top() const { return top_; }
  void set_top(FileArea* area) { top_ = area; }

  // The areas in definition order, divisions excluded.
  std::vector<FileArea*>& table() { return table_; }
  const std::vector<FileArea*>& table() const { return table_; }

  size_t node_count() const { return nodes_.size(); }

 private:
  std::vector<std::unique_ptr<FileArea>> nodes_;
  FileArea* top_ = nullptr;
  std::vector<FileArea*> table_;
};
