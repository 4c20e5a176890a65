/*
 * Turns the main control file into a Config. LoadConfig starts from defaults and lets
 * ConfigLoader::Run go through the lines: the first word is looked up in kConfigKeywords, and its
 * index there, which is also its ConfigKeyword, decides which field the rest of the line goes to.
 * Keywords that open a block pass the shared reader on to the block's own function, and the loop
 * then continues where that one stopped. An error marks the load as failed but does not end the
 * reading, so later errors are printed in the same run.
 */
#include "config/config.h"

#include <array>
#include <memory>

#include "base/ascii.h"
#include "base/console.h"
#include "base/lex.h"
#include "base/run_failure.h"
#include "base/text_file.h"
#include "config/arc_block.h"
#include "config/config_messages.h"
#include "config/ctl_reader.h"
#include "config/list_block.h"
#include "config/wrap_block.h"

namespace {

// The values are indexes into kConfigKeywords, so both must keep the same order. They are also
// printed in messages, which is why an insertion in the middle would renumber the keywords after
// it.
enum ConfigKeyword : size_t {
  kFileAreaCtl,
  kChangePath,
  kLogFile,
  kModuleFirst,
  // Reserves one number per log module: with the nine LOG.MODULE names in the table this is 11,
  // and kDumbDrive follows as 12.
  kModuleLast = kModuleFirst + kLogModuleCount - 1,
  kDumbDrive,
  kTmpDir,
  kFileIdDiz,
  kArcRar,
  kArcZip,
  kArcExternal,
  kNoDesc,
  kShortDesc,
  kShortDescRead,
  kShortDescWrite,
  kLongDesc,
  kLongDescRead,
  kLongDescWrite,
  kDlcSupport,
  kDlcStart,
  kDlcEnd,
  kDlcLength,
  kDlcZeroed,
  kFilesBbs,
  kFilesIgnore,
  kNoDescFile,
  kDescKill,
  kWrap,
  kAutoUue,
  kRedescript,
  kList,
  kLstUserName,
  kLstSystemName,
  kLstWeek1,
  kLstWeek2,
  kLstWeek3,
  kLstWeek4,
  kLstOlder,
  kLstOffline,
  kLstDescIgnore,
  kLstFileBase,
  kTplFileIdDiz,
  kDummy,
  // Ours, after the sentinel too, so that the numbers of the others in
  // messages stay as they were.
  kBackups,
};

constexpr std::array<std::string_view, 51> kConfigKeywords = {
    "CTL.FILEAREA_CTL",
    "CTL.CHANGEPATH",
    "LOG.LOGFILE",
    "LOG.MODULE.KORVEX",
    "LOG.MODULE.READMAX",
    "LOG.MODULE.READTPL",
    "LOG.MODULE.READBBS",
    "LOG.MODULE.READFILE",
    "LOG.MODULE.READDIZ",
    "LOG.MODULE.READRAR",
    "LOG.MODULE.READZIP",
    "LOG.MODULE.WRITELST",
    "LOG.DUMBDRIVE",
    "ARC.TMP_DIR",
    "ARC.FILE_ID_DIZ",
    "ARC.RAR",
    "ARC.ZIP",
    "ARC.EXTERNAL",
    "BBS.NO_DESC",
    "BBS.SHORTDESC",
    "BBS.SHORTDESC.READ",
    "BBS.SHORTDESC.WRITE",
    "BBS.LONGDESC",
    "BBS.LONGDESC.READ",
    "BBS.LONGDESC.WRITE",
    "BBS.DLC.SUPPORT",
    "BBS.DLC.START",
    "BBS.DLC.END",
    "BBS.DLC.LENGTH",
    "BBS.DLC.ZEROED",
    "BBS.FILES_BBS",
    "BBS.FILES_IGNORE",
    "BBS.NO_DESC_FILE",
    "BBS.DESC_KILL",
    "BBS.WRAP",
    "BBS.AUTOUUE_HDR",
    "BBS.REDESCRIPT",
    "LIST",
    "LST.USERNAME",
    "LST.SYSTEMNAME",
    "LST.WEEK1",
    "LST.WEEK2",
    "LST.WEEK3",
    "LST.WEEK4",
    "LST.OLDER",
    "LST.OFFLINE",
    "LST.DESC_IGNORE",
    "LST.FILEBASE",
    "TPL.FILE_ID_DIZ",
    "D_U_M_M_Y",
    "BBS.BACKUPS",
};
// These two catch a name or number added on one side only, since that shifts the end of the table.
// Two names swapped further up would still compile.
static_assert(kConfigKeywords[kDummy] == "D_U_M_M_Y");
static_assert(kConfigKeywords[kBackups] == "BBS.BACKUPS");

// Keywords whose quoted value replaces one text.
std::string* QuotedField(Config& c, size_t index) {
  // A null result tells Handle that the keyword is of another kind and that it should try the next
  // group.
  switch (index) {
    case kFileAreaCtl: return &c.file_area_ctl;
    case kLogFile: return &c.log_file;
    case kFilesBbs: return &c.files_bbs_name;
    case kLstUserName: return &c.list_defaults.user_name;
    case kLstSystemName: return &c.list_defaults.system_name;
    case kLstWeek1: return &c.list_defaults.week1;
    case kLstWeek2: return &c.list_defaults.week2;
    case kLstWeek3: return &c.list_defaults.week3;
    case kLstWeek4: return &c.list_defaults.week4;
    case kLstOlder: return &c.list_defaults.older;
    case kLstOffline: return &c.list_defaults.offline;
    case kTplFileIdDiz: return &c.tpl_file_id_diz;
    default: return nullptr;
  }
}

// Keywords whose quoted value is appended to a list of texts; every entry
// is kept.
std::vector<std::string>* AppendedField(Config& c, size_t index) {
  switch (index) {
    case kFileIdDiz: return &c.desc_file_names;
    case kFilesIgnore: return &c.files_ignore;
    case kNoDescFile: return &c.no_desc_files;
    case kDescKill: return &c.desc_kill;
    case kRedescript: return &c.redescript;
    case kLstDescIgnore: return &c.list_defaults.desc_ignore;
    default: return nullptr;
  }
}

// Holds a reference to the Config and reads through the caller's TextReader, so both must outlive
// it. ok_ only ever goes from true to false.
class ConfigLoader {
 public:
  ConfigLoader(Config& config, TextReader& file, int start_drive)
      : config_(config), reader_(file), start_drive_(start_drive) {}

