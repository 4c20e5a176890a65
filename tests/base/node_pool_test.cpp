/*
 * Exercises the size-classed pool directly through Allocate and Deallocate, and through
 * PoolAllocator as a container or a caller would use it. The reuse tests count on a freed block
 * being the next one its class hands out on the same thread, so comparing pointers shows which
 * list served a request. Tests that run on one thread share its pool, so they give back what they
 * took, under a size of the same class.
 */
#include "base/node_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <list>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

template <size_t N>
struct Bytes {
  char data[N];
};

TEST(NodePoolTest, FreedBlocksAreReusedBySize) {
  void* a = node_pool::Allocate(40);
  void* b = node_pool::Allocate(100);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % node_pool::kGrain, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % node_pool::kGrain, 0u);
  node_pool::Deallocate(a, 40);
  node_pool::Deallocate(b, 100);
  // 33..48 bytes share a class; 100 has its own.
  EXPECT_EQ(node_pool::Allocate(48), a);
  // 97 and 100 both fall in the class for 97..112 bytes, so the block freed as 100 comes back.
  EXPECT_EQ(node_pool::Allocate(97), b);
  node_pool::Deallocate(a, 48);
  node_pool::Deallocate(b, 97);
}

TEST(NodePoolTest, BlocksOfAChunkDoNotOverlap) {
  // More than one chunk's worth, so the step to a fresh chunk is taken too.
  constexpr size_t kSize = 200;
  std::vector<void*> blocks;
  std::set<uintptr_t> starts;
  for (int i = 0; i < 1000; ++i) {
    void* p = node_pool::Allocate(kSize);
    std::memset(p, i & 0xFF, kSize);
    blocks.push_back(p);
    starts.insert(reinterpret_cast<uintptr_t>(p));
  }
  EXPECT_EQ(starts.size(), blocks.size());
  uintptr_t last = 0;
  // The set runs in address order, so comparing a start with the end of its predecessor is enough
  // to rule out an overlap anywhere.
  for (uintptr_t start : starts) {
    EXPECT_GE(start, last);
    last = start + node_pool::BlockSize(kSize);
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[kSize - 1], i & 0xFF);
    node_pool::Deallocate(blocks[i], kSize);
  }
}

TEST(NodePoolTest, ListsOfOneTypeSpliceAndMove) {
  using Pooled = std::list<std::string, PoolAllocator<std::string>>;
  Pooled a{"one", "two"};
  Pooled b{"three"};
  // Splicing relinks nodes without allocating, so the node made through b is later freed through
  // another list; that needs allocators that compare equal.
  a.splice(a.end(), b);
  EXPECT_TRUE(b.empty());
  Pooled moved = std::move(a);
  EXPECT_EQ(std::vector<std::string>(moved.begin(), moved.end()),
            (std::vector<std::string>{"one", "two", "three"}));
}

TEST(NodePoolTest, LargeOrArrayAllocationsGoToTheHeap) {
  // Neither fits a block: they must work all the same.
  PoolAllocator<Bytes<1000>> large;
  Bytes<1000>* one = large.allocate(1);
  one->data[999] = 'x';
  large.deallocate(one, 1);
  PoolAllocator<Bytes<16>> small;
  Bytes<16>* many = small.allocate(64);
  many[63].data[15] = 'y';
  small.deallocate(many, 64);
}

TEST(NodePoolTest, EachThreadTakesFromItsOwnPool) {
  void* here = node_pool::Allocate(64);
  node_pool::Deallocate(here, 64);
  void* there = nullptr;
  std::thread other([&] {
    there = node_pool::Allocate(64);
    node_pool::Deallocate(there, 64);
  });
  other.join();
  // The block freed here is not handed to the other thread.
  EXPECT_NE(there, here);
  EXPECT_EQ(node_pool::Allocate(64), here);
  node_pool::Deallocate(here, 64);
}

}  // namespace
