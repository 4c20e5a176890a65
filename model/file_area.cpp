#include "model/file_area.h"

FileArea* AreaSet::AppendArea(FileArea* after, MemoryTally& tally) {
  FileArea* area = nodes_.emplace_back(std::make_unique<FileArea>()).get();
  if (after) {
    after->next = area;
    area->prev = after;
  }
  tally.add(kFileAreaTally);
  return area;
}
