/*
 * Splits a command line into start directories and the remaining words, then walks the file system
 * through those directories. The split itself touches no files; the two steps meet only in the
 * list of directories.
 */
#include "base/start_directory.h"

#include <string_view>

#include "base/ascii.h"
#include "base/run_failure.h"

namespace {

constexpr std::string_view kShortWord = "-C";
constexpr std::string_view kLongPrefix = "--directory=";

}  // namespace

DirectoryWords TakeDirectoryWords(const std::vector<std::string>& args) {
  DirectoryWords words;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (EqualsIgnoringCase(arg, kShortWord)) {
      if (i + 1 == args.size()) {
        words.directory_missing = true;
        break;
      }
      // The next word is taken whatever it looks like: "-C -C" names a directory called -C.
      words.directories.push_back(args[++i]);
    } else if (arg.size() >= kLongPrefix.size() &&
               EqualsIgnoringCase(arg.substr(0, kLongPrefix.size()), kLongPrefix)) {
      if (arg.size() == kLongPrefix.size()) {
        words.directory_missing = true;
        break;
      }
      words.directories.emplace_back(arg.substr(kLongPrefix.size()));
    } else {
      words.rest.push_back(args[i]);
    }
  }
  return words;
}

bool EnterDirectories(FileSystem& files, const std::vector<std::string>& dirs) {
  for (const std::string& dir : dirs) {
    if (!files.EnterDirectory(dir)) {
      NoteFileFailure(files, FailedAction::kEnter, dir);
      // Directories entered before this one stay entered.
      return false;
    }
  }
  return true;
}
