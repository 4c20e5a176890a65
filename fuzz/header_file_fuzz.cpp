// Reads bytes as an upload header file and expands a description from its
// fields, as an AUTOUUE definition does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "areas/header_file.h"
#include "base/console.h"
#include "tests/support/fake_platform.h"

namespace {

// Serves the fuzzed bytes as the header file belonging to one fixed upload path and lets
// ReadHeaderDescription expand five description templates from it. The fields left in the
// definition must keep their length limits, equal the macro values and show up in the expanded
// lines. Any breach traps.
constexpr std::string_view kUpload = "C:\\UP\\FOO.ZIP";

// The templates are constants of this harness, so a parse failure is a trap and not a rejected
// input.
MacroString Parsed(std::string text) {
  MacroString ms{std::move(text), {}};
  if (!ParseMacroString(ms, 1)) __builtin_trap();
  return ms;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakePlatform platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  const std::string header_path = HeaderPath(kUpload);
  platform.AddFile(header_path, std::string(reinterpret_cast<const char*>(data), size));

  AutoUueDef def;
  // A leftover value: if the read kept it without also giving it to macros.area, the comparison
  // below would trap.
  def.hdr_area = "stale";
  def.desc_lines.push_back(Parsed("$(AREA)"));
  def.desc_lines.push_back(Parsed("$(FROM)"));
  def.desc_lines.push_back(Parsed("$(SUBJ)"));
  def.desc_lines.push_back(Parsed("$(UDATE)$(UTIME)"));
  // Six values in one line give the longest expansion here, up to 6 * kHeaderFieldMax characters,
  // to press on the cut to kDescLineMax.
  def.desc_lines.push_back(Parsed("$(AREA)$(FROM)$(SUBJ)$(AREA)$(FROM)$(SUBJ)"));
  MacroValues macros;
  macros.header_definition_applies = true;
  MemoryTally tally;
  DescLines lines = ReadHeaderDescription(platform, header_path, def, macros, tally);

  if (def.hdr_area.size() > kHeaderFieldMax || def.hdr_from.size() > kHeaderFieldMax ||
      def.hdr_subj.size() > kHeaderFieldMax || def.hdr_date.size() > 8 || def.hdr_time.size() > 5) {
    __builtin_trap();
  }
  if (macros.area != def.hdr_area || macros.from != def.hdr_from || macros.subj != def.hdr_subj ||
      macros.udate != def.hdr_date || macros.utime != def.hdr_time) {
    __builtin_trap();
  }
  // Every DESC line gives one line, cut to a description line's length.
  if (lines.size() != def.desc_lines.size()) __builtin_trap();
  // The count check above guarantees five lines, so the three steps stay inside the list; ||
  // evaluates left to right, which keeps them in order. The fifth line has only its length
  // checked.
  auto line = lines.begin();
  if (line->text != def.hdr_area || (++line)->text != def.hdr_from ||
      (++line)->text != def.hdr_subj || (++line)->text != def.hdr_date + def.hdr_time) {
    __builtin_trap();
  }
  for (const DescLine& l : lines) {
    if (l.text.size() > kDescLineMax) __builtin_trap();
  }
  // The header is read, never consumed.
  if (!platform.HasFile(header_path)) __builtin_trap();
  return 0;
}
