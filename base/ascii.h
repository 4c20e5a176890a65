#pragma once
// ASCII letter case. Only A-Z and a-z change; every other byte, those of
// 0x80 and above included, stands for itself, whatever the locale.

#include <cstdint>
#include <string>
#include <string_view>

constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool CharEqualsIgnoringCase(char a, char b) { return AsciiLower(a) == AsciiLower(b); }

// Inline: the file database compares every area's path with every stored one.
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!CharEqualsIgnoringCase(a[i], b[i])) return false;
  }
  return true;
}

// Like strcmp on the bytes with A-Z folded to lower case: <0, 0 or >0.
int CompareFolded(std::string_view a, std::string_view b);

// A name prepared for sorting and searching in CompareFolded's order, folded
// once: its first 16 folded bytes, big-endian and padded with zeros, decide
// every comparison that they can; the rest is looked at only when they tie
// on names longer than that. Views NAME, which must outlive the key.
struct FoldedKey {
  uint64_t head = 0;
  uint64_t tail = 0;
  std::string_view name;
};

FoldedKey MakeFoldedKey(std::string_view name);

// As CompareFolded(a.name, b.name): <0, 0 or >0.
inline int CompareKeys(const FoldedKey& a, const FoldedKey& b) {
  if (a.head != b.head) return a.head < b.head ? -1 : 1;
  if (a.tail != b.tail) return a.tail < b.tail ? -1 : 1;
  if (a.name.size() > 16 && b.name.size() > 16) {
    return CompareFolded(a.name.substr(16), b.name.substr(16));
  }
  // Padding only ties a name with one that goes on in zero bytes.
  if (a.name.size() == b.name.size()) return 0;
  return a.name.size() < b.name.size() ? -1 : 1;
}
inline bool KeyLess(const FoldedKey& a, const FoldedKey& b) { return CompareKeys(a, b) < 0; }

std::string AsciiLowered(std::string_view text);
std::string AsciiUppered(std::string_view text);
