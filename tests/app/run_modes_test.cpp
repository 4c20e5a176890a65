/*
 * Runs RunModes against a fake platform and fake services, then compares the recorded calls, the
 * exit status, the log and both output streams. The fixture owns the platform, console, log and
 * services, and makes its log the active one so that lprintf reaches it. A test first sets the
 * fake's answers and hooks, then runs the modes. Calls and captured output add up over several
 * runs in one test until the test clears them. The parameterized suites derive from the fixture
 * and walk through tables of cases.
 */
#include "app/run_modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_platform.h"
#include "support/log_lines.h"

namespace {

// Records every call the modes make and answers as told.
class FakeServices : public ModeServices {
 public:
  // Each entry is the name of a step with its argument, so WriteFilesBbs(2) leaves "bbs 2". Plain
  // queries such as AreaCount or ListFileName leave no entry, which keeps the expected lists down
  // to the steps themselves.
  std::vector<std::string> calls;
  // The answers of the four steps. A test sets one to false before the run to make that step fail.
  bool config_ok = true, areas_ok = true, templates_ok = true, scan_ok = true;
  RestoreResult restore_result = RestoreResult::kRestored;
  std::string log_file = "korvex.log";
  LogSwitchTable switches = AllFileSwitches();
  struct Area {
    bool write_bbs, no_new;
  };
  std::vector<Area> areas;
  std::vector<std::string> lists;
  // Reaches the options through LoadConfig. A flag set in opts beforehand would be lost, because
  // ResetConfig replaces the whole structure.
  bool file_base = false;
  // What each scan adds to memory: with 100, two scans take the total from 4242 to 4342 and then
  // 4442.
  uint32_t scan_memory = 0;
  RunOptions opts;
  // Filled by LoadFileAreas and by RestoreBackup. A copy is kept because opts is replaced when a
  // mode resets the configuration.
  std::vector<RunOptions> options_seen;  // at the first pass of each mode
  std::vector<std::string> updated;
  // Run inside the step, as the real one would note a failure or take a signal.
  std::function<void()> during_config, during_areas, during_scan, during_restore;

  static LogSwitchTable AllFileSwitches() {
    // The braces set every switch to 0 first, and the loop turns on the entries 0 to 5 of each
    // module. The entries from 8 on, which the screen tests set for the log window, stay off.
    LogSwitchTable t{};
    for (auto& module : t)
      for (int level = 0; level < 6; ++level) module[level] = 1;
    return t;
  }

  void ResetConfig() override {
    calls.push_back("reset");
    opts = RunOptions();
  }
  bool LoadConfig(std::string_view name) override {
    calls.push_back("config " + std::string(name));
    if (file_base) opts.flags |= kOptFileBase;
    // The hook runs after the call is recorded and before the answer is given, so a failure noted
    // in it falls within this step.
    if (during_config) during_config();
    return config_ok;
  }
  RunOptions& options() override { return opts; }
  std::string LogFileName() override { return log_file; }
  LogSwitchTable LogSwitches() override { return switches; }
  void SetStartupTexts(const StartupTexts& t) override {
    calls.push_back("texts " + t.time + " " + t.short_date + " " + t.long_date);
  }
  void SetStartDirectory(int drive, const std::string& dir) override {
    calls.push_back("start " + std::to_string(drive) + " " + dir);
  }
  bool LoadFileAreas() override {
    calls.push_back("areas");
    options_seen.push_back(opts);
    if (during_areas) during_areas();
    return areas_ok;
  }
  bool LoadTemplates() override {
    calls.push_back("templates");
    return templates_ok;
  }
  void WriteDump() override { calls.push_back("dump"); }
  std::vector<MissingDownload> missing;
  std::vector<MissingDownload> MissingDownloads() override { return missing; }
  bool LoadDatabase() override {
    calls.push_back("load db");
    return true;
  }
  bool WriteDatabase() override {
    calls.push_back("write db");
    return true;
  }
  RestoreResult RestoreBackup(std::string_view path) override {
    calls.push_back("restore " + std::string(path));
    options_seen.push_back(opts);
    // The hook comes before the result is read, so it can still change restore_result, as the
    // RestoreListUnwritable case does.
    if (during_restore) during_restore();
    return restore_result;
  }
  bool ScanFileList() override {
    calls.push_back("scan");
    // The memory grows before the hook runs and whatever scan_ok says, so an interrupted or failed
    // scan is counted as well.
    memory += scan_memory;
    if (during_scan) during_scan();
    return scan_ok;
  }
  bool ScanUpdate(const std::vector<std::string>& names) override {
    calls.push_back("update");
    memory += scan_memory;
    updated = names;
    if (during_scan) during_scan();
    return scan_ok;
  }
  std::vector<std::string> AreaNamesMatchingNone(const std::vector<std::string>& names) override {
    calls.push_back("match names");
    std::vector<std::string> none;
    for (const std::string& name : names) {
      // The names are compared exactly, without wildcards: with "a" as the area name, {"FOO", "a",
      // "Bar.*"} gives back FOO and Bar.* in that order.
      if (name != area_name) none.push_back(name);
    }
    return none;
  }
  std::string area_name = "a";  // the one name that selects an area
  size_t AreaCount() override { return areas.size(); }
  bool AreaHasWriteBbs(size_t k) override { return areas[k].write_bbs; }
  bool AreaIsNoNew(size_t k) override { return areas[k].no_new; }
  bool WriteFilesBbs(size_t k) override {
    calls.push_back("bbs " + std::to_string(k));
    return true;
  }
  // Independent of areas: filling this alone leaves AreaCount at 0.
  std::vector<AreaList> area_lists;
  std::vector<AreaList> AreaLists() override { return area_lists; }
  size_t ListCount() override { return lists.size(); }
  std::string ListFileName(size_t i) override { return lists[i]; }
  bool WriteFileList(size_t i) override {
    calls.push_back("list " + std::to_string(i));
    return true;
  }
  DupeReport dupes;
  DupeReport FindDuplicates(const DupeProgress& progress) override {
    calls.push_back("dupes");
    // Reports two areas and one file whatever the test sets in dupes. The index counts from 0, so
    // listing(0, 2) appears as "listing area 1 of 2". A callback that is not set is skipped.
    if (progress.listing) {
      progress.listing(0, 2);
      progress.listing(1, 2);
    }
    if (progress.reading) progress.reading(0, 1);
    return dupes;
  }
  // The program's tally only grows; each scan adds to it.
  uint32_t memory = 4242;
  uint32_t MemoryTotal() override { return memory; }
  StatusScreen& screen() override { return *active_screen; }

