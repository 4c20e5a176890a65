/*
 * Checks a platform that lets a run see its own file changes while the disk beneath keeps its old
 * state. Writes, renames, links and removals are held in memory over the wrapped platform, and
 * reads and listings combine the two. Paths named to PassThrough are the exception: they go to the
 * real files, so that external unpackers can work on them. Most tests wrap a FakePlatform and look
 * at both sides; the last wraps the POSIX platform on a temporary directory.
 */
#include "base/dry_run_platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/platform_posix.h"
#include "base/safe_file.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace {

// A failed ASSERT leaves only this helper, not the calling test, so the caller goes on and its own
// checks must catch the missing file.
void Put(FileSystem& files, std::string_view path, std::string_view bytes,
         WriteMode mode = WriteMode::kTruncate) {
  std::unique_ptr<OutputFile> out = files.OpenWrite(path, mode);
  ASSERT_TRUE(out) << path;
  ASSERT_TRUE(out->Write(bytes));
  ASSERT_TRUE(out->Close());
}

// Gives each entry as name:size in the order of the listing, so a comparison also checks the
// sorting. A listing that fails looks the same as an empty directory here.
std::vector<std::string> Names(FileSystem& files, std::string_view dir) {
  std::vector<std::string> names;
  for (const DirEntry& e : files.ListDirectory(dir).value_or(std::vector<DirEntry>{})) {
    names.push_back(e.name + ":" + std::to_string(e.size));
  }
  return names;
}

class DryRunTest : public ::testing::Test {
 protected:
  // Puts the board's files on the disk and registers five work file names. The same name can be
  // both: B.ZIP under /board/tmp passes through, B.ZIP under /board/files does not, because the
  // whole path counts.
  DryRunTest() : dry_(disk_) {
    disk_.AddFile("/board/files/FILES.BBS", "old list\r\n", DosDateTime{0x2000, 0});
    disk_.AddFile("/board/files/B.ZIP", "zip bytes");
    disk_.AddFile("/board/korvex.log", "first run\n");
    disk_.AddDirectory("/board/tmp");
    for (const char* name : {"FILE_ID.DIZ", "B.ZIP", "NEW.DIZ", "$TMP$", "$TMP2$"}) {
      dry_.PassThrough(std::string("/board/tmp/") + name);
    }
  }
  // What the disk holds, every file and its content.
  std::map<std::string, std::string> Disk() const {
    // Keyed by the stored spelling of the path, so a file that only changed the case of its name
    // would show up as a difference too.
    std::map<std::string, std::string> all;
    for (const auto& [key, file] : disk_.files()) all[file.path] = file.content;
    return all;
  }

  // Must stay declared before dry_, which is constructed from it and works on it.
  FakePlatform disk_;
  DryRunPlatform dry_;
};

TEST_F(DryRunTest, ChangesAreSeenByTheRunAndKeptOffTheDisk) {
  const auto before = Disk();
  struct Step {
    const char* name;
    std::function<void()> act;
    std::string path;
    std::optional<std::string> seen;
  };
  // The steps build on each other and must run in this order: the link copies the list rewritten
  // earlier, and the last step recreates a file that the step before removed. Several are looked
  // up in another case than they were written, since the run has to find names regardless of case.
  const std::vector<Step> steps = {
      {"new file", [&] { Put(dry_, "/board/files/NEW.TXT", "new"); }, "/board/files/new.txt",
       "new"},
      {"rewritten", [&] { Put(dry_, "/board/files/FILES.BBS", "new list\r\n"); },
       "/board/files/files.bbs", "new list\r\n"},
      {"appended", [&] { Put(dry_, "/board/korvex.log", "second run\n", WriteMode::kAppend); },
       "/board/korvex.log", "first run\nsecond run\n"},
      {"renamed away",
       [&] { ASSERT_TRUE(dry_.RenameFile("/board/files/B.ZIP", "/board/files/C.ZIP")); },
       "/board/files/B.ZIP", std::nullopt},
      {"renamed to", [] {}, "/board/files/C.ZIP", "zip bytes"},
      {"linked",
       [&] { ASSERT_TRUE(dry_.LinkOrCopy("/board/files/FILES.BBS", "/board/files/FILES.BAK")); },
       "/board/files/FILES.BAK", "new list\r\n"},
      {"removed", [&] { ASSERT_TRUE(dry_.RemoveFile("/board/files/NEW.TXT")); },
       "/board/files/NEW.TXT", std::nullopt},
      {"made again", [&] { Put(dry_, "/board/files/new.txt", "again"); }, "/board/files/NEW.TXT",
       "again"},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(dry_.BytesAfterRun(s.path), s.seen) << s.name;
    // Existence, size and content must agree after each step; nullopt in the table means that the
    // file is gone for the run.
    EXPECT_EQ(dry_.FileExists(s.path), s.seen.has_value()) << s.name;
    EXPECT_EQ(dry_.FileSize(s.path),
              s.seen ? std::optional<uint64_t>(s.seen->size()) : std::nullopt)
        << s.name;
  }
  EXPECT_EQ(Disk(), before);
  // The two views of one path: BytesOnDisk still gives the old list after the run has replaced it.
  EXPECT_EQ(dry_.BytesOnDisk("/board/files/FILES.BBS"), "old list\r\n");
  EXPECT_TRUE(dry_.Touched("/board/files/FILES.BBS"));
  // A path the run has not changed is not touched, even if no such file exists.
  EXPECT_FALSE(dry_.Touched("/board/korvex.lck"));
}

