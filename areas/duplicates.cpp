/*
 * Finds files that lie in two or more areas, first by name and then by content. FindDuplicates
 * drives the run: it lists the areas into one flat vector, groups that by folded name, computes a
 * CRC only for files whose size is shared, then groups by size and CRC. The stages refer to a file
 * by its index in that vector, so it must not be reordered or trimmed between them. Both groupings
 * link equal files into chains of indexes held in one side array, then sort the groups, since hash
 * map order is unspecified.
 */
#include "areas/duplicates.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "archives/crc32.h"
#include "areas/analysis.h"
#include "base/ascii.h"

namespace {

// Folds each byte before mixing it in, because names that FoldedEqual calls equal must also hash
// alike; otherwise "A.ZIP" and "a.zip" could land in different buckets and never meet.
struct FoldedHash {
  size_t operator()(std::string_view s) const {
    // FNV-1a over the folded bytes.
    uint64_t h = 14695981039346656037ull;
    for (char c : s) {
      h ^= static_cast<unsigned char>(AsciiLower(c));
      h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
  }
};

struct FoldedEqual {
  bool operator()(std::string_view a, std::string_view b) const { return EqualsIgnoringCase(a, b); }
};

// The files of one key as a chain through NEXT, first to last.
struct Chain {
  // Equal FIRST and LAST mean a single file. Files are appended in index order, so a chain runs
  // upwards.
  uint32_t first = 0;
  uint32_t last = 0;
};

constexpr uint32_t kChainEnd = UINT32_MAX;

// The chain's files when they lie in two areas or more, else nothing.
std::vector<uint32_t> ChainFiles(std::span<const DupeFile> files, const std::vector<uint32_t>& next,
                                 const Chain& chain) {
  // Comparing with the first file alone is enough: if any two areas differ, at least one of them
  // differs from the first. Areas 3, 3, 5 pass; 3, 3, 3 give an empty result.
  bool two_areas = false;
  for (uint32_t i = chain.first; i != kChainEnd; i = next[i]) {
    if (files[i].area != files[chain.first].area) two_areas = true;
  }
  std::vector<uint32_t> members;
  if (!two_areas) return members;
  for (uint32_t i = chain.first; i != kChainEnd; i = next[i]) members.push_back(i);
  return members;
}

struct ContentKey {
  uint64_t size;
  uint32_t crc;
  bool operator==(const ContentKey&) const = default;
};

struct ContentHash {
  size_t operator()(const ContentKey& k) const {
    return std::hash<uint64_t>()(k.size * 0x9E3779B97F4A7C15ull ^ k.crc);
  }
};

}  // namespace

std::vector<DupeGroup> GroupByName(std::span<const DupeFile> files) {
  // The keys are views of the names in FILES, so those strings must stay put while the map is in
  // use.
  std::unordered_map<std::string_view, Chain, FoldedHash, FoldedEqual> chains;
  chains.reserve(files.size());
  std::vector<uint32_t> next(files.size(), kChainEnd);
  for (uint32_t i = 0; i < files.size(); ++i) {
    // try_emplace leaves an existing chain alone, and the file is then hung behind its last one.
    // Equal names at 0, 2 and 5 give next[0] = 2, next[2] = 5 and a chain from 0 to 5.
    auto [it, fresh] = chains.try_emplace(files[i].name, Chain{i, i});
    if (fresh) continue;
    next[it->second.last] = i;
    it->second.last = i;
  }
  std::vector<DupeGroup> groups;
  for (const auto& [name, chain] : chains) {
    if (chain.first == chain.last) continue;
    std::vector<uint32_t> members = ChainFiles(files, next, chain);
    if (members.empty()) continue;
    groups.push_back({true, files[chain.first].name, 0, 0, std::move(members)});
  }
  std::vector<std::pair<std::string, DupeGroup>> keyed;
  keyed.reserve(groups.size());
  // std::move is only a cast here; the group is moved when the pair is built, after the lowered
  // key has been made from its name.
  for (DupeGroup& group : groups) keyed.emplace_back(AsciiLowered(group.name), std::move(group));
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  groups.clear();
  for (auto& [key, group] : keyed) groups.push_back(std::move(group));
  return groups;
}

std::vector<uint32_t> FilesOfSharedSize(std::span<const DupeFile> files) {
  std::unordered_map<uint64_t, uint32_t> count;
  count.reserve(files.size());
  for (const DupeFile& file : files) {
    if (file.size > 0) ++count[file.size];
  }
  std::vector<uint32_t> shared;
  for (uint32_t i = 0; i < files.size(); ++i) {
    // Sizes 0, 10, 10, 7 give indexes 1 and 2. Areas are not compared yet, so two files of one
    // area also qualify; ChainFiles drops such a pair later.
    if (files[i].size > 0 && count[files[i].size] > 1) shared.push_back(i);
  }
  return shared;
}

std::vector<DupeGroup> GroupByContent(std::span<const DupeFile> files,
                                      std::span<const std::optional<uint32_t>> crcs) {
  std::unordered_map<ContentKey, Chain, ContentHash> chains;
  std::vector<uint32_t> next(files.size(), kChainEnd);
  for (uint32_t i = 0; i < files.size() && i < crcs.size(); ++i) {
    if (!crcs[i] || files[i].size == 0) continue;
    auto [it, fresh] = chains.try_emplace(ContentKey{files[i].size, *crcs[i]}, Chain{i, i});
    if (fresh) continue;
    next[it->second.last] = i;
    it->second.last = i;
  }
  std::vector<DupeGroup> groups;
  for (const auto& [key, chain] : chains) {
    if (chain.first == chain.last) continue;
    std::vector<uint32_t> members = ChainFiles(files, next, chain);
    if (members.empty()) continue;
    groups.push_back({false, std::string(), key.size, key.crc, std::move(members)});
  }
  // No two groups share both size and CRC, so this order is total and the result does not depend
  // on the map.
  std::sort(groups.begin(), groups.end(), [](const DupeGroup& a, const DupeGroup& b) {
    return a.size != b.size ? a.size < b.size : a.crc < b.crc;
  });
  return groups;
}

std::vector<DupeFile> CollectAreaFiles(
    FileSystem& files, const Config& config, const std::vector<FileArea*>& areas,
    std::vector<DupeSkipped>& skipped, const std::function<bool(size_t)>& on_area) {
  std::vector<DupeFile> found;
  ListingsExpected expected(files, DownloadPaths(areas));
  for (size_t a = 0; a < areas.size(); ++a) {
    const FileArea& area = *areas[a];
    if (area.download_path.empty()) continue;
    // Areas without a download path are passed over before this call, so the reported indexes can
    // have gaps. A stop keeps the files found so far.
    if (on_area && !on_area(a)) break;
    std::optional<std::vector<DirEntry>> listing = files.ListDirectory(area.download_path);
    if (!listing) {
      // Fetched right after the failure, before HostPath makes another call on FILES.
      std::string reason = files.LastErrorText();
      skipped.push_back({true, files.HostPath(area.download_path), std::move(reason)});
      continue;
    }
    for (DirEntry& entry : *listing) {
      if (UnlistableName(entry.name) || IsIgnoredFile(config, entry.name)) continue;
      found.push_back({static_cast<uint32_t>(a), std::move(entry.name), entry.size});
    }
  }
  return found;
}

std::optional<uint32_t> FileCrc32(FileSystem& files, std::string_view path) {
  std::unique_ptr<InputFile> in = files.OpenRead(path);
  if (!in) return std::nullopt;
  std::array<char, 64 * 1024> buffer;
  uint32_t crc = 0;
  for (;;) {
    std::optional<size_t> got = in->Read(buffer);
    if (!got) return std::nullopt;
    // Zero bytes read is the end of the file, while a failed read has no value at all. An empty
    // file therefore gives 0, not nullopt.
    if (*got == 0) return crc;
    crc = ZipCrc32(crc, {reinterpret_cast<const uint8_t*>(buffer.data()), *got});
  }
}

namespace {

// FOUND and AREAS must be the ones the groups were built from, as the indexes lead through both.
// The groups' names are moved out, so GROUPS is spent afterwards.
void AddBlocks(FileSystem& files, const std::vector<FileArea*>& areas,
               std::span<const DupeFile> found, std::vector<DupeGroup>& groups,
               std::vector<DupeBlock>& blocks) {
  for (DupeGroup& group : groups) {
    DupeBlock block{group.by_name, std::move(group.name), group.size, group.crc, {}};
    for (uint32_t i : group.files) {
      const FileArea& area = *areas[found[i].area];
      // Path and name are joined as they stand, so the download path has to end in its own
      // separator.
      block.places.push_back({area.full_tag, files.HostPath(area.download_path + found[i].name)});
    }
    blocks.push_back(std::move(block));
  }
}

}  // namespace

DupeReport FindDuplicates(FileSystem& files, const Config& config,
                          const std::vector<FileArea*>& areas, const DupeProgress& progress) {
  DupeReport report;
  auto stopped = [&progress] { return progress.stop && progress.stop(); };
  const std::vector<DupeFile> found =
      CollectAreaFiles(files, config, areas, report.skipped, [&](size_t area) {
        if (progress.listing) progress.listing(area, areas.size());
        return !stopped();
      });
  report.file_count = found.size();
  // A stop during listing only ends the loop, so STOP is asked again here; it must keep answering
  // true once it has.
  if (stopped()) return report;
  std::vector<DupeGroup> by_name = GroupByName(found);
  report.name_groups = by_name.size();
  AddBlocks(files, areas, found, by_name, report.blocks);

  const std::vector<uint32_t> to_read = FilesOfSharedSize(found);
  // One slot for each found file, not for each file read, so that GroupByContent can use the same
  // index for both.
  std::vector<std::optional<uint32_t>> crcs(found.size());
  for (size_t k = 0; k < to_read.size(); ++k) {
    // Stopping here keeps the name groups, but the CRCs read so far are dropped and content_groups
    // stays 0.
    if (stopped()) return report;
    if (progress.reading) progress.reading(k, to_read.size());
    const DupeFile& file = found[to_read[k]];
    const std::string path = areas[file.area]->download_path + file.name;
    crcs[to_read[k]] = FileCrc32(files, path);
    // The slot stays empty, which keeps the unreadable file out of the content groups; the run
    // goes on with the next one.
    if (!crcs[to_read[k]]) {
      std::string reason = files.LastErrorText();
      report.skipped.push_back({false, files.HostPath(path), std::move(reason)});
    }
  }
  std::vector<DupeGroup> by_content = GroupByContent(found, crcs);
  report.content_groups = by_content.size();
  AddBlocks(files, areas, found, by_content, report.blocks);
  return report;
}
