// Builds command lines from fuzzed macro values and templates and checks that
// each value, shell-quoted by the expansion, stays literal text of the word
// it stands in: the expanded line is split as /bin/sh splits it, and the
// words must be the ones the template meant. Now and then the line really
// runs through /bin/sh, which checks the splitter too.

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/macro_string.h"
#include "tests/support/fake_platform.h"

namespace {

struct Macro {
  const char* name;
  std::string MacroValues::*value;
};

constexpr std::array<Macro, 10> kMacros = {{
    {"AREA", &MacroValues::area},
    {"FROM", &MacroValues::from},
    {"SUBJ", &MacroValues::subj},
    {"DATE", &MacroValues::date},
    {"LDATE", &MacroValues::ldate},
    {"TIME", &MacroValues::time},
    {"UDATE", &MacroValues::udate},
    {"UTIME", &MacroValues::utime},
    {"ARC", &MacroValues::arc},
    {"DIZ", &MacroValues::diz},
}};

// Characters a template may hold in each place without quoting.
constexpr std::string_view kPlain = "abcXYZ019._-/:,+@%=";
// Inside '...': anything but the quote; no '(' so that no "$(" appears.
constexpr std::string_view kInSingle = "ab Z9\"\\$`;&|#*?~<>)\t";
// Inside "...": nothing the shell expands or that ends the quotes.
constexpr std::string_view kInDouble = "ab Z9';&|#*?~<>()\t";
// Escaped with '\' outside quotes.
constexpr std::string_view kEscaped = " '\"$;&|*?#~<>()`\\";

bool IsInert(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("._-/:,+@%=").find(c) != std::string_view::npos;
}

std::string Literal(FuzzedDataProvider& in, std::string_view set, size_t max) {
  std::string out;
  const size_t n = in.ConsumeIntegralInRange<size_t>(0, max);
  for (size_t i = 0; i < n; ++i) out += set[in.ConsumeIntegralInRange<size_t>(0, set.size() - 1)];
  return out;
}

// The words of LINE for the shell's grammar as far as the expansion writes
// it: blanks between words, '...', "..." with its four escapes, '\' outside
// quotes and a comment from a '#' that starts a word. Anything else the
// shell would act on (an unquoted $, `, ;, a glob, ...) fails the split.
std::optional<std::vector<std::string>> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  size_t i = 0;
  auto end_word = [&] {
    if (in_word) words.push_back(word);
    word.clear();
    in_word = false;
  };
  while (i < line.size()) {
    const char c = line[i++];
    if (c == ' ' || c == '\t') {
      end_word();
    } else if (c == '#' && !in_word) {
      if (line.find('\n', i) != std::string_view::npos) return std::nullopt;
      break;
    } else if (c == '\\') {
      if (i == line.size()) return std::nullopt;
      if (line[i] != '\n') word += line[i];
      ++i;
      in_word = true;
    } else if (c == '\'') {
      const size_t close = line.find('\'', i);
      if (close == std::string_view::npos) return std::nullopt;
      word += line.substr(i, close - i);
      i = close + 1;
      in_word = true;
    } else if (c == '"') {
      for (;;) {
        if (i == line.size()) return std::nullopt;
        const char d = line[i++];
        if (d == '"') break;
        if (d == '$' || d == '`') return std::nullopt;
        if (d == '\\' && i < line.size() &&
            std::string_view("$`\"\\\n").find(line[i]) != std::string_view::npos) {
          if (line[i] != '\n') word += line[i];
          ++i;
        } else {
          word += d;
        }
      }
      in_word = true;
    } else if (IsInert(c) || static_cast<unsigned char>(c) >= 0x80) {
      word += c;
      in_word = true;
    } else {
      return std::nullopt;
    }
  }
  end_word();
  return words;
}

// What /bin/sh makes of the line, one printf argument per word. libFuzzer's
// timer interrupts reads, so they are retried.
std::optional<std::vector<std::string>> ShellWords(const std::string& line) {
  std::string command = "printf '%s\\0' " + line;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fileno(pipe), buffer, sizeof buffer);
    if (n > 0) out.append(buffer, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
  if (pclose(pipe) != 0) return std::nullopt;
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t nul = out.find('\0'); nul != std::string::npos; nul = out.find('\0', start)) {
    words.push_back(out.substr(start, nul - start));
    start = nul + 1;
  }
  return words;
}