TEST_F(DryRunTest, ListingsShowTheRunsNames) {
  Put(dry_, "/board/files/A.TXT", "aaaa");
  // Names that start with a dot are left out of the listing, although the file itself is written.
  Put(dry_, "/board/files/.hidden", "h");
  Put(dry_, "/board/files/files.bbs", "x");  // a case variant rewrites FILES.BBS
  ASSERT_TRUE(dry_.RemoveFile("/board/files/B.ZIP"));
  // B.ZIP is on disk but removed by the run, so it must be missing here, while A.TXT exists only
  // in memory. The directory is given with a trailing slash here and without one below; both must
  // work.
  EXPECT_EQ(Names(dry_, "/board/files/"), (std::vector<std::string>{"A.TXT:4", "FILES.BBS:1"}));
  ASSERT_TRUE(dry_.RenameFile("/board/files/A.TXT", "/board/files/Z.TXT"));
  EXPECT_EQ(Names(dry_, "/board/files"), (std::vector<std::string>{"FILES.BBS:1", "Z.TXT:4"}));
  EXPECT_EQ(Names(disk_, "/board/files"), (std::vector<std::string>{"B.ZIP:9", "FILES.BBS:10"}));
}

TEST_F(DryRunTest, FailuresAreThoseOfTheFiles) {
  EXPECT_FALSE(dry_.RemoveFile("/board/files/NONE"));
  EXPECT_EQ(dry_.LastErrorText(), "No such file or directory");
  EXPECT_FALSE(dry_.RenameFile("/board/files/NONE", "/board/files/X"));
  // kCreateNew has to fail for a file that is only on disk, not just for those the run itself has
  // made.
  EXPECT_FALSE(dry_.OpenWrite("/board/files/B.ZIP", WriteMode::kCreateNew));
  EXPECT_EQ(dry_.LastErrorText(), "File exists");
  ASSERT_TRUE(dry_.RemoveFile("/board/files/B.ZIP"));
  EXPECT_FALSE(dry_.OpenRead("/board/files/B.ZIP"));
  // The removal in memory hides the file on disk: reading fails and exclusive creation succeeds,
  // though the disk still holds the old B.ZIP.
  EXPECT_TRUE(dry_.OpenWrite("/board/files/B.ZIP", WriteMode::kCreateNew));
}

TEST_F(DryRunTest, TimesAndReadsWithSeek) {
  const DosDateTime when{0x3000, 0x0100};
  ASSERT_TRUE(dry_.SetFileTime("/board/files/B.ZIP", when));
  EXPECT_EQ(dry_.GetFileTime("/board/files/B.ZIP"), when);
  EXPECT_NE(disk_.Find("/board/files/B.ZIP")->time, when);
  // An append to a file on disk reads across the two parts.
  Put(dry_, "/board/files/B.ZIP", "+more", WriteMode::kAppend);
  std::unique_ptr<InputFile> in = dry_.OpenRead("/board/files/B.ZIP");
  ASSERT_TRUE(in);
  // "zip bytes" has nine bytes, so offset 7 leaves "es" from the disk, followed by the five
  // appended bytes from memory.
  ASSERT_TRUE(in->Seek(7));
  std::array<char, 16> buf{};
  std::optional<size_t> got = in->Read(buf);
  ASSERT_TRUE(got);
  // A read may stop where the disk part ends, so the rest is collected until a read gives zero
  // bytes.
  std::string read(buf.data(), *got);
  while ((got = in->Read(buf)) && *got > 0) read.append(buf.data(), *got);
  EXPECT_EQ(read, "es+more");
}

