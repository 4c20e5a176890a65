// Reduce (methods 2-5, factor 1-4) format notes:
//
// - First the follower sets, for bytes 255 down to 0: a 6-bit count (at
//   most 32), then that many 8-bit followers.
// - Then bytes, each coded after the previous coded byte P: when P's set is
//   empty, 8 bits; otherwise a 1 bit and 8 bits, or a 0 bit and an index
//   into P's set of 1-5 bits (as many as the set's size needs).
// - Those bytes drive a small machine: 144 (DLE) starts a copy; DLE 0 is a
//   literal 144. Otherwise the byte V after DLE holds the length in its low
//   7-factor bits and the high bits of the distance; a length field of all
//   ones takes one more byte. Length + 3 bytes are copied from
//   (V >> (8-factor)) * 256 + next byte + 1 back.
// - The data has no end mark: the uncompressed size ends it.

#include <array>
#include <cstdint>

#include "archives/unzip.h"
#include "archives/unzip_bits.h"

namespace {

using unzip_detail::BitReader;
using unzip_detail::Window;

constexpr uint8_t kDle = 144;
constexpr uint32_t kMaxFollowers = 32;

constexpr int IndexBits(uint32_t n) {
  return n > 16 ? 5 : n > 8 ? 4 : n > 4 ? 3 : n > 2 ? 2 : n > 0 ? 1 : 0;
}

struct ReduceState {
  ReduceState(std::span<const uint8_t> in, OutputSink& out) : bits(in), window(out) {}

  bool ReadFollowers() {
    for (int c = 255; c >= 0; --c) {
      uint32_t n = bits.Bits(6);
      if (n > kMaxFollowers) return false;
      count[c] = static_cast<uint8_t>(n);
      for (uint32_t i = 0; i < n; ++i) followers[c][i] = static_cast<uint8_t>(bits.Bits(8));
    }
    return true;
  }

  uint8_t Next() {
    uint32_t n = count[last];
    if (n == 0 || bits.Bits(1) == 1) {
      last = static_cast<uint8_t>(bits.Bits(8));
    } else {
      uint32_t i = bits.Bits(IndexBits(n));
      // An index past the set's end is damage; the clamp keeps it inside.
      last = followers[last][i < n ? i : n - 1];
      if (i >= n) bad_index = true;
    }
    return last;
  }

  BitReader bits;
  Window window;
  std::array<uint8_t, 256> count{};
  std::array<std::array<uint8_t, kMaxFollowers>, 256> followers{};
  uint8_t last = 0;
  bool bad_index = false;
};

UnzipStatus Run(ReduceState& s, int factor, uint64_t size) {
  if (!s.ReadFollowers()) return UnzipStatus::kBadFollowers;
  const uint32_t length_mask = 0x7Fu >> (factor - 1);
  while (s.window.total() < size && !s.window.failed()) {
    uint8_t c = s.Next();
    if (s.bits.dry()) return UnzipStatus::kInputEnded;
    if (s.bad_index) return UnzipStatus::kBadFollowers;
    if (c != kDle) {
      s.window.Put(c);
      continue;
    }
    uint8_t v = s.Next();
    if (v == 0) {
      s.window.Put(kDle);
      continue;
    }
    uint32_t length = v & length_mask;
    if (length == length_mask) length += s.Next();
    uint32_t dist = ((static_cast<uint32_t>(v) >> (7 - factor + 1)) << 8) + s.Next() + 1;
    if (s.bits.dry()) return UnzipStatus::kInputEnded;
    if (s.bad_index) return UnzipStatus::kBadFollowers;
    length += 3;
    uint64_t room = size - s.window.total();
    if (length > room) length = static_cast<uint32_t>(room);
    if (!s.window.Copy(dist, length)) return UnzipStatus::kBadDistance;
  }
  return s.window.Finish();
}

}  // namespace

UnzipStatus Unreduce(std::span<const uint8_t> in, int factor, uint64_t uncompressed_size,
                     OutputSink& out) {
  if (factor < 1 || factor > 4) return UnzipStatus::kBadParameter;
  auto state = unzip_detail::TryAllocate<ReduceState>(in, out);
  if (!state) return UnzipStatus::kNoMemory;
  UnzipStatus status = Run(*state, factor, uncompressed_size);
  // What was decoded before damage still goes out.
  (void)state->window.Finish();
  return status;
}
