/*
 * Reads filearea.ctl and the files it includes into a tree of areas and divisions, then flattens
 * the tree into a table of plain areas. LoadFileAreas builds one FileAreaReader and calls Load,
 * which starts ReadLevel; that method hands areas to ReadArea and is entered again through
 * ReadDivision and Include. An include adds to the level it stands in, while a division opens a
 * level of its own. The line counter, the nesting depths and the chain of open files are shared
 * members, so a nested read that changes them must put them back.
 */
#include "config/filearea_reader.h"

#include <array>
#include <memory>
#include <optional>

#include "base/ascii.h"
#include "base/lex.h"
#include "base/log.h"
#include "base/run_failure.h"
#include "base/text_file.h"
#include "config/filearea_messages.h"

namespace {

// LookupKeyword returns a position in this array, which the switch compares with TopKeyword, so
// both must keep the same order. A word that is not found gives a value beyond the enum and lands
// in default.
constexpr std::array<std::string_view, 6> kTopKeywords = {
    "FileArea", "FileDivisionBegin", "FileDivisionEnd", "Area", "Include", "DUMMY1"};
enum TopKeyword : size_t {
  kTopFileArea,
  kTopDivisionBegin,
  kTopDivisionEnd,
  kTopArea,
  kTopInclude,
  kTopSentinel
};

// The order must match AreaKeyword, as a shifted entry would send a keyword to the wrong case.
constexpr std::array<std::string_view, 17> kAreaKeywords = {
    "ACS",      "Barricade",     "Desc",         "Description",  "Download", "FileList",
    "MenuName", "Override",      "Type",         "Upload",       "End",      "FileAccess",
    "FileInfo", "FileBarricade", "FileMenuName", "FileOverride", "DUMMY2"};
enum AreaKeyword : size_t {
  kAcs,
  kBarricade,
  kDesc,
  kDescription,
  kDownload,
  kFileList,
  kMenuName,
  kOverride,
  kType,
  kUpload,
  kEnd,
  kFileAccess,
  kFileInfo,
  kFileBarricade,
  kFileMenuName,
  kFileOverride,
  kAreaSentinel
};

struct FlagWord {
  std::string_view word;
  uint16_t bits;
};

// Some words stand for several others: Free is FreeBytes and FreeTime (0x0010 + 0x0020 = 0x0030),
// and CD is NoNew, Slow and Staged (0x0080 + 0x0100 + 0x0200 = 0x0380).
constexpr std::array<FlagWord, 12> kTypeWords = {{
    {"CD", 0x0380},
    {"DateAuto", 0x0001},
    {"DateList", 0x0002},
    {"DateManual", 0x0004},
    {"Free", 0x0030},
    {"FreeBytes", 0x0010},
    {"FreeSize", 0x0010},
    {"FreeTime", 0x0020},
    {"Hidden", 0x0040},
    {"NoNew", 0x0080},
    {"Slow", 0x0100},
    {"Staged", 0x0200},
}};

constexpr std::array<FlagWord, 3> kKorvexWords = {{
    {"KillOffline", kMaintKillOffline},
    {"SortFiles", kMaintSortFiles},
    {"WriteBBS", kMaintWriteBbs},
}};

// Begins with a comment character, so it is found only because ReadAreaBody looks for it before
// dropping the line as a comment.
constexpr std::string_view kKorvexMark = "%Korvex";

bool IsCommentStart(char c) { return c == ';' || c == '%' || c == '#'; }

// The rest of the line from the first non-blank character at or after pos.
std::string RestOfLine(std::string_view line, int pos) {
  // When nothing follows, the position is the line's length and substr gives an empty string
  // rather than throwing.
  return std::string(line.substr(static_cast<size_t>(SkipWhitespace(line, pos))));
}

// What the lines of one area body said; unset fields were not given.
struct AreaLines {
  // Kept apart from the area until its body has been read, since the file list path may depend on
  // a Download line that comes later.
  std::optional<std::string> description, download, file_list, access;
};

// Identifies a file the way the platform maps board paths: either separator,
// no drive letter, relative to the current directory, "." and ".." resolved,
// letter case ignored.
std::string FileKey(std::string_view path, std::string_view current_dir) {
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    path.remove_prefix(2);
  }
  auto is_sep = [](char c) { return c == '/' || c == '\\'; };
  std::string full;
  // A path without a leading separator is put behind the current directory: with /bbs, "Inc\A.CTL"
  // becomes the key /bbs/inc/a.ctl.
  if (path.empty() || !is_sep(path[0])) {
    full.assign(current_dir);
    full += '/';
  }
  full.append(path);
  std::vector<std::string> parts;
  std::string part;
  // Runs one step past the last character so that the final component is stored too.
  for (size_t i = 0; i <= full.size(); ++i) {
    if (i < full.size() && !is_sep(full[i])) {
      part += AsciiLower(full[i]);
      continue;
    }
    if (part == "..") {
      // At the root there is nothing to remove, and the ".." is dropped.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    part.clear();
  }
  std::string key;
  for (const std::string& p : parts) key += "/" + p;
  return key;
}

// ReadDivision and Include ignore this result, since either end closes what they were reading.
enum class LevelEnd { kEndOfFile, kDivisionEnd };

// A file being read: its name as written and its key.
struct OpenCtl {
  std::string name;
  std::string key;
};

// The list of the level being read: its first and its last node.
struct Level {
  // Both are null while the level is empty. Include passes its level on, so the included areas
  // join the same list.
  FileArea* first = nullptr;
  FileArea* last = nullptr;
};

class FileAreaReader {
 public:
  FileAreaReader(const FileAreaSettings& settings, FileSystem& files, MemoryTally& tally,
                 AreaSet& areas)
      : settings_(settings), files_(files), tally_(tally), areas_(areas) {}