TEST_F(DryRunTest, WorkFilesPassThrough) {
  // Any case of a work file's name is the work file.
  Put(dry_, "/board/tmp/file_id.diz", "diz");
  EXPECT_EQ(disk_.Content("/board/tmp/FILE_ID.DIZ"), "diz");
  EXPECT_FALSE(dry_.Touched("/board/tmp/FILE_ID.DIZ"));
  ASSERT_TRUE(dry_.RemoveFile("/board/tmp/FILE_ID.DIZ"));
  EXPECT_FALSE(disk_.HasFile("/board/tmp/FILE_ID.DIZ"));
  // Other files of the work directory are the board's.
  Put(dry_, "/board/tmp/OTHER", "x");
  EXPECT_FALSE(disk_.HasFile("/board/tmp/OTHER"));
  // A board file copied into the work directory lands on disk; the board keeps it.
  ASSERT_TRUE(dry_.CopyToNew("/board/files/B.ZIP", "/board/tmp/B.ZIP"));
  EXPECT_EQ(disk_.Content("/board/tmp/B.ZIP"), "zip bytes");
  EXPECT_TRUE(disk_.HasFile("/board/files/B.ZIP"));
  // A work file moved onto the board leaves the work directory and reaches
  // the board only in memory.
  Put(dry_, "/board/tmp/NEW.DIZ", "made");
  ASSERT_TRUE(dry_.RenameFile("/board/tmp/NEW.DIZ", "/board/files/NEW.DIZ"));
  EXPECT_FALSE(disk_.HasFile("/board/tmp/NEW.DIZ"));
  EXPECT_FALSE(disk_.HasFile("/board/files/NEW.DIZ"));
  EXPECT_EQ(dry_.BytesAfterRun("/board/files/NEW.DIZ"), "made");
}

TEST_F(DryRunTest, LocksAndChangingCommandsStayOffTheDisk) {
  // Starts as kBusy so that the check below proves the call has set it to kNone.
  LockFailure failure = LockFailure::kBusy;
  // With the lock held by another process a real attempt would fail. The dry run succeeds because
  // it never asks the disk, as the count of zero attempts shows.
  disk_.HoldLockElsewhere("/board/korvex.lck");
  EXPECT_TRUE(dry_.TryLockFile("/board/korvex.lck", failure));
  EXPECT_EQ(failure, LockFailure::kNone);
  EXPECT_EQ(disk_.lock_attempts(), 0);

  // Reports exit code 0 without running anything, so the calling code goes on as after a
  // successful command.
  EXPECT_EQ(dry_.RunChangingCommand("zip -j B.ZIP FILE_ID.DIZ", "/board/files", {}), 0);
  EXPECT_TRUE(disk_.commands().empty());
  // Unpackers run; their output is captured in the work directory.
  EXPECT_EQ(dry_.RunCommand("unpack", "/board/tmp", {"$TMP$", false, "/board/tmp/$TMP2$", true}),
            0);
  ASSERT_EQ(disk_.commands().size(), 1u);
  EXPECT_EQ(disk_.commands()[0].capture.stdout_path, "/board/tmp/$TMP$");
  EXPECT_EQ(disk_.commands()[0].capture.stderr_path, "/board/tmp/$TMP2$");
}

// Reads the host's file directly, so the check does not depend on the platforms under test.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// On a real disk: the safe writer's temporary file, backup link and rename
// all happen in memory, and the directory is left as it was.
TEST(DryRunDiskTest, SafeWriteLeavesTheDirectoryAsItWas) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string list = dir.Child("FILES.BBS");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // directory's time is taken.
  std::ofstream(list, std::ios::binary) << "A.ZIP  old\r\n";
  struct stat before {};
  ASSERT_EQ(stat(dir.path().c_str(), &before), 0);

  PosixPlatform real;
  DryRunPlatform dry(real);
  {
    // Its own block destroys the SafeFile before the checks, so any cleanup in its destructor is
    // covered as well.
    SafeFile file(dry, list);
    file.KeepBackupAs(dir.Child("FILES.BAK"));
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("A.ZIP  new\r\n"));
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(dry.BytesAfterRun(list), "A.ZIP  new\r\n");
  EXPECT_EQ(dry.BytesAfterRun(dir.Child("files.bak")), "A.ZIP  old\r\n");
  EXPECT_EQ(ReadHost(list), "A.ZIP  old\r\n");
  EXPECT_EQ(Names(real, dir.path()), (std::vector<std::string>{"FILES.BBS:12"}));
  EXPECT_EQ(Names(dry, dir.path()), (std::vector<std::string>{"FILES.BAK:12", "FILES.BBS:12"}));
  struct stat after {};
  ASSERT_EQ(stat(dir.path().c_str(), &after), 0);
  // Creating, renaming or removing an entry updates a directory's modification time. Comparing it
  // can therefore reveal a temporary file that was made and deleted again, which the listing above
  // would miss.
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

}  // namespace
