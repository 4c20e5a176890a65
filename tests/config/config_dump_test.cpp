/*
 * Compares the configuration dump with a full expected text, byte for byte, so that order, spacing
 * and blank lines are all fixed. The first test fills a Config by hand with at least one entry for
 * nearly every section, has WriteConfigDump write it to a FakePlatform and reads $debug$.dmp back.
 * The second does the same with a reset Config and no areas, to show what remains when there is
 * nothing to list. Heading, Box and kRule build the repeated frames, whose line characters are
 * CP437 bytes.
 */
#include "config/config_dump.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_platform.h"

namespace {

const std::string kRule = ";" + std::string(76, '\xC4') + "\n";

// The line must bring its own newline, since only the rules around it have one.
std::string Heading(const std::string& line) { return kRule + line + kRule; }

// The frame is 74 characters wide inside, so a title line has to fill exactly that between its
// \xBA bytes: 35 blanks, the 10 of "FILELIST's" and 29 blanks.
std::string Box(const std::string& title_line) {
  return ";\xC9" + std::string(74, '\xCD') + "\xBB\n" + title_line + ";\xC8" +
         std::string(74, '\xCD') + "\xBC\n";
}

// Leaves the nodes empty. The dump is expected to show the text as written, with $(ARC) not
// replaced.
MacroString Macro(const std::string& text) {
  MacroString m;
  m.text = text;
  return m;
}

TEST(ConfigDumpTest, EverySectionInOrderByteForByte) {
  Config c;
  // Gives the fields not set below a known state; the dump prints some of them too, such as
  // BBS.DLC.ZEROED.
  ResetConfig(c);
  c.file_area_ctl = "C:\\MAX\\FILEAREA.CTL";
  c.change_paths = {{"C:\\MAX\\", "/srv/max/"}, {"D:\\", "/d/"}, {"E:\\", "/e/"}};
  c.log_file = "korvex.log";
  c.log_switches[0][0] = 1;   // KORVEX level 0 to the file
  // The screen switches start at index 8, so level 5 is 8 + 5 = 13. In the dump each level is a
  // pair, file first and screen second, which puts this plus sign at the very end of the WRITELST
  // line.
  c.log_switches[8][13] = 1;  // WRITELST level 5 to the screen
  c.tmp_dir = "C:\\TEMP\\";
  c.desc_file_names = {"FILE_ID.DIZ"};
  c.rar_def.no_desc = {Macro("RAR archive")};
  c.rar_def.extract = Macro("unrar e $(ARC) $(DIZ)");
  c.zip_def.add = Macro("zip $(ARC) $(DIZ)");
  ArcDef& arj = c.external_defs.emplace_back();
  arj.name = "ARJ";
  arj.ident_offset = 0;
  arj.ident_bytes = {0x60, 0x0A};
  arj.extract = Macro("arj e $(ARC)");
  c.no_desc_lines = {Macro("No description ($(DATE))")};
  c.dlc_support = true;
  c.dlc_start = '[';
  c.dlc_end = ']';
  c.dlc_length = 2;
  c.files_bbs_name = "FILES.BBS";
  c.files_ignore = {"FILES.*"};
  c.desc_kill = {"a", "b", "c"};
  WrapDef& wrap = c.wrap_defs.emplace_back();
  wrap.masks = {"UTIL.*", "GAMES"};
  // Each bit stands for a letter: 0x03 is 1 + 2 and prints A N, while 0x05 in strip_mode is 1 + 4
  // and prints A C.
  wrap.check_mode = 0x03;
  wrap.strip_mode = 0x05;
  wrap.leave = "-";
  wrap.wrap_len = 45;
  c.redescript = {"*.TXT"};
  // Shown in the LST section only. The lists do not take it over in the dump: NEWFILES.TXT below
  // has no USERNAME line.
  c.list_defaults.user_name = "Sysop";
  c.list_defaults.week1 = "*";
  ListDef& list = c.lists.emplace_back();
  list.output_file = "ALLFILES.TXT";
  list.user_name = "Sysop";
  // The dump turns the order around and prints the age before the mask.
  list.file_ages = {{"*", 30}};
  // Three bits are set, 8 + 2 + 1, so three letters are expected.
  list.area_checks = {{"UTIL.*", 0x0B}};
  // The flag chooses between INCLUDE for true and EXCLUDE for false, and the masks keep their
  // order.
  list.area_masks = {{"UTIL.*", true}, {"UTIL.PRIV", false}};
  list.header_template = "head.tpl";
  list.area_templates = {{"area.tpl", "*"}, {"util.tpl", "UTIL.*"}};
  list.statistic_template = "stat.tpl";
  list.footer_template = "foot.tpl";
  list.no_closing_banner = true;  // not dumped
  // A list with nothing set is still closed by END LIST.
  ListDef& bare = c.lists.emplace_back();
  bare.output_file = "NEWFILES.TXT";
  ListDef& json = c.lists.emplace_back();
  json.output_file = "FILES.JSN";
  json.format = ListFormat::kJson;
  // Belongs to the defaults, but is printed after the last list, not with the other LST lines.
  c.list_defaults.desc_ignore = {"-"};
  c.list_defaults.file_base = "files.db";
  // Set together with the name above; the empty configuration sets neither and must have no
  // LST.FILEBASE line.
  c.options.flags |= kOptFileBase;
  c.tpl_file_id_diz = "diz.tpl";

  FileArea area;
  area.name = "DOS";
  area.download_path = "/srv/max/files/dos/";
  area.list_path = "/srv/max/files/dos/FILES.BBS";
  area.access = "Normal";
  // Both flag fields are printed as four hex digits with leading zeros, here 0380 and 0002.
  area.type_flags = 0x0380;
  area.maint_flags = 0x0002;
  FakePlatform platform;
  // Areas are passed as pointers, so the area has to stay alive during the call.
  WriteConfigDump(platform, c, {&area});

  // Six pairs for levels 0 to 5, all switched off; shared by the seven modules that have no switch
  // set.
  const std::string off = "- -   - -   - -    - -   - -   - -\n";
  // Neighbouring literals are joined before any plus sign applies, so a plus is needed only next
  // to a Heading, a Box or off. The area has no description, and its Desc line still keeps the
  // trailing blanks.
  std::string want =
      ";\xC4\xC4 Configuration debug dump \xC4\xC4\n\n"
      "CTL.FILEAREA.CTL  \"C:\\MAX\\FILEAREA.CTL\"\n"
      "CTL.CHANGEPATH   \"C:\\MAX\\\" \"/srv/max/\"\n"
      "CTL.CHANGEPATH   \"D:\\\" \"/d/\"\n"
      "CTL.CHANGEPATH   \"E:\\\" \"/e/\"\n" +
      Heading(";                                    LOGFILE\n") +
      "LOG.LOGFILE       \"korvex.log\"\n\n"
      "LOG.MODULE.KORVEX    + -   - -   - -    - -   - -   - -\n"
      "LOG.MODULE.READMAX    " +
      off + "LOG.MODULE.READTPL    " + off + "LOG.MODULE.READBBS    " + off +
      "LOG.MODULE.READFILE   " + off + "LOG.MODULE.READDIZ    " + off + "LOG.MODULE.READRAR    " +
      off + "LOG.MODULE.READZIP    " + off +
      "LOG.MODULE.WRITELST   - -   - -   - -    - -   - -   - +\n"
      "LOG.DUMBDRIVE     No\n\n" +
      Heading(";                                   ARCHIVES\n") +
      "ARC.TMP_DIR       \"C:\\TEMP\\\"\n"
      "ARC.FILE_ID.DIZ   \"FILE_ID.DIZ\"\n"
      "ARC.RAR\n"
      "  NO_DESC   \"RAR archive\"\n"
      "  EXTRACT   \"unrar e $(ARC) $(DIZ)\"\n"
      "END ARC\n"
      "ARC.ZIP\n"
      "  ADD       \"zip $(ARC) $(DIZ)\"\n"
      "END ARC\n"
      "ARC.EXTERNAL  ARJ\n"
      "  IDENT       0,60A\n"
      "  EXTRACT   \"arj e $(ARC)\"\n"
      "END ARC\n\n" +
      Heading(";                                   FILES.BBS\n") +
      "BBS.NO_DESC       \"No description ($(DATE))\"\n"
      "BBS.SHORTDESC.READ  13\n"
      "BBS.SHORTDESC.WRITE 13\n"
      "BBS.LONGDESC.READ  0\n"
      "BBS.LONGDESC.WRITE 0\n"
      "BBS.DLC.SUPPORT    Yes\n"
      "BBS.DLC.START      [\n"
      "BBS.DLC.END        ]\n"
      "BBS.DLC.LENGTH     2\n"
      "BBS.DLC.ZEROED     No\n"
      "BBS.FILES_BBS     \"FILES.BBS\"\n"
      "BBS.FILES_IGNORE  \"FILES.*\"\n"
      "BBS.DESC_KILL     \"a\"\n"
      "BBS.DESC_KILL     \"b\"\n"
      "BBS.DESC_KILL     \"c\"\n"
      "\nBBS.WRAP    \"UTIL.*\" \"GAMES\"\n"
      "  CHECK     A N\n"
      "  STRIP     A C\n"
      "  LEAVE     \"-\"\n"
      "  WRAP_LEN  45\n"
      "WRAP END\n\n"
      "BBS.REDESCRIPT    \"*.TXT\"\n\n" +
      Box(";\xBA" + std::string(35, ' ') + "FILELIST's" + std::string(29, ' ') + "\xBA\n") +
      "\n"
      "LST.USERNAME      \"Sysop\"\n"
      "LST.SYSTEMNAME    \"\"\n"
      "LST.WEEK1         \"*\"\n"
      "LST.WEEK2         \"\"\n"
      "LST.WEEK3         \"\"\n"
      "LST.WEEK4         \"\"\n"
      "LST.OLDER         \"\"\n"
      "LST.OFFLINE       \"\"\n\n" +
      Heading(";                               list definitions\n") +
      "LIST \"ALLFILES.TXT\"\n"
      "  USERNAME        \"Sysop\"\n"
      "  FILEAGE         30  \"*\"\n"
      "  AREACHECK       F A D \"UTIL.*\"\n"
      "  INCLUDE          \"UTIL.*\"\n"
      "  EXCLUDE          \"UTIL.PRIV\"\n"
      "  HEADER          \"head.tpl\"\n"
      "  AREA            \"area.tpl\"  \"*\"\n"
      "  AREA            \"util.tpl\"  \"UTIL.*\"\n"
      "  STATISTIC       \"stat.tpl\"\n"
      "  FOOTER          \"foot.tpl\"\n"
      "END LIST\n\n"
      "LIST \"NEWFILES.TXT\"\n"
      "END LIST\n\n"
      "LIST \"FILES.JSN\"\n"
      "  FORMAT          JSON\n"
      "END LIST\n\n"
      "LST.DESC_IGNORE  \"-\"\n\n"
      "LST.FILEBASE     \"files.db\"\n\n"
      "TPL.FILE_ID_DIZ   \"diz.tpl\"\n\n" +
      Box(";\xBA" + std::string(31, ' ') + "filearea.ctl dump" + std::string(26, ' ') + "\xBA\n") +
      "\n\n"
      "Filearea DOS\n"
      " Desc      \n"
      " Download  /srv/max/files/dos/\n"
      " FileList  /srv/max/files/dos/FILES.BBS\n"
      " ACS       Normal\n"
      " Type      0380\n"
      " %Korvex  0002\n"
      "End FileArea\n\n"
      "\n\n;;;<EOF>\n";
  EXPECT_EQ(platform.Content("$debug$.dmp").value_or("<none>"), want);
}

TEST(ConfigDumpTest, EmptyConfigurationKeepsEveryHeadingAndAZeroCounterCharacter) {
  Config c;
  ResetConfig(c);
  FakePlatform platform;
  WriteConfigDump(platform, c, {});
  std::string dump = platform.Content("$debug$.dmp").value_or("");
  // The unset start and end characters are written as NUL bytes. The length has to be given, 2
  // lines of 21 bytes, because a string built from the bare literal would stop at the first NUL.
  EXPECT_NE(dump.find(std::string("BBS.DLC.START      \0\nBBS.DLC.END        \0\n", 42)),
            std::string::npos);
  // With no lists, nothing but two blank lines stands between the heading and the template line.
  EXPECT_NE(dump.find(Heading(";                               list definitions\n") +
                      "\n\nTPL.FILE_ID_DIZ   \"\"\n\n"),
            std::string::npos);
  EXPECT_EQ(dump.find("LST.FILEBASE"), std::string::npos);
  // Without areas the two blank lines before them and the two after them meet, which makes four
  // between the box and the end mark.
  EXPECT_TRUE(dump.ends_with(std::string(26, ' ') + "\xBA\n" + ";\xC8" + std::string(74, '\xCD') +
                             "\xBC\n\n\n\n\n;;;<EOF>\n"));
}

}  // namespace
