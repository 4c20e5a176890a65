/*
 * Checks line-end translation in both directions: TextReader turns CR LF into LF and splits long
 * lines, TextWriter turns LF into CR LF. Reader tests feed a string through TrickleFile, which
 * controls how the bytes are cut into reads and when reading fails, and ReadAllLines drains it.
 * Writer tests open a file on a FakePlatform, write, close the writer and only then compare the
 * stored bytes.
 */
#include "base/text_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/fake_platform.h"

namespace {

// Hands out at most `step` bytes per read, so pairs fall across buffer ends;
// fails instead of reading past `fail_at` when that is set.
class TrickleFile : public InputFile {
 public:
  TrickleFile(std::string content, size_t step, size_t fail_at = std::string::npos)
      : content_(std::move(content)), step_(step), fail_at_(fail_at) {}
  std::optional<size_t> Read(std::span<char> buffer) override {
    if (pos_ >= fail_at_) return std::nullopt;
    // At the end of content_ the last term is 0, so the call returns 0 for end of file, which is
    // distinct from the nullopt of a failure.
    size_t n = std::min({buffer.size(), step_, content_.size() - pos_});
    std::memcpy(buffer.data(), content_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  std::optional<uint64_t> Size() override { return content_.size(); }

 private:
  std::string content_;
  size_t step_;
  size_t fail_at_;
  size_t pos_ = 0;
};

std::vector<std::string> ReadAllLines(std::unique_ptr<InputFile> file, size_t max_chars) {
  TextReader reader(std::move(file));
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line, max_chars)) lines.push_back(line);
  // ReadLine returns false both at end of file and after a read error; only failed() tells them
  // apart.
  EXPECT_FALSE(reader.failed());
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextReader, TextModeLines) {
  struct Case {
    const char* name;
    std::string content;
    size_t max_chars;
    Lines lines;
  };
  // Only a CR directly before an LF is dropped, and max_chars counts what is kept: "ab\r\n" fits a
  // limit of 3 as "ab\n", while "abc\r\n" fills the piece with "abc" and leaves "\n" for the next
  // call.
  const Case cases[] = {
      {"CR LF becomes LF", "one\r\ntwo\r\n", 100, {"one\n", "two\n"}},
      {"bare LF", "one\ntwo", 100, {"one\n", "two"}},
      {"bare CR stays", "a\rb\r\n", 100, {"a\rb\n"}},
      {"CR at end of file stays", "a\r", 100, {"a\r"}},
      {"CR CR LF keeps the first CR", "a\r\r\n", 100, {"a\r\n"}},
      {"long line in pieces", "abcdefg\n", 3, {"abc", "def", "g\n"}},
      {"dropped CR not counted", "ab\r\ncd\r\n", 3, {"ab\n", "cd\n"}},
      {"LF after a full piece", "abc\r\n", 3, {"abc", "\n"}},
      {"empty lines", "\r\n\n", 10, {"\n", "\n"}},
      {"empty file", "", 10, {}},
      {"NUL bytes kept", std::string("a\0b\n", 4), 10, {std::string("a\0b\n", 4)}},
  };
  for (const Case& c : cases) {
    // Reads of 1 byte split every CR LF pair; 65536 delivers each of these texts in one read.
    for (size_t step : {size_t{1}, size_t{2}, size_t{65536}}) {
      EXPECT_EQ(ReadAllLines(std::make_unique<TrickleFile>(c.content, step), c.max_chars), c.lines)
          << c.name << ", reads of " << step;
    }
  }
}

TEST(TextReader, CrLfAcrossTheReadBuffer) {
  // The reader fills 64 KiB at a time; put the pair on that boundary.
  std::string content(65535, 'x');
  // The CR lands at index 65535, the last byte of the first 64 KiB, and its LF opens the next
  // fill.
  content += "\r\nend\r\n";
  Lines lines = ReadAllLines(std::make_unique<TrickleFile>(content, 1 << 20), 1 << 20);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(65535, 'x') + "\n");
  EXPECT_EQ(lines[1], "end\n");
}

TEST(TextReader, ReadErrorEndsReading) {
  // With single-byte reads exactly five bytes arrive, "one\n" and "t", before the sixth read
  // fails.
  TextReader reader(std::make_unique<TrickleFile>("one\ntwo\n", 1, 5));
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line, 100));
  EXPECT_EQ(line, "one\n");
  EXPECT_TRUE(reader.ReadLine(line, 100));  // what was read before the error
  EXPECT_EQ(line, "t");
  EXPECT_FALSE(reader.ReadLine(line, 100));
  EXPECT_TRUE(reader.failed());
}

TEST(TextWriter, LfBecomesCrLf) {
  FakePlatform platform;
  TextWriter writer(platform.OpenWrite("C:\\OUT\\LIST.TXT", WriteMode::kTruncate));
  ASSERT_TRUE(writer.Write("one\ntwo"));
  ASSERT_TRUE(writer.Printf(" %s %03d\n\n", "three", 4));
  ASSERT_TRUE(writer.Write("\r\n"));
  ASSERT_TRUE(writer.Close());
  // Every LF gains a CR, even one that already follows a CR, so the last "\r\n" is stored as
  // "\r\r\n".
  EXPECT_EQ(platform.Content("/out/list.txt"), "one\r\ntwo three 004\r\n\r\n\r\r\n");
}

TEST(TextWriter, LongPrintfIsNotCut) {
  FakePlatform platform;
  TextWriter writer(platform.OpenWrite("long", WriteMode::kTruncate));
  std::string text(5000, 'y');
  ASSERT_TRUE(writer.Printf("%s\n", text.c_str()));
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(platform.Content("long"), text + "\r\n");
}

TEST(TextWriter, ReportsWriteErrors) {
  FakePlatform platform;
  platform.FailWrites("bad.txt");
  TextWriter writer(platform.OpenWrite("BAD.TXT", WriteMode::kTruncate));
  EXPECT_FALSE(writer.Write("x\n"));
  // After the first failed write the later calls must report failure too, Close included.
  EXPECT_FALSE(writer.Printf("%d", 1));
  EXPECT_FALSE(writer.Flush());
  EXPECT_FALSE(writer.Close());
}

}  // namespace
