/*
 * Turns parsed template nodes into list text, filling in values from areas, records, totals and
 * the clock. WriteTemplateFile opens the output and passes a sink to WriteTemplateParts, which
 * sends the before, body and after nodes through WriteTemplatePart. That loop handles layout
 * tokens and offline records itself and asks FormatTokenValue for the remaining values, which Fit
 * pads or cuts to the node's width. Fill character, adjust group and offline width are local to
 * one part, so nothing carries over to the next.
 */
#include "lists/template_engine.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>

#include "config/text_util.h"
#include "core/calendar.h"
#include "core/korvex_messages.h"
#include "core/log.h"
#include "lists/list_messages.h"

namespace {

using enum TemplateToken;

// The size of the value buffer FormatThousands writes into.
constexpr size_t kValueBufferSize = 1024;

// fileksize switches to kilobytes from this size on.
constexpr uint32_t kKiloSizeFrom = 100000;

std::string Number(uint32_t value, bool thousands) {
  std::string text;
  if (thousands) {
    (void)FormatThousands(text, kValueBufferSize, value);
  } else {
    text = std::to_string(value);
  }
  return text;
}

// Folds A to Z only, whatever the locale; bytes above 127 must match exactly.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The view points into the record's first line, so it is good only while that line stays
// unchanged.
std::string_view FirstLine(const FileRecord& record) {
  return record.lines.empty() ? std::string_view() : std::string_view(record.lines.front().text);
}

// The youngest bit wins, and flags without a week bit give the older mark, even when RecOlder is
// not set.
std::string AgeMark(const ListDef& list, uint8_t flags) {
  if (flags & RecWeek1) return list.week1;
  if (flags & RecWeek2) return list.week2;
  if (flags & RecWeek3) return list.week3;
  if (flags & RecWeek4) return list.week4;
  return list.older;
}

std::string NotImplemented(TemplateToken token) {
  lprintf(kModReadTpl, kLevelWarning, kTplNotImplemented, TemplateTokenIndex(token),
          TemplateTokenName(token));
  return std::string();
}

// A token without a case gives an empty string, which the caller still pads to the field width.
// Kilobyte figures round down: 1023 bytes show as 0.
std::string AreaValue(const FileArea& area, const TemplateNode& node) {
  switch (node.token) {
    case kAreaName: return area.name;
    case kAreaFullName: return area.full_tag;
    case kAreaDesc: return area.description;
    case kAreaPath: return area.download_path;
    case kAreaFileList: return area.list_path;
    case kAreaAccess: return area.access;
    case kAreaBytes: return Number(area.stat_bytes, node.thousands);
    case kAreaKBytes: return Number(area.stat_bytes / 1024, node.thousands);
    case kNewFilesBytes: return Number(area.stat_new_bytes, node.thousands);
    case kNewFilesKBytes: return Number(area.stat_new_bytes / 1024, node.thousands);
    case kAreaFiles: return Number(area.stat_files, node.thousands);
    case kNewAreaFiles: return Number(area.stat_new_files, node.thousands);
    case kOffAreaFiles: return Number(area.stat_offline, node.thousands);
    default: return std::string();
  }
}

// kLongFileDesc lies in the record range but has no case here, because WriteTemplatePart writes
// those lines itself.
std::string RecordValue(const TemplateValues& values, const FileRecord& record,
                        const TemplateNode& node) {
  char text[64];
  switch (node.token) {
    case kFileName: return std::string(record.name.view());
    case kFileSize: return Number(record.size, node.thousands);
    case kFileKSize:
      // 99999 is printed in full, while 100000 becomes 97K, as the division drops the remainder.
      if (record.size < kKiloSizeFrom) return Number(record.size, node.thousands);
      return Number(record.size / 1024, node.thousands) + "K";
    case kFileDate:
      std::snprintf(text, sizeof text, "%02d-%02d-%02d", record.day, record.month, record.year);
      return text;
    case kFileDlc: return std::to_string(record.downloads);
    case kNew: return values.list ? AgeMark(*values.list, record.flags) : std::string();
    case kFileDesc: {
      std::string_view first = FirstLine(record);
      // An ignored description leaves the field blank but not absent, so the columns after it keep
      // their place.
      if (IsIgnoredDescription(values.desc_ignore, first)) return std::string();
      return std::string(first);
    }
    default: return std::string();
  }
}

std::string TotalValue(const ListTotals& totals, const TemplateNode& node) {
  switch (node.token) {
    case kTotalAreas: return Number(totals.areas, node.thousands);
    case kTotalFiles: return Number(totals.files, node.thousands);
    case kTotalNewFiles: return Number(totals.new_files, node.thousands);
    case kTotalOffFiles: return Number(totals.offline, node.thousands);
    case kTotalSize: return Number(totals.bytes, node.thousands);
    case kTotalKSize: return Number(totals.bytes / 1024, node.thousands);
    case kTotalMSize: return Number(totals.bytes / 1048576, node.thousands);
    case kTotaNewSize: return Number(totals.new_bytes, node.thousands);
    case kTotalNewKSize: return Number(totals.new_bytes / 1024, node.thousands);
    case kTotalNewMSize: return Number(totals.new_bytes / 1048576, node.thousands);
    default: return std::string();
  }
}

// These three tests compare enum positions, so they depend on the order in which TemplateToken
// declares its members. A token placed inside a range is sent to that range's value function.
bool IsAreaToken(TemplateToken token) { return token >= kAreaName && token <= kOffAreaFiles; }
bool IsRecordToken(TemplateToken token) { return token >= kFileName && token <= kLongFileDesc; }
bool IsTotalToken(TemplateToken token) { return token >= kTotalAreas && token <= kTotalNewMSize; }

bool IsOfflineRecord(const FileRecord* record) {
  return record != nullptr && (record->flags & RecOffline) != 0;
}

// A fill character of 0 ends the field there, as it did in the C strings
// the fields were built in.
std::string Fit(std::string_view text, size_t width, Justify justify, char fill) {
  // With fill 0 and width 5, "AB" left-justified comes back as "AB", but right-justified it comes
  // back empty, because the first fill character already ends the field. Without a zero byte, find
  // gives npos and min keeps the whole field.
  std::string field = JustifyField(text, width, justify, fill);
  if (fill == '\0') field.resize(std::min(field.size(), field.find('\0')));
  return field;
}

}  // namespace

