// Hand-built streams for the decompressors: the format's corners and the
// ways damaged data must end.

#include "archives/unzip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zip_test_util.h"

namespace {

// Writes bits from the least significant end of each byte, as ZIP does.
class BitWriter {
 public:
  BitWriter& Put(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      if (count_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(1u << (count_ % 8));
      ++count_;
    }
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int count_ = 0;
};

std::string Text(const MemorySink& sink) {
  return std::string(sink.bytes().begin(), sink.bytes().end());
}

struct ShrinkRow {
  const char* name;
  std::vector<uint16_t> codes;  // 9-bit codes
  UnzipStatus status;
  std::string output;
};

TEST(UnshrinkTest, CodesTable) {
  const ShrinkRow rows[] = {
      {"literals", {'A', 'B', 'C'}, UnzipStatus::kOk, "ABC"},
      // 257 is not in the table yet: it is "A" + "A".
      {"code before its entry", {'A', 257}, UnzipStatus::kOk, "AAA"},
      {"entry then use", {'A', 'B', 257, 258}, UnzipStatus::kOk, "ABABBA"},
      // The clear frees 257 ("AB", no child); 257 is then "B" + "B".
      {"partial clear frees leaves", {'A', 'B', 256, 2, 257}, UnzipStatus::kOk, "ABBB"},
      {"first code not a literal", {257}, UnzipStatus::kBadCode, ""},
      {"code past the next free one", {'A', 300}, UnzipStatus::kBadCode, "A"},
      {"unknown control", {'A', 256, 3}, UnzipStatus::kBadCode, "A"},
  };
  for (const ShrinkRow& row : rows) {
    BitWriter w;
    for (uint16_t c : row.codes) w.Put(c, 9);
    MemorySink sink;
    EXPECT_EQ(Unshrink(w.bytes(), sink), row.status) << row.name;
    EXPECT_EQ(Text(sink), row.output) << row.name;
  }
}

TEST(UnshrinkTest, CodeSizeGrowsToThirteenBitsOnly) {
  BitWriter w;
  w.Put('X', 9);
  int bits = 9;
  for (; bits < 13; ++bits) w.Put(256, bits).Put(1, bits);
  w.Put('Y', 13);
  MemorySink sink;
  EXPECT_EQ(Unshrink(w.bytes(), sink), UnzipStatus::kOk);
  EXPECT_EQ(Text(sink), "XY");
  w.Put(256, 13).Put(1, 13);  // a fourteenth bit
  MemorySink again;
  EXPECT_EQ(Unshrink(w.bytes(), again), UnzipStatus::kBadCode);
}

TEST(UnreduceTest, FollowerSetsAndCopies) {
  // Empty follower sets: every byte is 8 raw bits. "ab", then DLE with a
  // copy of length 3+1 from distance 2, then DLE 0 (a literal 144).
  BitWriter w;
  for (int i = 0; i < 256; ++i) w.Put(0, 6);
  for (uint32_t b : std::vector<uint32_t>{'a', 'b', 144, 0x01, 0x01, 144, 0x00}) w.Put(b, 8);
  MemorySink sink;
  ASSERT_EQ(Unreduce(w.bytes(), 1, 7, sink), UnzipStatus::kOk);
  EXPECT_EQ(Text(sink), std::string("ababab\x90", 7));
}

TEST(UnreduceTest, DamageTable) {
  BitWriter big;
  big.Put(33, 6);  // a set of 33 followers
  BitWriter short_data;
  for (int i = 0; i < 256; ++i) short_data.Put(0, 6);
  short_data.Put('a', 8);
  struct Row {
    const char* name;
    const std::vector<uint8_t>& in;
    int factor;
    UnzipStatus status;
  } rows[] = {
      {"set too large", big.bytes(), 2, UnzipStatus::kBadFollowers},
      {"data ends early", short_data.bytes(), 3, UnzipStatus::kInputEnded},
      {"factor 0", short_data.bytes(), 0, UnzipStatus::kBadParameter},
      {"factor 5", short_data.bytes(), 5, UnzipStatus::kBadParameter},
  };
  for (const Row& row : rows) {
    MemorySink sink;
    EXPECT_EQ(Unreduce(row.in, row.factor, 10, sink), row.status) << row.name;
  }
}

// A tree description of n symbols all of one code length.
void FlatTree(BitWriter& w, int symbols, int length) {
  int bytes = (symbols + 15) / 16;
  w.Put(static_cast<uint32_t>(bytes - 1), 8);
  for (int left = symbols; left > 0; left -= 16) {
    int n = left < 16 ? left : 16;
    w.Put(static_cast<uint32_t>((n - 1) << 4 | (length - 1)), 8);
  }
}

TEST(ExplodeTest, LiteralsAndACopyBeforeTheStart) {
  // Two trees, 4K: length and distance trees each 64 codes of 6 bits.
  // A copy from before the first byte yields the zeros the dictionary
  // starts with.
  BitWriter w;
  FlatTree(w, 64, 6);
  FlatTree(w, 64, 6);
  w.Put(1, 1).Put('Q', 8);
  // Copy: 0 bit, 6 low distance bits (4 => distance 5), distance code 0,
  // length code 1 (+2 = 3). Code for symbol s of a flat 6-bit tree: 63 - s
  // read MSB first.
  auto code = [&](int symbol) {
    uint32_t c = static_cast<uint32_t>(63 - symbol);
    for (int b = 5; b >= 0; --b) w.Put((c >> b) & 1, 1);
  };
  w.Put(0, 1).Put(4, 6);
  code(0);
  code(1);
  MemorySink sink;
  ASSERT_EQ(Explode(w.bytes(), ExplodeFlags{}, 4, sink), UnzipStatus::kOk);
  EXPECT_EQ(Text(sink), std::string("Q\0\0\0", 4));
}

TEST(ExplodeTest, DamageTable) {
  BitWriter over;  // 64 codes of 5 bits: more than 5 bits can hold
  FlatTree(over, 64, 5);
  FlatTree(over, 64, 6);
  BitWriter too_many;  // 65 symbols in a 64-symbol tree
  too_many.Put(4, 8);
  for (int i = 0; i < 5; ++i) too_many.Put(0xC5, 8);
  BitWriter cut;
  FlatTree(cut, 64, 6);
  struct Row {
    const char* name;
    const std::vector<uint8_t>& in;
    UnzipStatus status;
  } rows[] = {
      {"over-subscribed", over.bytes(), UnzipStatus::kBadTree},
      {"too many lengths", too_many.bytes(), UnzipStatus::kBadTree},
      {"ends in the trees", cut.bytes(), UnzipStatus::kInputEnded},
  };
  for (const Row& row : rows) {
    MemorySink sink;
    EXPECT_EQ(Explode(row.in, ExplodeFlags{}, 100, sink), row.status) << row.name;
  }
}

TEST(InflateTest, GoodCutAndGarbage) {
  std::string text(10000, 'z');
  for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);
  std::string packed = zip_test::RawDeflate(text);
  std::vector<uint8_t> in(packed.begin(), packed.end());
  MemorySink whole;
  ASSERT_EQ(Inflate(in, whole), UnzipStatus::kOk);
  EXPECT_EQ(Text(whole), text);
  MemorySink cut;
  EXPECT_EQ(Inflate(std::span<const uint8_t>(in).first(in.size() / 2), cut),
            UnzipStatus::kInputEnded);
  std::vector<uint8_t> garbage(64, 0xFF);
  MemorySink bad;
  EXPECT_EQ(Inflate(garbage, bad), UnzipStatus::kBadStream);
}

// Members around and above the 32 KiB output buffer, whole and cut: all of
// the input is handed to zlib at once, so the rounds after the first must
// still run to the end of the stream.
TEST(InflateTest, OutputOverSeveralBufferRounds) {
  struct Row {
    const char* name;
    size_t size;
  } rows[] = {
      {"empty", 0},
      {"one byte", 1},
      {"one buffer", 32768},
      {"buffer + 1", 32769},
      {"three buffers + 17", 3 * 32768 + 17},
  };
  for (const Row& row : rows) {
    std::string text(row.size, ' ');
    uint32_t x = 7;
    for (char& c : text) {
      x = x * 1103515245 + 12345;
      c = static_cast<char>('a' + (x >> 16) % 7);
    }
    std::string packed = zip_test::RawDeflate(text);
    std::vector<uint8_t> in(packed.begin(), packed.end());
    MemorySink whole;
    EXPECT_EQ(Inflate(in, whole), UnzipStatus::kOk) << row.name;
    EXPECT_EQ(Text(whole), text) << row.name;
    if (in.size() < 4) continue;
    MemorySink cut;
    EXPECT_EQ(Inflate(std::span<const uint8_t>(in).first(in.size() - 3), cut),
              UnzipStatus::kInputEnded)
        << row.name;
    EXPECT_EQ(Text(cut), text.substr(0, Text(cut).size())) << row.name;
  }
}

TEST(OutputSinkTest, LimitRefusesTheRest) {
  std::vector<uint8_t> in(100000, 'x');
  MemorySink sink(40000);
  EXPECT_EQ(Store(in, sink), UnzipStatus::kOutputLimit);
  EXPECT_EQ(sink.bytes().size(), 40000u);
  MemorySink exact(100000);
  EXPECT_EQ(Store(in, exact), UnzipStatus::kOk);
}

}  // namespace
