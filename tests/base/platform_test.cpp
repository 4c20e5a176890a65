// The file system's own copy, as every platform without one of its own has it.

#include "base/platform.h"

#include <gtest/gtest.h>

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

}  // namespace
