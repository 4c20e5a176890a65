// The example board's LIST blocks and templates, loaded as the program
// loads them, writing both lists of a small board byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/platform_posix.h"
#include "config/filearea_reader.h"
#include "lists/file_list.h"
#include "lists/list_test_support.h"

namespace {

using namespace list_test;

// Adjacent literals join the source directory given by the build with the path. The closing slash
// is needed, as file names are appended directly.
const char kBoard[] = KORVEX_SOURCE_DIR "/examples/board/";

// Settings without any LIST block; SetUp appends those from the example board. The marks * and +
// and the word offline come back in the expected lists, so a change here changes the text below.
const char kKrvxCtl[] =
    "CTL.FILEAREA_CTL    \"filearea.ctl\"\n"
    "BBS.FILES_BBS       \"FILES.BBS\"\n"
    "LST.USERNAME        \"Example Sysop\"\n"
    "LST.SYSTEMNAME      \"The Example Board\"\n"
    "LST.WEEK1           \"*\"\n"
    "LST.WEEK2           \"+\"\n"
    "LST.OLDER           \" \"\n"
    "LST.OFFLINE         \"offline\"\n";

// The table order is Util, Uploads, Empty, and SetUp picks the first two by index. The division
// adds no table entry and shows only as the prefix in Tools.Util. Empty gets no records and is
// absent from both lists, from the totals as well.
const char kFileAreaCtl[] =
    "FileDivisionBegin Tools Normal . Tools and utilities\n"
    "FileArea Util\n"
    "  Desc      DOS and OS/2 utilities\n"
    "  Download  files/util/\n"
    "  ACS       Normal\n"
    "End FileArea\n"
    "FileDivisionEnd\n"
    "FileArea Uploads\n"
    "  Desc      New uploads\n"
    "  Download  files/upload/\n"
    "  ACS       Normal\n"
    "End FileArea\n"
    "FileArea Empty\n"
    "  Desc      Nothing here yet\n"
    "  Download  files/empty/\n"
    "  ACS       Normal\n"
    "End FileArea\n";

// Copied from the example board to the same relative path on the test platform. A template that
// its LIST blocks newly refer to has to be named here too, since the loader sees only what SetUp
// adds.
const char* const kTemplates[] = {"area.tpl",     "footer.tpl",   "header.tpl", "new_area.tpl",
                                  "new_head.tpl", "new_stat.tpl", "stat.tpl"};

class FileListBoardTest : public LoggedTest {
 protected:
  void SetUp() override {
    // Serves to read the example files alone; the loading and writing below go through platform_.
    // An ASSERT that fails in SetUp keeps the test body from running on half-loaded data.
    PosixPlatform disk;
    // The LIST blocks of the example board's krvx.ctl, on a small test board.
    std::optional<std::string> ctl = ReadWholeFile(disk, std::string(kBoard) + "krvx.ctl");
    ASSERT_TRUE(ctl.has_value()) << "examples/board/krvx.ctl";
    // The newline in front makes LIST match only at the start of a line, so END LIST is passed
    // over. rfind then finds the end of the last block, which brings both lists along.
    size_t first = ctl->find("\nLIST ");
    size_t last = ctl->rfind("END LIST");
    ASSERT_NE(first, std::string::npos);
    // END LIST has 8 characters and the ninth is its line end, so the copied part closes with a
    // complete line.
    platform_.AddFile("krvx.ctl", std::string(kKrvxCtl) + ctl->substr(first, last + 9 - first));
    for (const char* name : kTemplates) {
      std::optional<std::string> text =
          ReadWholeFile(disk, std::string(kBoard) + "templates/" + name);
      ASSERT_TRUE(text.has_value()) << name;
      platform_.AddFile(std::string("templates/") + name, *text);
    }
    platform_.AddFile("filearea.ctl", kFileAreaCtl);

    ScopedConsole scoped(console_);
    // The configuration comes first: the area settings are filled from config_, and the templates
    // are loaded for the lists it holds.
    ASSERT_TRUE(LoadConfig(config_, platform_, "krvx.ctl", 3));
    ASSERT_EQ(config_.lists.size(), 2u);
    FileAreaSettings settings{config_.file_area_ctl, config_.change_paths, config_.files_bbs_name};
    ASSERT_TRUE(LoadFileAreas(settings, platform_, tally_, areas_));
    // The indexes 0 and 1 below rely on this table.
    ASSERT_EQ(areas_.table().size(), 3u);
    ASSERT_TRUE(LoadListTemplates(platform_, config_, templates_));

    // Must be set before the File calls, which pass today_ on with each record. The ages in the
    // expected lists count from 15 January 2024.
    today_ = TodayNumber(2024, 1, 15);
    FileArea& util = *areas_.table()[0];
    // A comment is a record of its own, printed at its place among the files.
    Comment(util, {"  --- Archivers ---"});
    // Too large to be shown in bytes: 202574 / 1024 is 197 and a fraction, printed as 197K.
    File(util, "PKZ204G.EXE", 202574, {1993, 2, 1},
         {"PKZIP 2.04g for DOS", "the classic archiver"});
    // Twelve days old, so it gets the + of last week and still falls within the 14 days of the
    // second list. The returned reference is used at once, before another record is added.
    File(util, "RAR250.EXE", 312000, {2024, 1, 3}, {"RAR 2.50 for DOS"}).downloads = 12;
    // Added without a date; the list prints the offline word in place of size and date, and the
    // totals count the record as offline.
    util.records.push_back(Record("GONE.ZIP", 0, {"Lost in a disk crash"}, RecOffline));
    FileArea& uploads = *areas_.table()[1];
    // One day old, so it is marked * and counted as new. The first line is longer than the 46
    // columns of the description and is cut there, not wrapped; the further lines follow in the
    // same column.
    File(uploads, "NEWTOOL.ZIP", 51234, {2024, 1, 14},
         {"A new tool with a description long enough to be cut at the edge of the list",
          "and a second line", "and a third"});
    // This file is 18 days old and the next one 26, too old for a mark and for the second list.
    // Sizes up to 99999 fit the five columns and are printed in bytes.
    File(uploads, "WEEK3.ZIP", 1500, {2023, 12, 28}, {"Three weeks old"});
    File(uploads, "WEEK4.ZIP", 99999, {2023, 12, 20}, {"Four weeks old"});
    // The empty first line is kept and prints as the blank line above the heading.
    Comment(uploads, {"", "  Sent in by callers:"});
    // Gets the * mark, yet the totals count one new file in Uploads, NEWTOOL.ZIP, and the second
    // list leaves this record out.
    File(uploads, "FUTURE.ZIP", 100, {2024, 3, 1}, {"Dated after today"});
  }

