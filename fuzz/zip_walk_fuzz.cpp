// The ZIP walk with every member decompressed, and each decompressor on raw
// bytes. The first byte picks which: 0 the walk, 1 shrink, 2-5 reduce
// factor 1-4, 6 implode (second byte: the flags), 7 deflate.

#include <cstddef>
#include <cstdint>
#include <span>

#include "archives/byte_source.h"
#include "archives/unzip.h"
#include "archives/zip_reader.h"
#include "archives/zip_walk.h"

namespace {

constexpr uint64_t kLimit = 1u << 20;

void Walk(std::span<const uint8_t> bytes) {
  MemoryByteSource src(bytes);
  (void)WalkZip(src, [](const ZipMember& m, ByteSource& s) {
    auto data = ReadMemberData(s, m, kLimit);
    if (data) {
      MemorySink sink(kLimit);
      (void)UnzipMember(m.method, m.flags, *data, m.uncompressed_size, sink);
    }
    return ZipVisit::kNext;
  });
  MemoryByteSource again(bytes);
  (void)ZipHasDescription(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> rest(data + 1, size - 1);
  MemorySink sink(kLimit);
  // Sizes for the methods that need one: as much as the limit allows.
  switch (data[0] % 8) {
    case 0: Walk(rest); break;
    case 1: (void)Unshrink(rest, sink); break;
    case 2:
    case 3:
    case 4:
    case 5: (void)Unreduce(rest, data[0] % 8 - 1, kLimit, sink); break;
    case 6:
      if (!rest.empty()) {
        (void)Explode(rest.subspan(1), ExplodeFlagsFromGeneralPurpose(rest[0]), kLimit, sink);
      }
      break;
    case 7: (void)Inflate(rest, sink); break;
  }
  return 0;
}
