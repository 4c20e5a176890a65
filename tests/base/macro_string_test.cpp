/*
 * Checks how text with $(NAME) macros is parsed into nodes and how those nodes are expanded with
 * values, either as they are or quoted for a shell. ParseMacroString must run first, since
 * expansion works from the nodes and not from the text. Parser and expansion messages go to the
 * console that ScopedConsole puts in place, where the tests capture them. The shell tests go
 * further and run the expanded line in real shells inside a scratch directory, then look at the
 * files it left: out holds what the command printed, and X exists only if part of a value was
 * executed.
 */
#include "base/macro_string.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "tests/support/test_platform.h"

// GoogleTest finds PrintTo by argument-dependent lookup, so it stands in the global namespace
// beside MacroNode and not in the unnamed one below.
void PrintTo(const MacroNode& n, std::ostream* os) {
  *os << "{" << n.offset << "," << n.length << "," << n.macro << "}";
}

namespace {

struct ParseCase {
  const char* name;
  std::string text;
  // A node is a run of literal text, given by offset and length, and the code of the macro that
  // follows it, 0 for none. "x $(ARC) y" gives {0,2,10} for "x " and ARC, then {8,2,0} for " y".
  std::vector<MacroNode> nodes;
  bool ok;
  std::string printed;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, BuildsNodes) {
  const ParseCase& c = GetParam();
  StdoutCapture platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  MacroString ms{c.text, {}};
  // The 3 is the line number, which serves only the error messages.
  EXPECT_EQ(ParseMacroString(ms, 3), c.ok);
  EXPECT_EQ(ms.nodes, c.nodes);
  EXPECT_EQ(platform.stdout_text(), c.printed);
}

// 25 characters is the longest name the default rules collect, so the cases below take 24, 25 and
// 26.
const std::string kName25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";

// With the default table a macro's code is its place in the list, from NONE as 0 to D_U_M_M_Y as
// 12. An unknown name gets code 0 and a message, and parsing goes on, so one text can report
// several errors. The column in a message is where the node's literal run starts: in
// "$(ARC)xy$(BAD) z" it is 6, not the 8 of the macro itself. A known name that the text ends
// before closing is accepted, and a '$' without '(' is plain text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTest,
    ::testing::Values(
        ParseCase{"NoMacros", "plain text", {{0, 10, 0}}, true, ""},
        ParseCase{"Empty", "", {}, true, ""},
        ParseCase{"DateThenTime", "$(DATE)$(TIME)", {{0, 0, 5}, {7, 0, 7}}, true, ""},
        ParseCase{"ArcBetweenText", "x $(ARC) y", {{0, 2, 10}, {8, 2, 0}}, true, ""},
        ParseCase{"LowerCaseName", "$(diz)", {{0, 0, 11}}, true, ""},
        ParseCase{"AllNames",
                  "$(NONE)$(AREA)$(FROM)$(SUBJ)$(DESC)$(DATE)$(LDATE)$(TIME)$(UDATE)"
                  "$(UTIME)$(ARC)$(DIZ)$(D_U_M_M_Y)",
                  {{0, 0, 0},
                   {7, 0, 1},
                   {14, 0, 2},
                   {21, 0, 3},
                   {28, 0, 4},
                   {35, 0, 5},
                   {42, 0, 6},
                   {50, 0, 7},
                   {57, 0, 8},
                   {65, 0, 9},
                   {73, 0, 10},
                   {79, 0, 11},
                   {85, 0, 12}},
                  true,
                  ""},
        ParseCase{"UnknownAtStart",
                  "$(FOO)rest",
                  {{0, 0, 0}, {6, 4, 0}},
                  false,
                  ":error, wrong $(FOO) macro in line 3,col 0\n"},
        ParseCase{"ColumnIsStartOfRun",
                  "$(ARC)xy$(BAD) z",
                  {{0, 0, 10}, {6, 2, 0}, {14, 2, 0}},
                  false,
                  ":error, wrong $(BAD) macro in line 3,col 6\n"},
        ParseCase{"TwoErrors",
                  "a$(X)b$(Y)",
                  {{0, 1, 0}, {5, 1, 0}},
                  false,
                  ":error, wrong $(X) macro in line 3,col 0\n"
                  ":error, wrong $(Y) macro in line 3,col 5\n"},
        ParseCase{"OpenerAtEnd",
                  "abc$(",
                  {{0, 3, 0}},
                  false,
                  ":error, wrong $() macro in line 3,col 0\n"},
        ParseCase{"UnclosedValidName", "a $(DIZ", {{0, 2, 11}}, true, ""},
        ParseCase{"DollarWithoutParen", "cost $5 $(ARC)", {{0, 8, 10}}, true, ""},
        ParseCase{"OpenerInsideName",
                  "$(A$(B)x",
                  {{0, 0, 0}, {7, 1, 0}},
                  false,
                  ":error, wrong $(A$(B) macro in line 3,col 0\n"},
        ParseCase{"Name24Unknown",
                  "$(" + kName25.substr(0, 24) + ")",
                  {{0, 0, 0}},
                  false,
                  ":error, wrong $(" + kName25.substr(0, 24) + ") macro in line 3,col 0\n"},
        ParseCase{"Name25",
                  "$(" + kName25 + ")",
                  {{0, 0, 0}},
                  false,
                  ":error, wrong $(" + kName25 + ") macro in line 3,col 0\n"},
        // The 26th character is stepped over; the ')' becomes literal text.
        ParseCase{"Name26",
                  "$(" + kName25 + "Z)",
                  {{0, 0, 0}, {28, 1, 0}},
                  false,
                  ":error, wrong $(" + kName25 + ") macro in line 3,col 0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseMacroString, UsesTheGivenTable) {
  StdoutCapture platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  // The given table replaces the default one: "tag" matches TAG without regard to case and gets
  // its index 1, while ARC is now unknown.
  constexpr std::string_view table[] = {"NONE", "TAG", "D_U_M_M_Y"};
  MacroString ms{"$(tag)$(ARC)", {}};
  EXPECT_FALSE(ParseMacroString(ms, 9, table));
  EXPECT_EQ(ms.nodes, (std::vector<MacroNode>{{0, 0, 1}, {6, 0, 0}}));
  EXPECT_EQ(platform.stdout_text(), ":error, wrong $(ARC) macro in line 9,col 6\n");
}

// Other names with codes of their own, no length limit, another message.
TEST(ParseMacroString, TakesTheGivenRules) {
  StdoutCapture platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  constexpr std::string_view names[] = {"COUNTER", "TAG", "D_U_M_M_Y"};
  // Codes pair with names by position, so TAG gives 8 and not its index 1. An unknown name still
  // gives 0, which is none of these codes.
  constexpr int32_t codes[] = {7, 8, 9};
  const MacroRules rules = {names, codes, std::numeric_limits<size_t>::max(), "bad %s %d,%d\n"};
  const std::string long_name(30, 'N');
  MacroString ms{"$(tag)$(" + long_name + ")$(d_u_m_m_y)", {}};
  EXPECT_FALSE(ParseMacroString(ms, 4, rules));
  // The unknown macro is 2 + 30 + 1 = 33 characters long and starts at 6, so the next node starts
  // at 39.
  EXPECT_EQ(ms.nodes, (std::vector<MacroNode>{{0, 0, 8}, {6, 0, 0}, {39, 0, 9}}));
  EXPECT_EQ(platform.stdout_text(), "bad " + long_name + " 4,6\n");
}

MacroValues SampleValues() {
  MacroValues v;
  v.area = "FILES";
  v.from = "Joe Sysop";
  v.subj = "Upload";
  v.udate = "12-01-98";
  v.utime = "10:00";
  v.header_definition_applies = true;
  // A run that started on 21 December 1997 at 21:26.
  v.date = "21-12-97";
  v.ldate = "21-Dec-1997";
  v.time = "21:26";
  v.arc = "C:\\FILES\\NEW.ZIP";
  v.diz = "FILE_ID.DIZ";
  return v;
}

// The parse result is dropped on purpose: a text with an unknown macro still has usable nodes, and
// some tests expand just such texts.
MacroString Parsed(const std::string& text) {
  MacroString ms{text, {}};
  (void)ParseMacroString(ms, 1);
  return ms;
}

struct ExpandCase {
  const char* name;
  std::string text;
  std::string expanded;
};

class ExpandTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandTest, InsertsValuesAsTheyAre) {
  const ExpandCase& c = GetParam();
  StdoutCapture platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  MacroString ms = Parsed(c.text);
  // Discards what the parser printed, as for $(FOO), so that the last check sees only the output
  // of the expansion.
  platform.TakeStdout();
  EXPECT_EQ(ExpandMacroString(&ms, SampleValues(), MacroQuoting::kNone), c.expanded);
  EXPECT_EQ(platform.stdout_text(), "");
}

// NONE, DESC and unknown names insert nothing, and neighbouring values are joined without a
// separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandTest,
    ::testing::Values(
        ExpandCase{"NoMacros", "Nothing known", "Nothing known"}, ExpandCase{"Empty", "", ""},
        ExpandCase{"DateThenTime", "$(DATE)$(TIME)", "21-12-9721:26"},
        ExpandCase{"ArcBetweenText", "unzip $(ARC) now", "unzip C:\\FILES\\NEW.ZIP now"},
        ExpandCase{"HeaderFields", "$(AREA)|$(FROM)|$(SUBJ)|$(UDATE)|$(UTIME)",
                   "FILES|Joe Sysop|Upload|12-01-98|10:00"},
        ExpandCase{"NothingMacros", "[$(NONE)$(DESC)]", "[]"},
        ExpandCase{"LongDateAndDiz", "$(LDATE) $(diz)", "21-Dec-1997 FILE_ID.DIZ"},
        ExpandCase{"UnknownGivesNothing", "$(FOO)rest", "rest"},
        ExpandCase{"Unclosed", "get $(DIZ", "get FILE_ID.DIZ"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExpandMacroString, HeaderDatesNeedAHeaderDefinition) {
  MacroValues v = SampleValues();
  // The flag governs UDATE and UTIME only; FROM is inserted either way.
  v.header_definition_applies = false;
  MacroString ms = Parsed("[$(UDATE)][$(UTIME)][$(FROM)]");
  EXPECT_EQ(ExpandMacroString(&ms, v, MacroQuoting::kNone), "[][][Joe Sysop]");
}

TEST(ExpandMacroString, SentinelReportsAtEveryExpansion) {
  StdoutCapture platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  // The sentinel name is a valid macro for the parser, so the error comes only on expansion. The
  // message has no line end, so the two reports run together. Under shell quoting the empty value
  // becomes ''.
  MacroString ms = Parsed("a$(D_U_M_M_Y)b");
  EXPECT_EQ(platform.TakeStdout(), "");
  EXPECT_EQ(ExpandMacroString(&ms, SampleValues(), MacroQuoting::kNone), "ab");
  EXPECT_EQ(ExpandMacroString(&ms, SampleValues(), MacroQuoting::kShell), "a''b");
  EXPECT_EQ(platform.stdout_text(),
            "ERROR code 12 : $(D_U_M_M_Y) has no handler"
            "ERROR code 12 : $(D_U_M_M_Y) has no handler");
}

TEST(ExpandMacroString, MissingOrUnparsedIsEmpty) {
  EXPECT_EQ(ExpandMacroString(nullptr, SampleValues(), MacroQuoting::kNone), "");
  // The text is not empty, but without nodes there is nothing to expand.
  MacroString unparsed{"text $(ARC)", {}};
  EXPECT_EQ(ExpandMacroString(&unparsed, SampleValues(), MacroQuoting::kShell), "");
}

TEST(ShellQuote, SingleQuotesEverything) {
  EXPECT_EQ(ShellQuote(""), "''");
  EXPECT_EQ(ShellQuote("a b"), "'a b'");
  // Nothing can be escaped inside single quotes, so a quote in the value closes them, adds \' and
  // opens them again.
  EXPECT_EQ(ShellQuote("x'y"), "'x'\\''y'");
  EXPECT_EQ(ShellQuote("$(id)`\\\""), "'$(id)`\\\"'");
}

struct ShellQuotingCase {
  const char* name;
  std::string command;  // writes its result to the file out
  std::string before;   // what the command prints around the value
  std::string after;
};

// Each row puts the macro in another quoting context. The characters just before it matter most: a
// backslash must come out as itself and not escape the inserted quoting, a '$' must not join a
// following quote into the $'...' form of bash, and \' is a plain character that opens no quotes.
// TwoValues has its own expectation in the test.
const ShellQuotingCase kShellQuotingCases[] = {
    {"Outside", "printf %s $(ARC) > out", "", ""},
    {"InsideWord", "printf %s x$(ARC)y > out", "x", "y"},
    {"DoubleQuoted", "printf %s \"$(ARC)\" > out", "", ""},
    {"DoubleQuotedWithText", "printf %s \"<$(ARC)>\" > out", "<", ">"},
    {"SingleQuoted", "printf %s '$(ARC)' > out", "", ""},
    {"SingleQuotedWithText", "printf %s '<$(ARC)>' > out", "<", ">"},
    {"AfterClosedQuotes", "printf %s \"a\"'b'$(ARC) > out", "ab", ""},
    {"BackslashBefore", "printf %s x\\$(ARC) > out", "x\\", ""},
    {"BackslashBeforeInDouble", "printf %s \"x\\$(ARC)\" > out", "x\\", ""},
    {"DollarBefore", "printf %s $$(ARC) > out", "$", ""},
    {"DollarBeforeInDouble", "printf %s \"$$(ARC)\" > out", "$", ""},
    {"EscapedQuoteBefore", "printf %s \\'$(ARC) > out", "'", ""},
    {"TwoValues", "printf %s $(ARC)\"$(DIZ)\" > out", "", ""},
};

// The touch X values create a file if a shell runs them. Others, such as *, ${HOME}, the backslash
// and the empty string, would reach printf changed or not at all if the quoting failed. The one
// that starts with a backslash and a quote would end a double-quoted string if only the quote were
// escaped.
const std::string kHostileValues[] = {
    "a;touch X",
    "$(touch X)",
    "x'y",
    "\"q\"",
    "`touch X`",
    "a b",
    "",
    "a\ntouch X",
    "\\",
    "*",
    "'; touch X; '",
    "\"; touch X; \"",
    "\\\"; touch X #",
    "${HOME}",
    "-n",
};

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "macro_test_XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  // The error_code form keeps a failed removal from throwing out of the destructor.
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

  // Runs the line with SHELL -c in the directory; false when it could not run.
  bool Run(const std::string& shell, const std::string& line) const {
    // The shell started by system sees the line as one quoted argument, so only the shell under
    // test interprets it. Error output is dropped because some values make a command complain.
    std::string full = "cd " + ShellQuote(path_) + " && " + shell + " -c " + ShellQuote(line) +
                       " 2>/dev/null";
    // A command that ends with an error status still counts as run; -1 means that no child process
    // could be started.
    return std::system(full.c_str()) != -1;
  }
  bool Exists(const std::string& name) const {
    return std::filesystem::exists(std::filesystem::path(path_) / name);
  }
  // A file that does not exist reads as an empty string.
  std::string Read(const std::string& name) const {
    std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Clear() const {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      std::filesystem::remove_all(entry.path());
    }
  }

 private:
  std::string path_;
};

std::vector<std::string> Shells() {
  std::vector<std::string> shells = {"/bin/sh"};
  // bash is tried as well where it exists, because it knows forms such as $'...' that another
  // /bin/sh may read differently.
  if (std::filesystem::exists("/bin/bash")) shells.push_back("/bin/bash");
  return shells;
}

TEST(ExpandMacroStringShell, ValuesReachTheCommandLiterally) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  for (const std::string& shell : Shells()) {
    for (const ShellQuotingCase& c : kShellQuotingCases) {
      for (const std::string& value : kHostileValues) {
        MacroValues v;
        v.arc = value;
        v.diz = value;
        MacroString ms = Parsed(c.command);
        std::string line = ExpandMacroString(&ms, v, MacroQuoting::kShell);
        std::string expected = c.before + value + c.after;
        // This command prints the value twice in a row, once outside quotes and once inside double
        // quotes.
        if (std::string_view(c.name) == "TwoValues") expected = value + value;
        // Removes out and X of the previous round, which would otherwise be taken for results of
        // this one.
        dir.Clear();
        ASSERT_TRUE(dir.Run(shell, line));
        SCOPED_TRACE(shell + " | " + c.name + " | value [" + value + "] | line [" + line + "]");
        EXPECT_FALSE(dir.Exists("X"));
        EXPECT_EQ(dir.Read("out"), expected);
      }
    }
  }
}

