// Stored and deflated members, the sinks, and the choice of decompressor.

#include "archives/unzip.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "archives/unzip_bits.h"

// The texts are string literals, so the pointer stays valid and must not be freed. "?" is reached
// only by a value outside the enum.
const char* UnzipStatusName(UnzipStatus status) {
  switch (status) {
    case UnzipStatus::kOk: return "ok";
    case UnzipStatus::kInputEnded: return "input ended";
    case UnzipStatus::kOutputLimit: return "output limit";
    case UnzipStatus::kWriteError: return "write error";
    case UnzipStatus::kBadCode: return "bad code";
    case UnzipStatus::kBadFollowers: return "bad follower set";
    case UnzipStatus::kBadTree: return "bad tree";
    case UnzipStatus::kBadDistance: return "bad distance";
    case UnzipStatus::kBadParameter: return "bad parameter";
    case UnzipStatus::kBadStream: return "bad deflate stream";
    case UnzipStatus::kNoMemory: return "no memory";
    case UnzipStatus::kUnknownMethod: return "unknown method";
  }
  return "?";
}

// Cuts the data to the room left before Accept sees it. With limit 100 and 90 written, 20 bytes
// pass on 10 and return kLimit, while exactly 10 return kOk. After a failed Accept each later call
// returns kError without trying again.
SinkStatus OutputSink::Write(std::span<const uint8_t> bytes) {
  if (failed_) return SinkStatus::kError;
  uint64_t room = limit_ - written_;
  bool over = bytes.size() > room;
  if (over) bytes = bytes.first(static_cast<size_t>(room));
  if (!bytes.empty()) {
    if (!Accept(bytes)) {
      failed_ = true;
      return SinkStatus::kError;
    }
    written_ += bytes.size();
  }
  return over ? SinkStatus::kLimit : SinkStatus::kOk;
}

bool MemorySink::Accept(std::span<const uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return true;
}

bool CrcSink::Accept(std::span<const uint8_t> bytes) {
  // Runs on what Write let through, so bytes cut off by the limit are not in the CRC.
  crc_ = ZipCrc32(crc_, bytes);
  return PassOn(bytes);
}

using unzip_detail::FromSink;

UnzipStatus Store(std::span<const uint8_t> in, OutputSink& out) {
  while (!in.empty()) {
    size_t n = std::min<size_t>(in.size(), unzip_detail::Window::kSize);
    UnzipStatus s = FromSink(out.Write(in.first(n)));
    if (s != UnzipStatus::kOk) return s;
    in = in.subspan(n);
  }
  return UnzipStatus::kOk;
}

namespace {

// The output buffer is only ever read where inflate wrote it, so it is
// left uninitialised: a description member is far smaller than the buffer.
struct InflateState {
  // Zeroed so that zlib finds null allocator pointers and uses its own defaults.
  z_stream z{};
  std::array<uint8_t, unzip_detail::Window::kSize> window;
  // Set once inflateInit2 has succeeded; from then on every return path releases zlib's state
  // through the destructor.
  bool open = false;
  ~InflateState() {
    if (open) inflateEnd(&z);
  }
};

}  // namespace

UnzipStatus Inflate(std::span<const uint8_t> in, OutputSink& out) {
  // No parentheses after the type: they would zero the whole window first.
  std::unique_ptr<InflateState> s(new (std::nothrow) InflateState);
  if (!s) return UnzipStatus::kNoMemory;
  // Negative window bits select raw deflate, with no zlib header or trailing checksum. Checking
  // the data is therefore left to the caller.
  int rc = inflateInit2(&s->z, -MAX_WBITS);
  if (rc == Z_MEM_ERROR) return UnzipStatus::kNoMemory;
  if (rc != Z_OK) return UnzipStatus::kBadStream;
  s->open = true;
  s->z.next_in = const_cast<Bytef*>(in.data());
  size_t left = in.size();
  for (;;) {
    if (s->z.avail_in == 0 && left > 0) {
      // avail_in is narrower than size_t on 64-bit platforms, so input goes in by pieces of at
      // most 1 GiB; 2.5 GiB takes three. next_in is not reset, because inflate advances it and the
      // pieces are adjacent.
      auto n = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
      s->z.avail_in = n;
      left -= n;
    }
    // The whole buffer is offered again on each turn; inflate keeps the history it needs for back
    // references itself.
    s->z.next_out = s->window.data();
    s->z.avail_out = static_cast<uInt>(s->window.size());
    // With all input given, Z_FINISH spares zlib its own copy of the
    // history when the stream ends within this call.
    rc = inflate(&s->z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    size_t produced = s->window.size() - s->z.avail_out;
    // Output is delivered before rc is judged, so bytes decoded ahead of damage still reach the
    // sink.
    if (produced > 0) {
      UnzipStatus w = FromSink(out.Write(std::span<const uint8_t>(s->window.data(), produced)));
      if (w != UnzipStatus::kOk) return w;
    }
    if (rc == Z_STREAM_END) return UnzipStatus::kOk;
    if (rc == Z_MEM_ERROR) return UnzipStatus::kNoMemory;
    if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_STREAM_ERROR) {
      return UnzipStatus::kBadStream;
    }
    // Z_BUF_ERROR or Z_OK without progress and nothing left to give.
    if (s->z.avail_in == 0 && left == 0 && produced == 0) return UnzipStatus::kInputEnded;
  }
}

// Has to agree with the cases in UnzipMember: 0 to 6 and 8.
bool IsSupportedMethod(uint16_t method) { return method <= 6 || method == 8; }

UnzipStatus UnzipMember(uint16_t method, uint16_t general_purpose, std::span<const uint8_t> in,
                        uint64_t uncompressed_size, OutputSink& out) {
  switch (method) {
    case 0: return Store(in, out);
    case 1: return Unshrink(in, out);
    case 2:
    case 3:
    case 4:
    // Methods 2 to 5 become factors 1 to 4. Reduce and method 6 are given the uncompressed size;
    // the other methods end with their input or stream.
    case 5: return Unreduce(in, method - 1, uncompressed_size, out);
    case 6:
      return Explode(in, ExplodeFlagsFromGeneralPurpose(general_purpose), uncompressed_size, out);
    case 8: return Inflate(in, out);
    default: return UnzipStatus::kUnknownMethod;
  }
}
