#pragma once
// A stable sort for input that often comes in order already, or in reverse.

#include <algorithm>
#include <vector>

// As std::stable_sort(items, less), in linear time when the items are in
// order or in reverse order (equal ones kept as they came).
template <typename T, typename Less>
void StableSortPresorted(std::vector<T>& items, Less less) {
  if (std::is_sorted(items.begin(), items.end(), less)) return;
  auto greater = [&](const T& a, const T& b) { return less(b, a); };
  if (!std::is_sorted(items.begin(), items.end(), greater)) {
    std::stable_sort(items.begin(), items.end(), less);
    return;
  }
  std::reverse(items.begin(), items.end());
  // Each run of equal items is now backwards.
  for (auto run = items.begin(); run != items.end();) {
    auto end = run + 1;
    while (end != items.end() && !less(*run, *end)) ++end;
    std::reverse(run, end);
    run = end;
  }
}
