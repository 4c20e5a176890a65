#include "areas/sort_records.h"

#include <algorithm>

// Why the exchange sort can be replayed quickly. Pass a carries the record
// at a to the right: whenever the carried name is greater than the one at
// b, they trade places. Fix one name K and call the others L (less than K)
// or G (greater). Pass a brings the first L left in the suffix to a, and
// moves a K only when the first K-or-L of the suffix is a K: that K goes
// to where the first L after it was. G records never decide anything, so
// for the Ks it is as if the list held only K and L: blocks of Ks
// separated by Ls. Each L, in order, turns the Ks gathered so far one step
// to the left (first to last) and the block after it is appended. Ks after
// the last L no longer move. The sorted groups follow from that rotation
// schedule, replayed backwards over the group's free slots.

namespace {

// Counts over 0..size-1 with prefix sums and k-th lookups.
class Fenwick {
 public:
  explicit Fenwick(size_t size) : tree_(size + 1, 0) {}

  // Every count 1, built in linear time.
  void FillOnes() {
    for (size_t i = 1; i < tree_.size(); ++i) tree_[i] = static_cast<uint32_t>(i & (~i + 1));
  }
  void Add(size_t pos, int32_t delta) {
    for (size_t i = pos + 1; i < tree_.size(); i += i & (~i + 1)) {
      tree_[i] = static_cast<uint32_t>(static_cast<int64_t>(tree_[i]) + delta);
    }
  }
  // Sum over 0..pos-1.
  uint32_t Prefix(size_t pos) const {
    uint32_t sum = 0;
    for (size_t i = pos; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }
  // The position holding the (rank+1)-th counted unit.
  size_t Select(uint32_t rank) const {
    size_t pos = 0;
    size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    for (; step > 0; step /= 2) {
      if (pos + step < tree_.size() && tree_[pos + step] <= rank) {
        pos += step;
        rank -= tree_[pos];
      }
    }
    return pos;
  }

 private:
  std::vector<uint32_t> tree_;
};

// Places the group members (input indices, ascending) whose counts of
// smaller keys before them are `smaller_before`, with `smaller_total`
// smaller keys in all. Writes slot[j], the final place of member j in the
// group.
void PlaceGroup(std::span<const uint32_t> smaller_before, uint32_t smaller_total,
                std::vector<uint32_t>& slot) {
  const size_t m = smaller_before.size();
  slot.assign(m, 0);
  Fenwick free_slots(m);
  free_slots.FillOnes();
  // Going backwards: the group so far (c members) sits on the free slots,
  // member i on the free slot of rank (offset + i) mod c.
  size_t c = m;
  size_t offset = (c - (smaller_total - smaller_before[m - 1]) % c) % c;
  size_t end = m;
  while (end > 0) {
    size_t begin = end - 1;
    while (begin > 0 && smaller_before[begin - 1] == smaller_before[end - 1]) --begin;
    const size_t block = end - begin;
    const size_t before = c - block;
    // The block was appended last, behind the members before it.
    for (size_t j = 0; j < block; ++j) {
      slot[begin + j] = static_cast<uint32_t>(
          free_slots.Select(static_cast<uint32_t>((offset + before + j) % c)));
    }
    for (size_t j = 0; j < block; ++j) free_slots.Add(slot[begin + j], -1);
    if (before == 0) break;
    // Its slots were the ranks just below offset; then undo the rotations
    // by the Ls between the previous block and this one.
    offset = offset > block ? offset - block : 0;
    const size_t turns = (smaller_before[begin] - smaller_before[begin - 1]) % before;
    offset = (offset + before - turns) % before;
    c = before;
    end = begin;
  }
}

}  // namespace

std::vector<uint32_t> ExchangeSortOrder(std::span<const std::string_view> keys) {
  const size_t n = keys.size();
  std::vector<FoldedKey> folded(n);
  for (size_t i = 0; i < n; ++i) folded[i] = MakeFoldedKey(keys[i]);
  std::vector<uint32_t> by_key(n);
  for (size_t i = 0; i < n; ++i) by_key[i] = static_cast<uint32_t>(i);
  std::stable_sort(by_key.begin(), by_key.end(),
                   [&](uint32_t x, uint32_t y) { return KeyLess(folded[x], folded[y]); });

  std::vector<uint32_t> order(n);
  Fenwick smaller(n);  // input positions of the keys already placed
  std::vector<uint32_t> smaller_before;
  std::vector<uint32_t> slot;
  size_t group = 0;
  while (group < n) {
    size_t group_end = group + 1;
    while (group_end < n && CompareKeys(folded[by_key[group_end]], folded[by_key[group]]) == 0) {
      ++group_end;
    }
    const std::span<const uint32_t> members(by_key.data() + group, group_end - group);
    smaller_before.clear();
    for (uint32_t index : members) smaller_before.push_back(smaller.Prefix(index));
    PlaceGroup(smaller_before, static_cast<uint32_t>(group), slot);
    for (size_t j = 0; j < members.size(); ++j) order[group + slot[j]] = members[j];
    for (uint32_t index : members) smaller.Add(index, 1);
    group = group_end;
  }
  return order;
}

void SortRecords(FileRecords& records) {
  std::vector<FileRecords::iterator> run;
  std::vector<std::string_view> keys;
  auto it = records.begin();
  while (it != records.end()) {
    if (IsCommentBlock(*it)) {
      ++it;
      continue;
    }
    run.clear();
    keys.clear();
    while (it != records.end() && !IsCommentBlock(*it)) {
      run.push_back(it);
      keys.push_back(it->name.view());
      ++it;
    }
    // Moving each record in turn in front of the run's end rebuilds the run
    // in the new order; `it` stays valid across the splices.
    for (uint32_t index : ExchangeSortOrder(keys)) records.splice(it, records, run[index]);
  }
}