  StatusScreen plain_screen;
  // A pointer, so that a test can put its own screen in place; that screen must live as long as
  // the runs that use it.
  StatusScreen* active_screen = &plain_screen;
};

// A screen that is drawn from Draw to Close and records what reaches it.
// On a small terminal it is never drawn; one that shrinks leaves the screen
// at the window line after the first shrink_after.
class RecordingScreen : public StatusScreen {
 public:
  // Without small_at_draw the screen is drawn and too_small_ is emptied, so a screen that shrank
  // in an earlier run starts anew. With it the screen stays undrawn and too_small gives the size.
  void Draw() override {
    drawn_ = !small_at_draw;
    too_small_ = small_at_draw;
  }
  void Close() override { drawn_ = false; }
  bool drawn() const override { return drawn_; }
  std::optional<TerminalSize> too_small() const override { return too_small_; }
  void LogWindowLine(std::string_view text, uint8_t) override {
    if (!drawn_) return;
    // With shrink_after at 2, the first two lines are recorded and count it down to 0; the third
    // makes the screen leave and is not recorded itself. The default of -1 moves away from 0, so
    // the screen stays drawn.
    if (shrink_after == 0) {
      drawn_ = false;
      too_small_ = TerminalSize{70, 20};
      return;
    }
    --shrink_after;
    window += std::string(text) + ";";
  }
  void ConsoleWrite(std::string_view text, uint8_t) override {
    if (drawn_) console += text;
  }
  // As the clock thread leaves it when the terminal shrinks.
  void Shrink() {
    drawn_ = false;
    too_small_ = TerminalSize{70, 20};
  }
  // Window lines are joined with ";" to keep their borders visible, while console text is appended
  // as it comes, with its own line ends.
  std::string window, console;
  std::optional<TerminalSize> small_at_draw;
  int shrink_after = -1;

 private:
  bool drawn_ = false;
  std::optional<TerminalSize> too_small_;
};

// The second text is the program's name: the usage prints it in capitals, and messages on standard
// error begin with it in small letters, as in "krvxw: ".
const Flavour kPlain = {"Korvex/W32", "KRVXW", false};
const Flavour kFull = {"Korvex/2", "KRVXP", true};

class RunModesTest : public ::testing::Test {
 protected:
  RunModesTest() : console_(platform_, false), log_(platform_, console_) {
    SetActiveLog(&log_);
    // A fixed moment makes the start texts predictable: "21:26", "21-12-97" and "21-Dec-1997". The
    // current directory likewise appears in the recorded "start" call.
    platform_.SetNow(LocalTime{1997, 12, 21, 21, 26, 5});
    platform_.SetCurrentDirectory("/srv/max");
  }
  // The active log is a member of this fixture, so the pointer to it is withdrawn before the
  // member is destroyed.
  ~RunModesTest() override { SetActiveLog(nullptr); }

  int Run(std::vector<std::string> args) {
    // The object lives for this one call. A lock it took is released when it goes, so a second Run
    // in the same test can take the lock again.
    RunModes modes(kPlain, platform_, console_, log_, services_);
    return modes.Run(args);
  }
  // The log's messages without the prefix.
  std::vector<std::string> LogMessages() {
    std::vector<std::string> out;
    // A log that was never created reads as empty text, which lets a test check for "no log" with
    // an empty list.
    std::string text = platform_.Content("korvex.log").value_or("");
    for (std::string_view line : LogTextLines(text)) {
      // A line that parses gives its bare message. The frame lines do not parse, and "[ KRVX" fits
      // the names of both builds, so each becomes "<frame>". A line that is neither is dropped.
      if (std::optional<LogEntry> entry = ParseLogLine(line)) out.push_back(entry->text);
      else if (line.find("[ KRVX") != std::string_view::npos) out.push_back("<frame>");
    }
    return out;
  }

  // The order of the members matters: the constructor hands platform_ to console_ and both to
  // log_, and members are built from top to bottom and destroyed in reverse.
  FakePlatform platform_;
  Console console_;
  Log log_;
  FakeServices services_;
};

TEST_F(RunModesTest, ConfigModeLoadsDumpsAndShutsDown) {
  EXPECT_EQ(Run({"config"}), kExitOk);
  // The whole list is compared, so it also shows what CONFIG leaves out: it loads no database,
  // scans nothing and writes no list.
  EXPECT_EQ(services_.calls, (std::vector<std::string>{"reset", "texts 21:26 21-12-97 21-Dec-1997",
                                                       "start 3 /srv/max", "config krvx.ctl",
                                                       "areas", "templates", "dump"}));
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{
                "<frame>", "loading filearea configuration", "loading templates",
                "dumping read .CTL information to $debug$.dmp", "shutdown", "<frame>"}));
  // The banner comes first, without the usage.
  EXPECT_EQ(platform_.stdout_text().rfind("Korvex/W32 1.09a \xF9 Maximus FileList Maker \xF9 ", 0),
            0u);
  EXPECT_EQ(platform_.stdout_text().find("Usage:"), std::string::npos);
}

TEST_F(RunModesTest, ConfigModeNamesEachMissingDownloadDirectoryAndStillSucceeds) {
  // Each entry holds the area, the path as configured and the path that was looked for. The
  // message shows both paths, so the user can see how the first was translated.
  services_.missing = {{"UTIL", "C:\\MAX\\FILE\\UTIL\\", "/srv/max/file/util"},
                       {"GAMES", "games/", "/srv/max/games"}};
  EXPECT_EQ(Run({"config"}), kExitOk);
  EXPECT_EQ(platform_.stderr_text(),
            "krvxw: area UTIL: download path C:\\MAX\\FILE\\UTIL\\ not found (looked for "
            "/srv/max/file/util)\n"
            "krvxw: area GAMES: download path games/ not found (looked for /srv/max/games)\n");
  std::string log = platform_.Content("korvex.log").value_or("");
  std::vector<std::string> errors;
  for (std::string_view line : LogTextLines(log)) {
    std::optional<LogEntry> entry = ParseLogLine(line);
    // Only entries of the error level are kept. Their text equals the lines on standard error
    // without the leading "krvxw: ".
    if (entry && entry->level == kLevelError) errors.push_back(entry->text);
  }
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "area UTIL: download path C:\\MAX\\FILE\\UTIL\\ not found (looked for "
                        "/srv/max/file/util)",
                        "area GAMES: download path games/ not found (looked for /srv/max/games)"}));
  // A missing directory stops nothing: the dump is still the last step.
  EXPECT_EQ(services_.calls.back(), "dump");
}

TEST_F(RunModesTest, ConfigModeDumpsEvenWhenTheLoadsFail) {
  // The failed area load skips the templates, which is why the log below has no "loading
  // templates" line, but the dump is written all the same.
  services_.areas_ok = false;
  EXPECT_EQ(Run({"config"}), kExitStepFailed);
  // The failure is told before the closing line; these services name no file.
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{"<frame>", "loading filearea configuration", "  failed",
                                      "dumping read .CTL information to $debug$.dmp",
                                      "krvxw: CONFIG failed: see the log", "shutdown", "<frame>"}));
  services_.calls.clear();
  // areas_ok is still false in this second run, yet the status is now that of the log: a log that
  // cannot be opened outranks a failed load.
  services_.log_file = "";
  EXPECT_EQ(Run({"config"}), kExitLogNotOpened);
  EXPECT_EQ(services_.calls.back(), "dump");
}

TEST_F(RunModesTest, UnreadableConfigEndsTheModeAndTheNextStillRuns) {
  services_.config_ok = false;
  EXPECT_EQ(Run({"config", "filelist"}), kExitConfigUnreadable);
  const std::string& out = platform_.stdout_text();
  // The two texts follow each other without a line end, one from each mode. Finding both together
  // shows that the second mode started although the first had failed.
  EXPECT_NE(out.find("\n\nplease check the KRVX.CTL fileplease check the KRVX.CTL file!\n"),
            std::string::npos)
      << out;
  // The log's name comes from the configuration, so without one no log is opened.
  EXPECT_FALSE(platform_.HasFile("korvex.log"));
}

