#pragma once
// Little-endian fields of the two database files: appending them to a buffer,
// and a cursor that reads them and never moves past its end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline void AppendLe16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

inline void AppendLe32(std::string& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

class ByteCursor {
 public:
  explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}

  size_t left() const { return bytes_.size() - pos_; }
  size_t pos() const { return pos_; }

  // The next n bytes, or nullopt (and nothing consumed) when fewer are left.
  std::optional<std::string_view> Take(size_t n) {
    if (n > left()) return std::nullopt;
    std::string_view piece = bytes_.substr(pos_, n);
    pos_ += n;
    return piece;
  }
  std::optional<uint16_t> Le16() {
    std::optional<std::string_view> b = Take(2);
    if (!b) return std::nullopt;
    return static_cast<uint16_t>(Byte(*b, 0) | Byte(*b, 1) << 8);
  }
  std::optional<uint32_t> Le32() {
    std::optional<std::string_view> b = Take(4);
    if (!b) return std::nullopt;
    return Le32At(*b, 0);
  }

  static uint32_t Byte(std::string_view b, size_t i) { return static_cast<uint8_t>(b[i]); }
  static uint16_t Le16At(std::string_view b, size_t i) {
    return static_cast<uint16_t>(Byte(b, i) | Byte(b, i + 1) << 8);
  }
  static uint32_t Le32At(std::string_view b, size_t i) {
    return Byte(b, i) | Byte(b, i + 1) << 8 | Byte(b, i + 2) << 16 | Byte(b, i + 3) << 24;
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};
