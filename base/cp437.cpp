#include "base/cp437.h"

#include <array>

namespace {

using std::literals::string_view_literals::operator""sv;

// 0x00 shows as a blank cell.
constexpr std::array<std::string_view, 256> kCp437Utf8 = {
    "\x20"sv,         "\xe2\x98\xba"sv, "\xe2\x98\xbb"sv, "\xe2\x99\xa5"sv, "\xe2\x99\xa6"sv,
    "\xe2\x99\xa3"sv, "\xe2\x99\xa0"sv, "\x07"sv,         "\x08"sv,         "\x09"sv,
    "\x0a"sv,         "\xe2\x99\x82"sv, "\xe2\x99\x80"sv, "\x0d"sv,         "\xe2\x99\xab"sv,
    "\xe2\x98\xbc"sv, "\xe2\x96\xba"sv, "\xe2\x97\x84"sv, "\xe2\x86\x95"sv, "\xe2\x80\xbc"sv,
    "\xc2\xb6"sv,     "\xc2\xa7"sv,     "\xe2\x96\xac"sv, "\xe2\x86\xa8"sv, "\xe2\x86\x91"sv,
    "\xe2\x86\x93"sv, "\xe2\x86\x92"sv, "\x1b"sv,         "\xe2\x88\x9f"sv, "\xe2\x86\x94"sv,
    "\xe2\x96\xb2"sv, "\xe2\x96\xbc"sv, "\x20"sv,         "\x21"sv,         "\x22"sv,
    "\x23"sv,         "\x24"sv,         "\x25"sv,         "\x26"sv,         "\x27"sv,
    "\x28"sv,         "\x29"sv,         "\x2a"sv,         "\x2b"sv,         "\x2c"sv,
    "\x2d"sv,         "\x2e"sv,         "\x2f"sv,         "\x30"sv,         "\x31"sv,
    "\x32"sv,         "\x33"sv,         "\x34"sv,         "\x35"sv,         "\x36"sv,
    "\x37"sv,         "\x38"sv,         "\x39"sv,         "\x3a"sv,         "\x3b"sv,
    "\x3c"sv,         "\x3d"sv,         "\x3e"sv,         "\x3f"sv,         "\x40"sv,
    "\x41"sv,         "\x42"sv,         "\x43"sv,         "\x44"sv,         "\x45"sv,
    "\x46"sv,         "\x47"sv,         "\x48"sv,         "\x49"sv,         "\x4a"sv,
    "\x4b"sv,         "\x4c"sv,         "\x4d"sv,         "\x4e"sv,         "\x4f"sv,
    "\x50"sv,         "\x51"sv,         "\x52"sv,         "\x53"sv,         "\x54"sv,
    "\x55"sv,         "\x56"sv,         "\x57"sv,         "\x58"sv,         "\x59"sv,
    "\x5a"sv,         "\x5b"sv,         "\x5c"sv,         "\x5d"sv,         "\x5e"sv,
    "\x5f"sv,         "\x60"sv,         "\x61"sv,         "\x62"sv,         "\x63"sv,
    "\x64"sv,         "\x65"sv,         "\x66"sv,         "\x67"sv,         "\x68"sv,
    "\x69"sv,         "\x6a"sv,         "\x6b"sv,         "\x6c"sv,         "\x6d"sv,
    "\x6e"sv,         "\x6f"sv,         "\x70"sv,         "\x71"sv,         "\x72"sv,
    "\x73"sv,         "\x74"sv,         "\x75"sv,         "\x76"sv,         "\x77"sv,
    "\x78"sv,         "\x79"sv,         "\x7a"sv,         "\x7b"sv,         "\x7c"sv,
    "\x7d"sv,         "\x7e"sv,         "\xe2\x8c\x82"sv, "\xc3\x87"sv,     "\xc3\xbc"sv,
    "\xc3\xa9"sv,     "\xc3\xa2"sv,     "\xc3\xa4"sv,     "\xc3\xa0"sv,     "\xc3\xa5"sv,
    "\xc3\xa7"sv,     "\xc3\xaa"sv,     "\xc3\xab"sv,     "\xc3\xa8"sv,     "\xc3\xaf"sv,
    "\xc3\xae"sv,     "\xc3\xac"sv,     "\xc3\x84"sv,     "\xc3\x85"sv,     "\xc3\x89"sv,
    "\xc3\xa6"sv,     "\xc3\x86"sv,     "\xc3\xb4"sv,     "\xc3\xb6"sv,     "\xc3\xb2"sv,
    "\xc3\xbb"sv,     "\xc3\xb9"sv,     "\xc3\xbf"sv,     "\xc3\x96"sv,     "\xc3\x9c"sv,
    "\xc2\xa2"sv,     "\xc2\xa3"sv,     "\xc2\xa5"sv,     "\xe2\x82\xa7"sv, "\xc6\x92"sv,
    "\xc3\xa1"sv,     "\xc3\xad"sv,     "\xc3\xb3"sv,     "\xc3\xba"sv,     "\xc3\xb1"sv,
    "\xc3\x91"sv,     "\xc2\xaa"sv,     "\xc2\xba"sv,     "\xc2\xbf"sv,     "\xe2\x8c\x90"sv,
    "\xc2\xac"sv,     "\xc2\xbd"sv,     "\xc2\xbc"sv,     "\xc2\xa1"sv,     "\xc2\xab"sv,
    "\xc2\xbb"sv,     "\xe2\x96\x91"sv, "\xe2\x96\x92"sv, "\xe2\x96\x93"sv, "\xe2\x94\x82"sv,
    "\xe2\x94\xa4"sv, "\xe2\x95\xa1"sv, "\xe2\x95\xa2"sv, "\xe2\x95\x96"sv, "\xe2\x95\x95"sv,
    "\xe2\x95\xa3"sv, "\xe2\x95\x91"sv, "\xe2\x95\x97"sv, "\xe2\x95\x9d"sv, "\xe2\x95\x9c"sv,
    "\xe2\x95\x9b"sv, "\xe2\x94\x90"sv, "\xe2\x94\x94"sv, "\xe2\x94\xb4"sv, "\xe2\x94\xac"sv,
    "\xe2\x94\x9c"sv, "\xe2\x94\x80"sv, "\xe2\x94\xbc"sv, "\xe2\x95\x9e"sv, "\xe2\x95\x9f"sv,
    "\xe2\x95\x9a"sv, "\xe2\x95\x94"sv, "\xe2\x95\xa9"sv, "\xe2\x95\xa6"sv, "\xe2\x95\xa0"sv,
    "\xe2\x95\x90"sv, "\xe2\x95\xac"sv, "\xe2\x95\xa7"sv, "\xe2\x95\xa8"sv, "\xe2\x95\xa4"sv,
    "\xe2\x95\xa5"sv, "\xe2\x95\x99"sv, "\xe2\x95\x98"sv, "\xe2\x95\x92"sv, "\xe2\x95\x93"sv,
    "\xe2\x95\xab"sv, "\xe2\x95\xaa"sv, "\xe2\x94\x98"sv, "\xe2\x94\x8c"sv, "\xe2\x96\x88"sv,
    "\xe2\x96\x84"sv, "\xe2\x96\x8c"sv, "\xe2\x96\x90"sv, "\xe2\x96\x80"sv, "\xce\xb1"sv,
    "\xc3\x9f"sv,     "\xce\x93"sv,     "\xcf\x80"sv,     "\xce\xa3"sv,     "\xcf\x83"sv,
    "\xc2\xb5"sv,     "\xcf\x84"sv,     "\xce\xa6"sv,     "\xce\x98"sv,     "\xce\xa9"sv,
    "\xce\xb4"sv,     "\xe2\x88\x9e"sv, "\xcf\x86"sv,     "\xce\xb5"sv,     "\xe2\x88\xa9"sv,
    "\xe2\x89\xa1"sv, "\xc2\xb1"sv,     "\xe2\x89\xa5"sv, "\xe2\x89\xa4"sv, "\xe2\x8c\xa0"sv,
    "\xe2\x8c\xa1"sv, "\xc3\xb7"sv,     "\xe2\x89\x88"sv, "\xc2\xb0"sv,     "\xe2\x88\x99"sv,
    "\xc2\xb7"sv,     "\xe2\x88\x9a"sv, "\xe2\x81\xbf"sv, "\xc2\xb2"sv,     "\xe2\x96\xa0"sv,
    "\xc2\xa0"sv,
};

}  // namespace

std::string_view Cp437ToUtf8(unsigned char byte) { return kCp437Utf8[byte]; }

std::string Cp437StringToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && byte >= 0x20 && byte != 0x7F) {
      out += c;
    } else {
      out += kCp437Utf8[byte];
    }
  }
  return out;
}