  bool Load();

 private:
  // `file_base` is true for the top level of a file (not a division's body).
  LevelEnd ReadLevel(TextReader& file, Level& level, bool file_base);
  void ReadArea(TextReader& file, std::string_view line, int pos, Level& level);
  void ReadAreaBody(TextReader& file, FileArea& area, AreaLines& given);
  void FinishArea(FileArea& area, AreaLines& given);
  void ReadDivision(TextReader& file, std::string_view line, int pos, Level& level);
  void Include(std::string_view line, int pos, Level& level);
  template <size_t N>
  uint16_t FlagsOf(std::string_view line, int pos, const std::array<FlagWord, N>& words);
  FileArea* Append(Level& level);
  void BuildTable(FileArea* first, const std::string& prefix);
  // Counts the text of a line stored in an area.
  std::string Counted(std::string text) {
    tally_.add(static_cast<int64_t>(text.size()) + 2);
    return text;
  }
  bool NextLine(TextReader& file, std::string& line) {
    if (!WGets(line, file)) return false;
    // Area bodies read through here as well as levels, which keeps the line numbers in messages
    // right.
    ++line_number_;
    return true;
  }
  unsigned long LineNo() const { return line_number_; }

  const FileAreaSettings& settings_;
  FileSystem& files_;
  MemoryTally& tally_;
  AreaSet& areas_;
  // Counts within the current file; Include saves it, restarts it at 0 and restores it.
  unsigned long line_number_ = 0;
  int include_depth_ = 0;
  int division_depth_ = 0;
  // The file being read and the ones that included it, outermost first.
  std::vector<OpenCtl> chain_;
  size_t area_count_ = 0;
  bool ok_ = true;
};

bool FileAreaReader::Load() {
  std::unique_ptr<InputFile> in = files_.OpenRead(settings_.file_area_ctl);
  if (!in) {
    NoteFileFailure(files_, FailedAction::kRead, settings_.file_area_ctl);
    lprintf(kModReadMax, kLevelMajor, kFaCouldntOpen, settings_.file_area_ctl.c_str());
    return false;
  }
  TextReader file(std::move(in));
  chain_.push_back(
      {settings_.file_area_ctl, FileKey(settings_.file_area_ctl, files_.CurrentDirectory())});
  Level top;
  if (ReadLevel(file, top, true) == LevelEnd::kEndOfFile) ok_ = true;
  // Handed over before the failure check, so the tree is in areas_ even when Load returns false;
  // the table is then left as it was.
  areas_.set_top(top.first);
  if (!ok_) {
    NoteFailure(files_, FailedAction::kUse, settings_.file_area_ctl, kFaUnusable);
    return false;
  }
  areas_.table().clear();
  // FinishArea counted the plain areas, so the table gets its full size at once.
  areas_.table().reserve(area_count_);
  BuildTable(top.first, std::string());
  return true;
}

FileArea* FileAreaReader::Append(Level& level) {
  FileArea* area = areas_.AppendArea(level.last, tally_);
  if (!level.first) level.first = area;
  level.last = area;
  return area;
}

LevelEnd FileAreaReader::ReadLevel(TextReader& file, Level& level, bool file_base) {
  std::string line, word;
  // Divisions begun here but skipped as too deep; their ends are not ours.
  unsigned long skipped = 0;
  while (NextLine(file, line)) {
    int pos = SkipWhitespace(line, 0);
    if (static_cast<size_t>(pos) >= line.size() || IsCommentStart(line[static_cast<size_t>(pos)]))
      continue;
    pos = GetToken(line, word, pos);
    switch (LookupKeyword(kTopKeywords, word)) {
      case kTopFileArea:
      case kTopArea: ReadArea(file, line, pos, level); break;
      case kTopDivisionBegin:
        // At the limit only the begin line is skipped. The areas after it go on joining this
        // level, and skipped makes sure that its end line is not taken for the end of this level.
        if (division_depth_ >= kMaxDivisionDepth) {
          std::string name;
          GetToken(line, name, SkipWhitespace(line, pos));
          lprintf(kModReadMax, kLevelError, kFaDivisionTooDeep, name.c_str(), kMaxDivisionDepth,
                  LineNo());
          ++skipped;
          break;
        }
        ReadDivision(file, line, pos, level);
        break;
      case kTopDivisionEnd:
        if (skipped > 0) {
          --skipped;
          break;
        }
        // Reading this file stops here; say so, or its later areas vanish unnoticed.
        if (file_base) {
          lprintf(kModReadMax, kLevelError, kFaStrayDivisionEnd, LineNo(),
                  chain_.back().name.c_str());
        }
        return LevelEnd::kDivisionEnd;
      case kTopInclude: Include(line, pos, level); break;
      case kTopSentinel: lprintf(kModReadMax, kLevelError, kFaNoHandler, word.c_str()); break;
      default: lprintf(kModReadMax, kLevelError, kFaUnrecognizedAt, word.c_str(), LineNo()); break;
    }
  }
  return LevelEnd::kEndOfFile;
}

void FileAreaReader::ReadArea(TextReader& file, std::string_view line, int pos, Level& level) {
  FileArea& area = *Append(level);
  std::string name;
  GetToken(line, name, SkipWhitespace(line, pos));
  // A nameless area still gets its node and has its body read; otherwise the body's lines would be
  // taken for top-level keywords.
  if (name.empty()) {
    lprintf(kModReadMax, kLevelError, kFaNoAreaName, LineNo());
  } else {
    area.name = Counted(std::move(name));
  }
  AreaLines given;
  ReadAreaBody(file, area, given);
  FinishArea(area, given);
}

void FileAreaReader::ReadAreaBody(TextReader& file, FileArea& area, AreaLines& given) {
  std::string line, word;
  while (NextLine(file, line)) {
    int pos = SkipWhitespace(line, 0);
    if (static_cast<size_t>(pos) >= line.size()) continue;
    pos = GetToken(line, word, pos);
    if (IsCommentStart(word[0])) {
      if (EqualsIgnoringCase(word, kKorvexMark))
        area.maint_flags = FlagsOf(line, pos, kKorvexWords);
      continue;
    }
    switch (LookupKeyword(kAreaKeywords, word)) {
      case kAcs:
      case kFileAccess: {
        std::string value;
        GetToken(line, value, SkipWhitespace(line, pos));
        given.access = Counted(std::move(value));
        break;
      }
      case kDesc:
      case kDescription:
      case kFileInfo: given.description = Counted(RestOfLine(line, pos)); break;
      case kDownload: given.download = Counted(RestOfLine(line, pos)); break;
      case kFileList: given.file_list = Counted(RestOfLine(line, pos)); break;
      // The bits are assigned, not added, so a second Type line replaces the first.
      case kType: area.type_flags = FlagsOf(line, pos, kTypeWords); break;
      case kEnd: {
        std::string what;
        GetToken(line, what, SkipWhitespace(line, pos));
        // A bare End and an End with another word both close the area; the other word is only
        // reported.
        if (!what.empty() && !EqualsIgnoringCase(what, "FileArea") &&
            !EqualsIgnoringCase(what, "Area")) {
          lprintf(kModReadMax, kLevelError, kFaEndNotExpected, LineNo());
        }
        return;
      }
      // Known keywords whose values are not kept, listed so that they do not fall into default and
      // get reported.
      case kBarricade:
      case kMenuName:
      case kOverride:
      case kUpload:
      case kFileBarricade:
      case kFileMenuName:
      case kFileOverride: break;
      case kAreaSentinel: lprintf(kModReadMax, kLevelError, kFaNoHandler, word.c_str()); break;
      default: lprintf(kModReadMax, kLevelError, kFaUnrecognizedAt, word.c_str(), LineNo()); break;
    }
  }
}

template <size_t N>
uint16_t FileAreaReader::FlagsOf(std::string_view line, int pos,
                                 const std::array<FlagWord, N>& words) {
  // "Slow DateAuto" gives 0x0100 | 0x0001 = 0x0101. An unknown word is logged and adds no bits,
  // and the words after it still count.
  uint16_t bits = 0;
  std::string word;
  for (pos = SkipWhitespace(line, pos); static_cast<size_t>(pos) < line.size();
       pos = SkipWhitespace(line, pos)) {
    pos = GetToken(line, word, pos);
    bool known = false;
    for (const FlagWord& w : words) {
      if (EqualsIgnoringCase(w.word, word)) {
        bits |= w.bits;
        known = true;
        break;
      }
    }
    if (!known) lprintf(kModReadMax, kLevelError, kFaUnrecognizedIn, word.c_str(), LineNo());
  }
  return bits;
}

void FileAreaReader::FinishArea(FileArea& area, AreaLines& given) {
  if (area.name.empty()) lprintf(kModReadMax, kLevelError, kFaAreaHasNoName);
  if (given.description) {
    area.description = std::move(*given.description);
  } else {
    lprintf(kModReadMax, kLevelError, kFaAreaHasNoDescription);
  }
  // An empty Download value would make the host's root the area's directory.
  if (!given.download || given.download->empty()) {
    lprintf(kModReadMax, kLevelMajor, kFaAreaHasNoDownload);
    ok_ = false;
    if (given.file_list) area.list_path = std::move(*given.file_list);
  } else {
    // The text before translation is kept too: FindMissingDownloads reports it beside the host
    // path.
    area.download_as_written = *given.download;
    // The separator goes on last, so the default list path below can simply append the file name
    // to it.
    area.download_path =
        WithTrailingSeparator(TranslatePath(*given.download, settings_.change_paths));
    // An empty FileList value counts as none given.
    if (given.file_list && !given.file_list->empty()) {
      area.list_path = TranslatePath(*given.file_list, settings_.change_paths);
    } else {
      area.list_path = area.download_path + settings_.files_bbs_name;
    }
  }
  if (given.access) area.access = std::move(*given.access);

  lprintf(kModReadMax, kLevelTrace, kFaAreaName, area.name.c_str());
  lprintf(kModReadMax, kLevelDetail, kFaAreaDesc, area.description.c_str());
  lprintf(kModReadMax, kLevelTrace, kFaAreaDownload, area.download_path.c_str());
  lprintf(kModReadMax, kLevelTrace, kFaAreaFileList, area.list_path.c_str());
  lprintf(kModReadMax, kLevelTrace, kFaAreaAcs, area.access.c_str());
  lprintf(kModReadMax, kLevelTrace, kFaAreaType, static_cast<unsigned>(area.type_flags));
  lprintf(kModReadMax, kLevelTrace, kFaAreaEnd);
  ++area_count_;
}

void FileAreaReader::ReadDivision(TextReader& file, std::string_view line, int pos, Level& level) {
  FileArea& division = *Append(level);
  division.type_flags = kTypeDivision;
  // Read only to get past it: the description is what follows the display file on the line. The
  // display name itself is not stored.
  std::string display;
  // Each item is read only when the ones before it were there.
  pos = GetToken(line, division.name, SkipWhitespace(line, pos));
  // A gap in the line is logged but the body is still read, so that its FileDivisionEnd finds its
  // partner.
  if (division.name.empty()) {
    lprintf(kModReadMax, kLevelError, kFaNoDivisionName, LineNo());
  } else {
    pos = GetToken(line, division.access, SkipWhitespace(line, pos));
    if (division.access.empty()) {
      lprintf(kModReadMax, kLevelError, kFaNoDivisionAccess, LineNo());
    } else {
      pos = GetToken(line, display, SkipWhitespace(line, pos));
      if (display.empty()) {
        lprintf(kModReadMax, kLevelError, kFaNoDivisionDisplay, LineNo());
      } else {
        division.description = RestOfLine(line, pos);
        if (division.description.empty()) {
          lprintf(kModReadMax, kLevelError, kFaNoDivisionDescription, LineNo());
        }
      }
    }
  }
  lprintf(kModReadMax, kLevelDetail, kFaDivisionBegin, division.name.c_str(),
          division.access.c_str(), division.description.c_str());
  // A fresh level keeps the division's nodes out of the surrounding list; they hang under
  // children, which is null for an empty division.
  Level body;
  ++division_depth_;
  (void)ReadLevel(file, body, false);
  --division_depth_;
  division.children = body.first;
  lprintf(kModReadMax, kLevelTrace, kFaDivisionEnd);
}

void FileAreaReader::Include(std::string_view line, int pos, Level& level) {
  std::string name = RestOfLine(line, pos);
  // Taken before the counter restarts, so the messages name the Include line in the outer file.
  int at = static_cast<int>(line_number_);
  if (include_depth_ >= kMaxIncludeDepth) {
    lprintf(kModReadMax, kLevelError, kFaIncludeTooDeep, name.c_str(), kMaxIncludeDepth, at);
    return;
  }
  std::unique_ptr<InputFile> in = files_.OpenRead(name);
  if (!in) {
    lprintf(kModReadMax, kLevelError, kFaIncludeFailed, name.c_str(), at);
    return;
  }
  std::string key = FileKey(name, files_.CurrentDirectory());
  // Only files still being read are compared, so a file may be included twice in a row but not
  // from within itself. Without this, a loop would run to the depth limit and add its areas again
  // each time.
  for (const OpenCtl& open : chain_) {
    if (open.key == key) {
      lprintf(kModReadMax, kLevelError, kFaIncludeRecursive, name.c_str(), at);
      return;
    }
  }
  lprintf(kModReadMax, kLevelDetail, kFaIncludeStart, name.c_str(), at);
  TextReader file(std::move(in));
  unsigned long saved = line_number_;
  line_number_ = 0;
  ++include_depth_;
  chain_.push_back({name, std::move(key)});
  // A FileDivisionEnd in the included file only ends the included file.
  (void)ReadLevel(file, level, true);
  chain_.pop_back();
  --include_depth_;
  lprintf(kModReadMax, kLevelDetail, kFaIncludeOk);
  line_number_ = saved;
}

// Visits the nodes depth first in list order. An area New in division Dos inside division Games
// gets the tag Games.Dos.New, and the divisions themselves get no entry in the table.
void FileAreaReader::BuildTable(FileArea* first, const std::string& prefix) {
  for (FileArea* node = first; node; node = node->next) {
    lprintf(kModReadMax, kLevelDetail, kFaAreaDesc, node->description.c_str());
    if (node->is_division()) {
      BuildTable(node->children, prefix + node->name + ".");
    } else {
      node->full_tag = prefix + node->name;
      areas_.table().push_back(node);
    }
  }
}

}  // namespace

// The first pair whose prefix matches, letter case ignored, is applied and ends the search, so
// earlier pairs win and a result is not translated again. With c:\files and e:\store, C:\FILES\new
// becomes e:\store\new.
std::string TranslatePath(std::string_view path,
                          const std::vector<std::pair<std::string, std::string>>& change_paths) {
  std::string result(path);
  for (const auto& [from, to] : change_paths) {
    if (result.size() < from.size() ||
        !EqualsIgnoringCase(std::string_view(result).substr(0, from.size()), from)) {
      continue;
    }
    // A longer replacement would overwrite the characters after the prefix.
    result.replace(0, to.size() <= from.size() ? to.size() : from.size(), to);
    break;
  }
  return result;
}

// A new reader for each call starts with its counters at 0 and an empty chain.
bool LoadFileAreas(const FileAreaSettings& settings, FileSystem& files, MemoryTally& tally,
                   AreaSet& areas) {
  FileAreaReader reader(settings, files, tally, areas);
  return reader.Load();
}
