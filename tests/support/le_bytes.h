#pragma once
// Little-endian fields as text, for building expected file and archive bytes.

#include <cstdint>
#include <string>

#include "base/little_endian.h"

inline std::string Le16Bytes(uint16_t value) {
  std::string s;
  AppendLe16(s, value);
  return s;
}

inline std::string Le32Bytes(uint32_t value) {
  std::string s;
  AppendLe32(s, value);
  return s;
}