// Where the quoting of the command cannot be followed (inside backquotes,
// after $'...', in a comment) only inert characters of a value are kept.
struct OpaqueCase {
  const char* name;
  std::string command;
};

TEST(ExpandMacroStringShell, OpaqueContextsKeepOnlyInertCharacters) {
  // In DollarSingle, shells that know $'...' and shells that do not see the quotes end at
  // different places, so no single quoting of the value would suit both.
  const OpaqueCase cases[] = {
      {"Backquotes", "printf %s \"`printf %s $(ARC)`\" > out"},
      {"BackquotesOutside", "printf %s `printf %s x$(ARC)` > out"},
      {"DollarSingle", "printf %s $'a\\'b' $(ARC) > out"},
      {"Comment", "printf %s ok > out # $(ARC)"},
      {"AfterBackquotes", "printf %s `printf %s '`' $(ARC) > out"},
  };
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  for (const std::string& shell : Shells()) {
    for (const OpaqueCase& c : cases) {
      for (const std::string& value : kHostileValues) {
        MacroValues v;
        v.arc = value;
        MacroString ms = Parsed(c.command);
        std::string line = ExpandMacroString(&ms, v, MacroQuoting::kShell);
        dir.Clear();
        ASSERT_TRUE(dir.Run(shell, line));
        SCOPED_TRACE(shell + " | " + c.name + " | value [" + value + "] | line [" + line + "]");
        // Only the absence of X is checked, because the value is altered here and out need not
        // match it.
        EXPECT_FALSE(dir.Exists("X"));
      }
    }
  }
  MacroValues v;
  // The ';' and both spaces each become '_', while letters, digits, '-' and '.' stay:
  // "A-1.ZIP__rm_x".
  v.arc = "A-1.ZIP; rm x";
  MacroString ms = Parsed("printf %s \"`printf %s $(ARC)`\" > out");
  EXPECT_EQ(ExpandMacroString(&ms, v, MacroQuoting::kShell),
            "printf %s \"`printf %s A-1.ZIP__rm_x`\" > out");
  // The context is followed along the line: the value before the '#' gets normal quotes, and only
  // the one inside the comment is reduced. Its newline must go, since it would end the comment and
  // start a new command.
  ms = Parsed("rar a $(ARC) # $(DIZ)");
  v.diz = "a\nb";
  EXPECT_EQ(ExpandMacroString(&ms, v, MacroQuoting::kShell), "rar a 'A-1.ZIP; rm x' # a_b");
}

// The form depends on the quotes around the macro. Outside quotes the value gets its own, so an
// empty one still makes an argument; inside double quotes it adds none, and a single quote needs
// no change there.
TEST(ExpandMacroStringShell, FormsOfTheInsertedValue) {
  MacroValues v;
  v.arc = "x'y";
  v.diz = "";
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"rar e $(ARC) $(DIZ)", "rar e 'x'\\''y' ''"},
      {"rar e \"$(ARC)\" \"$(DIZ)\"", "rar e \"x'y\" \"\""},
      {"rar e '$(ARC)'", "rar e 'x'\\''y'"},
  };
  for (const auto& c : cases) {
    MacroString ms = Parsed(c.text);
    EXPECT_EQ(ExpandMacroString(&ms, v, MacroQuoting::kShell), c.line) << c.text;
  }
  // These are the four characters that keep a meaning inside double quotes; each gets a backslash,
  // while the letter a stays bare.
  v.arc = "$a\"`\\";
  MacroString ms = Parsed("x \"$(ARC)\"");
  EXPECT_EQ(ExpandMacroString(&ms, v, MacroQuoting::kShell), "x \"\\$a\\\"\\`\\\\\"");
}

}  // namespace
