/*
 * Loads filearea.ctl texts into an AreaSet through a fake platform and checks what is left behind:
 * the table of areas, the tree of divisions, the memory tally and the log. A test hands its text
 * to Load, which stores it as a file in the fake and runs LoadFileAreas on it. The wording, level
 * and line number of a message are compared as results, just like the parsed fields. The fake
 * files, log, table and tally last for a whole test, so a test that loads in a loop clears what it
 * compares before each round.
 */
#include "config/filearea_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/log.h"
#include "base/platform_posix.h"
#include "support/fake_platform.h"
#include "support/log_lines.h"

namespace {

// A fake whose host also reaches a file under other names, as links,
// "." and ".." or absolute paths do on the real one.
class AliasingFakePlatform : public FakePlatform {
 public:
  // An alias is matched as exact text, with case and separators as given. Adding the same alias
  // again replaces its target.
  void AddAlias(std::string alias, std::string target) {
    aliases_[std::move(alias)] = std::move(target);
  }
  // Aliases apply to opening for reading and nothing else, and a target is not itself looked up as
  // an alias, so two aliases cannot form a loop. The key is built as a std::string because this
  // map has no lookup by string_view. The view passed on points into the map, which outlives the
  // call.
  std::unique_ptr<InputFile> OpenRead(std::string_view path) override {
    auto alias = aliases_.find(std::string(path));
    return FakePlatform::OpenRead(alias != aliases_.end() ? alias->second : path);
  }

 private:
  std::map<std::string, std::string> aliases_;
};

// Gives each test a fresh platform, log, tally and area set, with the log installed as the active
// one for as long as the test runs.
class FileAreaReaderTest : public ::testing::Test {
 protected:
  FileAreaReaderTest() : console_(platform_, false), log_(platform_, console_) {
    // The table starts zeroed and gets entries for READMAX alone, levels 0 to 5, so that even
    // trace lines such as "5 Filearea DOS" reach test.log for Messages to find.
    LogSwitchTable t{};
    for (int level = 0; level < 6; ++level) t[kModReadMax][level] = 1;
    log_.SetSwitches(t);
    // LoadFileAreas takes no log argument. Its messages reach log_ through this global pointer, so
    // it has to be set before the first load.
    SetActiveLog(&log_);
    EXPECT_TRUE(log_.Open("test.log"));
    settings_.file_area_ctl = "filearea.ctl";
    settings_.files_bbs_name = "FILES.BBS";
  }
  // The destructor body runs before the members are destroyed, so the global pointer is cleared
  // while log_ still exists. Left set, it would point at a dead object in the next test.
  ~FileAreaReaderTest() override { SetActiveLog(nullptr); }

  // Replaces filearea.ctl but passes areas_ and tally_ on as they are. A test that loads more than
  // once assigns a new AreaSet between loads; the tally is compared just in tests with a single
  // load.
  bool Load(std::string_view ctl) {
    platform_.AddFile("filearea.ctl", ctl);
    return LoadFileAreas(settings_, platform_, tally_, areas_);
  }

  // The READMAX lines of the log at or below max_level, as "<level> <text>".
  std::vector<std::string> Messages(int max_level = kLevelError) {
    std::vector<std::string> out;
    for (const LogEntry& entry : ParseLog(platform_.Content("test.log").value_or(""))) {
      if (entry.module == kModReadMax && entry.level <= max_level) {
        out.push_back(std::to_string(entry.level) + " " + entry.text);
      }
    }
    return out;
  }

  std::vector<std::string> Tags() {
    std::vector<std::string> tags;
    for (const FileArea* a : areas_.table()) tags.push_back(a->full_tag);
    return tags;
  }

  // at() throws when the table is shorter than expected, so a missing area fails the test instead
  // of reading past the end. The index counts areas in definition order, without divisions.
  const FileArea& Area(size_t i) { return *areas_.table().at(i); }

