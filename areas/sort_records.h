#pragma once
// Sorting an area's file records by name, run by run between comment blocks.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "model/file_record.h"

// The order this exchange sort leaves the keys in, in O(n log n):
//   for a in 0..n-1: for b in a+1..n-1: if key[a] > key[b]: swap(a, b)
// (keys compared with CompareFolded). Equal keys end up exactly as the
// exchange sort leaves them, which is not their input order. Element i of
// the result is the index of the key that ends at position i.
std::vector<uint32_t> ExchangeSortOrder(std::span<const std::string_view> keys);

// Sorts each run of records between comment blocks by name in that order;
// comment blocks keep their places. Relinks the nodes, copies nothing.
void SortRecords(FileRecords& records);