TEST_F(RunModesTest, FileListRunsEveryStepInOrder) {
  services_.file_base = true;
  services_.lists = {"ALLFILES.TXT", "NEWFILES.TXT"};
  // 3725 s are 1 h, 2 min and 5 s (3600 + 120 + 5), which the closing line shows as 01:02:05; the
  // 12 hundredths are dropped.
  platform_.SetHundredths(372512);  // 3725.12 s
  EXPECT_EQ(Run({"filelist"}), kExitOk);
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{
                "<frame>", "loading database", "loading filearea configuration",
                "loading templates", "scanning fileareas", "writing: ALLFILES.TXT",
                "writing: NEWFILES.TXT", "writing database", "Total memory used: 4242",
                "active: 01:02:05", "shutdown", "<frame>"}));
  // The database is written after all lists, so it is the last call of the run.
  EXPECT_EQ(services_.calls.back(), "write db");
}

TEST_F(RunModesTest, NoLstWritesNoListAndFailedLoadSkipsTheScan) {
  services_.lists = {"ALLFILES.TXT"};
  EXPECT_EQ(Run({"filelist", "-NOLST"}), kExitOk);
  // A list is named above, so the missing call comes from -NOLST and not from an empty set of
  // lists.
  for (const auto& c : services_.calls) EXPECT_NE(c, "list 0");
  services_.calls.clear();
  // The areas still load here; failed templates alone are enough to keep the scan from running.
  services_.templates_ok = false;
  EXPECT_EQ(Run({"filelist"}), kExitStepFailed);
  for (const auto& c : services_.calls) EXPECT_NE(c, "scan");
}

TEST_F(RunModesTest, DelayedPassWithNoBbsWritesOnlyMarkedAreasThatTakeNewFiles) {
  // The four pairs are all combinations of write_bbs and no_new. With -nobbs an area needs the
  // first set and the second clear, which only area 1 has. Area 2 is marked as well but takes no
  // new files, so it is left out.
  services_.areas = {{false, false}, {true, false}, {true, true}, {false, true}};
  EXPECT_EQ(Run({"filelist", "-bd", "-nobbs"}), kExitOk);
  std::vector<std::string> bbs;
  for (const auto& c : services_.calls)
    if (c.rfind("bbs ", 0) == 0) bbs.push_back(c);
  EXPECT_EQ(bbs, (std::vector<std::string>{"bbs 1"}));
  auto log = LogMessages();
  EXPECT_NE(std::find(log.begin(), log.end(), "writing files.bbs (forced only)"), log.end());

  services_.calls.clear();
  // Without -nobbs the mark no longer matters: areas 0 and 1 are written, and no_new still keeps
  // areas 2 and 3 out.
  EXPECT_EQ(Run({"filelist", "-bd"}), kExitOk);
  bbs.clear();
  for (const auto& c : services_.calls)
    if (c.rfind("bbs ", 0) == 0) bbs.push_back(c);
  EXPECT_EQ(bbs, (std::vector<std::string>{"bbs 0", "bbs 1"}));
}

TEST_F(RunModesTest, SwitchesAreAppliedByMode) {
  const std::vector<std::string> all = {"-nobbs", "-bd",    "-sort", "-rofl",
                                        "-nocmt", "-quick", "-diz",  "-s"};
  struct Case {
    const char* mode;
    uint8_t flags, flags2;
  };
  // The switches that CONFIG, FILELIST and UPDATE all obey. Of the remaining three, -bd counts for
  // CONFIG and FILELIST, -rofl for UPDATE and -s for FILELIST. RESTORE obeys none of them, so both
  // its flag bytes stay 0.
  const uint8_t common = kOptNoBbs | kOptSort | kOptNoCmt | kOptQuick | kOptDiz;
  for (const Case& c : {Case{"config", common, kOpt2DelayedBbs},
                        Case{"filelist", static_cast<uint8_t>(common | kOptSlow), kOpt2DelayedBbs},
                        Case{"update", common, kOpt2KillOffline}, Case{"restore", 0, 0}}) {
    // Emptied for each mode, so that the size check below counts one mode's pass and entry 0
    // belongs to it.
    services_.options_seen.clear();
    std::vector<std::string> args = {c.mode};
    args.insert(args.end(), all.begin(), all.end());
    Run(args);
    // Must stop the test on a mismatch, because the next lines read entry 0.
    ASSERT_EQ(services_.options_seen.size(), 1u) << c.mode;
    EXPECT_EQ(services_.options_seen[0].flags, c.flags) << c.mode;
    EXPECT_EQ(services_.options_seen[0].flags2, c.flags2) << c.mode;
  }
}

TEST_F(RunModesTest, UpdateThenFileListRunsFileListFirstEachFramed) {
  EXPECT_EQ(Run({"update", "a", "b", "filelist"}), kExitOk);
  // The word "filelist" ends the area names, so it is not among them.
  EXPECT_EQ(services_.updated, (std::vector<std::string>{"a", "b"}));
  auto log = LogMessages();
  // Each mode writes one frame line at its start and one at its end, so two modes give four.
  EXPECT_EQ(std::count(log.begin(), log.end(), "<frame>"), 4);
  auto scan = std::find(services_.calls.begin(), services_.calls.end(), "scan");
  auto update = std::find(services_.calls.begin(), services_.calls.end(), "update");
  // The calls come in the order they were made, so the earlier position belongs to the mode that
  // ran first, although "update" stands first on the command line.
  EXPECT_LT(scan, update);
  EXPECT_NE(std::find(log.begin(), log.end(), "Updating fileareas"), log.end());
}

// UPDATE ends with the memory figure in both builds, and after FILELIST in
// the same run the figure goes on from what FILELIST counted.
TEST_F(RunModesTest, UpdateLogsTheMemoryUsedInBothBuilds) {
  services_.scan_memory = 100;
  for (const Flavour* flavour : {&kPlain, &kFull}) {
    // The first build's log would otherwise be read along with the second's. The test for the file
    // comes first, because in the first round there is nothing to remove.
    ASSERT_TRUE(!platform_.HasFile("korvex.log") || platform_.RemoveFile("korvex.log"));
    // Put back for each build, as the fake's tally only grows. FILELIST runs first and brings 4242
    // to 4342; UPDATE brings it to 4442.
    services_.memory = 4242;
    RunModes modes(*flavour, platform_, console_, log_, services_);
    EXPECT_EQ(modes.Run({"update", "filelist", "-std"}), kExitOk);
    auto log = LogMessages();
    std::vector<std::string> totals;
    for (const auto& line : log)
      if (line.rfind("Total memory used: ", 0) == 0) totals.push_back(line);
    EXPECT_EQ(totals,
              (std::vector<std::string>{"Total memory used: 4342", "Total memory used: 4442"}))
        << flavour->banner_name;
    auto update_end = std::find(log.begin(), log.end(), "Total memory used: 4442");
    // Guards the step to the following entry: past the end there would be nothing to read.
    ASSERT_NE(update_end, log.end());
    EXPECT_EQ(*(update_end + 1), "active: 00:00:00") << flavour->banner_name;
  }
}

