/*
 * Reads wrap rules into a WrapDef and header rules into an AutoUueDef. ReadDefinitionMasks handles
 * the masks on a block's opening line, and the two block readers pass ReadBlock a callback for the
 * lines that follow. Flags are combined with OR, so repeated keywords add up and no line clears a
 * bit that an earlier one set; LEAVE and WRAP_LEN keep the last value given.
 */
#include "config/wrap_block.h"

#include <array>

#include "base/ascii.h"
#include "base/console.h"
#include "base/lex.h"
#include "config/config_messages.h"

namespace {

// The order must match kWrapKeywords, or lines would reach the wrong case.
enum WrapKeyword : size_t { kCheck, kStrip, kLeave, kReplaceStr, kWrapLen, kWrapEnd, kWrapDummy };
constexpr std::array<std::string_view, 7> kWrapKeywords = {
    "CHECK", "STRIP", "LEAVE", "REPLACE_STR", "WRAP_LEN", "END", "D_U_M_M_Y",
};

enum AutoUueKeyword : size_t { kDesc, kAddDiz, kAddHdr, kDelHdr, kUueEnd, kUueDummy };
constexpr std::array<std::string_view, 6> kAutoUueKeywords = {
    "DESC", "ADD_DIZ", "ADD_HDR", "DEL_HDR", "END", "D_U_M_M_Y",
};

// Words up to the end of the line or one starting with ';', each setting the
// bit of its first letter.
uint8_t ReadLetterBits(const CtlReader& r, int pos, std::string_view letters) {
  uint8_t bits = 0;
  for (;;) {
    std::string word = ReadWord(r, pos);
    if (word.empty() || word[0] == ';') return bits;
    // The position in letters is the bit number, so the strings passed in must follow the order of
    // the kCheck and kStrip constants. With "AIC", the words "a c" give 0x01 | 0x04 = 0x05; a
    // letter that is not listed is ignored.
    size_t at = letters.find(AsciiUpper(word[0]));
    if (at != std::string_view::npos) bits |= static_cast<uint8_t>(1u << at);
  }
}

void ReadReplace(CtlReader& r, int pos, WrapDef& def) {
  std::pair<std::string, std::string> pair;
  pair.first = ReadQuoted(r, pos);
  if (QuoteFollows(r, pos)) pair.second = ReadQuoted(r, pos);
  def.replace.push_back(std::move(pair));
}

// Yes sets bits, No nothing; Add (DEL_HDR only) sets add_bits.
bool ReadHdrFlag(const CtlReader& r, int pos, size_t index, uint8_t bits, uint8_t add_bits,
                 AutoUueDef& def) {
  std::string word = ReadWord(r, pos);
  switch (ParseYesNo(word)) {
    case YesNo::kYes: def.hdr_flags |= bits; return true;
    // After an earlier Yes for the same keyword the bit stays set.
    case YesNo::kNo: return true;
    case YesNo::kOther: break;
  }
  // A zero add_bits makes Add an error for ADD_DIZ and ADD_HDR. For DEL_HDR it sets 0x04 | 0x08 =
  // 0x0C, so Add includes what Yes does.
  if (add_bits != 0 && EqualsIgnoringCase(word, "Add")) {
    def.hdr_flags |= add_bits;
    return true;
  }
  ConsolePrint(kDefinitionWrong, static_cast<int>(index), r.word.c_str(), r.line_number);
  return false;
}

}  // namespace

void ReadDefinitionMasks(CtlReader& r, int pos, std::vector<std::string>& masks) {
  // The limit counts what masks already holds: a vector arriving with 4 entries takes at most 6
  // more.
  while (QuoteFollows(r, pos) && masks.size() < kMaxDefinitionMasks) {
    masks.push_back(ReadQuoted(r, pos));
  }
}

bool ReadWrapBlock(CtlReader& r, WrapDef& def) {
  return ReadBlock(r, kWrapKeywords, "WRAP", kEndWrapExpected, [&](size_t index, int pos) {
    switch (index) {
      case kCheck: def.check_mode |= ReadLetterBits(r, pos, "AN"); break;
      case kStrip: def.strip_mode |= ReadLetterBits(r, pos, "AIC"); break;
      case kLeave: def.leave = ReadQuoted(r, pos); break;
      case kReplaceStr: ReadReplace(r, pos, def); break;
      // Only the low 16 bits are kept, so 65536 becomes 0, which turns re-wrapping off.
      case kWrapLen: def.wrap_len = static_cast<uint16_t>(ParseDecimal(ReadWord(r, pos))); break;
    }
    // No keyword here can fail the block through the callback.
    return true;
  });
}

bool ReadAutoUueBlock(CtlReader& r, AutoUueDef& def) {
  return ReadBlock(r, kAutoUueKeywords, "AUTOUUE", kEndAutoUueExpected, [&](size_t index, int pos) {
    switch (index) {
      case kDesc: {
        MacroString line{ReadQuoted(r, pos), {}};
        (void)ParseMacroString(line, r.line_number);  // a bad macro only prints
        // The line is stored even when its macros did not parse, so each DESC line has its entry,
        // in file order.
        def.desc_lines.push_back(std::move(line));
        return true;
      }
      case kAddDiz: return ReadHdrFlag(r, pos, index, kHdrAddDiz, 0, def);
      case kAddHdr: return ReadHdrFlag(r, pos, index, kHdrAddHdr, 0, def);
      case kDelHdr: return ReadHdrFlag(r, pos, index, kHdrDelHdr, kHdrDelHdr | kHdrDelAdd, def);
    }
    return true;
  });
}
