/*
 * Follows SafeFile from opening a temporary file, through writes, to the commit that makes a
 * backup and renames the new file into place. The rule checked throughout is that the target holds
 * either its old content or the complete new one, and that a failure leaves no temporary file of
 * SafeFile's own behind. Most tests use the fake platform, with switches that make one step fail.
 * Those for hard links, symbolic links and the file-size limit run PosixPlatform in a scratch
 * directory, since they depend on how a real file system behaves.
 */
#include "base/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/platform_posix.h"
#include "base/text_file.h"
#include "support/fake_platform.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace {

// Reads in binary mode, so line ends are compared as stored. A file that cannot be opened gives an
// empty string, the same as an empty file; tests that care about the difference ask
// HostFileExists.
std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// lstat looks at the name itself and does not follow a link, so a symbolic link counts as existing
// even when it points nowhere.
bool HostFileExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Two names with the same inode number on one file system are the same file, which equal content
// alone cannot show. 0 means that the file could not be examined.
ino_t InodeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct UnchangedRow {
  const char* name;
  std::optional<std::string> target;  // none: no file yet
  std::vector<std::string> writes;
  std::optional<uint64_t> size_hint;
  bool unchanged;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages instead of a dump of its bytes.
void PrintTo(const UnchangedRow& row, std::ostream* os) { *os << row.name; }

class SafeFileUnchangedTest : public ::testing::TestWithParam<UnchangedRow> {};

TEST_P(SafeFileUnchangedTest, OpenUnlessUnchangedWritesOnlyWhatDiffers) {
  const UnchangedRow& row = GetParam();
  FakePlatform platform;
  if (row.target) platform.AddFile("db/FILES.DAT", *row.target);
  std::string expected;
  for (const std::string& piece : row.writes) expected += piece;
  // An unchanged target must not even get a temporary file.
  if (row.unchanged) platform.FailOpenWrite("db/FILES.DAT.tmp");

  {
    SafeFile file(platform, "db/FILES.DAT");
    // The open must succeed even in the rows where the temporary file is blocked, since at this
    // point nothing has been found to differ.
    ASSERT_TRUE(file.OpenUnlessUnchanged(row.size_hint));
    for (const std::string& piece : row.writes) ASSERT_TRUE(file.Write(piece));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(file.unchanged(), row.unchanged);
  }
  EXPECT_EQ(platform.Content("db/FILES.DAT"), expected);
  EXPECT_FALSE(platform.HasFile("db/FILES.DAT.tmp"));
}

// The pieces need not line up with anything in the target: "AAA", "", "ABBB", "B" are compared as
// one run of eight bytes. In target_is_a_prefix the difference is the first byte past the target's
// end. In new_is_a_prefix each written byte matches, and only the commit can tell that four old
// bytes are left over. The hint of 7 against a target of 8 bytes already rules out a match.
INSTANTIATE_TEST_SUITE_P(
    Rows, SafeFileUnchangedTest,
    ::testing::Values(
        UnchangedRow{"same_in_one_write", "AAAABBBB", {"AAAABBBB"}, std::nullopt, true},
        UnchangedRow{"same_in_other_pieces", "AAAABBBB", {"AAA", "", "ABBB", "B"}, 8, true},
        UnchangedRow{"same_empty", "", {}, std::nullopt, true},
        UnchangedRow{"differs_in_later_piece", "AAAABBBB", {"AAAA", "BBBC"}, std::nullopt, false},
        UnchangedRow{"differs_in_first_byte", "AAAABBBB", {"XAAABBBB"}, 8, false},
        UnchangedRow{"target_is_a_prefix", "AAAA", {"AAAA", "BBBB"}, std::nullopt, false},
        UnchangedRow{"new_is_a_prefix", "AAAABBBB", {"AAAA"}, std::nullopt, false},
        UnchangedRow{"size_hint_differs", "AAAABBBB", {"AAAABBB"}, 7, false},
        UnchangedRow{"no_target", std::nullopt, {"AAAA"}, std::nullopt, false}),
    [](const ::testing::TestParamInfo<UnchangedRow>& info) {
      return std::string(info.param.name);
    });

TEST(SafeFileDivergeTest, FailedTemporaryFileLeavesTheTargetAsItWas) {
  FakePlatform platform;
  platform.AddFile("db/FILES.DAT", "AAAABBBB");
  platform.FailOpenWrite("db/FILES.DAT.tmp");
  SafeFile file(platform, "db/FILES.DAT");
  ASSERT_TRUE(file.OpenUnlessUnchanged());
  EXPECT_TRUE(file.Write("AAAA"));
  // "AAAA" matched, so the temporary file is first needed here, at offset 4. Its creation fails,
  // which is why the failure is kCreate although it was a write that returned false.
  EXPECT_FALSE(file.Write("CCCC"));
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(platform.Content("db/FILES.DAT"), "AAAABBBB");
  EXPECT_EQ(file.failure(), SafeFile::Failure::kCreate);
}

// The names the callers use; each is the name sysops see while it is written.
struct NameRow {
  const char* name;
  const char* target;
  const char* temporary;  // null: the default, TARGET.tmp
  const char* expected_temporary;
  const char* backup;  // null: none
};

constexpr NameRow kNameRows[] = {
    {"database", "db/files.dat", nullptr, "db/files.dat.tmp", nullptr},
    {"list", "lists/LIST.TXT", "lists/LIST.TXT.$$$", "lists/LIST.TXT.$$$", nullptr},
    {"files_bbs", "area/FILES.BBS", "area/FILES.BB$", "area/FILES.BB$", "area/FILES.Bak"},
};

void PrintTo(const NameRow& row, std::ostream* os) { *os << row.name; }

// A null temporary picks the constructor with two arguments, so the default name is really put to
// the test and not passed in. The backup name is set before the caller opens the file.
std::unique_ptr<SafeFile> MakeFile(Platform& platform, const NameRow& row) {
  auto file = row.temporary ? std::make_unique<SafeFile>(platform, row.target, row.temporary)
                            : std::make_unique<SafeFile>(platform, row.target);
  if (row.backup) file->KeepBackupAs(row.backup);
  return file;
}

class SafeFileNameTest : public ::testing::TestWithParam<NameRow> {};

TEST_P(SafeFileNameTest, WritesUnderTheTemporaryNameAndRenamesOnCommit) {
  const NameRow& row = GetParam();
  FakePlatform platform;
  platform.AddFile(row.target, "old");
  std::unique_ptr<SafeFile> file = MakeFile(platform, row);
  EXPECT_EQ(file->temporary_path(), row.expected_temporary);
  ASSERT_TRUE(file->Open());
  ASSERT_TRUE(file->Write("new "));
  ASSERT_TRUE(file->Write("content"));
  // Until the commit the old file is all there is under the target's name.
  EXPECT_EQ(platform.Content(row.expected_temporary), "new content");
  // The writes went to the temporary name, so a reader opening the target at this moment still
  // gets the complete old file.
  EXPECT_EQ(platform.Content(row.target), "old");
  ASSERT_TRUE(file->Commit());
  EXPECT_FALSE(file->unchanged());
  EXPECT_FALSE(file->backup_failed());
  EXPECT_EQ(platform.Content(row.target), "new content");
  EXPECT_FALSE(platform.HasFile(row.expected_temporary));
  if (row.backup) {
    // The backup holds what the target held before the commit, not the new content.
    EXPECT_EQ(platform.Content(row.backup), "old");
  }
  file.reset();
  // A committed file is not removed when the object goes.
  EXPECT_EQ(platform.Content(row.target), "new content");
}

// The destructor cleans up when no commit came. The backup must be missing too, as it belongs to
// the commit and not to the open.
TEST_P(SafeFileNameTest, GoingWithoutCommitRemovesTheTemporaryFile) {
  const NameRow& row = GetParam();
  FakePlatform platform;
  platform.AddFile(row.target, "old");
  {
    std::unique_ptr<SafeFile> file = MakeFile(platform, row);
    ASSERT_TRUE(file->Open());
    ASSERT_TRUE(file->Write("half"));
  }
  EXPECT_EQ(platform.Content(row.target), "old");
  EXPECT_FALSE(platform.HasFile(row.expected_temporary));
  if (row.backup) {
    EXPECT_FALSE(platform.HasFile(row.backup));
  }
}

// A real failed write: the file-size limit makes a write fail with EFBIG.
TEST_P(SafeFileNameTest, FileSizeLimitKeepsTheOldFile) {
  const NameRow& row = GetParam();
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // The copy keeps the row's null fields null, so MakeFile takes the same path as on the fake. Its
  // pointers borrow from the three strings below, which must outlive each use of on_disk.
  NameRow on_disk = row;
  const std::string target = dir.Child(row.target);
  const std::string temporary = dir.Child(row.expected_temporary);
  const std::string backup = row.backup ? dir.Child(row.backup) : std::string();
  on_disk.target = target.c_str();
  on_disk.temporary = row.temporary ? temporary.c_str() : nullptr;
  on_disk.backup = row.backup ? backup.c_str() : nullptr;
  // Each target in the table lies exactly one directory deep, so making that one directory is
  // enough: "db/files.dat" needs only "db" under the scratch directory.
  const std::string folder = target.substr(0, target.rfind('/'));
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  WriteHostFile(target, "old content");
  // Twice the limit of 4096 bytes set below, so the content cannot fit however the writes are
  // split.
  const std::string big(8192, 'x');

  // The body reports by number instead of by assertion: 0 means that all went as expected, and 1
  // to 5 tell which check stopped it.
  int status = RunWithFileSizeLimit(4096, [&] {
    PosixPlatform platform;
    std::unique_ptr<SafeFile> file = MakeFile(platform, on_disk);
    if (file->temporary_path() != temporary) return 1;
    if (!file->Open()) return 2;
    // Buffered, the write may pass; the fsync of the commit cannot.
    (void)file->Write(big);
    if (file->Commit()) return 3;
    if (file->failure() != SafeFile::Failure::kWrite) return 4;
    // For a write failure with a system text, error() and reason() agree. They part when the
    // failure has no such text, as the rows for create and rename show.
    if (file->error() != "File too large" || file->reason() != "File too large") return 5;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadHostFile(target), "old content");
  EXPECT_FALSE(HostFileExists(temporary));
  if (row.backup) {
    EXPECT_FALSE(HostFileExists(backup));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, SafeFileNameTest, ::testing::ValuesIn(kNameRows),
    [](const ::testing::TestParamInfo<NameRow>& info) { return std::string(info.param.name); });

// An output file of the fake whose one chosen step fails, as a disk would.
enum class Step { kNone, kWrite, kFlush, kSync, kClose };

// Wraps a working output file and passes calls on until the chosen step comes. From then on the
// wrapper refuses them all, so the code under test cannot recover by going on to the next step.
class StepFailingFile : public OutputFile {
 public:
  StepFailingFile(std::unique_ptr<OutputFile> inner, Step fail)
      : inner_(std::move(inner)), fail_(fail) {}
  bool Write(std::string_view bytes) override { return Pass(Step::kWrite) && inner_->Write(bytes); }
  bool Flush() override { return Pass(Step::kFlush) && inner_->Flush(); }
  bool Sync() override { return Pass(Step::kSync) && inner_->Sync(); }
  bool Close() override { return Pass(Step::kClose) && inner_->Close(); }
  // Empty until the chosen step has been reached, so a text found here belongs to a failure that
  // really took place.
  std::string ErrorText() const override { return failed_ ? "Input/output error" : ""; }

 private:
  // The failure is sticky. With fail_ at kFlush, a Write passes, the Flush sets failed_, and a
  // later Sync or Close is refused although neither is the chosen step. kNone equals no step that
  // is passed in, so it would never fail.
  bool Pass(Step step) {
    if (step == fail_) failed_ = true;
    return !failed_;
  }
  std::unique_ptr<OutputFile> inner_;
  Step fail_;
  bool failed_ = false;
};

class FailingPlatform : public FakePlatform {
 public:
  std::unique_ptr<OutputFile> OpenWrite(std::string_view path, WriteMode mode) override {
    std::unique_ptr<OutputFile> file = FakePlatform::OpenWrite(path, mode);
    // A null from the fake is handed on as it is, so that a blocked open still looks like one and
    // StepFailingFile never wraps a null pointer.
    if (!file || fail_step == Step::kNone) return file;
    return std::make_unique<StepFailingFile>(std::move(file), fail_step);
  }
  // When the backup is to fail, the fake is not called at all, so no file appears under the backup
  // name.
  bool LinkOrCopy(std::string_view from, std::string_view to) override {
    return !fail_backup && FakePlatform::LinkOrCopy(from, to);
  }
  Step fail_step = Step::kNone;
  bool fail_backup = false;
};

// One row for each step that can fail. Writing steps are chosen through step; creating and
// renaming use the fake's own switches, with step left at kNone. reason is the output file's own
// text, and error is what a caller would show, which names the step when there is no such text.
struct FailureRow {
  const char* name;
  Step step;
  bool fail_create;
  bool fail_rename;
  SafeFile::Failure failure;
  const char* reason;
  const char* error;
};

void PrintTo(const FailureRow& row, std::ostream* os) { *os << row.name; }

class SafeFileFailureTest : public ::testing::TestWithParam<FailureRow> {};

TEST_P(SafeFileFailureTest, LeavesTheOldFileAndNoTemporary) {
  const FailureRow& row = GetParam();
  FailingPlatform platform;
  platform.AddFile("area/FILES.BBS", "old list");
  // This has to be set before Open, because OpenWrite looks at it once, when it decides whether to
  // wrap the new file.
  platform.fail_step = row.step;
  if (row.fail_create) platform.FailOpenWrite("area/FILES.BB$");
  if (row.fail_rename) platform.FailRename("area/FILES.BBS");
  SafeFile file(platform, "area/FILES.BBS", "area/FILES.BB$");
  // Asking for a backup lets the test see how far the commit came before it failed.
  file.KeepBackupAs("area/FILES.Bak");
  // A flush on the way, as a buffering writer does.
  bool ok = file.Open() && file.Write("new list") && file.Output()->Flush() && file.Commit();
  EXPECT_FALSE(ok);
  EXPECT_EQ(file.failure(), row.failure);
  EXPECT_EQ(file.reason(), row.reason);
  EXPECT_EQ(file.error(), row.error);
  EXPECT_EQ(platform.Content("area/FILES.BBS"), "old list");
  EXPECT_FALSE(platform.HasFile("area/FILES.BB$"));
  // The backup is made just before the rename, so only a failed rename finds one.
  EXPECT_EQ(platform.HasFile("area/FILES.Bak"), row.fail_rename);
  // Nothing more is written after a failure.
  EXPECT_FALSE(file.Write("more"));
  EXPECT_FALSE(file.Commit());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SafeFileFailureTest,
    ::testing::Values(FailureRow{"create", Step::kNone, true, false, SafeFile::Failure::kCreate, "",
                                 "temporary file cannot be created"},
                      FailureRow{"write", Step::kWrite, false, false, SafeFile::Failure::kWrite,
                                 "Input/output error", "Input/output error"},
                      FailureRow{"flush", Step::kFlush, false, false, SafeFile::Failure::kWrite,
                                 "Input/output error", "Input/output error"},
                      FailureRow{"fsync", Step::kSync, false, false, SafeFile::Failure::kWrite,
                                 "Input/output error", "Input/output error"},
                      FailureRow{"close", Step::kClose, false, false, SafeFile::Failure::kWrite,
                                 "Input/output error", "Input/output error"},
                      FailureRow{"rename", Step::kNone, false, true, SafeFile::Failure::kRename, "",
                                 "temporary file cannot be renamed into place"}),
    [](const ::testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

TEST(SafeFileTest, WriteErrorWithoutAReasonIsNamed) {
  FakePlatform platform;
  // The fake's writes fail here without giving a text, so reason() stays empty and error() falls
  // back to a general wording.
  platform.FailWrites("db/files.dat.tmp");
  SafeFile file(platform, "db/files.dat");
  ASSERT_TRUE(file.Open());
  EXPECT_FALSE(file.Write("x"));
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(file.failure(), SafeFile::Failure::kWrite);
  EXPECT_EQ(file.reason(), "");
  EXPECT_EQ(file.error(), "write error");
  EXPECT_FALSE(platform.HasFile("db/files.dat.tmp"));
}

// Once a signal asked the run to stop nothing is put in place: the old file
// and its backup stay as they were and the temporary file goes.
TEST(SafeFileTest, InterruptKeepsTheOldFile) {
  FakePlatform platform;
  platform.AddFile("a/FILES.BBS", "old");
  SafeFile file(platform, "a/FILES.BBS", "a/FILES.BB$");
  file.KeepBackupAs("a/FILES.BAK");
  ASSERT_TRUE(file.Open());
  ASSERT_TRUE(file.Write("new"));
  // The signal arrives after the write has succeeded, so the commit is the step that has to notice
  // it. The complete temporary file is then dropped instead of renamed.
  platform.SetInterruptSignal(2);
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(file.failure(), SafeFile::Failure::kInterrupted);
  EXPECT_EQ(file.error(), "interrupted");
  EXPECT_EQ(platform.Content("a/FILES.BBS"), "old");
  EXPECT_FALSE(platform.HasFile("a/FILES.BB$"));
  EXPECT_FALSE(platform.HasFile("a/FILES.BAK"));
}

// cause() gives the system's reason where error() names the step.
TEST(SafeFileTest, CauseIsTheSystemsReason) {
  FakePlatform platform;
  platform.FailOpenWrite("a/X.tmp");
  SafeFile file(platform, "a/X");
  EXPECT_FALSE(file.Open());
  EXPECT_EQ(file.error(), "temporary file cannot be created");
  // cause() has the system's text here, where the create row of the failure table expects reason()
  // to be empty.
  EXPECT_EQ(file.cause(), "Permission denied");
}

TEST(SafeFileTest, FailedBackupStillPutsTheNewFileInPlace) {
  FailingPlatform platform;
  platform.fail_backup = true;
  platform.AddFile("area/FILES.BBS", "old list");
  SafeFile file(platform, "area/FILES.BBS", "area/FILES.BB$");
  file.KeepBackupAs("area/FILES.Bak");
  ASSERT_TRUE(file.Open() && file.Write("new list"));
  ASSERT_TRUE(file.Commit());
  // A failed backup does not fail the commit. backup_failed() is how a caller learns that the old
  // list is gone without a copy.
  EXPECT_TRUE(file.backup_failed());
  EXPECT_EQ(platform.Content("area/FILES.BBS"), "new list");
  EXPECT_FALSE(platform.HasFile("area/FILES.Bak"));
}

// With no target there is nothing to back up. This does not count as a failed backup, and the
// backup left from an earlier time must not be removed or replaced.
TEST(SafeFileTest, NoOldFileMakesNoBackup) {
  FakePlatform platform;
  platform.AddFile("area/FILES.Bak", "older list");
  SafeFile file(platform, "area/FILES.BBS", "area/FILES.BB$");
  file.KeepBackupAs("area/FILES.Bak");
  ASSERT_TRUE(file.Open() && file.Write("first list") && file.Commit());
  EXPECT_FALSE(file.backup_failed());
  EXPECT_EQ(platform.Content("area/FILES.BBS"), "first list");
  EXPECT_EQ(platform.Content("area/FILES.Bak"), "older list");
}

TEST(SafeFileTest, LeftoverTemporaryFiles) {
  FakePlatform platform;
  // The leftover is removed and the file made new.
  platform.AddFile("LIST.TXT.$$$", "half a list");
  SafeFile fresh(platform, "LIST.TXT", "LIST.TXT.$$$");
  ASSERT_TRUE(fresh.Open());
  // Checked before any write: Open alone has already got rid of the half list, so old bytes cannot
  // end up behind shorter new content.
  EXPECT_EQ(platform.Content("LIST.TXT.$$$"), "");

  // A leftover that cannot be removed is not written over.
  platform.AddFile("NEW.TXT.$$$", "half a list");
  platform.FailRemove("NEW.TXT.$$$");
  SafeFile stuck(platform, "NEW.TXT", "NEW.TXT.$$$");
  EXPECT_FALSE(stuck.Open());
  EXPECT_EQ(stuck.failure(), SafeFile::Failure::kCreate);
  EXPECT_EQ(platform.Content("NEW.TXT.$$$"), "half a list");
}

// A TextWriter over Output() writes through the file, and its failures fail
// the commit.
TEST(SafeFileTest, OutputServesATextWriter) {
  FakePlatform platform;
  {
    SafeFile file(platform, "LIST.TXT", "LIST.TXT.$$$");
    ASSERT_TRUE(file.Open());
    TextWriter writer(file.Output());
    ASSERT_TRUE(writer.Write("one\ntwo\n"));
    // The writer may still hold text of its own, so it is flushed before the commit puts the file
    // in place.
    ASSERT_TRUE(writer.Flush());
    ASSERT_TRUE(file.Commit());
  }
  // TextWriter turns each "\n" into "\r\n", so the eight characters written become ten bytes.
  EXPECT_EQ(platform.Content("LIST.TXT"), "one\r\ntwo\r\n");

  platform.FailWrites("LIST.TXT.$$$");
  SafeFile file(platform, "LIST.TXT", "LIST.TXT.$$$");
  ASSERT_TRUE(file.Open());
  TextWriter writer(file.Output());
  EXPECT_FALSE(writer.Write("three\n"));
  // The write failed through Output() and not through file.Write, yet the commit has to know of
  // it, or a list cut short would replace the good one.
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(file.failure(), SafeFile::Failure::kWrite);
  EXPECT_EQ(platform.Content("LIST.TXT"), "one\r\ntwo\r\n");
  EXPECT_FALSE(platform.HasFile("LIST.TXT.$$$"));
}

// On a real disk the backup is a hard link to the old file, and an older
// backup gives way to it.
TEST(SafeFileDiskTest, BackupIsALinkToTheOldFile) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string list = dir.Child("FILES.BBS");
  const std::string backup = dir.Child("FILES.Bak");
  WriteHostFile(list, "old list");
  WriteHostFile(backup, "older list");
  // Taken before the commit, because afterwards the name belongs to the new file and the old inode
  // can be reached only through the backup.
  const ino_t old_inode = InodeOf(list);
  PosixPlatform platform;
  SafeFile file(platform, list, dir.Child("FILES.BB$"));
  file.KeepBackupAs(backup);
  ASSERT_TRUE(file.Open() && file.Write("new list") && file.Commit());
  EXPECT_FALSE(file.backup_failed());
  EXPECT_EQ(ReadHostFile(list), "new list");
  EXPECT_EQ(ReadHostFile(backup), "old list");
  // A copy would pass the content check above as well; the equal inode is what proves a link.
  EXPECT_EQ(InodeOf(backup), old_inode);
  EXPECT_FALSE(HostFileExists(dir.Child("FILES.BB$")));
}

// An uploader's link under the temporary name: the list is written to a
// file of our own, and what the link points to is neither written nor made.
TEST(SafeFileDiskTest, PlantedLinkAtTheTemporaryNameIsNotFollowed) {
  // Both cases are needed. Following the link would overwrite a victim that exists and would
  // create one that does not.
  for (bool victim_exists : {false, true}) {
    ScopedTempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string list = dir.Child("FILES.BBS");
    const std::string temporary = dir.Child("FILES.BB$");
    const std::string victim = dir.Child("victim");
    WriteHostFile(list, "old list");
    if (victim_exists) WriteHostFile(victim, "secret");
    ASSERT_EQ(symlink(victim.c_str(), temporary.c_str()), 0);
    PosixPlatform platform;
    SafeFile file(platform, list, temporary);
    file.KeepBackupAs(dir.Child("FILES.Bak"));
    ASSERT_TRUE(file.Open() && file.Write("new list") && file.Commit()) << file.cause();
    struct stat st;
    // lstat and not stat: if the link itself had been renamed into place, stat would look through
    // it and report the file behind it.
    ASSERT_EQ(lstat(list.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadHostFile(list), "new list");
    EXPECT_EQ(ReadHostFile(dir.Child("FILES.Bak")), "old list");
    EXPECT_FALSE(HostFileExists(temporary));
    if (victim_exists) {
      EXPECT_EQ(ReadHostFile(victim), "secret");
    } else {
      EXPECT_FALSE(HostFileExists(victim));
    }
  }
}

// A temporary name that cannot be freed fails the write before a byte of it.
TEST(SafeFileDiskTest, TemporaryNameThatCannotBeFreedFailsSafely) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string list = dir.Child("FILES.BBS");
  const std::string temporary = dir.Child("FILES.BB$");
  WriteHostFile(list, "old list");
  ASSERT_EQ(mkdir(temporary.c_str(), 0755), 0);
  // The file inside keeps the directory from being removed even by a call that removes empty
  // directories, so the temporary name stays taken.
  WriteHostFile(temporary + "/kept", "x");
  PosixPlatform platform;
  SafeFile file(platform, list, temporary);
  EXPECT_FALSE(file.Open());
  // After a failed Open both later calls must refuse too, so a caller that checks only the commit
  // still learns of the failure.
  EXPECT_FALSE(file.Write("new list"));
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(file.failure(), SafeFile::Failure::kCreate);
  EXPECT_EQ(file.cause(), "Is a directory");
  EXPECT_EQ(ReadHostFile(list), "old list");
  EXPECT_EQ(ReadHostFile(temporary + "/kept"), "x");
}

// The same through OpenUnlessUnchanged: the first bytes match the target, the
// rest differ, so the matched bytes are copied and the write fails after them.
TEST(SafeFileDiskTest, FileSizeLimitAfterAMatchedStartKeepsTheOldFile) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string target = dir.Child("files.dat");
  const std::string old_content(6000, 'x');
  // Written before the limit applies, since these 6000 bytes are themselves more than the 4096
  // allowed below.
  WriteHostFile(target, old_content);

  int status = RunWithFileSizeLimit(4096, [&] {
    PosixPlatform platform;
    SafeFile file(platform, target);
    // The hint equals the target's size, so it gives no early sign of a change and the comparison
    // has to start.
    if (!file.OpenUnlessUnchanged(old_content.size())) return 1;
    // These 5000 bytes match and pass without needing room on the disk. The first "y", at offset
    // 5000, forces a new file that must begin with them, and they alone exceed 4096 bytes. That
    // failure may show in the second write or only in the commit, so just the commit's result is
    // checked.
    if (!file.Write(std::string(5000, 'x'))) return 2;
    (void)file.Write(std::string(1000, 'y'));
    if (file.Commit()) return 3;
    if (file.failure() != SafeFile::Failure::kWrite || file.error() != "File too large") return 4;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadHostFile(target), old_content);
  EXPECT_FALSE(HostFileExists(target + ".tmp"));
}

}  // namespace