// Shows what went wrong before the crash that libFuzzer keeps.
[[noreturn]] void Fail(const std::string& text, const std::string& line,
                       const std::vector<std::string>& expected,
                       const std::optional<std::vector<std::string>>& words) {
  std::fprintf(stderr, "template [%s]\nline [%s]\n", text.c_str(), line.c_str());
  for (const std::string& w : expected) std::fprintf(stderr, "want [%s]\n", w.c_str());
  if (!words) std::fprintf(stderr, "no split\n");
  for (const std::string& w : words.value_or(std::vector<std::string>())) {
    std::fprintf(stderr, "got  [%s]\n", w.c_str());
  }
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakePlatform platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  FuzzedDataProvider in(data, size);

  MacroValues values;
  values.header_definition_applies = true;
  bool has_nul = false;
  for (const Macro& m : kMacros) {
    values.*m.value = in.ConsumeRandomLengthString(48);
    has_nul = has_nul || (values.*m.value).find('\0') != std::string::npos;
  }
  auto pick = [&] { return kMacros[in.ConsumeIntegralInRange<size_t>(0, kMacros.size() - 1)]; };
  auto macro = [](const Macro& m) { return std::string("$(") + m.name + ")"; };

  std::string text;
  std::vector<std::string> expected;
  const size_t word_count = in.ConsumeIntegralInRange<size_t>(1, 6);
  for (size_t w = 0; w < word_count; ++w) {
    if (w > 0) text += in.ConsumeBool() ? " " : "\t ";
    std::string want;
    const size_t pieces = in.ConsumeIntegralInRange<size_t>(1, 4);
    for (size_t p = 0; p < pieces; ++p) {
      const Macro m = pick();
      const std::string& value = values.*m.value;
      switch (in.ConsumeIntegralInRange<int>(0, 7)) {
        case 0: {
          std::string lit = Literal(in, kPlain, 5);
          if (lit.empty()) lit = "x";
          text += lit;
          want += lit;
          break;
        }
        case 1:
          text += macro(m);
          want += value;
          break;
        case 2: {
          std::string before = Literal(in, kInSingle, 3), after = Literal(in, kInSingle, 3);
          text += "'" + before + macro(m) + after + "'";
          want += before + value + after;
          break;
        }
        case 3: {
          std::string before = Literal(in, kInDouble, 3), after = Literal(in, kInDouble, 3);
          text += "\"" + before + macro(m) + after + "\"";
          want += before + value + after;
          break;
        }
        case 4:
          // A '\' just before a value escapes none of its characters.
          text += "\\" + macro(m);
          want += "\\" + value;
          break;
        case 5:
          // Nor does a '$': it stays a character of the word.
          text += "$" + macro(m);
          want += "$" + value;
          break;
        case 6: {
          const char c = kEscaped[in.ConsumeIntegralInRange<size_t>(0, kEscaped.size() - 1)];
          text += std::string("\\") + c;
          want += c;
          break;
        }
        default: text += in.ConsumeBool() ? "''" : "\"\""; break;
      }
    }
    expected.push_back(want);
  }
  // A comment keeps only inert characters of a value, so no newline ends it.
  if (in.ConsumeBool()) text += " #" + Literal(in, kPlain, 3) + macro(pick());

  MacroString ms{text, {}};
  if (!ParseMacroString(ms, 1)) __builtin_trap();
  const std::string line = ExpandMacroString(&ms, values, MacroQuoting::kShell);
  std::optional<std::vector<std::string>> words = SplitWords(line);
  if (!words || *words != expected) Fail(text, line, expected, words);

  // One input in 64 also goes through the real shell (it cannot pass a NUL).
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  if (!has_nul && hash % 64 == 0) {
    std::optional<std::vector<std::string>> shell = ShellWords(line);
    // A shell that could not start under load gets a second chance.
    if (!shell) shell = ShellWords(line);
    if (!shell || *shell != expected) Fail(text, line, expected, shell);
  }
  return 0;
}
