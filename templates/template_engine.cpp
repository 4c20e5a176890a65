/*
 * Writes template nodes to a sink, replacing each token with a value from the area, the record,
 * the totals or the run. Nodes first become PreparedPart steps, which fix the fill character and
 * the adjust group for each token. WriteSteps then walks the steps: RecordValue or TokenValue
 * gives a view of the value, FitField works out its padding, and WriteField sends it out. Values
 * inside an adjust group are collected in a string and fitted again as one field. Number, date and
 * clock values share one buffer, so each must be written before the next is made.
 */
#include "templates/template_engine.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "base/ascii.h"
#include "base/calendar.h"
#include "base/log.h"
#include "base/text_util.h"
#include "base/version.h"
#include "templates/template_engine_messages.h"

namespace {

using enum TemplateToken;

// fileksize switches to kilobytes from this size on.
constexpr uint64_t kKiloSizeFrom = 100000;

// Room for the digits of a value, for a date, and for the clock texts.
struct ValueBuffer {
  // Numbers are built backwards from this fixed end. The largest 64-bit value needs 20 digits and
  // 6 commas, so 32 is enough, and the characters behind stay free for a suffix.
  static constexpr size_t kDigitsEnd = 32;
  char chars[64];
};

// VALUE in decimal, with a ',' between groups of three digits when
// THOUSANDS; ends at chars + kDigitsEnd.
std::string_view NumberText(ValueBuffer& buf, uint64_t value, bool thousands) {
  char* end = buf.chars + ValueBuffer::kDigitsEnd;
  char* p = end;
  int digits = 0;
  // Runs at least once, so 0 gives "0" and not an empty text.
  do {
    // The separator goes in before the fourth, seventh and later digits counted from the right, so
    // 1234567 becomes "1,234,567" and 123 gets no comma.
    if (thousands && digits > 0 && digits % 3 == 0) *--p = ',';
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
    ++digits;
  } while (value != 0);
  // The view points into buf and lasts only until buf is used again.
  return std::string_view(p, static_cast<size_t>(end - p));
}

// What snprintf left in BUF, which returned N.
std::string_view Printed(const ValueBuffer& buf, int n) {
  if (n < 0) return std::string_view();
  // snprintf returns the length it wanted, which may exceed what fitted; the limit keeps the view
  // inside the buffer and off the closing zero.
  return std::string_view(buf.chars, std::min(static_cast<size_t>(n), sizeof buf.chars - 1));
}

// printf's "%02d" of a value that is never negative.
char* TwoDigits(char* p, unsigned value) {
  // Like "%02d", a larger number is written in full: 5 gives "05", 103 gives "103". The returned
  // pointer is where the next character goes.
  if (value >= 100) return std::to_chars(p, p + 8, value).ptr;
  p[0] = static_cast<char>('0' + value / 10);
  p[1] = static_cast<char>('0' + value % 10);
  return p + 2;
}

std::string_view FirstLine(const FileRecord& record) {
  // A record without description lines gives an empty text, since front() on an empty container is
  // undefined.
  return record.lines.empty() ? std::string_view() : std::string_view(record.lines.front().text);
}

std::string_view AgeMark(const ListDef& list, uint8_t flags) {
  // The first match wins, so a record with several week flags gets the mark of the lowest week;
  // one with none counts as older.
  if (flags & RecWeek1) return list.week1;
  if (flags & RecWeek2) return list.week2;
  if (flags & RecWeek3) return list.week3;
  if (flags & RecWeek4) return list.week4;
  return list.older;
}

// The token yields no value, but the text before it is still written, and a width given to it is
// still filled.
std::string_view NotImplemented(TemplateToken token) {
  lprintf(kModReadTpl, kLevelWarning, kTplNotImplemented, TemplateTokenIndex(token),
          TemplateTokenName(token));
  return std::string_view();
}

// Texts are views into the area and numbers are built in buf, so the result depends on both
// staying unchanged. Kilobytes are rounded down: 2047 bytes give 1.
std::string_view AreaValue(ValueBuffer& buf, const FileArea& area, const TemplateNode& node) {
  switch (node.token) {
    case kAreaName: return area.name;
    case kAreaFullName: return area.full_tag;
    case kAreaDesc: return area.description;
    case kAreaPath: return area.download_path;
    case kAreaFileList: return area.list_path;
    case kAreaAccess: return area.access;
    case kAreaBytes: return NumberText(buf, area.stat_bytes, node.thousands);
    case kAreaKBytes: return NumberText(buf, area.stat_bytes / 1024, node.thousands);
    case kNewFilesBytes: return NumberText(buf, area.stat_new_bytes, node.thousands);
    case kNewFilesKBytes: return NumberText(buf, area.stat_new_bytes / 1024, node.thousands);
    case kAreaFiles: return NumberText(buf, area.stat_files, node.thousands);
    case kNewAreaFiles: return NumberText(buf, area.stat_new_files, node.thousands);
    case kOffAreaFiles: return NumberText(buf, area.stat_offline, node.thousands);
    default: return std::string_view();
  }
}

// TOKEN is node.token; a constant one leaves only its case.
[[gnu::always_inline]] inline std::string_view RecordValue(
    ValueBuffer& buf, const TemplateValues& values, const FileRecord& record,
    const TemplateNode& node, TemplateToken token) {
  switch (token) {
    case kFileName: return record.name.view();
    case kFileSize: return NumberText(buf, record.size, node.thousands);
    case kFileKSize: {
      // 99999 is shown as bytes, while 100000 becomes 100000 / 1024 = 97, written "97K".
      if (record.size < kKiloSizeFrom) return NumberText(buf, record.size, node.thousands);
      std::string_view digits = NumberText(buf, record.size / 1024, node.thousands);
      // The 'K' lands right behind the last digit because NumberText ends at kDigitsEnd; the view
      // is then made one longer.
      buf.chars[ValueBuffer::kDigitsEnd] = 'K';
      return std::string_view(digits.data(), digits.size() + 1);
    }
    case kFileDate: {
      // Day, month and year are appended one after another: 5, 3 and 97 give "05-03-97".
      char* p = TwoDigits(buf.chars, record.day);
      *p++ = '-';
      p = TwoDigits(p, record.month);
      *p++ = '-';
      p = TwoDigits(p, record.year);
      return std::string_view(buf.chars, static_cast<size_t>(p - buf.chars));
    }
    // The thousands flag of the node has no effect on the download count.
    case kFileDlc: return NumberText(buf, record.downloads, false);
    case kNew: return values.list ? AgeMark(*values.list, record.flags) : std::string_view();
    case kFileDesc: {
      std::string_view first = FirstLine(record);
      // An ignored description gives an empty value, so the column keeps its width and holds only
      // fill characters.
      if (IsIgnoredDescription(values.desc_ignore, first)) return std::string_view();
      return first;
    }
    // kLongFileDesc ends here with no value, because its several lines are written by
    // WriteLongDescription.
    default: return std::string_view();
  }
}

std::string_view TotalValue(ValueBuffer& buf, const ListTotals& totals, const TemplateNode& node) {
  switch (node.token) {
    case kTotalAreas: return NumberText(buf, totals.areas, node.thousands);
    case kTotalFiles: return NumberText(buf, totals.files, node.thousands);
    case kTotalNewFiles: return NumberText(buf, totals.new_files, node.thousands);
    case kTotalOffFiles: return NumberText(buf, totals.offline, node.thousands);
    case kTotalSize: return NumberText(buf, totals.bytes, node.thousands);
    case kTotalKSize: return NumberText(buf, totals.bytes / 1024, node.thousands);
    // Divides by 1024 * 1024 and rounds down, so anything under 1048576 bytes shows as 0.
    case kTotalMSize: return NumberText(buf, totals.bytes / 1048576, node.thousands);
    case kTotaNewSize: return NumberText(buf, totals.new_bytes, node.thousands);
    case kTotalNewKSize: return NumberText(buf, totals.new_bytes / 1024, node.thousands);
    case kTotalNewMSize: return NumberText(buf, totals.new_bytes / 1048576, node.thousands);
    default: return std::string_view();
  }
}

// These range tests rely on the enum keeping each family together. A token added inside a range
// also needs a case in that family's value function, or it comes out empty.
bool IsAreaToken(TemplateToken token) { return token >= kAreaName && token <= kOffAreaFiles; }
bool IsRecordToken(TemplateToken token) { return token >= kFileName && token <= kLongFileDesc; }
bool IsTotalToken(TemplateToken token) { return token >= kTotalAreas && token <= kTotalNewMSize; }

bool IsOfflineRecord(const FileRecord* record) {
  return record != nullptr && (record->flags & RecOffline) != 0;
}

// The value of the node's token, in BUF or in the text it comes from.
[[gnu::always_inline]] inline std::string_view TokenValue(
    ValueBuffer& buf, const TemplateValues& values, const FileArea* area, const FileRecord* record,
    const TemplateNode& node) {
  TemplateToken token = node.token;
  if (IsAreaToken(token)) return area ? AreaValue(buf, *area, node) : std::string_view();
  if (IsRecordToken(token)) {
    return record ? RecordValue(buf, values, *record, node, token) : std::string_view();
  }
  if (IsTotalToken(token)) {
    // Without totals the tokens still print numbers, those of a default ListTotals.
    static const ListTotals kNoTotals;
    return TotalValue(buf, values.totals ? *values.totals : kNoTotals, node);
  }
  switch (token) {
    case kUserName: return values.list ? std::string_view(values.list->user_name) : "";
    case kSystemName: return values.list ? std::string_view(values.list->system_name) : "";
    case kPrgVersion: return values.program_version;
    case kTime: {
      // The clock is read anew for each token, not once for the whole template.
      LocalTime now = values.clock.Now();
      int n = std::snprintf(buf.chars, sizeof buf.chars, "%02d:%02d:%02d", now.hour, now.minute,
                            now.second);
      return Printed(buf, n);
    }
    case kDate: {
      LocalTime now = values.clock.Now();
      // The string gives "%3s" a terminated text to read.
      std::string month(MonthAbbrev(now.month));
      int n = std::snprintf(buf.chars, sizeof buf.chars, "%02d-%3s-%04d", now.day, month.c_str(),
                            now.year);
      return Printed(buf, n);
    }
    case kDay:
    case kIFile:
    case kBlockSize:
    case kBlockFiles:
    case kBlockBegin:
    case kBlockEnd: return NotImplemented(token);
    default: return std::string_view();
  }
}

// TEXT fitted into a field: LEFT fill characters, TEXT, RIGHT more.
struct FittedField {
  // A view of the caller's text, which must outlive the field.
  std::string_view text;
  size_t left = 0;
  size_t right = 0;
};

// False for a justification out of the table, which gives no field at all.
[[gnu::always_inline]] inline bool FitField(std::string_view text, size_t width, Justify justify,
                                            FittedField& field) {
  // Width 0 means no fitting. Without this line the next one would cut the text to nothing.
  if (width == 0) justify = Justify::kNone;
  // Text that is too long loses its end under left, right and centre alike, so a right-justified
  // field also keeps the first characters. This also keeps width - n from wrapping below zero.
  size_t n = std::min(text.size(), width);
  switch (justify) {
    case Justify::kLeft: field = FittedField{text.substr(0, n), 0, width - n}; return true;
    case Justify::kRight: field = FittedField{text.substr(0, n), width - n, 0}; return true;
    case Justify::kCentre:
      // An odd spare column goes to the right: "abc" in 8 leaves 5, split into 2 before and 3
      // after.
      field = FittedField{text.substr(0, n), (width - n) / 2, width - n - (width - n) / 2};
      return true;
    // The whole text passes, even when it is longer than the width.
    case Justify::kNone: field = FittedField{text, 0, 0}; return true;
    default: return false;
  }
}

template <typename Sink>
[[gnu::always_inline]] inline void WriteFitted(Sink& out, const FittedField& field, char fill) {
  if (field.left > 0) out.WriteFill(fill, field.left);
  out.Write(field.text);
  if (field.right > 0) out.WriteFill(fill, field.right);
}

// Writes TEXT fitted as JustifyField fits it, without building the field. A
// fill character of 0 ends the field there, as it did in the C strings the
// fields were built in.
template <typename Sink>
[[gnu::always_inline]] inline void WriteField(Sink& out, std::string_view text, size_t width,
                                              Justify justify, char fill) {
  FittedField field;
  if (!FitField(text, width, justify, field)) return;
  if (fill == '\0') {
    // Left padding would begin with the zero, so the field ends before its text and nothing is
    // written.
    if (field.left > 0) return;
    out.Write(field.text.substr(0, field.text.find('\0')));
    return;
  }
  WriteFitted(out, field, fill);
}

using Step = PreparedPart::Step;

// The literal text before the step's token: a file takes it in text mode
// already.
inline void WriteStepText(TextWriterSink& out, const Step& step) { out.WriteRaw(step.text); }
// Other sinks take the node's own text with '\n' line ends. The overload is chosen by the sink's
// static type.
inline void WriteStepText(TemplateSink& out, const Step& step) { out.Write(step.node->text); }

// An offline record has no size or date: the offline text fills their
// columns and the age mark's, WIDTH wide, and the age mark column is blank.
template <typename Sink>
void WriteOfflineColumns(Sink& out, const TemplateValues& values, const TemplateNode& node,
                         size_t width, char fill) {
  std::string_view text = values.list ? std::string_view(values.list->offline) : "";
  WriteField(out, text, width, Justify::kRight, fill);
  // The age mark column gets one space and then fill characters; with width 0 it is that single
  // space.
  WriteField(out, " ", node.width, Justify::kLeft, fill);
}

// The description lines after the first, each after the step's text; the
// text alone when the description is ignored.
template <typename Sink>
void WriteLongDescription(Sink& out, const TemplateValues& values, const FileRecord* record,
                          const Step& step) {
  // Without lines there is no first line to step over, and std::next on an empty list would be
  // undefined.
  if (!record || record->lines.empty()) return;
  const TemplateNode& node = *step.node;
  // The first line decides for the whole description; later lines are not compared with the ignore
  // list.
  bool ignored = IsIgnoredDescription(values.desc_ignore, FirstLine(*record));
  // A description of one line writes nothing here, not even the step's text.
  for (auto line = std::next(record->lines.begin()); line != record->lines.end(); ++line) {
    WriteStepText(out, step);
    if (!ignored) WriteField(out, line->text, node.width, node.justify, step.fill);
  }
}

template <typename Sink>
void WriteSteps(Sink& out, const TemplateValues& values, const FileArea* area,
                const FileRecord* record, std::span<const Step> steps) {
  // Columns held back for an offline record, added up within this one call.
  size_t offline_width = 0;
  bool offline = IsOfflineRecord(record);
  // The adjusted group's text, with '\n' line ends: it is fitted as a
  // whole and only then written.
  StringSink group;
  ValueBuffer buf;
  // Asked once for the part, so the loop does not query the log level for each step.
  const bool trace = LogWants(kModReadTpl, kLevelTrace);
  // The record's own tokens are taken here, one dispatch for each step.
  auto from_record = [&](const TemplateNode& node, TemplateToken token) {
    return record ? RecordValue(buf, values, *record, node, token) : std::string_view();
  };
  for (const Step& step : steps) {
    const TemplateNode& node = *step.node;
    if (trace) {
      lprintf(kModReadTpl, kLevelTrace, kTplBlock, TemplateTokenIndex(node.token),
              TemplateTokenName(node.token));
    }
    std::string_view value;
    switch (node.token) {
      case kNone:
      case kBegin:
      case kEnd:
      // Whitespace writes only the text before it; its fill character is already stored in the
      // steps that follow.
      case kWhitespace: WriteStepText(out, step); continue;
      case kFileName: value = from_record(node, kFileName); break;
      case kFileSize:
      case kFileKSize:
      case kFileDate:
        if (offline) {
          // The column and the text before it are counted instead of written. One blank with
          // "@filesize(8,R)" and two blanks with "@filedate(8)" make 9 + 10 = 19.
          offline_width += node.width + node.text.size();
          continue;
        }
        value = node.token == kFileSize    ? from_record(node, kFileSize)
                : node.token == kFileKSize ? from_record(node, kFileKSize)
                                           : from_record(node, kFileDate);
        break;
      case kNew:
        if (offline) {
          // The text before the age mark joins the offline field too: 19 and one blank make it 20
          // wide.
          offline_width += node.text.size();
          WriteOfflineColumns(out, values, node, offline_width, step.fill);
          continue;
        }
        value = from_record(node, kNew);
        break;
      case kFileDesc: value = from_record(node, kFileDesc); break;
      case kLongFileDesc: WriteLongDescription(out, values, record, step); continue;
      case kAdjustBegin:
        // Text before the group's start stays outside it, so it goes straight to the output.
        WriteStepText(out, step);
        group.clear();
        continue;
      case kAdjustEnd:
        // Text between the group's last token and its end still belongs to the group, so it is
        // added before the whole is fitted.
        group.Write(node.text);
        WriteField(out, group.text(), node.width, node.justify, step.fill);
        continue;
      default: value = TokenValue(buf, values, area, record, node); break;
    }
    if (step.in_group) {
      // Uses the node's text and not step.text, because the group must hold plain '\n' line ends
      // until it is written out.
      group.Write(node.text);
      WriteField(group, value, node.width, node.justify, step.fill);
    } else {
      WriteStepText(out, step);
      WriteField(out, value, node.width, node.justify, step.fill);
    }
  }
}

}  // namespace

