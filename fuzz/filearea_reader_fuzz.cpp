// Feeds bytes to the filearea.ctl reader as the board's file, through the
// test fake, with every READMAX level logged. The fake holds no other file,
// so an Include of it under any name must be refused: a second read traps.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/console.h"
#include "base/log.h"
#include "config/filearea_reader.h"
#include "support/fake_platform.h"

namespace {

// Counts the opens of filearea.ctl that were read from; the reader may open
// an Include before it sees that the file is already being read.
class CountingPlatform : public FakePlatform {
 public:
  class Counted : public InputFile {
   public:
    Counted(std::unique_ptr<InputFile> in, int& reads) : in_(std::move(in)), reads_(reads) {}
    std::optional<size_t> Read(std::span<char> buffer) override {
      if (!read_) ++reads_;
      read_ = true;
      return in_->Read(buffer);
    }
    std::optional<uint64_t> Size() override { return in_->Size(); }

   private:
    std::unique_ptr<InputFile> in_;
    int& reads_;
    bool read_ = false;
  };

  std::unique_ptr<InputFile> OpenRead(std::string_view path) override {
    std::unique_ptr<InputFile> in = FakePlatform::OpenRead(path);
    if (!in || Key(path) != "filearea.ctl") return in;
    return std::make_unique<Counted>(std::move(in), ctl_reads);
  }
  int ctl_reads = 0;
};

// Walks one level; returns the number of areas below it, trapping on a
// tree the reader must never build.
size_t Walk(const FileArea* first, const std::string& prefix, int depth, const AreaSet& areas,
            size_t& index) {
  if (depth > kMaxDivisionDepth) __builtin_trap();
  size_t count = 0;
  const FileArea* prev = nullptr;
  for (const FileArea* node = first; node; prev = node, node = node->next) {
    if (node->prev != prev) __builtin_trap();
    if (node->is_division()) {
      count += Walk(node->children, prefix + node->name + ".", depth + 1, areas, index);
      continue;
    }
    if (index >= areas.table().size() || areas.table()[index] != node) __builtin_trap();
    if (node->full_tag != prefix + node->name) __builtin_trap();
    ++index;
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CountingPlatform platform;
  platform.AddFile("filearea.ctl", std::string_view(reinterpret_cast<const char*>(data), size));
  Console console(platform, false);
  Log log(platform, console);
  LogSwitchTable switches{};
  for (int level = 0; level < 6; ++level) switches[kModReadMax][level] = 1;
  log.SetSwitches(switches);
  SetActiveLog(&log);
  if (!log.Open("fuzz.log")) __builtin_trap();

  FileAreaSettings settings;
  settings.file_area_ctl = "filearea.ctl";
  settings.files_bbs_name = "FILES.BBS";
  settings.change_paths = {{"C:\\", "/srv/board/"}, {"D:", "E:"}};
  MemoryTally tally;
  AreaSet areas;
  bool ok = LoadFileAreas(settings, platform, tally, areas);
  SetActiveLog(nullptr);

  if (platform.ctl_reads != 1) __builtin_trap();
  if (ok) {
    size_t index = 0;
    Walk(areas.top(), std::string(), 0, areas, index);
    if (index != areas.table().size()) __builtin_trap();
    for (const FileArea* area : areas.table()) {
      const std::string& dl = area->download_path;
      if (!dl.empty() && dl.back() != '\\' && dl.back() != '/') __builtin_trap();
    }
  } else if (!areas.table().empty()) {
    __builtin_trap();
  }
  return 0;
}
