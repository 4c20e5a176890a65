#pragma once
// Decompressors for the ZIP methods: stored (0), shrunk (1), reduced with
// factors 1 to 4 (2-5), imploded (6) and deflated (8). Each takes the whole
// compressed data of one member and writes through an OutputSink; damaged
// data ends with a status, never with a read or write outside the spans.

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "archives/crc32.h"

enum class UnzipStatus {
  kOk,             // the member is complete
  kInputEnded,     // the compressed data ran out before the member was complete
  kOutputLimit,    // the sink refused the rest: the member is larger than allowed
  kWriteError,     // the sink could not write
  kBadCode,        // shrink: a code neither in the table nor the next free one, a code
                   // width past 13 bits or an unknown escape
  kBadFollowers,   // reduce: a follower set of more than 32 bytes, or an index past the
                   // end of a set
  kBadTree,        // implode: a tree description that gives no valid code
  kBadDistance,    // reduce, implode: a copy distance of 0 or over 8192 (copies from
                   // before the member's first byte are allowed: they read zeros)
  kBadParameter,   // a reduce factor outside 1..4
  kBadStream,      // deflate: the data is not a valid raw deflate stream
  kNoMemory,       // no memory for the decompressor's state
  kUnknownMethod,  // a method we have no decompressor for
};

// Short English name, for test messages and traces.
const char* UnzipStatusName(UnzipStatus status);

enum class SinkStatus { kOk, kLimit, kError };

// Receives the decompressed bytes. The limit bounds what one member may
// write (a description file is small; a zip bomb is not): bytes past it are
// refused and Write reports kLimit.
class OutputSink {
 public:
  explicit OutputSink(uint64_t limit = std::numeric_limits<uint64_t>::max()) : limit_(limit) {}
  virtual ~OutputSink() = default;

  [[nodiscard]] SinkStatus Write(std::span<const uint8_t> bytes);
  uint64_t written() const { return written_; }
  uint64_t limit() const { return limit_; }

 protected:
  // Takes bytes that are within the limit; false on a write error.
  [[nodiscard]] virtual bool Accept(std::span<const uint8_t> bytes) = 0;

 private:
  uint64_t limit_;
  uint64_t written_ = 0;
  bool failed_ = false;
};

// Keeps everything in memory.
class MemorySink : public OutputSink {
 public:
  using OutputSink::OutputSink;
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 protected:
  bool Accept(std::span<const uint8_t> bytes) override;

 private:
  std::vector<uint8_t> bytes_;
};

// Keeps the count and the CRC-32 of what it takes (for checking members of
// any size); a sink that also keeps the bytes passes them on in PassOn.
class CrcSink : public OutputSink {
 public:
  using OutputSink::OutputSink;
  uint32_t crc32() const { return crc_; }

 protected:
  bool Accept(std::span<const uint8_t> bytes) final;
  [[nodiscard]] virtual bool PassOn(std::span<const uint8_t>) { return true; }

 private:
  uint32_t crc_ = 0;
};

// Implode options from general purpose bits 1 and 2.
struct ExplodeFlags {
  bool dict_8k = false;       // bit 1: 8K sliding dictionary, else 4K
  bool literal_tree = false;  // bit 2: three trees, literals coded too
};
ExplodeFlags ExplodeFlagsFromGeneralPurpose(uint16_t flags);

[[nodiscard]] UnzipStatus Store(std::span<const uint8_t> in, OutputSink& out);
// Shrink has no end code: the data ends when fewer bits than a code remain.
[[nodiscard]] UnzipStatus Unshrink(std::span<const uint8_t> in, OutputSink& out);
[[nodiscard]] UnzipStatus Unreduce(std::span<const uint8_t> in, int factor,
                                   uint64_t uncompressed_size, OutputSink& out);
[[nodiscard]] UnzipStatus Explode(std::span<const uint8_t> in, ExplodeFlags flags,
                                  uint64_t uncompressed_size, OutputSink& out);
// Raw deflate through zlib.
[[nodiscard]] UnzipStatus Inflate(std::span<const uint8_t> in, OutputSink& out);

// Whether a method has a decompressor here.
bool IsSupportedMethod(uint16_t method);
// Runs the decompressor of the method; general_purpose gives implode's flags.
[[nodiscard]] UnzipStatus UnzipMember(uint16_t method, uint16_t general_purpose,
                                      std::span<const uint8_t> in, uint64_t uncompressed_size,
                                      OutputSink& out);
