#pragma once
// Reads the board's filearea.ctl, with the files it includes, into the tree
// of areas and divisions and the area table.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/memory_tally.h"
#include "base/platform.h"
#include "model/file_area.h"

struct FileAreaSettings {
  std::string file_area_ctl;  // CTL.FILEAREA_CTL
  // CTL.CHANGEPATH pairs (from, to), in order.
  std::vector<std::pair<std::string, std::string>> change_paths;
  std::string files_bbs_name;  // BBS.FILES_BBS
};

// Includes nested deeper than this are skipped. A file already being read
// higher up the include chain is refused before that, so this only bounds
// chains of distinct files (or of links the path comparison cannot see).
inline constexpr int kMaxIncludeDepth = 8;

// Divisions nested deeper than this are skipped (their areas stay in the
// level around them), so no file can exhaust the stack.
inline constexpr int kMaxDivisionDepth = 64;

// Builds the tree in `areas` and, unless the load fails, its table. False
// when the file cannot be opened, or when a FileDivisionEnd that belongs to
// no division ends the file after an area without a download path.
[[nodiscard]] bool LoadFileAreas(const FileAreaSettings& settings, FileSystem& files,
                                 MemoryTally& tally, AreaSet& areas);

// The first pair whose `from` begins the path (ignoring ASCII case) puts its
// `to` in place: over the first characters when it is not longer than
// `from`, instead of the prefix when it is.
std::string TranslatePath(std::string_view path,
                          const std::vector<std::pair<std::string, std::string>>& change_paths);
