/*
 * Runs DescribeRecords over a small file area in memory and compares what it leaves behind: the
 * lines of the records, the READFILE lines of the log, the calls to the screen and, where a test
 * passes its own sources, the calls to those. The fixture owns the area, configuration, tally and
 * totals; a test fills them, calls Describe and then reads the results. Messages closes the log,
 * so a test that describes twice has to empty and reopen it in between. Two recording classes turn
 * virtual calls into text, so that one comparison checks arguments and order together.
 */
#include "areas/describe_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/log.h"
#include "support/fake_platform.h"
#include "support/log_lines.h"

namespace {

using Texts = std::vector<std::string>;

Texts TextsOf(const DescLines& lines) {
  Texts texts;
  for (const DescLine& line : lines) texts.push_back(line.text);
  return texts;
}

// Two upper-case digits, so attribute 26 reads "1A"; a uint8_t needs at most three bytes of the
// buffer with its terminator.
std::string Hex(uint8_t attr) {
  char buf[8];
  snprintf(buf, sizeof buf, "%02X", attr);
  return buf;
}

// Every call the sourcing makes, as text.
class RecordingScreen : public StatusScreen {
 public:
  // The attribute is part of the text because the tests tell the line of an offline record (1C)
  // from that of a present file (1A) by it.
  void FileLine(std::string_view text, uint8_t attr) override {
    calls.push_back("file " + std::string(text) + " " + Hex(attr));
  }
  void StepProgress(int percent) override { calls.push_back("step " + std::to_string(percent)); }
  void FilesCount(uint32_t n) override { calls.push_back("files " + std::to_string(n)); }
  void FilesSize(uint32_t n) override { calls.push_back("size " + std::to_string(n)); }
  void NewCount(uint32_t n) override { calls.push_back("new " + std::to_string(n)); }
  void NewSize(uint32_t n) override { calls.push_back("newsize " + std::to_string(n)); }
  void OfflineCount(uint32_t n) override { calls.push_back("offline " + std::to_string(n)); }
  void Memory(uint32_t n) override { calls.push_back("memory " + std::to_string(n)); }

  // The calls that start with one of the prefixes.
  Texts Only(std::initializer_list<std::string_view> prefixes) const {
    // Keeps the order of the calls. The blank in a prefix such as "file " matters: without it
    // "files 3" would match too.
    Texts out;
    for (const std::string& c : calls) {
      for (std::string_view p : prefixes) {
        if (c.rfind(p, 0) == 0) {
          out.push_back(c);
          // Without the break a call that matches two prefixes would be listed twice.
          break;
        }
      }
    }
    return out;
  }

  Texts calls;
};

// Archive support as a later change plugs it in: records every step.
class RecordingSources : public DescriptionSources {
 public:
  // Answers with the preset kind whatever the path is, so a test picks the archive branch or the
  // header branch for a whole run by setting kind.
  int IdentifyArchive(DescribeContext&, std::string_view path) override {
    calls.push_back("identify " + std::string(path));
    return kind;
  }
  void SourceArchive(DescribeContext& ctx, DescribeTarget& target, int k) override {
    calls.push_back("archive " + std::to_string(k) + " " + std::string(target.record.name.view()));
    // Leaves the marking to MarkRecord, so the log line and the expansion of archive_lines are the
    // real ones and can be checked in the record.
    MarkRecord(ctx, target.record, "    no description found, marking", archive_lines);
  }
  void SourceHeader(DescribeContext& ctx, DescribeTarget& target) override {
    calls.push_back("header " + std::string(target.record.name.view()) +
                    (target.auto_uue != nullptr ? " with definition" : ""));
    // Every other record gets no line here, which is how a test reaches the fallback to the
    // default lines.
    if (target.record.name == header_for) AppendLine(target.record.lines, header_line, ctx.tally);
  }
  void AddMissingDescription(DescribeContext&, DescribeTarget& target) override {
    calls.push_back("diz " + std::string(target.record.name.view()));
  }

