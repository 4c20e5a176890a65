#pragma once
// Board paths as the host spells them. The board's paths come from DOS
// programs and sysops: a drive letter, '\' or '/' between names, doubled
// separators. Both the real platform and the test double fold them here.

#include <string>
#include <string_view>

// '\' and '/' both separate.
inline bool IsBoardSeparator(char c) { return c == '\\' || c == '/'; }

// The path without its drive letter, with one '/' for every run of
// separators and none at the end, except for the root itself:
// "C:\MAX\\FILE1\" is "/MAX/FILE1", "C:\" is "/", "C:" is "".
std::string FoldBoardPath(std::string_view board_path);

// Whether the path ends in a separator, naming a directory as such.
inline bool EndsInBoardSeparator(std::string_view board_path) {
  return !board_path.empty() && IsBoardSeparator(board_path.back());
}