  // The order of these members matters: console_ and log_ take platform_ in their constructors, so
  // it must be constructed before them, and it is destroyed after them.
  AliasingFakePlatform platform_;
  Console console_;
  Log log_;
  FileAreaSettings settings_;
  MemoryTally tally_;
  AreaSet areas_;
};

using Lines = std::vector<std::string>;

TEST_F(FileAreaReaderTest, AreaFieldsAndTheirLogLines) {
  ASSERT_TRUE(
      Load("FileArea DOS\n"
           "  Desc  DOS  utilities\n"
           "  Download C:\\FILES\\DOS\n"
           "  ACS Normal extra\n"
           "End FileArea\n"));
  ASSERT_EQ(areas_.table().size(), 1u);
  const FileArea& a = Area(0);
  EXPECT_EQ(a.name, "DOS");
  EXPECT_EQ(a.full_tag, "DOS");
  // The spaces between the keyword and the text are dropped, but the two inside the text stay. ACS
  // further down keeps its first word alone, so "extra" is lost.
  EXPECT_EQ(a.description, "DOS  utilities");
  EXPECT_EQ(a.download_path, "C:\\FILES\\DOS\\");
  // There is no FileList line, so the list path is built from the Download path, with its
  // separator already added, and files_bbs_name.
  EXPECT_EQ(a.list_path, "C:\\FILES\\DOS\\FILES.BBS");
  EXPECT_EQ(a.access, "Normal");
  EXPECT_EQ(a.type_flags, 0);
  EXPECT_EQ(areas_.top(), &a);
  // The block shows the finished values, including the FileList default and the added backslash,
  // and a Type line although the text has none. The description is logged a second time after the
  // end of the area.
  EXPECT_EQ(Messages(kLevelTrace), (Lines{
                                       "5 Filearea DOS",
                                       "4   Desc      DOS  utilities",
                                       "5   Download  C:\\FILES\\DOS\\",
                                       "5   FileList  C:\\FILES\\DOS\\FILES.BBS",
                                       "5   ACS       Normal",
                                       "5   Type      0000",
                                       "5 End FileArea",
                                       "4   Desc      DOS  utilities",
                                   }));
  // Node 84, then name, Desc, Download and ACS values with 2 each.
  EXPECT_EQ(tally_.get(), 84u + 5 + 16 + 14 + 8);
}

TEST_F(FileAreaReaderTest, TallyCountsEveryValueLineButNoDivisionText) {
  ASSERT_TRUE(
      Load("FileDivisionBegin D Sysop . Division text\n"
           "FileArea A\n"
           "  Desc x\n"
           "  Description yy\n"
           "  FileInfo zzz\n"
           "  FileAccess Sysop\n"
           "  FileList L.BBS\n"
           "  Upload not/counted\n"
           "  Download d\n"
           "End\n"
           "FileDivisionEnd\n"));
  // Desc, Description and FileInfo all set this one field, and the last of them wins.
  EXPECT_EQ(Area(0).description, "zzz");
  EXPECT_EQ(Area(0).list_path, "L.BBS");
  // Two nodes of 84, the division and the area, then length plus 2 for A, x, yy, zzz, Sysop, L.BBS
  // and d: 168 + 32 = 200. The two descriptions that were replaced still count, while the Upload
  // value and the texts of the division do not.
  EXPECT_EQ(tally_.get(), 2u * 84 + 3 + 3 + 4 + 5 + 7 + 7 + 3);
}

TEST_F(FileAreaReaderTest, DivisionsGiveFullTagsInDefinitionOrder) {
  ASSERT_TRUE(
      Load("FileArea A\n Desc a\n Download a\nEnd FileArea\n"
           "FileDivisionBegin D Normal . The D division\n"
           "FileArea B\n Desc b\n Download b\nEnd FileArea\n"
           "FileDivisionBegin E Normal . Inner\n"
           "FileArea C\n Desc c\n Download c\nEnd FileArea\n"
           "FileDivisionEnd\n"
           "FileDivisionEnd\n"
           "FileArea F\n Desc f\n Download f\nEnd FileArea\n"));
  // Divisions add their names to the tags but take no place in the table, so Area(1) is B and
  // Area(3) is F. After both divisions have ended, F has no prefix again.
  EXPECT_EQ(Tags(), (Lines{"A", "D.B", "D.E.C", "F"}));
  EXPECT_EQ(Messages(), Lines{});
  // The tree: A, D, F at the top; D holds B and E; E holds C.
  FileArea* a = areas_.top();
  ASSERT_NE(a, nullptr);
  FileArea* d = a->next;
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->is_division());
  EXPECT_EQ(d->prev, a);
  EXPECT_EQ(d->name, "D");
  EXPECT_EQ(d->access, "Normal");
  EXPECT_EQ(d->description, "The D division");
  // A full tag is filled in for areas; a division keeps an empty one.
  EXPECT_EQ(d->full_tag, "");
  // Table and tree point at the same nodes, which is why addresses are compared here and not just
  // names.
  EXPECT_EQ(d->children, &Area(1));
  EXPECT_EQ(d->children->prev, nullptr);
  EXPECT_EQ(d->next, &Area(3));
  EXPECT_EQ(d->children->next->children, &Area(2));
  std::vector<std::string> detail;
  for (const std::string& m : Messages(kLevelDetail)) {
    // rfind with position 0 is a test for a prefix. It leaves out the Desc lines, which are logged
    // at level 4 too.
    if (m.rfind("4 FileDivisionBegin", 0) == 0) detail.push_back(m);
  }
  EXPECT_EQ(detail, (Lines{"4 FileDivisionBegin D Normal . The D division",
                           "4 FileDivisionBegin E Normal . Inner"}));
}

