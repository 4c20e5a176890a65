// Listings made ahead on other threads must be the listings the run would
// have made itself. These tests need a real disk.

#include "base/platform_posix_listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/platform_posix.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// More directories than the window, each with its own names, sizes and times.
class ListingsAheadTest : public ::testing::Test {
 protected:
  static constexpr int kDirs = static_cast<int>(ListingsAhead::kWindow) * 2 + 5;

  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    for (int d = 0; d < kDirs; ++d) {
      const std::string dir = Dir(d);
      fs::create_directories(dir + "/sub");
      for (int f = 0; f < d % 7 + 1; ++f) {
        const std::string name = dir + "/" + (f % 2 ? "file" : "FILE") + std::to_string(f) + ".zip";
        std::ofstream(name) << std::string(static_cast<size_t>(d * 10 + f), 'x');
        const time_t when = 1000000000 + d * 86400 + f * 3601;
        struct timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
      }
      std::ofstream(dir + "/.hidden") << "h";
    }
  }
  std::string Dir(int d) const { return tmp_.Child("area" + std::to_string(d)); }
  std::vector<std::string> AllDirs() const {
    std::vector<std::string> dirs;
    for (int d = 0; d < kDirs; ++d) dirs.push_back(Dir(d));
    return dirs;
  }

  ScopedTempDir tmp_;
};

std::optional<RawListing> ListNow(const std::string& host) {
  const int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return ReadRawListing(fd);
}

void ExpectSameListing(const RawListing& ahead, const RawListing& now, const std::string& where) {
  ASSERT_EQ(ahead.entries.size(), now.entries.size()) << where;
  for (size_t i = 0; i < now.entries.size(); ++i) {
    EXPECT_EQ(ahead.entries[i].name, now.entries[i].name) << where;
    EXPECT_EQ(ahead.entries[i].size, now.entries[i].size) << where;
    EXPECT_EQ(ahead.entries[i].attributes, now.entries[i].attributes) << where;
  }
  EXPECT_EQ(ahead.mtimes, now.mtimes) << where;
  EXPECT_EQ(ahead.names.names, now.names.names) << where;
  EXPECT_EQ(ahead.names.in_order, now.names.in_order) << where;
  EXPECT_EQ(ahead.names.others, now.names.others) << where;
}

TEST_F(ListingsAheadTest, GivesWhatAListingNowGivesAndLeavesTheRestToTheCaller) {
  std::vector<std::string> hosts = AllDirs();
  hosts.push_back(tmp_.Child("missing"));
  hosts.push_back(Dir(3));  // named twice
  ListingsAhead ahead;
  ahead.Start(hosts, 3);
  ASSERT_TRUE(ahead.active());
  for (int d = 0; d < kDirs; ++d) {
    std::optional<RawListing> got = ahead.Take(Dir(d));
    ASSERT_TRUE(got) << d;
    std::optional<RawListing> now = ListNow(Dir(d));
    ASSERT_TRUE(now);
    ExpectSameListing(*got, *now, Dir(d));
  }
  // A failed listing, one taken already and one never asked for are the
  // caller's to make.
  EXPECT_FALSE(ahead.Take(tmp_.Child("missing")));
  EXPECT_FALSE(ahead.Take(Dir(3)));
  EXPECT_FALSE(ahead.Take(tmp_.Child("other")));
  ahead.Stop();
  EXPECT_FALSE(ahead.active());
}

TEST_F(ListingsAheadTest, TakenOutOfOrderOrStoppedHalfWay) {
  ListingsAhead ahead;
  ahead.Start(AllDirs(), 2);
  // Far beyond the window: not started, so the caller lists it, and no
  // thread lists it after.
  EXPECT_FALSE(ahead.Take(Dir(kDirs - 1)));
  for (int d = 0; d < 10; ++d) EXPECT_TRUE(ahead.Take(Dir(d))) << d;
  ahead.Stop();
  EXPECT_FALSE(ahead.Take(Dir(10)));

  // Started again, it lists again.
  ahead.Start({Dir(10), Dir(11)}, 4);
  std::optional<RawListing> again = ahead.Take(Dir(11));
  ASSERT_TRUE(again);
  ExpectSameListing(*again, *ListNow(Dir(11)), Dir(11));
}

// Through the platform: the same entries and dates as without listing
// ahead, failures as before, and our own changes seen.
TEST_F(ListingsAheadTest, PlatformListingsAheadAreTheListingsItWouldMake) {
  const std::string missing = tmp_.Child("missing");
  std::vector<std::string> dirs = AllDirs();
  dirs.insert(dirs.begin() + 1, missing);
  PosixPlatform plain;
  PosixPlatform platform;
  platform.ExpectListings(dirs);
  for (int d = 0; d < kDirs / 2; ++d) {
    std::optional<std::vector<DirEntry>> got = platform.ListDirectory(Dir(d) + "/");
    std::optional<std::vector<DirEntry>> want = plain.ListDirectory(Dir(d) + "/");
    ASSERT_TRUE(got && want) << d;
    ASSERT_EQ(got->size(), want->size()) << d;
    for (size_t i = 0; i < want->size(); ++i) {
      EXPECT_EQ((*got)[i].name, (*want)[i].name);
      EXPECT_EQ((*got)[i].size, (*want)[i].size);
      EXPECT_EQ((*got)[i].write_date, (*want)[i].write_date);
      EXPECT_EQ((*got)[i].write_time, (*want)[i].write_time);
      EXPECT_EQ((*got)[i].attributes, (*want)[i].attributes);
    }
    if (d == 0) {
      EXPECT_FALSE(plain.ListDirectory(missing));
      EXPECT_FALSE(platform.ListDirectory(missing));
      EXPECT_EQ(platform.LastErrorText(), plain.LastErrorText());
      EXPECT_FALSE(platform.LastErrorText().empty());
    }
  }
  // A file we make is in the listing, whatever was listed ahead.
  const int later = kDirs / 2 + 1;
  ASSERT_TRUE(platform.OpenWrite(Dir(later) + "/NEW.ZIP", WriteMode::kCreateNew));
  std::optional<std::vector<DirEntry>> changed = platform.ListDirectory(Dir(later));
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->size(), static_cast<size_t>(later % 7 + 2));
  platform.EndExpectedListings();
}

}  // namespace
