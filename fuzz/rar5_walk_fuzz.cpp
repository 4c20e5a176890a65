// The RAR5 header walk and both operations on arbitrary bytes after the
// RAR5 marker. Each input is also walked once more with its header CRCs
// made right, so the fuzzer gets past the checks into the fields they cover.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archives/crc32.h"
#include "archives/rar5_reader.h"
#include "archives/rar_reader.h"
#include "base/little_endian.h"

namespace {

// A vint at at, or nullopt when it runs past n or past 10 bytes.
std::optional<uint64_t> Vint(const std::vector<uint8_t>& b, size_t& at, size_t n) {
  uint64_t value = 0;
  for (int i = 0; i < 10 && at < n; ++i) {
    const uint8_t byte = b[at++];
    value |= static_cast<uint64_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) return value;
  }
  return std::nullopt;
}

// Follows the headers the way the walk does and rewrites each HEAD_CRC.
void FixCrcs(std::vector<uint8_t>& b) {
  const size_t n = b.size();
  size_t pos = 8;
  for (int headers = 0; headers < 10000 && pos + 7 <= n; ++headers) {
    size_t at = pos + 4;
    std::optional<uint64_t> size = Vint(b, at, pos + 7);
    if (!size || *size > n - at) return;
    const size_t end = at + static_cast<size_t>(*size);
    PutLe32(b.data() + pos, ZipCrc32(0, std::span(b.data() + pos + 4, end - pos - 4)));
    std::optional<uint64_t> type = Vint(b, at, end);
    std::optional<uint64_t> flags = Vint(b, at, end);
    if (!type || !flags) return;
    uint64_t data_size = 0;
    if (*flags & 0x0001 && !Vint(b, at, end)) return;
    if (*flags & 0x0002) {
      std::optional<uint64_t> data = Vint(b, at, end);
      if (!data) return;
      data_size = *data;
    }
    if (data_size > n - end) return;
    pos = end + static_cast<size_t>(data_size);
  }
}

void Exercise(const std::vector<uint8_t>& bytes) {
  static const std::vector<std::string> kNames = {"FILE_ID.DIZ", "*.SDI", "DESC?.*"};
  MemoryByteSource src(std::span<const uint8_t>(bytes.data(), bytes.size()));
  size_t total = 0;
  (void)WalkRar5(src, [&](const Rar5Member& m) {
    for (char c : m.name) total += static_cast<uint8_t>(c);
    total += m.base_name.size() + m.data_size + m.unpacked_size + m.encrypted + m.link;
    return RarVisit::kContinue;
  });
  RarFindResult found = FindRarDescriptionMember(
      src, kNames,
      [&](std::string_view name, uint8_t attribute) { total += name.size() + attribute; });
  total += found.stored_name.size() + found.matched_name.size();
  (void)RarHasDescription(src, kNames);
  volatile size_t sink = total;
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(kRar5Marker.begin(), kRar5Marker.end());
  bytes.insert(bytes.end(), data, data + size);
  Exercise(bytes);
  FixCrcs(bytes);
  Exercise(bytes);
  return 0;
}
