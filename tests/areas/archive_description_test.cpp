/*
 * Checks how a description is found in a ZIP, RAR or external archive, and how one is added to an
 * archive that lacks it. On the way out, a matching member is unpacked, its text becomes
 * description lines and the work file is removed. On the way in, the writer callback renders the
 * text into the work directory, the archiver runs on a ".krvx-" copy beside the archive, and the
 * copy takes over the time and then the place of the original. A command handler on the fake
 * platform plays the external program, and the recorded commands and log lines show what ran and
 * in which order.
 */
#include "areas/archive_description.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archives/archive_test_util.h"
#include "archives/zip_test_util.h"
#include "base/platform_posix.h"
#include "support/rar_builder.h"
#include "support/temp_dir.h"

namespace {

using archive_test::Macro;
using archive_test::Texts;
using archive_test::TextsOf;

std::string AsString(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Keeps the member lines as text plus the colour in hex, for example "README.TXT 1B". In these
// tests 1A marks the member whose text was read and 1B the others.
class MemberScreen : public StatusScreen {
 public:
  void MemberLine(std::string_view text, uint8_t attr) override {
    // Two hex digits and the terminator need 3 bytes, so a uint8_t cannot overflow this.
    char hex[4];
    snprintf(hex, sizeof hex, "%02X", attr);
    lines.push_back(std::string(text) + " " + hex);
  }
  Texts lines;
};

constexpr DosDateTime kArchiveTime{0x1E81, 0x0B3A};
// Stamped on the copy by the handlers. As it differs from kArchiveTime, a test can tell a restored
// time from the time of the add.
constexpr DosDateTime kLaterTime{0x5821, 0x6000};

class ArchiveDescriptionTest : public ::testing::Test {
 protected:
  ArchiveDescriptionTest() {
    // The fake platform resolves "C:\TEMP\" and "/TEMP" to the same directory. The code under test
    // passes DOS paths while commands and handlers see host paths, and the tests mix both forms on
    // purpose.
    config_.tmp_dir = "C:\\TEMP\\";
    config_.tmp_path = "\\TEMP";
    config_.desc_file_names = {"FILE_ID.DIZ"};
    config_.rar_def.extract = Macro("unrar e $(ARC) $(DIZ)");
    config_.rar_def.add = Macro("rar a $(ARC) $(DIZ)");
    // The line that stands for "no description" in this kind of archive. AddMissingDescription
    // compares a record's first line with it and then adds nothing.
    config_.rar_def.no_desc_first = "No description ($(DATE))";
    config_.zip_def.add = Macro("zip -j $(ARC) $(DIZ)");
    config_.zip_def.no_desc_first = "no zip description";
    platform_.AddDirectory("/TEMP");
    area_.download_path = "C:\\FILES\\";
    EXPECT_TRUE(record_.name.Set("FOO.ZIP"));
    // The writers in some tests read lines.front(), so the record needs at least one line.
    record_.lines.push_back(DescLine{"A fine program"});
  }

  // Tests that need a writer assign writer_ before calling this. The configuration may still
  // change afterwards, and an existing DescriptionOps sees the change.
  DescriptionOps Ops() {
    return DescriptionOps{ArchiverContext{config_, platform_, macros_, 3, "/board"}, tally_,
                          screen_, writer_};
  }
  // An unpacker that puts CONTENT into the work directory as NAME.
  void Unpacker(std::string name, std::string content) {
    // The strings are captured by value because the handler runs long after this function has
    // returned.
    platform_.SetCommandHandler([name, content](const RecordedCommand&, FakePlatform& p) {
      p.AddFile("/TEMP/" + name, content);
      return 0;
    });
  }
  Texts Lines() { return archive_test::CommandLines(platform_); }

  archive_test::LoggedPlatform logged_;
  // A reference into logged_, which must therefore stay declared before it.
  FakePlatform& platform_ = logged_.platform;
  Config config_;
  MacroValues macros_;
  MemoryTally tally_;
  MemberScreen screen_;
  FileIdDizWriter writer_;
  FileArea area_;
  FileRecord record_;
};

TEST_F(ArchiveDescriptionTest, RarMemberExtractedAndRead) {
  platform_.AddFile("C:\\FILES\\FOO.RAR", RarBytes()
                                              .Main()
                                              .File({.name = "README.TXT", .data = "xx"})
                                              .File({.name = "DOCS\\file_id.diz", .data = "yy"})
                                              .End()
                                              .Build());
  // The member is called file_id.diz and sits in a folder, while the unpacker leaves FILE_ID.DIZ
  // in the work directory; the match ignores both case and folder.
  Unpacker("FILE_ID.DIZ", "Line one\r\nLine two\r\n\r\n");
  DescriptionOps ops = Ops();
  DescLines lines = FindDescriptionInRar(ops, "C:\\FILES\\FOO.RAR");
  // The unpacked text ends in an empty line, and that line is dropped.
  EXPECT_EQ(TextsOf(lines), (Texts{"Line one", "Line two"}));
  // The unpacker gets host paths, and the member's folders as the host names them.
  EXPECT_EQ(Lines(), Texts{"unrar e '/FILES/FOO.RAR' 'DOCS/file_id.diz'"});
  // "unrar e" unpacks into the current directory, so the command has to start in the work
  // directory for the file to be found there.
  EXPECT_EQ(platform_.commands()[0].work_dir, "/TEMP");
  // The work file is removed after reading, so it cannot be mistaken for the result of a later
  // archive.
  EXPECT_FALSE(platform_.HasFile("/TEMP/FILE_ID.DIZ"));
  EXPECT_EQ(screen_.lines, (Texts{"README.TXT 1B", "FILE_ID.DIZ 1A"}));
  EXPECT_EQ(logged_.Messages(),
            (Texts{"6 4   README.TXT", "6 4   DOCS\\file_id.diz",
                   "6 4 EXTR:       FOO.RAR => file_id.diz",
                   "6 4   executing: unrar e '/FILES/FOO.RAR' 'DOCS/file_id.diz'"}));
}

TEST_F(ArchiveDescriptionTest, RarFailures) {
  std::string rar = RarBytes().Main().File({.name = "FILE_ID.DIZ"}).End().Build();
  // With a mask such as "*.DIZ" the member matches, but the text is not found although the
  // unpacker left FILE_ID.DIZ: the configured entry is no usable file name there.
  struct Row {
    const char* name;
    std::vector<std::string> desc_names;
    int status;
    bool leaves_file;
    Texts want_tail;
    bool stale_file = false;  // one under the name before the unpacker runs
  } rows[] = {
      {"unpacker not started", {"FILE_ID.DIZ"}, -1, false, {"6 2   error executing unpacker"}},
      {"unpacker left nothing",
       {"FILE_ID.DIZ"},
       0,
       false,
       {"6 3 EXTR:       FOO.RAR => FILE_ID.DIZ", "6 2   diz failed"}},
      {"a mask matches but names no file",
       {"*.DIZ"},
       0,
       true,
       {"6 3 EXTR:       FOO.RAR => FILE_ID.DIZ", "6 2   diz failed"}},
      // Removed first, so it is neither written through nor read back.
      {"a stale file, the unpacker left nothing",
       {"FILE_ID.DIZ"},
       0,
       false,
       {"6 3 EXTR:       FOO.RAR => FILE_ID.DIZ", "6 2   diz failed"},
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    platform_.AddFile("C:\\FILES\\FOO.RAR", rar);
    if (row.stale_file) platform_.AddFile("/TEMP/FILE_ID.DIZ", "stale\r\n");
    config_.desc_file_names = row.desc_names;
    platform_.SetCommandHandler([&](const RecordedCommand&, FakePlatform& p) {
      if (row.leaves_file) p.AddFile("/TEMP/FILE_ID.DIZ", "text\r\n");
      // The status stands for the way the unpacker ended; -1 is the case where it could not be
      // started, and it is logged differently from a run that left no file.
      return row.status;
    });
    DescriptionOps ops = Ops();
    EXPECT_TRUE(FindDescriptionInRar(ops, "C:\\FILES\\FOO.RAR").empty());
    Texts log = logged_.Messages();
    ASSERT_GE(log.size(), row.want_tail.size());
    // The rows differ in their last log lines, so just the tail is compared. The size check above
    // keeps the iterator from running past the beginning.
    EXPECT_EQ(Texts(log.end() - static_cast<long>(row.want_tail.size()), log.end()), row.want_tail);
    (void)platform_.RemoveFile("/TEMP/FILE_ID.DIZ");
  }
}

TEST_F(ArchiveDescriptionTest, RarWithoutDescriptionRunsNothing) {
  platform_.AddFile("C:\\FILES\\FOO.RAR",
                    RarBytes().Main().File({.name = "README.TXT"}).End().Build());
  DescriptionOps ops = Ops();
  EXPECT_TRUE(FindDescriptionInRar(ops, "C:\\FILES\\FOO.RAR").empty());
  // The member names are read from the RAR headers directly, so the unpacker is not started until
  // one of them matches.
  EXPECT_TRUE(platform_.commands().empty());
}

TEST_F(ArchiveDescriptionTest, ZipMemberExtractedAndRead) {
  platform_.AddFile(
      "C:\\FILES\\FOO.ZIP",
      AsString(
          zip_test::ZipBytes()
              .Member({.name = "README.TXT", .content = "read me"})
              .Member({.name = "FILE_ID.DIZ", .content = "Zipped text\r\nsecond\r\n", .method = 8})
              .Build()));
  DescriptionOps ops = Ops();
  EXPECT_EQ(TextsOf(FindDescriptionInZip(ops, "C:\\FILES\\FOO.ZIP")),
            (Texts{"Zipped text", "second"}));
  EXPECT_FALSE(platform_.HasFile("/TEMP/FILE_ID.DIZ"));
  EXPECT_EQ(screen_.lines, (Texts{"README.TXT 1B", "FILE_ID.DIZ 1A"}));
  // A ZIP member is unpacked in the process itself, deflated data (method 8) included, so no
  // external command appears here, in contrast to RAR.
  EXPECT_TRUE(platform_.commands().empty());
}

// A ZIP holding only DESC.SDI: read once ARC.FILE_ID_DIZ names it, and
// then the -diz step adds nothing to it.
TEST_F(ArchiveDescriptionTest, ZipDescSdiWhenConfigured) {
  const std::string zip = AsString(
      zip_test::ZipBytes().Member({.name = "DESC.SDI", .content = "Sdi text\r\n"}).Build());
  platform_.AddFile("C:\\FILES\\FOO.ZIP", zip);
  writer_ = [&](std::string_view path, const FileArea&, const FileRecord&) {
    platform_.AddFile(path, "rendered");
    return true;
  };
  DescriptionOps ops = Ops();
  // Just FILE_ID.DIZ is configured at first, so DESC.SDI does not count as a description and the
  // next step adds one.
  EXPECT_TRUE(FindDescriptionInZip(ops, "C:\\FILES\\FOO.ZIP").empty());
  // With no handler set, the fake archiver leaves the copy alone, so the size returned equals that
  // of the original archive.
  EXPECT_EQ(AddMissingDescription(ops, area_, record_).size, std::optional<uint64_t>(zip.size()));
  platform_.AddFile("C:\\FILES\\FOO.ZIP", zip);
  const size_t runs = platform_.commands().size();

  // ops was built before this change and still follows it.
  config_.desc_file_names = {"FILE_ID.DIZ", "DESC.SDI"};
  EXPECT_EQ(TextsOf(FindDescriptionInZip(ops, "C:\\FILES\\FOO.ZIP")), Texts{"Sdi text"});
  EXPECT_FALSE(platform_.HasFile("/TEMP/DESC.SDI"));
  // Now the archive counts as having a description: no size is returned, and the command count
  // below stays where it was.
  EXPECT_EQ(AddMissingDescription(ops, area_, record_).size, std::nullopt);
  EXPECT_EQ(platform_.commands().size(), runs);
}

TEST_F(ArchiveDescriptionTest, ExtractWithExternal) {
  ArcDef arj;
  arj.name = "ARJ";
  arj.extract = Macro("arj e $(ARC) $(DIZ)");
  // LHA gets no extract command, which is the case checked at the end. The second argument of
  // ExtractWithExternal is the index into external_defs, 0 for ARJ and 1 for LHA.
  ArcDef lha;
  lha.name = "LHA";
  config_.external_defs = {arj, lha};

  Unpacker("FILE_ID.DIZ", "External text\r\n");
  DescriptionOps ops = Ops();
  EXPECT_EQ(TextsOf(ExtractWithExternal(ops, 0, "C:\\FILES\\FOO.ARJ")), Texts{"External text"});
  // The members of an external archive are not listed first, so the command asks for the
  // configured name and not for one found in the archive.
  EXPECT_EQ(Lines(), Texts{"arj e '/FILES/FOO.ARJ' 'FILE_ID.DIZ'"});
  EXPECT_EQ(logged_.Messages(),
            (Texts{"4 5     EXTERNAL [ARJ], looking for description",
                   "4 4 EXTR: C:\\FILES\\FOO.ARJ => FILE_ID.DIZ",
                   "6 4   executing: arj e '/FILES/FOO.ARJ' 'FILE_ID.DIZ'", "4 5 CWD 0 /TEMP"}));

  // No file left behind; one left by an earlier run is not taken for it.
  platform_.SetCommandHandler({});
  // If this file were not removed before the command, its text would come back as the description
  // of the wrong archive.
  platform_.AddFile("/TEMP/FILE_ID.DIZ", "Stale text\r\n");
  EXPECT_TRUE(ExtractWithExternal(ops, 0, "C:\\FILES\\FOO.ARJ").empty());
  EXPECT_EQ(logged_.Messages().back(), "4 4   diz failed");

  // No EXTRACT command: only the first line, nothing runs.
  size_t runs = platform_.commands().size();
  EXPECT_TRUE(ExtractWithExternal(ops, 1, "C:\\FILES\\FOO.LZH").empty());
  EXPECT_EQ(platform_.commands().size(), runs);
  // Messages() returns what was logged since the previous call, which is why the lines of the
  // earlier extractions are absent.
  EXPECT_EQ(logged_.Messages(), Texts{"4 5     EXTERNAL [LHA], looking for description"});
}

TEST_F(ArchiveDescriptionTest, AddDescriptionRendersAddsAndKeepsTheTime) {
  platform_.AddFile("C:\\FILES\\FOO.ZIP", "PK\x03\x04", kArchiveTime);
  std::string rendered_path;
  writer_ = [&](std::string_view path, const FileArea& area, const FileRecord& record) {
    rendered_path = std::string(path);
    // The text joins a field of the area with a line of the record, so the content check below
    // shows that both reached the writer.
    platform_.AddFile(path, area.download_path + record.lines.front().text + "\r\n");
    return true;
  };
  std::string added;
  std::string copied;
  platform_.SetCommandHandler([&](const RecordedCommand&, FakePlatform& p) {
    // Rendered file and copy are read while the archiver runs, as both are gone once the call
    // returns.
    added = p.Content("/TEMP/FILE_ID.DIZ").value_or("(none)");
    copied = p.Content("/FILES/.krvx-FOO.ZIP").value_or("(none)");
    p.AddFile("C:\\FILES\\.krvx-FOO.ZIP", "PK\x03\x04 changed", kLaterTime);
    return 0;
  });
  DescriptionOps ops = Ops();
  // The result is the size of the archive after the add: the 4 signature bytes and the 8 of "
  // changed" make 12.
  EXPECT_EQ(AddDescriptionToArchive(ops, kArchiveKindZip, area_, record_, "C:\\FILES\\FOO.ZIP"),
            12u);
  // The writer gets the DOS form of the path, while the command below gets the host form of the
  // same file.
  EXPECT_EQ(rendered_path, "C:\\TEMP\\FILE_ID.DIZ");
  EXPECT_EQ(added, "C:\\FILES\\A fine program\r\n");
  // The archiver works on a copy, which then replaces the archive.
  EXPECT_EQ(copied, "PK\x03\x04");
  EXPECT_EQ(Lines(), Texts{"zip -j '/FILES/.krvx-FOO.ZIP' '/TEMP/FILE_ID.DIZ'"});
  EXPECT_EQ(platform_.commands()[0].work_dir, "/TEMP");
  EXPECT_EQ(platform_.Content("C:\\FILES\\FOO.ZIP"), "PK\x03\x04 changed");
  // The handler stamped the copy with kLaterTime, so the old time must have been put back.
  EXPECT_EQ(platform_.GetFileTime("C:\\FILES\\FOO.ZIP"), kArchiveTime);
  EXPECT_FALSE(platform_.HasFile("/FILES/.krvx-FOO.ZIP"));
  EXPECT_FALSE(platform_.HasFile("/TEMP/FILE_ID.DIZ"));
  EXPECT_EQ(logged_.Messages(),
            (Texts{"7 3  ADD:   FILE_ID.DIZ => FOO.ZIP",
                   "6 4   executing: zip -j '/FILES/.krvx-FOO.ZIP' '/TEMP/FILE_ID.DIZ'",
                   "7 5     return: 0"}));
}

// A copy left by a killed run is removed, never written through.
TEST_F(ArchiveDescriptionTest, AStaleCopyIsReplaced) {
  platform_.AddFile("C:\\FILES\\FOO.RAR", "Rar!", kArchiveTime);
  platform_.AddFile("C:\\FILES\\.krvx-FOO.RAR", "Rar! half written", kLaterTime);
  writer_ = [&](std::string_view path, const FileArea&, const FileRecord&) {
    platform_.AddFile(path, "x");
    return true;
  };
  std::string copied;
  // This handler leaves the copy unchanged, so the size returned is the 4 bytes of "Rar!". The
  // longer stale text would have given another number.
  platform_.SetCommandHandler([&](const RecordedCommand&, FakePlatform& p) {
    copied = p.Content("/FILES/.krvx-FOO.RAR").value_or("(none)");
    return 0;
  });
  DescriptionOps ops = Ops();
  EXPECT_EQ(AddDescriptionToArchive(ops, kArchiveKindRar, area_, record_, "C:\\FILES\\FOO.RAR"),
            4u);
  EXPECT_EQ(copied, "Rar!");
  EXPECT_EQ(Lines(), Texts{"rar a '/FILES/.krvx-FOO.RAR' '/TEMP/FILE_ID.DIZ'"});
  EXPECT_FALSE(platform_.HasFile("/FILES/.krvx-FOO.RAR"));
}

// Whatever goes wrong, the archive keeps its bytes and its time, and the
// copy is gone.
TEST_F(ArchiveDescriptionTest, AFailedAddLeavesTheArchiveAsItWas) {
  writer_ = [&](std::string_view path, const FileArea&, const FileRecord&) {
    platform_.AddFile(path, "x");
    return true;
  };
  struct Row {
    const char* name;
    int status;
    int signal;  // arrives while the archiver runs
    bool fail_copy;
    bool fail_rename;
    Texts want_log;
  } rows[] = {
      {"the archiver fails",
       1,
       0,
       false,
       false,
       {"6 3  ADD:   FILE_ID.DIZ => FOO.RAR",
        "6 4   executing: rar a '/FILES/.krvx-FOO.RAR' '/TEMP/FILE_ID.DIZ'", "6 5     error: 0"}},
      {"an interrupt during the add",
       0,
       SIGTERM,
       false,
       false,
       {"6 3  ADD:   FILE_ID.DIZ => FOO.RAR",
        "6 4   executing: rar a '/FILES/.krvx-FOO.RAR' '/TEMP/FILE_ID.DIZ'", "6 5     return ok"}},
      {"the copy cannot replace the archive",
       0,
       0,
       false,
       true,
       {"6 3  ADD:   FILE_ID.DIZ => FOO.RAR",
        "6 4   executing: rar a '/FILES/.krvx-FOO.RAR' '/TEMP/FILE_ID.DIZ'", "6 5     return ok",
        "4 2     cannot put C:\\FILES\\.krvx-FOO.RAR in place of C:\\FILES\\FOO.RAR: Permission "
        "denied"}},
      // Injected failures stay: this row comes last.
      {"the copy cannot be made",
       0,
       0,
       true,
       false,
       {"4 2     cannot copy C:\\FILES\\FOO.RAR to C:\\FILES\\.krvx-FOO.RAR: Permission denied"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakePlatform& p = platform_;
    // Puts back the archive and its time for the row, so that one row cannot hide damage done by
    // another.
    p.AddFile("C:\\FILES\\FOO.RAR", "Rar!", kArchiveTime);
    if (row.fail_copy) p.FailOpenWrite("C:\\FILES\\.krvx-FOO.RAR");
    // Still in force in the last row, where it does no harm: the copy fails there before a rename
    // is tried.
    if (row.fail_rename) p.FailRename("C:\\FILES\\FOO.RAR");
    const size_t runs = p.commands().size();
    // Clears the signal left by the interrupt row, which would otherwise stop the rows after it
    // too.
    p.SetInterruptSignal(0);
    p.SetCommandHandler([&](const RecordedCommand&, FakePlatform& fake) {
      // The copy is changed even when the archiver then fails. Had it replaced the archive by
      // mistake, the content check would see "Rar! half" in place of "Rar!".
      fake.AddFile("C:\\FILES\\.krvx-FOO.RAR", "Rar! half", kLaterTime);
      // Raised from inside the handler, so the signal is not there before the archiver starts. A
      // status of 0 is not enough in that row: the result is still thrown away.
      fake.SetInterruptSignal(row.signal);
      return row.status;
    });
    DescriptionOps ops = Ops();
    EXPECT_EQ(AddDescriptionToArchive(ops, kArchiveKindRar, area_, record_, "C:\\FILES\\FOO.RAR"),
              std::nullopt);
    EXPECT_EQ(p.Content("C:\\FILES\\FOO.RAR"), "Rar!");
    EXPECT_EQ(p.GetFileTime("C:\\FILES\\FOO.RAR"), kArchiveTime);
    EXPECT_FALSE(p.HasFile("C:\\FILES\\.krvx-FOO.RAR"));
    // When the copy cannot be made, the archiver is not started at all; in the other rows it runs
    // once.
    EXPECT_EQ(p.commands().size(), runs + (row.fail_copy ? 0 : 1));
    EXPECT_EQ(logged_.Messages(), row.want_log);
  }
}

// The copy gets the archive's time before it takes the archive's place, so
// that no moment shows the archive with the time of the add.
TEST_F(ArchiveDescriptionTest, TheCopyIsDatedBeforeItReplacesTheArchive) {
  // Notes the two calls whose order matters and passes them on, so that the add still works as
  // usual.
  class OrderPlatform : public FakePlatform {
   public:
    bool SetFileTime(std::string_view path, DosDateTime when) override {
      calls.push_back("time " + std::string(path));
      return FakePlatform::SetFileTime(path, when);
    }
    bool RenameFile(std::string_view from, std::string_view to) override {
      calls.push_back("rename " + std::string(from) + " " + std::string(to));
      return FakePlatform::RenameFile(from, to);
    }
    Texts calls;
  } order;
  order.AddFile("C:\\FILES\\FOO.ZIP", "PK\x03\x04", kArchiveTime);
  order.AddDirectory("/TEMP");
  order.SetCommandHandler([](const RecordedCommand&, FakePlatform& p) {
    p.AddFile("C:\\FILES\\.krvx-FOO.ZIP", "PK\x03\x04 changed", kLaterTime);
    return 0;
  });
  // Ops() would bind the platform of the fixture, so the context is put together here around the
  // recording one.
  DescriptionOps ops{ArchiverContext{config_, order, macros_, 3, "/board"}, tally_, screen_,
                     [&](std::string_view path, const FileArea&, const FileRecord&) {
                       order.AddFile(path, "x");
                       return true;
                     }};
  EXPECT_EQ(AddDescriptionToArchive(ops, kArchiveKindZip, area_, record_, "C:\\FILES\\FOO.ZIP"),
            12u);
  // The list is compared in full: the time is set once, on the copy, and the rename carries it
  // over. The archive itself is not dated afterwards.
  EXPECT_EQ(order.calls, (Texts{"time C:\\FILES\\.krvx-FOO.ZIP",
                                "rename C:\\FILES\\.krvx-FOO.ZIP C:\\FILES\\FOO.ZIP"}));
  EXPECT_EQ(order.GetFileTime("C:\\FILES\\FOO.ZIP"), kArchiveTime);
}

TEST_F(ArchiveDescriptionTest, WithoutATemplateEngineNothingIsAdded) {
  // writer_ was left empty, so there is nothing to render a description with, and the archiver is
  // not started.
  DescriptionOps ops = Ops();
  EXPECT_EQ(AddDescriptionToArchive(ops, kArchiveKindZip, area_, record_, "C:\\FILES\\FOO.ZIP"),
            std::nullopt);
  EXPECT_TRUE(platform_.commands().empty());
}

TEST_F(ArchiveDescriptionTest, AddHeaderRunsInTheDownloadDirectory) {
  platform_.AddFile("C:\\FILES\\FOO.ZIP", "PK\x03\x04", kArchiveTime);
  platform_.SetCommandHandler([&](const RecordedCommand&, FakePlatform& p) {
    p.AddFile("C:\\FILES\\.krvx-FOO.ZIP", "PK\x03\x04 + header", kLaterTime);
    return 0;
  });
  DescriptionOps ops = Ops();
  EXPECT_EQ(AddHeaderToArchive(ops, kArchiveKindZip, area_, record_, "FOO.hdr"), 13u);
  // The command runs in the download directory, so both names stand without a path, whereas a
  // description is added from the work directory with full paths.
  EXPECT_EQ(Lines(), Texts{"zip -j '.krvx-FOO.ZIP' 'FOO.hdr'"});
  EXPECT_EQ(platform_.commands()[0].work_dir, "/FILES");
  EXPECT_EQ(platform_.Content("C:\\FILES\\FOO.ZIP"), "PK\x03\x04 + header");
  EXPECT_EQ(platform_.GetFileTime("C:\\FILES\\FOO.ZIP"), kArchiveTime);
  EXPECT_FALSE(platform_.HasFile("C:\\FILES\\.krvx-FOO.ZIP"));
  EXPECT_EQ(logged_.Messages().front(), "7 3  ADD:       FOO.hdr => FOO.ZIP");
}

TEST_F(ArchiveDescriptionTest, AddMissingDescription) {
  const std::string zip_with =
      AsString(zip_test::ZipBytes().Member({.name = "FILE_ID.DIZ", .content = "x"}).Build());
  const std::string zip_without =
      AsString(zip_test::ZipBytes().Member({.name = "README", .content = "x"}).Build());
  const std::string rar_without = RarBytes().Main().File({.name = "README"}).End().Build();
  // The header checksum is wrong, so the member list cannot be relied on. The lack of a
  // description is then unproven and nothing is added.
  const std::string rar_damaged =
      RarBytes().Main().File({.name = "README", .crc = RarCrc::kWrong}).End().Build();
  ArcDef ext;
  ext.name = "ARJ";
  // The external kind is recognised by these leading bytes, which are the whole content of FOO.ARJ
  // below.
  ext.ident_bytes = {0x60, 0xEA};
  config_.external_defs = {ext};
  // Matches FOO.NFO below. Its content is a ZIP archive without a description, so the mask alone
  // is what keeps it untouched and unlogged.
  config_.no_desc_files = {"*.NFO"};
  writer_ = [&](std::string_view path, const FileArea&, const FileRecord&) {
    platform_.AddFile(path, "rendered");
    return true;
  };
  // The default descriptions are compared without regard to case and with the macro unexpanded:
  // "no description ($(date))" equals "No description ($(DATE))". A file carrying one has no real
  // text worth storing, so the archive is not even searched.
  struct Row {
    const char* name;
    const char* file;
    std::string content;
    std::string first_line;
    Texts want_log;
    bool want_add;
  } rows[] = {
      {"a ZIP archive that has one",
       "FOO.ZIP",
       zip_with,
       "text",
       {"4 5     ZIP, looking for existing file_id.diz"},
       false},
      {"a ZIP archive without one",
       "FOO.ZIP",
       zip_without,
       "text",
       {"4 5     ZIP, looking for existing file_id.diz"},
       true},
      {"the ZIP default description",
       "FOO.ZIP",
       zip_without,
       "NO ZIP DESCRIPTION",
       {"4 5     ZIP, not importing standart description"},
       false},
      {"the RAR default description in other case",
       "FOO.RAR",
       rar_without,
       "no description ($(date))",
       {"4 5     RAR, not importing standart description"},
       false},
      {"a RAR archive without one",
       "FOO.RAR",
       rar_without,
       "text",
       {"4 5     RAR, looking for existing file_id.diz"},
       true},
      {"a damaged RAR header",
       "FOO.RAR",
       rar_damaged,
       "text",
       {"4 5     RAR, looking for existing file_id.diz", "6 0   file header corrupt"},
       false},
      {"an external kind",
       "FOO.ARJ",
       "\x60\xEA",
       "text",
       {"4 2     NO HANDLER FOR THIS FORMAT"},
       false},
      {"not an archive: nothing logged", "FOO.TXT", "plain", "text", {}, false},
      {"a NO_DESC_FILE mask", "FOO.NFO", zip_without, "text", {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The platform keeps its commands across rows, so each row counts from here.
    size_t runs = platform_.commands().size();
    FileRecord record;
    ASSERT_TRUE(record.name.Set(row.file));
    record.lines.push_back(DescLine{row.first_line});
    platform_.AddFile(std::string("C:\\FILES\\") + row.file, row.content);
    DescriptionOps ops = Ops();
    const MissingDescriptionResult added = AddMissingDescription(ops, area_, record);
    EXPECT_FALSE(added.refused);
    const std::optional<uint64_t> size = added.size;
    Texts log = logged_.Messages();
    // The default archiver leaves the copy as it was.
    EXPECT_EQ(size, row.want_add ? std::optional<uint64_t>(row.content.size()) : std::nullopt);
    if (row.want_add) {
      ASSERT_EQ(platform_.commands().size(), runs + 1);
      ASSERT_GE(log.size(), 1u);
      // A successful add logs its own lines after the first one, and those are checked elsewhere.
      // The size check above matters, because resizing an empty list would invent an empty line.
      log.resize(1);
    } else {
      EXPECT_EQ(platform_.commands().size(), runs);
    }
    EXPECT_EQ(log, row.want_log);
  }
}

}  // namespace

namespace {

// On the disk: the extracted FILE_ID.DIZ is kept in memory, but only where
// it could have been written.
TEST(FindDescriptionInZipTest, NeedsAWorkDirectoryButLeavesNothingInIt) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  PosixPlatform platform;
  std::vector<uint8_t> zip =
      zip_test::ZipBytes()
          .Member({.name = "FILE_ID.DIZ", .content = "On disk\r\n", .method = 8})
          .Build();
  // ZIP data contains zero bytes, so it is written with its length. The temporary stream closes at
  // the end of the statement, before the archive is opened for reading.
  std::ofstream(dir.Child("A.ZIP"), std::ios::binary)
      .write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
  Config config;
  // The slash is needed because the file name is appended directly to tmp_dir. The directory is
  // not created yet, which the first call relies on.
  config.tmp_dir = dir.Child("work") + "/";
  MacroValues macros;
  MemoryTally tally;
  MemberScreen screen;
  DescriptionOps ops{ArchiverContext{config, platform, macros, 3, dir.path()}, tally, screen, {}};

  EXPECT_TRUE(FindDescriptionInZip(ops, dir.Child("A.ZIP")).empty());
  EXPECT_EQ(screen.lines, Texts{"FILE_ID.DIZ 1B"}) << "cannot be created";

  std::filesystem::create_directories(dir.Child("work"));
  // The screen collects lines over both calls; without this the "1B" line of the first one would
  // still be there.
  screen.lines.clear();
  EXPECT_EQ(TextsOf(FindDescriptionInZip(ops, dir.Child("A.ZIP"))), Texts{"On disk"});
  EXPECT_EQ(screen.lines, Texts{"FILE_ID.DIZ 1A"});
  EXPECT_TRUE(std::filesystem::is_empty(dir.Child("work")));
}

}  // namespace
