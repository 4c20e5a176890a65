/*
 * Checks the search for files held in more than one area, first as pure grouping and then as a
 * whole run. The table-driven half feeds hand-made file lists and checksums to the grouping by
 * name, size and content, and compares the indices that come back. The fixture half puts files on
 * a fake platform, runs FindDuplicates over a table of three areas and checks the report, the
 * skipped places and the early stop. Results are compared in order, so the order of groups is part
 * of what is tested.
 */
#include "areas/duplicates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ascii.h"
#include "support/fake_platform.h"

namespace {

using Groups = std::vector<std::vector<uint32_t>>;

// One row of the grouping table. The number that opens each file is its area, while the numbers in
// shared_size, by_name and by_content are positions in files, so a file inserted into a row shifts
// the expectations after it.
struct GroupCase {
  const char* name;
  std::vector<DupeFile> files;
  std::vector<std::optional<uint32_t>> crcs;  // one per file
  // Files whose size another file also has, whatever their areas: SameContentInOneAreaOnly expects
  // {0, 1} although both files lie in area 3 and form no group. Empty files are not among them.
  std::vector<uint32_t> shared_size;
  Groups by_name;
  Groups by_content;
  std::vector<std::string> names;  // of the name groups
};

// Keeps the file indices and drops the rest of each group, so a whole result compares with a row
// in one step, order included.
Groups FilesOf(const std::vector<DupeGroup>& groups) {
  Groups out;
  for (const DupeGroup& g : groups) out.push_back(g.files);
  return out;
}

class DupeGroupingTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(DupeGroupingTest, GroupsAcrossAreasOnly) {
  const GroupCase& c = GetParam();
  // Checksums are matched to files by position, so a row with lists of unequal length stops here.
  ASSERT_EQ(c.crcs.size(), c.files.size());
  std::vector<DupeGroup> by_name = GroupByName(c.files);
  EXPECT_EQ(FilesOf(by_name), c.by_name);
  std::vector<std::string> names;
  for (const DupeGroup& g : by_name) names.push_back(g.name);
  EXPECT_EQ(names, c.names);
  EXPECT_EQ(FilesOfSharedSize(c.files), c.shared_size);
  EXPECT_EQ(FilesOf(GroupByContent(c.files, c.crcs)), c.by_content);
}

constexpr std::optional<uint32_t> kNone = std::nullopt;

// In StableOrder the folded names put a.zip with {1, 4} before b.zip with {0, 3}; by content, size
// 200 comes first with CRC 5 {2, 5} and CRC 8 {1, 4}, then size 300 with {0, 3}. In
// SameSizeAndCrc, D.ZIP has the common CRC but size 7 and stays out, while B.ZIP and C.ZIP both
// count though they share area 1, because A.ZIP brings in a second area. Row names become test
// names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Examples, DupeGroupingTest,
    ::testing::Values(
        GroupCase{"Singletons",
                  {{0, "A.ZIP", 10}, {1, "B.ZIP", 20}, {2, "C.ZIP", 30}},
                  {1u, 2u, 3u},
                  {},
                  {},
                  {},
                  {}},
        // The first file's spelling names the group.
        GroupCase{"NamesFoldedAcrossAreas",
                  {{0, "Tool.zip", 10}, {1, "TOOL.ZIP", 20}, {2, "tool.ZIP", 30}, {2, "X", 40}},
                  {kNone, kNone, kNone, kNone},
                  {},
                  {{0, 1, 2}},
                  {},
                  {"Tool.zip"}},
        // Case variants in one directory are one area: no group.
        GroupCase{"NameTwiceInOneArea",
                  {{0, "a.zip", 10}, {0, "A.ZIP", 20}},
                  {kNone, kNone},
                  {},
                  {},
                  {},
                  {}},
        GroupCase{"SameSizeOtherCrc",
                  {{0, "A.ZIP", 100}, {1, "B.ZIP", 100}},
                  {0x1111u, 0x2222u},
                  {0, 1},
                  {},
                  {},
                  {}},
        GroupCase{"SameSizeAndCrc",
                  {{0, "A.ZIP", 100}, {1, "B.ZIP", 100}, {1, "C.ZIP", 100}, {2, "D.ZIP", 7}},
                  {0x1111u, 0x1111u, 0x1111u, 0x1111u},
                  {0, 1, 2},
                  {},
                  {{0, 1, 2}},
                  {}},
        GroupCase{"SameContentInOneAreaOnly",
                  {{3, "A.ZIP", 100}, {3, "B.ZIP", 100}},
                  {0x1111u, 0x1111u},
                  {0, 1},
                  {},
                  {},
                  {}},
        // A file that could not be read is left out of its group.
        GroupCase{"UnreadFileLeftOut",
                  {{0, "A.ZIP", 100}, {1, "B.ZIP", 100}, {2, "C.ZIP", 100}},
                  {0x1111u, kNone, 0x1111u},
                  {0, 1, 2},
                  {},
                  {{0, 2}},
                  {}},
        // Empty files share no content, though their names still count.
        GroupCase{"EmptyFiles",
                  {{0, "E.TXT", 0}, {1, "e.txt", 0}, {2, "F.TXT", 0}},
                  {0u, 0u, 0u},
                  {},
                  {{0, 1}},
                  {},
                  {"E.TXT"}},
        // Name groups by folded name, content groups by size, then CRC.
        GroupCase{"StableOrder",
                  {{0, "b.zip", 300},
                   {0, "A.ZIP", 200},
                   {0, "C.ZIP", 200},
                   {1, "B.ZIP", 300},
                   {1, "a.zip", 200},
                   {1, "D.ZIP", 200}},
                  {9u, 8u, 5u, 9u, 8u, 5u},
                  {0, 1, 2, 3, 4, 5},
                  {{1, 4}, {0, 3}},
                  {{2, 5}, {1, 4}, {0, 3}},
                  {"A.ZIP", "b.zip"}}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

class FindDuplicatesTest : public ::testing::Test {
 protected:
  FindDuplicatesTest() {
    ResetConfig(config_);
    // FILES.BBS lies in two areas in the first test and would otherwise form groups of its own.
    config_.files_ignore = {"FILES.*"};
    for (const char* tag : {"UTIL", "GAMES", "EMPTY"}) {
      FileArea& area = areas_.emplace_back();
      area.full_tag = tag;
      area.download_path = "/files/" + AsciiLowered(tag) + "/";
    }
    // The third area starts without a directory; a test that wants it searched sets a path.
    areas_[2].download_path.clear();
    // Pointers are taken in a second loop because emplace_back above may move the areas as the
    // vector grows.
    for (FileArea& area : areas_) table_.push_back(&area);
  }

  DupeReport Find() { return FindDuplicates(platform_, config_, table_, {}); }

  FakePlatform platform_;
  Config config_;
  std::vector<FileArea> areas_;
  std::vector<FileArea*> table_;
};

TEST_F(FindDuplicatesTest, ReportsNamesThenContentsWithTagsAndHostPaths) {
  platform_.AddFile("/files/util/FILES.BBS", "list");
  platform_.AddFile("/files/games/FILES.BBS", "list");
  platform_.AddFile("/files/util/DOOM.ZIP", "12345");
  // As long as the other DOOM.ZIP but with other bytes: the pair matches by name, and the CRC must
  // keep it apart by content.
  platform_.AddFile("/files/games/doom.zip", "other");
  platform_.AddFile("/files/games/COPY.ZIP", "12345");
  // A size no other file has is never read.
  platform_.AddFile("/files/games/LONE.ZIP", "unique size");
  platform_.FailOpenRead("/files/games/LONE.ZIP");
  // A name the list cannot hold is not one of the area's files.
  platform_.AddFile("/files/games/A LONG NAME.ZIP", "12345");
  const auto before = platform_.files();

  DupeReport report = Find();
  // DOOM.ZIP twice, COPY.ZIP and LONE.ZIP; the ignored lists and the long name are not counted.
  EXPECT_EQ(report.file_count, 4u);
  EXPECT_EQ(report.name_groups, 1u);
  EXPECT_EQ(report.content_groups, 1u);
  // LONE.ZIP cannot be opened, so an attempt to read it would show up here.
  EXPECT_TRUE(report.skipped.empty());
  ASSERT_EQ(report.blocks.size(), 2u);
  const DupeBlock& name = report.blocks[0];
  EXPECT_TRUE(name.by_name);
  EXPECT_EQ(name.name, "DOOM.ZIP");
  ASSERT_EQ(name.places.size(), 2u);
  EXPECT_EQ(name.places[0].area_tag, "UTIL");
  EXPECT_EQ(name.places[0].host_path, "/files/util/DOOM.ZIP");
  EXPECT_EQ(name.places[1].area_tag, "GAMES");
  EXPECT_EQ(name.places[1].host_path, "/files/games/doom.zip");
  const DupeBlock& content = report.blocks[1];
  EXPECT_FALSE(content.by_name);
  EXPECT_EQ(content.size, 5u);
  EXPECT_EQ(content.crc, 0xCBF53A1Cu);  // CRC-32 of "12345"
  ASSERT_EQ(content.places.size(), 2u);
  EXPECT_EQ(content.places[0].host_path, "/files/util/DOOM.ZIP");
  EXPECT_EQ(content.places[1].host_path, "/files/games/COPY.ZIP");
  // The search must leave the files as they were: the count shows added or removed files, the loop
  // changed ones.
  EXPECT_EQ(platform_.files().size(), before.size());
  for (const auto& [key, file] : before) {
    EXPECT_EQ(platform_.Content(file.path), file.content) << file.path;
  }
}

TEST_F(FindDuplicatesTest, TellsWhatItCouldNotLookAt) {
  platform_.AddFile("/files/util/A.ZIP", "aaaa");
  // Has the size of A.ZIP, which is why its content is needed at all.
  platform_.AddFile("/files/games/B.ZIP", "bbbb");
  platform_.FailOpenRead("/files/games/B.ZIP");
  platform_.AddDirectory("/files/empty");
  areas_[2].download_path = "/files/empty/";
  platform_.SetUnlistable("/files/empty/");

  DupeReport report = Find();
  EXPECT_EQ(report.content_groups, 0u);
  ASSERT_EQ(report.skipped.size(), 2u);
  // The directory is reported ahead of the unreadable file, though EMPTY comes after GAMES in the
  // table.
  EXPECT_TRUE(report.skipped[0].directory);
  EXPECT_EQ(report.skipped[0].host_path, "/files/empty/");
  EXPECT_FALSE(report.skipped[1].directory);
  EXPECT_EQ(report.skipped[1].host_path, "/files/games/B.ZIP");
  EXPECT_EQ(report.skipped[1].reason, "Permission denied");
}

TEST_F(FindDuplicatesTest, StopsWhenAsked) {
  platform_.AddFile("/files/util/A.ZIP", "aaaa");
  platform_.AddFile("/files/games/B.ZIP", "aaaa");
  DupeProgress progress;
  // Asks for a stop at the first check; without it the two equal files would form a content group.
  progress.stop = [] { return true; };
  DupeReport report = FindDuplicates(platform_, config_, table_, progress);
  EXPECT_TRUE(report.blocks.empty());
}

}  // namespace