  bool Run() {
    int pos = 0;
    while (NextCtlLine(reader_, pos)) {
      // LookupKeyword gives the table's size for an unknown word, so that case must be ruled out
      // before the index is used.
      size_t index = LookupKeyword(kConfigKeywords, reader_.word);
      if (index == kConfigKeywords.size()) {
        ReportWrongToken(reader_);
        ok_ = false;
      } else if (index == kDummy) {
        ReportNoHandler(reader_, index);
      } else {
        Handle(index, pos);
      }
      // Taken after the line has been handled, so an error inside a block gets the line the reader
      // has reached by then, not that of the opening keyword.
      if (!ok_ && first_error_line_ == 0) first_error_line_ = reader_.line_number;
    }
    return ok_;
  }
  // The line at which the first error was found; 0 while there is none.
  int first_error_line() const { return first_error_line_; }

 private:
  void Handle(size_t index, int pos);
  bool ReadBlockKeyword(size_t index, int pos);
  void ReadValueKeyword(size_t index, int pos);
  void ReadSwitches(size_t index, int pos);
  void ReadTmpDir(int pos);
  void ReadYesNo(size_t index, int pos, bool& field);
  void ReadBackups(size_t index, int pos);
  // The cast keeps the low eight bits: a parsed 300 is stored as 44.
  uint8_t ReadNumber(int pos) { return static_cast<uint8_t>(ParseDecimal(ReadWord(reader_, pos))); }
  void CheckShortDesc(uint8_t width, const char* message);
  // Takes the first non-blank character as it stands, with no quote handling; '\0' means that the
  // line had no value.
  char ReadCharacter(int pos) {
    size_t at = static_cast<size_t>(SkipWhitespace(reader_.line, pos));
    return at < reader_.line.size() ? reader_.line[at] : '\0';
  }
  MacroString ReadMacroString(int pos) {
    MacroString ms{ReadQuoted(reader_, pos), {}};
    (void)ParseMacroString(ms, reader_.line_number);  // a bad macro only prints
    return ms;
  }
  // Fails the load only when block_ok is false, and a good block does not clear an earlier error.
  // The block is read before the call, as its argument, so it is consumed even when ok_ is already
  // false.
  void Fail(bool block_ok) { ok_ = ok_ && block_ok; }

