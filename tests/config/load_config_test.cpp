/*
 * Feeds short control-file texts to the configuration loader and compares the success flag, the
 * exact text printed and the fields left in Config. Most cases go through LoadCtl, which returns
 * all three in one CtlLoad; cases about unreadable files, noted failures and the example board
 * build a platform, a Console and a Config themselves and call LoadConfig directly. Tables of rows
 * drive the parameterized tests, where a row pairs a text with its expected outcome. The flag and
 * the printed text are checked separately because they are independent: several rows print an
 * [ERROR] line and still load successfully.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/platform_posix.h"
#include "base/run_failure.h"
#include "config/config.h"
#include "tests/config/ctl_load.h"
#include "tests/support/test_platform.h"

namespace {

TEST(LoadConfigTest, CommentsOnlyKeepEveryDefault) {
  // The text mixes a comment in column 0, an empty line, lines holding just blanks or a tab, and
  // an indented comment ended by CR LF. None of them may be taken for a keyword or leave a
  // message.
  CtlLoad l = LoadCtl("; krvx.ctl\n\n   \n\t\n   ; indented comment\r\n");
  EXPECT_TRUE(l.ok);
  EXPECT_EQ(l.printed, "");
  EXPECT_EQ(l.config.short_desc_read, 13);
  EXPECT_EQ(l.config.short_desc_write, 13);
  EXPECT_EQ(l.config.log_switches, LogSwitchTable{});
  EXPECT_EQ(l.config.options.flags, 0);
  EXPECT_TRUE(l.config.lists.empty());
}

TEST(LoadConfigTest, MissingFileFailsSilently) {
  FakePlatform platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  Config config;
  // A value other than the default is planted first, so the last check can tell a reset Config
  // from one the failed load never touched.
  config.log_file = "old.log";
  EXPECT_FALSE(LoadConfig(config, platform, "krvx.ctl", 3));
  EXPECT_EQ(platform.stdout_text(), "");
  EXPECT_EQ(config.log_file, "");  // reset all the same
}

// What makes krvx.ctl unusable is noted for the line on standard error: the
// system's reason, or the line of the first error.
TEST(LoadConfigTest, FailureIsNotedWithItsReason) {
  struct Row {
    const char* text;  // null: no file
    RunFailure noted;
  };
  for (const Row& row :
       {Row{nullptr, {FailedAction::kRead, "krvx.ctl", "No such file or directory"}},
        Row{"; fine\nBBS.SHORTDESC 13\nNO.SUCH.KEYWORD 1\nALSO.WRONG\n",
            {FailedAction::kUse, "krvx.ctl", "error in line 3"}}}) {
    FakePlatform platform;
    // With a null text the file is never added to the fake platform, so opening it fails and the
    // system's reason is what gets noted.
    if (row.text) platform.AddFile("krvx.ctl", row.text);
    Console console(platform, false);
    ScopedConsole scoped(console);
    FailureRecord record;
    SetActiveFailureRecord(&record);
    Config config;
    EXPECT_FALSE(LoadConfig(config, platform, "krvx.ctl", 3));
    // The active record is a pointer to a local of this loop. It must be cleared before the record
    // goes out of scope, or later code would note failures through a dangling pointer.
    SetActiveFailureRecord(nullptr);
    // Comparing with a one-element vector checks the count as well as the content: exactly one
    // failure is noted per load.
    EXPECT_EQ(record.Take(), std::vector<RunFailure>{row.noted});
  }
}

// Gives the first part of the file, then a read error.
class BrokenReadPlatform : public FakePlatform {
 public:
  // The name is ignored and each call returns a fresh stream, so the text followed by the error is
  // replayed from the start on every open.
  std::unique_ptr<InputFile> OpenRead(std::string_view) override {
    struct Broken : InputFile {
      bool given = false;
      // The first call hands out one complete line and returns its length; later calls return
      // nullopt, which stands for a read error as opposed to the end of the file.
      std::optional<size_t> Read(std::span<char> buffer) override {
        if (given) return std::nullopt;
        given = true;
        std::string_view text = "LOG.LOGFILE \"k.log\"\n";
        std::copy(text.begin(), text.end(), buffer.begin());
        return text.size();
      }
      // The size reported is larger than the 20 bytes that Read delivers, so the stream breaks off
      // before its announced end.
      std::optional<uint64_t> Size() override { return 100; }
    };
    return std::make_unique<Broken>();
  }
};

TEST(LoadConfigTest, ReadErrorFailsTheLoad) {
  BrokenReadPlatform platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  Config config;
  EXPECT_FALSE(LoadConfig(config, platform, "krvx.ctl", 3));
  // The line read before the error has already been applied. A failed load therefore leaves a
  // partly filled Config, not a default one.
  EXPECT_EQ(config.log_file, "k.log");
}

// One row of the table below. The text is the whole control file, so line numbers in the expected
// messages count from its first line.
struct LineCase {
  const char* name;
  std::string text;
  bool ok;
  std::string printed;
  // Looks at the fields the row is about. It may be null, in which case the flag and the printed
  // text are all that is compared.
  std::function<void(const Config&)> check;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages instead of a dump of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LoadConfigLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LoadConfigLineTest, Loads) {
  const LineCase& c = GetParam();
  CtlLoad l = LoadCtl(c.text);
  EXPECT_EQ(l.ok, c.ok);
  EXPECT_EQ(l.printed, c.printed);
  // An empty std::function throws when called, so rows with a null check have to be skipped here.
  if (c.check) c.check(l.config);
}

// The lambda at the end makes each row's name part of the test name, so names must be unique and
// free of blanks and punctuation. Numbers are narrowed for some keywords: a BBS.DLC.LENGTH of 258
// is 256 + 2 and loads as 2, and -1 loads as 255. BBS.BACKUPS is strict instead: -1, 100 and 7days
// are refused and the value held before stays. Columns in messages count from 0, so a word after
// three blanks is at col 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadConfigLineTest,
    ::testing::Values(
        LineCase{"ShortDescBelow13", "BBS.SHORTDESC 12\n", false,
                 "[ERROR] line 1: BBS.SHORTDESC must be equal to 13 or more!\n",
                 [](const Config& c) {
                   // The value that is too small is stored all the same, in both fields; the
                   // message and the failed flag are the only signs of it.
                   EXPECT_EQ(c.short_desc_read, 12);
                   EXPECT_EQ(c.short_desc_write, 12);
                 }},
        LineCase{"ShortDescLowByteCounts", "BBS.SHORTDESC 269\n", true, "",
                 [](const Config& c) {
                   // 269 is 256 + 13. Just the low byte is kept, and the minimum is applied to
                   // that byte, so the line passes as 13.
                   EXPECT_EQ(c.short_desc_read, 13);
                   EXPECT_EQ(c.short_desc_write, 13);
                 }},
        LineCase{"ShortDescReadBelow13", "\nBBS.SHORTDESC.READ 5\n", false,
                 "[ERROR] line 2: BBS.SHORTDESC.READ must be equal to 13 or more!\n",
                 [](const Config& c) {
                   // The READ form changes its own field and leaves the write width at its default
                   // of 13.
                   EXPECT_EQ(c.short_desc_read, 5);
                   EXPECT_EQ(c.short_desc_write, 13);
                 }},
        LineCase{"ShortDescWriteNoDigits", "BBS.SHORTDESC.WRITE many\n", false,
                 "[ERROR] line 1: BBS.SHORTDESC.WRITE must be equal to 13 or more!\n",
                 [](const Config& c) { EXPECT_EQ(c.short_desc_write, 0); }},
        LineCase{"ShortDescTrailingText", "BBS.SHORTDESC.WRITE 20cols wide\n", true, "",
                 [](const Config& c) { EXPECT_EQ(c.short_desc_write, 20); }},
        LineCase{"LongDescBoth", "BBS.LONGDESC 31\nBBS.LONGDESC.WRITE 0\n", true, "",
                 [](const Config& c) {
                   // The plain keyword sets both widths to 31, then the WRITE form overrides one
                   // of them. Zero is accepted, so the minimum of 13 does not apply to long
                   // descriptions.
                   EXPECT_EQ(c.long_desc_read, 31);
                   EXPECT_EQ(c.long_desc_write, 0);
                 }},
        LineCase{"DlcLengthLow8Bits", "BBS.DLC.LENGTH 258\n", true, "",
                 [](const Config& c) { EXPECT_EQ(c.dlc_length, 2); }},
        LineCase{"DlcLengthNegative", "BBS.DLC.LENGTH -1\n", true, "",
                 [](const Config& c) { EXPECT_EQ(c.dlc_length, 255); }},
        LineCase{"DlcCharacters", "BBS.DLC.START    [\nBBS.DLC.END ]x\nBBS.DLC.SUPPORT yes\n"
                                  "BBS.DLC.ZEROED NO\n",
                 true, "",
                 [](const Config& c) {
                   // Blanks before the character are skipped, and for the end mark just the first
                   // character of "]x" counts. The yes and no words below are matched without
                   // regard to case.
                   EXPECT_EQ(c.dlc_start, '[');
                   EXPECT_EQ(c.dlc_end, ']');
                   EXPECT_TRUE(c.dlc_support);
                   EXPECT_FALSE(c.dlc_zeroed);
                 }},
        LineCase{"DlcStartAtLineEnd", "BBS.DLC.START\n", true, "",
                 [](const Config& c) { EXPECT_EQ(c.dlc_start, '\0'); }},
        LineCase{"DumbDriveWrongWord", "LOG.DUMBDRIVE Maybe\n", false,
                 "[ERROR] 12 (LOG.DUMBDRIVE), line 1 : definition wrong\n",
                 [](const Config& c) { EXPECT_FALSE(c.dumb_drive); }},
        LineCase{"DumbDriveMissingWord", "LOG.DUMBDRIVE Yes\nLOG.DUMBDRIVE\n", false,
                 "[ERROR] 12 (LOG.DUMBDRIVE), line 2 : definition wrong\n",
                 [](const Config& c) { EXPECT_TRUE(c.dumb_drive); }},
        LineCase{"DlcSupportWrongWord", "BBS.DLC.SUPPORT on\n", false,
                 "[ERROR] 25 (BBS.DLC.SUPPORT), line 1 : definition wrong\n", nullptr},
        LineCase{"DlcZeroedWrongWord", "BBS.DLC.ZEROED Yess\n", false,
                 "[ERROR] 29 (BBS.DLC.ZEROED), line 1 : definition wrong\n", nullptr},
        LineCase{"BackupsDefault", "LOG.LOGFILE \"a.log\"\n", true, "",
                 [](const Config& c) { EXPECT_EQ(c.bbs_backups, 7); }},
        LineCase{"BackupsNone", "BBS.BACKUPS 0\n", true, "",
                 [](const Config& c) { EXPECT_EQ(c.bbs_backups, 0); }},
        LineCase{"BackupsTwoDigits", "bbs.backups   30\n", true, "",
                 [](const Config& c) { EXPECT_EQ(c.bbs_backups, 30); }},
        // The keyword comes after the sentinel, so its number is 50.
        LineCase{"BackupsNegative", "BBS.BACKUPS -1\n", false,
                 "[ERROR] 50 (BBS.BACKUPS), line 1 : definition wrong\n",
                 [](const Config& c) { EXPECT_EQ(c.bbs_backups, 7); }},
        LineCase{"BackupsTooMany", "BBS.BACKUPS 100\n", false,
                 "[ERROR] 50 (BBS.BACKUPS), line 1 : definition wrong\n", nullptr},
        LineCase{"BackupsNotANumber", "BBS.BACKUPS 7days\n", false,
                 "[ERROR] 50 (BBS.BACKUPS), line 1 : definition wrong\n", nullptr},
        LineCase{"BackupsMissing", "BBS.BACKUPS 3\nBBS.BACKUPS\n", false,
                 "[ERROR] 50 (BBS.BACKUPS), line 2 : definition wrong\n",
                 [](const Config& c) { EXPECT_EQ(c.bbs_backups, 3); }},
        LineCase{"UnknownKeyword", "LOG.LOGFILE \"a.log\"\n   LOG.LOGFILES \"b.log\"\n", false,
                 "[ERROR] Wrong token \"LOG.LOGFILES\" in line 2,col 3\n",
                 [](const Config& c) { EXPECT_EQ(c.log_file, "a.log"); }},
        LineCase{"EndAtTopLevel", "END LIST\n", false,
                 "[ERROR] Wrong token \"END\" in line 1,col 0\n", nullptr},
        LineCase{"Sentinel", "D_U_M_M_Y\nLOG.LOGFILE \"a.log\"\n", true,
                 "[ERROR] No handler for token 49 (D_U_M_M_Y), line 1\n",
                 [](const Config& c) { EXPECT_EQ(c.log_file, "a.log"); }},
        LineCase{"LowerCaseKeyword", "log.logfile \"korvex.log\"\n", true, "",
                 [](const Config& c) { EXPECT_EQ(c.log_file, "korvex.log"); }},
        LineCase{"QuotedTrailingWordsIgnored", "CTL.FILEAREA_CTL \"c:\\max\\filearea.ctl\" x y\n",
                 true, "",
                 [](const Config& c) { EXPECT_EQ(c.file_area_ctl, "c:\\max\\filearea.ctl"); }},
        LineCase{"QuotedMissing", "LOG.LOGFILE korvex.log\n", true,
                 "[ERROR] No definition for LOG.LOGFILE in line 1\n",
                 [](const Config& c) { EXPECT_EQ(c.log_file, ""); }},
        LineCase{"QuotedUnterminated", "bbs.files_bbs \"files.bbs\n", true,
                 "[ERROR] No closing brace in bbs.files_bbs definition",
                 [](const Config& c) { EXPECT_EQ(c.files_bbs_name, "files.bbs"); }},
        LineCase{"TabInsideValue", "TPL.FILE_ID_DIZ \"a\tb\"\n", true, "",
                 [](const Config& c) { EXPECT_EQ(c.tpl_file_id_diz, "a      b"); }},
        LineCase{"LastPlainValueWins", "LOG.LOGFILE \"a.log\"\nLOG.LOGFILE \"b.log\"\n", true, "",
                 [](const Config& c) { EXPECT_EQ(c.log_file, "b.log"); }},
        LineCase{"FileBaseSetsOption", "LST.FILEBASE \"files.dat\"\n", true, "",
                 [](const Config& c) {
                   // This keyword has two effects: it stores the file name and also sets the
                   // option bit. The equality check shows that no other bit is set with it.
                   EXPECT_EQ(c.list_defaults.file_base, "files.dat");
                   EXPECT_EQ(c.options.flags, kOptFileBase);
                 }},
        LineCase{"ListDefaults",
                 "LST.USERNAME \"Sysop\"\nLST.SYSTEMNAME \"Board\"\nLST.WEEK1 \"1\"\n"
                 "LST.WEEK2 \"2\"\nLST.WEEK3 \"3\"\nLST.WEEK4 \"4\"\nLST.OLDER \"old\"\n"
                 "LST.OFFLINE \"gone\"\n",
                 true, "",
                 [](const Config& c) {
                   const ListDefaults& d = c.list_defaults;
                   EXPECT_EQ(d.user_name, "Sysop");
                   EXPECT_EQ(d.system_name, "Board");
                   // Joining the four strings checks them together: a value stored in the wrong
                   // week would change the order of the digits.
                   EXPECT_EQ(d.week1 + d.week2 + d.week3 + d.week4, "1234");
                   EXPECT_EQ(d.older, "old");
                   EXPECT_EQ(d.offline, "gone");
                 }},
        LineCase{"DescKillInFileOrder",
                 "BBS.DESC_KILL \"one\"\nBBS.DESC_KILL \"two\"\nBBS.DESC_KILL \"three\"\n",
                 true, "",
                 [](const Config& c) {
                   // A repeated BBS.DESC_KILL appends, unlike LOG.LOGFILE in the row
                   // LastPlainValueWins, where the later line replaces the earlier one.
                   EXPECT_EQ(c.desc_kill, (std::vector<std::string>{"one", "two", "three"}));
                 }},
        LineCase{"ChangePathPairs",
                 "CTL.CHANGEPATH \"C:\\MAX\\\" \"/srv/max/\"\nCTL.CHANGEPATH \"D:\\\" \"E:\\\"\n",
                 true, "",
                 [](const Config& c) {
                   ASSERT_EQ(c.change_paths.size(), 2u);
                   // A backslash before the closing quote is an ordinary character, not an escape.
                   // The file holds "C:\MAX\" and the value ends with its backslash.
                   EXPECT_EQ(c.change_paths[0].first, "C:\\MAX\\");
                   EXPECT_EQ(c.change_paths[0].second, "/srv/max/");
                   EXPECT_EQ(c.change_paths[1].second, "E:\\");
                 }},
        LineCase{"ChangePathWithoutReplacement", "CTL.CHANGEPATH \"C:\\MAX\\\"\n", true,
                 "[ERROR] No definition for CTL.CHANGEPATH in line 1\n",
                 [](const Config& c) {
                   // The entry is added although its second string is absent. The message is
                   // printed, the load succeeds, and the replacement is empty.
                   ASSERT_EQ(c.change_paths.size(), 1u);
                   EXPECT_EQ(c.change_paths[0].second, "");
                 }},
        LineCase{"NoDescMacroErrorOnlyPrints",
                 "; default lines\nBBS.NO_DESC \"$(DATE)x$(FOO)\"\nBBS.NO_DESC \"plain\"\n", true,
                 ":error, wrong $(FOO) macro in line 2,col 7\n",
                 [](const Config& c) {
                   ASSERT_EQ(c.no_desc_lines.size(), 2u);
                   EXPECT_EQ(c.no_desc_lines[0].text, "$(DATE)x$(FOO)");
                   // A node holds an offset into the text, the number of plain characters from
                   // there, and the macro that follows them. $(DATE) takes offsets 0 to 6 with no
                   // plain text before it; the next node starts at 7 with the single "x", and its
                   // unknown macro is stored as 0. The column in the message is that node's
                   // offset, 7, not the position of $(FOO).
                   EXPECT_EQ(c.no_desc_lines[0].nodes,
                             (std::vector<MacroNode>{{0, 0, kMacroDate}, {7, 1, 0}}));
                   EXPECT_EQ(c.no_desc_lines[1].text, "plain");
                 }},
        LineCase{"FailedLoadKeepsWhatWasRead",
                 "BBS.SHORTDESC 10\nWHAT\nLOG.LOGFILE \"x.log\"\nLOG.DUMBDRIVE yes\n", false,
                 "[ERROR] line 1: BBS.SHORTDESC must be equal to 13 or more!\n"
                 "[ERROR] Wrong token \"WHAT\" in line 2,col 0\n",
                 [](const Config& c) {
                   EXPECT_EQ(c.log_file, "x.log");
                   EXPECT_TRUE(c.dumb_drive);
                 }}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(LoadConfigTest, ModuleSwitchesPlusMinus) {
  // The twelve words form six pairs, one per level. The first word of pair n goes to slot n and
  // the second to slot n + 8, so "+ -" six times sets slots 0 to 5 and leaves 8 to 13 at zero.
  CtlLoad l = LoadCtl("LOG.MODULE.READZIP + - + - + - + - + - + -\n");
  EXPECT_TRUE(l.ok);
  EXPECT_EQ(l.printed, "");
  LogSwitchTable expected{};
  for (int level = 0; level < 6; ++level) expected[kModReadZip][level] = 1;
  // Comparing the whole table also shows that no other module's switches were touched.
  EXPECT_EQ(l.config.log_switches, expected);
}

TEST(LoadConfigTest, ModuleSwitchesOnlyFirstCharacterCounts) {
  // Level 0: screen only; level 3: file only.
  CtlLoad l = LoadCtl("log.module.korvex -x +on -- --  - - +yes -no -   - + +\n");
  EXPECT_TRUE(l.ok);
  const LogSwitches& s = l.config.log_switches[kModKorvex];
  // The first pair is "-x +on", so slot 0 is cleared and slot 8 set. "+yes -no" are words seven
  // and eight, which makes them pair 3 and slots 3 and 11. Whatever follows the sign is ignored,
  // and so are extra blanks between words.
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[8], 1);
  EXPECT_EQ(s[3], 1);
  EXPECT_EQ(s[11], 0);
  EXPECT_EQ(s[5], 1);
  EXPECT_EQ(s[13], 1);
}

// The second line stops after ten words, so pairs 0 to 4 are complete and both words of pair 5 are
// absent. Each absent word gives its own message; the one with EVENT and the pair's number belongs
// to the first word of the pair.
TEST(LoadConfigTest, ModuleSwitchesTenWordsReportTheLastPair) {
  CtlLoad l = LoadCtl(
      "LOG.MODULE.WRITELST + + + + + + + + + + + +\n"
      "LOG.MODULE.WRITELST - - - - - - - - - -\n");
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.printed,
            "[ERROR] 11 (LOG.MODULE.WRITELST), line 2, EVENT 5 : '+' or '-' only, please\n"
            "[ERROR] 11 (LOG.MODULE.WRITELST), line 2 : '+' or '-' only, please\n");
  const LogSwitches& s = l.config.log_switches[kModWriteLst];
  // Pair 4 was complete, so the "-" of the second line did overwrite the "+" of the first.
  EXPECT_EQ(s[4], 0);
  EXPECT_EQ(s[5], 1);  // unchanged by the bad words
  EXPECT_EQ(s[13], 1);
}

TEST(LoadConfigTest, ModuleSwitchesBadWordInTheMiddle) {
  CtlLoad l = LoadCtl("LOG.MODULE.READBBS + + * + + + + + + + + +\n");
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.printed,
            "[ERROR] 6 (LOG.MODULE.READBBS), line 1, EVENT 1 : '+' or '-' only, please\n");
  const LogSwitches& s = l.config.log_switches[kModReadBbs];
  // The "*" is the third word, the first of pair 1, so slot 1 keeps its zero. Its partner is still
  // read into slot 9: one bad word does not stop the rest of the line.
  EXPECT_EQ(s[1], 0);
  EXPECT_EQ(s[9], 1);
}

// A row for ARC.TMP_DIR, which is split into a drive number and a path. Drives count from A as 1,
// so C is 3 and D is 4.
struct TmpDirCase {
  const char* name;
  std::string lines;
  int start_drive;
  // 0 means that no change of drive is needed, either because no letter was given or because the
  // letter names the start drive.
  int drive;
  std::string path;
};
void PrintTo(const TmpDirCase& c, std::ostream* os) { *os << c.name; }

class LoadConfigTmpDirTest : public ::testing::TestWithParam<TmpDirCase> {};

TEST_P(LoadConfigTmpDirTest, SplitsDriveAndPath) {
  const TmpDirCase& c = GetParam();
  CtlLoad l = LoadCtl(c.lines, c.start_drive);
  EXPECT_TRUE(l.ok);
  EXPECT_EQ(l.config.tmp_drive, c.drive);
  EXPECT_EQ(l.config.tmp_path, c.path);
}

// One trailing slash or backslash is removed and no more: "\TMP\\" becomes "\TMP\", and a lone "\"
// becomes empty. In NoDriveKeepsTheDrive the first line selects drive 4; the second has no letter,
// so it replaces the path and leaves the drive alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadConfigTmpDirTest,
    ::testing::Values(
        TmpDirCase{"StartDriveIsNoChange", "ARC.TMP_DIR \"D:\\TEMP\\\"\n", 4, 0, "\\TEMP"},
        TmpDirCase{"OtherDrive", "ARC.TMP_DIR \"D:\\TEMP\\\"\n", 3, 4, "\\TEMP"},
        TmpDirCase{"LowerCaseLetter", "ARC.TMP_DIR \"d:\\temp\"\n", 3, 4, "\\temp"},
        TmpDirCase{"DriveC", "ARC.TMP_DIR \"C:\\TEMP\\\"\n", 3, 0, "\\TEMP"},
        TmpDirCase{"DriveRoot", "ARC.TMP_DIR \"C:\\\"\n", 3, 0, ""},
        TmpDirCase{"NoDriveKeepsTheDrive", "ARC.TMP_DIR \"D:\\X\"\nARC.TMP_DIR \"TEMP\"\n", 3, 4,
                   "TEMP"},
        TmpDirCase{"LoneBackslash", "ARC.TMP_DIR \"\\\"\n", 3, 0, ""},
        TmpDirCase{"OneBackslashRemoved", "ARC.TMP_DIR \"\\TMP\\\\\"\n", 3, 0, "\\TMP\\"},
        TmpDirCase{"UnixStyle", "ARC.TMP_DIR \"/tmp/korvex/\"\n", 3, 0, "/tmp/korvex"},
        TmpDirCase{"UnixStyleWithDrive", "ARC.TMP_DIR \"C:/tmp/\"\n", 3, 0, "/tmp"}),
    [](const ::testing::TestParamInfo<TmpDirCase>& info) { return info.param.name; });

TEST(LoadConfigTest, TmpDirKeepsTheValueAsWritten) {
  CtlLoad l = LoadCtl("ARC.TMP_DIR \"D:\\TEMP\\\"\n");
  // The unsplit value is kept beside the split one, with its drive letter and trailing backslash.
  EXPECT_EQ(l.config.tmp_dir, "D:\\TEMP\\");
}

// Numbered values "E0", "E1", ..., one line each.
std::string Numbered(const std::string& before, const std::string& after, int count) {
  std::string text;
  // With ARC.FILE_ID_DIZ as the keyword and a count of 2 this yields two lines, with the values
  // "E0" and "E1" in quotes.
  for (int i = 0; i < count; ++i) text += before + "E" + std::to_string(i) + after;
  return text;
}
// The expected counterpart of Numbered. Both must build the same "E" names, since the test
// compares them element by element.
std::vector<std::string> NumberedValues(int count) {
  std::vector<std::string> values;
  for (int i = 0; i < count; ++i) values.push_back("E" + std::to_string(i));
  return values;
}

struct AppendedCase {
  const char* name;
  // The second part can hold more than the end of the line: for blocks it carries the inner lines
  // and the END line too, so every repetition is a complete block.
  std::string before, after;  // the line around its value
  int count;                  // one more than an old fixed array held
  // Reduces the field under test to plain strings, so that one test body serves lists of strings,
  // pairs and whole definitions.
  std::function<std::vector<std::string>(const Config&)> values;
};
void PrintTo(const AppendedCase& c, std::ostream* os) { *os << c.name; }

class LoadConfigAppendedTest : public ::testing::TestWithParam<AppendedCase> {};

TEST_P(LoadConfigAppendedTest, KeepsEveryEntryInFileOrder) {
  const AppendedCase& c = GetParam();
  // The extra line at the end proves that the last entry neither stops the reading nor swallows
  // what follows it.
  CtlLoad l = LoadCtl(Numbered(c.before, c.after, c.count) + "LOG.LOGFILE \"after.log\"\n");
  EXPECT_TRUE(l.ok);
  EXPECT_EQ(l.printed, "");
  EXPECT_EQ(c.values(l.config), NumberedValues(c.count));
  EXPECT_EQ(l.config.log_file, "after.log");
}

// Keeps the first half of each pair, the half that Numbered varies; the second is the same "b" on
// every line.
std::vector<std::string> Firsts(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<std::string> firsts;
  for (const auto& p : pairs) firsts.push_back(p.first);
  return firsts;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadConfigAppendedTest,
    ::testing::Values(
        AppendedCase{"ChangePath", "CTL.CHANGEPATH \"", "\" \"b\"\n", 11,
                     [](const Config& c) { return Firsts(c.change_paths); }},
        AppendedCase{"FileIdDiz", "ARC.FILE_ID_DIZ \"", "\"\n", 6,
                     [](const Config& c) { return c.desc_file_names; }},
        AppendedCase{"FilesIgnore", "BBS.FILES_IGNORE \"", "\"\n", 16,
                     [](const Config& c) { return c.files_ignore; }},
        AppendedCase{"NoDescFile", "BBS.NO_DESC_FILE \"", "\"\n", 11,
                     [](const Config& c) { return c.no_desc_files; }},
        AppendedCase{"DescKill", "BBS.DESC_KILL \"", "\"\n", 31,
                     [](const Config& c) { return c.desc_kill; }},
        AppendedCase{"Redescript", "BBS.REDESCRIPT \"", "\"\n", 16,
                     [](const Config& c) { return c.redescript; }},
        AppendedCase{"DescIgnore", "LST.DESC_IGNORE \"", "\"\n", 6,
                     [](const Config& c) { return c.list_defaults.desc_ignore; }},
        AppendedCase{"ExternalBlocks", "ARC.EXTERNAL ", "\nIDENT 0,60EA\nEND ARC\n", 51,
                     [](const Config& c) {
                       std::vector<std::string> names;
                       for (const ArcDef& d : c.external_defs) names.push_back(d.name);
                       return names;
                     }},
        AppendedCase{"ListBlocks", "LIST \"", "\"\nHEADER \"h.tpl\"\nEND LIST\n", 11,
                     [](const Config& c) {
                       std::vector<std::string> files;
                       for (const ListDef& d : c.lists) files.push_back(d.output_file);
                       return files;
                     }}),
    [](const ::testing::TestParamInfo<AppendedCase>& info) { return info.param.name; });

// A long value is kept whole: none of these is stored in a fixed-width
// record.
TEST(LoadConfigTest, LongValuesAreKeptWhole) {
  std::string mask(40, 'R');
  std::string name(60, 'N');
  // The block has no lines of its own between ARC.EXTERNAL and END ARC, and its name is given
  // without quotes. Both are accepted silently.
  CtlLoad l = LoadCtl("BBS.REDESCRIPT \"" + mask + "\"\nARC.EXTERNAL " + name +
                      "\nEND ARC\nCTL.CHANGEPATH \"" + mask + "\" \"" + name + "\"\n");
  EXPECT_TRUE(l.ok);
  EXPECT_EQ(l.printed, "");
  EXPECT_EQ(l.config.redescript, std::vector<std::string>{mask});
  ASSERT_EQ(l.config.external_defs.size(), 1u);
  EXPECT_EQ(l.config.external_defs[0].name, name);
  ASSERT_EQ(l.config.change_paths.size(), 1u);
  EXPECT_EQ(l.config.change_paths[0], std::make_pair(mask, name));
}

TEST(LoadConfigTest, ResetForgetsAnEarlierLoad) {
  CtlLoad l = LoadCtl(
      "BBS.SHORTDESC 40\nLOG.MODULE.KORVEX + + + + + + + + + + + +\n"
      "LST.FILEBASE \"f.dat\"\nBBS.WRAP \"*\"\nEND WRAP\n");
  ASSERT_TRUE(l.ok);
  // These two are set by hand so that the reset has something to undo. The pointer refers to an
  // element of wrap_defs, so once that vector is emptied it would dangle unless it is set to null
  // as well.
  l.config.current_wrap = &l.config.wrap_defs[0];
  l.config.current_list = 1;
  ResetConfig(l.config);
  EXPECT_EQ(l.config.short_desc_read, 13);
  EXPECT_EQ(l.config.short_desc_write, 13);
  EXPECT_EQ(l.config.log_switches, LogSwitchTable{});
  EXPECT_EQ(l.config.options.flags, 0);
  EXPECT_TRUE(l.config.wrap_defs.empty());
  EXPECT_EQ(l.config.current_wrap, nullptr);
  EXPECT_EQ(l.config.current_list, 0);
}

TEST(LoadConfigTest, LineCounterRunsThroughBlocks) {
  CtlLoad l = LoadCtl(
      "ARC.ZIP\n"
      "  NO_DESC \"x\"\n"
      "END ARC\n"
      "BBS.WRAP \"*\"\n"
      "  WRAP_LEN 45\n"
      "END WRAP\n"
      "LIST \"all.txt\"\n"
      "END LIST\n"
      "ARC.EXTERNAL ARJ\n"
      "  IDENT 0,60EA\n"
      "END ARC\n"
      "BBS.AUTOUUE_HDR \"*\"\n"
      "END AUTOUUE\n"
      "BOGUS\n");
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.printed, "[ERROR] Wrong token \"BOGUS\" in line 14,col 0\n");
}

TEST(LoadConfigTest, ExternalBlockWithErrorsIsKept) {
  CtlLoad l = LoadCtl("ARC.EXTERNAL ARJ\nIDENT 0,60EA\nBOGUS\nEND ARC\nLOG.LOGFILE \"x.log\"\n");
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.printed, "[ERROR] Wrong token \"BOGUS\" in line 3,col 0\n");
  // The error inside the block fails the load but does not discard the definition, and END ARC
  // still closes it, so the log file line is read as a top-level keyword.
  ASSERT_EQ(l.config.external_defs.size(), 1u);
  EXPECT_EQ(l.config.external_defs[0].name, "ARJ");
  // The part after the comma is read as hexadecimal, two digits to a byte: 60EA gives 0x60 and
  // 0xEA.
  EXPECT_EQ(l.config.external_defs[0].ident_bytes, (std::vector<uint8_t>{0x60, 0xEA}));
  EXPECT_EQ(l.config.log_file, "x.log");
}

// The example board's file, read from the disk as a user would. It sets
// every keyword, so a new sysop can start from it.
TEST(LoadConfigTest, ExampleBoardLoads) {
  const std::string board = KORVEX_SOURCE_DIR "/examples/board/";
  PosixPlatform disk;
  // Two platforms are in play: the files come from the real disk, while the console writes into
  // this capture, so the printed text can be checked.
  StdoutCapture out;
  Console console(out, false);
  ScopedConsole scoped(console);
  Config c;
  ASSERT_TRUE(LoadConfig(c, disk, board + "krvx.ctl", 3));
  EXPECT_EQ(out.stdout_text(), "");

  EXPECT_EQ(c.file_area_ctl, "filearea.ctl");
  EXPECT_EQ(c.change_paths.size(), 1u);
  EXPECT_EQ(c.log_file, "korvex.log");
  for (const LogSwitches& module : c.log_switches) EXPECT_EQ(module[0], 1);
  EXPECT_EQ(c.log_switches[kModWriteLst][3], 1);
  EXPECT_EQ(c.log_switches[kModWriteLst][11], 1);
  EXPECT_EQ(c.log_switches[kModReadZip][11], 0);
  EXPECT_EQ(c.tmp_path, "tmp");
  // The directory is looked up under the board's own folder, since the configured value is
  // relative.
  EXPECT_TRUE(disk.DirectoryExists(board + c.tmp_dir));
  EXPECT_EQ(c.desc_file_names, (std::vector<std::string>{"FILE_ID.DIZ", "DESC.SDI"}));
  EXPECT_TRUE(c.rar_def.extract && c.rar_def.add && !c.rar_def.no_desc.empty());
  EXPECT_TRUE(c.zip_def.add && !c.zip_def.no_desc.empty());
  ASSERT_EQ(c.external_defs.size(), 3u);
  for (const ArcDef& def : c.external_defs) {
    EXPECT_TRUE(def.extract) << def.name;
    EXPECT_GT(def.ident_length(), 0) << def.name;
  }
  EXPECT_EQ(c.files_bbs_name, "FILES.BBS");
  EXPECT_EQ(c.files_ignore, (std::vector<std::string>{"FILES.*", "*.HDR"}));
  EXPECT_FALSE(c.no_desc_files.empty());
  EXPECT_FALSE(c.desc_kill.empty());
  EXPECT_EQ(c.no_desc_lines.size(), 2u);
  EXPECT_FALSE(c.redescript.empty());
  EXPECT_EQ(c.short_desc_read, 13);
  EXPECT_EQ(c.short_desc_write, 13);
  EXPECT_EQ(c.long_desc_read, 31);
  EXPECT_EQ(c.long_desc_write, 19);
  EXPECT_TRUE(c.dlc_support);
  EXPECT_EQ(c.dlc_start, '[');
  EXPECT_EQ(c.dlc_end, ']');
  EXPECT_EQ(c.dlc_length, 2);
  EXPECT_TRUE(c.dlc_zeroed);
  ASSERT_EQ(c.wrap_defs.size(), 1u);
  EXPECT_EQ(c.wrap_defs[0].wrap_len, 45);
  EXPECT_EQ(c.wrap_defs[0].replace.size(), 1u);
  ASSERT_EQ(c.auto_uue_defs.size(), 1u);
  // An exact comparison, so the other header bits, kHdrAddHdr and kHdrDelAdd, must be clear.
  EXPECT_EQ(c.auto_uue_defs[0].hdr_flags, kHdrAddDiz | kHdrDelHdr);
  EXPECT_EQ(c.auto_uue_defs[0].desc_lines.size(), 2u);
  EXPECT_EQ(c.list_defaults.offline, "offline");
  EXPECT_FALSE(c.list_defaults.desc_ignore.empty());
  // The file database stays off in the example.
  EXPECT_EQ(c.options.flags & kOptFileBase, 0);

  // Every template the file names is there.
  std::vector<std::string> templates{c.tpl_file_id_diz};
  ASSERT_EQ(c.lists.size(), 2u);
  for (const ListDef& list : c.lists) {
    for (const std::string* name :
         {&list.header_template, &list.statistic_template, &list.footer_template}) {
      // An empty name means that the list does without that template, so there is no file to look
      // for.
      if (!name->empty()) templates.push_back(*name);
    }
    for (const AreaTemplateRule& rule : list.area_templates) {
      templates.push_back(rule.template_file);
    }
  }
  // The fixed count keeps the loop below honest: if the lists loaded without their templates, it
  // would have little to check and would still pass. It has to be updated when the example gains
  // or loses a template.
  EXPECT_EQ(templates.size(), 9u);
  for (const std::string& name : templates) {
    EXPECT_TRUE(disk.FileExists(board + name)) << name;
  }
  EXPECT_EQ(c.lists[1].statistic_template, "templates/new_stat.tpl");
  EXPECT_EQ(c.lists[1].area_checks.size(), 1u);
  // A single blank is a value in its own right and must not be trimmed to an empty string.
  EXPECT_EQ(c.lists[0].older, " ");
}

}  // namespace
