// Decodes every member of the archives named on the command line, the
// given number of times, and prints the throughput per method. Built by
// bench/zip_methods.sh.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "archives/byte_source.h"
#include "archives/unzip.h"
#include "archives/zip_walk.h"

// WalkZip hands the archive's members to the callback, which passes over encrypted ones and
// unsupported methods and times the others one by one, printing a line for each.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zip_bench REPEAT ARCHIVE...\n");
    return 2;
  }
  int repeat = std::atoi(argv[1]);
  for (int a = 2; a < argc; ++a) {
    std::ifstream in(argv[a], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    MemoryByteSource src(bytes);
    (void)WalkZip(src, [&](const ZipMember& m, ByteSource& s) {
      if (m.encrypted() || !IsSupportedMethod(m.method)) return ZipVisit::kNext;
      // The member's data is read into memory once, before the clock starts, so the timing covers
      // decoding and the CRC but no input.
      auto data = ReadMemberData(s, m, UINT64_MAX);
      if (!data) return ZipVisit::kNext;
      bool ok = true;
      auto start = std::chrono::steady_clock::now();
      for (int r = 0; r < repeat; ++r) {
        CrcSink sink;
        // UnzipMember stands first in the && chain so that it runs in every round, even after a
        // failed one; a single bad round leaves ok false.
        ok = UnzipMember(m.method, m.flags, *data, m.uncompressed_size, sink) == UnzipStatus::kOk &&
             sink.crc32() == m.crc32 && ok;
      }
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // Megabytes of output, 10^6 bytes each: 2,000,000 bytes decoded 50 times count as 100 MB.
      double mb = static_cast<double>(m.uncompressed_size) * repeat / 1e6;
      std::printf("%-40s %-14s m%u %10u bytes x%d  %8.3f s  %8.1f MB/s  %s\n", argv[a],
                  m.name.c_str(), m.method, m.uncompressed_size, repeat, seconds,
                  seconds > 0 ? mb / seconds : 0.0, ok ? "crc ok" : "CRC BAD");
      return ZipVisit::kNext;
    });
  }
  return 0;
}
