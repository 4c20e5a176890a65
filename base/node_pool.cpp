#include "base/node_pool.h"

#include <mutex>
#include <new>

namespace node_pool {
namespace {

constexpr size_t kChunkBytes = size_t{64} << 10;

// The head of every chunk, which links it into the list that keeps it
// reachable.
struct alignas(kGrain) Chunk {
  Chunk* next;
};

// Plain globals with no destructor: the list outlives every static object.
constinit Chunk* g_chunks = nullptr;
constinit size_t g_chunk_count = 0;
std::mutex g_chunks_mutex;

}  // namespace

void* AllocateFromChunk(size_t block) {
  char* bytes = static_cast<char*>(::operator new (kChunkBytes, std::align_val_t{kGrain}));
  Chunk* chunk = reinterpret_cast<Chunk*>(bytes);
  {
    std::lock_guard<std::mutex> lock(g_chunks_mutex);
    chunk->next = g_chunks;
    g_chunks = chunk;
    ++g_chunk_count;
  }
  // What is left of the old chunk is given up: less than one block.
  ThreadPool& pool = t_pool;
  pool.next = bytes + sizeof(Chunk) + block;
  pool.end = bytes + kChunkBytes;
  ASAN_POISON_MEMORY_REGION(pool.next, static_cast<size_t>(pool.end - pool.next));
  return bytes + sizeof(Chunk);
}

size_t ChunkCount() {
  std::lock_guard<std::mutex> lock(g_chunks_mutex);
  return g_chunk_count;
}

}  // namespace node_pool
