/*
 * Fills an ArcDef from the lines of one ARC block. The three public readers differ only in the
 * pair of tables they pass to ReadArcBlock: the names allowed in the block and the action for
 * each. ReadBlock matches a line's keyword against the names and calls back with its index, which
 * picks the action that stores the rest of the line.
 */
#include "config/arc_block.h"

#include <iterator>
#include <span>
#include <string_view>

#include "base/ascii.h"
#include "base/console.h"
#include "base/lex.h"
#include "config/config_messages.h"

namespace {

enum class ArcAction { kNoDesc, kIdent, kExtract, kAdd };

// The names of each kind of block, ending with END and the sentinel, and
// what each name before END does.
struct ArcKeywords {
  std::span<const std::string_view> names;
  std::span<const ArcAction> actions;
};

constexpr std::string_view kRarNames[] = {"NO_DESC", "EXTRACT", "ADD", "END", "D_U_M_M_Y"};
constexpr ArcAction kRarActions[] = {ArcAction::kNoDesc, ArcAction::kExtract, ArcAction::kAdd};
constexpr std::string_view kZipNames[] = {"NO_DESC", "ADD", "END", "D_U_M_M_Y"};
constexpr ArcAction kZipActions[] = {ArcAction::kNoDesc, ArcAction::kAdd};
constexpr std::string_view kExternalNames[] = {"NO_DESC", "IDENT", "EXTRACT", "END", "D_U_M_M_Y"};
constexpr ArcAction kExternalActions[] = {ArcAction::kNoDesc, ArcAction::kIdent,
                                          ArcAction::kExtract};
// An action sits at the same index as its name, and END and the sentinel have none, hence the 2:
// five RAR names, three actions. A name added without its action stops the build.
static_assert(std::size(kRarNames) == std::size(kRarActions) + 2);
static_assert(std::size(kZipNames) == std::size(kZipActions) + 2);
static_assert(std::size(kExternalNames) == std::size(kExternalActions) + 2);

MacroString ReadCommand(CtlReader& r, int pos) {
  MacroString ms{ReadQuoted(r, pos), {}};
  (void)ParseMacroString(ms, r.line_number);  // a bad macro only prints
  return ms;
}

// One hexadecimal digit at column `at`; anything else is reported and
// counts as 0.
uint8_t HexDigit(const CtlReader& r, size_t at) {
  char c = AsciiUpper(r.line[at]);
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  ConsolePrint(kIdentNoHex, r.line_number, static_cast<int>(at));
  return 0;
}

// IDENT offset,bytes: the bytes in pairs of hexadecimal digits; an odd last
// digit is the high nibble of the last byte.
void ReadIdent(const CtlReader& r, int pos, ArcDef& def) {
  // "IDENT 2,1F8" gives offset 2 and the bytes 1F 80.
  size_t start = static_cast<size_t>(SkipWhitespace(r.line, pos));
  size_t comma = r.line.find(',', start);
  // Without a comma the definition keeps its earlier offset and bytes.
  if (comma == std::string::npos) {
    ConsolePrint(kIdentNoComma, r.line_number);
    return;
  }
  def.ident_offset = static_cast<int32_t>(
      static_cast<uint32_t>(ParseDecimal(std::string_view(r.line).substr(start, comma - start))));
  // A second IDENT line replaces the first one's bytes instead of adding to them.
  def.ident_bytes.clear();
  // No character after the comma is skipped: a space there is reported and takes a digit's place
  // as 0.
  for (size_t i = comma + 1; i < r.line.size(); i += 2) {
    uint8_t high = HexDigit(r, i);
    uint8_t low = i + 1 < r.line.size() ? HexDigit(r, i + 1) : 0;
    def.ident_bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
}

bool ReadArcBlock(CtlReader& r, ArcDef& def, ArcKeywords keywords) {
  // Starts true for each block, so the first NO_DESC line drops those of an earlier block; a block
  // without any leaves them in place.
  bool first_no_desc = true;
  return ReadBlock(r, keywords.names, "ARC", kEndArcExpected, [&](size_t index, int pos) {
    switch (keywords.actions[index]) {
      case ArcAction::kNoDesc: {
        MacroString line = ReadCommand(r, pos);
        if (first_no_desc) {
          // Copied here because the line is moved into no_desc below.
          def.no_desc_first = line.text;
          def.no_desc.clear();
          first_no_desc = false;
        }
        def.no_desc.push_back(std::move(line));
        break;
      }
      case ArcAction::kIdent: ReadIdent(r, pos, def); break;
      case ArcAction::kExtract: def.extract = ReadCommand(r, pos); break;
      case ArcAction::kAdd: def.add = ReadCommand(r, pos); break;
    }
    // A bad IDENT or macro is only printed; the callback itself never fails the block.
    return true;
  });
}

}  // namespace

bool ReadRarBlock(CtlReader& r, ArcDef& def) {
  return ReadArcBlock(r, def, {kRarNames, kRarActions});
}
bool ReadZipBlock(CtlReader& r, ArcDef& def) {
  return ReadArcBlock(r, def, {kZipNames, kZipActions});
}
bool ReadExternalBlock(CtlReader& r, ArcDef& def) {
  return ReadArcBlock(r, def, {kExternalNames, kExternalActions});
}
