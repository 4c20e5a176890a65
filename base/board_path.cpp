/*
 * Folds a board path in one pass, dropping the drive prefix first and leaving letter case as
 * given.
 */
#include "base/board_path.h"

namespace {

bool HasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

std::string FoldBoardPath(std::string_view board_path) {
  std::string_view rest = board_path;
  if (HasDriveLetter(rest)) rest.remove_prefix(2);
  std::string folded;
  folded.reserve(rest.size());
  for (char c : rest) {
    if (!IsBoardSeparator(c)) {
      // A separator is added only after a name or at the start, so "A\\/B" gives "A/B".
      folded += c;
    } else if (folded.empty() || folded.back() != '/') {
      folded += '/';
    }
  }
  if (folded.size() > 1 && folded.back() == '/') folded.pop_back();
  return folded;
}
