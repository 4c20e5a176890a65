// The fake stands in for the real platform in most tests; its paths must
// behave like the real ones.

#include "support/fake_platform.h"

#include <gtest/gtest.h>

namespace {

// Lookups ignore the drive letter, the case, the kind of slash and repeated slashes, so all of
// these spellings name one file.
TEST(FakePlatform, PathsNormaliseLikeTheRealPlatform) {
  FakePlatform platform;
  platform.AddFile("C:\\MAX\\FILE1\\files.bbs", "list");
  struct Case {
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {"as created", "C:\\MAX\\FILE1\\files.bbs"},
      {"other drive, case", "d:\\max\\file1\\FILES.BBS"},
      {"forward slashes", "/max/file1/Files.Bbs"},
      {"mixed and repeated", "\\MAX//file1\\\\files.bbs"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform.Content(c.path), "list") << c.name;
  // No directory was added: the parents of an added file exist by themselves, with or without a
  // trailing slash.
  EXPECT_TRUE(platform.DirectoryExists("C:\\MAX\\FILE1\\"));
  EXPECT_TRUE(platform.DirectoryExists("/max"));
  EXPECT_FALSE(platform.DirectoryExists("/max/file2"));
}

TEST(FakePlatform, CreatedFileKeepsExistingSpelling) {
  FakePlatform platform;
  platform.AddFile("/area/files.bbs", "old");
  // Opening under another spelling has to reuse the existing entry. A second one would leave two
  // files that differ only in case.
  auto out = platform.OpenWrite("C:\\AREA\\FILES.BBS", WriteMode::kTruncate);
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->Write("new"));
  ASSERT_TRUE(out->Close());
  ASSERT_EQ(platform.files().size(), 1u);
  EXPECT_EQ(platform.Find("/AREA/FILES.BBS")->path, "/area/files.bbs");
  EXPECT_EQ(platform.Content("/area/files.bbs"), "new");

  platform.AddFile("/area/NEW.TMP", "renamed");
  // The target exists, so it keeps its own spelling and takes only the content: the path stays
  // /area/files.bbs, not Files.Bbs. The source entry is gone, which again leaves one file.
  ASSERT_TRUE(platform.RenameFile("/area/new.tmp", "/AREA/Files.Bbs"));
  ASSERT_EQ(platform.files().size(), 1u);
  EXPECT_EQ(platform.Find("/area/files.bbs")->path, "/area/files.bbs");
  EXPECT_EQ(platform.Content("/area/files.bbs"), "renamed");
}

TEST(FakePlatform, ListingFromTheFiles) {
  FakePlatform platform;
  const DosDateTime when = PackDosDateTime({2001, 2, 3, 4, 5, 6});
  platform.AddFile("/d/b.zip", "12", when);
  platform.AddFile("/d/A.TXT", "1", when, 0x21);
  platform.AddFile("/d/.hidden", "1");
  platform.AddFile("/d/sub/c.zip", "1");
  auto listing = platform.ListDirectory("C:\\D\\");
  ASSERT_TRUE(listing);
  // Four files were added, but the dot file is hidden and c.zip lies one level deeper; its
  // directory sub is not listed either. A.TXT comes first although it was added after b.zip.
  ASSERT_EQ(listing->size(), 2u);
  EXPECT_EQ((*listing)[0].name, "A.TXT");
  EXPECT_EQ((*listing)[0].attributes, 0x21);
  EXPECT_EQ((*listing)[1].name, "b.zip");
  EXPECT_EQ((*listing)[1].size, 2u);
  EXPECT_EQ((*listing)[1].write_date, when.date);
  EXPECT_EQ((*listing)[1].write_time, when.time);
  // A directory that does not exist gives nullopt, which callers can tell from an empty list.
  EXPECT_EQ(platform.ListDirectory("/nothing"), std::nullopt);
  // Makes the listing of an existing directory fail, for tests of that error path.
  platform.SetUnlistable("/d");
  EXPECT_EQ(platform.ListDirectory("/D/"), std::nullopt);
}

TEST(FakePlatform, RecordsCommands) {
  FakePlatform platform;
  // The handler plays the external program: it can create the files the program would leave
  // behind, and its return value becomes the exit code that RunCommand reports.
  platform.SetCommandHandler([](const RecordedCommand& command, FakePlatform& fake) {
    fake.AddFile(command.work_dir + "\\FILE_ID.DIZ", "desc");
    return 1;
  });
  CommandCapture capture{"$TMP1$", true, "$TMP2$", true};
  EXPECT_EQ(platform.RunCommand("unarj e x.arj FILE_ID.DIZ", "C:\\TEMP", capture), 1);
  ASSERT_EQ(platform.commands().size(), 1u);
  EXPECT_EQ(platform.commands()[0].line, "unarj e x.arj FILE_ID.DIZ");
  EXPECT_EQ(platform.commands()[0].work_dir, "C:\\TEMP");
  EXPECT_EQ(platform.commands()[0].capture.stderr_path, "$TMP2$");
  EXPECT_EQ(platform.Content("/temp/file_id.diz"), "desc");
}

}  // namespace
