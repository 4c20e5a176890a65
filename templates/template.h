#pragma once
// The template language of the file lists and of FILE_ID.DIZ: literal text
// with @tokens, cut into parts by @begin@ and @end@.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"
#include "base/text_file.h"

// Indexes of the token table, in table order.
enum class TemplateToken : uint8_t {
  kNone = 0,
  kUserName,
  kSystemName,
  kPrgVersion,
  kTime,
  kDate,
  kDay,
  kIFile,
  kAreaName,
  kAreaFullName,
  kAreaDesc,
  kAreaPath,
  kAreaFileList,
  kAreaAccess,
  kAreaBytes,
  kAreaKBytes,
  kNewFilesBytes,
  kNewFilesKBytes,
  kAreaFiles,
  kNewAreaFiles,
  kOffAreaFiles,
  kFileName,
  kFileSize,
  kFileKSize,
  kFileDate,
  kFileDlc,
  kNew,
  kFileDesc,
  kLongFileDesc,
  kBlockSize,
  kBlockFiles,
  kTotalAreas,
  kTotalFiles,
  kTotalNewFiles,
  kTotalOffFiles,
  kTotalSize,
  kTotalKSize,
  kTotalMSize,
  kTotaNewSize,
  kTotalNewKSize,
  kTotalNewMSize,
  kAdjustBegin,
  kAdjustEnd,
  kWhitespace,
  kBlockBegin,
  kBlockEnd,
  kBegin,
  kEnd,
};

// How a token's arguments are written.
enum class TemplateTokenForm : uint8_t {
  kNoHandler,     // none: not usable
  kWidthJustify,  // @name(W,J)
  kWidth,         // @name(W)
  kSkipped,       // @name(...), text up to ')' ignored
  kPlain,         // @name@
};

struct TemplateTokenInfo {
  const char* name;
  TemplateTokenForm form;
};

inline constexpr size_t kTemplateTokenCount = 48;
extern const std::array<TemplateTokenInfo, kTemplateTokenCount> kTemplateTokens;

// The token's name as in the table, for the log.
const char* TemplateTokenName(TemplateToken token);
int TemplateTokenIndex(TemplateToken token);
// Index in the table ignoring ASCII case, or nullopt when unknown.
std::optional<TemplateToken> LookupTemplateToken(std::string_view name);

enum class Justify : uint8_t {
  kLeft = 1,
  kRight = 2,
  kCentre = 3,
  kNone = 4,  // the value unchanged, no width
};

// One token with the literal text that stands before it.
struct TemplateNode {
  std::string text;                            // line breaks as '\n'
  TemplateToken token = TemplateToken::kNone;  // none: last node, or unknown token
  uint8_t width = 0;                           // 0: none given
  Justify justify = Justify::kLeft;
  bool thousands = false;

  bool operator==(const TemplateNode&) const = default;
};

using TemplateNodes = std::vector<TemplateNode>;

// before: up to and including @begin@; body: after it up to and including
// @end@; after: the rest, ending with the node of the trailing text. A
// template without markers has only an after part.
struct TemplateParts {
  TemplateNodes before;
  TemplateNodes body;
  TemplateNodes after;

  bool operator==(const TemplateParts&) const = default;
};

// Parses template lines read with WGets. Nullopt when the file could not be
// read to its end.
[[nodiscard]] std::optional<TemplateParts> ParseTemplate(TextReader& reader);

// Reads and parses one template file; nullopt when it cannot be opened or
// read. Logs the path; reports nothing about the failure (the caller does).
[[nodiscard]] std::optional<TemplateParts> ReadTemplate(FileSystem& files, std::string_view path);

// The template files one LIST block names; an empty name is not configured.
struct ListTemplateNames {
  std::string output_file;  // for the log line
  std::string header;
  std::vector<std::string> areas;  // the AREA lines, in order
  std::string statistic;
  std::string footer;
};

// The parsed templates of one LIST block. Header and footer keep the nodes
// after their last marker, that is the whole template without markers.
struct ListTemplates {
  TemplateNodes header;
  std::vector<TemplateParts> areas;  // one per AREA line, same order
  TemplateParts statistic;
  TemplateNodes footer;
};

struct LoadedTemplates {
  std::vector<ListTemplates> lists;  // one per LIST block, same order
  TemplateParts file_id_diz;
};

// Reads every template, in configuration order: per LIST the header, the
// AREA templates, the statistic and the footer, then file_id_diz when named.
// A template that fails stays empty and the others are still read. True when
// every template was read.
[[nodiscard]] bool LoadTemplates(FileSystem& files, std::span<const ListTemplateNames> lists,
                                 std::string_view file_id_diz, LoadedTemplates& out);
