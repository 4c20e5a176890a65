// Reads bytes as a FILES.BBS under settings taken from the first two bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "areas/files_bbs.h"

namespace {

std::string Flatten(const FileArea& area) {
  std::string out;
  for (const FileRecord& r : area.records) {
    out += r.name.view();
    out += '\x01';
    out += std::to_string(r.downloads);
    for (const DescLine& line : r.lines) {
      out += '\x02';
      out += line.text;
    }
    out += '\x03';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Config config;
  ResetConfig(config);
  // The first bytes pick the columns and the counter settings.
  config.short_desc_read = config.short_desc_write = static_cast<uint8_t>(13 + data[0] % 20);
  config.long_desc_read = config.long_desc_write = static_cast<uint8_t>(data[1] % 40);
  config.dlc_start = '[';
  config.dlc_end = ']';
  config.dlc_length = 2;
  config.desc_kill = {"killed"};
  config.files_ignore = {"*.BAK"};
  std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  MemoryTally tally;
  FileArea area;
  MemText mem{text.data(), static_cast<uint32_t>(text.size()), 0};
  ReadFilesBbs(mem, area, config, tally);
  (void)Flatten(area);
  return 0;
}
