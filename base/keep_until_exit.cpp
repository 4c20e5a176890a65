#include "base/keep_until_exit.h"

#include <mutex>

namespace {

// A plain global with no destructor: the list outlives every static object.
constinit KeptUntilExit* g_kept = nullptr;
std::mutex g_kept_mutex;

}  // namespace

void KeepUntilExit(std::unique_ptr<KeptUntilExit> kept) {
  std::lock_guard<std::mutex> lock(g_kept_mutex);
  KeptUntilExit* object = kept.release();
  object->next_ = g_kept;
  g_kept = object;
}
