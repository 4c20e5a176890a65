/*
 * Creates area nodes owned by the set and gathers the areas' download paths.
 */
#include "model/file_area.h"

FileArea* AreaSet::AppendArea(FileArea* after, MemoryTally& tally) {
  // Each node has its own allocation, so pointers to it survive growth of nodes_.
  FileArea* area = nodes_.emplace_back(std::make_unique<FileArea>()).get();
  if (after) {
    after->next = area;
    area->prev = after;
  }
  tally.add(kFileAreaTally);
  return area;
}

std::vector<std::string> DownloadPaths(const std::vector<FileArea*>& areas) {
  std::vector<std::string> paths;
  paths.reserve(areas.size());
  for (const FileArea* area : areas) {
    if (!area->download_path.empty()) paths.push_back(area->download_path);
  }
  return paths;
}
