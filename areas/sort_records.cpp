#include "areas/sort_records.h"

#include <vector>

namespace {

int CompareFolded(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

void SortRecords(FileRecords& records) {
  std::vector<FileRecords::iterator> order;
  for (auto it = records.begin(); it != records.end(); ++it) order.push_back(it);
  size_t i = 0;
  while (i < order.size()) {
    if (IsCommentBlock(*order[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < order.size() && !IsCommentBlock(*order[end])) ++end;
    for (size_t a = i; a < end; ++a) {
      for (size_t b = a + 1; b < end; ++b) {
        if (CompareFolded(order[a]->name.view(), order[b]->name.view()) > 0) {
          std::swap(order[a], order[b]);
        }
      }
    }
    i = end;
  }
  for (auto it : order) records.splice(records.end(), records, it);
}
