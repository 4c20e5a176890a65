/*
 * Parses the converter's control file into a SorbelConfig, one line at a time. The platform
 * overload of ReadCTL opens the file and hands a TextReader to the other, which acts on each
 * line's keyword. For CTL.STRING, ReadCTL_STRING goes on with the same reader and line counter
 * until the block ends, so the outer loop resumes after it. An error is printed and clears an ok
 * flag, and parsing continues.
 */
#include "converter/sorbel_ctl.h"

#include <array>
#include <limits>

#include "base/console.h"
#include "base/lex.h"
#include "converter/converter_messages.h"

namespace {

// The order must match CtlKeyword, because the index LookupKeyword finds is compared with it:
// "CTL.PATH" is entry 1, kCtlPath.
constexpr std::array<std::string_view, 4> kCtlKeywords = {"AF.PATH", "CTL.PATH", "CTL.STRING",
                                                          "D_U_M_M_Y"};
enum CtlKeyword : size_t { kAfPath, kCtlPath, kCtlString, kCtlDummy };

constexpr std::array<std::string_view, 6> kCodeNames = {"COUNTER", "TAG",      "TAG_",
                                                        "DESC",    "DOWNLOAD", "D_U_M_M_Y"};
// Runs parallel to kCodeNames: "TAG_" is entry 2 there and entry 2 here, kCodeTagUnderscore.
constexpr std::array<int32_t, 6> kCodeOfName = {kCodeCounter, kCodeTag,      kCodeTagUnderscore,
                                                kCodeDesc,    kCodeDownload, kCodeNone};

constexpr std::array<std::string_view, 1> kEndKeyword = {"END"};

// Empty lines and ';' comments carry nothing.
bool IsComment(const std::string& line, int first) {
  // The length test comes first, so an empty or blank line is never indexed past its end.
  return static_cast<size_t>(first) >= line.size() || line[first] == ';';
}

bool ReadPath(const std::string& line, std::string& word, int pos, int line_number,
              std::string& path) {
  // Copied because ReadBraces overwrites word, and the error message still needs the keyword.
  std::string keyword = word;
  ReadBraces(line, word, SkipWhitespace(line, pos), line_number);
  path = word;
  if (path.size() > kMaxCtlPath) {
    ConsolePrint(kPathTooLong, keyword.c_str(), static_cast<int>(kMaxCtlPath), line_number);
    return false;
  }
  return true;
}

}  // namespace

bool ParseCodeMacros(MacroString& ms, int line_number) {
  // Names of any length; the sentinel is accepted and writes nothing.
  const MacroRules rules = {kCodeNames, kCodeOfName, std::numeric_limits<size_t>::max(),
                            kWrongCodeMacro};
  return ParseMacroString(ms, line_number, rules);
}

bool ReadCTL_STRING(TextReader& file, std::string& line, std::string& word, int& line_number,
                    TemplateBlock& block) {
  bool ok = true;
  block.clear();
  while (WGets(line, file)) {
    // This is the caller's counter, so messages after the block keep the right line number.
    ++line_number;
    int pos = SkipWhitespace(line, 0);
    if (IsComment(line, pos)) continue;
    GetToken(line, word, pos);
    if (LookupKeyword(kEndKeyword, word) == 0) break;

    TemplateLine& entry = block.emplace_back();
    std::string value;
    int after = ReadBraces(line, value, pos, line_number);
    entry.text.text = value;
    after = SkipWhitespace(line, after);
    // The quoted pattern is optional; without it the entry keeps its default "*".
    if (static_cast<size_t>(after) < line.size() && line[after] == '"') {
      value.clear();
      ReadBraces(line, value, after, line_number);
      entry.pattern = value;
      if (entry.pattern.size() > kMaxCtlPattern) {
        ConsolePrint(kPatternTooLong, static_cast<int>(kMaxCtlPattern), line_number);
        ok = false;
      }
    }
    // Runs even when the pattern was too long, so one line can report both errors.
    if (!ParseCodeMacros(entry.text, line_number)) ok = false;
  }
  return ok;
}

bool ReadCTL(TextReader& file, SorbelConfig& cfg) {
  bool ok = true;
  cfg.blocks.clear();
  int line_number = 0;
  std::string line;
  std::string word;
  while (WGets(line, file)) {
    ++line_number;
    int col = SkipWhitespace(line, 0);
    if (IsComment(line, col)) continue;
    int pos = GetToken(line, word, col);
    switch (LookupKeyword(kCtlKeywords, word)) {
      case kAfPath:
        if (!ReadPath(line, word, pos, line_number, cfg.af_path)) ok = false;
        break;
      case kCtlPath:
        if (!ReadPath(line, word, pos, line_number, cfg.ctl_path)) ok = false;
        break;
      case kCtlString: {
        int keyword_line = line_number;
        TemplateBlock block;
        if (!ReadCTL_STRING(file, line, word, line_number, block)) {
          ConsolePrint("%s", kCtlStringIllegal);
          ok = false;
        }
        // Checked only after the block has been read; otherwise its lines would be taken for
        // keywords. Block 25 is stored, block 26 is reported and dropped.
        if (cfg.blocks.size() >= kMaxCtlBlocks) {
          ConsolePrint(kTooManyBlocks, static_cast<int>(kMaxCtlBlocks), keyword_line);
          ok = false;
        } else {
          cfg.blocks.push_back(std::move(block));
        }
        break;
      }
      case kCtlDummy:
        ConsolePrint(kNoHandlerForToken, word.c_str(), line_number, col);
        ok = false;
        break;
      default:
        ConsolePrint(kWrongToken, word.c_str(), line_number, col);
        ok = false;
        break;
    }
  }
  // WGets ends the loop for a read error as well as for the end of the file, inside a block too;
  // failed() tells them apart. The line that failed was not counted, hence the + 1.
  if (file.failed()) {
    ConsolePrint(kCtlReadError, line_number + 1);
    ok = false;
  }
  return ok;
}

CtlStatus ReadCTL(Platform& platform, std::string_view file_name, SorbelConfig& cfg) {
  // Needed here as well, since a file that does not open returns before the other overload clears
  // the blocks.
  cfg.blocks.clear();
  std::unique_ptr<InputFile> input = platform.OpenRead(file_name);
  if (!input) {
    ConsolePrint(kCannotOpenCtl, std::string(file_name).c_str());
    return CtlStatus::kNotOpened;
  }
  TextReader reader(std::move(input));
  return ReadCTL(reader, cfg) ? CtlStatus::kOk : CtlStatus::kInvalid;
}