TEST_F(RunModesTest, RestoreUsesTheDatabasePathAndReportsFailure) {
  EXPECT_EQ(Run({"restore", "old.bbs"}), kExitOk);
  // The operand after the mode is the backup file. The second run gives none and gets the default,
  // backup.bbs.
  EXPECT_EQ(services_.calls.back(), "restore old.bbs");
  services_.restore_result = RestoreResult::kUnusable;
  EXPECT_EQ(Run({"restore"}), kExitStepFailed);
  EXPECT_EQ(services_.calls.back(), "restore backup.bbs");
  auto log = LogMessages();
  EXPECT_NE(std::find(log.begin(), log.end(), "  failed"), log.end());
}

TEST_F(RunModesTest, WhileTheScreenIsDrawnTheLogAndConsoleGoToIt) {
  RecordingScreen screen;
  services_.active_screen = &screen;
  LogSwitchTable t{};
  // The one switch that is on. It belongs to the log window's half of the table, so the line
  // reaches the screen while it is drawn, and the log file's half is all off.
  t[kModKorvex][8 + 3] = 1;
  services_.switches = t;
  RunModes modes(kFull, platform_, console_, log_, services_);
  services_.lists = {"ALL.TXT"};
  EXPECT_EQ(modes.Run({"filelist"}), kExitOk);
  // The recorder ignores lines while it is not drawn. "Total memory used" is therefore missing
  // here: it is logged after the screen has closed and goes to standard output.
  EXPECT_EQ(screen.window, "writing: ALL.TXT;");
  // Kept as a copy, because the platform's text is cleared before the second run.
  const std::string with_screen = platform_.stdout_text();
  EXPECT_NE(with_screen.find("\x04 writing: ALL.TXT\n\x04 Total memory used: 4242\n"),
            std::string::npos);

  // -std keeps everything on standard output.
  screen.window.clear();
  platform_.ClearStdout();
  EXPECT_EQ(modes.Run({"filelist", "-std"}), kExitOk);
  EXPECT_EQ(screen.window, "");
  // Once the screen is closed the normal screen shows the window's lines
  // where -std shows them: the two outputs are the same.
  EXPECT_EQ(with_screen, platform_.stdout_text());
}

// What krvxp shows on a screen that is drawn to the end, is never drawn
// (a small terminal), or leaves half way (the terminal shrank), against
// what -std shows of the same run.
struct ScreenFitCase {
  const char* name;
  std::optional<TerminalSize> small_at_draw;
  int shrink_after;
  const char* window;   // the lines the screen's log window got
  const char* console;  // the console output the screen got
  const char* stderr_text;
};

class RunModesScreenFitTest : public RunModesTest,
                              public ::testing::WithParamInterface<ScreenFitCase> {};

TEST_P(RunModesScreenFitTest, TheNormalScreenEndsAsWithStd) {
  const ScreenFitCase& c = GetParam();
  LogSwitchTable t{};
  t[kModKorvex][8 + kLevelProgress] = 1;
  services_.switches = t;
  services_.lists = {"ALL.TXT"};
  // Log lines and console output alternate, so that a shrink can fall between them: a screen that
  // leaves at "area 3" has shown the first console line but not the second.
  services_.during_scan = [this] {
    lprintf(kModKorvex, kLevelProgress, "area %d", 1);
    console_.Write("console 1\n");
    lprintf(kModKorvex, kLevelProgress, "area %d", 2);
    lprintf(kModKorvex, kLevelProgress, "area %d", 3);
    console_.Write("console 2\n");
  };
  RunModes modes(kFull, platform_, console_, log_, services_);
  // This run is the yardstick and comes before the recording screen is installed. If it failed,
  // the comparison below would mean nothing, so the test ends here.
  ASSERT_EQ(modes.Run({"filelist", "-std"}), kExitOk);
  const std::string with_std = platform_.stdout_text();
  platform_.ClearStdout();

  RecordingScreen screen;
  screen.small_at_draw = c.small_at_draw;
  screen.shrink_after = c.shrink_after;
  services_.active_screen = &screen;
  EXPECT_EQ(modes.Run({"filelist"}), kExitOk);
  EXPECT_EQ(screen.window, c.window);
  EXPECT_EQ(screen.console, c.console);
  // The platform gathers standard error over both runs, so this also shows that the -std run wrote
  // nothing there.
  EXPECT_EQ(platform_.stderr_text(), c.stderr_text);
  // Console output that the screen showed is not shown again; everything
  // else is where -std has it.
  std::string expected = with_std;
  for (std::string_view shown : {"console 1\n", "console 2\n"}) {
    // In ShrinksAfterTwoLines the screen got "console 1\n" but not "console 2\n", so only the
    // first is taken out of the expected text. In TooSmallToDraw it got neither, and the output
    // must equal that of -std completely.
    if (screen.console.find(shown) != std::string::npos) {
      expected.erase(expected.find(shown), shown.size());
    }
  }
  EXPECT_EQ(platform_.stdout_text(), expected);
}

