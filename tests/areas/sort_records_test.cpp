/*
 * Checks that a fast sort of file records gives exactly the order a quadratic exchange sort would,
 * including where records with equal keys end up. That order is not stable, so BruteOrder serves
 * as the reference and is compared with ExchangeSortOrder on exhaustive and random key arrays.
 * SortRecords is then tested on whole record lists, where comment blocks stay put and each run of
 * files between them is sorted alone. A last test puts a time limit on large inputs.
 */
#include "areas/sort_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

// The exchange sort itself, quadratic, on indices.
std::vector<uint32_t> BruteOrder(const std::vector<std::string_view>& keys) {
  std::vector<uint32_t> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  // Slot a is compared with each later slot and swapped at once when greater, so it ends up with
  // the smallest remaining key. Equal keys do not swap, but a swap can carry a key past its
  // equals: K, k, J becomes J, k, K, order {2, 1, 0}.
  for (size_t a = 0; a < order.size(); ++a) {
    for (size_t b = a + 1; b < order.size(); ++b) {
      if (CompareFolded(keys[order[a]], keys[order[b]]) > 0) std::swap(order[a], order[b]);
    }
  }
  return order;
}

// The views borrow the bytes of texts, so the vector passed in must outlive them and must not
// change meanwhile.
std::vector<std::string_view> Views(const std::vector<std::string>& texts) {
  return std::vector<std::string_view>(texts.begin(), texts.end());
}

std::vector<std::string> Names(const FileRecords& records) {
  std::vector<std::string> names;
  for (const FileRecord& r : records) names.emplace_back(r.name.view());
  return names;
}

FileRecords MakeRecords(const std::vector<std::string>& names) {
  FileRecords records;
  for (const std::string& name : names) {
    FileRecord& r = records.emplace_back();
    EXPECT_TRUE(r.name.Set(name));
  }
  return records;
}

// A random 8.3 name from a small pool of stems, so names repeat often.
std::string RandomName(std::mt19937& rng, int stems) {
  static constexpr char kExt[][4] = {"ZIP", "zip", "RAR", "TXT"};
  std::string name = "F";
  name += std::to_string(std::uniform_int_distribution<int>(0, stems - 1)(rng));
  name += '.';
  name += kExt[std::uniform_int_distribution<int>(0, 3)(rng)];
  return name;
}

TEST(SortRecordsTest, EqualKeysEndAsTheExchangeSortLeavesThem) {
  // K1 trades places with J and then J's place holds K1 behind K2.
  const std::vector<std::string> keys = {"K", "k", "J"};
  const auto views = Views(keys);
  EXPECT_EQ(ExchangeSortOrder(views), (std::vector<uint32_t>{2, 1, 0}));
}

// Every array up to length 8 over four keys: two that fold equal, a prefix
// and a greater one.
TEST(SortRecordsTest, MatchesExchangeSortExhaustively) {
  const std::vector<std::string> alphabet = {"a", "A", "ab", "b"};
  // Length n has 4^n arrays, so lengths 0 to 8 make 87381 in total, few enough for the quadratic
  // reference. Length 0 runs once with no keys.
  for (size_t length = 0; length <= 8; ++length) {
    std::vector<size_t> digits(length, 0);
    for (;;) {
      std::vector<std::string_view> keys;
      for (size_t d : digits) keys.push_back(alphabet[d]);
      const std::vector<uint32_t> got = ExchangeSortOrder(keys);
      const std::vector<uint32_t> want = BruteOrder(keys);
      if (got != want) {
        std::string shown;
        for (std::string_view k : keys) shown += std::string(k) + " ";
        FAIL() << "keys: " << shown;
      }
      // Counts up like an odometer with the lowest digit first: {3, 0} wraps its first digit to 0
      // and carries, giving {0, 1}. When each digit has wrapped, i reaches length and this length
      // is done.
      size_t i = 0;
      while (i < length && ++digits[i] == alphabet.size()) digits[i++] = 0;
      if (i == length) break;
    }
  }
}

TEST(SortRecordsTest, MatchesExchangeSortOnRandomArrays) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 60; ++round) {
    const size_t length = std::uniform_int_distribution<size_t>(1, 2000)(rng);
    // From almost all equal to almost all distinct.
    const int stems = std::uniform_int_distribution<int>(1, 3000)(rng);
    std::vector<std::string> names;
    for (size_t i = 0; i < length; ++i) names.push_back(RandomName(rng, stems));
    // Ten of the sixty rounds start in ascending byte order and ten in descending order, which
    // sorting through reverse iterators produces. The rest stay shuffled.
    if (round % 6 == 1) std::sort(names.begin(), names.end());
    if (round % 6 == 2) std::sort(names.rbegin(), names.rend());
    const auto views = Views(names);
    ASSERT_EQ(ExchangeSortOrder(views), BruteOrder(views)) << "round " << round;
  }
}