  // kArchiveKindNone sends a record on to SourceHeader; with another value, such as 2,
  // SourceArchive is called instead.
  int kind = kArchiveKindNone;
  std::string header_for;  // the one file that has a header description
  std::string header_line;
  std::vector<MacroString> archive_lines;
  Texts calls;
};

// Parses the text at once, so a misspelt macro in a test fails here and not later as a puzzling
// description.
MacroString Macro(std::string text) {
  MacroString ms;
  ms.text = std::move(text);
  EXPECT_TRUE(ParseMacroString(ms, 1));
  return ms;
}

// Holds everything a DescribeContext refers to, so contexts can be built afresh for each run while
// options, tally and totals live on in the fixture. The log is made active for the time of one
// test.
class DescribeRecordsTest : public ::testing::Test {
 protected:
  DescribeRecordsTest() : console_(platform_, false), log_(platform_, console_) {
    LogSwitchTable t{};
    // All six levels are switched on for the READFILE module, so a message logged at an unexpected
    // level still shows up in Messages.
    for (int level = 0; level < 6; ++level) t[kModReadFile][level] = 1;
    log_.SetSwitches(t);
    SetActiveLog(&log_);
    EXPECT_TRUE(log_.Open("test.log"));
    area_.full_tag = "UTILS";
    area_.download_path = "C:\\FILES\\UTILS\\";
    macros_.date = "15-01-24";
    macros_.ldate = "15-Jan-2024";
    macros_.time = "12:30";
    config_.no_desc_lines = {Macro("Uploaded $(DATE) at $(TIME)"), Macro("no description")};
  }
  // The active log is a plain pointer to log_, which dies with the fixture, so it has to be
  // cleared first.
  ~DescribeRecordsTest() override { SetActiveLog(nullptr); }

  // Appends a present file: size, date and time are not zero. Tests keep the returned reference
  // while they append more records, so the record list must not move its elements. The lines are
  // pushed directly and their text is not added to the tally here.
  FileRecord& File(std::string_view name, Texts lines = {}) {
    FileRecord& r = AppendRecord(area_.records, tally_);
    EXPECT_TRUE(r.name.Set(name));
    r.size = 1000;
    r.write_date = 0x5821;
    r.write_time = 0x6000;
    for (const std::string& l : lines) r.lines.push_back(DescLine{l});
    return r;
  }
  // Zero size, date and time are what make the record an offline one; the name plays no part.
  FileRecord& Offline(std::string_view name, Texts lines = {}) {
    FileRecord& r = File(name, std::move(lines));
    r.size = 0;
    r.write_date = 0;
    r.write_time = 0;
    return r;
  }
  // Has the same zero fields as an offline record and differs from it only by the reserved name,
  // so the code under test has to look at the name to tell them apart.
  FileRecord& Comment(Texts lines) {
    FileRecord& r = File(kCommentBlockName, std::move(lines));
    r.size = 0;
    r.write_date = 0;
    r.write_time = 0;
    return r;
  }

  DescribeContext Context() {
    return DescribeContext{config_, platform_, tally_, screen_, options_, macros_, totals_};
  }
  void Describe(const WrapDef* wrap = nullptr) {
    DescribeContext ctx = Context();
    // The total handed over counts comment blocks and offline records too; the step percentages
    // are based on it.
    DescribeRecords(area_, wrap, nullptr, static_cast<uint32_t>(area_.records.size()), ctx);
  }
  void Describe(DescriptionSources& sources, const WrapDef* wrap = nullptr,
                AutoUueDef* auto_uue = nullptr) {
    DescribeContext ctx = Context();
    DescribeRecords(area_, wrap, auto_uue, static_cast<uint32_t>(area_.records.size()), ctx,
                    sources);
  }

