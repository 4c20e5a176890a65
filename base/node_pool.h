#pragma once
// Fixed-size blocks for the nodes of the record and line lists: a run makes
// hundreds of thousands of them, and malloc's bookkeeping costs more than the
// nodes do. Each thread takes blocks from its own pool, so no lock is taken on
// the way; a freed block joins the pool of the thread that frees it. Memory is
// never given back: freed blocks are reused, and the chunks stay reachable
// from a list of them until the process ends, so nothing has to be walked on
// the way out.

#include <cstddef>
#include <memory>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace node_pool {

inline constexpr size_t kGrain = 16;
inline constexpr size_t kMaxBlock = 256;
inline constexpr size_t kClasses = kMaxBlock / kGrain;

struct FreeBlock {
  FreeBlock* next;
};

// Trivial, so that a thread's pool needs neither set-up nor tear-down.
struct ThreadPool {
  FreeBlock* free[kClasses];
  char* next;
  char* end;
};
inline thread_local ThreadPool t_pool{};

constexpr size_t BlockSize(size_t size) { return (size + kGrain - 1) / kGrain * kGrain; }

// A block of BLOCK bytes from a fresh chunk of the calling thread.
void* AllocateFromChunk(size_t block);

// SIZE is at most kMaxBlock; the block is aligned to kGrain.
inline void* Allocate(size_t size) {
  const size_t block = BlockSize(size);
  ThreadPool& pool = t_pool;
  FreeBlock*& head = pool.free[block / kGrain - 1];
  if (FreeBlock* reused = head) {
    ASAN_UNPOISON_MEMORY_REGION(reused, block);
    head = reused->next;
    return reused;
  }
  if (static_cast<size_t>(pool.end - pool.next) >= block) {
    void* fresh = pool.next;
    pool.next += block;
    ASAN_UNPOISON_MEMORY_REGION(fresh, block);
    return fresh;
  }
  return AllocateFromChunk(block);
}

inline void Deallocate(void* p, size_t size) {
  const size_t block = BlockSize(size);
  FreeBlock*& head = t_pool.free[block / kGrain - 1];
  FreeBlock* freed = static_cast<FreeBlock*>(p);
  freed->next = head;
  head = freed;
  // A use after free still trips the address sanitizer.
  ASAN_POISON_MEMORY_REGION(freed, block);
}

// The chunks taken so far, over all threads.
size_t ChunkCount();

}  // namespace node_pool

// The allocator of the pooled lists. It has no state, so every list of a
// type can splice into every other.
template <typename T>
class PoolAllocator {
 public:
  using value_type = T;

  PoolAllocator() noexcept = default;
  template <typename U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}  // NOLINT: rebinding is implicit

  T* allocate(size_t n) {
    if (Pooled(n)) return static_cast<T*>(node_pool::Allocate(sizeof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, size_t n) noexcept {
    if (Pooled(n)) {
      node_pool::Deallocate(p, sizeof(T));
    } else {
      std::allocator<T>().deallocate(p, n);
    }
  }

  template <typename U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }

 private:
  static constexpr bool Pooled(size_t n) {
    return n == 1 && sizeof(T) <= node_pool::kMaxBlock && alignof(T) <= node_pool::kGrain;
  }
};
