/*
 * Runs DescribeRecords with an ArchiveSources over an in-memory platform and checks where a file's
 * description comes from and what happens to the archive and its .hdr file on the way. File puts a
 * file on the platform and a matching record into the area, the test then adjusts config, header
 * flags, writer or command handler, and Describe runs the pass with what is set at that moment.
 * Results are read back from the record's lines, the recorded commands, the files left over and
 * the log.
 */
#include "areas/archive_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archives/archive_test_util.h"
#include "archives/zip_test_util.h"
#include "support/rar_builder.h"

namespace {

using archive_test::Macro;
using archive_test::Texts;
using archive_test::TextsOf;

std::string Zip(std::vector<zip_test::MemberFields> members) {
  zip_test::ZipBytes zip;
  for (auto& m : members) zip.Member(std::move(m));
  std::vector<uint8_t> bytes = zip.Build();
  return std::string(bytes.begin(), bytes.end());
}

// The two stamps differ: a command handler leaves kLaterTime on the changed archive, so finding
// kArchiveTime afterwards shows that the old time was put back.
constexpr DosDateTime kArchiveTime{0x1E81, 0x0B3A};
constexpr DosDateTime kLaterTime{0x5821, 0x6000};
// With the fixture's desc_lines, $(SUBJ) by $(FROM), this header gives the single line "New
// release by Board Sysop".
const char kHeader[] =
    "> Area: UTILS\r\n> From: Board Sysop\r\n> Subj: New release\r\n"
    "> Date: 01-05-98 10:00\r\n";

class ArchiveSourcesTest : public ::testing::Test {
 protected:
  // The four no_desc texts differ, so the line a record ends up with tells which default was
  // chosen. rar_def starts without extract and add commands; tests that need one set it.
  ArchiveSourcesTest() {
    config_.tmp_dir = "/tmp/work/";
    config_.tmp_path = "/tmp/work";
    config_.desc_file_names = {"FILE_ID.DIZ"};
    config_.desc_kill = {"** Killed **"};
    config_.no_desc_lines = {Macro("no description at all")};
    config_.rar_def.no_desc = {Macro("RAR without description")};
    config_.zip_def.no_desc = {Macro("ZIP without description")};
    config_.zip_def.add = Macro("zip -j $(ARC) $(DIZ)");
    ArcDef arj;
    arj.name = "ARJ";
    arj.ident_bytes = {0x60, 0xEA};
    arj.extract = Macro("arj e $(ARC) $(DIZ)");
    arj.no_desc = {Macro("ARJ without description")};
    config_.external_defs = {arj};
    platform_.AddDirectory("/tmp/work");
    area_.download_path = "/files/";
    header_def_.desc_lines = {Macro("$(SUBJ) by $(FROM)")};
    macros_.header_definition_applies = true;
  }

  // Disk file and record get the same size and time, so later differences come from the pass.
  // Passing lines makes the record an already described one. Callers keep the returned reference
  // while they add further records, so appending must not move existing ones.
  FileRecord& File(std::string_view name, std::string content, Texts lines = {}) {
    platform_.AddFile(std::string("/files/") + std::string(name), content, kArchiveTime);
    FileRecord& r = AppendRecord(area_.records, tally_);
    EXPECT_TRUE(r.name.Set(name));
    r.size = static_cast<uint32_t>(content.size());
    r.write_date = kArchiveTime.date;
    r.write_time = kArchiveTime.time;
    for (const std::string& l : lines) r.lines.push_back(DescLine{l});
    return r;
  }
  // Context and sources are built anew per call, so changes to config_, options_ or writer_
  // between two calls take effect. A null auto_uue means no header definition. read_refused is
  // copied out because the context ends with this call.
  void Describe(AutoUueDef* auto_uue) {
    DescribeContext ctx{config_, platform_, tally_, screen_, options_, macros_, totals_};
    ArchiveSources sources(3, "/board", writer_);
    DescribeRecords(area_, nullptr, auto_uue, static_cast<uint32_t>(area_.records.size()), ctx,
                    sources);
    read_refused_ = ctx.read_refused;
  }
  // READFILE lines only.
  Texts Messages() {
    // A captured line "4 5    FOO.ZIP" comes back as "5    FOO.ZIP". Reading also has to use up
    // what was captured, as RefusedSourcesArePassedOver compares each case with its own lines.
    Texts out;
    for (const std::string& m : logged_.Messages()) {
      if (m.rfind("4 ", 0) == 0) out.push_back(m.substr(2));
    }
    return out;
  }
  Texts Lines() { return archive_test::CommandLines(platform_); }

