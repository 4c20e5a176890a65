// These tests need a real disk: each works in its own scoped temporary directory.

#include "base/platform_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/resident.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Writes through the standard library, not the platform, so to the platform this is a change made
// by another program. An existing file is cut to the new content, and a link at the path is
// followed.
void WriteHostFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// A missing file reads as an empty string, so comparing with "" does not prove that the file
// exists.
std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A board path of a host path: drive letter and backslashes.
std::string Dos(const std::string& host) {
  // For example, /tmp/x becomes C:\tmp\x.
  std::string out = "C:" + host;
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

// Sets access and modification time alike. A failed ASSERT here leaves this helper but not the
// test that called it.
void SetMtime(const std::string& path, time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Takes the year in full and the month from 1, and reads them in the zone in force at the call.
// With tm_isdst at -1, mktime works out for itself whether summer time applies.
time_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
  struct tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

// The current directory belongs to the whole process, so it is put back on every way out of a
// test, a failed ASSERT included. As a local of the test body it goes before the fixture, so the
// temporary directory is no longer the current one when it is removed.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::string& dir) : saved_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~ScopedCurrentDir() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// Gives a test its own temporary directory and its own platform, so names remembered by one
// platform cannot answer for another test. Files are mostly set up behind the platform's back and
// then looked at through it, or the other way round.
class PlatformPosixTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes the test framework skip the test body, so no test runs with an
  // empty root.
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    root_ = tmp_.path();
  }
  // Joins the text as it stands, with no case mapping, so the result serves both as a host path
  // and as a path for the platform to map.
  std::string P(const std::string& rel) const { return root_ + "/" + rel; }

  // Declared first and so destroyed last: the platform is gone before its directory is removed.
  ScopedTempDir tmp_;
  std::string root_;
  PosixPlatform platform_;
};

// Needs a file system that tells case apart, since ABC and abc must be two directories. Only ABC
// holds the file "one".
TEST_F(PlatformPosixTest, MapsBoardPathsToHostPaths) {
  fs::create_directories(P("Dir/Sub"));
  fs::create_directories(P("ABC"));
  fs::create_directories(P("abc"));
  WriteHostFile(P("Dir/Sub/File.TXT"), "x");
  WriteHostFile(P("ABC/one"), "x");

  struct Case {
    const char* name;
    std::string board;
    std::string host;
  };
  // An exact name goes before a case variant, and among variants the lowest bytes win: "Abc"
  // matches neither directory exactly, and "ABC" comes before "abc" because 0x41 is below 0x61.
  // From the first component that is not found, the rest is kept as typed. Runs of separators
  // become one slash, also at the end.
  const Case cases[] = {
      {"exact", P("Dir/Sub/File.TXT"), P("Dir/Sub/File.TXT")},
      {"every component by case", P("dir/SUB/file.txt"), P("Dir/Sub/File.TXT")},
      {"drive and backslashes", Dos(root_) + "\\DIR\\sub\\FILE.txt", P("Dir/Sub/File.TXT")},
      {"lower-case drive", "d:" + root_ + "/dir/sub/file.txt", P("Dir/Sub/File.TXT")},
      {"mixed separators", root_ + "\\dir/sub\\File.txt", P("Dir/Sub/File.TXT")},
      {"repeated separators", root_ + "//dir\\\\sub/file.txt", P("Dir/Sub/File.TXT")},
      {"exact, repeated separators", root_ + "//Dir\\\\Sub/File.TXT", P("Dir/Sub/File.TXT")},
      {"exact, trailing separators", root_ + "\\Dir//", P("Dir/")},
      {"new name keeps its spelling", P("dir/sub/New.Txt"), P("Dir/Sub/New.Txt")},
      {"missing directory keeps the rest", P("dir/Gone/File.TXT"), P("Dir/Gone/File.TXT")},
      {"trailing separator kept", Dos(root_) + "\\DIR\\", P("Dir/")},
      {"first variant in byte order", P("Abc/one"), P("ABC/one")},
      {"exact variant wins", P("abc"), P("abc")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform_.MapToHostPath(c.board), c.host) << c.name;
  }
}

TEST_F(PlatformPosixTest, RelativePathStaysRelative) {
  fs::create_directories(P("Work"));
  WriteHostFile(P("Work/Data.Bin"), "x");
  ScopedCurrentDir cd(root_);
  // Dropping the drive from "C:WORK" leaves a path with no leading separator, which must not turn
  // into an absolute one.
  EXPECT_EQ(platform_.MapToHostPath("C:WORK\\data.bin"), "Work/Data.Bin");
  EXPECT_EQ(platform_.MapToHostPath("work/data.bin"), "Work/Data.Bin");
  EXPECT_TRUE(platform_.FileExists("WORK\\DATA.BIN"));
  EXPECT_TRUE(platform_.DirectoryExists("c:work"));
}

// What other programs are handed: the mapped path, made absolute from the
// current directory.
TEST_F(PlatformPosixTest, HostPathIsAbsolute) {
  fs::create_directories(P("Work/Tmp"));
  WriteHostFile(P("Work/Data.Bin"), "x");
  ScopedCurrentDir cd(root_);
  // The current directory comes back with links resolved, so the expected prefix is resolved too,
  // in case the temporary directory is reached through a link. The absolute row expects its own
  // prefix unchanged.
  const std::string here = fs::canonical(root_).string();
  struct Case {
    const char* name;
    std::string board;
    std::string host;
  };
  const Case cases[] = {
      {"absolute, drive and backslashes", Dos(P("WORK\\data.bin")), P("Work/Data.Bin")},
      {"relative with a drive", "C:WORK\\data.bin", here + "/Work/Data.Bin"},
      {"relative with a backslash", "work\\tmp", here + "/Work/Tmp"},
      {"relative, trailing separator", "work\\TMP\\", here + "/Work/Tmp/"},
      {"dot", ".\\work", here + "/Work"},
      {"missing name keeps its spelling", "work\\New.Txt", here + "/Work/New.Txt"},
      {"empty: the current directory", "", here},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform_.HostPath(c.board), c.host) << c.name;
  }
}

TEST_F(PlatformPosixTest, CreatedFileTakesExistingVariantName) {
  WriteHostFile(P("files.bbs"), "old list\n");
  // Opening under another case must write to the file that is there. A second file beside it would
  // leave two lists that differ only in case.
  auto out = platform_.OpenWrite(Dos(P("FILES.BBS")), WriteMode::kTruncate);
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->Write("new"));
  ASSERT_TRUE(out->Close());
  EXPECT_EQ(ReadHostFile(P("files.bbs")), "new");
  EXPECT_FALSE(fs::exists(P("FILES.BBS")));

  WriteHostFile(P("list.tmp"), "renamed");
  // Both ends are mapped: the source is found as list.tmp and the target takes the name files.bbs
  // that is on disk.
  ASSERT_TRUE(platform_.RenameFile(P("LIST.TMP"), P("Files.Bbs")));
  EXPECT_EQ(ReadHostFile(P("files.bbs")), "renamed");
  EXPECT_FALSE(fs::exists(P("Files.Bbs")));
  EXPECT_FALSE(fs::exists(P("list.tmp")));

  WriteHostFile(P("files.bak"), "old backup");
  ASSERT_TRUE(platform_.LinkOrCopy(P("FILES.BBS"), P("FILES.Bak")));
  EXPECT_EQ(ReadHostFile(P("files.bak")), "renamed");
  EXPECT_FALSE(fs::exists(P("FILES.Bak")));
}

