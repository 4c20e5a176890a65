/*
 * Turns template text into nodes, each holding literal text and the token that follows it, and
 * cuts the node list at the begin and end markers. LoadTemplates goes through the configured
 * names, ReadTemplate opens one file, and ParseTemplate feeds its lines in order to a
 * TemplateParser. The parser gathers literal text across lines until a token closes it into a
 * node. Bad tokens are only logged and parsing goes on; a file that cannot be opened or read gives
 * no parts.
 */
#include "templates/template.h"

#include <memory>
#include <utility>

#include "base/ascii.h"
#include "base/lex.h"
#include "base/log.h"
#include "base/run_failure.h"
#include "templates/template_messages.h"

using enum TemplateTokenForm;

// The order must match TemplateToken, because LookupTemplateToken casts the index found here to
// the enum and ReadToken indexes the table by token. A row added in one place only would shift
// every token after it.
const std::array<TemplateTokenInfo, kTemplateTokenCount> kTemplateTokens = {{
    {"none", kNoHandler},
    {"username", kWidthJustify},
    {"systemname", kWidthJustify},
    {"prgversion", kWidth},
    {"time", kWidth},
    {"date", kWidth},
    {"day", kWidth},
    {"ifile", kPlain},
    {"areaname", kWidthJustify},
    {"areafullname", kWidthJustify},
    {"areadesc", kWidthJustify},
    {"areapath", kWidthJustify},
    {"areafilelist", kWidthJustify},
    {"areaaccess", kWidthJustify},
    {"areabytes", kWidthJustify},
    {"areakbytes", kWidthJustify},
    {"newfilesbytes", kWidthJustify},
    {"newfileskbytes", kWidthJustify},
    {"areafiles", kWidthJustify},
    {"newareafiles", kWidthJustify},
    {"offareafiles", kWidthJustify},
    {"filename", kWidth},
    {"filesize", kWidthJustify},
    {"fileksize", kWidthJustify},
    {"filedate", kWidth},
    {"filedlc", kWidthJustify},
    {"new", kWidth},
    {"filedesc", kWidthJustify},
    {"longfiledesc", kWidthJustify},
    {"blocksize", kWidthJustify},
    {"blockfiles", kWidthJustify},
    {"totalareas", kWidthJustify},
    {"totalfiles", kWidthJustify},
    {"totalnewfiles", kWidthJustify},
    {"totalofffiles", kWidthJustify},
    {"totalsize", kWidthJustify},
    {"totalksize", kWidthJustify},
    {"totalmsize", kWidthJustify},
    {"totanewsize", kWidthJustify},
    {"totalnewksize", kWidthJustify},
    {"totalnewmsize", kWidthJustify},
    {"adjustbegin", kSkipped},
    {"adjustend", kWidthJustify},
    {"whitespace", kWidth},
    {"blockbegin", kPlain},
    {"blockend", kPlain},
    {"begin", kPlain},
    {"end", kPlain},
}};

const char* TemplateTokenName(TemplateToken token) {
  size_t index = static_cast<size_t>(token);
  return index < kTemplateTokens.size() ? kTemplateTokens[index].name : "";
}

int TemplateTokenIndex(TemplateToken token) { return static_cast<int>(token); }

namespace {

bool IsAtoiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// atoi kept in one byte: leading blanks, a sign, digits. Wraps instead of
// overflowing, which keeps the low byte atoi gives for every int.
uint8_t WidthByte(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsAtoiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10u + static_cast<uint32_t>(text[i++] - '0');
  }
  // Negating the unsigned value keeps atoi's low byte: "-1" gives 255, "300" gives 44, and "256"
  // gives 0, which then counts as no width.
  if (negative) value = 0u - value;
  return static_cast<uint8_t>(value & 0xFFu);
}

// Text from pos up to the next stop character (or the end of the line); pos
// moves past the stop character.
std::string_view TakeUpTo(std::string_view line, size_t& pos, char stop) {
  // pos may equal line.size(), which gives an empty field; a larger pos would make substr throw.
  // Callers cannot tell an empty field from one that is absent.
  size_t found = line.find(stop, pos);
  size_t end = found == std::string_view::npos ? line.size() : found;
  std::string_view field = line.substr(pos, end - pos);
  pos = found == std::string_view::npos ? line.size() : found + 1;
  return field;
}

// One object parses one template: ParseLine for each line in order, then Finish once, which moves
// the result out.
class TemplateParser {
 public:
  void ParseLine(std::string_view line, int line_number);
  TemplateParts Finish();

 private:
  void ReadToken(std::string_view line, size_t& pos, int line_number);
  void ReadWidthJustify(TemplateNode& node, std::string_view name, std::string_view line,
                        size_t& pos, int line_number);
  void ReadWidth(TemplateNode& node, std::string_view name, std::string_view line, size_t& pos,
                 int line_number);

