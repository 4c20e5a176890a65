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
  unsigned char bytes[16] = {};
  const size_t n = name.size() < 16 ? name.size() : 16;
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(AsciiLower(name[i]));
  FoldedKey key;
  key.name = name;
  for (size_t i = 0; i < 8; ++i) {
    key.head = key.head << 8 | bytes[i];
    key.tail = key.tail << 8 | bytes[8 + i];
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