// Covers the two ways a remembered directory can go stale: another program adds a name, or this
// platform does. The first is noticed by the directory's times, which works only when the last
// change lies far enough back.
TEST_F(PlatformPosixTest, CaseLookupsSeeEveryChangeSinceTheLastListing) {
  fs::create_directories(P("Quiet"));
  fs::create_directories(P("Ours"));
  // Names of a directory that has not changed for a while are kept between looks.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));

  // This miss makes the platform read the directory's names, so the lookups after it have
  // something remembered to be wrong about.
  EXPECT_EQ(platform_.MapToHostPath(P("Quiet/FILES.BB$")), P("Quiet/FILES.BB$"));
  WriteHostFile(P("Quiet/files.bak"), "made by another program");
  EXPECT_EQ(platform_.MapToHostPath(P("Quiet/FILES.BAK")), P("Quiet/files.bak"));
  // Changed a moment ago: another change in the same clock tick leaves the
  // directory's times as they were, so it is listed again.
  WriteHostFile(P("Quiet/files.new"), "x");
  EXPECT_EQ(platform_.MapToHostPath(P("Quiet/FILES.NEW")), P("Quiet/files.new"));

  EXPECT_EQ(platform_.MapToHostPath(P("Ours/FILES.BB$")), P("Ours/FILES.BB$"));
  // The returned file is dropped and closed at once; creating the name is all that is needed here.
  ASSERT_TRUE(platform_.OpenWrite(P("Ours/NEW.TMP"), WriteMode::kTruncate));
  EXPECT_EQ(platform_.MapToHostPath(P("Ours/new.tmp")), P("Ours/NEW.TMP"));
  EXPECT_EQ(platform_.MapToHostPath(P("Ours/FILES.BB$")), P("Ours/FILES.BB$"));
}

TEST_F(PlatformPosixTest, HeldNamesKeepTheirSpellingUntilReleased) {
  fs::create_directories(P("Area"));
  WriteHostFile(P("Area/files.bak"), "old backup");
  {
    // From here to the end of the block the two names are held. One has a variant on disk and the
    // other does not exist yet, so both kinds of answer are covered.
    HeldNames held(platform_, {P("Area/FILES.BB$"), P("Area/FILES.BAK")});
    EXPECT_EQ(platform_.MapToHostPath(P("Area/FILES.BAK")), P("Area/files.bak"));
    ASSERT_TRUE(platform_.OpenWrite(P("Area/FILES.BB$"), WriteMode::kTruncate));
    ASSERT_TRUE(platform_.LinkOrCopy(P("Area/FILES.BB$"), P("Area/FILES.BAK")));
    EXPECT_EQ(platform_.MapToHostPath(P("Area/FILES.BB$")), P("Area/FILES.BB$"));
  }
  // FILES.BB$ was created and nothing was written to it, so the backup made from it is empty. "old
  // backup" here would mean the held name led somewhere else.
  EXPECT_EQ(ReadHostFile(P("Area/files.bak")), "");
  EXPECT_FALSE(fs::exists(P("Area/FILES.BAK")));
  // Released: the next look goes to the disk again.
  ASSERT_TRUE(platform_.RemoveFile(P("Area/files.bak")));
  EXPECT_EQ(platform_.MapToHostPath(P("Area/FILES.BAK")), P("Area/FILES.BAK"));
  EXPECT_EQ(platform_.MapToHostPath(P("Area/files.bb$")), P("Area/FILES.BB$"));
}

TEST_F(PlatformPosixTest, HeldNamesBelongToTheirPlatform) {
  fs::create_directories(P("Area"));
  WriteHostFile(P("Area/files.bak"), "old backup");
  HeldNames held(platform_, {P("Area/FILES.BAK")});
  // Removed behind the platform's back. The holder goes on giving the old spelling although the
  // file is gone, while a second platform looks at the disk and finds nothing to match.
  ASSERT_TRUE(fs::remove(P("Area/files.bak")));
  PosixPlatform other;
  EXPECT_EQ(other.MapToHostPath(P("Area/FILES.BAK")), P("Area/FILES.BAK"));
  EXPECT_EQ(platform_.MapToHostPath(P("Area/FILES.BAK")), P("Area/files.bak"));
}

TEST_F(PlatformPosixTest, WriteModes) {
  WriteHostFile(P("a.txt"), "0123456789");
  {
    auto out = platform_.OpenWrite(P("A.TXT"), WriteMode::kAppend);
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->Write("ab"));
    ASSERT_TRUE(out->Close());
  }
  EXPECT_EQ(ReadHostFile(P("a.txt")), "0123456789ab");
  // kCreateNew must fail for a case variant too: A.TXT does not exist under that spelling, but
  // a.txt does.
  EXPECT_FALSE(platform_.OpenWrite(P("A.TXT"), WriteMode::kCreateNew));
  {
    auto out = platform_.OpenWrite(P("A.TXT"), WriteMode::kTruncate);
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->Write("z"));
    ASSERT_TRUE(out->Sync());
    ASSERT_TRUE(out->Close());
  }
  EXPECT_EQ(ReadHostFile(P("a.txt")), "z");
  {
    auto out = platform_.OpenWrite(P("new.txt"), WriteMode::kCreateNew);
    ASSERT_TRUE(out);
    std::string big(200000, 'q');  // larger than the write buffer
    // A short write before and after the large one shows that buffered bytes and bytes too many
    // for the buffer reach the file in the order they were written.
    ASSERT_TRUE(out->Write("<"));
    ASSERT_TRUE(out->Write(big));
    ASSERT_TRUE(out->Write(">"));
    ASSERT_TRUE(out->Close());
    EXPECT_EQ(ReadHostFile(P("new.txt")), "<" + big + ">");
  }
  EXPECT_FALSE(platform_.OpenWrite(P("missing/dir/x"), WriteMode::kTruncate));
}

// Every write to the Linux device /dev/full fails for lack of space. Once a flush has failed, the
// error must stick: later writes and the close report it as well, so a caller that checks only the
// end still learns of it.
TEST_F(PlatformPosixTest, WriteErrorsAreReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "/dev/full is not available";
  auto out = platform_.OpenWrite("/dev/full", WriteMode::kAppend);
  ASSERT_TRUE(out);
  (void)out->Write("buffered");
  EXPECT_FALSE(out->Flush());
  EXPECT_FALSE(out->Write("more"));
  EXPECT_FALSE(out->Close());
}