std::string ProgramVersionText(std::string_view banner_name) {
  return std::string(banner_name) + " " + kVersion;
}

TemplateValues CurrentListValues(Platform& platform, const Config& config,
                                 std::string_view banner_name, const ListTotals* totals) {
  // An index past the end gives no list, and the list texts then come out empty. Otherwise the
  // pointer refers into config.lists, which must not move or shrink while the values are in use.
  const ListDef* list =
      config.current_list < config.lists.size() ? &config.lists[config.current_list] : nullptr;
  return TemplateValues{.platform = platform,
                        .program_version = ProgramVersionText(banner_name),
                        .list = list,
                        .desc_ignore = config.list_defaults.desc_ignore,
                        .totals = totals};
}

// The whole line has to match an entry, with no trimming. An empty entry therefore also matches a
// record that has no description lines.
bool IsIgnoredDescription(std::span<const std::string> desc_ignore, std::string_view line) {
  for (const std::string& entry : desc_ignore) {
    if (EqualsIgnoringCase(entry, line)) return true;
  }
  return false;
}

// The range tests come first, and the switch below sees only what they leave. A missing area or
// record gives an empty value, whereas missing totals are replaced by default ones.
std::string FormatTokenValue(const TemplateValues& values, const FileArea* area,
                             const FileRecord* record, const TemplateNode& node) {
  TemplateToken token = node.token;
  if (IsAreaToken(token)) return area ? AreaValue(*area, node) : std::string();
  if (IsRecordToken(token)) return record ? RecordValue(values, *record, node) : std::string();
  if (IsTotalToken(token)) return TotalValue(values.totals ? *values.totals : ListTotals{}, node);
  char text[64];
  switch (token) {
    case kUserName: return values.list ? values.list->user_name : std::string();
    case kSystemName: return values.list ? values.list->system_name : std::string();
    case kPrgVersion: return values.program_version;
    case kTime: {
      // The clock is read again for each time or date token, so two of them in one list can show
      // different moments.
      LocalTime now = values.platform.Now();
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour, now.minute, now.second);
      return text;
    }
    case kDate: {
      LocalTime now = values.platform.Now();
      std::string month(MonthAbbrev(now.month));
      std::snprintf(text, sizeof text, "%02d-%3s-%04d", now.day, month.c_str(), now.year);
      return text;
    }
    // These tokens are accepted but have no value: each use logs a warning and leaves an empty
    // field.
    case kDay:
    case kIFile:
    case kBlockSize:
    case kBlockFiles:
    case kBlockBegin:
    case kBlockEnd:
      return NotImplemented(token);
    default:
      return std::string();
  }
}

