#pragma once
// ASCII letter case. Only A-Z and a-z change; every other byte, those of
// 0x80 and above included, stands for itself, whatever the locale.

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

std::string AsciiLowered(std::string_view text);
std::string AsciiUppered(std::string_view text);
