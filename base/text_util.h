#pragma once
// Name masks, searching, number formatting.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Longest match component: 255 in korvex, 19 in the converter's copy.
inline constexpr size_t kMatchComponentMax = 255;
inline constexpr size_t kConverterComponentMax = 19;

// Mask first, then the name; ASCII letters compare ignoring case. Components
// longer than component_max are cut to it; a literal run after '*' longer
// than 39 characters is searched for by its first 39, the rest must follow.
bool strcmpx(std::string_view pattern, std::string_view name,
             size_t component_max = kMatchComponentMax);
bool xcmp(std::string_view pattern, std::string_view name);

// 0-based position of sub in text ignoring ASCII case, or nullopt.
std::optional<size_t> sstr(std::string_view text, std::string_view sub);
// 1-based position comparing bytes exactly, 0 when absent.
size_t spos(std::string_view text, std::string_view sub);

// Writes value with ',' between groups of three into out, limited as if the
// buffer held buffer_size bytes; returns the length, 0 (and "") when it does
// not fit.
size_t FormatThousands(std::string& out, size_t buffer_size, uint32_t value);
void StrUpper(std::string& text);
// Appends what snprintf gives for "%0*u" (zeroed) or "%*u" with WIDTH into a
// buffer of 64 bytes, cut to 63 characters as it would be.
void AppendPaddedNumber(std::string& out, uint32_t value, uint8_t width, bool zeroed);
