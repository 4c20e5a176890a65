#include "templates/template_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/text_file.h"
#include "lists/list_test_support.h"
#include "support/fake_platform.h"

namespace {

using list_test::CrLf;

class TextWriterSinkTest : public ::testing::Test {
 protected:
  TextWriterSinkTest()
      : writer_(platform_.OpenWrite("LIST.TXT", WriteMode::kTruncate)), sink_(writer_) {}

  // Flushes the sink and closes the file; what the file holds.
  std::string Written() {
    EXPECT_TRUE(sink_.Flush());
    EXPECT_TRUE(writer_.Close());
    return platform_.Content("LIST.TXT").value_or("<none>");
  }

  FakePlatform platform_;
  TextWriter writer_;
  TextWriterSink sink_;
};

// Every length around the sizes the copy works in, with a line end at every
// place or none; the bytes around it are those a word-wise search could
// take for one: 0x0B (one above '\n'), 0x8A and 0x8B (with the top bit),
// 0xFF, NUL.
TEST_F(TextWriterSinkTest, EveryLengthAndLineEndPlaceIsWrittenInTextMode) {
  const std::string near_line_end(
      "\x0B"
      "\x8A"
      "\x8B"
      "\xFF"
      "\0"
      "Ab",
      7);
  std::string expected;
  for (size_t n = 0; n <= 72; ++n) {
    for (size_t lf = 0; lf <= n; ++lf) {
      std::string text;
      for (size_t i = 0; i < n; ++i) text += near_line_end[i % near_line_end.size()];
      if (lf < n) text[lf] = '\n';
      sink_.Write(text);
      expected += CrLf(text);
    }
  }
  EXPECT_EQ(Written(), expected);
}

TEST_F(TextWriterSinkTest, LineEndsOneAfterAnother) {
  sink_.Write("\n\n");
  sink_.Write("a\n\nb\n");
  sink_.Write(std::string(20, '\n'));
  EXPECT_EQ(Written(), "\r\n\r\na\r\n\r\nb\r\n" + CrLf(std::string(20, '\n')));
}

TEST_F(TextWriterSinkTest, RawTextKeepsItsBytes) {
  sink_.WriteRaw("a\nb\r\n");
  sink_.WriteRaw(std::string(100, '\n'));
  EXPECT_EQ(Written(), "a\nb\r\n" + std::string(100, '\n'));
}

TEST_F(TextWriterSinkTest, FillsOfEverySize) {
  std::string expected;
  for (size_t k = 0; k <= 40; ++k) {
    sink_.WriteFill('.', k);
    sink_.Write("|");
    expected += std::string(k, '.') + "|";
  }
  sink_.WriteFill('\n', 3);
  expected += "\r\n\r\n\r\n";
  EXPECT_EQ(Written(), expected);
}

// Pieces of every kind, far more than the buffer holds, so that each kind
// meets the buffer's end somewhere.
TEST_F(TextWriterSinkTest, PiecesAcrossTheBufferEnd) {
  std::string expected;
  std::string line_ends(3 << 20, 'x');
  for (size_t i = 0; i < line_ends.size(); i += 1000) line_ends[i] = '\n';
  sink_.Write(line_ends);
  expected += CrLf(line_ends);
  for (size_t i = 0; expected.size() < (5u << 20); ++i) {
    size_t n = (i * 37) % 150;
    std::string text(n, static_cast<char>('a' + i % 26));
    if (n > 0 && i % 3 == 0) text[n / 2] = '\n';
    switch (i % 4) {
      case 0:
        sink_.Write(text);
        expected += CrLf(text);
        break;
      case 1:
        sink_.WriteRaw(text);
        expected += text;
        break;
      default:
        sink_.WriteFill('-', n);
        expected += std::string(n, '-');
        break;
    }
  }
  sink_.WriteFill('=', (2 << 20) + 5);
  expected += std::string((2 << 20) + 5, '=');
  EXPECT_EQ(Written(), expected);
}

TEST_F(TextWriterSinkTest, NothingIsWrittenAfterAFailedWrite) {
  platform_.FailWrites("LIST.TXT");
  sink_.Write(std::string(3 << 20, 'x'));
  EXPECT_FALSE(sink_.ok());
  sink_.Write("more");
  sink_.WriteRaw("more");
  sink_.WriteFill(' ', 10);
  EXPECT_FALSE(sink_.Flush());
}

}  // namespace