TEST_F(PlatformPosixTest, CloseReportsTheFinalFlush) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "/dev/full is not available";
  auto out = platform_.OpenWrite("/dev/full", WriteMode::kAppend);
  ASSERT_TRUE(out);
  // The text is small enough to be held back, so this write succeeds. The failure can first show
  // when Close sends the bytes out.
  ASSERT_TRUE(out->Write("buffered"));
  EXPECT_FALSE(out->Close());
}

TEST_F(PlatformPosixTest, ReadsFiles) {
  // The length is given because a plain literal would end at the NUL. The CR LF checks that no
  // newline translation takes place.
  WriteHostFile(P("Data.Bin"), std::string("a\0b\r\n", 5));
  auto in = platform_.OpenRead(P("DATA.BIN"));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->Size(), 5u);
  EXPECT_EQ(ReadWholeFile(platform_, Dos(P("data.bin"))), std::string("a\0b\r\n", 5));
  EXPECT_EQ(platform_.FileSize(P("data.bin")), 5u);
  EXPECT_FALSE(platform_.OpenRead(P("nothing")));
  EXPECT_FALSE(platform_.OpenRead(root_));
  EXPECT_EQ(ReadWholeFile(platform_, P("nothing")), std::nullopt);
}

// A board with one download directory, and beside it what an uploader's
// links may point at. Every case must come back at once: the alarm ends a
// run that would wait on the FIFO.
TEST_F(PlatformPosixTest, ReadsOnlyRegularFilesAndLinksIntoTheBoard) {
  fs::create_directories(P("board/up/sub"));
  fs::create_directories(P("secret"));
  WriteHostFile(P("board/up/Files.Bbs"), "LISTED.ZIP  a file\n");
  WriteHostFile(P("board/other.bbs"), "other\n");
  WriteHostFile(P("secret/passwd"), "root:x:0:0\n");
  ASSERT_EQ(mkfifo(P("board/up/fifo.zip").c_str(), 0644), 0);
  fs::create_symlink(P("board/up/Files.Bbs"), P("board/up/inside"));
  // A relative target is resolved from the directory that holds the link, so this leads through
  // board/up/sub back to board/up/Files.Bbs.
  fs::create_symlink("sub/../Files.Bbs", P("board/up/relative"));
  fs::create_symlink(P("secret/passwd"), P("board/up/outside"));
  // Two steps up from board/up is the test's root, so this reaches the same file as the absolute
  // link "outside".
  fs::create_symlink("../../secret/passwd", P("board/up/climbs"));
  fs::create_symlink(P("secret/none"), P("board/up/dangling"));
  fs::create_symlink("../../secret/none", P("board/up/dangling_climbs"));
  fs::create_symlink(P("board/other.bbs"), P("board/up/beside"));
  fs::create_symlink(P("board/up/fifo.zip"), P("board/up/to_fifo"));
  fs::create_symlink("/dev/null", P("board/up/device"));
  // The refusal names the target with its links resolved, so the expected text must be built from
  // the canonical path.
  const std::string real_secret = fs::canonical(P("secret/passwd")).string();
  const std::string outside_reason = "symbolic link to " + real_secret + " outside the board";
  // A dangling target has no canonical path of its own. Its directory is resolved and the last
  // name is put after it.
  const std::string dangling_reason = "symbolic link to " + fs::canonical(P("secret")).string() +
                                      "/none outside the board";

  struct Case {
    const char* name;
    std::string path;
    bool ruled;          // after KeepReadsInside(board/up)
    const char* bytes;   // null: not read
    std::string reason;  // when refused
  };
  const Case cases[] = {
      {"plain file", P("board/up/FILES.BBS"), true, "LISTED.ZIP  a file\n", ""},
      {"link inside", P("board/up/inside"), true, "LISTED.ZIP  a file\n", ""},
      {"relative link inside", P("board/up/relative"), true, "LISTED.ZIP  a file\n", ""},
      {"link outside", P("board/up/outside"), true, nullptr, outside_reason},
      {"relative link outside", P("board/up/climbs"), true, nullptr, outside_reason},
      {"dangling link outside", P("board/up/dangling"), true, nullptr, dangling_reason},
      {"dangling link climbing out", P("board/up/dangling_climbs"), true, nullptr, dangling_reason},
      {"link to the second root", P("board/up/beside"), true, "other\n", ""},
      {"link outside, no rule", P("board/up/outside"), false, "root:x:0:0\n", ""},
      {"FIFO", P("board/up/fifo.zip"), false, nullptr, "a FIFO, not a regular file"},
      {"link to a FIFO", P("board/up/to_fifo"), true, nullptr, "a FIFO, not a regular file"},
      {"device", "/dev/null", false, nullptr, "a device, not a regular file"},
      {"link to a device", P("board/up/device"), true, nullptr,
       "symbolic link to /dev/null outside the board"},
      {"directory", P("board/up/sub"), false, nullptr, "Is a directory"},
  };
  // One root is in board spelling with a trailing separator, the other a plain host path, so both
  // forms must be understood. The second also contains the first, which is what lets the link to
  // board/other.bbs through.
  const std::vector<std::string> roots{Dos(P("board/up")) + "\\", P("board")};
  alarm(20);
  for (const Case& c : cases) {
    // A new platform for each case, so neither the rule nor the last error carries over from the
    // case before.
    PosixPlatform platform;
    if (c.ruled) platform.KeepReadsInside(roots);
    // The same path is read through both ways of getting a file's bytes, which must agree on what
    // they refuse and why.
    for (bool whole : {false, true}) {
      std::optional<std::string> bytes;
      if (whole) {
        if (std::unique_ptr<WholeFile> file = platform.OpenWholeFile(c.path)) {
          bytes = std::string(file->bytes());
        }
      } else {
        bytes = ReadWholeFile(platform, c.path);
      }
      ASSERT_EQ(bytes.has_value(), c.bytes != nullptr) << c.name << (whole ? ", whole" : "");
      if (c.bytes) {
        EXPECT_EQ(*bytes, c.bytes) << c.name;
        EXPECT_FALSE(platform.LastReadRefused()) << c.name;
      } else {
        // A FIFO, a device and a directory count as refused even with no rule set. The rule adds
        // the check on where links lead.
        EXPECT_TRUE(platform.LastReadRefused()) << c.name;
        EXPECT_EQ(platform.LastErrorText(), c.reason) << c.name;
      }
    }
  }
  // Takes the alarm back. Left pending, it would end the whole process during some later test.
  alarm(0);
  // Refused files are left where they were.
  EXPECT_TRUE(fs::is_fifo(P("board/up/fifo.zip")));
  EXPECT_TRUE(fs::is_symlink(P("board/up/outside")));
  EXPECT_EQ(ReadHostFile(P("secret/passwd")), "root:x:0:0\n");
}

// Callers can tell "not there" from "there but not to be read": a missing file fails with the
// system's reason and without the refused mark, also while a rule is in force.
TEST_F(PlatformPosixTest, AMissingFileIsNotRefused) {
  platform_.KeepReadsInside(std::vector<std::string>{root_});
  EXPECT_FALSE(platform_.OpenRead(P("nothing")));
  EXPECT_FALSE(platform_.LastReadRefused());
  EXPECT_EQ(platform_.LastErrorText(), "No such file or directory");
}

