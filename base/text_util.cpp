#include "base/text_util.h"

#include <algorithm>
#include <cstring>

#include "base/ascii.h"

namespace {

// The literal run after a '*' in a mask component.
constexpr size_t kMaxStarRun = 39;

// The component starting at pos, cut to max characters as the fixed
// component buffer holds them; pos moves past the component and its '.'.
std::string_view NextComponent(std::string_view text, size_t& pos, size_t max) {
  size_t dot = text.find('.', pos);
  size_t end = dot == std::string_view::npos ? text.size() : dot;
  std::string_view component = text.substr(pos, std::min(end - pos, max));
  pos = dot == std::string_view::npos ? text.size() : dot + 1;
  return component;
}

// "*.EXT" with a plain EXT, the shape most masks have: the name's second
// component must be EXT and the last one (a dot may end the name).
bool MatchesStarDotPlain(std::string_view ext, std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view rest = name.substr(dot + 1);
  const size_t next = rest.find('.');
  if (next != std::string_view::npos) {
    if (next + 1 != rest.size()) return false;
    rest = rest.substr(0, next);
  }
  return EqualsIgnoringCase(rest, ext);
}

bool IsPlainComponent(std::string_view text) {
  return !text.empty() && text.find_first_of("*?.") == std::string_view::npos;
}

}  // namespace

bool strcmpx(std::string_view pattern, std::string_view name, size_t component_max) {
  // A mask that starts with a letter rejects most names by their first.
  if (!pattern.empty() && component_max > 0 && pattern[0] != '*' && pattern[0] != '?' &&
      pattern[0] != '.' && (name.empty() || !CharEqualsIgnoringCase(pattern[0], name[0]))) {
    return false;
  }
  if (pattern.size() > 2 && pattern[0] == '*' && pattern[1] == '.' &&
      pattern.size() - 2 < component_max && IsPlainComponent(pattern.substr(2))) {
    return MatchesStarDotPlain(pattern.substr(2), name);
  }
  size_t p = 0;
  size_t n = 0;
  while (p < pattern.size() && n < name.size()) {
    std::string_view pattern_part = NextComponent(pattern, p, component_max);
    std::string_view name_part = NextComponent(name, n, component_max);
    if (!xcmp(pattern_part, name_part)) return false;
  }
  bool pattern_done = p >= pattern.size();
  bool name_done = n >= name.size();
  if (pattern_done && name_done) return true;
  if (pattern_done) return !pattern.empty() && pattern.back() == '*';
  return false;
}

bool xcmp(std::string_view pattern, std::string_view name) {
  size_t p = 0;
  size_t n = 0;
  while (n < name.size()) {
    if (p >= pattern.size()) return false;
    char c = pattern[p];
    if (c == '?') {
      ++p;
      ++n;
    } else if (c == '*') {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      size_t run_start = p;
      while (p < pattern.size() && pattern[p] != '*' && pattern[p] != '?' &&
             p - run_start < kMaxStarRun) {
        ++p;
      }
      std::string_view run = pattern.substr(run_start, p - run_start);
      if (run.empty()) return true;
      // First occurrence only: no backtracking to later ones.
      std::optional<size_t> found = sstr(name.substr(n), run);
      if (!found) return false;
      n += *found + run.size();
    } else {
      if (!CharEqualsIgnoringCase(c, name[n])) return false;
      ++p;
      ++n;
    }
  }
  std::string_view rest = pattern.substr(p);
  return rest.empty() || rest == "*";
}

std::optional<size_t> sstr(std::string_view text, std::string_view sub) {
  auto it = std::search(text.begin(), text.end(), sub.begin(), sub.end(), CharEqualsIgnoringCase);
  if (it == text.end() && !sub.empty()) return std::nullopt;
  return static_cast<size_t>(it - text.begin());
}

size_t spos(std::string_view text, std::string_view sub) {
  if (text.empty()) return 0;
  size_t at = text.find(sub);
  return at == std::string_view::npos ? 0 : at + 1;
}

size_t FormatThousands(std::string& out, size_t buffer_size, uint32_t value) {
  out.clear();
  if (buffer_size < 2) return 0;
  std::string reversed;
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) reversed += ',';
    reversed += static_cast<char>('0' + value % 10);
    value /= 10;
    ++digits;
  } while (value != 0);
  if (reversed.size() > buffer_size - 1) return 0;
  out.assign(reversed.rbegin(), reversed.rend());
  return out.size();
}

void StrUpper(std::string& text) {
  for (char& c : text) c = AsciiUpper(c);
}

void AppendPaddedNumber(std::string& out, uint32_t value, uint8_t width, bool zeroed) {
  constexpr size_t kKept = 63;
  char text[kKept + 10];
  char digits[10];
  size_t count = 0;
  do {
    digits[sizeof digits - 1 - count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const size_t pad = width > count ? width - count : 0;
  const size_t pad_kept = pad < kKept ? pad : kKept;
  std::memset(text, zeroed ? '0' : ' ', pad_kept);
  std::memcpy(text + pad_kept, digits + sizeof digits - count, count);
  const size_t length = pad_kept + count;
  out.append(text, length < kKept ? length : kKept);
}
