#pragma once
// Line differences of two texts, and the unified format that diff -u and
// patch use. A line ends after its LF and is compared byte for byte, a CR
// before the LF included, so a list that only changes its line ends shows.

#include <string>
#include <string_view>
#include <vector>

enum class DiffOp { kKeep, kRemove, kAdd };

// A shortest edit script from BEFORE to AFTER (Myers, in linear space):
// every line of BEFORE is kept or removed, every line of AFTER kept or
// added, in order, the removals of a change before its additions.
std::vector<DiffOp> DiffLines(const std::vector<std::string_view>& before,
                              const std::vector<std::string_view>& after);

// TEXT cut after each LF; a last line without one is a line too.
std::vector<std::string_view> SplitLinesKeepingEnds(std::string_view text);

// The unified diff from BEFORE to AFTER under the two labels, CONTEXT lines
// around each change; empty when the texts are equal.
std::string UnifiedDiff(std::string_view before, std::string_view after,
                        std::string_view before_label, std::string_view after_label,
                        int context = 3);
