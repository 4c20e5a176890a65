#pragma once
// How much of a mapping the process holds in memory, from /proc/self/smaps.

#include <cstddef>
#include <optional>

// The resident bytes of the mapping that starts at START; nullopt when the
// system does not say (no /proc, or no mapping starts there).
std::optional<size_t> ResidentBytesOfMapping(const void* start);