std::string ProgramVersionText(std::string_view banner_name) {
  return std::string(banner_name) + " " + kVersion;
}

TemplateValues CurrentListValues(Clock& clock, const Config& config, std::string_view banner_name,
                                 const ListTotals* totals) {
  // An index out of range gives no list, and the tokens that need one come out empty. Otherwise
  // the pointer goes into config.lists, so config must outlive the result and that vector must not
  // be resized meanwhile.
  const ListDef* list =
      config.current_list < config.lists.size() ? &config.lists[config.current_list] : nullptr;
  return TemplateValues{.clock = clock,
                        .program_version = ProgramVersionText(banner_name),
                        .list = list,
                        .desc_ignore = config.list_defaults.desc_ignore,
                        .totals = totals};
}

bool IsIgnoredDescription(std::span<const std::string> desc_ignore, std::string_view line) {
  for (const std::string& entry : desc_ignore) {
    // The whole line must match, apart from case. An empty entry matches a record that has no
    // description.
    if (EqualsIgnoringCase(entry, line)) return true;
  }
  return false;
}

std::string FormatTokenValue(const TemplateValues& values, const FileArea* area,
                             const FileRecord* record, const TemplateNode& node) {
  ValueBuffer buf;
  // Copies the value, since the view may point into the local buffer. The node's width and
  // justification are not applied.
  return std::string(TokenValue(buf, values, area, record, node));
}