// The items are read in the order name, privilege, display file, description. Reading stops at the
// first one missing: it gives the one message, and the items after it stay empty. The division is
// still created and still holds its area.
TEST_F(FileAreaReaderTest, DivisionWithMissingItems) {
  struct Row {
    const char* name;
    const char* line;
    const char* message;
    const char* access;
    const char* description;
  } rows[] = {
      {"name only", "FileDivisionBegin D", "1 No privilege definined for filedivision, line 1", "",
       ""},
      {"no name", "FileDivisionBegin", "1 No name for filedivision, line 1", "", ""},
      {"no display file", "FileDivisionBegin D Sysop", "1 No display file for filedivision, line 1",
       "Sysop", ""},
      {"no description", "FileDivisionBegin D Sysop .", "1 No description for filedivision, line 1",
       "Sysop", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both the areas and the log are emptied for each row, or the results of the row before would
    // be compared again.
    areas_ = AreaSet();
    platform_.AddFile("test.log", "");
    ASSERT_TRUE(Load(std::string(row.line) + "\nFileArea A\n Desc a\n Download a\nEnd\n"));
    EXPECT_EQ(Messages(), Lines{row.message});
    ASSERT_NE(areas_.top(), nullptr);
    EXPECT_EQ(areas_.top()->access, row.access);
    EXPECT_EQ(areas_.top()->description, row.description);
    // A division without a name still adds its dot, so in that row the tag is ".A".
    EXPECT_EQ(Tags(), Lines{areas_.top()->name + ".A"});
  }
}

// Change pairs are tried in order, and the first whose left side starts the path, ignoring case,
// is used. A longer right side replaces that prefix. A shorter one is written over the first
// characters: "C:\BBS\FILES" with C:\BBS to E: becomes "E:\BBS\FILES", not "E:\FILES". After that
// a missing separator is added in the style of the translated path, so a DOS path moved under /srv
// ends in a slash.
TEST_F(FileAreaReaderTest, Paths) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> pairs;
    const char* download;
    const char* file_list;  // none when empty
    const char* want_download;
    const char* want_list;
  } rows[] = {
      {"backslash added",
       {},
       "C:\\FILES\\DOS",
       "",
       "C:\\FILES\\DOS\\",
       "C:\\FILES\\DOS\\FILES.BBS"},
      {"slash path keeps slashes", {}, "files/util", "", "files/util/", "files/util/FILES.BBS"},
      {"separator not doubled", {}, "files/util/", "", "files/util/", "files/util/FILES.BBS"},
      {"drive letter pair, case ignored",
       {{"C:", "E:"}},
       "c:\\files\\",
       "",
       "E:\\files\\",
       "E:\\files\\FILES.BBS"},
      {"shorter replacement overwrites",
       {{"C:\\BBS", "E:"}},
       "C:\\BBS\\FILES",
       "",
       "E:\\BBS\\FILES\\",
       "E:\\BBS\\FILES\\FILES.BBS"},
      {"longer replacement replaces the prefix",
       {{"C:\\MAX\\FILES\\", "/srv/max/files/"}},
       "C:\\MAX\\FILES\\UTIL",
       "",
       "/srv/max/files/UTIL/",
       "/srv/max/files/UTIL/FILES.BBS"},
      {"first matching pair wins",
       {{"D:", "X:"}, {"C:", "Y:"}, {"C:", "Z:"}},
       "C:\\F",
       "",
       "Y:\\F\\",
       "Y:\\F\\FILES.BBS"},
      {"path shorter than the pair",
       {{"C:\\LONGER", "E:"}},
       "C:\\L",
       "",
       "C:\\L\\",
       "C:\\L\\FILES.BBS"},
      {"FileList translated, no separator added",
       {{"C:", "E:"}},
       "C:\\F",
       "C:\\LISTS\\F.BBS",
       "E:\\F\\",
       "E:\\LISTS\\F.BBS"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    areas_ = AreaSet();
    settings_.change_paths = row.pairs;
    std::string ctl = std::string("FileArea A\n Desc a\n Download ") + row.download + "\n";
    // An empty file_list leaves the whole line out, so those rows test the default name and not a
    // FileList line without a value.
    if (*row.file_list) ctl += std::string(" FileList ") + row.file_list + "\n";
    ASSERT_TRUE(Load(ctl + "End\n"));
    EXPECT_EQ(Area(0).download_path, row.want_download);
    EXPECT_EQ(Area(0).list_path, row.want_list);
  }
}

