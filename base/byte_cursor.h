#pragma once
// A cursor over bytes that reads little-endian fields and never moves past
// its end (the backup and file databases).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/little_endian.h"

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
    return ::Le16(*b, 0);
  }
  std::optional<uint32_t> Le32() {
    std::optional<std::string_view> b = Take(4);
    if (!b) return std::nullopt;
    return ::Le32(*b, 0);
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};
