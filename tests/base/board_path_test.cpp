/*
 * Checks how DOS-style board paths become slash-separated ones: a leading drive letter goes,
 * backslashes turn into slashes, repeats shrink to one, and case and dots stay.
 * EndsInBoardSeparator is asked about the unfolded path because folding drops a trailing separator
 * except at the root: "AREA\\" folds to "AREA" but still reports true.
 */
#include "base/board_path.h"

#include <gtest/gtest.h>

namespace {

TEST(BoardPath, Folds) {
  struct Case {
    const char* name;
    const char* board;
    const char* folded;
    bool trailing;
  };
  const Case cases[] = {
      {"empty", "", "", false},
      {"drive alone", "C:", "", false},
      {"drive root", "C:\\", "/", true},
      {"root", "/", "/", true},
      {"root, repeated", "\\\\//", "/", true},
      {"absolute with drive", "C:\\MAX\\FILE1\\files.bbs", "/MAX/FILE1/files.bbs", false},
      {"lower-case drive", "d:/max/file1", "/max/file1", false},
      {"relative with drive", "C:WORK\\data.bin", "WORK/data.bin", false},
      {"relative", "work/data.bin", "work/data.bin", false},
      {"mixed and repeated", "\\MAX//file1\\\\files.bbs", "/MAX/file1/files.bbs", false},
      {"trailing separators", "C:\\MAX\\FILE1\\//", "/MAX/FILE1", true},
      {"relative, trailing", "AREA\\", "AREA", true},
      {"dots stay", "C:\\MAX\\.\\..\\x", "/MAX/./../x", false},
      // Only a letter and a colon are a drive.
      {"digit before colon", "1:\\x", "1:/x", false},
      {"colon not second", "AB:\\x", "AB:/x", false},
      {"colon alone", ":x", ":x", false},
      {"case and spelling kept", "C:\\Max\\FILES.Bb$", "/Max/FILES.Bb$", false},
  };
  // Each row checks both functions and names itself on failure, so one bad row does not hide the
  // others.
  for (const Case& c : cases) {
    EXPECT_EQ(FoldBoardPath(c.board), c.folded) << c.name;
    EXPECT_EQ(EndsInBoardSeparator(c.board), c.trailing) << c.name;
  }
}

}  // namespace