std::string JustifyField(std::string_view text, size_t width, Justify justify, char fill) {
  // Width 0 means no limit: the text passes through whole, whatever justification was asked for.
  if (width == 0) justify = Justify::kNone;
  // Text that is too long loses its end in all three justified cases, right-justified ones
  // included. The min also keeps width - n from wrapping below zero.
  size_t n = std::min(text.size(), width);
  std::string field;
  switch (justify) {
    case Justify::kLeft:
      field.assign(text.substr(0, n));
      field.append(width - n, fill);
      break;
    case Justify::kRight:
      field.assign(width - n, fill);
      field.append(text.substr(0, n));
      break;
    case Justify::kCentre:
      // An odd remainder goes to the right: "abc" in width 10 gets 3 fill characters before it and
      // 4 after.
      field.assign((width - n) / 2, fill);
      field.append(text.substr(0, n));
      field.append(width - field.size(), fill);
      break;
    case Justify::kNone:
      field.assign(text);
      break;
    default:
      break;
  }
  return field;
}

void WriteTemplatePart(TemplateSink& out, const TemplateValues& values, const FileArea* area,
                       const FileRecord* record, const TemplateNodes& nodes) {
  char fill = ' ';
  size_t offline_width = 0;
  bool adjusting = false;
  std::string group;
  bool offline = IsOfflineRecord(record);

  for (const TemplateNode& node : nodes) {
    lprintf(kModReadTpl, kLevelTrace, kTplBlock, TemplateTokenIndex(node.token),
            TemplateTokenName(node.token));
    switch (node.token) {
      case kNone:
      case kBegin:
      case kEnd:
        out.Write(node.text);
        continue;
      case kFileSize:
      case kFileKSize:
      case kFileDate:
        // For an offline record the size and date columns are not written; their widths and
        // leading texts are added up for the offline text that kNew writes.
        if (!offline) break;
        offline_width += node.width + node.text.size();
        continue;
      case kNew: {
        if (!offline) break;
        // A size column of 8 with 1 character of leading text and a date column of 8 with 2 give
        // 19. One character before kNew makes 20, so a 7-character offline text is preceded by 13
        // fill characters. Only nodes ahead of kNew count towards this width.
        offline_width += node.text.size();
        std::string_view text = values.list ? std::string_view(values.list->offline) : "";
        out.Write(Fit(text, offline_width, Justify::kRight, fill));
        // Stands in for the age mark, so that what follows stays aligned.
        out.Write(Fit(" ", node.width, Justify::kLeft, fill));
        continue;
      }
      case kLongFileDesc: {
        // This check has to come first, since std::next below must not step past the end of an
        // empty list.
        if (!record || record->lines.empty()) continue;
        bool ignored = IsIgnoredDescription(values.desc_ignore, FirstLine(*record));
        // Starts at the second line because kFileDesc supplies the first. When the first line is
        // an ignored one, the node text is still written for each further line, but the line
        // itself is left out.
        for (auto line = std::next(record->lines.begin()); line != record->lines.end(); ++line) {
          out.Write(node.text);
          if (!ignored) out.Write(Fit(line->text, node.width, node.justify, fill));
        }
        continue;
      }
      case kAdjustBegin:
        out.Write(node.text);
        group.clear();
        // From here ordinary fields collect in group instead of going out, so that they can be
        // justified together as one field. The text before the begin token stays outside the
        // group.
        adjusting = true;
        continue;
      case kAdjustEnd:
        group += node.text;
        // Width and justification of the whole group come from the end node. The group reaches the
        // output only here, so both tokens must stand in the same part.
        out.Write(Fit(group, node.width, node.justify, fill));
        adjusting = false;
        continue;
      case kWhitespace:
        out.Write(node.text);
        // For this token width holds a character code, not a column count: 46 makes the following
        // fields fill with dots until the part ends or another such token comes.
        fill = static_cast<char>(node.width);
        continue;
      default:
        break;
    }
    std::string field =
        Fit(FormatTokenValue(values, area, record, node), node.width, node.justify, fill);
    if (adjusting) {
      group += node.text;
      group += field;
    } else {
      out.Write(node.text);
      out.Write(field);
    }
  }
}

void WriteTemplateParts(TemplateSink& out, const TemplateValues& values, const FileArea* area,
                        const FileRecord* record, const TemplateParts& parts) {
  WriteTemplatePart(out, values, area, record, parts.before);
  WriteTemplatePart(out, values, area, record, parts.body);
  WriteTemplatePart(out, values, area, record, parts.after);
}

bool WriteTemplateFile(Platform& platform, std::string_view path, const TemplateParts& parts,
                       const TemplateValues& values, const FileArea* area,
                       const FileRecord* record) {
  std::unique_ptr<OutputFile> file = platform.OpenWrite(path, WriteMode::kTruncate);
  if (!file) return false;
  TextWriter writer(std::move(file));
  TextWriterSink sink(writer);
  WriteTemplateParts(sink, values, area, record, parts);
  // Close runs even after a failed write, because its result counts too and the file has to be
  // closed before it is removed. A failure at either point leaves no partial list behind.
  bool closed = writer.Close();
  if (sink.ok() && closed) return true;
  (void)platform.RemoveFile(path);
  return false;
}
