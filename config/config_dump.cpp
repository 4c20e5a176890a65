/*
 * Turns a loaded Config and a vector of file areas into one readable text and writes it out in a
 * single step. Each section has its own function that appends to a shared DumpText, and
 * WriteConfigDump calls them in the order in which the sections appear. The output file is opened
 * only after the whole text is built, so no section function has a file error to handle. Labels
 * carry their own padding, so the columns depend on the literals.
 */
#include "config/config_dump.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Collects the dump in memory. Printf stops at a zero byte inside a %s argument, while Put and
// Quoted append exactly the bytes in the view, zero bytes included.
class DumpText {
 public:
  // Formats in two passes: the first only measures, the second writes at the old end of text_. For
  // "%d\n" with 13 the first pass returns 3, so text_ grows by 4, takes the text and its
  // terminating zero, and is then cut back by 1.
  [[gnu::format(printf, 2, 3)]] void Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // A va_list cannot be read again after vsnprintf has used it, so the measuring pass gets its
    // own copy and args stays fresh for the writing pass.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
      size_t old = text_.size();
      text_.resize(old + static_cast<size_t>(n) + 1);
      std::vsnprintf(text_.data() + old, static_cast<size_t>(n) + 1, format, args);
      text_.resize(old + static_cast<size_t>(n));
    }
    va_end(args);
  }
  void Put(std::string_view bytes) { text_.append(bytes); }
  void Quoted(std::string_view label, std::string_view value) {
    Put(label);
    Put("\"");
    Put(value);
    Put("\"\n");
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// One comment line: the semicolon and 76 bytes make it 77 wide, the same width as the borders Box
// draws (1 + 1 + 74 + 1).
void Rule(DumpText& out) {
  out.Put(";");
  out.Put(std::string(76, '\xC4'));
  out.Put("\n");
}

// Adds no line end after the title, so line must end with a newline or the lower rule would run on
// behind it.
void Heading(DumpText& out, std::string_view line) {
  Rule(out);
  out.Put(line);
  Rule(out);
}

// title_line brings its own semicolon, side bars and newline. To meet the corners it must hold 74
// characters between the bars, as the list title does: 35 blanks, 10 characters of text, 29
// blanks.
void Box(DumpText& out, std::string_view title_line) {
  out.Put(";\xC9" + std::string(74, '\xCD') + "\xBB\n");
  out.Put(title_line);
  out.Put(";\xC8" + std::string(74, '\xCD') + "\xBC\n");
}

const char* YesNo(bool flag) { return flag ? "Yes" : "No"; }
char Sign(uint8_t sw) { return sw ? '+' : '-'; }

void NoDescLines(DumpText& out, const ArcDef& def) {
  for (const MacroString& line : def.no_desc) out.Quoted("  NO_DESC   ", line.text);
}

// extract and add are tested before they are dereferenced, because a definition may lack either. A
// missing one gives no line at all, which sets it apart from one that is present but empty.
void DumpArchives(DumpText& out, const Config& config) {
  Heading(out, ";                                   ARCHIVES\n");
  out.Quoted("ARC.TMP_DIR       ", config.tmp_dir);
  for (const std::string& name : config.desc_file_names) out.Quoted("ARC.FILE_ID.DIZ   ", name);
  out.Put("ARC.RAR\n");
  NoDescLines(out, config.rar_def);
  if (config.rar_def.extract) out.Quoted("  EXTRACT   ", config.rar_def.extract->text);
  if (config.rar_def.add) out.Quoted("  ADD       ", config.rar_def.add->text);
  out.Put("END ARC\n");
  out.Put("ARC.ZIP\n");
  NoDescLines(out, config.zip_def);
  if (config.zip_def.add) out.Quoted("  ADD       ", config.zip_def.add->text);
  out.Put("END ARC\n");
  for (const ArcDef& def : config.external_defs) {
    out.Printf("ARC.EXTERNAL  %s\n", def.name.c_str());
    NoDescLines(out, def);
    if (!def.ident_bytes.empty()) {
      out.Printf("  IDENT       %d,", def.ident_offset);
      for (uint8_t byte : def.ident_bytes) out.Printf("%X", byte);
      out.Put("\n");
    }
    if (def.extract) out.Quoted("  EXTRACT   ", def.extract->text);
    out.Put("END ARC\n");
  }
  out.Put("\n");
}

void DumpFilesBbs(DumpText& out, const Config& config) {
  Heading(out, ";                                   FILES.BBS\n");
  for (const MacroString& line : config.no_desc_lines) out.Quoted("BBS.NO_DESC       ", line.text);
  out.Printf("BBS.SHORTDESC.READ  %d\n", config.short_desc_read);
  out.Printf("BBS.SHORTDESC.WRITE %d\n", config.short_desc_write);
  out.Printf("BBS.LONGDESC.READ  %d\n", config.long_desc_read);
  out.Printf("BBS.LONGDESC.WRITE %d\n", config.long_desc_write);
  out.Printf("BBS.DLC.SUPPORT    %s\n", YesNo(config.dlc_support));
  // The stored character goes out as it is, even a zero byte.
  out.Put("BBS.DLC.START      ");
  out.Put(std::string_view(&config.dlc_start, 1));
  out.Put("\nBBS.DLC.END        ");
  out.Put(std::string_view(&config.dlc_end, 1));
  out.Put("\n");
  out.Printf("BBS.DLC.LENGTH     %d\n", config.dlc_length);
  out.Printf("BBS.DLC.ZEROED     %s\n", YesNo(config.dlc_zeroed));
  out.Quoted("BBS.FILES_BBS     ", config.files_bbs_name);
  for (const std::string& mask : config.files_ignore) out.Quoted("BBS.FILES_IGNORE  ", mask);
  for (const std::string& mask : config.no_desc_files) out.Quoted("BBS.NO_DESC_FILE  ", mask);
  for (const std::string& text : config.desc_kill) out.Quoted("BBS.DESC_KILL     ", text);
}

void DumpWraps(DumpText& out, const Config& config) {
  for (const WrapDef& wrap : config.wrap_defs) {
    out.Put("\nBBS.WRAP   ");
    for (const std::string& mask : wrap.masks) out.Printf(" \"%s\"", mask.c_str());
    out.Put("\n");
    // The mode is a set of bits, not one choice: with both kCheckAccepted and kCheckNever set, the
    // line ends in " A N".
    if (wrap.check_mode) {
      out.Put("  CHECK    ");
      if (wrap.check_mode & kCheckAccepted) out.Put(" A");
      if (wrap.check_mode & kCheckNever) out.Put(" N");
      out.Put("\n");
    }
    if (wrap.strip_mode) {
      out.Put("  STRIP    ");
      if (wrap.strip_mode & kStripA) out.Put(" A");
      if (wrap.strip_mode & kStripI) out.Put(" I");
      if (wrap.strip_mode & kStripC) out.Put(" C");
      out.Put("\n");
    }
    if (!wrap.leave.empty()) out.Quoted("  LEAVE     ", wrap.leave);
    if (wrap.wrap_len) out.Printf("  WRAP_LEN  %d\n", wrap.wrap_len);
    out.Put("WRAP END\n\n");
  }
}

// Writes the list-wide defaults first, even when they are empty, then one block per list in which
// empty texts are left out.
void DumpLists(DumpText& out, const Config& config) {
  Box(out, ";\xBA" + std::string(35, ' ') + "FILELIST's" + std::string(29, ' ') + "\xBA\n");
  out.Put("\n");
  const ListDefaults& d = config.list_defaults;
  out.Quoted("LST.USERNAME      ", d.user_name);
  out.Quoted("LST.SYSTEMNAME    ", d.system_name);
  out.Quoted("LST.WEEK1         ", d.week1);
  out.Quoted("LST.WEEK2         ", d.week2);
  out.Quoted("LST.WEEK3         ", d.week3);
  out.Quoted("LST.WEEK4         ", d.week4);
  out.Quoted("LST.OLDER         ", d.older);
  out.Quoted("LST.OFFLINE       ", d.offline);
  out.Put("\n");

  Heading(out, ";                               list definitions\n");
  for (const ListDef& list : config.lists) {
    out.Quoted("LIST ", list.output_file);
    auto optional = [&out](std::string_view label, const std::string& value) {
      if (!value.empty()) out.Quoted(label, value);
    };
    optional("  USERNAME        ", list.user_name);
    optional("  SYSTEMNAME      ", list.system_name);
    optional("  OFFLINE         ", list.offline);
    for (const FileAgeRule& rule : list.file_ages) {
      out.Printf("  FILEAGE         %d  \"%s\"\n", rule.days, rule.mask.c_str());
    }
    optional("  WEEK1           ", list.week1);
    optional("  WEEK2           ", list.week2);
    optional("  WEEK3           ", list.week3);
    optional("  WEEK4           ", list.week4);
    optional("  OLDER           ", list.older);
    for (const AreaCheckRule& rule : list.area_checks) {
      out.Put("  AREACHECK      ");
      // Each set bit adds its letter in table order, so check_flags 0x05 gives " F O"; bits
      // outside these four add nothing.
      constexpr std::array<std::pair<uint8_t, const char*>, 4> kBits = {
          {{0x01, " F"}, {0x02, " A"}, {0x04, " O"}, {0x08, " D"}}};
      for (const auto& [bit, word] : kBits) {
        if (rule.check_flags & bit) out.Put(word);
      }
      out.Printf(" \"%s\"\n", rule.mask.c_str());
    }
    for (const AreaMask& mask : list.area_masks) {
      out.Quoted(mask.is_include ? "  INCLUDE          " : "  EXCLUDE          ", mask.mask);
    }
    optional("  HEADER          ", list.header_template);
    for (const AreaTemplateRule& rule : list.area_templates) {
      out.Printf("  AREA            \"%s\"  \"%s\"\n", rule.template_file.c_str(),
                 rule.mask.c_str());
    }
    optional("  STATISTIC       ", list.statistic_template);
    optional("  FOOTER          ", list.footer_template);
    // Only kJson is written, so a block without a FORMAT line has some other format.
    if (list.format == ListFormat::kJson) out.Put("  FORMAT          JSON\n");
    out.Put("END LIST\n\n");
  }
}

// Prints the areas of the vector it is given and does not follow links between them, so what
// appears depends on the caller's selection. The pointers must not be null.
void DumpAreas(DumpText& out, const std::vector<FileArea*>& areas) {
  Box(out, ";\xBA" + std::string(31, ' ') + "filearea.ctl dump" + std::string(26, ' ') + "\xBA\n");
  out.Put("\n\n");
  for (const FileArea* area : areas) {
    out.Printf("Filearea %s\n", area->name.c_str());
    out.Printf(" Desc      %s\n", area->description.c_str());
    out.Printf(" Download  %s\n", area->download_path.c_str());
    out.Printf(" FileList  %s\n", area->list_path.c_str());
    out.Printf(" ACS       %s\n", area->access.c_str());
    out.Printf(" Type      %04X\n", area->type_flags);
    out.Printf(" %%Korvex  %04X\n", area->maint_flags);
    out.Put("End FileArea\n\n");
  }
}

}  // namespace

