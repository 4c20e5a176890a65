#pragma once
// The running count of bytes held by areas, records and description lines,
// and the reaction to an exhausted heap.

#include <cstdint>

// Exit status of a run that ran out of memory.
inline constexpr int kExitOutOfMemory = 4;

class MemoryTally {
 public:
  // Wraps around as an unsigned 32-bit number; a negative n takes bytes off.
  void add(int64_t n) { bytes_ += static_cast<uint32_t>(n); }
  uint32_t get() const { return bytes_; }

 private:
  uint32_t bytes_ = 0;
};

// The tally of the whole program: 0 at start, never reset between modes.
MemoryTally& ProgramMemoryTally();

// From here on a failed allocation logs "MEMORY: used %lu, and nothing left!"
// with the tally, closes the log and ends the program with kExitOutOfMemory.
// The host has no heap check, so none is run.
void InstallNewHandler(const MemoryTally& tally = ProgramMemoryTally());
