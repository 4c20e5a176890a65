/*
 * Checks how an archive's kind is read from its signature bytes, and how an archiver command is
 * built, run, logged and judged. The first fixture gives IdentifyArchive small files on the fake
 * platform. The second passes requests to RunArchiver and reads back the recorded command line,
 * its directory, its capture files and the log. The last runs printf, echo and pwd through the
 * real shell, where quoting and captures show their effect. RunArchiver leaves the values of
 * $(ARC) and $(DIZ) in the shared MacroValues, so they can be read after a run.
 */
#include "archives/archiver.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "archives/archive_test_util.h"
#include "base/platform_posix.h"
#include "support/temp_dir.h"

namespace {

using archive_test::Macro;
using archive_test::Texts;

// Fills in the name and signature and leaves the commands unset. A test that runs the definition
// has to assign them first, as ArchiverTest does for ARJ.
ArcDef External(std::string name, int32_t offset, std::vector<uint8_t> bytes) {
  ArcDef def;
  def.name = std::move(name);
  def.ident_offset = offset;
  def.ident_bytes = std::move(bytes);
  return def;
}

class IdentifyArchiveTest : public ::testing::Test {
 protected:
  archive_test::LoggedPlatform logged_;
  // Refers into logged_, so logged_ has to be declared first: members are initialised in
  // declaration order.
  FakePlatform& platform_ = logged_.platform;
  Config config_;
};

// Literals with zero bytes get an explicit length, because a plain C string would end at the first
// zero. The RAR5 bytes count as RAR when 8 of them are there and as nothing when cut to 7.
TEST_F(IdentifyArchiveTest, Signatures) {
  struct Row {
    const char* name;
    std::string bytes;
    // An IDENT matches when its bytes stand at its offset and the file is long enough. LHA wants
    // 2D 6C 68 at offset 2: "xx-lh5-" has them at positions 2 to 4, while "xx-l" ends after
    // position 3 and fails.
    std::vector<ArcDef> externals;
    // 0 is no known archive, 1 RAR, 2 ZIP, and 100 plus the index in external_defs a configured
    // definition, so LHA as the second entry gives 101. Configured definitions win over the
    // built-in signatures: 50 4B 03 04 gives 2 by itself but 100 once MYZIP claims it.
    int want;
  } rows[] = {
      {"RAR marker", std::string("Rar!\x1A\x07\x00\x00\x00", 9), {}, 1},
      // RAR5 is walked by a reader of its own and unpacked like the older format.
      {"RAR5 marker", std::string("Rar!\x1A\x07\x01\x00", 8), {}, 1},
      {"RAR5 marker cut", std::string("Rar!\x1A\x07\x01", 7), {}, 0},
      {"ZIP local header", std::string("PK\x03\x04\x14\x00", 6), {}, 2},
      {"PK without 03 04", std::string("PK\x05\x06", 4), {}, 0},
      {"three bytes", "PK\x03", {}, 0},
      {"empty file", "", {}, 0},
      {"text", "hello world, this is text", {}, 0},
      {"first external at offset 0",
       "\x60\xEA"
       "abc",
       {External("ARJ", 0, {0x60, 0xEA}), External("LHA", 2, {0x2D, 0x6C, 0x68})},
       100},
      {"second external at offset 2",
       "xx-lh5-",
       {External("ARJ", 0, {0x60, 0xEA}), External("LHA", 2, {0x2D, 0x6C, 0x68})},
       101},
      {"an external definition claims a ZIP archive",
       std::string("PK\x03\x04\x14\x00", 6),
       {External("MYZIP", 0, {0x50, 0x4B, 0x03, 0x04})},
       100},
      {"an empty IDENT matches a short file", "P", {External("ANY", 0, {})}, 100},
      {"an empty IDENT matches an empty file", "", {External("ANY", 0, {})}, 100},
      {"too short for the IDENT bytes at the offset",
       "xx-l",
       {External("LHA", 2, {0x2D, 0x6C, 0x68})},
       0},
      {"IDENT beyond the first 12 bytes",
       std::string(20, 'a') + "SIG",
       {External("FAR", 20, {'S', 'I', 'G'})},
       100},
      {"a negative offset matches nothing", "SIGxx", {External("NEG", -1, {'S'})}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    config_.external_defs = row.externals;
    platform_.AddFile("/files/THE.ARC", row.bytes);
    EXPECT_EQ(IdentifyArchive(platform_, config_, "/files/THE.ARC"), row.want);
  }
  // No row logs anything: an empty, short or unknown file is an ordinary result, unlike one that
  // can't be opened.
  EXPECT_EQ(logged_.Messages(), Texts{});
}

TEST_F(IdentifyArchiveTest, FileThatDoesNotOpenIsOfKindNoneAndLogged) {
  // An empty IDENT matches even an empty file, so the result 0 shows that a failed open is told
  // apart from a file with no bytes.
  config_.external_defs = {External("ANY", 0, {})};
  EXPECT_EQ(IdentifyArchive(platform_, config_, "C:\\FILES\\GONE.ZIP"), 0);
  EXPECT_EQ(logged_.Messages(), Texts{"4 2   couldn't open file C:\\FILES\\GONE.ZIP for reading"});
}

class ArchiverTest : public ::testing::Test {
 protected:
  ArchiverTest() {
    config_.tmp_dir = "C:\\TEMP\\";
    config_.tmp_path = "\\TEMP";
    config_.rar_def.extract = Macro("rar e -y $(ARC) $(DIZ)");
    config_.rar_def.add = Macro("rar a -y $(ARC) $(DIZ)");
    config_.zip_def.add = Macro("zip -j $(ARC) $(DIZ)");
    // The blank definition in front puts ARJ at index 1. A run that ignored the request's index
    // and took the first entry would find no extract command.
    ArcDef arj = External("ARJ", 0, {0x60, 0xEA});
    arj.extract = Macro("arj e $(ARC) $(DIZ)");
    config_.external_defs = {ArcDef(), arj};
    platform_.SetCurrentDirectory("/board");
    platform_.AddDirectory("/TEMP");
  }

  // The last argument is the start directory: capture files are placed there, and relative paths
  // are resolved from it.
  ArchiverContext Context() { return ArchiverContext{config_, platform_, macros_, 3, "/board"}; }

  archive_test::LoggedPlatform logged_;
  FakePlatform& platform_ = logged_.platform;
  Config config_;
  MacroValues macros_;
};

TEST_F(ArchiverTest, SixUses) {
  struct Row {
    const char* name;
    // In order: the use, the values for $(ARC) and $(DIZ), the names left and right of the arrow
    // in the log, the download path, and the index into external_defs. Extraction logs archive =>
    // description and adding logs the reverse, so the log names are given apart from the paths. In
    // this table only header adds fill in the download path, and their command runs there instead
    // of in the temporary directory.
    ArchiverRequest request;
    std::string want_line;
    std::string want_dir;
    // Stdout path and append flag, then the same for stderr. RAR extraction starts $TMP$ from its
    // first byte, while the adds append to it. External extraction appends stdout to $TMP1$ and
    // stderr to $TMP2$; the other rows leave the stderr path empty.
    CommandCapture want_capture;
    Texts want_log;
  } rows[] = {
      {"RAR extraction",
       {ArchiverUse::kRarExtract, "C:\\FILES\\FOO.RAR", "DOCS\\FILE_ID.DIZ", "FOO.RAR",
        "FILE_ID.DIZ", "", 0},
       "rar e -y '/FILES/FOO.RAR' 'DOCS/FILE_ID.DIZ'",
       "/TEMP",
       {"/board/$TMP$", false, "", false},
       {"6 4 EXTR:       FOO.RAR => FILE_ID.DIZ",
        "6 4   executing: rar e -y '/FILES/FOO.RAR' 'DOCS/FILE_ID.DIZ'"}},
      {"RAR description add",
       {ArchiverUse::kRarAddDescription, "C:\\FILES\\FOO.RAR", "C:\\TEMP\\FILE_ID.DIZ",
        "FILE_ID.DIZ", "FOO.RAR", "", 0},
       "rar a -y '/FILES/FOO.RAR' '/TEMP/FILE_ID.DIZ'",
       "/TEMP",
       {"/board/$TMP$", true, "", false},
       {"6 3  ADD:   FILE_ID.DIZ => FOO.RAR",
        "6 4   executing: rar a -y '/FILES/FOO.RAR' '/TEMP/FILE_ID.DIZ'", "6 5     return ok"}},
      {"RAR header add",
       {ArchiverUse::kRarAddHeader, "FOO.RAR", "FOO.hdr", "FOO.hdr", "FOO.RAR",
        "C:\\FILES\\UTILS\\", 0},
       "rar a -y 'FOO.RAR' 'FOO.hdr'",
       "/FILES/UTILS",
       {"/board/$TMP$", true, "", false},
       {"6 3  ADD:       FOO.hdr => FOO.RAR", "6 4   executing: rar a -y 'FOO.RAR' 'FOO.hdr'",
        "6 5     return ok"}},
      {"ZIP description add",
       {ArchiverUse::kZipAddDescription, "C:\\FILES\\FOO.ZIP", "C:\\TEMP\\FILE_ID.DIZ",
        "FILE_ID.DIZ", "FOO.ZIP", "", 0},
       "zip -j '/FILES/FOO.ZIP' '/TEMP/FILE_ID.DIZ'",
       "/TEMP",
       {"/board/$TMP$", true, "", false},
       {"7 3  ADD:   FILE_ID.DIZ => FOO.ZIP",
        "6 4   executing: zip -j '/FILES/FOO.ZIP' '/TEMP/FILE_ID.DIZ'", "7 5     return: 0"}},
      {"ZIP header add",
       {ArchiverUse::kZipAddHeader, "FOO.ZIP", "FOO.hdr", "FOO.hdr", "FOO.ZIP", "/srv/files/", 0},
       "zip -j 'FOO.ZIP' 'FOO.hdr'",
       "/srv/files",
       {"/board/$TMP$", true, "", false},
       {"7 3  ADD:       FOO.hdr => FOO.ZIP", "6 4   executing: zip -j 'FOO.ZIP' 'FOO.hdr'",
        "7 5     return: 0"}},
      {"external extraction",
       {ArchiverUse::kExternalExtract, "C:\\FILES\\FOO.ARJ", "FILE_ID.DIZ", "C:\\FILES\\FOO.ARJ",
        "FILE_ID.DIZ", "", 1},
       "arj e '/FILES/FOO.ARJ' 'FILE_ID.DIZ'",
       "/TEMP",
       {"/board/$TMP1$", true, "/board/$TMP2$", true},
       {"4 4 EXTR: C:\\FILES\\FOO.ARJ => FILE_ID.DIZ",
        "6 4   executing: arj e '/FILES/FOO.ARJ' 'FILE_ID.DIZ'", "4 5 CWD 0 /TEMP"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ArchiverContext ctx = Context();
    // The fake platform keeps the commands of earlier rows, so the count has to grow by exactly
    // one for this run.
    size_t before = platform_.commands().size();
    EXPECT_EQ(RunArchiver(ctx, row.request), 0);
    ASSERT_EQ(platform_.commands().size(), before + 1);
    const RecordedCommand& run = platform_.commands().back();
    EXPECT_EQ(run.line, row.want_line);
    EXPECT_EQ(run.work_dir, row.want_dir);
    EXPECT_EQ(run.capture.stdout_path, row.want_capture.stdout_path);
    EXPECT_EQ(run.capture.stdout_append, row.want_capture.stdout_append);
    EXPECT_EQ(run.capture.stderr_path, row.want_capture.stderr_path);
    EXPECT_EQ(run.capture.stderr_append, row.want_capture.stderr_append);
    EXPECT_EQ(logged_.Messages(), row.want_log);
    // The values the command got stay until the next run.
    EXPECT_NE(run.line.find(ShellQuote(macros_.arc) + " " + ShellQuote(macros_.diz)),
              std::string::npos);
    // The directory is handed over with the command. If the program's own current directory moved,
    // later relative paths would start elsewhere.
    EXPECT_EQ(platform_.CurrentDirectory(), "/board");
  }
}

// RAR and ZIP adds word their result differently. For RAR a status other than 0 is logged as an
// error with errno, so status 1 with errno 0 reads "error: 0". For ZIP the status itself is
// logged, and errno only when the status is -1: status 12 gives "return: 12", a failed start with
// ENOENT gives "error: 2".
TEST_F(ArchiverTest, Judgements) {
  struct Row {
    const char* name;
    ArchiverUse use;
    int status;
    int error;
    std::string want_judgement;
  } rows[] = {
      {"RAR add ok", ArchiverUse::kRarAddDescription, 0, 0, "6 5     return ok"},
      {"RAR add status 1", ArchiverUse::kRarAddHeader, 1, 0, "6 5     error: 0"},
      {"RAR add not started", ArchiverUse::kRarAddDescription, -1, ENOENT, "6 5     error: 2"},
      {"ZIP add status 1", ArchiverUse::kZipAddDescription, 1, 0, "7 5     return: 1"},
      {"ZIP add status 12", ArchiverUse::kZipAddHeader, 12, 0, "7 5     return: 12"},
      {"ZIP add not started", ArchiverUse::kZipAddHeader, -1, ENOENT, "7 5     error: 2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Sets errno as the last step before returning, since the judgement line is made from it. The
    // handler holds row by reference, so it is replaced in each pass before the next run.
    platform_.SetCommandHandler([&](const RecordedCommand&, FakePlatform&) {
      errno = row.error;
      return row.status;
    });
    ArchiverContext ctx = Context();
    ArchiverRequest request{row.use, "A.ZIP", "A.hdr", "A.hdr", "A.ZIP", "/files/", 0};
    EXPECT_EQ(RunArchiver(ctx, request), row.status);
    Texts log = logged_.Messages();
    // Transfer line, command line, judgement. With fewer lines log[2] would read past the end,
    // hence ASSERT and not EXPECT.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2], row.want_judgement);
  }
}

TEST_F(ArchiverTest, ExtractionStatusIsReturnedNotJudged) {
  // A non-zero status comes back unchanged, and the log holds just the transfer line and the
  // command line, without the third line an add writes.
  platform_.SetCommandResult(7);
  ArchiverContext ctx = Context();
  ArchiverRequest request{ArchiverUse::kRarExtract, "C:\\F\\A.RAR", "X", "A.RAR", "X", "", 0};
  EXPECT_EQ(RunArchiver(ctx, request), 7);
  EXPECT_EQ(logged_.Messages().size(), 2u);
}

// External extraction is used because it logs "CWD <result> <directory>". If the directory exists,
// the result is 0 and that directory is shown; if not, it is -1 with the current directory,
// /board. The command is still given the wanted directory: /var/tmp/korvex doesn't exist here, yet
// it is the work_dir while the log says -1 /board.
TEST_F(ArchiverTest, Directories) {
  struct Row {
    const char* name;
    std::string tmp_dir;
    std::string want_dir;
    std::string want_cwd;
  } rows[] = {
      {"another drive: on this host only the path counts", "D:\\TEMP\\", "/TEMP",
       "4 5 CWD 0 /TEMP"},
      {"Unix path", "/var/tmp/korvex/", "/var/tmp/korvex", "4 5 CWD -1 /board"},
      {"a drive's root stays the root", "C:\\", "/", "4 5 CWD 0 /"},
      {"relative, with a backslash: from the start directory, spelt as on disk", "work\\tmp\\",
       "/board/Work/Tmp", "4 5 CWD 0 /board/Work/Tmp"},
      {"ARC.TMP_DIR not set: the current directory", "", "", "4 5 CWD -1 /board"},
  };
  platform_.AddDirectory("/");
  platform_.AddDirectory("/board/Work/Tmp");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    config_.tmp_dir = row.tmp_dir;
    ArchiverContext ctx = Context();
    ArchiverRequest request{
        ArchiverUse::kExternalExtract, "/f/A.ARJ", "FILE_ID.DIZ", "/f/A.ARJ", "FILE_ID.DIZ", "", 1};
    (void)RunArchiver(ctx, request);
    EXPECT_EQ(platform_.commands().back().work_dir, row.want_dir);
    EXPECT_EQ(logged_.Messages().back(), row.want_cwd);
  }
  EXPECT_EQ(DownloadDirectory("C:\\FILES\\UTILS\\"), "\\FILES\\UTILS");
  EXPECT_EQ(DownloadDirectory("D:\\"), "\\");
  EXPECT_EQ(DownloadDirectory("/srv/files/"), "/srv/files");
  EXPECT_EQ(DownloadDirectory("FILES"), "FILES");
}

// The name is appended to tmp_dir as configured, drive and backslashes included. An empty tmp_dir
// gives the bare name; adding a separator there would point at the root.
TEST_F(ArchiverTest, WorkFilePath) {
  config_.tmp_dir = "C:\\TEMP\\";
  EXPECT_EQ(WorkFilePath(config_, "FILE_ID.DIZ"), "C:\\TEMP\\FILE_ID.DIZ");
  config_.tmp_dir = "/var/tmp";  // no separator at the end: one is added
  EXPECT_EQ(WorkFilePath(config_, "FILE_ID.DIZ"), "/var/tmp/FILE_ID.DIZ");
  config_.tmp_dir = "";
  EXPECT_EQ(WorkFilePath(config_, "FILE_ID.DIZ"), "FILE_ID.DIZ");
}

// What is resolved depends on the use. A description add resolves both arguments, while extraction
// resolves the archive alone, because $(DIZ) then names a member: DOCS\FILE_ID.DIZ only gets its
// separator changed. C:files\A.RAR has a drive but no leading separator, so dropping the drive
// leaves a relative path, which becomes /board/files/A.RAR.
TEST_F(ArchiverTest, RelativePathsStartFromTheStartDirectory) {
  struct Row {
    const char* name;
    ArchiverRequest request;
    std::string want_line;
  } rows[] = {
      {"RAR extraction",
       {ArchiverUse::kRarExtract, "files\\A.RAR", "DOCS\\FILE_ID.DIZ", "A.RAR", "FILE_ID.DIZ", "",
        0},
       "rar e -y '/board/files/A.RAR' 'DOCS/FILE_ID.DIZ'"},
      {"ZIP description add",
       {ArchiverUse::kZipAddDescription, "files/A.ZIP", "tmp/FILE_ID.DIZ", "FILE_ID.DIZ", "A.ZIP",
        "", 0},
       "zip -j '/board/files/A.ZIP' '/board/tmp/FILE_ID.DIZ'"},
      {"a drive-letter path on this host",
       {ArchiverUse::kRarAddDescription, "C:files\\A.RAR", "C:\\TEMP\\FILE_ID.DIZ", "FILE_ID.DIZ",
        "A.RAR", "", 0},
       "rar a -y '/board/files/A.RAR' '/TEMP/FILE_ID.DIZ'"},
      {"external extraction: $(DIZ) is a name",
       {ArchiverUse::kExternalExtract, "files/A.ARJ", "FILE_ID.DIZ", "files/A.ARJ", "FILE_ID.DIZ",
        "", 1},
       "arj e '/board/files/A.ARJ' 'FILE_ID.DIZ'"},
      {"header adds run beside the archive",
       {ArchiverUse::kZipAddHeader, "A.ZIP", "A.hdr", "A.hdr", "A.ZIP", "files/", 0},
       "zip -j 'A.ZIP' 'A.hdr'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ArchiverContext ctx = Context();
    (void)RunArchiver(ctx, row.request);
    EXPECT_EQ(platform_.commands().back().line, row.want_line);
  }
}

// Commands get the paths as they are on this host: separators '/', no drive,
// each existing name in its spelling on disk, relative ones from the start
// directory. A header add runs beside the archive and keeps bare names.
TEST_F(ArchiverTest, CommandsGetHostPaths) {
  // The names on disk differ in case from those in the requests, so foo.rar can appear in a
  // command only if it was looked up. There is no FILE_ID.DIZ or BAR.hdr on disk, so these keep
  // the request's spelling even where the directories before them are corrected, as in
  // /board/Work/Tmp/FILE_ID.DIZ.
  platform_.AddFile("/srv/max/file/util/foo.rar", "Rar!");
  platform_.AddFile("/srv/max/file/util/Foo.Hdr", "> Area: X");
  platform_.AddFile("/board/Files/Bar.ZIP", "PK");
  platform_.AddDirectory("/board/Work/Tmp");
  config_.tmp_dir = "work\\tmp\\";
  struct Row {
    const char* name;
    ArchiverRequest request;
    std::string want_line;
    std::string want_dir;
  } rows[] = {
      {"a mapped download path ending in a DOS name",
       {ArchiverUse::kRarExtract, "/srv/max/file/UTIL\\FOO.RAR", "FILE_ID.DIZ", "FOO.RAR",
        "FILE_ID.DIZ", "", 0},
       "rar e -y '/srv/max/file/util/foo.rar' 'FILE_ID.DIZ'",
       "/board/Work/Tmp"},
      {"drive letter and backslashes",
       {ArchiverUse::kRarAddDescription, "C:\\SRV\\MAX\\FILE\\UTIL\\FOO.RAR",
        "work\\tmp\\FILE_ID.DIZ", "FILE_ID.DIZ", "FOO.RAR", "", 0},
       "rar a -y '/srv/max/file/util/foo.rar' '/board/Work/Tmp/FILE_ID.DIZ'",
       "/board/Work/Tmp"},
      {"relative paths",
       {ArchiverUse::kZipAddDescription, "files\\bar.zip", "WORK/TMP/FILE_ID.DIZ", "FILE_ID.DIZ",
        "bar.zip", "", 0},
       "zip -j '/board/Files/Bar.ZIP' '/board/Work/Tmp/FILE_ID.DIZ'",
       "/board/Work/Tmp"},
      {"a missing name keeps its spelling",
       {ArchiverUse::kExternalExtract, "C:\\SRV\\MAX\\FILE\\UTIL\\GONE.ARJ", "FILE_ID.DIZ",
        "GONE.ARJ", "FILE_ID.DIZ", "", 1},
       "arj e '/srv/max/file/util/GONE.ARJ' 'FILE_ID.DIZ'",
       "/board/Work/Tmp"},
      {"header add: bare names spelt as on disk",
       {ArchiverUse::kRarAddHeader, "FOO.RAR", "FOO.hdr", "FOO.hdr", "FOO.RAR",
        "C:\\SRV\\MAX\\FILE\\UTIL\\", 0},
       "rar a -y 'foo.rar' 'Foo.Hdr'",
       "/srv/max/file/util"},
      {"header add in a relative download path",
       {ArchiverUse::kZipAddHeader, "BAR.zip", "BAR.hdr", "BAR.hdr", "BAR.zip", "files\\", 0},
       "zip -j 'Bar.ZIP' 'BAR.hdr'",
       "/board/Files"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ArchiverContext ctx = Context();
    (void)RunArchiver(ctx, row.request);
    EXPECT_EQ(platform_.commands().back().line, row.want_line);
    EXPECT_EQ(platform_.commands().back().work_dir, row.want_dir);
    // The log shows the command as it ran.
    EXPECT_EQ(logged_.Messages()[1], "6 4   executing: " + row.want_line);
  }
}

TEST_F(ArchiverTest, MissingCommandRunsNothing) {
  // With no command configured the result is -1, the same value as for a command that could not be
  // started, so the status alone doesn't tell the two apart.
  config_.zip_def.add.reset();
  ArchiverContext ctx = Context();
  ArchiverRequest request{ArchiverUse::kZipAddHeader, "A.ZIP", "A.hdr", "A.hdr", "A.ZIP", "/f/", 0};
  EXPECT_EQ(RunArchiver(ctx, request), -1);
  EXPECT_TRUE(platform_.commands().empty());
}

// On the real shell: hostile names stay names, the captures fill as the
// uses say, and our own current directory does not move.
class ArchiverPosixTest : public ::testing::Test {
 protected:
  // files is the download directory, work the temporary one and start the place for captures.
  // Keeping them apart shows where a command ran and where its output went. The ASSERT ends the
  // test before paths are built on an empty string.
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    std::filesystem::create_directories(dir_.Child("files"));
    std::filesystem::create_directories(dir_.Child("work"));
    std::filesystem::create_directories(dir_.Child("start"));
    config_.tmp_dir = dir_.Child("work") + "/";
  }
  // A file that can't be opened reads as an empty string, so a missing capture shows up as a
  // failed comparison.
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ScopedTempDir dir_;
  PosixPlatform platform_;
  Config config_;
  MacroValues macros_;
};

TEST_F(ArchiverPosixTest, HostileNamesRunNothing) {
  // The names stand bare, inside double quotes and inside backticks, since quoting that holds in
  // one place can break in another. printf repeats its format for each argument, so a name that
  // stayed one word gives one bracketed line. The shell splits the backtick output into words, so
  // the checks below stop after the third line.
  config_.zip_def.add = Macro("printf '[%s]\\n' $(ARC) $(DIZ) \"$(ARC)\" `echo $(DIZ)`");
  for (const char* name : {"a;touch X", "$(id)", "b`touch Y`", "c'd\"e", "f$(touch Z)"}) {
    SCOPED_TRACE(name);
    ArchiverContext ctx{config_, platform_, macros_, 3, dir_.Child("start")};
    const std::string header = std::string(name) + ".hdr";
    const std::string files = dir_.Child("files") + "/";
    ArchiverRequest request{ArchiverUse::kZipAddHeader, name, header, header, name, files, 0};
    EXPECT_EQ(RunArchiver(ctx, request), 0);
  }
  // A name that did run might leave its file in the download directory or elsewhere, so the three
  // directories are searched.
  for (const char* made : {"X", "Y", "Z"}) {
    for (const char* where : {"files", "work", "start"}) {
      EXPECT_FALSE(std::filesystem::exists(dir_.Child(where) + "/" + made)) << where << "/" << made;
    }
  }
  // Header adds append, so one read after the loop holds the output of the five runs.
  std::string out = Read(dir_.Child("start") + "/$TMP$");
  EXPECT_NE(out.find("[a;touch X]\n[a;touch X.hdr]\n[a;touch X]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[$(id)]\n[$(id).hdr]\n[$(id)]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[c'd\"e]\n[c'd\"e.hdr]\n[c'd\"e]\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("uid="), std::string::npos) << out;
}

TEST_F(ArchiverPosixTest, CapturesAndDirectories) {
  const std::string start = dir_.Child("start");
  config_.rar_def.extract = Macro("pwd; echo $(DIZ)");
  config_.rar_def.add = Macro("pwd");
  ArcDef ext;
  ext.extract = Macro("echo out $(DIZ); echo err >&2; pwd");
  config_.external_defs = {ext};
  ArchiverContext ctx{config_, platform_, macros_, 3, start};
  const std::string cwd = platform_.CurrentDirectory();

  // Overwrite mode writes from the first byte and keeps a longer old tail.
  std::ofstream(start + "/$TMP$")
      << "0123456789012345678901234567890123456789012345678901234567890123456789XYZ";
  ArchiverRequest extract{ArchiverUse::kRarExtract, "/a.rar", "M", "a.rar", "M", "", 0};
  EXPECT_EQ(RunArchiver(ctx, extract), 0);
  // canonical resolves symbolic links, so the expected text can agree with pwd when the temporary
  // directory is reached through one.
  std::string work = std::filesystem::canonical(dir_.Child("work")).string();
  // The 3 covers the newline after the path, the M and its newline. The old text has to be longer
  // than this for its last characters, XYZ, to survive.
  EXPECT_EQ(Read(start + "/$TMP$").substr(0, work.size() + 3), work + "\nM\n");
  EXPECT_EQ(Read(start + "/$TMP$").substr(Read(start + "/$TMP$").size() - 3), "XYZ");

  const std::string download = dir_.Child("files") + "/";
  ArchiverRequest add{ArchiverUse::kRarAddHeader, "a.rar", "a.hdr", "a.hdr", "a.rar", download, 0};
  EXPECT_EQ(RunArchiver(ctx, add), 0);
  std::string files = std::filesystem::canonical(dir_.Child("files")).string();
  // Appending puts the new output last, so the end of the file is compared: the path pwd printed
  // and one newline.
  EXPECT_EQ(Read(start + "/$TMP$").substr(Read(start + "/$TMP$").size() - files.size() - 1),
            files + "\n");

  // Index 0 is ext. It has no signature set, because the run picks its definition by index and not
  // by looking at the archive.
  ArchiverRequest ext_run{
      ArchiverUse::kExternalExtract, "/a.arj", "FILE_ID.DIZ", "/a.arj", "FILE_ID.DIZ", "", 0};
  EXPECT_EQ(RunArchiver(ctx, ext_run), 0);
  // The second run tells appending from overwriting: both captures must then hold two outputs, one
  // after the other.
  EXPECT_EQ(RunArchiver(ctx, ext_run), 0);
  EXPECT_EQ(Read(start + "/$TMP1$"),
            "out FILE_ID.DIZ\n" + work + "\nout FILE_ID.DIZ\n" + work + "\n");
  EXPECT_EQ(Read(start + "/$TMP2$"), "err\nerr\n");
  EXPECT_EQ(platform_.CurrentDirectory(), cwd);
}

}  // namespace
