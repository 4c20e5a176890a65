#pragma once
// The download directories of the areas that do not exist on this host, as
// the files interface would look for them.

#include <string>
#include <vector>

#include "base/platform.h"
#include "model/file_area.h"

struct MissingDownload {
  std::string area;     // its name
  std::string written;  // the Download line as written
  std::string host;     // the host path looked for
  bool operator==(const MissingDownload&) const = default;
};

// In the order of the table.
std::vector<MissingDownload> FindMissingDownloads(FileSystem& files,
                                                  const std::vector<FileArea*>& areas);
