/*
 * Pins down case folding that touches A-Z and a-z and no other byte, and the string comparison
 * built on it. CompareFolded is checked against literal results first and then serves as the
 * reference for prepared keys, which must order each tested pair the same way.
 */
#include "base/ascii.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Comparisons promise a sign, not a magnitude, so results are reduced to -1, 0 or 1 before they
// are compared.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(AsciiTest, OnlyLettersChangeCase) {
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    const bool upper = i >= 'A' && i <= 'Z';
    const bool lower = i >= 'a' && i <= 'z';
    EXPECT_EQ(AsciiLower(c), upper ? static_cast<char>(i + 32) : c) << i;
    EXPECT_EQ(AsciiUpper(c), lower ? static_cast<char>(i - 32) : c) << i;
  }
  EXPECT_EQ(AsciiLowered("ReadMe.\xC4Z"), "readme.\xC4z");
  EXPECT_EQ(AsciiUppered("ReadMe.\xE4z"), "README.\xE4Z");
}

// want: the sign of CompareFolded(a, b); EqualsIgnoringCase holds for 0 alone.
TEST(AsciiTest, CompareAndEqual) {
  // Folding goes to lower case, which decides the order against the characters between Z and a:
  // "A" counts as 97 and sorts after "_" at 95, whereas in upper case it would be 65 and sort
  // before it.
  struct Row {
    const char* name;
    std::string_view a, b;
    int want;
  } rows[] = {
      {"equal", "A.ZIP", "A.ZIP", 0},
      {"letters fold", "ReadMe.TXT", "readme.txt", 0},
      {"prefix first", "AB", "ABC", -1},
      {"longer after", "ABC", "ab", 1},
      {"upper folds above underscore", "A", "_", 1},
      {"bracket below folded letter", "[", "a", -1},
      {"at sign and backquote stay apart", "@", "`", -1},
      {"high bytes unsigned", "\x80", "z", 1},
      {"only A-Z fold", "\xC4", "\xE4", -1},
      {"empty first", "", "A", -1},
      {"both empty", "", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Sign(CompareFolded(row.a, row.b)), row.want);
    EXPECT_EQ(Sign(CompareFolded(row.b, row.a)), -row.want);
    EXPECT_EQ(EqualsIgnoringCase(row.a, row.b), row.want == 0);
    EXPECT_EQ(EqualsIgnoringCase(row.b, row.a), row.want == 0);
  }
}

// Every byte, in the packed head and tail, folds as AsciiLower folds it.
TEST(AsciiTest, FoldedKeysFoldEveryByte) {
  for (size_t at : {size_t{0}, size_t{5}, size_t{8}, size_t{15}}) {
    for (int a = 0; a < 256; ++a) {
      for (int b = 0; b < 256; ++b) {
        // Both strings are equal except at one position, so the result depends on that byte pair
        // alone.
        std::string x(16, 'M');
        std::string y(16, 'M');
        x[at] = static_cast<char>(a);
        y[at] = static_cast<char>(b);
        ASSERT_EQ(Sign(CompareKeys(MakeFoldedKey(x), MakeFoldedKey(y))), Sign(CompareFolded(x, y)))
            << at << " " << a << " " << b;
      }
    }
  }
}

// Prepared keys must order every pair exactly as CompareFolded does: names
// that tie on the packed 16 bytes, zero bytes against the padding, and
// bytes past the packed part.
TEST(AsciiTest, FoldedKeysOrderAsCompareFolded) {
  using namespace std::string_view_literals;
  // The sv suffix keeps trailing NULs in the length. "A" and "A\0" look alike once padded with
  // zeros, so the key must also take the length into account.
  const std::string_view names[] = {
      ""sv,
      "A"sv,
      "a"sv,
      "A\0"sv,
      "A\0\0"sv,
      "A\x01"sv,
      "_"sv,
      "\x80"sv,
      "\xFF"sv,
      "README.TXT"sv,
      "readme.txt"sv,
      "README.TXTX"sv,
      "ABCDEFGH"sv,
      "abcdefgh\0"sv,
      "ABCDEFGHIJKLMNOP"sv,
      "abcdefghijklmnop\0"sv,
      "ABCDEFGHIJKLMNOPQ"sv,
      "abcdefghijklmnopq"sv,
      "ABCDEFGHIJKLMNOPR"sv,
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ"sv,
      "ABCDEFGHIJKLMNOPqrstuvwxyA"sv,
      "ABCDEFGHIJKLMNO"sv,
      "ABCDEFGHIJKLMNO\xFF"sv,
  };
  for (std::string_view a : names) {
    for (std::string_view b : names) {
      EXPECT_EQ(Sign(CompareKeys(MakeFoldedKey(a), MakeFoldedKey(b))), Sign(CompareFolded(a, b)))
          << testing::PrintToString(std::string(a)) << " "
          << testing::PrintToString(std::string(b));
    }
  }
}

}  // namespace
