/*
 * Reads the argument words in two passes. The first settles help against version and gathers
 * unknown switches; the second sets the mode and switch flags and deals out operands as area names
 * or the database path. Both passes sort words through the same table, so they agree on what an
 * operand is.
 */
#include "app/command_line.h"

#include <array>
#include <string_view>

#include "base/ascii.h"

namespace {

// The order must match kWords, because Classify casts a table index to this type. kOperand has no
// table entry and so stays last.
enum class Word {
  kFileList,
  kConfig,
  kUpdate,
  kRestore,
  kNoBbs,
  kBd,
  kSort,
  kRofl,
  kNoLst,
  kNoCmt,
  kQuick,
  kDiz,
  kS,
  kStd,
  kHelp,
  kVersion,
  kDupes,
  kDryRun,
  kOperand,
};

constexpr std::array<std::string_view, 18> kWords = {
    "filelist", "config", "update", "restore",   "-nobbs",  "-bd",
    "-sort",    "-rofl",  "-nolst", "-nocmt",    "-quick",  "-diz",
    "-s",       "-std",   "--help", "--version", "--dupes", "--dry-run",
};

Word Classify(std::string_view arg) {
  for (size_t i = 0; i < kWords.size(); ++i) {
    if (EqualsIgnoringCase(arg, kWords[i])) return static_cast<Word>(i);
  }
  return Word::kOperand;
}

bool IsShortHelp(std::string_view arg) { return EqualsIgnoringCase(arg, "-h") || arg == "-?"; }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  cl.usage = args.empty();
  if (args.size() == 1 && IsShortHelp(args[0])) {
    cl.help = true;
    return cl;
  }
  for (const std::string& arg : args) {
    Word word = Classify(arg);
    // The first of the two wins: after --version, a later --help finds version set and changes
    // nothing.
    if (word == Word::kHelp && !cl.version) cl.help = true;
    if (word == Word::kVersion && !cl.help) cl.version = true;
    if (word == Word::kOperand && arg.starts_with('-')) cl.unknown_switches.push_back(arg);
  }
  bool collecting = false;
  bool path_expected = true;
  for (const std::string& arg : args) {
    Word word = Classify(arg);
    // Any known word ends the area list: in "update a -sort b", a is an area name and b becomes
    // the database path.
    if (word != Word::kOperand) collecting = false;
    switch (word) {
      case Word::kFileList: cl.filelist = true; break;
      case Word::kConfig: cl.config = true; break;
      case Word::kUpdate:
        cl.update = true;
        // Only an earlier FILELIST is dropped; "update filelist" keeps both modes.
        cl.filelist = false;
        collecting = true;
        break;
      case Word::kRestore:
        cl.restore = true;
        cl.filelist = false;
        cl.update = false;
        // Reopens the path slot, so in "x restore y" the path is y.
        path_expected = true;
        cl.no_bbs = true;
        break;
      case Word::kNoBbs: cl.no_bbs = true; break;
      case Word::kBd: cl.delayed_bbs = true; break;
      case Word::kSort: cl.sort = true; break;
      case Word::kRofl: cl.kill_offline = true; break;
      case Word::kNoLst: cl.no_lst = true; break;
      case Word::kNoCmt: cl.no_cmt = true; break;
      case Word::kQuick: cl.quick = true; break;
      case Word::kDiz: cl.diz = true; break;
      case Word::kS: cl.slow = true; break;
      case Word::kStd: cl.status_screen = false; break;
      case Word::kDupes: cl.dupes = true; break;
      case Word::kDryRun: cl.dry_run = true; break;
      case Word::kHelp:
      case Word::kVersion: break;
      case Word::kOperand:
        if (collecting) {
          cl.area_names.push_back(arg);
        } else if (path_expected) {
          cl.database_path = arg;
          path_expected = false;
        } else {
          // An operand with no slot left cancels every mode and ends the parse.
          cl.filelist = cl.config = cl.update = cl.restore = false;
          cl.no_bbs = cl.quick = cl.diz = cl.dupes = false;
          cl.usage = true;
          return cl;
        }
        break;
    }
  }
  // The report only reads, so no mode runs beside it.
  if (cl.dupes) cl.filelist = cl.config = cl.update = cl.restore = false;
  return cl;
}
