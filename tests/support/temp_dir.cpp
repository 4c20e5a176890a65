/*
 * Creates a uniquely named directory and deletes its tree on destruction; path_ stays empty if
 * creation failed, and the destructor then returns at once.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

ScopedTempDir::ScopedTempDir() {
  std::error_code ec;
  const char* tmpdir = std::getenv("TMPDIR");
  fs::path base = tmpdir && *tmpdir ? fs::path(tmpdir) : fs::temp_directory_path(ec);
  if (base.empty()) base = "/tmp";
  std::string pattern = (base / "korvex-test-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern then holds the real name.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

ScopedTempDir::~ScopedTempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  // Tests make files and directories read-only; give the owner write access back first.
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code ignored;
    // fs::permissions follows links, so they are skipped to leave targets outside the tree alone.
    // Access is granted before the iterator steps into the directory.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}