TEST_F(PlatformPosixTest, LiftedRuleFollowsLinksAgain) {
  fs::create_directories(P("up"));
  WriteHostFile(P("far"), "far\n");
  fs::create_symlink(P("far"), P("up/link"));
  platform_.KeepReadsInside(std::vector<std::string>{P("up")});
  // The file "far" lies beside "up", one level above the allowed root.
  EXPECT_EQ(ReadWholeFile(platform_, P("up/link")), std::nullopt);
  // An empty list of roots lifts the rule; it does not forbid everything.
  platform_.KeepReadsInside({});
  EXPECT_EQ(ReadWholeFile(platform_, P("up/link")), "far\n");
}

TEST_F(PlatformPosixTest, RemovesReadOnlyFile) {
  WriteHostFile(P("Locked.Txt"), "x");
  fs::permissions(P("Locked.Txt"), fs::perms::owner_read);
  // Removing a name needs write permission on the directory, not on the file, so the read-only
  // mode must not get in the way.
  EXPECT_TRUE(platform_.RemoveFile(Dos(P("LOCKED.TXT"))));
  EXPECT_FALSE(fs::exists(P("Locked.Txt")));
  EXPECT_FALSE(platform_.RemoveFile(P("LOCKED.TXT")));
}

TEST_F(PlatformPosixTest, LinkOrCopyReplacesTarget) {
  WriteHostFile(P("list"), "current");
  WriteHostFile(P("backup"), "stale");
  ASSERT_TRUE(platform_.LinkOrCopy(P("list"), P("backup")));
  EXPECT_EQ(ReadHostFile(P("backup")), "current");
  // On one file system the two names belong to one file, so a link was made and not a copy.
  EXPECT_TRUE(fs::equivalent(P("list"), P("backup")));
  // Linking again over the same file leaves no stray names behind.
  ASSERT_TRUE(platform_.LinkOrCopy(P("list"), P("BACKUP")));
  // The two are list and backup. A rename between two names of one file does nothing and leaves
  // both in place, so a temporary name used for the swap would remain as a third entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 2);

  ASSERT_TRUE(platform_.LinkOrCopy(P("list"), P("fresh")));
  EXPECT_EQ(ReadHostFile(P("fresh")), "current");
  EXPECT_FALSE(platform_.LinkOrCopy(P("nothing"), P("other")));
}

TEST_F(PlatformPosixTest, LockFileIsExclusiveAndGoesWithItsHolder) {
  // Starts as kBusy so that the kNone below shows the call set it.
  LockFailure failure = LockFailure::kBusy;
  std::unique_ptr<FileLock> first = platform_.TryLockFile(P("korvex.lck"), failure);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(failure, LockFailure::kNone);
  EXPECT_TRUE(fs::exists(P("korvex.lck")));
  // flock locks belong to the open file, so a second open conflicts even here.
  EXPECT_EQ(platform_.TryLockFile(P("korvex.lck"), failure), nullptr);
  EXPECT_EQ(failure, LockFailure::kBusy);
  // A child process sees the lock as well, and does not inherit it.
  std::string probe = "flock -n " + P("korvex.lck") + " true";
  EXPECT_NE(platform_.RunCommand(probe, "", CommandCapture{}), 0);
  // The lock lives as long as the FileLock object. If the first probe's child had kept a copy of
  // the descriptor, the lock could outlast this.
  first.reset();
  EXPECT_EQ(platform_.RunCommand(probe, "", CommandCapture{}), 0);
  EXPECT_NE(platform_.TryLockFile(P("korvex.lck"), failure), nullptr);
}

TEST_F(PlatformPosixTest, LockFileThatCannotBeOpened) {
  // Starts as kNone, so the kCannotOpen below must come from the call. Callers need it apart from
  // kBusy, which says that another holder has the file open and locked.
  LockFailure failure = LockFailure::kNone;
  EXPECT_EQ(platform_.TryLockFile(P("no/such/dir/korvex.lck"), failure), nullptr);
  EXPECT_EQ(failure, LockFailure::kCannotOpen);
}

// Each failed call leaves the system's reason; the next call that succeeds
// clears it. A file in the place of a directory stops root too.
TEST_F(PlatformPosixTest, LastErrorTextIsTheReasonOfTheLastFailedCall) {
  std::ofstream(P("plain")) << "x";
  LockFailure failure = LockFailure::kNone;
  // A path that goes through a plain file fails for any user, whereas a missing permission would
  // not stop root.
  EXPECT_EQ(platform_.OpenWrite(P("plain/FILES.BBS"), WriteMode::kTruncate), nullptr);
  EXPECT_EQ(platform_.LastErrorText(), "Not a directory");
  // A call that succeeds in between shows that the text is cleared and does not linger from the
  // failure before.
  EXPECT_NE(platform_.OpenRead(P("plain")), nullptr);
  EXPECT_EQ(platform_.LastErrorText(), "");
  EXPECT_EQ(platform_.OpenRead(P("missing")), nullptr);
  EXPECT_EQ(platform_.LastErrorText(), "No such file or directory");
  EXPECT_EQ(platform_.OpenRead(root_), nullptr);
  EXPECT_EQ(platform_.LastErrorText(), "Is a directory");
  EXPECT_FALSE(platform_.RenameFile(P("missing"), P("other")));
  EXPECT_EQ(platform_.LastErrorText(), "No such file or directory");
  EXPECT_EQ(platform_.TryLockFile(P("plain/korvex.lck"), failure), nullptr);
  EXPECT_EQ(platform_.LastErrorText(), "Not a directory");
  EXPECT_EQ(platform_.HostPath("C:" + P("PLAIN")), P("plain"));
}

