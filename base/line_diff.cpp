/*
 * Compares two texts line by line and writes the result as a unified diff. Lines become views into
 * the text, then numbers, and Differ splits the problem again and again at a middle snake, marking
 * removed and added lines in two flag arrays. Script reads those flags back as one list of
 * operations, so Compare has to run first. UnifiedDiff walks that list, gathers nearby changes
 * into hunks and uses running line counts for the headers and to find each line's text.
 */
#include "base/line_diff.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

// Lines as numbers, so that the search compares integers.
std::vector<int> Intern(const std::vector<std::string_view>& lines,
                        std::unordered_map<std::string_view, int>& ids) {
  std::vector<int> out;
  out.reserve(lines.size());
  for (std::string_view line : lines) {
    // Both texts share ids, so equal lines get the same number in either. The next free number is
    // the map's size: from an empty map, lines a, b, a become 0, 1, 0.
    auto [it, inserted] = ids.emplace(line, static_cast<int>(ids.size()));
    out.push_back(it->second);
  }
  return out;
}

struct Snake {
  int x = 0, y = 0, u = 0, v = 0;  // from (x, y) to (u, v), offsets in the ranges
};

class Differ {
 public:
  Differ(const std::vector<int>& a, const std::vector<int>& b)
      : a_(a), b_(b), removed_(a.size(), false), added_(b.size(), false) {}

  // Ranges are half open. Lines matched here or on a snake stay unmarked, which Script takes as
  // kept.
  void Compare(int a0, int a1, int b0, int b1) {
    while (a0 < a1 && b0 < b1 && a_[a0] == b_[b0]) ++a0, ++b0;
    while (a0 < a1 && b0 < b1 && a_[a1 - 1] == b_[b1 - 1]) --a1, --b1;
    if (a0 == a1) {
      std::fill(added_.begin() + b0, added_.begin() + b1, true);
      return;
    }
    if (b0 == b1) {
      std::fill(removed_.begin() + a0, removed_.begin() + a1, true);
      return;
    }
    // Both ends differ now, so the distance is at least 2 and the middle
    // snake leaves two smaller problems.
    const Snake s = MiddleSnake(a0, a1, b0, b1);
    // Snake offsets are relative to the ranges. For line b against line x alone, the snake is
    // empty at (1, 0): the first call marks b removed, the second marks x added.
    Compare(a0, a0 + s.x, b0, b0 + s.y);
    Compare(a0 + s.u, a1, b0 + s.v, b1);
  }

  std::vector<DiffOp> Script() const {
    std::vector<DiffOp> ops;
    size_t i = 0, j = 0;
    while (i < a_.size() || j < b_.size()) {
      // Removals go before additions at the same spot. When neither flag is set, i and j stand on
      // a matched pair.
      if (i < a_.size() && removed_[i]) {
        ops.push_back(DiffOp::kRemove);
        ++i;
      } else if (j < b_.size() && added_[j]) {
        ops.push_back(DiffOp::kAdd);
        ++j;
      } else {
        ops.push_back(DiffOp::kKeep);
        ++i, ++j;
      }
    }
    return ops;
  }

 private:
  // Forward search from the start and backward from the end, one edit more
  // each round, until the paths meet on a diagonal.
  Snake MiddleSnake(int a0, int a1, int b0, int b1) {
    const int n = a1 - a0, m = b1 - b0;
    const int delta = n - m;
    const bool odd = (delta & 1) != 0;
    const int max = (n + m + 1) / 2 + 1;
    const int offset = max + 1;
    // Furthest x on each diagonal; the backward one counts from the end.
    std::vector<int> vf(2 * offset + 1, 0), vb(2 * offset + 1, 0);
    for (int d = 0; d <= max; ++d) {
      for (int k = -d; k <= d; k += 2) {
        // A step from diagonal k + 1 keeps x and adds a line of b; one from k - 1 moves x on and
        // removes a line of a. The one that gets further wins. Round 0 reads the zero at k = 1, so
        // x starts at 0.
        int x = (k == -d || (k != d && vf[offset + k - 1] < vf[offset + k + 1]))
                    ? vf[offset + k + 1]
                    : vf[offset + k - 1] + 1;
        int y = x - k;
        const int x0 = x, y0 = y;
        while (x < n && y < m && a_[a0 + x] == b_[b0 + y]) ++x, ++y;
        vf[offset + k] = x;
        // Forward diagonal k is backward diagonal delta - k. The edit distance has the parity of
        // delta, so an odd one is met here, when the backward search has done only d - 1 rounds;
        // hence the tighter bounds.
        const int back = delta - k;
        if (odd && back >= -(d - 1) && back <= d - 1 && x + vb[offset + back] >= n) {
          return {x0, y0, x, y};
        }
      }
      for (int k = -d; k <= d; k += 2) {
        int x = (k == -d || (k != d && vb[offset + k - 1] < vb[offset + k + 1]))
                    ? vb[offset + k + 1]
                    : vb[offset + k - 1] + 1;
        int y = x - k;
        const int x0 = x, y0 = y;
        while (x < n && y < m && a_[a1 - 1 - x] == b_[b1 - 1 - y]) ++x, ++y;
        vb[offset + k] = x;
        const int fwd = delta - k;
        if (!odd && fwd >= -d && fwd <= d && x + vf[offset + fwd] >= n) {
          // Backward offsets count from the end, so the snake's two ends swap when turned into
          // forward ones.
          return {n - x, m - y, n - x0, m - y0};
        }
      }
    }
    return {0, 0, 0, 0};  // not reached: the paths meet by d = max
  }

