#pragma once
// SORBEL.CTL: the ALLFIX area file to read, the output to write, and the
// CTL.STRING blocks of output templates.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/macro_string.h"
#include "base/platform.h"
#include "base/text_file.h"

// What a code macro of a template writes.
enum CodeMacro : int32_t {
  kCodeNone = 0,  // also the sentinel: accepted, writes nothing
  kCodeCounter = 1,
  kCodeTag = 2,
  kCodeTagUnderscore = 3,
  kCodeDesc = 4,
  kCodeDownload = 5,
};

// Limits of the fields these texts had to fit.
inline constexpr size_t kMaxCtlBlocks = 25;
inline constexpr size_t kMaxCtlPath = 126;
inline constexpr size_t kMaxCtlPattern = 49;

// One line of a CTL.STRING block: the template parsed into literal runs and
// code macros (a MacroNode's macro holds a CodeMacro), and its tag mask.
struct TemplateLine {
  MacroString text;
  std::string pattern = "*";
};

using TemplateBlock = std::vector<TemplateLine>;

struct SorbelConfig {
  std::string af_path;
  std::string ctl_path;
  std::vector<TemplateBlock> blocks;  // in file order
};

enum class CtlStatus {
  kOk,
  kNotOpened,  // the file could not be opened; nothing was read
  kInvalid,    // errors were reported
};

// Reads the control file; every error of the file is reported in one run.
[[nodiscard]] CtlStatus ReadCTL(Platform& platform, std::string_view file_name, SorbelConfig& cfg);
[[nodiscard]] bool ReadCTL(TextReader& file, SorbelConfig& cfg);

// Reads one CTL.STRING block, from the line after the keyword to its END
// line or the end of the file. line and word are the caller's scratch
// buffers; line_number is the file's line counter.
[[nodiscard]] bool ReadCTL_STRING(TextReader& file, std::string& line, std::string& word,
                                  int& line_number, TemplateBlock& block);

// Parses a template into runs and code macros as macro strings are parsed,
// with the converter's names; reports each unknown name.
[[nodiscard]] bool ParseCodeMacros(MacroString& ms, int line_number);