  Config& config_;
  CtlReader reader_;
  int start_drive_;
  bool ok_ = true;
  int first_error_line_ = 0;
};

// Tries the groups from the simplest to the most special. A keyword belongs to one group only, and
// one that no group claims ends in ReadValueKeyword.
void ConfigLoader::Handle(size_t index, int pos) {
  if (std::string* field = QuotedField(config_, index)) {
    *field = ReadQuoted(reader_, pos);
    return;
  }
  if (std::vector<std::string>* list = AppendedField(config_, index)) {
    list->push_back(ReadQuoted(reader_, pos));
    return;
  }
  if (index >= kModuleFirst && index <= kModuleLast) {
    ReadSwitches(index, pos);
    return;
  }
  if (!ReadBlockKeyword(index, pos)) ReadValueKeyword(index, pos);
}

// The keywords that open a block of lines; false for any other.
bool ConfigLoader::ReadBlockKeyword(size_t index, int pos) {
  switch (index) {
    // RAR and ZIP have a single definition each, which a repeated block updates, while every
    // ARC.EXTERNAL block adds a new one that starts out empty.
    case kArcRar: Fail(ReadRarBlock(reader_, config_.rar_def)); return true;
    case kArcZip: Fail(ReadZipBlock(reader_, config_.zip_def)); return true;
    case kArcExternal: {
      ArcDef def;
      def.name = ReadWord(reader_, pos);
      // Kept also when the block had errors.
      Fail(ReadExternalBlock(reader_, def));
      config_.external_defs.push_back(std::move(def));
      return true;
    }
    case kWrap: {
      // The reference stays valid because nothing is added to wrap_defs until the block has been
      // read. The entry remains in the list even if the block fails.
      WrapDef& def = config_.wrap_defs.emplace_back();
      ReadDefinitionMasks(reader_, pos, def.masks);
      Fail(ReadWrapBlock(reader_, def));
      return true;
    }
    case kAutoUue: {
      AutoUueDef& def = config_.auto_uue_defs.emplace_back();
      ReadDefinitionMasks(reader_, pos, def.masks);
      Fail(ReadAutoUueBlock(reader_, def));
      return true;
    }
    case kList: {
      ListDef def;
      def.output_file = ReadQuoted(reader_, pos);
      // The block gets the defaults as they stand at this point, so LST lines further down the
      // file have not been applied yet.
      Fail(ReadListBlock(reader_, def, config_.list_defaults));
      config_.lists.push_back(std::move(def));
      return true;
    }
    default: return false;
  }
}

// The keywords whose value stands on their own line.
void ConfigLoader::ReadValueKeyword(size_t index, int pos) {
  switch (index) {
    case kChangePath: {
      // Two statements, because each call moves pos past its text; as arguments of one call their
      // order would be unspecified and the two paths could change places.
      std::string from = ReadQuoted(reader_, pos);
      std::string to = ReadQuoted(reader_, pos);
      config_.change_paths.emplace_back(std::move(from), std::move(to));
      break;
    }
    case kDumbDrive: ReadYesNo(index, pos, config_.dumb_drive); break;
    case kTmpDir: ReadTmpDir(pos); break;
    case kNoDesc: config_.no_desc_lines.push_back(ReadMacroString(pos)); break;
    case kShortDesc:
      // Sets both widths, so a READ or WRITE line changes one of them only if it comes later. The
      // value is stored before the check, even when it is too small.
      config_.short_desc_read = config_.short_desc_write = ReadNumber(pos);
      CheckShortDesc(config_.short_desc_read, kShortDescTooSmall);
      break;
    case kShortDescRead:
      config_.short_desc_read = ReadNumber(pos);
      CheckShortDesc(config_.short_desc_read, kShortDescReadTooSmall);
      break;
    case kShortDescWrite:
      config_.short_desc_write = ReadNumber(pos);
      CheckShortDesc(config_.short_desc_write, kShortDescWriteTooSmall);
      break;
    case kLongDesc: config_.long_desc_read = config_.long_desc_write = ReadNumber(pos); break;
    case kLongDescRead: config_.long_desc_read = ReadNumber(pos); break;
    case kLongDescWrite: config_.long_desc_write = ReadNumber(pos); break;
    case kDlcSupport: ReadYesNo(index, pos, config_.dlc_support); break;
    case kDlcStart: config_.dlc_start = ReadCharacter(pos); break;
    case kDlcEnd: config_.dlc_end = ReadCharacter(pos); break;
    case kDlcLength: config_.dlc_length = ReadNumber(pos); break;
    case kDlcZeroed: ReadYesNo(index, pos, config_.dlc_zeroed); break;
    case kLstFileBase:
      config_.list_defaults.file_base = ReadQuoted(reader_, pos);
      // The flag records that a file base was named; the other option bits stay as they are.
      config_.options.flags |= kOptFileBase;
      break;
    case kBackups: ReadBackups(index, pos); break;
    // A keyword added to the table but to none of the groups ends here and is ignored without a
    // message.
    default: break;
  }
}

// Six pairs, one per level 0-5: the log-file switch, then the screen switch.
void ConfigLoader::ReadSwitches(size_t index, int pos) {
  LogSwitches& switches = config_.log_switches[index - kModuleFirst];
  for (int level = 0; level < 6; ++level) {
    for (int screen = 0; screen < 2; ++screen) {
      std::string word = ReadWord(reader_, pos);
      char sign = word.empty() ? '\0' : word[0];
      if (sign == '+' || sign == '-') {
        // Log-file switches go to slots 0-5 and screen switches to slots 8-13: the pair for level
        // 3, words seven and eight of the line, lands in 3 and 11. Only the word's first character
        // counts.
        switches[level + 8 * screen] = sign == '+' ? 1 : 0;
        continue;
      }
      // The slot keeps its old value and the loop goes on, so each wrong or missing switch gets
      // its own message.
      ok_ = false;
      if (screen == 0) {
        ConsolePrint(kSwitchEventWrong, static_cast<int>(index), reader_.word.c_str(),
                     reader_.line_number, level);
      } else {
        ConsolePrint(kSwitchWrong, static_cast<int>(index), reader_.word.c_str(),
                     reader_.line_number);
      }
    }
  }
}

// tmp_dir keeps the value as written, while tmp_drive and tmp_path hold its parts: "D:\TMP\"
// becomes drive 4 and "\TMP".
void ConfigLoader::ReadTmpDir(int pos) {
  config_.tmp_dir = ReadQuoted(reader_, pos);
  const std::string& value = config_.tmp_dir;
  if (value.size() >= 2 && value[1] == ':') {
    char letter = AsciiUpper(value[0]);
    // 'A' is 65, so A: is drive 1. The starting drive is stored as 0 instead, which needs
    // start_drive_ to count the same way.
    config_.tmp_drive = static_cast<unsigned char>(letter) - 64;
    if (config_.tmp_drive == start_drive_) config_.tmp_drive = 0;
    config_.tmp_path = value.substr(2);
  } else {
    config_.tmp_path = value;
  }
  // The path's own separator: '/' for a Unix-style value.
  if (!config_.tmp_path.empty() && config_.tmp_path.back() == PathSeparatorOf(config_.tmp_path)) {
    // One separator is removed, not a run of them, and a path that is just a separator becomes
    // empty.
    config_.tmp_path.pop_back();
  }
}

void ConfigLoader::ReadYesNo(size_t index, int pos, bool& field) {
  switch (ParseYesNo(ReadWord(reader_, pos))) {
    case YesNo::kYes: field = true; return;
    case YesNo::kNo: field = false; return;
    case YesNo::kOther: break;
  }
  // Reached only for a word that is neither yes nor no; the field keeps the value it had.
  ConsolePrint(kDefinitionWrong, static_cast<int>(index), reader_.word.c_str(),
               reader_.line_number);
  ok_ = false;
}

// Digits only: a sign or a trailing letter is more likely a typo than a count.
void ConfigLoader::ReadBackups(size_t index, int pos) {
  std::string word = ReadWord(reader_, pos);
  // Two digits at most limit the count to 0-99, which fits the uint8_t; "007" is refused for its
  // length.
  bool digits = !word.empty() && word.size() <= 2;
  for (char c : word) digits = digits && c >= '0' && c <= '9';
  if (digits) {
    config_.bbs_backups = static_cast<uint8_t>(ParseDecimal(word));
    return;
  }
  ConsolePrint(kDefinitionWrong, static_cast<int>(index), reader_.word.c_str(),
               reader_.line_number);
  ok_ = false;
}

void ConfigLoader::CheckShortDesc(uint8_t width, const char* message) {
  if (width >= kMinShortDesc) return;
  ConsolePrint(message, reader_.line_number);
  ok_ = false;
}

}  // namespace

void ResetConfig(Config& config) { config = Config{}; }

// The config is reset before the file is opened, so a failed load never leaves the earlier
// settings: it holds the defaults plus whatever was read up to the end or the read error.
bool LoadConfig(Config& config, FileSystem& files, std::string_view file_name, int start_drive) {
  ResetConfig(config);
  std::unique_ptr<InputFile> input = files.OpenRead(file_name);
  if (!input) {
    NoteFileFailure(files, FailedAction::kRead, file_name);
    return false;
  }
  // Declared before the loader, which reads through it, and asked afterwards whether the input
  // failed.
  TextReader file(std::move(input));
  ConfigLoader loader(config, file, start_drive);
  bool ok = loader.Run();
  // One failure is noted at most, and a configuration error takes precedence over a read error,
  // though either makes the load fail.
  if (!ok) {
    NoteFailure(files, FailedAction::kUse, file_name,
                FormatText(kConfigErrorInLine, loader.first_error_line()));
  } else if (file.failed()) {
    NoteFailure(files, FailedAction::kRead, file_name, kConfigReadError);
  }
  // A read error is no end of file: what follows it was never seen.
  return ok && !file.failed();
}
