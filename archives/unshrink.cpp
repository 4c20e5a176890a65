// Shrink (method 1) format notes:
//
// - LZW with codes of 9 to 13 bits, taken from the low bits of each byte
//   first. Codes 0-255 stand for themselves; 256 is an escape: the next
//   code is 1 (codes grow by one bit) or 2 (partial clear).
// - A partial clear frees every code above 256 that is no other code's
//   prefix. New strings take the lowest free code above 256.
// - Each code after the first adds the previous code's string followed by
//   the first byte of this code's string. A code that is not yet in the
//   table must be the one about to be added (previous string + its first
//   byte).
// - There is no end code; the data ends when fewer bits than a code remain.

#include <array>
#include <cstdint>

#include "archives/unzip.h"
#include "archives/unzip_bits.h"

namespace {

using unzip_detail::BitReader;
using unzip_detail::Window;

constexpr int kMinCodeBits = 9;
constexpr int kMaxCodeBits = 13;
constexpr uint32_t kCodes = 1u << kMaxCodeBits;
constexpr uint16_t kEscape = 256;
constexpr uint16_t kFirstFree = 257;
constexpr uint16_t kFree = 0xFFFF;  // prefix of a code not in the table

struct ShrinkState {
  ShrinkState(std::span<const uint8_t> in, OutputSink& out) : bits(in), window(out) {
    prefix.fill(kFree);
    for (uint32_t c = 0; c < 256; ++c) suffix[c] = static_cast<uint8_t>(c);
  }

  // Writes the string of code; its first byte goes to first. False when the
  // chain is broken (a free prefix) or longer than the table.
  bool Emit(uint16_t code, uint8_t& first) {
    uint32_t n = 0;
    while (code >= 256) {
      if (code == kEscape || prefix[code] == kFree || n >= stack.size()) return false;
      stack[n++] = suffix[code];
      code = prefix[code];
    }
    first = static_cast<uint8_t>(code);
    window.Put(first);
    while (n > 0) window.Put(stack[--n]);
    return true;
  }

  void PartialClear() {
    std::array<bool, kCodes> has_child{};
    for (uint32_t c = kFirstFree; c < kCodes; ++c) {
      if (prefix[c] != kFree && prefix[c] >= kFirstFree) has_child[prefix[c]] = true;
    }
    for (uint32_t c = kFirstFree; c < kCodes; ++c) {
      if (!has_child[c]) prefix[c] = kFree;
    }
    next_free = kFirstFree;
    while (next_free < kCodes && prefix[next_free] != kFree) ++next_free;
  }

  void Add(uint16_t previous, uint8_t byte) {
    if (next_free >= kCodes) return;  // table full: nothing is added
    prefix[next_free] = previous;
    suffix[next_free] = byte;
    do {
      ++next_free;
    } while (next_free < kCodes && prefix[next_free] != kFree);
  }

  BitReader bits;
  Window window;
  std::array<uint16_t, kCodes> prefix;
  std::array<uint8_t, kCodes> suffix{};
  std::array<uint8_t, kCodes> stack{};
  uint32_t next_free = kFirstFree;
};

UnzipStatus Run(ShrinkState& s) {
  int code_bits = kMinCodeBits;
  bool have_previous = false;
  uint16_t previous = 0;
  uint8_t previous_first = 0;
  while (!s.window.failed()) {
    auto code = static_cast<uint16_t>(s.bits.Bits(code_bits));
    if (s.bits.dry()) break;
    if (code == kEscape) {
      uint32_t control = s.bits.Bits(code_bits);
      if (s.bits.dry()) break;
      if (control == 1) {
        if (++code_bits > kMaxCodeBits) return UnzipStatus::kBadCode;
      } else if (control == 2) {
        s.PartialClear();
      } else {
        return UnzipStatus::kBadCode;
      }
      continue;
    }
    uint8_t first = 0;
    if (!have_previous) {
      if (code >= 256) return UnzipStatus::kBadCode;
      if (!s.Emit(code, first)) return UnzipStatus::kBadCode;
      have_previous = true;
    } else if (code < 256 || s.prefix[code] != kFree) {
      if (!s.Emit(code, first)) return UnzipStatus::kBadCode;
      s.Add(previous, first);
    } else {
      // Not yet in the table: previous string + its own first byte.
      if (code != s.next_free) return UnzipStatus::kBadCode;
      s.Add(previous, previous_first);
      if (!s.Emit(code, first)) return UnzipStatus::kBadCode;
    }
    previous = code;
    previous_first = first;
  }
  return s.window.Finish();
}

}  // namespace

UnzipStatus Unshrink(std::span<const uint8_t> in, OutputSink& out) {
  auto state = unzip_detail::TryAllocate<ShrinkState>(in, out);
  if (!state) return UnzipStatus::kNoMemory;
  UnzipStatus status = Run(*state);
  // What was decoded before damage still goes out.
  (void)state->window.Finish();
  return status;
}
