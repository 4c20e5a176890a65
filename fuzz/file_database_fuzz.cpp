// Feeds bytes to the file database loader. A good database is written back
// and must load again to the same stored areas.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "areas/file_database.h"
#include "support/fake_platform.h"

namespace {

// Checks a round trip: bytes that ParseFileDatabase accepts become FileArea objects, which are
// written out, loaded again and compared area by area, with SameRecords matching the decoded
// records and their description lines in order. The areas are then written a second time from
// records still in encoded form, and both outputs must be identical. Any mismatch aborts, which
// the fuzzer keeps as a crash.
bool SameRecords(const FileRecords& a, const FileRecords& b) {
  if (a.size() != b.size()) return false;
  for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
    if (x->name.view() != y->name.view() || x->size != y->size || x->day_number != y->day_number ||
        x->write_time != y->write_time || x->write_date != y->write_date ||
        x->downloads != y->downloads || x->day != y->day || x->month != y->month ||
        x->year != y->year || x->flags != y->flags || x->lines.size() != y->lines.size()) {
      return false;
    }
    // Only l is tested against its end; m stays in range because the line counts were found equal
    // above.
    for (auto l = x->lines.begin(), m = y->lines.begin(); l != x->lines.end(); ++l, ++m) {
      if (l->text != m->text) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  MemoryTally tally;
  std::optional<StoredAreas> stored = ParseFileDatabase(bytes, tally);
  if (!stored) {
    // Input that is refused must leave nothing counted in the tally.
    if (tally.get() != 0) std::abort();
    return 0;
  }

  std::vector<std::unique_ptr<FileArea>> areas;
  std::vector<FileArea*> table;
  for (StoredArea& s : *stored) {
    auto area = std::make_unique<FileArea>();
    area->download_path = s.download_path;
    area->dir_signature = s.dir_signature;
    area->list_size = s.list_size;
    area->list_date = s.list_date;
    area->list_time = s.list_time;
    area->type_flags = s.type_flags;
    area->maint_flags = s.maint_flags;
    area->records = DecodeStoredRecords(s);
    // The table holds bare pointers, so areas must outlive both writes. Moving the unique_ptr
    // afterwards does not move the object it owns.
    table.push_back(area.get());
    areas.push_back(std::move(area));
  }
  FakePlatform platform;
  if (!WriteFileDatabase(platform, "files.dat", table)) std::abort();
  MemoryTally again_tally;
  FileDatabase loaded = LoadFileDatabase(platform, "files.dat", again_tally);
  const StoredAreas& again = loaded.areas;
  // Equal sizes keep the index into stored valid in the loop below, and the reload must count
  // exactly what the first parse counted.
  if (again.size() != stored->size() || again_tally.get() != tally.get()) std::abort();
  for (size_t i = 0; i < again.size(); ++i) {
    const StoredArea& x = (*stored)[i];
    const StoredArea& y = again[i];
    if (x.download_path != y.download_path || x.dir_signature != y.dir_signature ||
        x.list_size != y.list_size || x.list_date != y.list_date || x.list_time != y.list_time ||
        x.type_flags != y.type_flags || x.maint_flags != y.maint_flags ||
        !SameRecords(DecodeStoredRecords(x), DecodeStoredRecords(y))) {
      std::abort();
    }
  }
  // Records handed over still encoded write the same bytes as decoded ones.
  for (size_t i = 0; i < table.size(); ++i) TakeStoredRecords(*table[i], (*stored)[i]);
  // A second name keeps the first output in place for the comparison.
  if (!WriteFileDatabase(platform, "taken.dat", table)) std::abort();
  if (platform.Content("taken.dat") != platform.Content("files.dat")) std::abort();
  return 0;
}