  // Literal text since the last token; it runs on across lines until ReadToken or Finish moves it
  // into a node.
  std::string text_;
  // Nodes since the last begin or end marker, not yet assigned to a part.
  TemplateNodes current_;
  TemplateParts parts_;
};

void TemplateParser::ParseLine(std::string_view line, int line_number) {
  if (line.empty()) {
    text_ += '\n';
    return;
  }
  size_t pos = 0;
  while (pos < line.size()) {
    char c = line[pos];
    if (c != '@' || pos + 1 == line.size()) {
      // A lone '@' at the end of a line has nothing to name: it stays text.
      text_ += c;
      // The line break joins the text when the last character is plain text; ReadToken adds its
      // own after a token with a width.
      if (++pos == line.size()) text_ += '\n';
    } else if (line[pos + 1] == '@') {
      text_ += '@';
      pos += 2;
    } else if (line[pos + 1] == '(') {
      // Only the '@' is dropped here: "a@(b" comes out as "a(b".
      ++pos;  // the '(' is then read as text
    } else {
      ReadToken(line, pos, line_number);
    }
  }
}

void TemplateParser::ReadToken(std::string_view line, size_t& pos, int line_number) {
  size_t start = pos + 1;
  // Either character ends the name, and pos moves past it. For "@filename(12)" the name is
  // "filename" and pos lands on the '1', where the width reader starts.
  size_t stop = line.find_first_of("(@", start);
  if (stop == std::string_view::npos) stop = line.size();
  std::string_view name = line.substr(start, stop - start);
  pos = stop < line.size() ? stop + 1 : line.size();

  // The node is stored before the name is looked up, so the text before an unknown token is kept.
  // text_ is cleared because a moved-from string has no specified content.
  current_.push_back(TemplateNode{.text = std::move(text_)});
  text_.clear();
  // This reference holds only until current_ grows or is moved away, so the readers below must
  // fill the node first.
  TemplateNode& node = current_.back();

  std::optional<TemplateToken> token = LookupTemplateToken(name);
  if (!token) {
    lprintf(kModReadTpl, kLevelWarning, kTplWrongToken, std::string(name).c_str(), line_number);
    // The node keeps kNone and the rest of the line is read as text: "@foo(5)x" leaves "5)x" as
    // literal text.
    return;
  }
  switch (kTemplateTokens[static_cast<size_t>(*token)].form) {
    case kNoHandler:
      lprintf(kModReadTpl, kLevelWarning, kTplNoHandler, 0, TemplateTokenName(*token));
      return;
    case kPlain:
      node.token = *token;
      if (*token == TemplateToken::kBegin || *token == TemplateToken::kEnd) {
        // One character directly after the marker on the same line is skipped: in "@begin@ X" the
        // blank goes and the "X" stays.
        if (pos < line.size()) ++pos;
        // The marker's own node is already in current_, so it ends the part it closes. A repeated
        // marker replaces the part stored earlier.
        TemplateNodes& part = *token == TemplateToken::kBegin ? parts_.before : parts_.body;
        part = std::move(current_);
        current_.clear();
      }
      return;
    case kSkipped:
      node.token = *token;
      (void)TakeUpTo(line, pos, ')');
      return;
    case kWidth:
      node.token = *token;
      ReadWidth(node, name, line, pos, line_number);
      break;
    case kWidthJustify:
      node.token = *token;
      ReadWidthJustify(node, name, line, pos, line_number);
      break;
  }
  // Only the two forms with a width get here. Plain and skipped tokens have returned, so a line
  // holding just @begin@ adds no line break to the output.
  if (pos == line.size()) text_ += '\n';
}

void TemplateParser::ReadWidth(TemplateNode& node, std::string_view name, std::string_view line,
                               size_t& pos, int line_number) {
  std::string_view width = TakeUpTo(line, pos, ')');
  // The token stays in the node with width 0, so its value is later written unfitted.
  if (width.empty()) {
    lprintf(kModReadTpl, kLevelWarning, kTplWrongDefinition, line_number,
            std::string(name).c_str());
    return;
  }
  node.width = WidthByte(width);
  // For whitespace this number is no width: PreparedPart takes it as the code of the fill
  // character.
  if (node.width == 0) node.justify = Justify::kNone;
}

