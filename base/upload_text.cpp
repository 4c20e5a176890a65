#include "base/upload_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "base/cp437.h"

namespace {

// SAUCE: "SAUCE00", then fixed fields; the byte at 104 counts the comment
// lines. A comment block is "COMNT" and 64 bytes per line, right before it.
constexpr std::string_view kSauceId = "SAUCE00";
constexpr size_t kSauceSize = 128;
constexpr size_t kSauceCommentCount = 104;
constexpr std::string_view kCommentId = "COMNT";
constexpr size_t kCommentLineSize = 64;
constexpr char kDosEndOfText = '\x1A';

// The next character of TEXT at POS, which moves past it; nullopt when the
// bytes there are not UTF-8 (overlong forms and surrogates included).
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  size_t length = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - pos < length) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  pos += length;
  return cp;
}

struct Fallback {
  char32_t code_point;
  std::string_view text;
};

// Characters CP437 lacks, or has under another code point: beta is drawn as
// the sharp s, mu as the micro sign, ohm as omega, element-of as epsilon, the
// n-ary sum as sigma, a bullet as the bullet operator; dashes, the minus sign,
// quotes and primes become ASCII.
constexpr Fallback kFallbacks[] = {
    {0x03B2, "\xE1"}, {0x03BC, "\xE6"}, {0x2126, "\xEA"}, {0x2208, "\xEE"}, {0x2211, "\xE4"},
    {0x2022, "\xF9"}, {0x2010, "-"},    {0x2011, "-"},    {0x2012, "-"},    {0x2013, "-"},
    {0x2014, "-"},    {0x2015, "-"},    {0x2212, "-"},    {0x2018, "'"},    {0x2019, "'"},
    {0x201A, "'"},    {0x201B, "'"},    {0x2032, "'"},    {0x201C, "\""},   {0x201D, "\""},
    {0x201E, "\""},   {0x201F, "\""},   {0x2033, "\""},   {0x2026, "..."},
};

void AppendCp437(std::string& out, char32_t cp) {
  if (std::optional<unsigned char> byte = UnicodeToCp437(cp)) {
    out += static_cast<char>(*byte);
    return;
  }
  for (const Fallback& f : kFallbacks) {
    if (f.code_point == cp) {
      out += f.text;
      return;
    }
  }
  out += '?';
}

}  // namespace

std::string_view UploadTextBody(std::string_view text) {
  if (text.size() >= kSauceSize &&
      text.substr(text.size() - kSauceSize, kSauceId.size()) == kSauceId) {
    size_t end = text.size() - kSauceSize;
    size_t comments = static_cast<unsigned char>(text[end + kSauceCommentCount]);
    size_t block = kCommentId.size() + comments * kCommentLineSize;
    if (comments > 0 && end >= block && text.substr(end - block, kCommentId.size()) == kCommentId) {
      end -= block;
    }
    text = text.substr(0, end);
  }
  size_t eof = text.find(kDosEndOfText);
  if (eof != std::string_view::npos) text = text.substr(0, eof);
  return text;
}

std::string Utf8ToCp437(std::string_view text) {
  std::vector<char32_t> code_points;
  bool multi_byte = false;
  for (size_t pos = 0; pos < text.size();) {
    size_t start = pos;
    std::optional<char32_t> cp = DecodeUtf8(text, pos);
    if (!cp) return std::string(text);
    multi_byte = multi_byte || pos - start > 1;
    code_points.push_back(*cp);
  }
  if (!multi_byte) return std::string(text);
  size_t first = !code_points.empty() && code_points[0] == 0xFEFF ? 1 : 0;
  std::string out;
  out.reserve(code_points.size());
  for (size_t i = first; i < code_points.size(); ++i) AppendCp437(out, code_points[i]);
  return out;
}

std::string UploadTextToCp437(std::string_view text) { return Utf8ToCp437(UploadTextBody(text)); }

std::string ReadUploadBytes(InputFile& file, size_t limit) {
  std::string bytes;
  std::array<char, 65536> chunk;
  while (bytes.size() < limit) {
    const size_t want = std::min(chunk.size(), limit - bytes.size());
    std::optional<size_t> got = file.Read(std::span<char>(chunk.data(), want));
    if (!got || *got == 0) break;
    bytes.append(chunk.data(), *got);
  }
  return bytes;
}
