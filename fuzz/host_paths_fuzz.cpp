// Maps fuzzed board paths to host paths over a small scratch tree made once in
// /tmp: the result must be the tree's own spelling of each name found
// ignoring case, with every other name kept as written, and must map to
// itself again.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/platform_posix.h"

namespace {

// Directories end in '/'; names differing only in case are twins on disk.
constexpr std::array<std::string_view, 12> kTree = {
    "Files/",       "Files/FILES.BBS", "Files/files.bbs", "Files/Readme.TXT",    "files/",
    "files/a.ZIP",  "UpLoad/",         "UpLoad/Sub/",     "UpLoad/Sub/deep.Txt", "UpLoad/x y.DAT",
    "\xc3\x84.txt", "MiXeD",
};
// Names the fuzzer may ask for by a token byte, besides raw bytes.
constexpr std::array<std::string_view, 12> kNames = {
    "files",    "FILES.BBS", "readme.txt",   "a.zip", "upload", "sub",
    "DEEP.TXT", "X Y.dat",   "\xc3\x84.TXT", "mixed", ".",      "..",
};

std::string root;                                          // the scratch tree, no trailing '/'
std::map<std::string, std::vector<std::string>> names_in;  // by directory below root

void RemoveTree() {
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

bool MakeTree() {
  char templ[] = "/tmp/krvx_paths_fuzz.XXXXXX";
  if (mkdtemp(templ) == nullptr) return false;
  root = templ;
  atexit(RemoveTree);
  names_in[""];
  for (std::string_view entry : kTree) {
    const bool is_dir = entry.back() == '/';
    std::string path(is_dir ? entry.substr(0, entry.size() - 1) : entry);
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash);
    names_in[dir].push_back(path.substr(slash + 1));
    const std::string host = root + "/" + path;
    if (is_dir) {
      names_in[path];
      if (mkdir(host.c_str(), 0755) != 0) return false;
    } else {
      FILE* f = fopen(host.c_str(), "w");
      if (f == nullptr || fclose(f) != 0) return false;
    }
  }
  return true;
}

// The host path the tree says BOARD (names below root) maps to; none when a
// name is "." or "..", whose meaning depends on what lies on the way.
std::optional<std::string> Expected(std::string_view board, bool ends_in_separator) {
  std::string dir, host = root;
  bool lookup = true;
  size_t i = 0;
  while (i < board.size()) {
    while (i < board.size() && (board[i] == '/' || board[i] == '\\')) ++i;
    const size_t start = i;
    while (i < board.size() && board[i] != '/' && board[i] != '\\') ++i;
    if (i == start) break;
    std::string name(board.substr(start, i - start));
    if (name == "." || name == "..") return std::nullopt;
    if (lookup) {
      auto listed = names_in.find(dir);
      const std::vector<std::string>* names = listed == names_in.end() ? nullptr : &listed->second;
      if (names == nullptr || std::find(names->begin(), names->end(), name) == names->end()) {
        const std::string* best = nullptr;
        if (names != nullptr) {
          for (const std::string& n : *names) {
            if (EqualsIgnoringCase(n, name) && (!best || n < *best)) best = &n;
          }
        }
        if (best) name = *best;
        else lookup = false;
      }
    }
    dir += (dir.empty() ? "" : "/") + name;
    host += "/" + name;
  }
  if (ends_in_separator) host += '/';
  return host;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!MakeTree()) {
    std::perror("scratch tree");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PosixPlatform platform;
  if (size == 0) return 0;
  // Byte 0 picks how the board spells the tree's root; the rest is the path
  // below it, where a byte of 0xF4 or more names an entry of kNames and the
  // byte after it flips the case of its letters.
  std::string below;
  for (size_t i = 1; i < size; ++i) {
    if (data[i] < 0xF4) {
      below += static_cast<char>(data[i]);
      continue;
    }
    std::string name(kNames[(data[i] - 0xF4) % kNames.size()]);
    const uint8_t flips = i + 1 < size ? data[++i] : 0;
    for (size_t k = 0; k < name.size(); ++k) {
      const char c = name[k];
      if (((flips >> (k % 8)) & 1) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
        name[k] = static_cast<char>(c ^ 0x20);
      }
    }
    below += name;
  }
  std::string board;
  const int form = data[0] % 4;
  if (form == 3) {
    board = below;  // relative to the current directory
  } else {
    std::string base = root;
    if (form != 0) {
      std::replace(base.begin(), base.end(), '/', '\\');
      base = (form == 1 ? "C:" : "d:") + base;
    }
    board = base + (data[0] & 4 ? "/" : "\\") + below;
  }

  const std::string host = platform.MapToHostPath(board);
  if (host.empty() || host.find('\\') != std::string::npos) __builtin_trap();
  const std::string absolute = platform.HostPath(board);
  if (!absolute.starts_with('/')) __builtin_trap();
  if (host.starts_with('/')) {
    if (absolute != host) __builtin_trap();
    if (platform.MapToHostPath(host) != host) __builtin_trap();
  }
  if (form != 3) {
    const bool ends_in_separator = board.back() == '/' || board.back() == '\\';
    std::optional<std::string> expected = Expected(below, ends_in_separator);
    if (expected && host != *expected) {
      std::fprintf(stderr, "board %s\nhost %s\nwant %s\n", board.c_str(), host.c_str(),
                   expected->c_str());
      __builtin_trap();
    }
  }
  // Held names are the ones a lookup of each alone finds.
  const std::string twin = board + "\\FILES.bbs";
  const std::string twin_host = platform.MapToHostPath(twin);
  const std::array<std::string_view, 2> held = {board, twin};
  platform.HoldNames(held);
  const bool same = platform.MapToHostPath(board) == host &&
                    platform.MapToHostPath(twin) == twin_host;
  platform.ReleaseNames();
  if (!same) __builtin_trap();
  return 0;
}
