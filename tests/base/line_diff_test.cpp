#include "base/line_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct UnifiedCase {
  const char* name;
  std::string before;
  std::string after;
  std::string expected;  // without the two label lines
};

class UnifiedDiffTest : public ::testing::TestWithParam<UnifiedCase> {};

TEST_P(UnifiedDiffTest, MatchesDiffU) {
  const UnifiedCase& c = GetParam();
  const std::string labels = c.expected.empty() ? "" : "--- A (before)\n+++ A (after)\n";
  EXPECT_EQ(UnifiedDiff(c.before, c.after, "A (before)", "A (after)"), labels + c.expected);
}

// The expectations are what diff -u prints for the same two files.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnifiedDiffTest,
    ::testing::Values(
        UnifiedCase{"Equal", "a\nb\n", "a\nb\n", ""},
        UnifiedCase{"FromEmpty", "", "a\nb\n", "@@ -0,0 +1,2 @@\n+a\n+b\n"},
        UnifiedCase{"ToEmpty", "a\n", "", "@@ -1 +0,0 @@\n-a\n"},
        UnifiedCase{"OneChanged", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\n2\n3\n4\nX\n6\n7\n8\n9\n",
                    "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+X\n 6\n 7\n 8\n"},
        // Six equal lines between two changes still make one hunk; seven make two.
        UnifiedCase{"JoinedHunk", "a\n1\n2\n3\n4\n5\n6\nb\n", "A\n1\n2\n3\n4\n5\n6\nB\n",
                    "@@ -1,8 +1,8 @@\n-a\n+A\n 1\n 2\n 3\n 4\n 5\n 6\n-b\n+B\n"},
        UnifiedCase{"TwoHunks", "a\n1\n2\n3\n4\n5\n6\n7\nb\n", "A\n1\n2\n3\n4\n5\n6\n7\nB\n",
                    "@@ -1,4 +1,4 @@\n-a\n+A\n 1\n 2\n 3\n@@ -6,4 +6,4 @@\n 5\n 6\n 7\n-b\n+B\n"},
        UnifiedCase{"InsertAtEnd", "a\nb\n", "a\nb\nc\n", "@@ -1,2 +1,3 @@\n a\n b\n+c\n"},
        UnifiedCase{"NoNewlineAtEnd", "a\nb", "a\nb\n",
                    "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
        // Only the line ends differ: the CR is part of the line.
        UnifiedCase{"LineEnds", "a\r\nb\r\n", "a\nb\r\n", "@@ -1,2 +1,2 @@\n-a\r\n+a\n b\r\n"}),
    [](const ::testing::TestParamInfo<UnifiedCase>& info) { return info.param.name; });

// The length of a longest common subsequence, the plain way.
size_t LcsLength(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  std::vector<std::vector<size_t>> t(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    }
  }
  return t[a.size()][b.size()];
}

// On random texts of few distinct lines the script must turn one into the
// other and be as short as the longest common subsequence allows.
TEST(DiffLinesTest, RandomScriptsAreValidAndShortest) {
  std::mt19937 random(20261226);
  const std::vector<std::string> words = {"a\n", "b\n", "c\n", "d\n"};
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string_view> a, b;
    const size_t na = random() % 14, nb = random() % 14;
    for (size_t i = 0; i < na; ++i) a.push_back(words[random() % words.size()]);
    for (size_t i = 0; i < nb; ++i) b.push_back(words[random() % words.size()]);
    const std::vector<DiffOp> ops = DiffLines(a, b);
    std::vector<std::string_view> rebuilt;
    size_t i = 0, j = 0, kept = 0;
    for (DiffOp op : ops) {
      if (op == DiffOp::kKeep) {
        ASSERT_LT(i, a.size());
        ASSERT_LT(j, b.size());
        ASSERT_EQ(a[i], b[j]) << "round " << round;
        rebuilt.push_back(a[i]);
        ++i, ++j, ++kept;
      } else if (op == DiffOp::kRemove) {
        ++i;
      } else {
        ASSERT_LT(j, b.size());
        rebuilt.push_back(b[j++]);
      }
    }
    ASSERT_EQ(i, a.size()) << "round " << round;
    ASSERT_EQ(rebuilt, b) << "round " << round;
    ASSERT_EQ(kept, LcsLength(a, b)) << "round " << round;
  }
}

TEST(DiffLinesTest, LargeListWithFewChangesStaysSmall) {
  std::vector<std::string> store;
  for (int i = 0; i < 20000; ++i) store.push_back("FILE" + std::to_string(i) + ".ZIP\r\n");
  std::vector<std::string_view> a(store.begin(), store.end());
  std::vector<std::string_view> b = a;
  b.erase(b.begin() + 100);
  b.insert(b.begin() + 15000, "NEW.ZIP\r\n");
  const std::vector<DiffOp> ops = DiffLines(a, b);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), DiffOp::kRemove), 1);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), DiffOp::kAdd), 1);
}

}  // namespace