  archive_test::LoggedPlatform logged_;
  // Refers into logged_, so logged_ must stay declared before it: members are initialised in
  // declaration order.
  FakePlatform& platform_ = logged_.platform;
  Config config_;
  MemoryTally tally_;
  StatusScreen screen_;
  RunOptions options_;
  MacroValues macros_;
  RunTotals totals_;
  FileArea area_;
  AutoUueDef header_def_;
  FileIdDizWriter writer_;
  bool read_refused_ = false;
};

TEST_F(ArchiveSourcesTest, ZipDescriptionWinsOverTheHeader) {
  // README comes first, so the search has to go past a member that does not match. The description
  // is stored with method 8, deflate. Its second line matches desc_kill "** Killed **" despite the
  // different case and is dropped, which leaves two of three lines.
  FileRecord& r = File("FOO.ZIP", Zip({{.name = "README", .content = "r"},
                                       {.name = "FILE_ID.DIZ",
                                        .content = "Great tool\r\n** killed **\r\nv1.0\r\n",
                                        .method = 8}}));
  platform_.AddFile("/files/FOO.hdr", kHeader);
  header_def_.hdr_flags = kHdrDelHdr;
  Describe(&header_def_);
  EXPECT_EQ(TextsOf(r.lines), (Texts{"Great tool", "v1.0"}));
  EXPECT_EQ(Messages(), (Texts{"5    FOO.ZIP", "5     ZIP, looking for description"}));
  EXPECT_FALSE(platform_.HasFile("/files/FOO.hdr")) << "DEL_HDR whatever the source";
  EXPECT_FALSE(platform_.HasFile("/tmp/work/FILE_ID.DIZ"));
}

TEST_F(ArchiveSourcesTest, ZipHeaderDescriptionWithAddHdrAndDelHdr) {
  FileRecord& r = File("FOO.ZIP", Zip({{.name = "README", .content = "r"}}));
  platform_.AddFile("/files/FOO.hdr", kHeader);
  header_def_.hdr_flags = kHdrAddHdr | kHdrDelHdr;
  // Recorded inside the handler because the header is gone by the end: DEL_HDR must come after the
  // add command, which still needs the file.
  bool header_there_when_added = false;
  platform_.SetCommandHandler([&](const RecordedCommand&, FakePlatform& p) {
    header_there_when_added = p.HasFile("/files/FOO.hdr");
    // Stands for the archiver's result, 19 bytes with a newer time. The checks below expect those
    // 19 bytes as the record's size, but the old time on FOO.ZIP.
    p.AddFile("/files/.krvx-FOO.ZIP", "zip with more in it", kLaterTime);
    return 0;
  });
  Describe(&header_def_);
  EXPECT_EQ(TextsOf(r.lines), (Texts{"New release by Board Sysop"}));
  // Both names are bare because the command runs in the archive's own directory, /files. ADD_DIZ
  // differs: it runs in the work directory and gets full paths.
  EXPECT_EQ(Lines(), Texts{"zip -j '.krvx-FOO.ZIP' 'FOO.hdr'"});
  EXPECT_EQ(platform_.commands()[0].work_dir, "/files");
  EXPECT_EQ(r.size, std::string_view("zip with more in it").size());
  EXPECT_TRUE(header_there_when_added);
  EXPECT_FALSE(platform_.HasFile("/files/FOO.hdr"));
  EXPECT_EQ(platform_.GetFileTime("/files/FOO.ZIP"), kArchiveTime);
  EXPECT_EQ(Messages(),
            (Texts{"5    FOO.ZIP", "5     ZIP, looking for description", "5     extracting HDR"}));
}

TEST_F(ArchiveSourcesTest, AddDizRendersTheHeaderDescription) {
  File("FOO.ZIP", Zip({{.name = "README", .content = "r"}}));
  platform_.AddFile("/files/FOO.hdr", kHeader);
  header_def_.hdr_flags = kHdrAddDiz;
  Texts rendered_from;
  // The writer has to create the file itself, since the add command names it. It copies the
  // record's lines to show that the header description was already in place when it was called.
  writer_ = [&](std::string_view path, const FileArea&, const FileRecord& record) {
    rendered_from = TextsOf(record.lines);
    platform_.AddFile(path, "rendered\r\n");
    return true;
  };
  Describe(&header_def_);
  EXPECT_EQ(rendered_from, Texts{"New release by Board Sysop"});
  EXPECT_EQ(Lines(), Texts{"zip -j '/files/.krvx-FOO.ZIP' '/tmp/work/FILE_ID.DIZ'"});
  EXPECT_EQ(platform_.commands()[0].work_dir, "/tmp/work");
  EXPECT_TRUE(platform_.HasFile("/files/FOO.hdr")) << "no DEL_HDR";
  EXPECT_FALSE(platform_.HasFile("/tmp/work/FILE_ID.DIZ"));
}

TEST_F(ArchiveSourcesTest, HeaderWithoutDescLinesLeavesTheDefaultLines) {
  FileRecord& r = File("FOO.ZIP", Zip({{.name = "README", .content = "r"}}));
  platform_.AddFile("/files/FOO.hdr", kHeader);
  // The header is found but yields no lines. Both add steps still run, FILE_ID.DIZ first, and the
  // writer sees an empty record because the ZIP default is filled in later.
  header_def_.desc_lines.clear();
  header_def_.hdr_flags = kHdrAddDiz | kHdrAddHdr;
  size_t rendered = 0;
  writer_ = [&](std::string_view path, const FileArea&, const FileRecord& record) {
    EXPECT_TRUE(record.lines.empty());
    ++rendered;
    platform_.AddFile(path, "");
    return true;
  };
  Describe(&header_def_);
  EXPECT_EQ(TextsOf(r.lines), Texts{"ZIP without description"});
  EXPECT_EQ(rendered, 1u);
  EXPECT_EQ(Lines(), (Texts{"zip -j '/files/.krvx-FOO.ZIP' '/tmp/work/FILE_ID.DIZ'",
                            "zip -j '.krvx-FOO.ZIP' 'FOO.hdr'"}));
  EXPECT_EQ(Messages(), (Texts{"5    FOO.ZIP", "5     ZIP, looking for description",
                               "5     extracting HDR", "5     no description found, marking"}));
}

TEST_F(ArchiveSourcesTest, RarWithAndWithoutExtractCommand) {
  std::string rar = RarBytes().Main().File({.name = "FILE_ID.DIZ", .data = "x"}).End().Build();
  FileRecord& r = File("FOO.RAR", rar);
  // Plays the extractor by leaving the file in the work directory. It is installed before the
  // first pass too, where the empty command list shows that it was not reached.
  platform_.SetCommandHandler([](const RecordedCommand&, FakePlatform& p) {
    p.AddFile("/tmp/work/FILE_ID.DIZ", "From the RAR\r\n");
    return 0;
  });
  // No EXTRACT: no reader runs, the default lines of ARC.RAR.
  Describe(nullptr);
  EXPECT_TRUE(platform_.commands().empty());
  EXPECT_EQ(TextsOf(r.lines), Texts{"RAR without description"});
  EXPECT_EQ(Messages(), (Texts{"5    FOO.RAR", "5     RAR, looking for description",
                               "5     no description found, marking"}));

  r.lines.clear();
  config_.rar_def.extract = Macro("bsdtar -xf $(ARC) $(DIZ)");
  Describe(nullptr);
  EXPECT_EQ(Lines(), Texts{"bsdtar -xf '/files/FOO.RAR' 'FILE_ID.DIZ'"});
  EXPECT_EQ(TextsOf(r.lines), Texts{"From the RAR"});
}

TEST_F(ArchiveSourcesTest, RarHeaderAddUsesTheRarAddCommand) {
  config_.rar_def.add = Macro("rar a $(ARC) $(DIZ)");
  File("FOO.RAR", RarBytes().Main().End().Build());
  platform_.AddFile("/files/FOO.hdr", kHeader);
  header_def_.hdr_flags = kHdrAddHdr;
  Describe(&header_def_);
  EXPECT_EQ(Lines(), Texts{"rar a '.krvx-FOO.RAR' 'FOO.hdr'"});
}

TEST_F(ArchiveSourcesTest, ExternalKind) {
  // The blank after \xEA ends the hex escape; a hex digit there would be read as part of it.
  FileRecord& r = File("FOO.ARJ", "\x60\xEA rest");
  platform_.AddFile("/files/FOO.hdr", kHeader);
  // No handler is set, so the extract command leaves no FILE_ID.DIZ and the header is used
  // instead. Of these three flags, only DEL_HDR has an effect for an external kind.
  header_def_.hdr_flags = kHdrAddDiz | kHdrAddHdr | kHdrDelHdr;
  writer_ = [&](std::string_view, const FileArea&, const FileRecord&) {
    ADD_FAILURE() << "no ADD_DIZ for external kinds";
    return false;
  };
  Describe(&header_def_);
  EXPECT_EQ(Lines(), Texts{"arj e '/files/FOO.ARJ' 'FILE_ID.DIZ'"}) << "no ADD_HDR either";
  EXPECT_EQ(TextsOf(r.lines), Texts{"New release by Board Sysop"});
  EXPECT_FALSE(platform_.HasFile("/files/FOO.hdr"));
  EXPECT_EQ(Messages(), (Texts{"5    FOO.ARJ", "5     EXTERNAL [ARJ], looking for description",
                               "4 EXTR: /files/FOO.ARJ => FILE_ID.DIZ", "5 CWD 0 /tmp/work",
                               "4   diz failed", "5     extracting HDR"}));
}

TEST_F(ArchiveSourcesTest, UnknownKindTakesTheHeaderButKeepsIt) {
  FileRecord& r = File("FOO.TXT", "text");
  // Has no .hdr file, so it falls through to the general default. For an unknown kind neither flag
  // acts: no command runs and the header of FOO.TXT stays, unlike for an external kind.
  FileRecord& bare = File("BAR.TXT", "text");
  platform_.AddFile("/files/FOO.hdr", kHeader);
  header_def_.hdr_flags = kHdrAddHdr | kHdrDelHdr;
  Describe(&header_def_);
  EXPECT_EQ(TextsOf(r.lines), Texts{"New release by Board Sysop"});
  EXPECT_EQ(TextsOf(bare.lines), Texts{"no description at all"});
  EXPECT_TRUE(platform_.HasFile("/files/FOO.hdr"));
  EXPECT_TRUE(platform_.commands().empty());
  EXPECT_EQ(Messages(), (Texts{"5    FOO.TXT", "5     extracting HDR", "5    BAR.TXT",
                               "5     unknown file format, marking"}));
}

TEST_F(ArchiveSourcesTest, NoHeaderDefinitionNoHeaderLookup) {
  FileRecord& r = File("FOO.TXT", "text");
  platform_.AddFile("/files/FOO.hdr", kHeader);
  Describe(nullptr);
  EXPECT_EQ(TextsOf(r.lines), Texts{"no description at all"});
}

TEST_F(ArchiveSourcesTest, NoCmtLeavesAZipWithoutDescription) {
  // With this option the ZIP default is not filled in, so the record stays empty instead of
  // getting "ZIP without description".
  options_.flags = kOptNoCmt;
  FileRecord& r = File("FOO.ZIP", Zip({{.name = "README", .content = "r"}}));
  Describe(nullptr);
  EXPECT_TRUE(r.lines.empty());
}

TEST_F(ArchiveSourcesTest, DizStepAddsToADescribedZip) {
  options_.flags = kOptDiz;
  File("FOO.ZIP", Zip({{.name = "README", .content = "r"}}), {"Hand-written"});
  // Counterpart to FOO.ZIP: it already holds a FILE_ID.DIZ, so it is looked into but no command
  // follows.
  File("HAS.ZIP", Zip({{.name = "FILE_ID.DIZ", .content = "d"}}), {"From its diz"});
  writer_ = [&](std::string_view path, const FileArea&, const FileRecord&) {
    platform_.AddFile(path, "rendered");
    return true;
  };
  platform_.SetCommandHandler([&](const RecordedCommand&, FakePlatform& p) {
    p.AddFile("/files/.krvx-FOO.ZIP", "zip with more in it", kLaterTime);
    return 0;
  });
  Describe(nullptr);
  EXPECT_EQ(Lines(), Texts{"zip -j '/files/.krvx-FOO.ZIP' '/tmp/work/FILE_ID.DIZ'"});
  EXPECT_EQ(platform_.GetFileTime("/files/FOO.ZIP"), kArchiveTime);
  // The lists give the size after the add.
  EXPECT_EQ(area_.records.front().size, std::string_view("zip with more in it").size());
  EXPECT_EQ(Messages(), (Texts{"5    FOO.ZIP", "5     ZIP, looking for existing file_id.diz",
                               "5    HAS.ZIP", "5     ZIP, looking for existing file_id.diz"}));
}

// A source that is there and was not read (a link off the board, a FIFO)
// is passed over: nothing of it is used, nothing is run on it or removed.
TEST_F(ArchiveSourcesTest, RefusedSourcesArePassedOver) {
  struct Case {
    const char* name;
    const char* archive;
    const char* refused;  // the path refused, and why
    const char* reason;
    bool diz;  // the archive holds a FILE_ID.DIZ
    // An archive that could not be read gets not even the default line; one that was read and
    // holds no description gets the ZIP default although its header was refused.
    Texts lines;
    Texts logged;
  };
  const Case cases[] = {
      {"archive off the board",
       "OFF.ZIP",
       "/files/OFF.ZIP",
       "symbolic link to /root/x.zip outside the board",
       true,
       {},
       {"5    OFF.ZIP", "2   couldn't open file /files/OFF.ZIP for reading",
        "1     /files/OFF.ZIP not read, passed over: symbolic link to /root/x.zip outside the "
        "board"}},
      {"header a FIFO",
       "FIFO.ZIP",
       "/files/FIFO.hdr",
       "a FIFO, not a regular file",
       false,
       {"ZIP without description"},
       {"5    FIFO.ZIP", "5     ZIP, looking for description",
        "1     /files/FIFO.hdr not read, passed over: a FIFO, not a regular file",
        "5     no description found, marking"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    area_.records.clear();
    (void)Messages();
    read_refused_ = false;
    FileRecord& r =
        File(c.archive,
             Zip({{.name = c.diz ? "FILE_ID.DIZ" : "README", .content = "from the archive\r\n"}}));
    const std::string header = "/files/" + std::string(c.archive, 4) + ".hdr";
    platform_.AddFile(header, kHeader);
    platform_.RefuseRead(c.refused, c.reason);
    // These flags would otherwise delete the header and add a rendered FILE_ID.DIZ. After a
    // refusal no command may show up, and no writer is set for one.
    header_def_.hdr_flags = kHdrDelHdr | kHdrAddDiz;
    Describe(&header_def_);
    EXPECT_EQ(TextsOf(r.lines), c.lines);
    EXPECT_EQ(Messages(), c.logged);
    EXPECT_TRUE(read_refused_);
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(platform_.HasFile(header));
  }
}

TEST_F(ArchiveSourcesTest, DizStepPassesOverARefusedArchive) {
  options_.flags = kOptDiz;
  // Same record as in DizStepAddsToADescribedZip, where the add command runs; here the refusal has
  // to prevent it.
  File("FOO.ZIP", Zip({{.name = "README", .content = "r"}}), {"Hand-written"});
  platform_.RefuseRead("/files/FOO.ZIP", "a FIFO, not a regular file");
  Describe(nullptr);
  EXPECT_TRUE(read_refused_);
  EXPECT_TRUE(Lines().empty());
}

}  // namespace
