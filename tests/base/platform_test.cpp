// The file system's own copy, as every platform without one of its own has it.

#include "base/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace {

TEST(CopyToNewDefaultTest, ANewFileOrNone) {
  struct Row {
    const char* name;
    bool stale;        // a file of the copy's name is there
    bool source;       // the source exists
    bool writes_fail;  // writes to the copy fail
    bool want_ok;
  } rows[] = {
      {"a fresh copy", false, true, false, true},
      {"a stale file replaced", true, true, false, true},
      {"a failed write leaves no copy", false, true, true, false},
      {"a missing source creates nothing", false, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakePlatform fake;
    if (row.source) fake.AddFile("/f/A.ZIP", "archive bytes");
    if (row.stale) fake.AddFile("/f/.krvx-A.ZIP", "stale and longer than the source");
    if (row.writes_fail) fake.FailWrites("/f/.krvx-A.ZIP");
    EXPECT_EQ(fake.CopyToNew("/f/A.ZIP", "/f/.krvx-A.ZIP"), row.want_ok);
    if (row.want_ok) {
      EXPECT_EQ(fake.Content("/f/.krvx-A.ZIP"), "archive bytes");
    } else {
      EXPECT_FALSE(fake.HasFile("/f/.krvx-A.ZIP"));
    }
  }
}

// The file is read in chunks of 64 KiB: its 70,000 bytes take two, and the
// pieces meet inside the first.
TEST(FileHoldsTest, EveryByteInOrderAndNothingMore) {
  std::string bytes(70000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
  const std::string head = bytes.substr(0, 65000);
  const std::string tail = bytes.substr(65000);
  std::string other_tail = tail;
  other_tail[600] ^= 1;                           // byte 65,600: in the second chunk
  const std::string short_tail = tail.substr(1);  // the rows only view it
  struct Row {
    const char* name;
    const char* content;  // the file's, when not `bytes`; nullptr: no file
    bool use_bytes;
    std::vector<std::string_view> pieces;
    bool want;
  } rows[] = {
      {"the same bytes", nullptr, true, {head, tail}, true},
      {"with empty pieces between and after", nullptr, true, {"", head, "", tail, ""}, true},
      {"in one piece", nullptr, true, {bytes}, true},
      {"a byte differs in the second chunk", nullptr, true, {head, other_tail}, false},
      {"the file has a byte more", nullptr, true, {head, short_tail}, false},
      {"the file has a byte less", nullptr, true, {head, tail, "x"}, false},
      {"empty file, no pieces", "", false, {}, true},
      {"empty file, empty pieces", "", false, {"", ""}, true},
      {"a file, no pieces", "x", false, {}, false},
      {"no file", nullptr, false, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakePlatform fake;
    if (row.use_bytes) {
      fake.AddFile("/f/backup.bbs", bytes);
    } else if (row.content) {
      fake.AddFile("/f/backup.bbs", row.content);
    }
    EXPECT_EQ(FileHolds(fake, "/f/backup.bbs", row.pieces), row.want);
  }
}

}  // namespace
