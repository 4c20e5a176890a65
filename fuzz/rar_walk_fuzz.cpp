// The RAR header walk and both operations on arbitrary bytes. Each input is
// also walked once more with its header CRCs made right, so the fuzzer gets
// past the checks into the size fields they cover.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archives/crc32.h"
#include "archives/rar_reader.h"
#include "base/little_endian.h"

namespace {

void PutCrc(std::vector<uint8_t>& b, size_t at, size_t size) {
  uint32_t crc = ~Crc32Block(0xFFFFFFFF, b.data() + at + 2, static_cast<uint32_t>(size - 2));
  PutLe16(b.data() + at, static_cast<uint16_t>(crc));
}

// Follows the blocks the way the walk does and rewrites each HEAD_CRC that
// is checked, over the whole header.
void FixCrcs(std::vector<uint8_t>& b) {
  const size_t n = b.size();
  if (n < 20) return;
  PutCrc(b, 7, 13);
  uint64_t pos = 20;
  if (Le16(b, 10) & 0x0002 && Le16(b, 12) >= 13) pos = 7 + Le16(b, 12);
  for (int blocks = 0; blocks < 10000 && pos + 7 <= n; ++blocks) {
    const size_t p = pos;
    const uint32_t flags = Le16(b, p + 3);
    const uint32_t head_size = Le16(b, p + 5);
    uint64_t data_size = 0;
    if (b[p + 2] == 0x74) {
      if (p + 32 > n) return;
      size_t name_end = (flags & 0x0100 ? 40 : 32) + Le16(b, p + 26);
      if (head_size < name_end || p + head_size > n) return;
      PutCrc(b, p, head_size);
      data_size = Le32(b, p + 7);
      if (flags & 0x0100) data_size |= static_cast<uint64_t>(Le32(b, p + 32)) << 32;
    } else if (b[p + 2] == 0x77 || (flags & 0x8000 && b[p + 2] != 0x75 && b[p + 2] != 0x76)) {
      if (p + 11 > n) return;
      data_size = Le32(b, p + 7);
    }
    if (head_size < 7 || data_size > n) return;
    pos = p + head_size + data_size;
  }
}

void Exercise(const std::vector<uint8_t>& bytes) {
  static const std::vector<std::string> kNames = {"FILE_ID.DIZ", "*.SDI", "DESC?.*"};
  MemoryByteSource src(std::span<const uint8_t>(bytes.data(), bytes.size()));
  size_t total = 0;
  (void)WalkRar(src, [&](const RarMember& m) {
    for (char c : m.stored_name) total += static_cast<uint8_t>(c);
    total += m.base_name.size() + m.pack_size;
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
  std::vector<uint8_t> bytes(data, data + size);
  Exercise(bytes);
  FixCrcs(bytes);
  Exercise(bytes);
  return 0;
}