std::string JustifyField(std::string_view text, size_t width, Justify justify, char fill) {
  FittedField field;
  if (!FitField(text, width, justify, field)) return std::string();
  StringSink out;
  // Skips WriteField's rule for a fill of 0: here zero characters are stored like any other fill.
  WriteFitted(out, field, fill);
  return out.text();
}

void WriteTemplatePart(TemplateSink& out, const TemplateValues& values, const FileArea* area,
                       const FileRecord* record, const TemplateNodes& nodes) {
  // The temporary PreparedPart lives until the end of this statement, so the steps stay valid
  // throughout the call.
  WriteSteps(out, values, area, record, PreparedPart(nodes).steps());
}

void WriteTemplatePart(TextWriterSink& out, const TemplateValues& values, const FileArea* area,
                       const FileRecord* record, const TemplateNodes& nodes) {
  WriteSteps(out, values, area, record, PreparedPart(nodes).steps());
}

// The steps point to the nodes, so these must outlive the object and stay where they are. A part
// written for many records can be prepared once and reused.
PreparedPart::PreparedPart(const TemplateNodes& nodes) {
  char fill = ' ';
  bool in_group = false;
  steps_.reserve(nodes.size());
  for (const TemplateNode& node : nodes) {
    // Set before the step is stored and kept until the next whitespace token. The width is a
    // character code: "@whitespace(46)" fills with '.' from there on.
    if (node.token == kWhitespace) fill = static_cast<char>(node.width);
    if (node.token == kAdjustBegin) in_group = true;
    // The end token's own step is outside the group, so the fitted group goes to the output.
    if (node.token == kAdjustEnd) in_group = false;
    // CopyLines writes straight into this buffer. Twice the size leaves room for every character
    // to become two, and the end pointer it returns gives the real length.
    std::string text(2 * node.text.size(), '\0');
    text.resize(
        static_cast<size_t>(TextWriterSink::CopyLines(text.data(), node.text) - text.data()));
    steps_.push_back(Step{&node, std::move(text), fill, in_group});
  }
}

