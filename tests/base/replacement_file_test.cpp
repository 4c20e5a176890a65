/*
 * Seeds a target on the fake platform, writes pieces after OpenUnlessUnchanged and checks that the
 * commit leaves exactly their joined bytes under the target's name. The rows vary where the new
 * bytes part from the old ones, how they are cut and whether a size hint is given. A last test
 * blocks the temporary file, to show that the old content survives a failure halfway through.
 */
#include "base/replacement_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace {

struct UnchangedRow {
  const char* name;
  std::optional<std::string> target;  // none: no file yet
  std::vector<std::string> writes;
  std::optional<uint64_t> size_hint;
  bool unchanged;
};

class ReplacementFileTest : public ::testing::TestWithParam<UnchangedRow> {};

TEST_P(ReplacementFileTest, OpenUnlessUnchangedWritesOnlyWhatDiffers) {
  const UnchangedRow& row = GetParam();
  FakePlatform platform;
  // An empty string still adds a file, so same_empty has a target to match, while nullopt adds
  // none and no_target must count as changed even though nothing differs.
  if (row.target) platform.AddFile("db/FILES.DAT", *row.target);
  std::string expected;
  for (const std::string& piece : row.writes) expected += piece;
  // An unchanged target must not even get a temporary file.
  if (row.unchanged) platform.FailOpenWrite("db/FILES.DAT.tmp");

  {
    ReplacementFile file(platform, "db/FILES.DAT");
    ASSERT_TRUE(file.OpenUnlessUnchanged(row.size_hint));
    for (const std::string& piece : row.writes) ASSERT_TRUE(file.Write(piece));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(file.unchanged(), row.unchanged);
  }
  EXPECT_EQ(platform.Content("db/FILES.DAT"), expected);
  EXPECT_FALSE(platform.HasFile("db/FILES.DAT.tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReplacementFileTest,
    ::testing::Values(
        UnchangedRow{"same_in_one_write", "AAAABBBB", {"AAAABBBB"}, std::nullopt, true},
        UnchangedRow{"same_in_other_pieces", "AAAABBBB", {"AAA", "", "ABBB", "B"}, 8, true},
        UnchangedRow{"same_empty", "", {}, std::nullopt, true},
        UnchangedRow{"differs_in_later_piece", "AAAABBBB", {"AAAA", "BBBC"}, std::nullopt,
                     false},
        UnchangedRow{"differs_in_first_byte", "AAAABBBB", {"XAAABBBB"}, 8, false},
        UnchangedRow{"target_is_a_prefix", "AAAA", {"AAAA", "BBBB"}, std::nullopt, false},
        UnchangedRow{"new_is_a_prefix", "AAAABBBB", {"AAAA"}, std::nullopt, false},
        UnchangedRow{"size_hint_differs", "AAAABBBB", {"AAAABBB"}, 7, false},
        UnchangedRow{"no_target", std::nullopt, {"AAAA"}, std::nullopt, false}),
    [](const ::testing::TestParamInfo<UnchangedRow>& info) {
      return std::string(info.param.name);
    });

TEST(ReplacementFileDivergeTest, FailedTemporaryFileLeavesTheTargetAsItWas) {
  FakePlatform platform;
  platform.AddFile("db/FILES.DAT", "AAAABBBB");
  platform.FailOpenWrite("db/FILES.DAT.tmp");
  ReplacementFile file(platform, "db/FILES.DAT");
  ASSERT_TRUE(file.OpenUnlessUnchanged());
  EXPECT_TRUE(file.Write("AAAA"));
  // The first four bytes matched the target and needed no temporary file. These differ at offset
  // 4, so the file is needed now, and its blocked open shows up in this write.
  EXPECT_FALSE(file.Write("CCCC"));
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(platform.Content("db/FILES.DAT"), "AAAABBBB");
}

}  // namespace
