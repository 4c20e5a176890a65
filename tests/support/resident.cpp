/*
 * Finds the /proc/self/smaps entry that starts at the given address and returns its first Rss
 * figure, converted from kB to bytes.
 */
#include "support/resident.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

std::optional<size_t> ResidentBytesOfMapping(const void* start) {
  std::ifstream smaps("/proc/self/smaps");
  std::ostringstream want;
  // The dash ends the address, so a longer one with the same first digits doesn't match.
  want << std::hex << reinterpret_cast<uintptr_t>(start) << "-";
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    if (!inside) {
      inside = line.rfind(want.str(), 0) == 0;
      continue;
    }
    if (line.rfind("Rss:", 0) == 0) {
      std::istringstream fields(line.substr(4));
      size_t kb = 0;
      if (!(fields >> kb)) return std::nullopt;
      return kb * 1024;
    }
  }
  return std::nullopt;
}
