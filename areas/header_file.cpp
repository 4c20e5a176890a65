/*
 * Builds an upload's description from the message head kept beside it. ReadHeaderDescription
 * clears the definition's fields, lets TakeLine fill them from the first lines of the header file,
 * copies them into the macro values and only then expands the DESC lines, which draw on those
 * values.
 */
#include "areas/header_file.h"

#include <memory>

#include "base/lex.h"
#include "base/text_file.h"
#include "base/upload_text.h"

namespace {

constexpr int kHeaderLines = 4;
// Only the first lines count: an upload cannot make us read a huge file
// into memory.
constexpr size_t kHeaderBytesMax = 1 << 20;
constexpr size_t kPrefixLength = 8;
constexpr size_t kDateLength = 8;
// The prefix (8), the date (8) and one separator come before it: in "> Date: 01-02-97 12:34" the
// time starts at 17.
constexpr size_t kTimeAt = 17;
constexpr size_t kTimeLength = 5;

std::string Field(std::string_view line, size_t at, size_t length) {
  if (at >= line.size()) return std::string();
  return std::string(line.substr(at, length));
}

// Prefixes must match exactly, letter case and blanks included; a repeated one overwrites the
// earlier value.
void TakeLine(std::string_view line, AutoUueDef& def) {
  if (line.size() < kPrefixLength) return;
  std::string_view prefix = line.substr(0, kPrefixLength);
  if (prefix == "> Area: ") {
    def.hdr_area = Field(line, kPrefixLength, kHeaderFieldMax);
  } else if (prefix == "> Date: ") {
    def.hdr_date = Field(line, kPrefixLength, kDateLength);
    def.hdr_time = Field(line, kTimeAt, kTimeLength);
  } else if (prefix == "> From: ") {
    def.hdr_from = Field(line, kPrefixLength, kHeaderFieldMax);
  } else if (prefix == "> Subj: ") {
    def.hdr_subj = Field(line, kPrefixLength, kHeaderFieldMax);
  }
}

}  // namespace

std::string HeaderPath(std::string_view path) {
  const size_t n = path.size();
  // FOO.ZIP has its dot at back 4 and gives FOO.hdr; the dot of A.JPEG is five back, out of reach,
  // so that gives A.JPEG.hdr.
  for (size_t back = 1; back <= 4 && back <= n; ++back) {
    if (path[n - back] == '.') return std::string(path.substr(0, n - back)) + ".hdr";
  }
  return std::string(path) + ".hdr";
}

DescLines ReadHeaderDescription(Platform& platform, std::string_view path, AutoUueDef& def,
                                MacroValues& macros, MemoryTally& tally) {
  // Cleared before the open, so that a missing header leaves no fields of an earlier upload in
  // def.
  def.hdr_area.clear();
  def.hdr_date.clear();
  def.hdr_time.clear();
  def.hdr_from.clear();
  def.hdr_subj.clear();

  DescLines lines;
  std::unique_ptr<InputFile> file = platform.OpenRead(path);
  if (!file) return lines;
  {
    TextReader reader(UploadTextToCp437(ReadUploadBytes(*file, kHeaderBytesMax)));
    file.reset();
    std::string line;
    for (int i = 0; i < kHeaderLines && WGets(line, reader); ++i) TakeLine(line, def);
  }

  macros.area = def.hdr_area;
  macros.from = def.hdr_from;
  macros.subj = def.hdr_subj;
  macros.udate = def.hdr_date;
  macros.utime = def.hdr_time;

  for (const MacroString& desc : def.desc_lines) {
    std::string text = ExpandMacroString(&desc, macros, MacroQuoting::kNone);
    if (text.size() > kDescLineMax) text.resize(kDescLineMax);
    AppendLine(lines, text, tally);
  }
  return lines;
}
