#pragma once
// Configuration texts with $(NAME) macros, parsed once into literal runs and
// macro codes, expanded when used.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum MacroCode : int32_t {
  kMacroNone = 0,
  kMacroArea = 1,
  kMacroFrom = 2,
  kMacroSubj = 3,
  kMacroDesc = 4,
  kMacroDate = 5,
  kMacroLDate = 6,
  kMacroTime = 7,
  kMacroUDate = 8,
  kMacroUTime = 9,
  kMacroArc = 10,
  kMacroDiz = 11,
  kMacroDummy = 12,
};

// korvex's macro names, indexed by code, ending with the sentinel.
extern const std::span<const std::string_view> kKorvexMacroTable;

struct MacroNode {
  int32_t offset = 0;  // where the literal run starts in text
  int32_t length = 0;  // length of the run, may be 0
  int32_t macro = 0;   // code in the table, 0 for none
  bool operator==(const MacroNode&) const = default;
};

struct MacroString {
  std::string text;
  std::vector<MacroNode> nodes;
};

// How one program's texts name their macros.
struct MacroRules {
  std::span<const std::string_view> names;  // compared ignoring ASCII case
  std::span<const int32_t> codes;           // the code of each name; empty: its index
  // A name this long is refused: it is cut there and the character after it
  // is stepped over.
  size_t name_limit;
  const char* wrong_macro;  // printed with the name, the line and the column
};

// Builds nodes from text: literal runs, each followed by at most one
// $(NAME) (a name without its ')' runs to the end of the text). Prints
// wrong_macro for each unknown or over-long name and returns false if there
// was one.
[[nodiscard]] bool ParseMacroString(MacroString& ms, int line_number, const MacroRules& rules);

// korvex's rules over the given names: names of 25 characters or more are
// refused, with ":error, wrong $(%s) macro in line %d,col %d".
[[nodiscard]] bool ParseMacroString(MacroString& ms, int line_number,
                                    std::span<const std::string_view> table = kKorvexMacroTable);

// The run-time values the macros stand for.
struct MacroValues {
  std::string area, from, subj;  // of the most recently read header file
  std::string udate, utime;
  bool header_definition_applies = false;  // currentAutoUue set for the area
  std::string date, ldate, time;           // the run's start-up texts
  std::string arc, diz;                    // the archive operation in progress
};

enum class MacroQuoting {
  kNone,  // description lines: values as they are
  // Command lines for /bin/sh: each value is inserted so that it stays
  // literal text, following the quotes written around it: 'value' outside
  // quotes ('' when empty), \-escaped inside "...", ' as '\'' inside '...'.
  // Inside backquotes, after one or after $'...', and in a comment, only
  // letters, digits and ._-/:,+@%= of a value are kept, others become '_'.
  kShell,
};

// A missing string or one without nodes gives "". The D_U_M_M_Y macro prints
// "ERROR code 12 : $(D_U_M_M_Y) has no handler". No length limit: callers cut.
std::string ExpandMacroString(const MacroString* ms, const MacroValues& values,
                              MacroQuoting quoting);

// 'value' with every ' written as '\''.
std::string ShellQuote(std::string_view value);
