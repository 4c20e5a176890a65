#include "base/ascii.h"

#include <algorithm>
#include <bit>
#include <cstring>

int CompareFolded(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(AsciiLower(a[i]));
    const auto y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

namespace {

// A-Z to a-z in each byte of eight at once; other bytes stay.
uint64_t LowerEight(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHigh = 0x8080808080808080;
  const uint64_t low7 = x & ~kHigh;
  const uint64_t from_a = low7 + (0x80 - 'A') * kOnes;  // high bit: >= 'A'
  const uint64_t past_z = low7 + (0x7F - 'Z') * kOnes;  // high bit: > 'Z'
  const uint64_t upper = from_a & ~past_z & ~x & kHigh;
  return x | upper >> 2;
}

// The eight bytes at P as a big-endian number, the first byte highest.
uint64_t BigEndianEight(const unsigned char* p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
  return x;
}

}  // namespace

FoldedKey MakeFoldedKey(std::string_view name) {
  unsigned char bytes[16] = {};
  std::memcpy(bytes, name.data(), name.size() < 16 ? name.size() : 16);
  FoldedKey key;
  key.name = name;
  key.head = LowerEight(BigEndianEight(bytes));
  key.tail = LowerEight(BigEndianEight(bytes + 8));
  return key;
}

std::string AsciiLowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::string AsciiUppered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}
