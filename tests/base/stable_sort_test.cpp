#include "base/stable_sort.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Item = std::pair<int, int>;  // key, then the place it came from

std::vector<Item> Numbered(const std::vector<int>& keys) {
  std::vector<Item> items;
  for (size_t i = 0; i < keys.size(); ++i) items.push_back({keys[i], static_cast<int>(i)});
  return items;
}

// Equal keys must keep their input order on every path: already in order,
// in reverse, and neither.
TEST(StableSortTest, SortsAsStableSortDoes) {
  struct Case {
    const char* name;
    std::vector<int> keys;
  } cases[] = {
      {"empty", {}},
      {"one", {1}},
      {"in order with ties", {1, 2, 2, 3, 3, 3}},
      {"reversed with ties", {3, 3, 3, 2, 1, 1}},
      {"reversed, ties at both ends", {5, 5, 4, 2, 2}},
      {"all equal", {7, 7, 7, 7}},
      {"mixed", {2, 1, 3, 1, 2, 3, 1}},
      {"reversed but for one", {4, 3, 1, 2}},
  };
  auto less = [](const Item& a, const Item& b) { return a.first < b.first; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Item> want = Numbered(c.keys);
    std::stable_sort(want.begin(), want.end(), less);
    std::vector<Item> got = Numbered(c.keys);
    StableSortPresorted(got, less);
    EXPECT_EQ(got, want);
  }
}

}  // namespace
