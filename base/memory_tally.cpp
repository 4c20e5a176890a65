#include "base/memory_tally.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "base/log.h"
#include "base/memory_tally_messages.h"
#include "base/run_failure.h"

namespace {

const MemoryTally* g_tally = nullptr;

// Given back when the heap is exhausted, so the MEMORY line can still be
// formatted and written.
constexpr size_t kReserveBytes = 64 * 1024;
std::unique_ptr<char[]> g_reserve;

void OnOutOfMemory() {
  g_reserve.reset();
  // A second failure while logging must not come back here.
  std::set_new_handler(nullptr);
  unsigned long used = g_tally ? g_tally->get() : 0;
  lprintf(kModKorvex, kLevelMajor, kMemoryNothingLeft, used);
  TellOutOfMemory();
  if (Log* log = ActiveLog()) log->Close();
  std::_Exit(kExitOutOfMemory);
}

}  // namespace

MemoryTally& ProgramMemoryTally() {
  static MemoryTally tally;
  return tally;
}

void InstallNewHandler(const MemoryTally& tally) {
  g_tally = &tally;
  if (!g_reserve) g_reserve = std::make_unique<char[]>(kReserveBytes);
  std::set_new_handler(OnOutOfMemory);
}
