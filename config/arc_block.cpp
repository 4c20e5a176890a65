#include "config/arc_block.h"

#include <span>
#include <string_view>

#include "base/ascii.h"
#include "base/console.h"
#include "base/lex.h"
#include "config/config_messages.h"

namespace {

enum class ArcAction { kNoDesc, kIdent, kExtract, kAdd, kEnd, kDummy };

struct ArcKeyword {
  std::string_view name;
  ArcAction action;
};

constexpr ArcKeyword kRarKeywords[] = {
    {"NO_DESC", ArcAction::kNoDesc}, {"EXTRACT", ArcAction::kExtract},
    {"ADD", ArcAction::kAdd},        {"END", ArcAction::kEnd},
    {"D_U_M_M_Y", ArcAction::kDummy},
};
constexpr ArcKeyword kZipKeywords[] = {
    {"NO_DESC", ArcAction::kNoDesc},
    {"ADD", ArcAction::kAdd},
    {"END", ArcAction::kEnd},
    {"D_U_M_M_Y", ArcAction::kDummy},
};
constexpr ArcKeyword kExternalKeywords[] = {
    {"NO_DESC", ArcAction::kNoDesc}, {"IDENT", ArcAction::kIdent},
    {"EXTRACT", ArcAction::kExtract}, {"END", ArcAction::kEnd},
    {"D_U_M_M_Y", ArcAction::kDummy},
};

size_t Lookup(std::span<const ArcKeyword> table, std::string_view word) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (EqualsIgnoringCase(word, table[i].name)) return i;
  }
  return table.size();
}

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
  size_t start = static_cast<size_t>(SkipWhitespace(r.line, pos));
  size_t comma = r.line.find(',', start);
  if (comma == std::string::npos) {
    ConsolePrint(kIdentNoComma, r.line_number);
    return;
  }
  def.ident_offset = static_cast<int32_t>(
      static_cast<uint32_t>(ParseDecimal(std::string_view(r.line).substr(start, comma - start))));
  def.ident_bytes.clear();
  for (size_t i = comma + 1; i < r.line.size(); i += 2) {
    uint8_t high = HexDigit(r, i);
    uint8_t low = i + 1 < r.line.size() ? HexDigit(r, i + 1) : 0;
    def.ident_bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
}

bool ReadArcBlock(CtlReader& r, ArcDef& def, std::span<const ArcKeyword> table) {
  bool ok = true;
  bool first_no_desc = true;
  int pos = 0;
  while (NextCtlLine(r, pos)) {
    size_t index = Lookup(table, r.word);
    if (index == table.size()) {
      ReportWrongToken(r);
      ok = false;
      continue;
    }
    switch (table[index].action) {
      case ArcAction::kNoDesc: {
        MacroString line = ReadCommand(r, pos);
        if (first_no_desc) {
          def.no_desc_first = line.text;
          def.no_desc.clear();
          first_no_desc = false;
        }
        def.no_desc.push_back(std::move(line));
        break;
      }
      case ArcAction::kIdent:
        ReadIdent(r, pos, def);
        break;
      case ArcAction::kExtract:
        def.extract = ReadCommand(r, pos);
        break;
      case ArcAction::kAdd:
        def.add = ReadCommand(r, pos);
        break;
      case ArcAction::kEnd:
        if (!CheckEndWord(r, pos, "ARC", kEndArcExpected)) ok = false;
        return ok;
      case ArcAction::kDummy:
        ReportNoHandler(r, index);
        ok = false;
        break;
    }
  }
  return ok;
}

}  // namespace

bool ReadRarBlock(CtlReader& r, ArcDef& def) { return ReadArcBlock(r, def, kRarKeywords); }
bool ReadZipBlock(CtlReader& r, ArcDef& def) { return ReadArcBlock(r, def, kZipKeywords); }
bool ReadExternalBlock(CtlReader& r, ArcDef& def) {
  return ReadArcBlock(r, def, kExternalKeywords);
}
