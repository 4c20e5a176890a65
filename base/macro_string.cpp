/*
 * Splits configuration texts at their $(NAME) macros and later joins them again with run-time
 * values. ParseMacroString records offsets into the text rather than copies, so the text must stay
 * unchanged between parsing and ExpandMacroString. For shell commands, expansion runs each literal
 * piece through a ShellContext before inserting the value that follows it, so the quoting state at
 * that point decides how the value is written.
 */
#include "base/macro_string.h"

#include <array>

#include "base/console.h"
#include "base/lex.h"
#include "base/macro_messages.h"

namespace {

// A name's position is its MacroCode, as "UDATE" at 8 is kMacroUDate. Inserting or moving a name
// here means renumbering the enum.
constexpr std::array<std::string_view, 13> kKorvexMacroNames = {
    "NONE", "AREA",  "FROM",  "SUBJ", "DESC", "DATE",      "LDATE",
    "TIME", "UDATE", "UTIME", "ARC",  "DIZ",  "D_U_M_M_Y",
};

// A name this long or longer is refused unread.
constexpr size_t kMacroNameLimit = 25;

// The result is a view into v, so it must be used while v is alive and unchanged.
std::string_view MacroValue(int32_t code, const MacroValues& v) {
  switch (code) {
    case kMacroArea: return v.area;
    case kMacroFrom: return v.from;
    case kMacroSubj: return v.subj;
    case kMacroDate: return v.date;
    case kMacroLDate: return v.ldate;
    case kMacroTime: return v.time;
    // The explicit string_view matters: with a plain string, the conditional would build a
    // temporary std::string and the returned view would dangle.
    case kMacroUDate: return v.header_definition_applies ? std::string_view(v.udate) : "";
    case kMacroUTime: return v.header_definition_applies ? std::string_view(v.utime) : "";
    case kMacroArc: return v.arc;
    case kMacroDiz: return v.diz;
    case kMacroDummy:
      ConsolePrint(kMacroNoHandler, static_cast<int>(kMacroDummy),
                   std::string(kKorvexMacroNames[kMacroDummy]).c_str());
      return "";
    default: return "";
  }
}

// Follows the shell's quoting through the literal text of a command line, so
// that each value can be inserted in the form that keeps it one literal piece
// of the word it stands in.
class ShellContext {
 public:
  void Feed(std::string_view literal) {
    for (char c : literal) Step(c);
  }

  // Expects out to end with the literal text just fed, since a trailing '$' may have to be
  // rewritten there. The value itself is not fed to Step; its quoting leaves the surrounding state
  // as it was.
  void Insert(std::string_view value, std::string& out) {
    if (state_ == State::kBackquote || state_ == State::kDollarSingle ||
        state_ == State::kComment || opaque_) {
      // Quoting cannot be followed reliably here; keep only inert characters.
      for (char c : value) out += IsInert(c) ? c : '_';
    } else if (state_ == State::kSingle) {
      for (char c : value) {
        if (c == '\'') out += "'\\''";
        else out += c;
      }
    } else {
      // A '\' or '$' just before the value must not act on its first
      // character: both become literal characters of the word.
      bool in_double = state_ == State::kDouble;
      if (escape_pending_) {
        out += '\\';
      } else if (dollar_pending_ && !out.empty() && out.back() == '$') {
        out.pop_back();
        out += in_double ? "\\$" : "'$'";
      }
      if (in_double) {
        for (char c : value) {
          if (c == '\\' || c == '"' || c == '$' || c == '`') out += '\\';
          out += c;
        }
      } else {
        out += ShellQuote(value);
      }
    }
    // Even an empty value is written as '' outside quotes, so the word has begun and a '#' right
    // after it starts no comment.
    escape_pending_ = false;
    dollar_pending_ = false;
    word_start_ = false;
  }

 private:
  enum class State { kOutside, kSingle, kDouble, kBackquote, kDollarSingle, kComment };

  // Works byte by byte and accepts only ASCII, so a two-byte UTF-8 character becomes two
  // underscores.
  static bool IsInert(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == '/' || c == ':' || c == ',' || c == '+' || c == '@' ||
           c == '%' || c == '=';
  }

  // A '#' opens a comment only after one of these or at the start: "a #b" has one, "a#b" does not.
  static bool EndsWord(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == ';' || c == '&' || c == '|' || c == '(' ||
           c == ')' || c == '<' || c == '>';
  }

