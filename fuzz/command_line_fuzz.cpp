// Splits bytes at NULs into an argument vector and reads it as korvex's
// command line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

bool Contains(const std::vector<std::string>& args, const std::string& word) {
  for (const std::string& a : args) {
    if (a == word) return true;
  }
  return false;
}

// The switches and modes: what must not depend on the letter case of words.
std::vector<bool> Flags(const CommandLine& cl) {
  return {cl.filelist, cl.config,        cl.update, cl.restore, cl.no_bbs, cl.delayed_bbs,
          cl.sort,     cl.kill_offline,  cl.no_lst, cl.no_cmt,  cl.quick,  cl.diz,
          cl.slow,     cl.status_screen, cl.usage,  cl.help,    cl.version};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  if (size > 0) {
    args.emplace_back();
    for (size_t i = 0; i < size; ++i) {
      if (data[i] == 0) args.emplace_back();
      else args.back() += static_cast<char>(data[i]);
    }
  }
  const CommandLine cl = ParseCommandLine(args);

  if (cl.help && cl.version) __builtin_trap();
  // No word at all asks for the usage and nothing else.
  if (args.empty() &&
      (!cl.usage || cl.help || cl.version || cl.filelist || cl.config || cl.update || cl.restore)) {
    __builtin_trap();
  }
  for (const std::string& s : cl.unknown_switches) {
    if (!s.starts_with('-') || !Contains(args, s)) __builtin_trap();
  }
  for (const std::string& a : cl.area_names) {
    if (!Contains(args, a)) __builtin_trap();
  }
  if (cl.database_path != "backup.bbs" && !Contains(args, cl.database_path)) __builtin_trap();
  if (cl.usage && (cl.filelist || cl.config || cl.update || cl.restore)) __builtin_trap();

  // Words are known ignoring ASCII letter case.
  std::vector<std::string> upper = args;
  for (std::string& a : upper) {
    for (char& c : a) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  const CommandLine cu = ParseCommandLine(upper);
  if (Flags(cu) != Flags(cl) || cu.area_names.size() != cl.area_names.size() ||
      cu.unknown_switches.size() != cl.unknown_switches.size()) {
    __builtin_trap();
  }
  return 0;
}