void WriteTemplatePart(TextWriterSink& out, const TemplateValues& values, const FileArea* area,
                       const FileRecord* record, const PreparedPart& part) {
  WriteSteps(out, values, area, record, part.steps());
}

void WriteTemplateParts(TemplateSink& out, const TemplateValues& values, const FileArea* area,
                        const FileRecord* record, const TemplateParts& parts) {
  // Each part is prepared on its own, so a fill character or adjust group begun in one part does
  // not carry over to the next.
  WriteTemplatePart(out, values, area, record, parts.before);
  WriteTemplatePart(out, values, area, record, parts.body);
  WriteTemplatePart(out, values, area, record, parts.after);
}

bool WriteTemplateFile(Platform& platform, std::string_view path, const TemplateParts& parts,
                       const TemplateValues& values, const FileArea* area,
                       const FileRecord* record) {
  std::unique_ptr<OutputFile> file = CreateFreshFile(platform, path);
  if (!file) return false;
  TextWriter writer(std::move(file));
  TextWriterSink sink(writer);
  WriteTemplateParts(sink, values, area, record, parts);
  // The sink is flushed before the writer beneath it is closed. Both results are kept first, so a
  // failed flush does not skip the close, and the file is already closed when it is removed.
  bool flushed = sink.Flush();
  bool closed = writer.Close();
  if (flushed && closed) return true;
  (void)platform.RemoveFile(path);
  // After a failed write the partial file is removed, and the result is false whether or not the
  // removal worked.
  return false;
}