  // Advances the state by one literal character. A pending backslash swallows the next character
  // whatever it is, and a pending '$' counts only for the character directly after it.
  void Step(char c) {
    bool dollar_before = dollar_pending_;
    dollar_pending_ = false;
    if (escape_pending_) {
      escape_pending_ = false;
      word_start_ = false;
      return;
    }
    switch (state_) {
      case State::kOutside:
        if (c == '\\') escape_pending_ = true;
        else if (c == '"') state_ = State::kDouble;
        else if (c == '`') Enter(State::kBackquote);
        else if (c == '\'') {
          if (dollar_before) {
            // $'...' means different things to different shells: from here on
            // only inert characters are inserted.
            state_ = State::kDollarSingle;
            opaque_ = true;
          } else {
            state_ = State::kSingle;
          }
        } else if (c == '#' && word_start_) state_ = State::kComment;
        else if (c == '$') dollar_pending_ = true;
        word_start_ = EndsWord(c);
        break;
      case State::kSingle:
        // A backslash has no effect inside single quotes, so only the closing quote is looked for.
        if (c == '\'') state_ = State::kOutside;
        break;
      case State::kDouble:
        if (c == '\\') escape_pending_ = true;
        else if (c == '"') state_ = State::kOutside;
        else if (c == '`') Enter(State::kBackquote);
        else if (c == '$') dollar_pending_ = true;
        break;
      case State::kBackquote:
        if (c == '\\') escape_pending_ = true;
        else if (c == '`') state_ = outer_;
        break;
      case State::kDollarSingle:
        if (c == '\\') escape_pending_ = true;
        else if (c == '\'') state_ = State::kOutside;
        break;
      case State::kComment:
        if (c == '\n') {
          state_ = State::kOutside;
          word_start_ = true;
        }
        break;
    }
  }

  // Shells differ over quotes inside backquotes, so the state after them is
  // not known for certain: from here on only inert characters are inserted.
  void Enter(State inner) {
    // Remembers whether the backquote opened inside double quotes, so the closing one returns
    // there. One level is enough, as a backquote within this state closes it.
    outer_ = state_;
    state_ = inner;
    opaque_ = true;
  }

  State state_ = State::kOutside;
  State outer_ = State::kOutside;
  bool escape_pending_ = false;
  bool dollar_pending_ = false;
  bool word_start_ = true;
  // Once set it stays set, even after the quoting that caused it has closed. Each expansion starts
  // with a fresh context.
  bool opaque_ = false;
};

}  // namespace

const std::span<const std::string_view> kKorvexMacroTable(kKorvexMacroNames);

bool ParseMacroString(MacroString& ms, int line_number, const MacroRules& rules) {
  const std::string& text = ms.text;
  ms.nodes.clear();
  bool ok = true;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = pos;
    size_t open = text.find("$(", pos);
    pos = open == std::string::npos ? text.size() : open;
    // The run is stored even when empty, since the macro code is attached to it. "a$(AREA)b" gives
    // {0,1,1} and {8,1,0}.
    ms.nodes.push_back(
        {static_cast<int32_t>(start), static_cast<int32_t>(pos - start), kMacroNone});
    if (pos >= text.size()) break;
    pos += 2;
    std::string name;
    while (pos < text.size() && text[pos] != ')' && name.size() < rules.name_limit) {
      name += text[pos++];
    }
    // Normally the ')'; after an over-long name, the character that follows it.
    if (pos < text.size()) ++pos;
    // With a limit of 25, a 30-character name is cut after 25, the 26th is skipped, and the last
    // four with the ')' become literal text.
    const size_t index = name.size() >= rules.name_limit ? rules.names.size()
                                                         : LookupKeyword(rules.names, name);
    if (index >= rules.names.size()) {
      // The node keeps kMacroNone, so a refused macro expands to nothing while parsing goes on and
      // reports any later ones.
      ConsolePrint(rules.wrong_macro, name.c_str(), line_number, static_cast<int>(start));
      ok = false;
    } else {
      const bool by_index = rules.codes.empty();
      // When codes are given, there must be one for each name.
      ms.nodes.back().macro = by_index ? static_cast<int32_t>(index) : rules.codes[index];
    }
  }
  return ok;
}

bool ParseMacroString(MacroString& ms, int line_number, std::span<const std::string_view> table) {
  return ParseMacroString(ms, line_number, {table, {}, kMacroNameLimit, kWrongMacro});
}

std::string ExpandMacroString(const MacroString* ms, const MacroValues& values,
                              MacroQuoting quoting) {
  std::string out;
  if (ms == nullptr) return out;
  ShellContext shell;
  for (const MacroNode& node : ms->nodes) {
    std::string_view literal = std::string_view(ms->text).substr(static_cast<size_t>(node.offset),
                                                                 static_cast<size_t>(node.length));
    out += literal;
    // Literals are fed even when no macro follows, because an open quote carries over into later
    // nodes.
    if (quoting == MacroQuoting::kShell) shell.Feed(literal);
    if (node.macro == kMacroNone) continue;
    std::string_view value = MacroValue(node.macro, values);
    if (quoting == MacroQuoting::kShell) {
      shell.Insert(value, out);
    } else {
      out += value;
    }
  }
  return out;
}

std::string ShellQuote(std::string_view value) {
  std::string out = "'";
  for (char c : value) {
    // No escape exists inside single quotes, so the quote is closed, an escaped ' added and the
    // quote reopened: it's becomes 'it'\''s'.
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  out += '\'';
  return out;
}
