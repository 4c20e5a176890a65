#pragma once
// -C DIR and --directory=DIR: the run works as if started in DIR. They are
// taken out of the command line before its other words are read.

#include <string>
#include <vector>

#include "base/platform.h"

struct DirectoryWords {
  // In the order given; each is entered from the one before.
  std::vector<std::string> directories;
  // Every other word, in order.
  std::vector<std::string> rest;
  // A -C with no word after it, or --directory= with nothing after the '='.
  bool directory_missing = false;
};

DirectoryWords TakeDirectoryWords(const std::vector<std::string>& args);

// Enters each of DIRS in turn. At the first that cannot be entered, notes
// the failure in the active record and gives false.
[[nodiscard]] bool EnterDirectories(FileSystem& files, const std::vector<std::string>& dirs);
