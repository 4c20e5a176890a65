// Implode (method 6) format notes:
//
// - General purpose bit 1: 8K dictionary (7 low distance bits), else 4K
//   (6 bits). Bit 2: three trees (literals coded, minimum match 3), else
//   two (literals as 8 raw bits, minimum match 2).
// - The trees come first: literal (256 symbols, when present), length (64)
//   and distance (64). Each is a byte n, then n + 1 bytes: low nibble code
//   length - 1, high nibble repeat count - 1.
// - The codes are canonical for (length, symbol) order with every bit
//   inverted, read most significant bit first; lengths go up to 16.
// - A 1 bit starts a literal. A 0 bit starts a copy: low distance bits raw,
//   then the distance tree for the high six bits; then the length tree,
//   where 63 takes 8 more raw bits. The distance is one more than that.
// - The data has no end mark: the uncompressed size ends it.

#include <array>
#include <cstdint>

#include "archives/unzip.h"
#include "archives/unzip_bits.h"

namespace {

using unzip_detail::BitReader;
using unzip_detail::Window;

constexpr int kMaxCodeBits = 16;
constexpr int kLookupBits = 9;

// A decoding table for one tree: a direct lookup of the next kLookupBits
// bits for short codes, canonical counts for the rest.
template <int kSymbols>
struct Tree {
  std::array<uint16_t, kMaxCodeBits + 1> count{};
  std::array<uint16_t, kSymbols> symbol{};
  // Per lookup index: symbol << 5 | code length, or 0 for "walk the counts".
  std::array<uint16_t, 1u << kLookupBits> lookup{};
};

// Builds the tree from its description; false when the description is
// short, names more symbols than the tree has, or is over-subscribed.
template <int kSymbols>
bool BuildTree(BitReader& bits, Tree<kSymbols>& t) {
  std::array<uint8_t, kSymbols> length{};
  uint32_t bytes = bits.Bits(8) + 1;
  int n = 0;
  for (uint32_t i = 0; i < bytes; ++i) {
    uint32_t b = bits.Bits(8);
    uint32_t len = (b & 0x0F) + 1;
    uint32_t repeat = (b >> 4) + 1;
    if (n + static_cast<int>(repeat) > kSymbols) return false;
    while (repeat-- > 0) length[n++] = static_cast<uint8_t>(len);
  }
  if (bits.dry() || n != kSymbols) return false;

  t.count.fill(0);
  for (int s = 0; s < kSymbols; ++s) ++t.count[length[s]];
  int left = 1;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    left <<= 1;
    left -= t.count[len];
    if (left < 0) return false;
  }
  std::array<uint16_t, kMaxCodeBits + 2> offset{};
  for (int len = 1; len <= kMaxCodeBits; ++len) offset[len + 1] = offset[len] + t.count[len];
  for (int s = 0; s < kSymbols; ++s) t.symbol[offset[length[s]]++] = static_cast<uint16_t>(s);

  // Fill the lookup: walk the canonical codes of each length up to
  // kLookupBits; a code read MSB first, inverted, is bit-reversed into the
  // stream's order.
  t.lookup.fill(0);
  uint32_t code = 0;
  int index = 0;
  for (int len = 1; len <= kLookupBits; ++len) {
    for (int i = 0; i < t.count[len]; ++i, ++index, ++code) {
      uint32_t stream = 0;
      uint32_t inverted = ~code & ((1u << len) - 1);
      for (int b = 0; b < len; ++b) stream |= ((inverted >> (len - 1 - b)) & 1u) << b;
      uint16_t entry = static_cast<uint16_t>(t.symbol[index] << 5 | len);
      for (uint32_t fill = stream; fill < (1u << kLookupBits); fill += 1u << len) {
        t.lookup[fill] = entry;
      }
    }
    code <<= 1;
  }
  return true;
}

// Returns the next symbol, or -1 for a code the tree does not hold.
template <int kSymbols>
int Decode(BitReader& bits, const Tree<kSymbols>& t) {
  uint32_t entry = t.lookup[bits.Peek(kLookupBits)];
  if (entry != 0) {
    bits.Drop(static_cast<int>(entry & 31));
    return static_cast<int>(entry >> 5);
  }
  int code = 0;
  int first = 0;
  int index = 0;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    code |= static_cast<int>(bits.Bits(1) ^ 1);
    int count = t.count[len];
    if (code - first < count) return t.symbol[index + (code - first)];
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;
}

struct ImplodeState {
  ImplodeState(std::span<const uint8_t> in, OutputSink& out) : bits(in), window(out) {}
  BitReader bits;
  Window window;
  Tree<256> literal;
  Tree<64> length;
  Tree<64> distance;
};

UnzipStatus Run(ImplodeState& s, ExplodeFlags flags, uint64_t size) {
  if (flags.literal_tree && !BuildTree(s.bits, s.literal)) return UnzipStatus::kBadTree;
  if (!BuildTree(s.bits, s.length) || !BuildTree(s.bits, s.distance)) {
    return s.bits.dry() ? UnzipStatus::kInputEnded : UnzipStatus::kBadTree;
  }
  const int low_bits = flags.dict_8k ? 7 : 6;
  const uint32_t min_match = flags.literal_tree ? 3 : 2;
  while (s.window.total() < size && !s.window.failed()) {
    if (s.bits.Bits(1) == 1) {
      int literal = flags.literal_tree ? Decode(s.bits, s.literal)
                                       : static_cast<int>(s.bits.Bits(8));
      if (s.bits.dry()) return UnzipStatus::kInputEnded;
      if (literal < 0) return UnzipStatus::kBadTree;
      s.window.Put(static_cast<uint8_t>(literal));
      continue;
    }
    uint32_t low = s.bits.Bits(low_bits);
    int high = Decode(s.bits, s.distance);
    int len_code = Decode(s.bits, s.length);
    if (high < 0 || len_code < 0) {
      return s.bits.dry() ? UnzipStatus::kInputEnded : UnzipStatus::kBadTree;
    }
    uint32_t length = static_cast<uint32_t>(len_code);
    if (length == 63) length += s.bits.Bits(8);
    if (s.bits.dry()) return UnzipStatus::kInputEnded;
    length += min_match;
    uint32_t dist = ((static_cast<uint32_t>(high) << low_bits) | low) + 1;
    uint64_t room = size - s.window.total();
    if (length > room) length = static_cast<uint32_t>(room);
    if (!s.window.Copy(dist, length)) return UnzipStatus::kBadDistance;
  }
  return s.window.Finish();
}

}  // namespace

ExplodeFlags ExplodeFlagsFromGeneralPurpose(uint16_t flags) {
  return ExplodeFlags{.dict_8k = (flags & 0x0002) != 0, .literal_tree = (flags & 0x0004) != 0};
}

UnzipStatus Explode(std::span<const uint8_t> in, ExplodeFlags flags, uint64_t uncompressed_size,
                    OutputSink& out) {
  auto state = unzip_detail::TryAllocate<ImplodeState>(in, out);
  if (!state) return UnzipStatus::kNoMemory;
  UnzipStatus status = Run(*state, flags, uncompressed_size);
  // What was decoded before damage still goes out.
  (void)state->window.Finish();
  return status;
}