void WriteConfigDump(FileSystem& files, const Config& config, const std::vector<FileArea*>& areas) {
  DumpText out;
  out.Put(";\xC4\xC4 Configuration debug dump \xC4\xC4\n\n");
  out.Quoted("CTL.FILEAREA.CTL  ", config.file_area_ctl);
  for (const auto& [from, to] : config.change_paths) {
    out.Printf("CTL.CHANGEPATH   \"%s\" \"%s\"\n", from.c_str(), to.c_str());
  }

  Heading(out, ";                                    LOGFILE\n");
  out.Quoted("LOG.LOGFILE       ", config.log_file);
  out.Put("\n");
  // The position in this array is the index into log_switches, so the order must follow the module
  // numbering. A module count above nine without a new label here would hand Put a null pointer.
  constexpr std::array<const char*, kLogModuleCount> kModuleKeys = {
      "LOG.MODULE.KORVEX    ",  "LOG.MODULE.READMAX    ", "LOG.MODULE.READTPL    ",
      "LOG.MODULE.READBBS    ", "LOG.MODULE.READFILE   ", "LOG.MODULE.READDIZ    ",
      "LOG.MODULE.READRAR    ", "LOG.MODULE.READZIP    ", "LOG.MODULE.WRITELST   "};
  for (size_t m = 0; m < kModuleKeys.size(); ++m) {
    const LogSwitches& sw = config.log_switches[m];
    out.Put(kModuleKeys[m]);
    // Switches are printed in pairs, index i beside i + 8 for i from 0 to 5: the second pair is
    // sw[1] and sw[9]. Indices 6 and 7 are not shown.
    out.Printf("%c %c   %c %c   %c %c    %c %c   %c %c   %c %c\n", Sign(sw[0]), Sign(sw[8]),
               Sign(sw[1]), Sign(sw[9]), Sign(sw[2]), Sign(sw[10]), Sign(sw[3]), Sign(sw[11]),
               Sign(sw[4]), Sign(sw[12]), Sign(sw[5]), Sign(sw[13]));
  }
  out.Printf("LOG.DUMBDRIVE     %s\n", YesNo(config.dumb_drive));
  out.Put("\n");

  DumpArchives(out, config);
  DumpFilesBbs(out, config);
  DumpWraps(out, config);
  for (const std::string& mask : config.redescript) out.Quoted("BBS.REDESCRIPT    ", mask);
  out.Put("\n");
  DumpLists(out, config);

  for (const std::string& text : config.list_defaults.desc_ignore) {
    out.Quoted("LST.DESC_IGNORE  ", text);
  }
  out.Put("\n");
  // The file base is written only when its option flag is set, so a missing line means that the
  // flag was clear, not that the value was empty.
  if (config.options.flags & kOptFileBase)
    out.Quoted("LST.FILEBASE     ", config.list_defaults.file_base);
  out.Put("\n");
  out.Quoted("TPL.FILE_ID_DIZ   ", config.tpl_file_id_diz);
  out.Put("\n");

  DumpAreas(out, areas);
  out.Put("\n\n;;;<EOF>\n");

  std::unique_ptr<OutputFile> file = files.OpenWrite(kDumpFileName, WriteMode::kTruncate);
  if (!file) return;
  // The dump reports; it has no failure of its own.
  (void)file->Write(out.text());
  (void)file->Close();
}
