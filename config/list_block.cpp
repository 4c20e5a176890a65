/*
 * Fills one ListDef from the lines of a LIST block. ReadListBlock copies the defaults first, then
 * gives ReadBlock a callback that receives a keyword number and the position of its arguments.
 * Keywords with a single quoted value are stored through QuotedField, the others through a switch.
 * A repeated quoted keyword replaces the earlier value, while rule keywords such as FILEAGE append
 * to their vector.
 */
#include "config/list_block.h"

#include <array>

#include "base/ascii.h"
#include "base/console.h"
#include "base/lex.h"
#include "config/config_messages.h"

namespace {

// These are positions in kListKeywords, from kUserName at 0 to kDummy at 18, so a word added to
// one list must go to the same place in the other.
enum ListKeyword : size_t {
  kUserName,
  kSystemName,
  kFileAge,
  kWeek1,
  kWeek2,
  kWeek3,
  kWeek4,
  kOlder,
  kOffline,
  kAreaCheck,
  kInclude,
  kExclude,
  kHeader,
  kArea,
  kStatistic,
  kNoCopyright,
  kFooter,
  kEnd,
  kDummy,
};

constexpr std::array<std::string_view, 19> kListKeywords = {
    "USERNAME",  "SYSTEMNAME",   "FILEAGE",   "WEEK1",   "WEEK2",     "WEEK3",  "WEEK4",
    "OLDER",     "OFFLINE",      "AREACHECK", "INCLUDE", "EXCLUDE",   "HEADER", "AREA",
    "STATISTIC", "NO_COPYRIGHT", "FOOTER",    "END",     "D_U_M_M_Y",
};

// Words of our own, numbered after the table so that its numbers stay.
constexpr std::array<std::string_view, 1> kOwnListKeywords = {"FORMAT"};
// With 19 words in the table this is 20, and ReadBlock has to report FORMAT under the same number
// for the callback to reach ReadFormat.
constexpr size_t kFormat = kListKeywords.size() + 1;

// The A and O values contain the F bit, so either letter alone turns on the file check too. An
// unknown letter adds nothing and is not an error.
uint8_t AreaCheckBits(char letter) {
  switch (letter) {
    case 'F':
    case 'f': return kAreaCheckFiles;
    case 'A':
    case 'a': return kAreaCheckAge;
    case 'O':
    case 'o': return kAreaCheckOffline;
    case 'D':
    case 'd': return kAreaCheckNoComment;
    default: return 0;
  }
}

// The pointer leads into def itself, so the caller assigns through it; null means that the keyword
// needs its own case.
std::string* QuotedField(ListDef& def, size_t index) {
  switch (index) {
    case kUserName: return &def.user_name;
    case kSystemName: return &def.system_name;
    case kWeek1: return &def.week1;
    case kWeek2: return &def.week2;
    case kWeek3: return &def.week3;
    case kWeek4: return &def.week4;
    case kOlder: return &def.older;
    case kOffline: return &def.offline;
    case kHeader: return &def.header_template;
    case kStatistic: return &def.statistic_template;
    case kFooter: return &def.footer_template;
    default: return nullptr;
  }
}

// A quoted mask ends the rule, so words after it are not read. For example, F D "X*" gives flags
// 0x01 | 0x08 = 0x09 for X*; without a quoted text the mask stays "*".
void ReadAreaCheck(CtlReader& r, int pos, ListDef& def) {
  AreaCheckRule rule;
  for (;;) {
    pos = SkipWhitespace(r.line, pos);
    if (static_cast<size_t>(pos) >= r.line.size() || r.line[pos] == ';') break;
    if (r.line[pos] == '"') {
      rule.mask = ReadQuoted(r, pos);
      break;
    }
    std::string word = ReadWord(r, pos);
    rule.check_flags |= AreaCheckBits(word[0]);
  }
  def.area_checks.push_back(std::move(rule));
}

bool ReadFormat(CtlReader& r, int pos, ListDef& def) {
  std::string word = ReadWord(r, pos);
  if (EqualsIgnoringCase(word, "TEXT")) {
    def.format = ListFormat::kText;
  } else if (EqualsIgnoringCase(word, "JSON")) {
    def.format = ListFormat::kJson;
  } else {
    // A missing value ends up here as well, since an empty word equals neither name.
    ConsolePrint(kListFormatWrong, r.line_number, word.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool ReadListBlock(CtlReader& r, ListDef& def, const ListDefaults& defaults) {
  // The defaults must be in place before ReadBlock runs, because the block's own lines overwrite
  // them. The three templates have no default.
  def.user_name = defaults.user_name;
  def.system_name = defaults.system_name;
  def.week1 = defaults.week1;
  def.week2 = defaults.week2;
  def.week3 = defaults.week3;
  def.week4 = defaults.week4;
  def.older = defaults.older;
  def.offline = defaults.offline;

  const auto handle = [&](size_t index, int pos) {
    if (std::string* field = QuotedField(def, index)) {
      *field = ReadQuoted(r, pos);
      return true;
    }
    switch (index) {
      case kFileAge: {
        FileAgeRule rule;
        // Going through uint32_t keeps the low 32 bits, so a value of 4294967295 is stored as -1.
        rule.days = static_cast<int32_t>(static_cast<uint32_t>(ParseDecimal(ReadWord(r, pos))));
        if (QuoteFollows(r, pos)) rule.mask = ReadQuoted(r, pos);
        def.file_ages.push_back(std::move(rule));
        break;
      }
      case kAreaCheck: ReadAreaCheck(r, pos, def); break;
      case kInclude:
      case kExclude: {
        // Both keywords share one vector, which preserves their order relative to each other.
        def.area_masks.push_back({ReadQuoted(r, pos), index == kInclude});
        break;
      }
      case kArea: {
        AreaTemplateRule rule;
        rule.template_file = ReadQuoted(r, pos);
        if (QuoteFollows(r, pos)) rule.mask = ReadQuoted(r, pos);
        def.area_templates.push_back(std::move(rule));
        break;
      }
      case kNoCopyright: def.no_closing_banner = true; break;
      case kFormat: return ReadFormat(r, pos, def);
    }
    // A keyword without a case, such as kDummy, changes nothing and lets reading go on.
    return true;
  };
  return ReadBlock(r, kListKeywords, kOwnListKeywords, "LIST", kEndListExpected, handle);
}