// Flags gather within one Type line, but a later line starts again from zero: CD (0x0380) followed
// by "dateauto FREE" gives 0x0031, where adding up would give 0x03B1. An unknown word is reported
// and skipped, and the known words on its line still count.
TEST_F(FileAreaReaderTest, TypeLines) {
  struct Row {
    const char* name;
    const char* lines;
    uint16_t want;
    Lines messages;
  } rows[] = {
      {"slow staged hidden", " Type Slow Staged Hidden\n", 0x0340, {}},
      {"CD", " Type CD\n", 0x0380, {}},
      {"a second line replaces", " Type CD\n Type dateauto FREE\n", 0x0031, {}},
      {"every word",
       " Type DateAuto DateList DateManual FreeBytes FreeSize FreeTime Hidden NoNew Slow "
       "Staged\n",
       0x03F7,
       {}},
      {"unknown word", " Type Slow Bogus\n", 0x0100, {"1 Unrecognized token Bogus in line 4"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    areas_ = AreaSet();
    platform_.AddFile("test.log", "");
    ASSERT_TRUE(Load(std::string("FileArea A\n Desc a\n Download a\n") + row.lines + "End\n"));
    EXPECT_EQ(Area(0).type_flags, row.want);
    EXPECT_EQ(Messages(), row.messages);
  }
}

// Lines starting with %Korvex look like comments but set maintenance flags when they stand inside
// an area. Case is ignored in the mark and its words, and other lines starting with % remain
// comments.
TEST_F(FileAreaReaderTest, KorvexMarksAndCommentsInAnArea) {
  ASSERT_TRUE(
      Load("%Korvex WriteBBS\n"  // outside an area: ignored
           "FileArea A\n"
           " ; a comment\n"
           " # another\n"
           " % and one more\n"
           " %korvex SortFiles KillOffline\n"
           " Desc a\n"
           " Download a\n"
           "End\n"
           "FileArea B\n"
           " %KORVEX WriteBBS Sortfiles Nonsense\n"
           " Desc b\n"
           " Download b\n"
           "End\n"));
  EXPECT_EQ(Area(0).maint_flags, kMaintSortFiles | kMaintKillOffline);
  // Pins the two flags to the lowest two bits, which the comparison by name above would not notice
  // changing.
  EXPECT_EQ(Area(0).maint_flags, 0x0003);
  EXPECT_EQ(Area(1).maint_flags, kMaintWriteBbs | kMaintSortFiles);
  EXPECT_EQ(Messages(), Lines{"1 Unrecognized token Nonsense in line 11"});
}

TEST_F(FileAreaReaderTest, EndLines) {
  ASSERT_TRUE(
      Load("FileArea A\n Desc a\n Download a\nEnd Area\n"
           "FileArea B\n Desc b\n Download b\nend filearea\n"
           "FileArea C\n Desc c\n Download c\nEnd\n"
           "FileArea D\n Desc d\n Download d\nEnd Division\n"
           "FileArea E\n Desc e\n Download e\n"));  // the end of the file
  EXPECT_EQ(Tags(), (Lines{"A", "B", "C", "D", "E"}));
  // Four spellings close an area, and so does the end of the file. Just "End Division" is
  // reported, and it closes area D all the same, so E is read as an area of its own.
  EXPECT_EQ(Messages(), Lines{"1 No 'End Filearea' expected, line 16"});
}

TEST_F(FileAreaReaderTest, MissingNameDescriptionAndDownload) {
  ASSERT_TRUE(
      Load("FileArea NODESC\n Download a\nEnd\n"
           "FileArea\n Desc no name\n Download b\nEnd\n"
           "Area NODL\n Desc x\n FileList x.bbs\nEnd\n"
           "FileArea EMPTYDL\n Desc y\n Download\nEnd\n"));
  // A missing description or name is a level 1 message and a missing download path is level 0, yet
  // the load succeeds and the areas stay in the table. The nameless area is reported twice: at its
  // FileArea line, with the line number, and again when it is complete. "Area" is accepted in
  // place of "FileArea".
  EXPECT_EQ(Messages(), (Lines{
                            "1 filearea has no description",
                            "1 No name for filearea, line 4",
                            "1 filearea has no name",
                            "0 filearea has no download path",
                            "0 filearea has no download path",
                        }));
  ASSERT_EQ(areas_.table().size(), 4u);
  EXPECT_EQ(Area(0).name, "NODESC");
  EXPECT_EQ(Area(0).description, "");
  EXPECT_EQ(Area(1).name, "");
  EXPECT_EQ(Area(1).description, "no name");
  EXPECT_EQ(Area(2).download_path, "");
  EXPECT_EQ(Area(2).list_path, "x.bbs");
  // An empty Download value would otherwise point at the host's root.
  EXPECT_EQ(Area(3).download_path, "");
  // With no download path there is nothing to build the default list path from, so it stays empty
  // too. NODL keeps x.bbs because it was given directly.
  EXPECT_EQ(Area(3).list_path, "");
}

TEST_F(FileAreaReaderTest, UnknownWordsAndSentinels) {
  ASSERT_TRUE(
      Load("; comment\n"
           "# comment\n"
           "Bogus top\n"
           "DUMMY1\n"
           "FileArea A\n"
           " Barricade m f\n MenuName a b\n Override x y z\n Upload u\n"
           " FileBarricade m f\n FileMenuName a b\n FileOverride x y z\n"
           " Wrong word\n"
           " dummy2\n"
           " Desc a\n Download a\n"
           "End\n"));
  // Keywords that are known but not used, such as Barricade or Upload, pass without a message, in
  // both their short and File forms. The two sentinel words are recognized but have no handler, so
  // their message differs from that for an unknown word and carries no line number.
  EXPECT_EQ(Messages(), (Lines{
                            "1 Unrecognized token Bogus at line 3",
                            "1 No handler for token \"DUMMY1\"",
                            "1 Unrecognized token Wrong at line 13",
                            "1 No handler for token \"dummy2\"",
                        }));
  EXPECT_EQ(Tags(), Lines{"A"});
}

TEST_F(FileAreaReaderTest, IncludeCountsItsOwnLines) {
  platform_.AddFile("inc.ctl",
                    "FileArea B\n Desc b\n Download b\n Oops\nEnd\n"
                    "FileDivisionEnd\n"  // ends the included file only
                    "FileArea LOST\n Desc l\n Download l\nEnd\n");
  ASSERT_TRUE(
      Load("FileArea A\n Desc a\n Download a\nEnd\n"
           "Include   inc.ctl\n"
           "Include nothere.ctl\n"
           "Bogus\n"
           "FileArea C\n Desc c\n Download c\nEnd\n"));
  EXPECT_EQ(Tags(), (Lines{"A", "B", "C"}));
  Lines want = {
      "4 include: inc.ctl, (line 5)",
      "1 Unrecognized token Oops at line 4",
      "1 FileDivisionEnd without FileDivisionBegin at line 6 of inc.ctl: the rest of that "
      "file is not read",
      "4 include OK",
      "1 include nothere.ctl failed: file not open (line 6)",
      "1 Unrecognized token Bogus at line 7",
  };
  Lines got;
  for (const std::string& m : Messages(kLevelDetail)) {
    if (m.rfind("4   Desc", 0) != 0) got.push_back(m);
  }
  EXPECT_EQ(got, want);
}

TEST_F(FileAreaReaderTest, IncludeContinuesTheDivisionItIsIn) {
  platform_.AddFile("inc.ctl", "FileArea B\n Desc b\n Download b\nEnd\n");
  ASSERT_TRUE(
      Load("FileDivisionBegin D Normal . d\n"
           "Include inc.ctl\n"
           "FileArea C\n Desc c\n Download c\nEnd\n"
           "FileDivisionEnd\n"
           "FileArea E\n Desc e\n Download e\nEnd\n"));
  // The included area joins the open division, and the division is still open for C after the
  // include ends.
  EXPECT_EQ(Tags(), (Lines{"D.B", "D.C", "E"}));
}

// A file is refused while it is open further up the chain of includes, under whatever name it is
// reached. The last row shows the limit of the rule: once b.ctl has been read to its end it may be
// included again, and its area then appears twice.
TEST_F(FileAreaReaderTest, IncludeOfAFileBeingReadIsRefused) {
  struct Row {
    const char* name;
    const char* include;  // the Include line of filearea.ctl, line 5
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::pair<std::string, std::string>> aliases;
    Lines tags;
    Lines messages;
  } rows[] = {
      {"itself",
       "Include filearea.ctl",
       {},
       {},
       {"A", "Z"},
       {"1 include filearea.ctl refused: that file is already being read (line 5)"}},
      {"itself in other case",
       "Include FILEAREA.CTL",
       {},
       {},
       {"A", "Z"},
       {"1 include FILEAREA.CTL refused: that file is already being read (line 5)"}},
      {"itself by drive, backslashes and absolute path",
       "Include C:\\BOARD\\FileArea.Ctl",
       {},
       {{"C:\\BOARD\\FileArea.Ctl", "filearea.ctl"}},
       {"A", "Z"},
       {"1 include C:\\BOARD\\FileArea.Ctl refused: that file is already being read (line 5)"}},
      {"itself through . and ..",
       "Include ./sub/../filearea.ctl",
       {},
       {{"./sub/../filearea.ctl", "filearea.ctl"}},
       {"A", "Z"},
       {"1 include ./sub/../filearea.ctl refused: that file is already being read (line 5)"}},
      {"through another file",
       "Include b.ctl",
       {{"b.ctl", "FileArea B\n Desc b\n Download b\nEnd\nInclude filearea.ctl\n"}},
       {},
       {"A", "B", "Z"},
       {"1 include filearea.ctl refused: that file is already being read (line 5)"}},
      {"a file included twice in a row is read twice",
       "Include b.ctl\nInclude b.ctl",
       {{"b.ctl", "FileArea B\n Desc b\n Download b\nEnd\n"}},
       {},
       {"A", "B", "B", "Z"},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    areas_ = AreaSet();
    platform_.AddFile("test.log", "");
    for (const auto& [path, text] : row.files) platform_.AddFile(path, text);
    for (const auto& [alias, target] : row.aliases) platform_.AddAlias(alias, target);
    ASSERT_TRUE(Load(std::string("FileArea A\n Desc a\n Download a\nEnd\n") + row.include +
                     "\nFileArea Z\n Desc z\n Download z\nEnd\n"));
    EXPECT_EQ(Tags(), row.tags);
    EXPECT_EQ(Messages(), row.messages);
  }
}

TEST_F(FileAreaReaderTest, IncludesNestedTooDeepAreSkipped) {
  // filearea.ctl includes f1.ctl, which includes f2.ctl, and so on to f9.ctl.
  auto file = [](int i) {
    return "FileArea A" + std::to_string(i) + "\n Desc a\n Download a\nEnd\nInclude f" +
           std::to_string(i + 1) + ".ctl\n";
  };
  // f9.ctl has to exist, so that its message can come from the depth limit and not from a failed
  // open.
  for (int i = 1; i <= 9; ++i) platform_.AddFile("f" + std::to_string(i) + ".ctl", file(i));
  ASSERT_TRUE(Load(file(0)));
  Lines want;
  for (int i = 0; i <= kMaxIncludeDepth; ++i) want.push_back("A" + std::to_string(i));
  EXPECT_EQ(Tags(), want);
  EXPECT_EQ(kMaxIncludeDepth, 8);
  EXPECT_EQ(Messages(), Lines{"1 include f9.ctl skipped: includes nested deeper than 8 files "
                              "(line 5)"});
}

TEST_F(FileAreaReaderTest, DivisionsNestedTooDeepAreSkipped) {
  const int depth = kMaxDivisionDepth + 3;
  std::string ctl, tag;
  for (int i = 0; i < depth; ++i) {
    ctl += "FileDivisionBegin D" + std::to_string(i) + " Normal . d\n";
    // The expected tag stops growing at the limit: 67 divisions are begun, and D0 to D63 appear in
    // it.
    if (i < kMaxDivisionDepth) tag += "D" + std::to_string(i) + ".";
  }
  ctl += "FileArea X\n Desc x\n Download x\nEnd\n";
  // There is one end for each begin, skipped ones included. A skipped division must still use up
  // its own end; otherwise the 65th end would be a stray one and area Y would not be read.
  for (int i = 0; i < depth; ++i) ctl += "FileDivisionEnd\n";
  ctl += "FileArea Y\n Desc y\n Download y\nEnd\n";
  ASSERT_TRUE(Load(ctl));
  EXPECT_EQ(kMaxDivisionDepth, 64);
  EXPECT_EQ(Tags(), (Lines{tag + "X", "Y"}));
  Lines want;
  for (int i = kMaxDivisionDepth; i < depth; ++i) {
    want.push_back("1 FileDivisionBegin D" + std::to_string(i) +
                   " skipped: divisions nested deeper than 64, its areas stay in the level "
                   "around it (line " +
                   std::to_string(i + 1) + ")");
  }
  EXPECT_EQ(Messages(), want);
}

// Uses far more levels than the limit and has no FileDivisionEnd lines, so the end of the file has
// to close whatever is open. The tag holds 64 dots, and the other 19936 divisions each give one
// message.
TEST_F(FileAreaReaderTest, ThousandsOfNestedDivisionsDoNotExhaustTheStack) {
  const int depth = 20000;
  std::string ctl;
  for (int i = 0; i < depth; ++i) ctl += "FileDivisionBegin D Normal . d\n";
  ctl += "FileArea X\n Desc x\n Download x\nEnd\n";
  ASSERT_TRUE(Load(ctl));
  ASSERT_EQ(areas_.table().size(), 1u);
  EXPECT_EQ(std::count(Area(0).full_tag.begin(), Area(0).full_tag.end(), '.'), kMaxDivisionDepth);
  EXPECT_EQ(Messages().size(), static_cast<size_t>(depth - kMaxDivisionDepth));
}

TEST_F(FileAreaReaderTest, CouldNotOpen) {
  settings_.file_area_ctl = "missing.ctl";
  // Calls LoadFileAreas directly because Load would write its text to filearea.ctl, not to the
  // name set here.
  EXPECT_FALSE(LoadFileAreas(settings_, platform_, tally_, areas_));
  EXPECT_EQ(Messages(), Lines{"0   couldn't open \"missing.ctl\""});
  EXPECT_TRUE(areas_.table().empty());
  EXPECT_EQ(tally_.get(), 0u);
}

TEST_F(FileAreaReaderTest, StrayDivisionEndAfterAreaWithoutDownloadFailsTheLoad) {
  const char* no_download = "FileArea A\n Desc a\nEnd\n";
  EXPECT_FALSE(Load(std::string(no_download) + "FileDivisionEnd\nFileArea B\n Desc b\n"
                                               " Download b\nEnd\n"));
  // Area A was read before the stray end, yet a failed load hands nothing over to the table.
  EXPECT_TRUE(areas_.table().empty());
  // Ended at the end of the file, the same area does not fail the load.
  areas_ = AreaSet();
  EXPECT_TRUE(Load(no_download));
  EXPECT_EQ(Tags(), Lines{"A"});
  // Nor does a stray FileDivisionEnd alone; it stops reading the file, and
  // says so.
  areas_ = AreaSet();
  platform_.AddFile("test.log", "");
  EXPECT_TRUE(
      Load("FileArea A\n Desc a\n Download a\nEnd\nFileDivisionEnd\n"
           "FileArea B\n Desc b\n Download b\nEnd\n"));
  EXPECT_EQ(Tags(), Lines{"A"});
  EXPECT_EQ(Messages(), Lines{"1 FileDivisionEnd without FileDivisionBegin at line 5 of "
                              "filearea.ctl: the rest of that file is not read"});
}

TEST(FileAreaReaderPathTest, TranslatePath) {
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"C:\\MAX\\", "/srv/max/"}, {"d:", "E:"}, {"", "never"}};
  // Just the prefix is exchanged: the backslash at the end of the rest stays, because this
  // function does not adapt separators.
  EXPECT_EQ(TranslatePath("c:\\max\\FILES\\", pairs), "/srv/max/FILES\\");
  EXPECT_EQ(TranslatePath("D:\\x", pairs), "E:\\x");
  // An empty `from` matches every path; "never" is longer, so it is put in front.
  EXPECT_EQ(TranslatePath("Z:\\x", pairs), "neverZ:\\x");
  EXPECT_EQ(TranslatePath("Z:\\x", {}), "Z:\\x");
}

// --- real and example files ---

std::optional<std::string> ReadReal(const std::string& path) {
  PosixPlatform disk;
  return ReadWholeFile(disk, path);
}

// The fixture text is read from disk but loaded as filearea.ctl in the fake. No change pairs are
// set, so the paths come out in the style of the file, backslashes in one and slashes in the
// other.
TEST_F(FileAreaReaderTest, RealSampleFiles) {
  struct Row {
    const char* file;
    Lines downloads;
  } rows[] = {
      {"sdudley-maximus-filearea.ctl",
       {"File\\Uncheck\\", "File\\NewUp\\", "File\\Util\\", "File\\Max\\"}},
      {"limpingninja-maximus-filearea.ctl",
       {"spool/file/uncheck/", "spool/file/newup/", "spool/file/util/", "spool/file/util/"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    std::string path = std::string(KORVEX_FIXTURES_DIR) + "/real/maximus/" + row.file;
    std::optional<std::string> text = ReadReal(path);
    // The test is skipped, not failed, where the fixtures are not installed.
    if (!text) GTEST_SKIP() << "fixture not found: " << path;
    areas_ = AreaSet();
    platform_.AddFile("test.log", "");
    ASSERT_TRUE(Load(*text));
    EXPECT_EQ(Messages(kLevelWarning), Lines{});
    EXPECT_EQ(Tags(), (Lines{"0", "1", "2", "3"}));
    Lines downloads, lists;
    for (const FileArea* a : areas_.table()) downloads.push_back(a->download_path);
    EXPECT_EQ(downloads, row.downloads);
    EXPECT_EQ(Area(0).description, "Unchecked uploads");
    EXPECT_EQ(Area(0).access, "Sysop");
    EXPECT_EQ(Area(0).list_path, row.downloads[0] + "FILES.BBS");
    EXPECT_EQ(Area(3).description, "Maximus-related files");
    EXPECT_EQ(Area(3).access, "Demoted");
    EXPECT_EQ(Area(3).type_flags, 0);  // "Type CD" is commented out
  }
}

TEST_F(FileAreaReaderTest, ExampleBoardLoadsCleanly) {
  const std::string board = std::string(KORVEX_SOURCE_DIR) + "/examples/board/";
  std::optional<std::string> text = ReadReal(board + "filearea.ctl");
  ASSERT_TRUE(text) << board;
  std::optional<std::string> included = ReadReal(board + "fileareas/fun.ctl");
  ASSERT_TRUE(included) << board;
  // Stored under its path relative to the board, since the fake holds no board directory.
  platform_.AddFile("fileareas/fun.ctl", *included);
  ASSERT_TRUE(Load(*text));
  EXPECT_EQ(Messages(kLevelWarning), Lines{});
  EXPECT_EQ(Tags(), (Lines{"Tools.Util", "Tools.Arc", "Tools.Comms", "Tools.Bbs", "Tools.Prog",
                           "Tools.Virus", "Fun.Games", "Fun.Demos", "Fun.Music", "Fun.Gfx",
                           "Fun.Doors", "Docs"}));
  EXPECT_EQ(Area(0).download_path, "files/util/");
  EXPECT_EQ(Area(0).list_path, "files/util/FILES.BBS");
  EXPECT_EQ(Area(4).download_path, "files/prog/");
  EXPECT_EQ(Area(7).type_flags, 0x0100);
  EXPECT_EQ(Area(11).description, "Texts and documentation");
  // Every area's directory is there, so a run on the board finds them all.
  PosixPlatform disk;
  for (const FileArea* area : areas_.table()) {
    // The paths in the example are relative, so the board directory is put in front before the
    // real disk is asked.
    EXPECT_TRUE(disk.DirectoryExists(board + area->download_path)) << area->download_path;
  }
}

}  // namespace
