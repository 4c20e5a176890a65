/*
 * Appends blocks to bytes_ in call order. Main and File compute a header CRC, while SubBlock,
 * RecoveryRecord and End go through Block, which writes the CRC value it is given. In File the
 * header size and CRC depend on the finished header, so both start as zero placeholders and are
 * patched in place, at offsets 5 and 0.
 */
#include "support/rar_builder.h"

#include <algorithm>

#include "archives/crc32.h"

std::string RarExtTimeMtimeOnly() {
  // Flags: mtime present (0x8000) with 1 extra byte (0x1000).
  return Le16Bytes(0x9000) + std::string(1, '\x5A');
}

namespace {

// Checks the bytes from offset 2, past the CRC field itself, up to end and keeps the low 16 bits.
// An end beyond the header is cut back to its length, so a head_size set too large doesn't read
// outside it. An end of 2 or less leaves nothing to check.
uint16_t CrcOf(const std::string& header, size_t end) {
  end = std::min(end, header.size());
  if (end <= 2) return 0xFFFF;
  uint32_t crc = Crc32Block(0xFFFFFFFF, reinterpret_cast<const uint8_t*>(header.data()) + 2,
                            static_cast<uint32_t>(end - 2));
  return static_cast<uint16_t>(~crc & 0xFFFF);
}

void PutCrc(std::string& header, uint16_t crc) { header.replace(0, 2, Le16Bytes(crc)); }

}  // namespace

RarBytes& RarBytes::Main(const RarMainFields& header) {
  bytes_.append("Rar!\x1A\x07\x00", 7);
  // 13 is the 7-byte base plus 6 zero bytes; the comment lies inside the header and adds to its
  // size.
  uint16_t size = header.head_size.value_or(static_cast<uint16_t>(13 + header.comment.size()));
  std::string h = Le16Bytes(0) + std::string(1, '\x73') + Le16Bytes(header.flags) +
                  Le16Bytes(size) + Le16Bytes(0) + Le32Bytes(0);
  // The check covers the first 13 bytes only.
  PutCrc(h, header.head_crc.value_or(CrcOf(h, 13)));
  bytes_ += h + header.comment;
  return *this;
}

RarBytes& RarBytes::File(const RarFileFields& file) {
  const bool large = (file.flags & 0x0100) != 0;
  const uint16_t name_size = file.name_size.value_or(static_cast<uint16_t>(file.name.size()));
  std::string h = Le16Bytes(0) + std::string(1, '\x74') + Le16Bytes(file.flags) + Le16Bytes(0) +
                  Le32Bytes(file.pack_size.value_or(static_cast<uint32_t>(file.data.size()))) +
                  Le32Bytes(static_cast<uint32_t>(file.data.size())) +
                  std::string(1, static_cast<char>(file.host_os)) + Le32Bytes(0) +
                  Le32Bytes(file.ftime) + std::string(1, static_cast<char>(file.unp_ver)) +
                  std::string(1, static_cast<char>(file.method)) + Le16Bytes(name_size) +
                  Le32Bytes(file.attr);
  if (large) h += Le32Bytes(file.high_pack_size) + Le32Bytes(file.high_unp_size);
  h += file.name + file.after_name;
  const uint16_t head_size = file.head_size.value_or(static_cast<uint16_t>(h.size()));
  // The size goes in before the CRC is taken, since the CRC covers it.
  h.replace(5, 2, Le16Bytes(head_size));
  uint16_t crc = 0;
  switch (file.crc) {
    case RarCrc::kWholeHeader: crc = CrcOf(h, head_size); break;
    case RarCrc::kFixedAndName: crc = CrcOf(h, 32u + name_size); break;
    case RarCrc::kWrong:
      // Starts from the whole-header value and steps until it matches neither accepted range,
      // which takes at most two steps.
      crc = CrcOf(h, head_size);
      while (crc == CrcOf(h, head_size) || crc == CrcOf(h, 32u + name_size)) ++crc;
      break;
  }
  PutCrc(h, crc);
  bytes_ += h + file.data;
  return *this;
}

RarBytes& RarBytes::Block(const RarBlockFields& block) {
  std::string h = Le16Bytes(block.head_crc) + std::string(1, static_cast<char>(block.type)) +
                  Le16Bytes(block.flags) + Le16Bytes(0) + block.fields;
  // The size counts base and fields but not data: SubBlock gives 7 + 4 + 2 + 1 = 14.
  h.replace(5, 2, Le16Bytes(block.head_size.value_or(static_cast<uint16_t>(h.size()))));
  bytes_ += h + block.data;
  return *this;
}

RarBytes& RarBytes::SubBlock(std::string_view data, uint16_t sub_type) {
  return Block({.type = 0x77,
                .flags = 0x8000,
                .fields = Le32Bytes(static_cast<uint32_t>(data.size())) + Le16Bytes(sub_type) +
                          std::string(1, '\0'),
                .data = std::string(data)});
}

RarBytes& RarBytes::RecoveryRecord(std::string_view data) {
  return Block({.type = 0x78,
                .flags = 0x8000,
                .fields = Le32Bytes(static_cast<uint32_t>(data.size())),
                .data = std::string(data)});
}

RarBytes& RarBytes::End() { return Block({.type = 0x7B, .flags = 0x4000}); }

RarBytes& RarBytes::Raw(std::string_view bytes) {
  bytes_.append(bytes);
  return *this;
}
