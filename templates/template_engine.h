#pragma once
// Fills parsed templates with the values of one area and one file record:
// the file lists and the FILE_ID.DIZ files are written through here.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"
#include "base/text_file.h"
#include "config/config.h"
#include "config/list_def.h"
#include "model/file_area.h"
#include "model/file_record.h"
#include "templates/template.h"
#include "templates/template_sink.h"

// The totals of the list being written, which the total tokens print.
struct ListTotals {
  uint32_t areas = 0;
  uint32_t files = 0;
  uint32_t new_files = 0;
  uint32_t offline = 0;
  uint64_t bytes = 0;
  uint64_t new_bytes = 0;
};

// What the tokens take from outside the area and the record.
struct TemplateValues {
  Clock& clock;                   // of time and date
  std::string program_version;    // "Korvex/2 1.09a"
  const ListDef* list = nullptr;  // none: the list texts are empty
  std::span<const std::string> desc_ignore;
  const ListTotals* totals = nullptr;  // none: the totals are 0
};

// "<banner name> 1.09a", the value of prgversion.
std::string ProgramVersionText(std::string_view banner_name);

// Values for the current list of CONFIG (config.current_list), as the
// FILE_ID.DIZ renderer sees them. CONFIG must outlive the result.
TemplateValues CurrentListValues(Clock& clock, const Config& config, std::string_view banner_name,
                                 const ListTotals* totals);

// Whether LINE equals an entry of LST.DESC_IGNORE, ignoring ASCII case.
bool IsIgnoredDescription(std::span<const std::string> desc_ignore, std::string_view line);

// The value of the node's token. An area token without an area, or a file
// token without a record, gives "".
std::string FormatTokenValue(const TemplateValues& values, const FileArea* area,
                             const FileRecord* record, const TemplateNode& node);

// TEXT fitted into WIDTH columns padded with FILL. A width of 0, or
// Justify::kNone, gives the text unchanged; a longer text is cut at the
// right.
std::string JustifyField(std::string_view text, size_t width, Justify justify, char fill = ' ');

// Writes NODES for the area and the record (either may be absent).
void WriteTemplatePart(TemplateSink& out, const TemplateValues& values, const FileArea* area,
                       const FileRecord* record, const TemplateNodes& nodes);
// The same into a file, without a virtual call per piece.
void WriteTemplatePart(TextWriterSink& out, const TemplateValues& values, const FileArea* area,
                       const FileRecord* record, const TemplateNodes& nodes);

// NODES made ready to be written, as every part is: the literal texts are
// also kept in text mode, and the fill and the adjusted group of every field
// are known. A part written record after record, as the body of an area's
// section is, is prepared once. NODES must outlive it.
class PreparedPart {
 public:
  explicit PreparedPart(const TemplateNodes& nodes);

  // One node as it is written.
  struct Step {
    const TemplateNode* node;
    std::string text;  // node->text with CR LF line ends
    char fill;         // set by the last whitespace node before it
    bool in_group;     // after an adjustbegin: the field goes into the group
  };
  std::span<const Step> steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
};

// Writes PART into a file as WriteTemplatePart writes its nodes.
void WriteTemplatePart(TextWriterSink& out, const TemplateValues& values, const FileArea* area,
                       const FileRecord* record, const PreparedPart& part);

// The before, body and after parts one after the other.
void WriteTemplateParts(TemplateSink& out, const TemplateValues& values, const FileArea* area,
                        const FileRecord* record, const TemplateParts& parts);

// Renders PARTS into a new text file at PATH (an existing one is replaced).
// False when the file cannot be created or written; a file that failed to
// be written is removed.
[[nodiscard]] bool WriteTemplateFile(Platform& platform, std::string_view path,
                                     const TemplateParts& parts, const TemplateValues& values,
                                     const FileArea* area, const FileRecord* record);
