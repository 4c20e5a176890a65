#include "config/download_check.h"

std::vector<MissingDownload> FindMissingDownloads(FileSystem& files,
                                                  const std::vector<FileArea*>& areas) {
  std::vector<MissingDownload> missing;
  for (const FileArea* area : areas) {
    // An area without a download path was refused when it was read.
    if (area->download_path.empty() || files.DirectoryExists(area->download_path)) continue;
    std::string host = files.HostPath(area->download_path);
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    missing.push_back({area->name, area->download_as_written, std::move(host)});
  }
  return missing;
}
