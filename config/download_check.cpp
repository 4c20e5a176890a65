#include "config/download_check.h"

std::vector<MissingDownload> FindMissingDownloads(FileSystem& files,
                                                  const std::vector<FileArea*>& areas) {
  std::vector<MissingDownload> missing;
  for (const FileArea* area : areas) {
    // An area without a download path was refused when it was read.
    if (area->download_path.empty() || files.DirectoryExists(area->download_path)) continue;
    missing.push_back({area->name, area->download_as_written, files.HostPath(area->download_path)});
  }
  return missing;
}