  FileRecord& File(FileArea& area, std::string_view name, uint32_t size, Date date,
                   std::vector<std::string> lines) {
    return AddDatedRecord(area, name, size, date, std::move(lines), today_);
  }
  // Comment records carry the name - and size 0, so they add nothing to the kilobytes of their
  // area.
  void Comment(FileArea& area, std::vector<std::string> lines) {
    area.records.push_back(Record("-", 0, std::move(lines)));
  }

  std::string WriteList(size_t index) {
    StatusScreen screen;
    EXPECT_TRUE(WriteFileList(
        {platform_, config_, areas_.table(), today_, templates_, "Korvex/2 1.09a", screen}, index));
    return platform_.Content(config_.lists[index].output_file).value_or("<none>");
  }

  Config config_;
  MemoryTally tally_;
  AreaSet areas_;
  LoadedTemplates templates_;
  uint32_t today_ = 0;
};

// Both lists of the example board's lists.ctl.txt: a division, an offline
// record, comment blocks, files of every age class and one dated after
// today, a description cut at the list's right edge.
TEST_F(FileListBoardTest, AllFilesList) {
  // The file counts include comment records: Util has one comment, two files and an offline
  // record, which makes 4. Kilobytes come from the summed bytes: 202574 + 312000 = 514574 gives
  // 502, while the printed 197K and 304K would add up to 501. Descriptions are padded to the right
  // edge, so the trailing spaces belong to the expected text.
  EXPECT_EQ(
      WriteList(0),
      CrLf(" ==============================================================================\n"
           "                               The Example Board                               \n"
           "                   All files, listed 15-Jan-2024 at 12:30:00                   \n"
           " ==============================================================================\n"
           " Sysop: Example Sysop\n"
           " Age marks: * new this week, + new last week.\n"
           "\n"
           " ------------------------------------------------------------------------------\n"
           " Tools.Util - DOS and OS/2 utilities\n"
           "                                                                4 files, 502 KB\n"
           " ------------------------------------------------------------------------------\n"
           "  --- Archivers ---\n"
           " PKZ204G.EXE     197K 01-02-93   PKZIP 2.04g for DOS                           \n"
           "                                 the classic archiver                          \n"
           " RAR250.EXE      304K 03-01-24 + RAR 2.50 for DOS                              \n"
           " GONE.ZIP               offline  Lost in a disk crash                          \n"
           "\n"
           " ------------------------------------------------------------------------------\n"
           " Uploads - New uploads\n"
           "                                                                5 files, 149 KB\n"
           " ------------------------------------------------------------------------------\n"
           " NEWTOOL.ZIP    51234 14-01-24 * A new tool with a description long enough to b\n"
           "                                 and a second line                             \n"
           "                                 and a third                                   \n"
           " WEEK3.ZIP       1500 28-12-23   Three weeks old                               \n"
           " WEEK4.ZIP      99999 20-12-23   Four weeks old                                \n"
           "\n"
           "  Sent in by callers:\n"
           " FUTURE.ZIP       100 01-03-24 * Dated after today                             \n"
           "\n"
           " ==============================================================================\n"
           " Area                                        Files   New  Offline        KBytes\n"
           " ------------------------------------------------------------------------------\n"
           " Tools.Util                                      4     0        1           502\n"
           " Uploads                                         5     1        0           149\n"
           " ------------------------------------------------------------------------------\n"
           " Total                                           9     1        1           651\n" +
           ClosingBoxText() + " Korvex/2 1.09a - The Example Board, sysop Example Sysop\n"));
}

// AREACHECK Age D with FILEAGE 14: the new files only, no comment blocks, and
// only the areas that have new files.
TEST_F(FileListBoardTest, NewFilesList) {
  // RAR250.EXE is 12 days old and NEWTOOL.ZIP one day, both within 14. Counts and sizes cover the
  // listed files alone: Util shows 312000 / 1024, so 304 KB, instead of the 502 KB of the full
  // list. NEWTOOL.ZIP gives 50 KB, which makes 354 in total.
  EXPECT_EQ(
      WriteList(1),
      CrLf(" ==============================================================================\n"
           "                               The Example Board                               \n"
           "              New files of the last two weeks, listed 15-Jan-2024              \n"
           " ==============================================================================\n"
           "\n"
           " ------------------------------------------------------------------------------\n"
           " Tools.Util - DOS and OS/2 utilities\n"
           "                                                                  1 new, 304 KB\n"
           " ------------------------------------------------------------------------------\n"
           " RAR250.EXE      304K 03-01-24 + RAR 2.50 for DOS                              \n"
           "\n"
           " ------------------------------------------------------------------------------\n"
           " Uploads - New uploads\n"
           "                                                                   1 new, 50 KB\n"
           " ------------------------------------------------------------------------------\n"
           " NEWTOOL.ZIP    51234 14-01-24 * A new tool with a description long enough to b\n"
           "                                 and a second line                             \n"
           "                                 and a third                                   \n"
           "\n"
           " ==============================================================================\n"
           " Area                                                        New        KBytes\n"
           " ------------------------------------------------------------------------------\n"
           " Tools.Util                                                    1           304\n"
           " Uploads                                                       1            50\n"
           " ------------------------------------------------------------------------------\n"
           " Total                                                         2           354\n" +
           ClosingBoxText() + " Korvex/2 1.09a - The Example Board, sysop Example Sysop\n"));
}

}  // namespace
