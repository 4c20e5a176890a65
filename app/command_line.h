#pragma once
// The command words and what an argument vector selects.

#include <string>
#include <vector>

struct CommandLine {
  bool filelist = false;
  bool config = false;
  bool update = false;
  bool restore = false;

  bool no_bbs = false;
  bool delayed_bbs = false;  // -bd
  bool sort = false;
  bool kill_offline = false;  // -rofl
  bool no_lst = false;
  bool no_cmt = false;
  bool quick = false;
  bool diz = false;
  bool slow = false;          // -s
  bool status_screen = true;  // off with -std
  // --dupes: the duplicate report, and no mode runs.
  bool dupes = false;
  bool dry_run = false;  // --dry-run: nothing of the board is changed

  bool usage = false;
  // --help anywhere, or -h / -? as the only word; --version. The first of
  // them wins and nothing else runs.
  bool help = false;
  bool version = false;
  // Words that look like switches but are none of ours, in order; they are
  // still read as operands.
  std::vector<std::string> unknown_switches;
  std::vector<std::string> area_names;
  std::string database_path = "backup.bbs";
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
