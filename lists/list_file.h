#pragma once
// A file list is written beside its final name, as NAME.$$$, and renamed into
// place only when every byte of it reached the disk: a caller downloading the
// list sees the old one or the new one, never half of one. These two steps
// log, under module WRITELST, why the list was not put in place.

#include <string>
#include <string_view>

#include "base/safe_file.h"

std::string ListTempPath(std::string_view path);

// Creates the temporary file, in place of one a run that did not finish
// left behind.
[[nodiscard]] bool OpenListFile(SafeFile& file);
// Syncs, closes and renames over the list; on any failure the old list
// stays as it was.
[[nodiscard]] bool CommitListFile(SafeFile& file);