// The handler only notes the first signal; the process goes on. In a child,
// since the handlers stay for the rest of the process.
TEST(PlatformPosixInterruptTest, SignalsAreNotedNotActedOn) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PosixPlatform platform;
    // Must be 0, meaning no signal so far. The child reports this through its exit code, because
    // an EXPECT that failed here would not reach the parent's results.
    int before = platform.InterruptSignal();
    PosixPlatform::CatchInterrupts();
    // raise returns after the handler has run, so the order is fixed: SIGHUP is noted first and
    // SIGTERM must not replace it. Without the handlers, SIGHUP would end the child and the parent
    // would see no normal exit.
    raise(SIGHUP);
    raise(SIGTERM);
    _exit(before == 0 && platform.InterruptSignal() == SIGHUP ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(PlatformPosixTest, ListsRegularFilesInFoldedOrder) {
  // The names are created out of order, with two that differ only in case. The dot file must stay
  // out of the listing, as must the directory, the link to it and the dangling link made below.
  for (const char* name : {"b.txt", "a.TXT", "A.txt", "C", "_x", ".hidden"}) {
    WriteHostFile(P(name), "12345");
  }
  fs::create_directories(P("subdir"));
  fs::create_symlink(P("subdir"), P("dirlink"));
  fs::create_symlink(P("b.txt"), P("filelink"));
  fs::create_symlink(P("gone"), P("dangling"));

  auto listing = platform_.ListDirectory(Dos(root_) + "\\");
  ASSERT_TRUE(listing);
  std::vector<std::string> names;
  for (const DirEntry& e : *listing) names.push_back(e.name);
  // Folded names: "_" (0x5F) comes before the lower-case letters; equal folds go by raw bytes.
  EXPECT_EQ(names, (std::vector<std::string>{"_x", "A.txt", "a.TXT", "b.txt", "C", "filelink"}));
  for (const DirEntry& e : *listing) {
    // For filelink too: the size is that of the file it leads to, not the length of the link's own
    // target text.
    EXPECT_EQ(e.size, 5u) << e.name;
    EXPECT_EQ(e.attributes, 0x20) << e.name;
  }

  auto without_separator = platform_.ListDirectory(root_);
  ASSERT_TRUE(without_separator);
  EXPECT_EQ(without_separator->size(), names.size());
  // No listing at all is different from an empty one: a missing path and a path to a plain file
  // both give nullopt.
  EXPECT_EQ(platform_.ListDirectory(P("nothing/")), std::nullopt);
  EXPECT_EQ(platform_.ListDirectory(P("b.txt")), std::nullopt);
}

TEST_F(PlatformPosixTest, ListingTimesSizesAndAttributes) {
  for (const char* name : {"early", "late", "normal", "huge", "readonly"}) {
    WriteHostFile(P(name), "x");
  }
  // Times outside what a DOS date can hold are pulled to the nearest end. 1970 becomes 1980-01-01
  // 00:00:00, and the year 2200 below becomes 2107-12-31 23:59:58, since the year field ends at
  // 1980 + 127.
  SetMtime(P("early"), 0);
  SetMtime(P("late"), LocalSeconds(2200, 6, 1, 12, 0, 0));
  // DOS times count in steps of two seconds, so 31 seconds is expected back as 30.
  SetMtime(P("normal"), LocalSeconds(2020, 6, 15, 13, 45, 31));
  int fd = open(P("huge").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // Growing the file this way leaves a hole, so the 5 GiB take up next to no disk space.
  if (ftruncate(fd, 5LL * 1024 * 1024 * 1024) != 0) {
    close(fd);
    GTEST_SKIP() << "no sparse 5 GiB file on this file system";
  }
  close(fd);
  // With no write permission left, the attributes become 0x21: the usual 0x20 with the lowest bit
  // set.
  fs::permissions(P("readonly"), fs::perms::owner_read | fs::perms::group_read);

  auto listing = platform_.ListDirectory(root_ + "/");
  ASSERT_TRUE(listing);
  ASSERT_EQ(listing->size(), 5u);
  struct Expect {
    const char* name;
    uint16_t date;
    uint16_t time;
    uint64_t size;
    uint8_t attributes;
  };
  const DosDateTime normal = PackDosDateTime({2020, 6, 15, 13, 45, 30});
  // In the order the listing returns, since entries are compared by position. A date of 0 marks
  // files whose time was not set and so cannot be predicted; their date and time are left
  // unchecked.
  const Expect expected[] = {
      {"early", (1 << 5) | 1, 0, 1, 0x20},
      // Past 32 bits the listing gives the real size.
      {"huge", 0, 0, uint64_t{5} << 30, 0x20},
      {"late", (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29, 1, 0x20},
      {"normal", normal.date, normal.time, 1, 0x20},
      {"readonly", 0, 0, 1, 0x21},
  };
  for (size_t i = 0; i < 5; ++i) {
    const DirEntry& e = (*listing)[i];
    const Expect& x = expected[i];
    ASSERT_EQ(e.name, x.name);
    if (x.date != 0) {
      EXPECT_EQ(e.write_date, x.date) << x.name;
      EXPECT_EQ(e.write_time, x.time) << x.name;
    }
    EXPECT_EQ(e.size, x.size) << x.name;
    EXPECT_EQ(e.attributes, x.attributes) << x.name;
  }
}

// The listing converts times through a cached offset per hour; it must date
// every file as localtime does, also next to a change of offset.
TEST_F(PlatformPosixTest, ListingDatesAgreeWithLocalTimeAcrossZoneChanges) {
  struct Zone {
    const char* name;
    const char* tz;
    time_t change;  // a change of offset in the zone, UTC
  };
  // The changes fall at different places within a UTC hour. In NST3:30 the clock moves at 02:00
  // local time, which is 05:30 UTC, so one UTC hour holds two offsets and a single offset kept for
  // that hour would misdate half of it.
  const Zone zones[] = {
      {"UTC", "UTC0", 1774746000},
      {"summer time on the hour", "CET-1CEST,M3.5.0,M10.5.0/3", 1774746000},  // 2026-03-29 01:00
      {"back to winter time", "CET-1CEST,M3.5.0,M10.5.0/3", 1792890000},      // 2026-10-25 01:00
      {"change on the half hour", "NST3:30NDT,M3.2.0,M11.1.0", 1772947800},   // 2026-03-08 05:30
      {"half-hour zone", "IST-5:30", 1774746000},
  };
  // Seconds from the change. They straddle the change itself and the half-hour and hour marks
  // around it by one second, with a day before as a plain case.
  const long offsets[] = {-86400, -3601, -3600, -1801, -1, 0, 1, 59, 1799, 3599, 3600, 7200};
  // TZ is shared by the whole process. Its old value is kept so that tests run after this one see
  // the zone they started with.
  std::optional<std::string> saved;
  if (const char* v = getenv("TZ")) saved = v;
  for (const Zone& zone : zones) {
    SCOPED_TRACE(zone.name);
    setenv("TZ", zone.tz, 1);
    // Makes the C library take up the new TZ. Without it, conversions could go on in the previous
    // zone.
    tzset();
    fs::remove_all(P("d"));
    fs::create_directories(P("d"));
    for (size_t i = 0; i < std::size(offsets); ++i) {
      const std::string name = P("d/f" + std::to_string(i));
      WriteHostFile(name, "x");
      SetMtime(name, zone.change + offsets[i]);
    }
    auto listing = platform_.ListDirectory(P("d"));
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->size(), std::size(offsets));
    for (const DirEntry& e : *listing) {
      // GetFileTime converts one file by itself and serves as the reference for what the listing
      // says.
      std::optional<DosDateTime> direct = platform_.GetFileTime(P("d/" + e.name));
      ASSERT_TRUE(direct);
      EXPECT_EQ(e.write_date, direct->date) << e.name;
      EXPECT_EQ(e.write_time, direct->time) << e.name;
    }
  }
  // Unset and empty are not the same: without TZ the system's own zone applies, while an empty
  // value means UTC. So a variable that was missing is removed again.
  if (saved) {
    setenv("TZ", saved->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST_F(PlatformPosixTest, WholeFileGivesEveryByte) {
  std::string big(300000, '\0');
  // The pattern repeats after 251 bytes, and a page of 4096 is not a multiple of that (4096 % 251
  // is 80), so a page in the wrong place would change the content.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  WriteHostFile(P("Big.DB"), big);
  // A mapping of length zero is an error, so an empty file needs its own path. It must still give
  // an object with no bytes, not the null that stands for a failure.
  WriteHostFile(P("empty"), "");
  struct Case {
    const char* name;
    std::string path;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"mapped, by any case", Dos(P("big.db")), big},
      {"empty", P("empty"), std::string()},
      {"missing", P("nothing"), std::nullopt},
      {"directory", root_, std::nullopt},
  };
  for (const Case& c : cases) {
    std::unique_ptr<WholeFile> file = platform_.OpenWholeFile(c.path);
    ASSERT_EQ(file != nullptr, c.bytes.has_value()) << c.name;
    if (file) {
      EXPECT_EQ(file->bytes(), *c.bytes) << c.name;
    }
  }
}

// A mapped file gives back the pages before the point named, and reads the
// same bytes again after.
TEST_F(PlatformPosixTest, WholeFileReleasesPagesAndReadsThemAgain) {
  const size_t size = size_t{4} << 20;
  std::string content(size, '\0');
  for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 13 % 251);
  WriteHostFile(P("files.db"), content);
  std::unique_ptr<WholeFile> file = platform_.OpenWholeFile(P("files.db"));
  ASSERT_NE(file, nullptr);
  // Comparing all bytes touches every page, which is what brings the whole mapping into memory for
  // the measurement below.
  ASSERT_EQ(file->bytes(), content);
  const void* start = file->bytes().data();
  // Empty where the figure cannot be had. The checks on memory are then passed over, while those
  // on the content still run.
  const std::optional<size_t> all = ResidentBytesOfMapping(start);
  if (all) {
    EXPECT_EQ(*all, size);
  }

  // The system may let more go (a huge page mapped whole is dropped whole).
  file->ReleaseBefore(size / 2 + 1);
  if (std::optional<size_t> half = ResidentBytesOfMapping(start); all && half) {
    EXPECT_LT(*half, size / 2);
  }
  EXPECT_EQ(file->bytes(), content);
  // Past the end: the whole mapping, nothing beyond it.
  file->ReleaseBefore(size + 12345);
  if (std::optional<size_t> none = ResidentBytesOfMapping(start); all && none) {
    EXPECT_EQ(*none, 0u);
  }
  EXPECT_EQ(file->bytes().substr(size - 5), content.substr(size - 5));
  EXPECT_EQ(file->bytes(), content);
}

TEST_F(PlatformPosixTest, FileTimeRoundTrip) {
  WriteHostFile(P("Stamp.Zip"), "x");
  // An even number of seconds survives the two-second steps of a DOS time, so the value can come
  // back exactly.
  const DosDateTime when = PackDosDateTime({2021, 3, 4, 10, 20, 30});
  ASSERT_TRUE(platform_.SetFileTime(Dos(P("STAMP.ZIP")), when));
  EXPECT_EQ(platform_.GetFileTime(P("stamp.zip")), when);
  struct stat st;
  ASSERT_EQ(stat(P("Stamp.Zip").c_str(), &st), 0);
  // Checked against the file itself as well: an error made alike in setting and in getting would
  // cancel out in the round trip.
  EXPECT_EQ(st.st_mtime, LocalSeconds(2021, 3, 4, 10, 20, 30));
  EXPECT_FALSE(platform_.SetFileTime(P("nothing"), when));
  EXPECT_EQ(platform_.GetFileTime(P("nothing")), std::nullopt);
}

TEST_F(PlatformPosixTest, CommandCaptureOverwritesOrAppends) {
  struct Case {
    const char* name;
    bool append;
    std::string expected;
  };
  const Case cases[] = {
      // Overwrite writes from the first byte and leaves longer old content behind.
      {"overwrite", false, "hi\n3456789\n"},
      {"append", true, "0123456789\nhi\n"},
  };
  for (const Case& c : cases) {
    // Written anew for each case, so the appending run does not start from what the overwriting
    // run left.
    WriteHostFile(P("$TMP$"), "0123456789\n");
    CommandCapture capture;
    // Given in board form and lower case: the capture path is mapped like any other and must lead
    // to the $TMP$ already there.
    capture.stdout_path = Dos(P("$tmp$"));
    capture.stdout_append = c.append;
    EXPECT_EQ(platform_.RunCommand("echo hi", "", capture), 0) << c.name;
    EXPECT_EQ(ReadHostFile(P("$TMP$")), c.expected) << c.name;
  }
}

// What an uploader may leave under a name we are about to write: none of
// it is written through, and the victim it points to stays as it was.
struct PlantedRow {
  const char* name;
  void (*plant)(const std::string& at, const std::string& victim);
  // When false, the victim must not come into being either, which is how a create through the
  // dangling link would show.
  bool victim_exists;  // after planting
};

// ExpectVictimUntouched compares with the same text, so the two must change together.
void WriteVictim(const std::string& victim) { WriteHostFile(victim, "secret\n"); }

constexpr PlantedRow kPlantedRows[] = {
    {"dangling link",
     [](const std::string& at, const std::string& victim) {
       ASSERT_EQ(symlink(victim.c_str(), at.c_str()), 0);
     },
     false},
    {"link to a file",
     [](const std::string& at, const std::string& victim) {
       WriteVictim(victim);
       ASSERT_EQ(symlink(victim.c_str(), at.c_str()), 0);
     },
     true},
    {"second name of a file",
     [](const std::string& at, const std::string& victim) {
       WriteVictim(victim);
       // A hard link looks like any regular file to lstat. Its link count of 2 is what gives it
       // away, and writing to it would change the victim.
       ASSERT_EQ(link(victim.c_str(), at.c_str()), 0);
     },
     true},
    {"fifo",
     [](const std::string& at, const std::string&) { ASSERT_EQ(mkfifo(at.c_str(), 0666), 0); },
     false},
};

// Requires a regular file with one name. lstat does not follow a link at the path, and a count of
// 1 shows it shares no content with the victim.
void ExpectPlainFile(const std::string& path, const std::string& content, const char* row) {
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0) << row;
  EXPECT_TRUE(S_ISREG(st.st_mode)) << row;
  EXPECT_EQ(st.st_nlink, 1u) << row;
  EXPECT_EQ(ReadHostFile(path), content) << row;
}

void ExpectVictimUntouched(const std::string& victim, bool exists, const char* row) {
  if (exists) {
    EXPECT_EQ(ReadHostFile(victim), "secret\n") << row;
  } else {
    // symlink_status looks at the name itself. A plain exists() would follow a dangling link at
    // this path and call it absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(victim))) << row;
  }
}

// Also where the directory was listed before the name was planted: the
// listing does not know the name, the create still finds it.
TEST_F(PlatformPosixTest, FreshFileReplacesWhateverHasItsName) {
  for (bool listed : {false, true}) {
    for (const PlantedRow& row : kPlantedRows) {
      const std::string at = P("FILES.BB$"), victim = P("victim");
      if (listed) {
        // Makes the platform know the directory before the name is planted, so its picture is out
        // of date when the create comes.
        ASSERT_TRUE(platform_.ListDirectory(root_));
      }
      row.plant(at, victim);
      // Made new only: what has the name is never opened.
      EXPECT_FALSE(platform_.OpenWrite(at, WriteMode::kCreateNew)) << row.name;
      EXPECT_EQ(platform_.LastErrorText(), "File exists") << row.name;
      // Frees the name first and then creates it, so the new file is the platform's own whatever
      // stood there. For a link this removes the link and leaves its target.
      auto out = CreateFreshFile(platform_, at);
      ASSERT_TRUE(out) << row.name;
      ASSERT_TRUE(out->Write("new") && out->Close()) << row.name;
      ExpectPlainFile(at, "new", row.name);
      ExpectVictimUntouched(victim, row.victim_exists, row.name);
      // Clears both names for the next row. Removing a name that does not exist is no error, so
      // rows without a victim need no special case.
      fs::remove(at);
      fs::remove(victim);
    }
  }
}

TEST_F(PlatformPosixTest, FreshFileFailsWhereTheNameCannotBeFreed) {
  // A directory with something in it cannot simply be unlinked. The call has to fail and leave the
  // contents alone, not clear them away to get at the name.
  fs::create_directories(P("FILES.BB$/inside"));
  EXPECT_FALSE(CreateFreshFile(platform_, P("FILES.BB$")));
  EXPECT_EQ(platform_.LastErrorText(), "Is a directory");
  EXPECT_TRUE(fs::is_directory(P("FILES.BB$/inside")));
}

// A capture file of an earlier command is written on; anything else under
// its name is replaced by a file of our own.
TEST_F(PlatformPosixTest, CommandCaptureReplacesWhateverIsNotItsOwnFile) {
  for (const PlantedRow& row : kPlantedRows) {
    const std::string at = P("$TMP$"), victim = P("victim");
    row.plant(at, victim);
    CommandCapture capture;
    capture.stdout_path = at;
    // Appending makes a mistake visible: with the planted file kept, "hi" would land after the
    // victim's text, and the FIFO row would wait for a reader.
    capture.stdout_append = true;
    EXPECT_EQ(platform_.RunCommand("echo hi", "", capture), 0) << row.name;
    // Exactly the output of this one command, so nothing of what stood there before was carried
    // over.
    ExpectPlainFile(at, "hi\n", row.name);
    ExpectVictimUntouched(victim, row.victim_exists, row.name);
    fs::remove(at);
    fs::remove(victim);
  }
}

// The backup name is replaced by rename, never opened: a link there stays
// pointing where it did, and the backup is the old file itself.
TEST_F(PlatformPosixTest, BackupReplacesAPlantedLink) {
  for (bool listed : {false, true}) {
    for (const PlantedRow& row : kPlantedRows) {
      const std::string list = P("FILES.BBS"), backup = P("FILES.Bak"), victim = P("victim");
      // Made anew for each row, since the cleanup at the end removes it together with the backup.
      WriteHostFile(list, "old list");
      if (listed) {
        ASSERT_TRUE(platform_.ListDirectory(root_));
      }
      row.plant(backup, victim);
      ASSERT_TRUE(platform_.LinkOrCopy(list, backup)) << row.name;
      EXPECT_EQ(ReadHostFile(backup), "old list") << row.name;
      struct stat a, b;
      ASSERT_TRUE(lstat(list.c_str(), &a) == 0 && lstat(backup.c_str(), &b) == 0);
      // ReadHostFile follows links, so the content alone would not rule out a link at the backup
      // name. lstat giving the same inode for both proves that they are two names of one file.
      EXPECT_EQ(a.st_ino, b.st_ino) << row.name;
      ExpectVictimUntouched(victim, row.victim_exists, row.name);
      fs::remove(list);
      fs::remove(backup);
      fs::remove(victim);
    }
  }
}

// After a listing, the names in its directory are looked up in it, with
// what we made, renamed and removed there since: a list rewritten beside
// its backup lists the directory no more.
TEST_F(PlatformPosixTest, ListingAnswersTheCaseLookupsInItsDirectory) {
  fs::create_directories(P("Area/Sub"));
  WriteHostFile(P("Area/FILES.BBS"), "old list");
  WriteHostFile(P("Area/files.bak"), "old backup");
  WriteHostFile(P("Area/Readme.TXT"), "x");
  WriteHostFile(P("Area/readme.txt"), "x");
  const std::string area = Dos(P("Area"));
  // This one listing is what all lookups below must be answered from; the count at the end of the
  // test checks it.
  ASSERT_TRUE(platform_.ListDirectory(area + "\\"));
  struct Case {
    const char* name;
    const char* board;
    const char* host;
  };
  // "README.Txt" matches neither file exactly, and "Readme.TXT" wins because 'R' (0x52) sorts
  // before 'r' (0x72). "readme.txt" is found as it stands, although the other variant sorts first.
  const Case cases[] = {
      {"as on disk", "FILES.BBS", "FILES.BBS"},
      {"a case variant", "FILES.BAK", "files.bak"},
      {"the first variant in byte order", "README.Txt", "Readme.TXT"},
      {"the name itself before a variant", "readme.txt", "readme.txt"},
      {"a directory", "SUB", "Sub"},
      {"missing", "FILES.BB$", "FILES.BB$"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform_.MapToHostPath(area + "\\" + c.board), P("Area/") + c.host) << c.name;
  }

  {
    HeldNames held(platform_, {area + "\\FILES.BB$", area + "\\FILES.BAK"});
    auto out = CreateFreshFile(platform_, area + "\\FILES.BB$");
    ASSERT_TRUE(out && out->Write("new list") && out->Close());
    // The backup comes before the rename, while FILES.BBS is still the old list. The other way
    // round, the backup would hold the new one. The rename then replaces the list in one step, so
    // the name is not missing in between.
    ASSERT_TRUE(platform_.LinkOrCopy(area + "\\FILES.BBS", area + "\\FILES.BAK"));
    ASSERT_TRUE(platform_.RenameFile(area + "\\FILES.BB$", area + "\\FILES.BBS"));
  }
  EXPECT_EQ(ReadHostFile(P("Area/FILES.BBS")), "new list");
  EXPECT_EQ(ReadHostFile(P("Area/files.bak")), "old list");
  EXPECT_FALSE(fs::exists(P("Area/FILES.BAK")));
  // Renamed away: another spelling of it is no longer taken for it.
  EXPECT_EQ(platform_.MapToHostPath(area + "\\files.bb$"), P("Area/files.bb$"));
  // The file made here was not in the listing, so the lookup after it works only if the platform
  // adds its own new names.
  ASSERT_TRUE(platform_.OpenWrite(area + "\\New.Tmp", WriteMode::kCreateNew));
  EXPECT_EQ(platform_.MapToHostPath(area + "\\NEW.TMP"), P("Area/New.Tmp"));
  ASSERT_TRUE(platform_.RemoveFile(area + "\\new.tmp"));
  EXPECT_FALSE(fs::exists(P("Area/New.Tmp")));
  // Once removed, the name must be forgotten as well: a lookup that still gave "New.Tmp" would
  // point at a spelling that is no longer on disk.
  EXPECT_EQ(platform_.MapToHostPath(area + "\\NEW.TMP"), P("Area/NEW.TMP"));
  // No directory was read for a case lookup in the whole test. A lookup that went back to the disk
  // would give the same names, so the count is the only thing that shows it.
  EXPECT_EQ(platform_.case_lookup_listings(), 0);
}

// A command may make any name anywhere: after one, names are looked up on
// the disk again.
TEST_F(PlatformPosixTest, ListingIsNotTrustedAfterACommand) {
  fs::create_directories(P("Area"));
  ASSERT_TRUE(platform_.ListDirectory(P("Area/")));
  // Answered before the command runs, with the name missing. If this answer were kept, the lookup
  // after the command would give the upper-case name and miss the file.
  EXPECT_EQ(platform_.MapToHostPath(P("Area/FILE_ID.DIZ")), P("Area/FILE_ID.DIZ"));
  ASSERT_EQ(platform_.RunCommand("echo x > file_id.diz", P("Area"), CommandCapture{}), 0);
  EXPECT_EQ(platform_.MapToHostPath(P("Area/FILE_ID.DIZ")), P("Area/file_id.diz"));
  EXPECT_TRUE(platform_.FileExists(P("Area/FILE_ID.DIZ")));
}

TEST_F(PlatformPosixTest, CommandStderrCapturedSeparately) {
  CommandCapture capture;
  capture.stdout_path = P("$TMP1$");
  // Both commands write to the same two files, so without appending the second would write over
  // the output of the first.
  capture.stdout_append = true;
  capture.stderr_path = P("$TMP2$");
  capture.stderr_append = true;
  EXPECT_EQ(platform_.RunCommand("echo out; echo err >&2", "", capture), 0);
  EXPECT_EQ(platform_.RunCommand("echo out2; echo err2 1>&2", "", capture), 0);
  EXPECT_EQ(ReadHostFile(P("$TMP1$")), "out\nout2\n");
  EXPECT_EQ(ReadHostFile(P("$TMP2$")), "err\nerr2\n");
}

TEST_F(PlatformPosixTest, CommandRunsInWorkDirAndLeavesOursAlone) {
  fs::create_directories(P("Work/Area"));
  ScopedCurrentDir cd(root_);
  const std::string before = platform_.CurrentDirectory();
  CommandCapture capture;
  // Must be opened from the caller's directory. If it were opened after the change to the work
  // directory, out.txt would end up in Work/Area.
  capture.stdout_path = "out.txt";  // relative to our directory, not the work directory
  EXPECT_EQ(platform_.RunCommand("pwd", P("Work/Area"), capture), 0);
  EXPECT_EQ(platform_.CurrentDirectory(), before);
  EXPECT_EQ(fs::path(ReadHostFile(P("out.txt"))).string(),
            fs::canonical(P("Work/Area")).string() + "\n");

  // A work directory that cannot be entered leaves the command where we are.
  capture.stdout_append = true;
  // The command still runs and its own status comes back, so a caller cannot tell from the result
  // that the work directory was not entered.
  EXPECT_EQ(platform_.RunCommand("pwd", P("nothing"), capture), 0);
  EXPECT_EQ(ReadHostFile(P("out.txt")),
            fs::canonical(P("Work/Area")).string() + "\n" + fs::canonical(root_).string() + "\n");
}

TEST_F(PlatformPosixTest, CommandStatus) {
  struct Case {
    const char* name;
    const char* line;
    int status;
  };
  // The shell's conventions come through unchanged: 127 for a command it cannot find, and 128 plus
  // the signal number for a death by signal. $$ is the shell running the line, so kill -9 ends
  // that shell and gives 137.
  const Case cases[] = {
      {"success", "true", 0},
      {"exit code", "exit 3", 3},
      {"unknown command", "no-such-command-anywhere 2>/dev/null", 127},
      {"killed by a signal", "kill -9 $$", 128 + 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform_.RunCommand(c.line, "", {}), c.status) << c.name;
  }
}

TEST_F(PlatformPosixTest, CommandLineIsNotRewritten) {
  CommandCapture capture;
  capture.stdout_path = P("out");
  // Past the C++ escapes, the last argument is "c\\d" in double quotes, which the shell turns into
  // c\d. printf uses its format again for each argument, so every one ends in a bar. Changed
  // quotes or backslashes would alter the output.
  EXPECT_EQ(platform_.RunCommand("printf '%s|' 'a b' \"c\\\\d\"", "", capture), 0);
  EXPECT_EQ(ReadHostFile(P("out")), "a b|c\\d|");
}

TEST(PlatformPosixLocale, TerminalIsUtf8FromLocale) {
  struct Case {
    const char* name;
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  };
  // A null pointer means the variable is unset, which is not the same as empty: an empty LC_ALL is
  // passed over in favour of the next one. The first variable with a value decides alone, so
  // LC_CTYPE=C wins although LANG names UTF-8.
  const Case cases[] = {
      {"LANG utf-8", nullptr, nullptr, "en_US.UTF-8", true},
      {"LANG utf8 lower", nullptr, nullptr, "de_DE.utf8", true},
      {"LC_CTYPE over LANG", nullptr, "C", "en_US.UTF-8", false},
      {"LC_ALL over both", "en_GB.Utf8", "C", "C", true},
      {"empty LC_ALL ignored", "", nullptr, "en_US.UTF-8", true},
      {"none", nullptr, nullptr, nullptr, false},
      {"latin1", nullptr, nullptr, "de_DE.ISO-8859-1", false},
  };
  // In the same order as the values array in the loop and as the saved copies, since all three are
  // matched by index.
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i) {
    if (const char* v = getenv(names[i])) saved[i] = v;
  }
  // Made once, before the variables change, so the answer has to follow the environment at the
  // time of the call.
  PosixPlatform platform;
  for (const Case& c : cases) {
    const char* values[] = {c.lc_all, c.lc_ctype, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) {
        setenv(names[i], values[i], 1);
      } else {
        unsetenv(names[i]);
      }
    }
    EXPECT_EQ(platform.TerminalIsUtf8(), c.utf8) << c.name;
  }
  // Puts the environment back as it was for the tests that follow, and removes again what was not
  // set before.
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) {
      setenv(names[i], saved[i]->c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

TEST(PlatformPosixClock, HundredthsCountFromConstruction) {
  PosixPlatform platform;
  uint32_t start = platform.HundredthsSinceStart();
  // Shows that counting starts near zero at construction. The limit is half a second and not zero,
  // to leave room for a busy machine.
  EXPECT_LT(start, 50u);
  platform.Sleep(50);
  // Sleeping 50 ms is 5 hundredths. There is no upper limit, because a sleep may last longer than
  // asked.
  EXPECT_GE(platform.HundredthsSinceStart(), start + 5);
}

}  // namespace