  // The READFILE lines of the log as "<level> <text>".
  Texts Messages() {
    // Closed before reading, so the log must be opened again before another run whose messages are
    // wanted.
    log_.Close();
    Texts out;
    for (const LogEntry& entry : ParseLog(platform_.Content("test.log").value_or(""))) {
      if (entry.module != kModReadFile) continue;
      out.push_back(std::to_string(entry.level) + " " + entry.text);
    }
    return out;
  }

  // The order of these members matters: console_ is built on platform_, and log_ on both, and they
  // are destroyed the other way round.
  FakePlatform platform_;
  Console console_;
  Log log_;
  Config config_;
  MemoryTally tally_;
  RecordingScreen screen_;
  RunOptions options_;
  MacroValues macros_;
  RunTotals totals_;
  FileArea area_;
};

TEST_F(DescribeRecordsTest, FileWithoutDescriptionGetsTheDefaultLines) {
  FileRecord& r = File("FOO.TXT");
  uint32_t before = tally_.get();
  Describe();
  EXPECT_EQ(TextsOf(r.lines), (Texts{"Uploaded 15-01-24 at 12:30", "no description"}));
  // The tally grows by the expanded text, not by the macro source: "Uploaded 15-01-24 at 12:30"
  // has 26 characters and "no description" 14.
  EXPECT_EQ(tally_.get(), before + 26 + 14);
  EXPECT_EQ(Messages(), (Texts{"5    FOO.TXT", "5     unknown file format, marking"}));
  EXPECT_EQ(screen_.Only({"file ", "step "}), (Texts{"step 0", "file FOO.TXT 1A"}));
}

TEST_F(DescribeRecordsTest, Options) {
  struct Row {
    const char* name;
    uint8_t flags;
    Texts want_lines;
    Texts want_log;
  } rows[] = {
      {"-nocmt: no default lines, no marking line", kOptNoCmt, {}, {"5    FOO.TXT"}},
      {"-diz: without archive support nothing more",
       kOptDiz,
       {"Uploaded 15-01-24 at 12:30", "no description"},
       {"5    FOO.TXT", "5     unknown file format, marking"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    area_.records.clear();
    options_.flags = row.flags;
    FileRecord& r = File("FOO.TXT");
    Describe();
    EXPECT_EQ(TextsOf(r.lines), row.want_lines);
    EXPECT_EQ(Messages(), row.want_log);
    // Replaces the log with an empty file, so the next row does not read the messages of this one.
    platform_.AddFile("test.log", "");
    ASSERT_TRUE(log_.Open("test.log"));
  }
}

TEST_F(DescribeRecordsTest, RedescriptAndNoDescFileMasks) {
  // REDESCRIPT drops a stored description so that it is sourced anew; NO_DESC_FILE stops the
  // search for one. X.NFO matches both lists and therefore ends up with no lines at all.
  config_.redescript = {"*.ZIP", "NEW?.TXT"};
  config_.no_desc_files = {"READ*", "*.NFO"};
  FileRecord& zip = File("OLD.ZIP", {"old text"});
  FileRecord& keep = File("KEEP.TXT", {"kept text"});
  FileRecord& readme = File("README", {});
  FileRecord& both = File("X.NFO", {"stored"});
  config_.redescript.push_back("X.NFO");
  FileRecord& lower = File("new1.txt", {"stored"});
  Describe();
  EXPECT_EQ(TextsOf(zip.lines), (Texts{"Uploaded 15-01-24 at 12:30", "no description"}));
  EXPECT_EQ(TextsOf(keep.lines), (Texts{"kept text"}));
  EXPECT_EQ(TextsOf(readme.lines), Texts{});
  EXPECT_EQ(TextsOf(both.lines), Texts{}) << "dropped by REDESCRIPT, none sought by NO_DESC_FILE";
  EXPECT_EQ(TextsOf(lower.lines), (Texts{"Uploaded 15-01-24 at 12:30", "no description"}))
      << "masks ignore letter case";
  // Only the two files for which a description is sought appear on the screen, while the log names
  // all five.
  EXPECT_EQ(screen_.Only({"file "}), (Texts{"file OLD.ZIP 1A", "file new1.txt 1A"}));
  EXPECT_EQ(Messages(), (Texts{"5    OLD.ZIP", "5     unknown file format, marking",
                               "5    KEEP.TXT", "5    README", "5    X.NFO", "5    new1.txt",
                               "5     unknown file format, marking"}));
}

TEST_F(DescribeRecordsTest, OfflineRecordsAndCommentBlocks) {
  WrapDef wrap;
  // A wrapped line has to stay shorter than 6: "was a" has 5 characters and fits, and "good"
  // starts a new line. The heading of the comment block is longer and must come through untouched.
  wrap.wrap_len = 6;
  Comment({"---- a long heading ----"});
  FileRecord& gone = Offline("GONE.ZIP", {"was a good file"});
  FileRecord& bare = Offline("BARE.ZIP");
  FileRecord& here = File("HERE.ZIP", {"is a good file"});
  Describe(&wrap);
  EXPECT_EQ(TextsOf(area_.records.front().lines), (Texts{"---- a long heading ----"}));
  EXPECT_EQ(TextsOf(gone.lines), (Texts{"was a", "good", "file"}));
  EXPECT_EQ(TextsOf(bare.lines), Texts{}) << "no source is tried for an offline record";
  EXPECT_EQ(TextsOf(here.lines), (Texts{"is a", "good", "file"}));
  EXPECT_EQ(Messages(), (Texts{"5   *GONE.ZIP", "5     manipulating filedesc", "5   *BARE.ZIP",
                               "5    HERE.ZIP", "5     manipulating filedesc"}));
  // Step progress counts the records that are not offline; the base is every record.
  EXPECT_EQ(screen_.Only({"file ", "step "}),
            (Texts{"file GONE.ZIP 1C", "file BARE.ZIP 1C", "step 0"}));
}

TEST_F(DescribeRecordsTest, StepProgressAndCountersAfterEveryRecord) {
  // The sizes are shown in whole units of 1024 bytes, rounded down: 5000 gives 4 and 2048 gives 2.
  totals_ = RunTotals{3, 5000, 1, 2048, 2};
  File("A.ZIP", {"a"});
  Comment({"--"});
  File("B.ZIP", {"b"});
  File("C.ZIP", {"c"});
  File("D.ZIP", {"d"});
  Describe();
  // Read after the run, yet valid for each of the five records: they all have a description, so
  // none adds text on the way.
  std::string memory = "memory " + std::to_string(tally_.get());
  Texts counters = {"files 3", "size 4", "new 1", "newsize 2", "offline 2", memory};
  Texts want;
  // The empty entry stands for the comment block, which refreshes the counters but makes no step.
  // D.ZIP has three present files before it among five records, hence 3 * 100 / 5 = 60.
  for (const char* step : {"step 0", "", "step 20", "step 40", "step 60"}) {
    if (*step != '\0') want.push_back(step);
    want.insert(want.end(), counters.begin(), counters.end());
  }
  EXPECT_EQ(screen_.calls, want);
}

TEST_F(DescribeRecordsTest, SlowModePauses) {
  options_.flags = kOptSlow;
  File("A.TXT");
  File("B.TXT", {"b"});
  Comment({"--"});
  Describe();
  // Three records give four pauses, a long one first; only A.TXT lacks a description.
  EXPECT_EQ(platform_.sleeps(), (std::vector<int>{10, 2, 2, 2}));
}

TEST_F(DescribeRecordsTest, DefaultLinesAreReshapedToo) {
  WrapDef wrap;
  // "description" becomes "text" and seven blanks, and the wrapping then joins both default lines,
  // as 35 characters are less than 80.
  wrap.replace = {{"description", "text"}};
  wrap.wrap_len = 80;
  FileRecord& r = File("FOO.TXT");
  Describe(&wrap);
  // The padded replacement leaves trailing whitespace: one blank stays.
  EXPECT_EQ(TextsOf(r.lines), (Texts{"Uploaded 15-01-24 at 12:30 no text "}));
}

TEST_F(DescribeRecordsTest, ExpandedDefaultLineIsCutTo1023Characters) {
  // 1000 characters and three dates of 11 make 1033, so the limit is passed only after the macros
  // are expanded.
  config_.no_desc_lines = {Macro(std::string(1000, 'x') + "$(LDATE)$(LDATE)$(LDATE)")};
  FileRecord& r = File("FOO.TXT");
  Describe();
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines.front().text.size(), kDescLineMax);
}

TEST_F(DescribeRecordsTest, NoDefaultLinesConfigured) {
  config_.no_desc_lines.clear();
  FileRecord& r = File("FOO.TXT");
  Describe();
  EXPECT_TRUE(r.lines.empty());
  // The marking message is logged even when there is no line to add.
  EXPECT_EQ(Messages(), (Texts{"5    FOO.TXT", "5     unknown file format, marking"}));
}

TEST_F(DescribeRecordsTest, ArchiveSupportPlugsIntoTheSteps) {
  AutoUueDef header_def;
  RecordingSources sources;
  sources.archive_lines = {Macro("archive without description")};
  config_.redescript = {"RE.ZIP"};
  File("HAS.ZIP", {"text"});
  File("RE.ZIP", {"old"});
  FileRecord& none = File("NONE.ZIP");

  // With an archive kind SourceHeader is not called, although a header definition is passed.
  // RE.ZIP is sourced because REDESCRIPT empties it first.
  sources.kind = 2;
  Describe(sources, nullptr, &header_def);
  EXPECT_EQ(sources.calls, (Texts{"identify C:\\FILES\\UTILS\\RE.ZIP", "archive 2 RE.ZIP",
                                  "identify C:\\FILES\\UTILS\\NONE.ZIP", "archive 2 NONE.ZIP"}))
      << "no -diz: a described file is left alone";
  EXPECT_EQ(TextsOf(none.lines), (Texts{"archive without description"}));
  EXPECT_EQ(Messages(), (Texts{"5    HAS.ZIP", "5    RE.ZIP", "5     no description found, marking",
                               "5    NONE.ZIP", "5     no description found, marking"}));

  // Kind 0: the header first, then the default lines only when it gave none.
  for (FileRecord& r : area_.records) r.lines.clear();
  // The loop above emptied HAS.ZIP as well; it needs its text back to count as described, which is
  // the case where -diz calls AddMissingDescription.
  area_.records.front().lines.push_back(DescLine{"text"});
  sources.calls.clear();
  sources.kind = kArchiveKindNone;
  sources.header_for = "NONE.ZIP";
  sources.header_line = "from the header";
  options_.flags = kOptDiz;
  platform_.AddFile("test.log", "");
  ASSERT_TRUE(log_.Open("test.log"));
  Describe(sources, nullptr, &header_def);
  EXPECT_EQ(
      sources.calls,
      (Texts{"diz HAS.ZIP", "identify C:\\FILES\\UTILS\\RE.ZIP", "header RE.ZIP with definition",
             "identify C:\\FILES\\UTILS\\NONE.ZIP", "header NONE.ZIP with definition"}));
  EXPECT_EQ(TextsOf(none.lines), (Texts{"from the header"}));
  EXPECT_EQ(Messages(), (Texts{"5    HAS.ZIP", "5    RE.ZIP", "5     unknown file format, marking",
                               "5    NONE.ZIP"}))
      << "RE.ZIP: the header gave nothing, so the default lines follow";
  // Looks the last record up in the list again, which shows that the reference taken before both
  // runs still names the same record.
  EXPECT_EQ(TextsOf(area_.records.back().lines), (Texts{"from the header"}));
}

}  // namespace
