/*
 * Builds an archive by appending blocks to bytes_ in call order; the methods return the object, so
 * calls chain. Main, Encryption and End go through Header, and both Header and File end in
 * RawHeader, which puts size and CRC in front. Sizes are vints of varying length, so a body is
 * finished before its size is written.
 */
#include "support/rar5_builder.h"

#include <span>

#include "archives/crc32.h"
#include "support/le_bytes.h"

namespace {

uint32_t CrcOf(std::string_view bytes) {
  return ZipCrc32(0, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace

// 300 (0x12C) gives AC 02: the low seven bits 0x2C with the high bit set, then 300 >> 7 = 2. Zero
// skips the loop and still gives one byte.
std::string Rar5Vint(uint64_t value) {
  std::string out;
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
  return out;
}

// The size counts type and data but not itself: a one-byte type with five data bytes gives 6.
std::string Rar5ExtraRecord(uint64_t type, std::string_view data) {
  std::string body = Rar5Vint(type) + std::string(data);
  return Rar5Vint(body.size()) + body;
}

std::string Rar5UnixMtimeRecord(uint32_t mtime) {
  // Flags: Unix time (0x0001), modification time present (0x0002).
  return Rar5ExtraRecord(0x03, "\x03" + Le32Bytes(mtime));
}

// The explicit length keeps the final zero byte, where a plain C string would stop.
std::string Rar5Marker() { return std::string("Rar!\x1A\x07\x01\x00", 8); }

Rar5Bytes& Rar5Bytes::Main(uint64_t archive_flags) {
  bytes_ += Rar5Marker();
  return Header(1, 0, Rar5Vint(archive_flags));
}

Rar5Bytes& Rar5Bytes::File(const Rar5FileFields& file) {
  std::string fields = Rar5Vint(file.file_flags) + Rar5Vint(file.data.size()) +
                       Rar5Vint(file.attributes);
  if (file.file_flags & 0x0002) fields += Le32Bytes(file.mtime);
  if (file.file_flags & 0x0004) fields += Le32Bytes(CrcOf(file.data));
  fields += Rar5Vint(0);  // compression info: version 0, stored
  fields += Rar5Vint(file.host_os) + Rar5Vint(file.name.size()) + file.name;
  // The data flag is set even for empty data, so a data size field is present whatever the member
  // holds.
  uint64_t flags = 0x0002 | (file.extra.empty() ? 0 : 0x0001);
  std::string body = Rar5Vint(file.header_type) + Rar5Vint(flags);
  if (flags & 0x0001) body += Rar5Vint(file.extra.size());
  body += Rar5Vint(file.data_size.value_or(file.data.size())) + fields + file.extra;
  RawHeader(body, file.head_crc);
  bytes_ += file.data;
  return *this;
}

Rar5Bytes& Rar5Bytes::Encryption() {
  // Version 0 (AES-256), flags 0, KDF count 15, a 16-byte salt.
  return Header(4, 0, Rar5Vint(0) + Rar5Vint(0) + std::string(1, '\x0F') + std::string(16, 'S'));
}

Rar5Bytes& Rar5Bytes::End() { return Header(5, 0, Rar5Vint(0)); }

Rar5Bytes& Rar5Bytes::Header(uint64_t type, uint64_t flags, std::string_view fields,
                             std::string_view extra, std::string_view data,
                             std::optional<uint32_t> head_crc) {
  std::string body = Rar5Vint(type) + Rar5Vint(flags);
  if (flags & 0x0001) body += Rar5Vint(extra.size());
  if (flags & 0x0002) body += Rar5Vint(data.size());
  body += std::string(fields) + std::string(extra);
  RawHeader(body, head_crc);
  bytes_ += data;
  return *this;
}

Rar5Bytes& Rar5Bytes::RawHeader(std::string_view body, std::optional<uint32_t> head_crc) {
  // The CRC covers the size field as well as the body.
  std::string checked = Rar5Vint(body.size()) + std::string(body);
  bytes_ += Le32Bytes(head_crc.value_or(CrcOf(checked))) + checked;
  return *this;
}

Rar5Bytes& Rar5Bytes::Raw(std::string_view bytes) {
  bytes_ += bytes;
  return *this;
}
