#include "base/ascii.h"

#include <algorithm>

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

FoldedKey MakeFoldedKey(std::string_view name) {
  FoldedKey key;
  key.name = name;
  const size_t n = name.size() < 16 ? name.size() : 16;
  for (size_t i = 0; i < n; ++i) {
    const uint64_t byte = static_cast<unsigned char>(AsciiLower(name[i]));
    if (i < 8) {
      key.head |= byte << (56 - 8 * i);
    } else {
      key.tail |= byte << (56 - 8 * (i - 8));
    }
  }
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