void TemplateParser::ReadWidthJustify(TemplateNode& node, std::string_view name,
                                      std::string_view line, size_t& pos, int line_number) {
  // Width and letters are read in two steps: "@filesize(9,RC)" gives width 9, right justification
  // and thousands separators.
  std::string_view width = TakeUpTo(line, pos, ',');
  if (width.empty()) {
    lprintf(kModReadTpl, kLevelWarning, kTplWrongDefinition, line_number,
            std::string(name).c_str());
    return;
  }
  node.width = WidthByte(width);
  std::string_view justify = TakeUpTo(line, pos, ')');
  if (justify.empty()) {
    lprintf(kModReadTpl, kLevelWarning, kTplWrongDefinition, line_number,
            std::string(name).c_str());
    return;
  }
  // Letters are matched in upper case only. Another letter is logged and leaves the default, left.
  switch (justify[0]) {
    case 'L': node.justify = Justify::kLeft; break;
    case 'R': node.justify = Justify::kRight; break;
    case 'C': node.justify = Justify::kCentre; break;
    case 'N': node.justify = Justify::kNone; break;
    default: lprintf(kModReadTpl, kLevelWarning, kTplIllegalJustify, line_number); break;
  }
  if (justify.size() > 1 && justify[1] == 'C') node.thousands = true;
}

TemplateParts TemplateParser::Finish() {
  // The last node is added even when its text is empty, so the after part always has at least one
  // node.
  current_.push_back(TemplateNode{.text = std::move(text_)});
  text_.clear();
  parts_.after = std::move(current_);
  current_.clear();
  return std::move(parts_);
}

}  // namespace

std::optional<TemplateToken> LookupTemplateToken(std::string_view name) {
  for (size_t i = 0; i < kTemplateTokens.size(); ++i) {
    // The cast is valid only while the table follows the enum's order.
    if (EqualsIgnoringCase(name, kTemplateTokens[i].name)) return static_cast<TemplateToken>(i);
  }
  return std::nullopt;
}

std::optional<TemplateParts> ParseTemplate(TextReader& reader) {
  TemplateParser parser;
  std::string line;
  int line_number = 0;
  while (WGets(line, reader)) parser.ParseLine(line, ++line_number);
  // The loop stops both at the end of the file and on a read error; failed() tells them apart, so
  // that a half-read template is not returned.
  if (reader.failed()) return std::nullopt;
  return parser.Finish();
}

std::optional<TemplateParts> ReadTemplate(FileSystem& files, std::string_view path) {
  // The copy gives "%s" a terminated string, which a string_view need not be.
  std::string path_text(path);
  lprintf(kModReadTpl, kLevelDetail, kTplReading, path_text.c_str());
  std::unique_ptr<InputFile> file = files.OpenRead(path);
  if (!file) {
    NoteFileFailure(files, FailedAction::kRead, path);
    return std::nullopt;
  }
  TextReader reader(std::move(file));
  std::optional<TemplateParts> parts = ParseTemplate(reader);
  if (!parts) NoteFailure(files, FailedAction::kRead, path, kTplReadError);
  return parts;
}

bool LoadTemplates(FileSystem& files, std::span<const ListTemplateNames> lists,
                   std::string_view file_id_diz, LoadedTemplates& out) {
  bool ok = true;
  // A failed read clears ok and gives empty parts instead of stopping, so the remaining templates
  // are still tried.
  auto read_one = [&](const std::string& path) -> TemplateParts {
    std::optional<TemplateParts> parts = ReadTemplate(files, path);
    if (parts) return std::move(*parts);
    lprintf(kModKorvex, kLevelDetail, kTplFailedPath, path.c_str());
    lprintf(kModKorvex, kLevelMajor, kTplFileAccessError);
    ok = false;
    return TemplateParts{};
  };

  // Starts from empty, so a reused object keeps no lists from an earlier load.
  out = LoadedTemplates{};
  out.lists.reserve(lists.size());
  for (const ListTemplateNames& names : lists) {
    lprintf(kModKorvex, kLevelDetail, kTplListName, names.output_file.c_str());
    ListTemplates& list = out.lists.emplace_back();
    if (!names.header.empty()) list.header = read_one(names.header).after;
    // A failed area template still adds an empty entry, which keeps the index in step with
    // names.areas.
    for (const std::string& area : names.areas) list.areas.push_back(read_one(area));
    if (!names.statistic.empty()) list.statistic = read_one(names.statistic);
    if (!names.footer.empty()) list.footer = read_one(names.footer).after;
  }

  if (!file_id_diz.empty()) {
    // Read without read_one because a failure here logs a different path message.
    std::optional<TemplateParts> parts = ReadTemplate(files, file_id_diz);
    if (parts) {
      out.file_id_diz = std::move(*parts);
    } else {
      lprintf(kModKorvex, kLevelDetail, kTplDizFailedPath, std::string(file_id_diz).c_str());
      lprintf(kModKorvex, kLevelMajor, kTplFileAccessError);
      ok = false;
    }
  }
  return ok;
}
