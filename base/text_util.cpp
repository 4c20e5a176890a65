/*
 * Matches names against wildcard masks and provides small string helpers. strcmpx cuts mask and
 * name at their dots and gives each pair of components to xcmp, which walks both and uses sstr to
 * find the literal text after a '*'. A '*' settles for the first place that text occurs, so some
 * names a full wildcard matcher would take are refused.
 */
#include "base/text_util.h"

#include <algorithm>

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
  // Moves past the whole component even when the part returned was cut.
  pos = dot == std::string_view::npos ? text.size() : dot + 1;
  return component;
}

}  // namespace

bool strcmpx(std::string_view pattern, std::string_view name, size_t component_max) {
  // A mask that starts with a letter meets most names there: decide it
  // without splitting either into components.
  if (component_max > 0 && !pattern.empty() && !name.empty() && name[0] != '.' &&
      pattern[0] != '.' && pattern[0] != '?' && pattern[0] != '*' &&
      !CharEqualsIgnoringCase(pattern[0], name[0])) {
    return false;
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
  // A mask that runs out first matches only if it ends in '*': "*" takes "a.b", "a" does not. A
  // name that runs out first fails, so "*.*" refuses "readme".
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
      // The run is empty when the '*' ends the mask or a '?' follows it; what is left of the name
      // then matches.
      if (run.empty()) return true;
      // First occurrence only: no backtracking to later ones.
      std::optional<size_t> found = sstr(name.substr(n), run);
      if (!found) return false;
      // "*b" refuses "abb": the first b is taken and the second finds no mask left.
      n += *found + run.size();
    } else {
      if (!CharEqualsIgnoringCase(c, name[n])) return false;
      ++p;
      ++n;
    }
  }
  std::string_view rest = pattern.substr(p);
  // One '*' may remain and stand for nothing: "abc*" takes "abc".
  return rest.empty() || rest == "*";
}

std::optional<size_t> sstr(std::string_view text, std::string_view sub) {
  auto it = std::search(text.begin(), text.end(), sub.begin(), sub.end(), CharEqualsIgnoringCase);
  // An empty SUB is found at 0, even in an empty text.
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
  // Also keeps buffer_size - 1 below from wrapping at 0.
  if (buffer_size < 2) return 0;
  std::string reversed;
  int digits = 0;
  // Runs at least once, so 0 gives "0". 1234567 is built as "765,432,1" and turned round; its 9
  // characters need a buffer_size of 10.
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