// 79x25 misses the limit by a single column, and 70x20 is the size the recorder gives after a
// shrink. With a count of 2, "area 3" arrives when the count is at 0, so the window keeps two
// lines. With a count of 0, the first line already makes the screen leave, and both the window and
// the console part stay empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunModesScreenFitTest,
    ::testing::Values(
        ScreenFitCase{"DrawnToTheEnd", std::nullopt, -1, "area 1;area 2;area 3;writing: ALL.TXT;",
                      "console 1\nconsole 2\n", ""},
        ScreenFitCase{"TooSmallToDraw", TerminalSize{79, 25}, -1, "", "",
                      "krvxp: terminal is 79x25, below 80x25: running as with -std\n"},
        ScreenFitCase{"ShrinksAfterTwoLines", std::nullopt, 2, "area 1;area 2;", "console 1\n",
                      "krvxp: terminal shrank to 70x20, below 80x25: going on as with -std\n"},
        ScreenFitCase{"ShrinksAtTheFirstLine", std::nullopt, 0, "", "",
                      "krvxp: terminal shrank to 70x20, below 80x25: going on as with -std\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A shrink that only the console sees (the screen left between two log
// lines): the window's lines come first, then the console's text.
TEST_F(RunModesTest, ConsoleOutputAfterAShrinkFollowsTheWindowsLines) {
  LogSwitchTable t{};
  t[kModKorvex][8 + kLevelProgress] = 1;
  services_.switches = t;
  RecordingScreen screen;
  services_.active_screen = &screen;
  // After Shrink the next output is a console write and not a log line, so it is the console's
  // path that has to notice the screen is gone and bring out "area 1" first.
  services_.during_scan = [this, &screen] {
    lprintf(kModKorvex, kLevelProgress, "area 1");
    screen.Shrink();
    console_.Write("console\n");
  };
  RunModes modes(kFull, platform_, console_, log_, services_);
  EXPECT_EQ(modes.Run({"filelist"}), kExitOk);
  const std::string& out = platform_.stdout_text();
  EXPECT_NE(out.find("\x04 scanning fileareas\n\x04 area 1\nconsole\n"), std::string::npos) << out;
  EXPECT_EQ(platform_.stderr_text(),
            "krvxp: terminal shrank to 70x20, below 80x25: going on as with -std\n");
}

// The screen left on its own after the last line that reached it: the
// close still says why and shows the window's lines.
TEST_F(RunModesTest, AShrinkThatNoOutputFollowsIsToldAtTheClose) {
  LogSwitchTable t{};
  t[kModKorvex][8 + kLevelProgress] = 1;
  services_.switches = t;
  RecordingScreen screen;
  services_.active_screen = &screen;
  // Shrink is the last act of the scan, and no list is set up, so no "writing:" line follows that
  // could reveal the change. That leaves it to the closing of the screen.
  services_.during_scan = [&screen] {
    lprintf(kModKorvex, kLevelProgress, "area 1");
    screen.Shrink();
  };
  RunModes modes(kFull, platform_, console_, log_, services_);
  // As in the table test above, the plain run comes first and gives the text to compare with.
  ASSERT_EQ(modes.Run({"filelist", "-std"}), kExitOk);
  const std::string with_std = platform_.stdout_text();
  platform_.ClearStdout();
  EXPECT_EQ(modes.Run({"filelist"}), kExitOk);
  EXPECT_EQ(screen.window, "area 1;");
  EXPECT_EQ(platform_.stderr_text(),
            "krvxp: terminal shrank to 70x20, below 80x25: going on as with -std\n");
  // No console text was shown on the screen, so nothing has to be taken out: the line kept in the
  // window must come back in its usual place.
  EXPECT_EQ(platform_.stdout_text(), with_std);
}

TEST_F(RunModesTest, NoModeSelectedDoesNothing) {
  // A switch alone selects no mode and does not count as a usage error either, so not even the
  // banner is printed.
  EXPECT_EQ(Run({"-sort"}), kExitOk);
  EXPECT_TRUE(services_.calls.empty());
  EXPECT_EQ(platform_.stdout_text(), "");
}

TEST_F(RunModesTest, UsageIsPrintedForNoArguments) {
  EXPECT_EQ(Run({}), kExitOk);
  const std::string& out = platform_.stdout_text();
  // The name in the usage line is that of the build in capitals; this run uses the plain build,
  // hence KRVXW.
  EXPECT_NE(out.find("\n\nUsage:\n\nKRVXW <commands> [switches]\n\nCommands:\n\n"),
            std::string::npos);
  EXPECT_TRUE(services_.calls.empty());
}

// --help and --version run nothing and print only to standard output; the
// help names the build and its own switches.
struct HelpCase {
  const char* name;
  std::vector<std::string> args;
  bool full_build;
  std::vector<std::string> expected;  // each must appear in the output
  // Texts that must not appear. An empty list, like an empty expected list, checks nothing.
  std::vector<std::string> absent;
};

class RunModesHelpTest : public RunModesTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(RunModesHelpTest, PrintsAndRunsNothing) {
  const HelpCase& c = GetParam();
  RunModes modes(c.full_build ? kFull : kPlain, platform_, console_, log_, services_);
  EXPECT_EQ(modes.Run(c.args), kExitOk);
  EXPECT_TRUE(services_.calls.empty());
  EXPECT_EQ(platform_.stderr_text(), "");
  const std::string& out = platform_.stdout_text();
  for (const std::string& text : c.expected) EXPECT_NE(out.find(text), std::string::npos) << text;
  for (const std::string& text : c.absent) EXPECT_EQ(out.find(text), std::string::npos) << text;
}

// The first case forbids the banner's name, the name in capitals and "Usage:\n\n", all of which
// belong to the text printed for no arguments; --help must print its own text instead. "accepted;"
// marks the switches without effect in the plain build, so the full build's help must not contain
// it. The version cases only rule out the help.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunModesHelpTest,
    ::testing::Values(
        HelpCase{"HelpPlain",
                 {"--help"},
                 false,
                 {"Usage: krvxw MODE... [SWITCH...]\n",
                  "  -S         accepted; does nothing in this build\n",
                  "  -Std       accepted; this build has no status screen\n",
                  "  -C DIR, --directory=DIR\n",
                  "  --dupes    report the files that lie in more than one area (same name,\n",
                  "  5  another korvex holds korvex.lck: nothing done\n",
                  "  128+N  stopped by signal N (SIGINT, SIGTERM, SIGHUP); no list half written\n",
                  "See man korvex for the details.\n"},
                 {"Korvex/W32", "KRVXW", "Usage:\n\n"}},
        HelpCase{"ShortHelpFull",
                 {"-?"},
                 true,
                 {"Usage: krvxp MODE... [SWITCH...]\n",
                  "  -Std       print plain lines instead of the status screen\n",
                  "  -h, -?     (as the only word) or --help: print this help and exit\n"},
                 {"accepted;"}},
        HelpCase{"HelpWinsOverModes",
                 {"filelist", "--HELP", "update", "a"},
                 false,
                 {"Usage: krvxw MODE..."},
                 {}},
        HelpCase{"Version", {"--version"}, false, {}, {"Usage"}},
        HelpCase{"FirstOfHelpAndVersionWins", {"--version", "--help"}, true, {}, {"Usage"}}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

TEST_F(RunModesTest, VersionIsOneLine) {
  EXPECT_EQ(Run({"--version"}), kExitOk);
  // Compared as a whole, so no banner comes before the line.
  EXPECT_EQ(platform_.stdout_text(), "krvxw 1.09a\n");
}

TEST_F(RunModesTest, UnknownSwitchIsWarnedAboutAndTheRunGoesOn) {
  EXPECT_EQ(Run({"filelist", "--trial", "-NoBBS"}), kExitOk);
  EXPECT_EQ(platform_.stderr_text(), "krvxw: unknown switch --trial ignored\n");
  EXPECT_NE(std::find(services_.calls.begin(), services_.calls.end(), "scan"),
            services_.calls.end());
  // The switch stands behind the unknown word, so the flag shows that reading went on past it.
  // at() throws if the area load was never reached, which fails the test instead of reading past
  // the end.
  EXPECT_TRUE(services_.options_seen.at(0).flags & kOptNoBbs);
}

TEST_F(RunModesTest, UpdateNamesEachAreaNameThatMatchesNoArea) {
  EXPECT_EQ(Run({"update", "FOO", "a", "Bar.*"}), kExitOk);
  // The fake knows only the area "a", so the other two names are warned about in the order of the
  // command line. The warnings leave the status at kExitOk.
  EXPECT_EQ(platform_.stderr_text(), "krvxw: no area named FOO\nkrvxw: no area named Bar.*\n");
  // Every name still goes to the scan, as before.
  EXPECT_EQ(services_.updated, (std::vector<std::string>{"FOO", "a", "Bar.*"}));
}

TEST_F(RunModesTest, UpdateWithKnownAreasWritesNothingToStandardError) {
  EXPECT_EQ(Run({"update", "a"}), kExitOk);
  EXPECT_EQ(platform_.stderr_text(), "");
}

// A board locked by another run: the modes that write touch nothing, CONFIG
// still runs.
struct LockCase {
  const char* name;
  std::vector<std::string> args;
  // True when the lock file cannot be opened at all, false when another process holds the lock.
  // The two differ in status and message.
  bool fail_open;
  int status;
  const char* message;
};

class RunModesLockTest : public RunModesTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(RunModesLockTest, LockedBoardIsLeftAlone) {
  const LockCase& c = GetParam();
  if (c.fail_open) {
    platform_.FailLock("korvex.lck");
  } else {
    platform_.HoldLockElsewhere("korvex.lck");
  }
  EXPECT_EQ(Run(c.args), c.status);
  // The lock is taken once krvx.ctl is read, and nothing follows.
  ASSERT_FALSE(services_.calls.empty());
  EXPECT_EQ(services_.calls.back(), "config krvx.ctl");
  // The lock is tried before the log is opened, so a locked-out run does not write into the log of
  // the run that holds the lock.
  EXPECT_FALSE(platform_.HasFile("korvex.log"));
  EXPECT_NE(platform_.stdout_text().find(c.message), std::string::npos) << platform_.stdout_text();
}

// A held lock ends with kExitBoardLocked in all three writing modes, while a lock file that cannot
// be opened counts as a failed step, kExitStepFailed. The message goes to standard output and says
// in both cases that nothing was done.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunModesLockTest,
    ::testing::Values(
        LockCase{"FileList",
                 {"filelist"},
                 false,
                 kExitBoardLocked,
                 "another korvex is working in this directory (korvex.lck is locked): nothing "
                 "done\n"},
        LockCase{"Update",
                 {"update", "Tools.*"},
                 false,
                 kExitBoardLocked,
                 "another korvex is working in this directory (korvex.lck is locked): nothing "
                 "done\n"},
        LockCase{"Restore",
                 {"restore"},
                 false,
                 kExitBoardLocked,
                 "another korvex is working in this directory (korvex.lck is locked): nothing "
                 "done\n"},
        LockCase{"LockFileUnopenable",
                 {"filelist"},
                 true,
                 kExitStepFailed,
                 "cannot open the lock file korvex.lck: nothing done\n"}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

TEST_F(RunModesTest, ConfigNeedsNoLock) {
  platform_.HoldLockElsewhere("korvex.lck");
  EXPECT_EQ(Run({"config"}), kExitOk);
  EXPECT_EQ(services_.calls.back(), "dump");
  // The lock is held elsewhere, yet CONFIG does not even try for it.
  EXPECT_EQ(platform_.lock_attempts(), 0);
}

// A directory without krvx.ctl is no board: it is not locked.
TEST_F(RunModesTest, UnreadableConfigTakesNoLock) {
  services_.config_ok = false;
  for (const char* mode : {"filelist", "update", "restore"}) {
    EXPECT_EQ(Run({mode}), kExitConfigUnreadable) << mode;
  }
  // The count is not reset between the modes, so one check after the loop covers all three.
  EXPECT_EQ(platform_.lock_attempts(), 0);
}

TEST_F(RunModesTest, LockIsTakenOnceAndHeldToTheEndOfTheRun) {
  {
    // The inner block ends the object's life, so that the check after it can see the lock
    // released. Inside the block the three modes share a single attempt, and the lock is still
    // held when Run has returned.
    RunModes modes(kPlain, platform_, console_, log_, services_);
    EXPECT_EQ(modes.Run({"filelist", "update", "restore"}), kExitOk);
    EXPECT_TRUE(platform_.LockHeld("korvex.lck"));
    EXPECT_EQ(platform_.lock_attempts(), 1);
  }
  EXPECT_FALSE(platform_.LockHeld("korvex.lck"));
}

// Each way a mode fails ends in one line on standard error, whatever the log
// switches say (all off here), and the same line in the log when one is open.
struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  // Called just before the run. What it stores in a during_ hook runs later, inside the step, when
  // the mode is already under way.
  std::function<void(FakePlatform&, FakeServices&)> arrange;
  int status;
  std::string stderr_text;
  // False where the run ends before a log is open; the log must then be empty.
  bool in_log;
};

class RunModesFailureTest : public RunModesTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RunModesFailureTest, TellsTheFailureOnStandardErrorAndInTheLog) {
  const FailureCase& c = GetParam();
  // Replaces the table that has the file switches on. The failure lines must reach the log
  // although every switch is 0.
  services_.switches = LogSwitchTable{};
  c.arrange(platform_, services_);
  EXPECT_EQ(Run(c.args), c.status);
  EXPECT_EQ(platform_.stderr_text(), c.stderr_text);
  std::vector<std::string> log = LogMessages();
  if (c.in_log) {
    // Alone between the frames: every other line is switched off.
    std::vector<std::string> told = {"<frame>"};
    // Cuts the expected text at each line end: "a\nb\n" gives "a" and "b". An empty text gives
    // nothing, which leaves only the two frames.
    for (size_t at = 0, end; (end = c.stderr_text.find('\n', at)) != std::string::npos;
         at = end + 1) {
      told.push_back(c.stderr_text.substr(at, end - at));
    }
    told.push_back("<frame>");
    EXPECT_EQ(log, told);
  } else {
    EXPECT_TRUE(log.empty()) << log.size();
  }
}

// What the real services note when filearea.ctl cannot be opened.
void FileAreasMissing(FakePlatform& p, FakeServices& s) {
  s.areas_ok = false;
  s.during_areas = [&p] {
    (void)p.OpenRead("/srv/max/filearea.ctl");
    // The refused open just before leaves the reason with the platform, from where the message
    // gets "No such file or directory". The path is given with drive and backslashes, and the
    // message shows it as /srv/max/filearea.ctl.
    NoteFileFailure(p, FailedAction::kRead, "C:\\srv\\max\\filearea.ctl");
  };
}

// A note alone does not fail a mode, and a failure without a note is still told. In
// NotedButTheModeSucceeded the scan returns true, so the status is kExitOk and standard error
// stays empty. In NothingNoted there is no reason to print, so the line names the mode and points
// to the log.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunModesFailureTest,
    ::testing::Values(
        FailureCase{"ConfigMissing",
                    {"filelist"},
                    [](FakePlatform& p, FakeServices& s) {
                      s.config_ok = false;
                      s.during_config = [&p] {
                        (void)p.OpenRead("krvx.ctl");
                        NoteFileFailure(p, FailedAction::kRead, "krvx.ctl");
                      };
                    },
                    kExitConfigUnreadable,
                    "krvxw: cannot read krvx.ctl: No such file or directory\n",
                    false},
        FailureCase{"LogUnwritable",
                    {"update", "a"},
                    [](FakePlatform& p, FakeServices& s) {
                      s.log_file = "logs\\korvex.log";
                      // The refusal is set for the translated name, because logs\korvex.log is
                      // opened as logs/korvex.log.
                      p.FailOpenWrite("logs/korvex.log");
                    },
                    kExitLogNotOpened,
                    "krvxw: cannot write logs/korvex.log: Permission denied\n",
                    false},
        FailureCase{"NoLogNamed",
                    {"restore"},
                    [](FakePlatform&, FakeServices& s) { s.log_file = ""; },
                    kExitLogNotOpened,
                    "krvxw: cannot use krvx.ctl: LOG.LOGFILE names no log file\n",
                    false},
        FailureCase{"LockHeld",
                    {"filelist"},
                    [](FakePlatform& p, FakeServices&) { p.HoldLockElsewhere("korvex.lck"); },
                    kExitBoardLocked,
                    "krvxw: cannot lock korvex.lck: another korvex holds it\n",
                    false},
        FailureCase{"LockUnopenable",
                    {"update", "a"},
                    [](FakePlatform& p, FakeServices&) { p.FailLock("korvex.lck"); },
                    kExitStepFailed,
                    "krvxw: cannot lock korvex.lck: Permission denied\n",
                    false},
        FailureCase{"FileAreasMissing",
                    {"filelist"},
                    FileAreasMissing,
                    kExitStepFailed,
                    "krvxw: cannot read /srv/max/filearea.ctl: No such file or directory\n",
                    true},
        FailureCase{"TwoListsUnwritable",
                    {"filelist"},
                    [](FakePlatform& p, FakeServices& s) {
                      s.scan_ok = false;
                      s.during_scan = [&p] {
                        // The same failure noted twice is told once.
                        for (const char* list :
                             {"C:\\F\\A\\FILES.BBS", "/F/B/FILES.BBS", "C:\\F\\A\\FILES.BBS"}) {
                          // Three notes with two different paths give two lines, in the order in
                          // which they first came. C:\F\A\FILES.BBS is shown as /F/A/FILES.BBS.
                          NoteFailure(p, FailedAction::kWrite, list, "File too large");
                        }
                      };
                    },
                    kExitStepFailed,
                    "krvxw: cannot write /F/A/FILES.BBS: File too large\n"
                    "krvxw: cannot write /F/B/FILES.BBS: File too large\n",
                    true},
        FailureCase{"NotedButTheModeSucceeded",
                    {"update", "a"},
                    [](FakePlatform& p, FakeServices& s) {
                      s.during_scan = [&p] {
                        NoteFailure(p, FailedAction::kWrite, "/F/A/FILES.BBS", "File too large");
                      };
                    },
                    kExitOk,
                    "",
                    true},
        FailureCase{
            "NothingNoted",
            {"restore"},
            [](FakePlatform&, FakeServices& s) { s.restore_result = RestoreResult::kUnusable; },
            kExitStepFailed,
            "krvxw: RESTORE failed: see the log\n",
            true},
        // A list RESTORE could not write fails the run as UPDATE's would.
        FailureCase{"RestoreListUnwritable",
                    {"restore"},
                    [](FakePlatform& p, FakeServices& s) {
                      s.during_restore = [&p, &s] {
                        NoteFailure(p, FailedAction::kWrite, "/F/A/FILES.BBS", "File too large");
                        // Set inside the hook and still in time, because RestoreBackup reads the
                        // result after the hook has returned.
                        s.restore_result = RestoreResult::kListNotWritten;
                      };
                    },
                    kExitStepFailed,
                    "krvxw: cannot write /F/A/FILES.BBS: File too large\n",
                    true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A signal during a step: the mode takes no further step, tells the
// interrupt, writes its closing lines and ends with 128 + the signal; a mode
// after it does not start.
struct InterruptCase {
  const char* name;
  std::vector<std::string> args;
  int sig;
  std::string told;
  // The complete log of the run, so a step begun after the signal would show up as an extra line.
  std::vector<std::string> log;
};

class RunModesInterruptTest : public RunModesTest,
                              public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(RunModesInterruptTest, EndsTheRunInOrder) {
  const InterruptCase& c = GetParam();
  // The list, the file base and the marked area give FILELIST with -bd something to write in each
  // of its last steps. Their absence below is then the work of the signal.
  services_.lists = {"ALLFILES.TXT"};
  services_.file_base = true;
  services_.areas = {{true, false}};
  // The signal arrives inside the scan, which itself still returns success, so it is the signal
  // and not a failed step that ends the mode.
  services_.during_scan = [this, &c] { platform_.SetInterruptSignal(c.sig); };
  services_.during_restore = services_.during_scan;
  // The status is 128 plus the number of the signal: SIGTERM is 15, which gives 143.
  EXPECT_EQ(Run(c.args), kExitInterrupted + c.sig);
  EXPECT_EQ(platform_.stderr_text(), "krvxw: " + c.told + "\n");
  EXPECT_EQ(LogMessages(), c.log);
  // No list, database or delayed FILES.BBS is written, and UPDATE after
  // FILELIST does not start.
  const auto& calls = services_.calls;
  for (const char* step : {"list 0", "write db", "bbs 0"}) {
    EXPECT_EQ(std::find(calls.begin(), calls.end(), step), calls.end()) << step;
  }
  // Every mode begins with a reset, so a second entry would mean that another mode had started.
  EXPECT_LE(std::count(calls.begin(), calls.end(), "reset"), 1);
}

// In the first case FILELIST runs before UPDATE despite the order of the words, and its log stops
// after the scan: the memory figure and the closing lines follow, but no "writing" line. RESTORE
// has no memory line in its log.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunModesInterruptTest,
    ::testing::Values(
        InterruptCase{"FileListByTerm",
                      {"update", "a", "filelist", "-bd"},
                      SIGTERM,
                      "interrupted by SIGTERM",
                      {"<frame>", "loading database", "loading filearea configuration",
                       "loading templates", "scanning fileareas", "Total memory used: 4242",
                       "krvxw: interrupted by SIGTERM", "active: 00:00:00", "shutdown", "<frame>"}},
        InterruptCase{"UpdateByInt",
                      {"update", "a"},
                      SIGINT,
                      "interrupted by SIGINT",
                      {"<frame>", "loading filearea configuration", "loading templates",
                       "Updating fileareas", "Total memory used: 4242",
                       "krvxw: interrupted by SIGINT", "active: 00:00:00", "shutdown", "<frame>"}},
        InterruptCase{"RestoreByHup",
                      {"restore"},
                      SIGHUP,
                      "interrupted by SIGHUP",
                      {"<frame>", "restoring files.bbs in all fileareas",
                       "krvxw: interrupted by SIGHUP", "active: 00:00:00", "shutdown", "<frame>"}}),
    [](const ::testing::TestParamInfo<InterruptCase>& info) {
      return std::string(info.param.name);
    });

// A signal that came before a mode started: no mode runs at all.
TEST_F(RunModesTest, InterruptBeforeTheFirstModeRunsNone) {
  platform_.SetInterruptSignal(SIGTERM);
  EXPECT_EQ(Run({"filelist"}), kExitInterrupted + SIGTERM);
  EXPECT_TRUE(services_.calls.empty());
  // No log has been opened at this point, so standard error is the only place where the interrupt
  // is told.
  EXPECT_EQ(platform_.stderr_text(), "krvxw: interrupted by SIGTERM\n");
}

TEST_F(RunModesTest, DirectoriesAreEnteredBeforeAnythingElse) {
  platform_.AddDirectory("/srv/board");
  platform_.AddDirectory("/srv/board/sub");
  // Both spellings are mixed with a mode, one before it and one after. The directories are entered
  // in the order given, so the second may lie within the first.
  EXPECT_EQ(Run({"-C", "/srv/board", "config", "--directory=/srv/board/sub"}), kExitOk);
  EXPECT_EQ(platform_.entered_directories(),
            (std::vector<std::string>{"/srv/board", "/srv/board/sub"}));
  // Entries 0 to 2 are the reset, the start texts and the start directory, so entry 3 is the
  // configuration, still loaded by its bare name.
  EXPECT_EQ(services_.calls.at(3), "config krvx.ctl");
  EXPECT_EQ(platform_.stderr_text(), "");
}

TEST_F(RunModesTest, ADirectoryThatCannotBeEnteredEndsTheRunWithStatusOne) {
  EXPECT_EQ(Run({"filelist", "-C", "/srv/none"}), kExitConfigUnreadable);
  EXPECT_EQ(platform_.stderr_text(), "krvxw: cannot enter /srv/none: No such file or directory\n");
  EXPECT_TRUE(services_.calls.empty());
  EXPECT_FALSE(platform_.HasFile("korvex.log"));
  // A fresh state drops the first run's error text. It is assigned into the same object, so the
  // console and the log built on it go on working.
  platform_ = FakePlatform();
  EXPECT_EQ(Run({"filelist", "-C"}), kExitConfigUnreadable);
  EXPECT_EQ(platform_.stderr_text(), "krvxw: -C and --directory= need a directory\n");
  EXPECT_TRUE(services_.calls.empty());
}

TEST_F(RunModesTest, DupesPrintsItsReportAndWritesNothing) {
  services_.dupes.file_count = 7;
  services_.dupes.name_groups = 1;
  services_.dupes.content_groups = 1;
  // The flag at the front chooses the heading: true prints the name, false prints the size and the
  // CRC-32. The fields that a kind does not print are left empty or 0.
  services_.dupes.blocks = {
      {true, "DOOM.ZIP", 0, 0, {{"GAMES", "/b/games/DOOM.ZIP"}, {"DOS.UTIL", "/b/u/doom.zip"}}},
      {false, "", 18961, 0xF6B5F584, {{"A", "/b/a/X.ZIP"}, {"B", "/b/b/Y.ZIP"}}}};
  services_.dupes.skipped = {{false, "/b/a/Z.ZIP", "Permission denied"}};
  EXPECT_EQ(Run({"filelist", "--dupes"}), kExitOk);
  // "filelist" is on the line too, but neither templates nor a scan appear: the report takes the
  // place of the mode.
  EXPECT_EQ(services_.calls,
            (std::vector<std::string>{"reset", "texts 21:26 21-12-97 21-Dec-1997",
                                      "start 3 /srv/max", "config krvx.ctl", "areas", "dupes"}));
  // Area names are padded to the longest of their own block: GAMES is filled up to the 8 columns
  // of DOS.UTIL, with two spaces after that, while A and B need only the two spaces.
  EXPECT_EQ(platform_.stdout_text(),
            "same name DOOM.ZIP\n"
            "  GAMES     /b/games/DOOM.ZIP\n"
            "  DOS.UTIL  /b/u/doom.zip\n"
            "\n"
            "same content, 18961 bytes, CRC-32 F6B5F584\n"
            "  A  /b/a/X.ZIP\n"
            "  B  /b/b/Y.ZIP\n"
            "\n"
            "7 files; groups in more than one area: 1 by name, 1 by content\n");
  EXPECT_EQ(platform_.stderr_text(),
            "krvxw: cannot read /b/a/Z.ZIP: Permission denied; left out of the content check\n");
  // Not even a log file is created.
  EXPECT_TRUE(platform_.files().empty());
  EXPECT_EQ(platform_.lock_attempts(), 0);
}

// On a terminal a progress line, redrawn in place and blanked before the
// report; none elsewhere (above).
TEST_F(RunModesTest, DupesShowsProgressOnlyOnATerminal) {
  platform_.SetTerminal(true, false);
  EXPECT_EQ(Run({"--dupes"}), kExitOk);
  // Each text starts with "\r" and overwrites the one before it. The run of spaces between two
  // "\r" then blanks the line, so the report starts at the left edge of an empty one.
  EXPECT_EQ(platform_.stdout_text(),
            "\rlisting area 1 of 2   \rlisting area 2 of 2   \rreading file 1 of 1   "
            "\r                                        \r"
            "0 files; groups in more than one area: 0 by name, 0 by content\n");
}

TEST_F(RunModesTest, DupesWithoutConfigurationEndsWithStatusOne) {
  services_.config_ok = false;
  EXPECT_EQ(Run({"--dupes"}), kExitConfigUnreadable);
  EXPECT_EQ(std::count(services_.calls.begin(), services_.calls.end(), "dupes"), 0);
}

TEST(SignalNameTest, NamesTheSignalsThatStopTheRun) {
  EXPECT_EQ(SignalName(SIGINT), "SIGINT");
  EXPECT_EQ(SignalName(SIGTERM), "SIGTERM");
  EXPECT_EQ(SignalName(SIGHUP), "SIGHUP");
  // A number outside the three falls back to a text that contains it.
  EXPECT_EQ(SignalName(99), "signal 99");
}

// A dry run over the fake disk: the modes write through the overlay, the
// disk keeps its files, and the report shows the lists that would change,
// translated for a UTF-8 terminal as all console output is.
TEST(DryRunModes, ReportsChangedListsAndLeavesTheDiskAlone) {
  FakePlatform disk;
  disk.SetCurrentDirectory("/srv/max");
  disk.SetTerminal(true, true);
  disk.AddFile("/srv/max/a/FILES.BBS", "A.ZIP  old\r\n");
  disk.AddFile("/srv/max/b/FILES.BBS", "B.ZIP  same\r\n");
  disk.AddDirectory("/srv/max/tmp");
  // A copy made before the run; the loop at the end compares the disk with it.
  const auto files_before = disk.files();
  DryRunPlatform dry(disk);
  // The console and the log are built on the overlay and not on the disk, so what they write to
  // files stays off the disk too. That is why the test uses its own objects in place of the
  // fixture.
  Console console(dry, false);
  Log log(dry, console);
  SetActiveLog(&log);
  FakeServices services;
  services.area_lists = {{"One.A", "/srv/max/a/FILES.BBS"}, {"Two.B", "/srv/max/b/FILES.BBS"}};
  services.lists = {"/srv/max/ALL.TXT", "/srv/max/NOT.TXT"};
  services.during_scan = [&] {
    auto write = [&](std::string_view path, std::string_view bytes) {
      std::unique_ptr<OutputFile> out = dry.OpenWrite(path, WriteMode::kTruncate);
      // Checks the open, the write and the close in one go, stopping at the first that fails. The
      // lambda returns nothing, as a fatal assertion requires.
      ASSERT_TRUE(out && out->Write(bytes) && out->Close());
    };
    // One list changes, the next is rewritten with the same bytes, and ALL.TXT is new. NOT.TXT is
    // listed but never written. The report therefore has a diff for One.A and a size for ALL.TXT,
    // and is silent about the other two. The byte \xB3 comes out as U+2502.
    write("/srv/max/a/FILES.BBS", "A.ZIP  new \xB3 line\r\n");
    write("/srv/max/b/FILES.BBS", "B.ZIP  same\r\n");
    write("/srv/max/ALL.TXT", "12345");
  };
  RunModes modes(kPlain, dry, console, log, services);
  modes.SetDryRun(&dry);
  EXPECT_EQ(modes.Run({"filelist"}), kExitOk);
  // The log is a local object, so it is withdrawn before the function ends.
  SetActiveLog(nullptr);

  const std::string report =
      "--- One.A (before)\n+++ One.A (after)\n@@ -1 +1 @@\n-A.ZIP  old\r\n"
      "+A.ZIP  new \u2502 line\r\nwould write /srv/max/ALL.TXT: 5 bytes\n";
  const std::string out = disk.stdout_text();
  // Keeps the subtraction below from wrapping around when the output is shorter than the report.
  // Only the end is compared, because the banner and the progress lines come first.
  ASSERT_GE(out.size(), report.size());
  EXPECT_EQ(out.substr(out.size() - report.size()), report);
  // The same number of files, together with the same contents below, means that none was added,
  // removed or changed.
  EXPECT_EQ(disk.files().size(), files_before.size());
  for (const auto& [key, file] : files_before) {
    EXPECT_EQ(disk.Content(file.path), file.content) << file.path;
  }
  EXPECT_FALSE(disk.HasFile("/srv/max/korvex.log"));
  EXPECT_EQ(disk.lock_attempts(), 0);
}

}  // namespace
