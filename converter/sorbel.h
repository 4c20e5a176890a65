#pragma once
// The converter's run: SORBEL.CTL, then one pass over the ALLFIX area file,
// one output line per record and template block.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"
#include "base/text_file.h"
#include "converter/allfix_record.h"
#include "converter/converter_flavour.h"
#include "converter/sorbel_ctl.h"

// Exit statuses; a cron job or batch file can tell a failed run from a good one.
enum SorbelExit : int {
  kSorbelOk = 0,
  kSorbelCtlFailed = 1,   // SORBEL.CTL missing, unreadable or with errors
  kSorbelOpenFailed = 2,  // the ALLFIX file or the output could not be opened
  kSorbelIoFailed = 3,    // a read or write error during the conversion
};

// The line of the block whose pattern matches the tag last, nullptr when none does.
const TemplateLine* SelectLine(const TemplateBlock& block, std::string_view tag);

// The selected line filled in for one record (no line feed).
std::string ExpandTemplateLine(const TemplateLine& line, const AllfixArea& area, uint64_t counter);

enum class ConvertStatus { kOk, kReadError, kWriteError };

// Writes the header line, then the lines of every record.
[[nodiscard]] ConvertStatus Convert(const SorbelConfig& cfg, const ConverterFlavour& flavour,
                                    InputFile& allfix, TextWriter& out);

// The whole program; returns the exit status.
int RunSorbel(const ConverterFlavour& flavour, Platform& platform);

// The program with its command line: -C DIR and --directory=DIR are entered
// first (status 1 when one cannot be); no other word is read.
int RunSorbel(const ConverterFlavour& flavour, Platform& platform,
              const std::vector<std::string>& args);
