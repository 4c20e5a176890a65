#pragma once
// Little-endian fields: read at an offset the caller has checked, written at
// a position or appended to a buffer. Never a struct cast onto the bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline uint16_t Le16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
inline uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
inline uint16_t Le16(std::string_view b, size_t at) {
  return Le16(std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size()), at);
}
inline uint32_t Le32(std::string_view b, size_t at) {
  return Le32(std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size()), at);
}

// at points into char or uint8_t storage.
template <class Byte>
requires(sizeof(Byte) == 1) void PutLe16(Byte* at, uint16_t v) {
  at[0] = static_cast<Byte>(v & 0xFF);
  at[1] = static_cast<Byte>(v >> 8);
}
template <class Byte>
requires(sizeof(Byte) == 1) void PutLe32(Byte* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<Byte>((v >> (8 * i)) & 0xFF);
}

inline void AppendLe16(std::string& out, uint16_t v) {
  char bytes[2];
  PutLe16(bytes, v);
  out.append(bytes, 2);
}
inline void AppendLe32(std::string& out, uint32_t v) {
  char bytes[4];
  PutLe32(bytes, v);
  out.append(bytes, 4);
}