// A record named "-" is a wall: D and C are ordered before it and B and A after it, though A would
// come first in the whole list.
TEST(SortRecordsTest, CommentBlocksKeepTheirPlaces) {
  struct Row {
    const char* name;
    std::vector<std::string> in, want;
  } rows[] = {
      {"empty", {}, {}},
      {"one run", {"C.ZIP", "a.zip", "B.ZIP"}, {"a.zip", "B.ZIP", "C.ZIP"}},
      {"files never cross a comment",
       {"D.ZIP", "C.ZIP", "-", "B.ZIP", "A.ZIP"},
       {"C.ZIP", "D.ZIP", "-", "A.ZIP", "B.ZIP"}},
      {"comments at both ends and in a row",
       {"-", "-", "Z.ZIP", "Y.ZIP", "-", "X.ZIP", "-"},
       {"-", "-", "Y.ZIP", "Z.ZIP", "-", "X.ZIP", "-"}},
      {"only comments", {"-", "-"}, {"-", "-"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FileRecords records = MakeRecords(row.in);
    SortRecords(records);
    EXPECT_EQ(Names(records), row.want);
  }
}

TEST(SortRecordsTest, RelinksTheRecordsThemselves) {
  FileRecords records = MakeRecords({"B.ZIP", "-", "A.ZIP", "a.zip", "0.ZIP"});
  // Node addresses are noted before the sort. Finding the same addresses in a new order proves
  // that the records were relinked, not copied or swapped by content.
  std::vector<const FileRecord*> nodes;
  for (const FileRecord& r : records) nodes.push_back(&r);
  // Marks the first record, a run of one that cannot move, to show that its lines stay with it.
  records.begin()->lines.push_back({"kept"});
  SortRecords(records);
  std::vector<const FileRecord*> got;
  for (const FileRecord& r : records) got.push_back(&r);
  // "A.ZIP" trades places with "0.ZIP" and so lands behind "a.zip".
  EXPECT_EQ(got,
            (std::vector<const FileRecord*>{nodes[0], nodes[1], nodes[4], nodes[3], nodes[2]}));
  EXPECT_EQ(records.front().lines.front().text, "kept");
}

// Each run of records matches the exchange sort of that run.
TEST(SortRecordsTest, RunsMatchExchangeSort) {
  std::mt19937 rng(7);
  std::vector<std::string> names;
  for (int i = 0; i < 1500; ++i) {
    names.push_back(std::uniform_int_distribution<int>(0, 40)(rng) == 0 ? "-"
                                                                        : RandomName(rng, 30));
  }
  std::vector<std::string> want;
  // Builds the expectation run by run. A comment is copied as it stands; otherwise end moves to
  // the next comment or the end of the list. BruteOrder returns positions within the run, so they
  // index run and not names.
  for (size_t begin = 0; begin < names.size();) {
    if (names[begin] == "-") {
      want.push_back("-");
      ++begin;
      continue;
    }
    size_t end = begin;
    while (end < names.size() && names[end] != "-") ++end;
    const std::vector<std::string> run(names.begin() + begin, names.begin() + end);
    for (uint32_t i : BruteOrder(Views(run))) want.push_back(run[i]);
    begin = end;
  }
  FileRecords records = MakeRecords(names);
  SortRecords(records);
  EXPECT_EQ(Names(records), want);
}

// The quadratic sort would need 100000 * 99999 / 2, about five billion comparisons, for each row.
// Sorted, reversed, equal and alternating inputs are there because they can drive a careless fast
// sort to quadratic time.
TEST(SortRecordsTest, HundredThousandRecordsSortQuickly) {
  constexpr size_t kCount = 100000;
  std::mt19937 rng(42);
  std::vector<std::string> random_names;
  for (size_t i = 0; i < kCount; ++i) random_names.push_back(RandomName(rng, 5000));
  std::vector<std::string> sorted_names = random_names;
  std::sort(sorted_names.begin(), sorted_names.end(),
            [](const std::string& a, const std::string& b) { return CompareFolded(a, b) < 0; });
  std::vector<std::string> reversed_names(sorted_names.rbegin(), sorted_names.rend());
  std::vector<std::string> alternating;
  for (size_t i = 0; i < kCount; ++i) alternating.push_back(i % 2 ? "A.ZIP" : "B.ZIP");
  struct Row {
    const char* name;
    // A reference avoids copying the big vectors. The "all equal" row binds it to a temporary,
    // whose life the braced initialization extends to that of the array.
    const std::vector<std::string>& names;
  } rows[] = {
      {"random with duplicates", random_names},
      {"sorted", sorted_names},
      {"reverse sorted", reversed_names},
      {"all equal", std::vector<std::string>(kCount, "SAME.ZIP")},
      {"two names alternating", alternating},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FileRecords records = MakeRecords(row.names);
    // The clock starts after the records are built, so the limit of two seconds covers the sort
    // alone.
    const auto start = std::chrono::steady_clock::now();
    SortRecords(records);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::seconds(2));
    std::cout << row.name << ": "
              << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms\n";
    const std::vector<std::string> got = Names(records);
    // Checks the order of keys alone; the position of equal keys is covered by the comparisons
    // with BruteOrder.
    EXPECT_TRUE(
        std::is_sorted(got.begin(), got.end(), [](const std::string& a, const std::string& b) {
          return CompareFolded(a, b) < 0;
        }));
  }
}

}  // namespace