  const std::vector<int>& a_;
  const std::vector<int>& b_;
  std::vector<bool> removed_;
  std::vector<bool> added_;
};

// "3,4", "3" for one line, and for no lines the line before them, as diff -u.
std::string Range(size_t start, size_t count) {
  // START is the number of lines before the range: start 4 gives "5,3" for three lines and "4,0"
  // for none.
  if (count == 0) return std::to_string(start) + ",0";
  if (count == 1) return std::to_string(start + 1);
  return std::to_string(start + 1) + "," + std::to_string(count);
}

void AppendLine(std::string& out, char mark, std::string_view line) {
  out += mark;
  out.append(line);
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

}  // namespace

// Keeping the line end makes "a" and "a\n" differ, so a change to the last line end alone still
// shows. The views point into TEXT, which must outlive them.
std::vector<std::string_view> SplitLinesKeepingEnds(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const size_t cut = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
  }
  return lines;
}

std::vector<DiffOp> DiffLines(const std::vector<std::string_view>& before,
                              const std::vector<std::string_view>& after) {
  std::unordered_map<std::string_view, int> ids;
  const std::vector<int> a = Intern(before, ids);
  const std::vector<int> b = Intern(after, ids);
  Differ differ(a, b);
  differ.Compare(0, static_cast<int>(a.size()), 0, static_cast<int>(b.size()));
  return differ.Script();
}

std::string UnifiedDiff(std::string_view before, std::string_view after,
                        std::string_view before_label, std::string_view after_label, int context) {
  if (before == after) return std::string();
  const std::vector<std::string_view> a = SplitLinesKeepingEnds(before);
  const std::vector<std::string_view> b = SplitLinesKeepingEnds(after);
  const std::vector<DiffOp> ops = DiffLines(a, b);
  const size_t ctx = static_cast<size_t>(std::max(context, 0));

  std::string out;
  out.append("--- ").append(before_label).append("\n");
  out.append("+++ ").append(after_label).append("\n");
  // Line numbers before each op, so a hunk knows where it starts.
  std::vector<size_t> at_a(ops.size() + 1), at_b(ops.size() + 1);
  // Runs one slot past the last operation, since a hunk's end may be ops.size().
  for (size_t k = 0, i = 0, j = 0; k <= ops.size(); ++k) {
    at_a[k] = i;
    at_b[k] = j;
    if (k == ops.size()) break;
    if (ops[k] != DiffOp::kAdd) ++i;
    if (ops[k] != DiffOp::kRemove) ++j;
  }
  size_t k = 0;
  while (k < ops.size()) {
    if (ops[k] == DiffOp::kKeep) {
      ++k;
      continue;
    }
    // A hunk: this change and every later one closer than twice the context.
    const size_t first = k >= ctx ? k - ctx : 0;
    size_t last_change = k;
    size_t scan = k;
    while (scan < ops.size()) {
      if (ops[scan] != DiffOp::kKeep) {
        last_change = scan;
        ++scan;
        continue;
      }
      size_t run = scan;
      while (run < ops.size() && ops[run] == DiffOp::kKeep) ++run;
      // With a context of 3, six kept lines join two changes into one hunk and seven part them, so
      // hunks never overlap.
      if (run == ops.size() || run - scan > 2 * ctx) break;
      scan = run;
    }
    const size_t end = std::min(ops.size(), last_change + 1 + ctx);
    out += "@@ -" + Range(at_a[first], at_a[end] - at_a[first]) + " +" +
           Range(at_b[first], at_b[end] - at_b[first]) + " @@\n";
    for (size_t h = first; h < end; ++h) {
      switch (ops[h]) {
        case DiffOp::kKeep: AppendLine(out, ' ', a[at_a[h]]); break;
        case DiffOp::kRemove: AppendLine(out, '-', a[at_a[h]]); break;
        case DiffOp::kAdd: AppendLine(out, '+', b[at_b[h]]); break;
      }
    }
    k = end;
  }
  return out;
}
