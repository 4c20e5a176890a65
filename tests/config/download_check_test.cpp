#include "config/download_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory_tally.h"
#include "config/filearea_reader.h"
#include "support/fake_platform.h"

namespace {}  // namespace

void PrintTo(const MissingDownload& m, std::ostream* os) {
  *os << "{" << m.area << ", " << m.written << ", " << m.host << "}";
}

namespace {

// The areas come from a filearea.ctl whose DOS paths CTL.CHANGEPATH moves
// under /srv/max/file/, as on a board moved from DOS.
TEST(DownloadCheckTest, NamesOnlyTheAreasWhoseDirectoryIsNotThere) {
  FakePlatform platform;
  platform.SetCurrentDirectory("/srv/max");
  platform.AddDirectory("/srv/max/file/UTIL");
  platform.AddDirectory("/srv/max/file/games");  // listed as GAMES: found ignoring case
  platform.AddDirectory("local");                // the fake takes relative paths as they are
  platform.AddFile("filearea.ctl",
                   "FileArea UTIL\n  Download C:\\MAX\\FILE\\UTIL\\\nEnd FileArea\n"
                   "FileArea GAMES\n  Download C:\\MAX\\FILE\\GAMES\\\nEnd FileArea\n"
                   "FileArea NEWS\n  Download C:\\MAX\\FILE\\NEWS\\\nEnd FileArea\n"
                   "FileArea LOCAL\n  Download local/\nEnd FileArea\n"
                   "FileArea UPLOADS\n  Download upload\\new\nEnd FileArea\n");
  FileAreaSettings settings{"filearea.ctl", {{"C:\\MAX\\FILE\\", "/srv/max/file/"}}, "FILES.BBS"};
  MemoryTally tally;
  AreaSet areas;
  ASSERT_TRUE(LoadFileAreas(settings, platform, tally, areas));
  ASSERT_EQ(areas.table().size(), 5u);

  EXPECT_EQ(FindMissingDownloads(platform, areas.table()),
            (std::vector<MissingDownload>{
                {"NEWS", "C:\\MAX\\FILE\\NEWS\\", "/srv/max/file/NEWS"},
                {"UPLOADS", "upload\\new", "/srv/max/upload/new"},
            }));
}

}  // namespace
